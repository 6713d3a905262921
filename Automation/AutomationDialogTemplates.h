#pragma once
// The templates of the scheduler's windows. Their classes register them on first use, so the
// program needs no template file for them.
#include "Automation/AutomationDialogIds.h"
#include "Platform/Afx/WinTypes.h"
#include "Platform/Ui/DialogTemplate.h"

#include <vector>

// Registers the templates (once) and gives the id back, for a window's constructor.
UINT AutomationDialogTemplate(UINT id);
// The tray icon's menu, registered with the templates: its id for CMenu::LoadMenu.
UINT AutomationTrayMenu();
// Every template of the scheduler's windows, read afresh (for checks over all of them).
std::vector<DialogTemplate> ParseAutomationDialogTemplates();
