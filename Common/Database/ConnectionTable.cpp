/*
 * Maps the three columns of [TConnect] onto members as a snapshot recordset, by default over the
 * current site's database.
 */
#include "Common/Database/ConnectionTable.h"

#include "Common/Database/DBAccess.h"

CConnectionTable::CConnectionTable(CDatabase* pDatabase) : CRecordset(pDatabase) {
    m_nFields = kFieldCount;
    m_nDefaultType = snapshot;
}

CString CConnectionTable::GetDefaultConnect() {
    return CDBAccess::BuildDefaultConnect();
}

CString CConnectionTable::GetDefaultSQL() {
    return "[TConnect]";
}

void CConnectionTable::DoFieldExchange(CFieldExchange* pFX) {
    pFX->SetFieldType(CFieldExchange::outputColumn);
    RFX_Long(pFX, "[nID]", m_nID);
    RFX_Long(pFX, "[nConnectID]", m_nConnectID);
    // The explicit length is needed because RFX_Text in MFC allows only 255 characters by default.
    RFX_Text(pFX, "[sConnect]", m_sConnect, kConnectLength);
}
