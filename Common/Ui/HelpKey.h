#pragma once
// Help at a window's or command's topic for a Help button or command. F1 needs nothing of a window:
// the application's one key filter (CWinApp) asks the window around the focus (CWnd::OnHelpInfo).
#include "Platform/Afx/WinTypes.h"

class CHelpKey {
public:
    // Help at the topic of a window's or command's id (its template id for a dialog).
    static void ShowHelp(UINT helpId);
};
