/*
 * Maps a custom values row onto a snapshot recordset: the constructor sets the field count, and
 * the exchange binds the order key followed by the fifty values, 51 bindings in all, which must
 * stay equal to kFieldCount.
 */
#include "Common/Database/WOCustom.h"

#include "Common/Database/DBAccess.h"

void ExchangeCustomValues(CFieldExchange* pFX, CString (&values)[kCustomValueCount]) {
    for (int i = 0; i < kCustomValueCount; ++i) {
        CString column;
        column.Format("[C%d]", i + 1);
        RFX_Text(pFX, column, values[i]);
    }
}

CWOCustom::CWOCustom(CDatabase* pDatabase) : CRecordset(pDatabase) {
    m_nFields = kFieldCount;
    m_nDefaultType = snapshot;
}

CString CWOCustom::GetDefaultConnect() {
    return CDBAccess::BuildDefaultConnect();
}

CString CWOCustom::GetDefaultSQL() {
    return "TCustomValues";
}

void CWOCustom::DoFieldExchange(CFieldExchange* pFX) {
    pFX->SetFieldType(CFieldExchange::outputColumn);
    RFX_Long(pFX, "[nOrderSeq]", m_nOrderSeq);
    ExchangeCustomValues(pFX, m_C);
}
