#include "Common/Files/SiteSlotFiles.h"

#include "Common/Files/MessageFile.h"
#include "Common/Files/SiteCountEntry.h"
#include "Common/Files/UserMessages.h"
#include "Common/Helpers/DesktopHelpers.h"

#include <algorithm>
#include <cctype>
#include <functional>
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

// Each kind's notice taken out and posted again with its per-site entries changed, in one hold of
// the file. False when the file stayed busy or could not be written.
bool ChangeSiteCounts(const CString& folder, const std::function<CString(const CString& entries)>& change) {
    CMessageFile notices(kNoticeFileName, 30, 20);
    notices.SetFolder("");
    bool ok = true;
    for (const char* marker : {kNewOrdersNotice, kOrderChangeNotice}) {
        const CString head = CString(marker) + "||";
        const int status = notices.ReplaceNotices(
            folder,
            [&](const std::vector<CString>& texts, std::vector<bool>& drop) -> std::optional<CString> {
                for (size_t i = 0; i < texts.size(); ++i) {
                    if (texts[i].Left(head.GetLength()) != head)
                        continue;
                    const CString entries = texts[i].Mid(head.GetLength());
                    const CString changed = change(entries);
                    if (changed == entries)
                        continue;
                    drop[i] = true;
                    const CString kept = KeepNewestEntries(head, changed, CLockFile::KeyCapacity());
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

// Whether the lock file's key is one of the site's orders and not one of a longer site's name.
bool IsSiteOrderKey(const CString& key, const CString& site, const CString& except,
                    const CStringArray& sites) {
    if (!OrderNumberAfter(key, site))
        return false;
    for (int i = 0; i < sites.GetSize(); ++i)
        if (sites[i] != except && sites[i].GetLength() > site.GetLength() && OrderNumberAfter(key, sites[i]))
            return false;
    return true;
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
            if (!IsSiteOrderKey(key, oldName, newName, sites))
                return std::nullopt;
            const std::optional<CString> number = OrderNumberAfter(key, oldName);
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

    return ChangeSiteCounts(
               folder, [&](const CString& entries) { return RenameSiteEntry(entries, oldName, newName); }) &&
           ok;
    return ok;
}

CString FindSiteOrderHolder(const CString& folder, const CString& site, const CStringArray& sites) {
    if (folder.IsEmpty() || site.IsEmpty())
        return CString();
    CLockFile locks(kOrderLockFileName, 30, 20);
    locks.SetFolder("");
    CString holder;
    // Read under the file's hold; no key is changed.
    locks.RenameKeys(folder, [&](const CString& key, const CString& owner) -> std::optional<CString> {
        if (holder.IsEmpty() && IsSiteOrderKey(key, site, site, sites))
            holder = owner.IsEmpty() ? CString("another PC") : owner;
        return std::nullopt;
    });
    return holder;
}

bool RemoveSiteFromSlotFiles(const CString& folder, const CString& site) {
    if (folder.IsEmpty() || site.IsEmpty())
        return true;
    return ChangeSiteCounts(folder, [&](const CString& entries) { return RemoveSiteEntry(entries, site); });
}
