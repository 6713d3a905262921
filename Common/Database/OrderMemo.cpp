/*
 * Binds two columns of TOrder, the notes and the order key, in a snapshot recordset; any filter to
 * one order comes from the caller.
 */
#include "Common/Database/OrderMemo.h"

#include "Common/Database/DBAccess.h"
#include "Common/Settings/ErrorReport.h"

namespace {
const ErrorTitle kOrderMemoTitle("Order Memo Database UI Error");
}

COrderMemo::COrderMemo(CDatabase* pDatabase) : CRecordset(pDatabase) {
    RunReported(kOrderMemoTitle, [&] {
        SetErrorStep(-1);
        m_nFields = kFieldCount;
        m_nDefaultType = snapshot;
    });
}

CString COrderMemo::GetDefaultConnect() {
    return CDBAccess::BuildDefaultConnect();
}

CString COrderMemo::GetDefaultSQL() {
    return "[TOrder]";
}

void COrderMemo::DoFieldExchange(CFieldExchange* pFX) {
    pFX->SetFieldType(CFieldExchange::outputColumn);
    // Without the explicit length MFC's 255-character default would apply and cut long notes.
    RFX_Text(pFX, "[mNotes]", m_mNotes, kNotesLength);
    RFX_Text(pFX, "[nOrderSeq]", m_nOrderSeq);
}
