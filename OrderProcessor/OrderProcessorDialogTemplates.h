#pragma once
// The templates of the order processor's windows. Their classes register them on first use, so
// the program needs no template file for them.
#include "OrderProcessor/OrderProcessorDialogIds.h"
#include "Platform/Afx/WinTypes.h"
#include "Platform/Ui/DialogTemplate.h"

#include <vector>

// Registers the templates (once) and gives the id back, for a window's constructor.
UINT OrderProcessorDialogTemplate(UINT id);
// Every template of the order processor's windows, read afresh (for checks over all of them).
std::vector<DialogTemplate> ParseOrderProcessorDialogTemplates();
