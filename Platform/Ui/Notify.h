#pragma once
// One notification from a control to its parent window: what WM_COMMAND and WM_NOTIFY carried.
#include "Platform/Afx/WinTypes.h"

struct CNotify {
    int id = -1;
    UINT code = 0;
    HWND from = nullptr;
    // List controls: the row and column concerned and, for LVN_ITEMCHANGED, the states before and after.
    int item = -1;
    int subItem = -1;
    UINT oldState = 0;
    UINT newState = 0;
};
