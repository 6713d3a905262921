/*
 * Maps the columns of an order row onto members of a snapshot recordset. CRecordset needs
 * m_nFields to equal the number of RFX calls, so a column added to the exchange also raises
 * kFieldCount.
 */
#include "Common/Database/WendleOrderRS.h"

#include "Common/Database/DBAccess.h"

CWendleOrderRS::CWendleOrderRS(CDatabase* pDatabase) : CRecordset(pDatabase) {
    m_nFields = kFieldCount;
    m_nDefaultType = snapshot;
}

CString CWendleOrderRS::GetDefaultConnect() {
    return CDBAccess::BuildDefaultConnect();
}

CString CWendleOrderRS::GetDefaultSQL() {
    return "[TOrder]";
}

void CWendleOrderRS::DoFieldExchange(CFieldExchange* pFX) {
    pFX->SetFieldType(CFieldExchange::outputColumn);
    RFX_Long(pFX, "[TOrder].[nOrderSeq]", m_nOrderSeq);
    RFX_Text(pFX, "[TOrder].[sSalesNum]", m_sSalesNum);
    RFX_Long(pFX, "[TOrder].[nInvoiceSeq]", m_nInvoiceSeq);
    RFX_Long(pFX, "[TOrder].[nDeliverySeq]", m_nDeliverySeq);
}
