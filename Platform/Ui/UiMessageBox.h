#pragma once
// The message-box handler of programs with windows: a real box with the buttons, icon and default
// button of the style, or, when no display is wanted (UiDisplay.h), a run log line and the
// default answer at once.
#include "Platform/Afx/WinTypes.h"

int UiMessageBox(HWND owner, const char* text, const char* caption, UINT type);
