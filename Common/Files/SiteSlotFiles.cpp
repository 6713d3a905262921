#include "Common/Files/SiteSlotFiles.h"

#include "Common/Files/MessageFile.h"
#include "Common/Files/SiteCountEntry.h"
#include "Common/Files/UserMessages.h"
#include "Common/Helpers/DesktopHelpers.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

namespace {

// The order number an order's key gives after the site's name, or nothing.
std::optional<CString> OrderNumberAfter(const CString& key, const CString& site) {
    if (site.IsEmpty() || key.GetLength() <= site.GetLength() || key.Left(site.GetLength()) != site)
        return std::nullopt;
    const CString number = key.Mid(site.GetLength());
    for (int i = 0; i < number.GetLength(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(number[i])))
            return std::nullopt;
    return number;
}

} // namespace

CString FormatOrderLockKey(const CString& site, long orderSeq) {
    CString key;
    key.Format("%s%ld", site, orderSeq);
    return key;
}

bool RenameSiteInSlotFiles(const CString& folder, const CString& oldName, const CString& newName,
                           const CStringArray& sites) {
    if (folder.IsEmpty() || oldName.IsEmpty() || newName.IsEmpty() || oldName == newName)
        return true;
    CLockFile locks(kOrderLockFileName, 30, 20);
    // Nothing of this object's own goes into the file, so its release has nothing to take out.
    locks.SetFolder("");
    std::vector<CString> holders;
    bool ok =
        locks.RenameKeys(folder, [&](const CString& key, const CString& holder) -> std::optional<CString> {
            const std::optional<CString> number = OrderNumberAfter(key, oldName);
            if (!number)
                return std::nullopt;
            for (int i = 0; i < sites.GetSize(); ++i)
                if (sites[i] != newName && sites[i].GetLength() > oldName.GetLength() &&
                    OrderNumberAfter(key, sites[i]))
                    return std::nullopt;
            if (std::find(holders.begin(), holders.end(), holder) == holders.end())
                holders.push_back(holder);
            return newName + *number;
        }) == CLockFile::kSyncDone;

    // A PC changing an order of the site has its save refused under the old name: its user is told
    // why, as users message each other.
    const CString thisComputer = GetThisComputerName();
    CString text;
    text.Format("The site \"%s\" is now \"%s\": open it under its new name to go on.", oldName, newName);
    CMessageFile messages(kUserMessageFileName, 30, 20);
    for (const CString& holder : holders) {
        if (holder == thisComputer)
            continue;
        ok = messages.WriteComputerSlot(folder, FormatUserMessage(holder, thisComputer, text)) ==
                 CLockFile::kSyncDone &&
             ok;
        // The message stays in the file until its addressee reads it.
        messages.SetFolder("");
    }

    CMessageFile notices(kNoticeFileName, 30, 20);
    notices.SetFolder("");
    // Each kind's notice is taken out and posted again under the new name, in one hold of the file.
    for (const char* marker : {kNewOrdersNotice, kOrderChangeNotice}) {
        const CString head = CString(marker) + "||";
        const int status = notices.ReplaceNotices(
            folder,
            [&](const std::vector<CString>& texts, std::vector<bool>& drop) -> std::optional<CString> {
                for (size_t i = 0; i < texts.size(); ++i) {
                    if (texts[i].Left(head.GetLength()) != head)
                        continue;
                    const CString entries = texts[i].Mid(head.GetLength());
                    const CString renamed = RenameSiteEntry(entries, oldName, newName);
                    if (renamed == entries)
                        continue;
                    drop[i] = true;
                    const CString kept = KeepNewestEntries(head, renamed, CLockFile::KeyCapacity());
                    if (kept.IsEmpty())
                        return std::nullopt;
                    return head + kept;
                }
                return std::nullopt;
            });
        ok = status == CLockFile::kSyncDone && ok;
    }
    return ok;
}
