#pragma once
// The per-site counts that the notices "!ORDS!" and "!FNCN!" carry after their "||": for each site
// its name, the byte 0xA7, the count in decimal and the byte 0xAC, one entry after another.
#include "Platform/Afx/String.h"

inline constexpr char kSiteCountOpen = '\xA7';
inline constexpr char kSiteCountClose = '\xAC';
// The scheduler's new orders per site and the main programs' order changes per site.
inline constexpr char kNewOrdersNotice[] = "!ORDS!";
inline constexpr char kOrderChangeNotice[] = "!FNCN!";

// Where the site's own entry starts in the entries, -1 when it has none. Only a whole name counts:
// "<site>" 0xA7 at the start or right after another entry's 0xAC, so that "Shop" is never found in
// "My Shop"'s entry and one site's counts never move another's.
int FindSiteEntry(const CString& entries, const CString& site);
// The entries without the oldest that make the head and the entries longer than maxLength; empty
// when even the last entry alone is too long.
CString KeepNewestEntries(const CString& head, const CString& entries, int maxLength);
// The entries without the site's entry; unchanged when it has none.
CString RemoveSiteEntry(const CString& entries, const CString& site);
// The entries with the site's entry under the new name, its count and place kept. An entry the new
// name had already (a former site of that name) goes: its count is not this site's.
CString RenameSiteEntry(const CString& entries, const CString& oldName, const CString& newName);
