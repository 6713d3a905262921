#pragma once
// The templates of the orders windows that this system builds. Their classes register
// them on first use, so a program needs no template file for them.
#include "Main/Ui/orders/OrdersDialogIds.h"
#include "Platform/Afx/WinTypes.h"
#include "Platform/Ui/DialogTemplate.h"

#include <vector>

// Registers the templates (once) and gives the id back, for a window's constructor.
UINT OrdersDialogTemplate(UINT id);

// Every template, parsed afresh, for checks over all of them.
std::vector<DialogTemplate> ParseOrdersDialogTemplates();
