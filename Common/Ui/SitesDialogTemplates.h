#pragma once
// The templates of the sites windows, the site's SQL Server login and the compact, repair and
// restore windows; their classes register them on first use.
#include "Common/Ui/SitesDialogIds.h"
#include "Platform/Afx/WinTypes.h"
#include "Platform/Ui/DialogTemplate.h"

#include <vector>

// Registers the templates (once) and gives the id back, for a dialog's constructor.
UINT SitesDialogTemplate(UINT id);
// Every template of the set, read afresh (for checks over all of them).
std::vector<DialogTemplate> ParseSitesDialogTemplates();
