#pragma once
// GetSysColor for the window classes: the Windows colour indexes they name, read from the
// application's palette so that the controls follow the desktop's colours.
#include "Platform/Ui/WinUser.h"

#include <QColor>

constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_3DDKSHADOW = 21;

// Black for an index not listed above.
COLORREF GetSysColor(int index);

// A Windows colour value as Qt paints it.
inline QColor ToColor(COLORREF colour) {
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}
