#pragma once
// Icons by resource number. A program registers the pictures it owns (drawn by code) at start;
// windows and the tray load them by number as they would load an icon resource.
#include "Platform/Afx/WinTypes.h"
#include "Platform/Ui/WinUser.h"

#include <QIcon>

// The resource number of a registered icon; 0 is no icon.
using HICON = UINT_PTR;

void RegisterIcon(UINT id, const QIcon& icon);
// 0 when no icon has that number.
HICON LoadIcon(UINT id);
// An empty icon for 0 or an unknown number.
QIcon IconOf(HICON icon);
