#pragma once
// The templates of the import windows that this system builds. Their classes register
// them on first use, so a program needs no template file for them.
#include "Main/Ui/import/ImportDialogIds.h"
#include "Platform/Afx/WinTypes.h"
#include "Platform/Ui/DialogTemplate.h"

#include <vector>

// Registers the templates (once) and gives the id back, for a window's constructor.
UINT ImportDialogTemplate(UINT id);
// Every template of the set, read afresh (for checks over all of them).
std::vector<DialogTemplate> ParseImportDialogTemplates();
