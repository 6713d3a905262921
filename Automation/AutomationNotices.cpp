/*
 * Carries out commands left as text notices in one folder's notice file and keeps the scheduler's
 * own notices in another's. A notice is a marker, "||" and a payload. ScanCommandNotices copies
 * the texts out first and then passes the first command to HandleCommand, which acts through
 * CNoticeCommands and takes the notice out with RemoveNotice. The status and new-orders notices go
 * through ReplaceMarkedNotice, which takes the old text and posts its successor in a single
 * ReplaceNotices call.
 */
#include "Automation/AutomationNotices.h"

#include "Common/Files/MessageFile.h"
#include "Common/Helpers/FileHelpers.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Sites/StorefrontFolders.h"

#include <optional>
#include <vector>

namespace {
const ErrorTitle kAutomationNoticesTitle("Main Automation Error");

// The marker counts only at the very start and with its separator, so the same characters further
// on in a text do not match.
bool HasMarker(const CString& notice, const char* marker) {
    return notice.Find(CString(marker) + CAutomationNotices::kSeparator) == 0;
}

CMessageFile MakeNoticeFile() {
    return CMessageFile(CAutomationNotices::kFileName, CAutomationNotices::kMaxSlots,
                        CAutomationNotices::kPassInterval);
}

// Takes the first notice with the marker out and posts what make gives for it (nothing posts
// nothing), under one hold of the file so that no other writer's notice is lost in between.
int ReplaceMarkedNotice(const CString& folder, const char* marker,
                        const std::function<std::optional<CString>(const CString& taken)>& make) {
    CMessageFile notices(CAutomationNotices::kFileName, CAutomationNotices::kMaxSlots,
                         CAutomationNotices::kPassInterval);
    return notices.ReplaceNotices(folder, [&](const std::vector<CString>& texts, std::vector<bool>& drop) {
        CString taken;
        for (size_t i = 0; i < texts.size(); ++i) {
            if (HasMarker(texts[i], marker)) {
                drop[i] = true;
                taken = texts[i];
                break;
            }
        }
        // Also reached when no notice matched: make then gets an empty text and may still post,
        // which is how the first notice of a kind gets into the file.
        return make(taken);
    });
}
} // namespace

CString CAutomationNotices::CommandFolder() {
    return ToSystemPath(GetStorefrontInstallRoot(GetStorefrontVersion()));
}

CString CAutomationNotices::ProgramFolder() {
    CString folder = GetProgramPath();
    // "/opt/app/" becomes "/opt/app", while the root "/" stays as it is.
    if (folder.GetLength() > 1 && folder.Right(1) == "/")
        folder = folder.Left(folder.GetLength() - 1);
    return folder;
}

void CAutomationNotices::ScanCommandNotices() {
    // Handling a command can start a run, and a scan that comes in meanwhile must not pick up a
    // second command.
    if (m_bScanning)
        return;
    m_bScanning = true;
    // Handling a command logs one level in; whatever happens, the log goes on where it was.
    const int indent = g_Log.GetIndent();
    RunReported(kAutomationNoticesTitle, [&] {
        const CString folder = CommandFolder();
        if (folder.IsEmpty())
            return;
        std::vector<CString> texts;
        CMessageFile reader(kFileName, kMaxSlots, kPassInterval);
        // Used only to read: nothing is marked for dropping and nothing is posted. Commands are
        // handled after this call has returned, because RemoveNotice goes to the same file again.
        if (reader.ReplaceNotices(folder, [&](const std::vector<CString>& all, std::vector<bool>&) {
                texts = all;
                return std::optional<CString>();
            }) != CLockFile::kSyncDone)
            return;
        for (const CString& notice : texts) {
            // "!FNKD!||DLR~~Main" has its separator at 6, so the payload from 8 on is "DLR~~Main";
            // HandleCommand splits that at 3 into the command "DLR" and the sender "Main".
            const int separator = notice.Find(kSeparator);
            if (separator < 0 || notice.Left(separator) != kCommandMarker)
                continue;
            HandleCommand(notice, notice.Mid(separator + 2), folder);
            break; // one command a tick: the next waits for the next scan
        }
    });
    // Indent moves by a difference: entered at 2 and left at 3 by HandleCommand, this is
    // Indent(-1).
    g_Log.Indent(indent - g_Log.GetIndent());
    m_bScanning = false;
}

