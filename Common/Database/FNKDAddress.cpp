/*
 * Reads customers and suppliers from TCustomer and hands out a row's values by export position.
 * DoFieldExchange fills the members, the six address parts through the shared CustomerAddress
 * group, and GetFieldText then picks from them, so a row must have been read first.
 */
#include "Common/Database/FNKDAddress.h"

#include "Common/Database/DBAccess.h"

CFNKDAddress::CFNKDAddress(CDatabase* pDatabase) : CRecordset(pDatabase) {
    m_nFields = kFieldCount;
    m_nDefaultType = snapshot;
}

CString CFNKDAddress::GetDefaultConnect() {
    return CDBAccess::BuildDefaultConnect();
}

CString CFNKDAddress::GetDefaultSQL() {
    return "[TCustomer]";
}

void CFNKDAddress::DoFieldExchange(CFieldExchange* pFX) {
    pFX->SetFieldType(CFieldExchange::outputColumn);
    // Passes this object as its CustomerAddress base; the null alias gives plain names such as
    // [sAddress1]. These six bindings and the fourteen below make up kFieldCount, 20.
    ExchangeCustomerAddress(pFX, nullptr, *this);
    RFX_Text(pFX, "[sName]", m_sName);
    RFX_Text(pFX, "[sCompany]", m_sCompany);
    RFX_Text(pFX, "[sCountry]", m_sCountry);
    RFX_Long(pFX, "[nCustSeq]", m_nCustSeq);
    RFX_Text(pFX, "sTel", m_sTel);
    RFX_Text(pFX, "sFax", m_sFax);
    RFX_Text(pFX, "sEmail", m_sEmail);
    RFX_Text(pFX, "sBuyerID", m_sBuyerID);
    RFX_Text(pFX, "sVATNumber", m_sVATNumber);
    RFX_Text(pFX, "sCode", m_sCode);
    RFX_Text(pFX, "sNotes", m_sNotes, kNotesLength);
    RFX_Long(pFX, "[nType]", m_nType);
    RFX_Long(pFX, "[ID]", m_ID);
    RFX_Long(pFX, "[nState]", m_nState);
}

// The numbers are positions in the export. Position 1, headed ID, is the buyer's ID and not the
// row's m_ID.
CString CFNKDAddress::GetFieldText(int index) const {
    switch (index) {
    case 0:
        return m_sName;
    case 1:
        return m_sBuyerID;
    case 2:
        return m_sCompany;
    case 3:
        return m_sAddress1;
    case 4:
        return m_sAddress2;
    case 5:
        return m_sAddress3;
    case 6:
        return m_sAddress4;
    case 7:
        return m_sCounty;
    case 8:
        return m_sPostCode;
    case 9:
        return m_sCountry;
    case 10:
        return m_sVATNumber;
    case 11:
        return m_sFax;
    case 12:
        return m_sTel;
    case 13:
        return m_sEmail;
    // The braces keep the local text out of the later cases, which C++ would not let the switch
    // jump to past its construction.
    case 14: {
        CString type;
        type.Format("%ld", m_nType);
        return type;
    }
    case 15:
        return m_sCode;
    case 16:
        return m_sNotes;
    default:
        return CString();
    }
}
