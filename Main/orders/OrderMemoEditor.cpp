/*
 * Reads an order's memo, adds a stamp to it and writes it back if nobody else has changed it. Load
 * keeps the text it read in m_sLoaded, and Save compares that with the stored text inside a write
 * transaction. Load must therefore succeed before Save will write, and after ChangedMeanwhile a
 * new Load is needed to take in the other notes.
 */
#include "Main/orders/OrderMemoEditor.h"

#include "Common/Database/DBAccess.h"
#include "Common/Helpers/DesktopHelpers.h"
#include "Platform/Afx/Time.h"

#include <vector>

namespace {

constexpr char kReadMemoSql[] = "SELECT [mNotes] FROM [TOrder] WHERE [nOrderSeq] = ?";
constexpr char kWriteMemoSql[] = "UPDATE [TOrder] SET [mNotes] = ? WHERE [nOrderSeq] = ?";

// The stored memo; false when the order cannot be read.
bool ReadMemo(CDBAccess& database, long orderSeq, CString& memo) {
    std::vector<CStringArray> rows;
    // An order with an empty memo still has a row and counts as read; no row at all means the
    // order was not found.
    if (!database.QueryRowsBound(kReadMemoSql, {static_cast<long long>(orderSeq)}, rows) || rows.empty())
        return false;
    memo = rows.front().GetSize() > 0 ? rows.front()[0] : CString();
    return true;
}

} // namespace

COrderMemoEditor::COrderMemoEditor(long orderSeq, ComputerNameSource computerName)
    : m_nOrderSeq(orderSeq), m_ComputerName(std::move(computerName)) {
    // An empty source is replaced here because MakeStamp calls it without a test.
    if (!m_ComputerName)
        m_ComputerName = [] { return GetThisComputerName(); };
}

CString COrderMemoEditor::MakeStamp() const {
    const CTime now = CTime::GetCurrentTime();
    CString stamp;
    stamp.Format("[%s] %04d/%02d/%02d-%02d:%02d.%02d :", m_ComputerName().GetString(), now.GetYear(),
                 now.GetMonth(), now.GetDay(), now.GetHour(), now.GetMinute(), now.GetSecond());
    return stamp;
}

CString COrderMemoEditor::AppendStamp(const CString& memo, const CString& stamp, bool typing) {
    CString text = memo;
    CString typed;
    if (typing && !text.IsEmpty()) {
        // One character as the user sees it, not one byte of it.
        int start = text.GetLength() - 1;
        // Steps back over UTF-8 continuation bytes, so a two-byte character such as 0xC3 0xA9
        // moves as a whole.
        while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
            --start;
        typed = text.Mid(start);
        text = text.Left(start);
    }
    // The test comes after the typed character is taken off: "x" typed into an empty memo gives
    // the stamp and then "x", with no line break in front.
    if (!text.IsEmpty() && text[text.GetLength() - 1] != '\n')
        text += "\r\n";
    return text + stamp + typed;
}

bool COrderMemoEditor::Load(CDBAccess& database) {
    m_sLoaded.Empty();
    m_bLoaded = database.IsOpen() && ReadMemo(database, m_nOrderSeq, m_sLoaded);
    if (!m_bLoaded)
        m_sLoaded.Empty();
    return m_bLoaded;
}

COrderMemoEditor::SaveResult COrderMemoEditor::Save(CDBAccess& database, const CString& memo) {
    if (!m_bLoaded || !database.IsOpen())
        return SaveResult::NotLoaded;
    CDatabase& connection = database.GetDatabase();
    // The check and the write under one write lock: no note can land between them.
    if (!connection.BeginWriteTrans())
        return SaveResult::Failed;
    CString stored;
    if (!ReadMemo(database, m_nOrderSeq, stored)) {
        connection.Rollback();
        return SaveResult::Failed;
    }
    // The match is exact, so even a changed space or line ending counts as another's edit.
    if (stored != m_sLoaded) {
        connection.Rollback();
        return SaveResult::ChangedMeanwhile;
    }
    if (!database.ExecuteBound(kWriteMemoSql, {memo.str(), static_cast<long long>(m_nOrderSeq)}) ||
        !connection.CommitTrans()) {
        // A failed commit may already have ended the transaction, so it is rolled back just while
        // one is pending.
        if (connection.IsTransactionPending())
            connection.Rollback();
        return SaveResult::Failed;
    }
    // Updated after the commit alone: a failed save leaves the old text to compare with, and a
    // second save checks against what this one wrote.
    m_sLoaded = memo;
    return SaveResult::Saved;
}
