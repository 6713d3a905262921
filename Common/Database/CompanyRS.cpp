/*
 * Maps the columns of [TCompany] onto members as a snapshot recordset, which opens the current
 * site's order database when it is given no connection of its own.
 */
#include "Common/Database/CompanyRS.h"

#include "Common/Database/DBAccess.h"

CCompanyRS::CCompanyRS(CDatabase* pDatabase) : CRecordset(pDatabase) {
    // Must equal the number of RFX calls in DoFieldExchange, now 19: ID plus 18 texts. A column
    // added there needs kFieldCount raised with it, or the recordset expects the wrong number of
    // fields.
    m_nFields = kFieldCount;
    m_nDefaultType = snapshot;
}

CString CCompanyRS::GetDefaultConnect() {
    return CDBAccess::BuildDefaultConnect();
}

CString CCompanyRS::GetDefaultSQL() {
    return "[TCompany]";
}

void CCompanyRS::DoFieldExchange(CFieldExchange* pFX) {
    pFX->SetFieldType(CFieldExchange::outputColumn);
    RFX_Long(pFX, "[ID]", m_ID);
    RFX_Text(pFX, "[sSellerID]", m_sSellerID);
    RFX_Text(pFX, "[sContactName]", m_sContactName);
    RFX_Text(pFX, "[sCompany]", m_sCompany);
    RFX_Text(pFX, "[sPhone]", m_sPhone);
    RFX_Text(pFX, "[sFax]", m_sFax);
    RFX_Text(pFX, "[sEmail]", m_sEmail);
    RFX_Text(pFX, "[sWebsite]", m_sWebsite);
    RFX_Text(pFX, "[sVat]", m_sVat);
    RFX_Text(pFX, "[sReg]", m_sReg);
    RFX_Text(pFX, "[sAddress1]", m_sAddress1);
    RFX_Text(pFX, "[sAddress2]", m_sAddress2);
    RFX_Text(pFX, "[sAddress3]", m_sAddress3);
    RFX_Text(pFX, "[sAddress4]", m_sAddress4);
    RFX_Text(pFX, "[sCounty]", m_sCounty);
    RFX_Text(pFX, "[sPostcode]", m_sPostcode);
    RFX_Text(pFX, "[sCountry]", m_sCountry);
    RFX_Text(pFX, "[sInvoiceID]", m_sInvoiceID);
    RFX_Text(pFX, "[sProductID]", m_sProductID);
}
