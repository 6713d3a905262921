#pragma once
// What the slot files of a data folder keep under a site's name: the lock file's slot of each order
// being edited and the notices' per-site counts.
#include "Platform/Afx/String.h"

// The data folder's lock file, shared by the allocation records and the orders being edited.
inline constexpr const char* kOrderLockFileName = "LDODR";
// The data folder's notice file.
inline constexpr const char* kNoticeFileName = "LDNBK";

// An order's key in the lock file: the site name run on into the order number.
CString FormatOrderLockKey(const CString& site, long orderSeq);

// The site's entries in the folder's slot files under the new name: the orders being edited stay
// held by the PCs that hold them, and the per-site counts keep their values. A key that another of
// the sites, a longer name, gives as well ("Shop1" with order 23 and "Shop" with order 123) is left
// as it is. False when a file stayed busy or could not be written; what was written stays.
bool RenameSiteInSlotFiles(const CString& folder, const CString& oldName, const CString& newName,
                           const CStringArray& sites);

// The PC that has one of the site's orders open for editing (its slot in the folder's lock file),
// empty when none has. A key of a longer site's name ("Shop1" with order 23) is not the site's.
CString FindSiteOrderHolder(const CString& folder, const CString& site, const CStringArray& sites);

// The notices' per-site counts without the site's entries, so that a later site of the name starts
// afresh. False when the notice file stayed busy or could not be written.
bool RemoveSiteFromSlotFiles(const CString& folder, const CString& site);
