#pragma once
// What the programs keep in the settings under a site's name, moved to a new name when the site is
// renamed: a renamed site is to work as before under its new name.
#include "Platform/Afx/String.h"

#include <vector>

// Keys named after the site ("\<site>": the order list's own settings, its automatic moves and
// backups, and their older form run on into the order program's key's name; "\TrackOrders\<site>":
// the tracking pages), values whose names end in it (the e-mail sender, the document templates and
// paper, the import window's last type) and values that name it (the site opened next, the database
// compacted at start, each scheduled task's site, each site's automatic move target, and the move
// target and the remote site when they are sites of this installation). Settings a
// site of the new name left behind are kept where the renamed site has none of its own (a rename
// onto a live site is refused before). False when the settings could not be read or written; what
// was written stays.
bool MoveSiteSettings(const CString& oldName, const CString& newName);

// Removes what MoveSiteSettings would move: the site's own keys and the values whose names end in
// its name. Values of other settings that name it are left alone. False when the settings could not
// be read or written; what was removed stays removed.
bool RemoveSiteSettings(const CString& site);

// What in the settings still uses the site, each told in words ("the scheduler task "Web" imports
// into it"): scheduled tasks, other sites' automatic moves and the Move Orders window's target.
// The site's own settings and the sites last opened are not counted.
std::vector<CString> FindSettingsUsingSite(const CString& site);
