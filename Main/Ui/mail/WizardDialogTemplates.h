#pragma once
// The templates of the quick setup wizard's pages. Their classes register them on first use.
#include "Main/Ui/mail/WizardDialogIds.h"
#include "Platform/Afx/WinTypes.h"
#include "Platform/Ui/DialogTemplate.h"

#include <vector>

// Registers the templates (once) and gives the id back, for a page's constructor.
UINT WizardDialogTemplate(UINT id);
// Every template of the set, read afresh (for checks over all of them).
std::vector<DialogTemplate> ParseWizardDialogTemplates();
