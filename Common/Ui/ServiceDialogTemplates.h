#pragma once
// The templates of the assistant-message, progress and program-chooser windows, registered the
// first time one of them is built.
#include "Common/Settings/ServiceDialogIds.h"
#include "Platform/Afx/WinTypes.h"
#include "Platform/Ui/DialogTemplate.h"

#include <vector>

// Registers the templates once and gives the id back, for use in a base-class initialiser.
UINT UseServiceDialogTemplate(UINT id);
// Every template of the set, read afresh (for checks over all of them).
std::vector<DialogTemplate> ParseServiceDialogTemplates();
