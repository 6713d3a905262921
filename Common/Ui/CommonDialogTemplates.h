#pragma once
// The templates of the small shared windows (word lists, name entry, list pick, colour and name,
// backup options, command-line filters and help, database version, import file prompt, wait).
// Their classes register them on first use, so a program needs no template file for them.
#include "Common/Ui/CommonDialogIds.h"
#include "Platform/Afx/WinTypes.h"
#include "Platform/Ui/DialogTemplate.h"

#include <vector>

void RegisterCommonDialogTemplates();
// Registers the templates (once) and gives the id back, for a dialog's constructor.
UINT CommonDialogTemplate(UINT id);
// Every template of the set, read afresh (for checks over all of them).
std::vector<DialogTemplate> ParseCommonDialogTemplates();
