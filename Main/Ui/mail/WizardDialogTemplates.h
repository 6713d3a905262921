#pragma once
// The templates of the quick setup wizard's pages. Their classes register them on first use.
#include "Main/Ui/mail/WizardDialogIds.h"
#include "Platform/Afx/WinTypes.h"

// Registers the templates (once) and gives the id back, for a page's constructor.
UINT WizardDialogTemplate(UINT id);