void CAutomationNotices::HandleCommand(const CString& notice, const CString& payload, const CString& folder) {
    g_Log.AddLine("Batch Order Processing tasks found");
    g_Log.Indent(1);
    const int split = payload.Find("~~");
    if (split < 0)
        return;
    const CString command = payload.Left(split);
    const CString sender = payload.Mid(split + 2);
    const bool busy = m_commands.IsRunInProgress();
    if (command == "DLR") {
        CString line;
        line.Format("Default task has been requested to be run by %s", sender.GetString());
        g_Log.AddLine(line);
        // Out of the file before the run, so that a run that fails is not asked for again.
        RemoveNotice(folder, notice);
        // The request is already out of the file, so one that meets a busy scheduler is logged and
        // dropped, not tried again.
        if (busy)
            g_Log.AddLine("Task can not be run as Automation is busy");
        else
            m_commands.RunDefaultTask();
    } else if (command == "PWS" || command == "SRT") {
        const bool wantOn = command == "SRT";
        // StartPauseScheduler toggles, so the state is compared first; a pause request for a
        // paused schedule would otherwise start it. If a change is needed during a run, the notice
        // stays in the file for a later scan.
        if (m_commands.IsSchedulerOn() == wantOn) {
            RemoveNotice(folder, notice);
        } else if (!busy) {
            m_commands.StartPauseScheduler();
            RemoveNotice(folder, notice);
        }
    }
}

void CAutomationNotices::RemoveNotice(const CString& folder, const CString& notice) {
    CMessageFile notices = MakeNoticeFile();
    notices.ReplaceNotices(folder, [&](const std::vector<CString>& texts, std::vector<bool>& drop) {
        // Matched by text, not by position, as the file may have changed since the scan. Identical
        // duplicates go together.
        for (size_t i = 0; i < texts.size(); ++i)
            drop[i] = drop[i] || texts[i] == notice;
        return std::optional<CString>();
    });
}

CString CAutomationNotices::GetPendingNotices(const CString& marker, CString& folder) {
    folder = ProgramFolder();
    CString taken;
    RunReported(kAutomationNoticesTitle, [&] {
        ReplaceMarkedNotice(folder, marker, [&](const CString& notice) {
            taken = notice;
            return std::optional<CString>();
        });
    });
    return taken;
}

void CAutomationNotices::UpdateStatusNotice(const CString& status, bool removeOnly) {
    RunReported(kAutomationNoticesTitle, [&] {
        const CString folder = ProgramFolder();
        // Stays empty for removeOnly, so the old status is taken out and nothing replaces it.
        std::optional<CString> posted;
        if (!removeOnly)
            posted = CString(kStatusMarker) + kSeparator + status;
        const auto make = [&](const CString&) { return posted; };
        // A full file refuses the new status: the old one must not stay behind as if current.
        if (ReplaceMarkedNotice(folder, kStatusMarker, make) == CLockFile::kSyncFileFull)
            ReplaceMarkedNotice(folder, kStatusMarker,
                                [](const CString&) { return std::optional<CString>(); });
    });
}

CString CAutomationNotices::RemoveSiteEntry(const CString& payload, const CString& site) {
    // The leading :: picks the free function; without it this method would call itself.
    return ::RemoveSiteEntry(payload, site);
}

void CAutomationNotices::UpdateNewOrdersNotice(const CString& runText) {
    RunReported(kAutomationNoticesTitle, [&] {
        static const CString hitText = "There are orders to Process for [";
        const CString folder = ProgramFolder();
        ReplaceMarkedNotice(folder, kNewOrdersMarker, [&](const CString& taken) -> std::optional<CString> {
            const CString prefix = CString(kNewOrdersMarker) + kSeparator;
            CString payload;
            // With no earlier notice, taken is empty and the payload starts empty; otherwise the
            // entries of earlier runs are kept.
            if (taken.GetLength() >= prefix.GetLength())
                payload = taken.Mid(prefix.GetLength());
            for (int hit = runText.Find(hitText); hit >= 0; hit = runText.Find(hitText, hit + 1)) {
                const int nameStart = hit + hitText.GetLength();
                const int close = runText.Find(']', nameStart);
                if (close < 0)
                    break;
                const CString site = runText.Mid(nameStart, close - nameStart);
                if (site.IsEmpty())
                    continue;
                // The old entry goes and a new one is added at the end, so a site named twice in
                // the run's text still has one entry, with the later number.
                payload = RemoveSiteEntry(payload, site);
                CString entry;
                entry.Format("%s%c%ld%c", site.GetString(), kNumberMark, ++m_nNewOrderCounter, kEntryEnd);
                payload += entry;
                // Checked after use: 5001 is still given out, then the count returns to 0 and the
                // next entry gets 1.
                if (m_nNewOrderCounter > kCounterLimit)
                    m_nNewOrderCounter = 0;
            }
            if (payload.IsEmpty())
                return std::nullopt;
            return prefix + payload;
        });
    });
}
