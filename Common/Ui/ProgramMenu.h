#pragma once
// The right-click menu of a program's main window: "Manage assistant messages..." and the
// program's About, the chosen one done at once. The scheduler and the order processor share it.
#include "Platform/Afx/String.h"

class CWnd;

struct ProgramMenu {
    UINT manageId = 0;
    UINT aboutId = 0;
    // The About item's text (with its access key), then the About box's title and text.
    CString aboutItem;
    CString aboutTitle;
    CString aboutText;
};

// Does the command of the menu with this id (the About button sends the About id too); nothing
// for another id.
void RunProgramMenuCommand(CWnd& owner, const ProgramMenu& menu, UINT id);
// Pops the menu up at the screen point and does what was chosen.
void ShowProgramMenu(CWnd& owner, const ProgramMenu& menu, int x, int y);
