#pragma once
// The templates of the e-mail setup and test windows. Their classes register them on first use.
#include "Common/Ui/EmailDialogIds.h"
#include "Platform/Afx/WinTypes.h"

// Registers the templates (once) and gives the id back, for a dialog's constructor.
UINT EmailDialogTemplate(UINT id);
