#pragma once
// The templates of the sites windows, the site's SQL Server login and the compact, repair and
// restore windows; their classes register them on first use.
#include "Common/Ui/SitesDialogIds.h"
#include "Platform/Afx/WinTypes.h"

// Registers the templates (once) and gives the id back, for a dialog's constructor.
UINT SitesDialogTemplate(UINT id);
