#include "Common/Files/SiteCountEntry.h"

int FindSiteEntry(const CString& entries, const CString& site) {
    if (site.IsEmpty())
        return -1;
    const CString key = site + CString(kSiteCountOpen);
    for (int at = entries.Find(key); at >= 0; at = entries.Find(key, at + 1))
        if (at == 0 || entries[at - 1] == kSiteCountClose)
            return at;
    return -1;
}
