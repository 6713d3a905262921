/*
 * Edits a string of entries set end to end, each a site name, an opening mark, its content and a
 * closing mark.
 */
#include "Common/Files/SiteCountEntry.h"

#include <string>

int FindSiteEntry(const CString& entries, const CString& site) {
    if (site.IsEmpty())
        return -1;
    const CString key = site + CString(kSiteCountOpen);
    // A match counts only at the start or right after a closing mark, so "East" is not found
    // inside "NorthEast".
    for (int at = entries.Find(key); at >= 0; at = entries.Find(key, at + 1))
        if (at == 0 || entries[at - 1] == kSiteCountClose)
            return at;
    return -1;
}

CString RemoveSiteEntry(const CString& entries, const CString& site) {
    const int at = FindSiteEntry(entries, site);
    const int end = at < 0 ? -1 : entries.Find(kSiteCountClose, at);
    if (end < 0)
        return entries;
    return entries.Left(at) + entries.Mid(end + 1);
}

CString RenameSiteEntry(const CString& entries, const CString& oldName, const CString& newName) {
    if (FindSiteEntry(entries, oldName) < 0 || oldName == newName)
        return entries;
    // An entry already under the new name goes first, so that no name appears twice. This can
    // shift the old entry, hence the second search.
    const CString kept = RemoveSiteEntry(entries, newName);
    const int at = FindSiteEntry(kept, oldName);
    return kept.Left(at) + newName + kept.Mid(at + oldName.GetLength());
}

CString KeepNewestEntries(const CString& head, const CString& entries, int maxLength) {
    std::string list = entries.str();
    while (static_cast<int>(head.str().size() + list.size()) > maxLength) {
        const size_t close = list.find(kSiteCountClose);
        // When the last entry left is still too long with the head, nothing is kept.
        if (close == std::string::npos || close + 1 >= list.size())
            return CString();
        list.erase(0, close + 1);
    }
    return CString(list);
}
