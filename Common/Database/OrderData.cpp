/*
 * Reads just the sales source and sales number of each row in TOrder, as a snapshot.
 */
#include "Common/Database/OrderData.h"

#include "Common/Database/DBAccess.h"

COrderData::COrderData(CDatabase* pDatabase) : CRecordset(pDatabase) {
    // Matches the two RFX calls below; a further column needs both changed.
    m_nFields = kFieldCount;
    m_nDefaultType = snapshot;
}

CString COrderData::GetDefaultConnect() {
    return CDBAccess::BuildDefaultConnect();
}

CString COrderData::GetDefaultSQL() {
    return "TOrder";
}

void COrderData::DoFieldExchange(CFieldExchange* pFX) {
    pFX->SetFieldType(CFieldExchange::outputColumn);
    RFX_Text(pFX, "[sSalesSource]", m_sSalesSource);
    RFX_Text(pFX, "[sSalesNum]", m_sSalesNum);
}
