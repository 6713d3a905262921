/*
 * Reads an order's memo, adds a stamped note at its end and writes the whole text back; the write
 * depends on the read, so when no memo can be read nothing is updated and the result stays false.
 */
#include "Main/mail/OrderMemoNote.h"

#include "Common/Database/DBAccess.h"
#include "Common/Helpers/DesktopHelpers.h"
#include "Common/Settings/ErrorReport.h"
#include "Platform/Afx/Time.h"

namespace {
const ErrorTitle kOrderMemoNoteTitle("WendleHelper Error");
constexpr int kMemoLimit = 19999;
} // namespace

bool AppendOrderMemoNote(long nOrderSeq, const CString& text, CDBAccess& database) {
    bool done = false;
    RunReported(kOrderMemoNoteTitle, [&] {
        SetErrorStep(1);
        CString memo;
        if (!database.QueryFirstBound("SELECT mNotes FROM TOrder WHERE nOrderSeq = ?",
                                      {static_cast<long long>(nOrderSeq)}, memo))
            return;
        const CTime now = CTime::GetCurrentTime();
        CString note;
        note.Format("[%s] %04d/%02d/%02d-%02d:%02d.%02d :", GetThisComputerName(), now.GetYear(),
                    now.GetMonth(), now.GetDay(), now.GetHour(), now.GetMinute(), now.GetSecond());
        memo += note + text + "\r\n";
        SetErrorStep(2);
        // The cut falls at the end, so near the limit it is the new note that gets shortened: with
        // 19990 bytes stored, only its first 9 fit.
        done = database.ExecuteBound("UPDATE TOrder SET mNotes = ? WHERE nOrderSeq = ?",
                                     {CutText(memo, kMemoLimit).str(), static_cast<long long>(nOrderSeq)});
    });
    return done;
}
