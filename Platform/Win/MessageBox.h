#pragma once
// Every message box of the programs goes through MessageBoxA, and MessageBoxA through one
// replaceable handler: the window layer installs one that shows a dialog, tests install scripted
// answers, and without either the text goes to standard error and the default button is taken.
#include "Platform/Afx/WinTypes.h"

#include <functional>

using MessageBoxHandler = std::function<int(HWND owner, const char* text, const char* caption, UINT type)>;

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// Installs a handler; an empty one restores the default. Returns the previous handler.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// The answer of the default button of a box of this style (MB_DEFBUTTONn within MB_YESNO and so on).
int DefaultMessageBoxAnswer(UINT type);
