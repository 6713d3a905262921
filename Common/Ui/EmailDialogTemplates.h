#pragma once
// The templates of the e-mail setup and test windows. Their classes register them on first use.
#include "Common/Ui/EmailDialogIds.h"
#include "Platform/Afx/WinTypes.h"
#include "Platform/Ui/DialogTemplate.h"

#include <vector>

// Registers the templates (once) and gives the id back, for a dialog's constructor.
UINT EmailDialogTemplate(UINT id);
// Every template of the set, read afresh (for checks over all of them).
std::vector<DialogTemplate> ParseEmailDialogTemplates();
