#pragma once
// The per-site counts that the notices "!ORDS!" and "!FNCN!" carry after their "||": for each site
// its name, the byte 0xA7, the count in decimal and the byte 0xAC, one entry after another.
#include "Platform/Afx/String.h"

inline constexpr char kSiteCountOpen = '\xA7';
inline constexpr char kSiteCountClose = '\xAC';

// Where the site's own entry starts in the entries, -1 when it has none. Only a whole name counts:
// "<site>" 0xA7 at the start or right after another entry's 0xAC, so that "Shop" is never found in
// "My Shop"'s entry and one site's counts never move another's.
int FindSiteEntry(const CString& entries, const CString& site);
