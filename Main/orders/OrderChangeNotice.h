#pragma once
// The order-change notice of the shared notice file "LDNBK": "!FNCN!||" and one entry per site,
// the site name, the byte 0xA7, the site's change count ("%ld") and the byte 0xAC, in the order the
// sites were last counted. The main program of every PC compares its site's count with the last it
// saw and refreshes its order list when it moved.
#include "Common/Files/SiteCountEntry.h"
#include "Platform/Afx/String.h"

inline constexpr const auto& kOrderChangeMarker = kOrderChangeNotice;
// What one notice slot holds of a text.
inline constexpr int kMaxOrderChangeNotice = 128;

// The entries with the site's count raised by one and its entry moved to the end. Only the site's
// own entry counts (FindSiteEntry): "Shop" starts an entry of its own beside "My Shop"'s.
CString CountOrderChange(const CString& entries, const CString& site);

// The notice text of the entries, without the oldest entries that would make it longer than a slot
// holds; empty when even the last entry alone does not fit.
CString BuildOrderChangeNotice(const CString& entries);

// Raises the site's count in the notice file of the folder: the old notices are read and taken out
// and the new one written under one hold of the file. False when nothing was posted (no folder or
// site, the file held elsewhere past its attempts, the file full).
bool PostOrderChangeNotice(const CString& folder, const CString& site);
