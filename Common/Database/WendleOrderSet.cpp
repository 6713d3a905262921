/*
 * Maps three columns of [TOrder] onto a snapshot recordset. The field count set in the constructor
 * has to match the bindings in DoFieldExchange, so both change together when a column is added.
 */
#include "Common/Database/WendleOrderSet.h"

#include "Common/Database/DBAccess.h"

CWendleOrderSet::CWendleOrderSet(CDatabase* pDatabase) : CRecordset(pDatabase) {
    m_nFields = kFieldCount;
    m_nDefaultType = snapshot;
}

CString CWendleOrderSet::GetDefaultConnect() {
    return CDBAccess::BuildDefaultConnect();
}

CString CWendleOrderSet::GetDefaultSQL() {
    return "[TOrder]";
}

void CWendleOrderSet::DoFieldExchange(CFieldExchange* pFX) {
    pFX->SetFieldType(CFieldExchange::outputColumn);
    RFX_Long(pFX, "[nOrderSeq]", m_nOrderSeq);
    RFX_Long(pFX, "[nState]", m_nState);
    RFX_Text(pFX, "[sOrderID]", m_sOrderID);
}
