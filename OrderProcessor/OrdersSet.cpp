/*
 * Reads order keys and order IDs as a snapshot from the FROM part in m_strSource, so SetSource has
 * to come before opening.
 */
#include "OrderProcessor/OrdersSet.h"

#include "Common/Database/DBAccess.h"

COrdersSet::COrdersSet(CDatabase* pDatabase) : CRecordset(pDatabase) {
    // Must match the number of RFX calls in DoFieldExchange.
    m_nFields = kFieldCount;
    m_nDefaultType = snapshot;
}

CString COrdersSet::GetDefaultConnect() {
    return CDBAccess::BuildDefaultConnect();
}

CString COrdersSet::GetDefaultSQL() {
    return m_strSource;
}

void COrdersSet::DoFieldExchange(CFieldExchange* pFX) {
    pFX->SetFieldType(CFieldExchange::outputColumn);
    // The table prefix is needed because joined tables have an nOrderSeq too.
    RFX_Long(pFX, "[TOrder].[nOrderSeq]", m_nOrderSeq);
    RFX_Text(pFX, "[TOrder].[sOrderID]", m_sOrderID, 255, SQL_VARCHAR);
}
