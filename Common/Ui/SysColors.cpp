/*
 * Answers a colour request by index with a palette role of the running Qt application, packed as a
 * COLORREF. Until the application object exists there is no palette to ask, so a small fixed table
 * answers instead.
 */
#include "Common/Ui/SysColors.h"

#include <QApplication>
#include <QPalette>

COLORREF GetSysColor(int index) {
    // The chain tests the index from top to bottom and ends in black: COLOR_BTNFACE gives 240,
    // 240, 240, while COLOR_BTNTEXT matches no test and gets 0, 0, 0.
    if (!QApplication::instance()) // controls constructed before the application: classic colours
        return index == COLOR_WINDOW || index == COLOR_HIGHLIGHTTEXT || index == COLOR_BTNHIGHLIGHT
                   ? RGB(255, 255, 255)
               : index == COLOR_BTNFACE   ? RGB(240, 240, 240)
               : index == COLOR_BTNSHADOW ? RGB(160, 160, 160)
               : index == COLOR_GRAYTEXT  ? RGB(109, 109, 109)
               : index == COLOR_HIGHLIGHT ? RGB(0, 120, 215)
                                          : RGB(0, 0, 0);
    // Read afresh on each call, so a palette changed while the program runs shows in the next
    // answer.
    QPalette palette = QApplication::palette();
    QColor colour;
    switch (index) {
    case COLOR_WINDOW:
        colour = palette.color(QPalette::Base);
        break;
    case COLOR_WINDOWTEXT:
        colour = palette.color(QPalette::Text);
        break;
    case COLOR_HIGHLIGHT:
        colour = palette.color(QPalette::Highlight);
        break;
    case COLOR_HIGHLIGHTTEXT:
        colour = palette.color(QPalette::HighlightedText);
        break;
    case COLOR_BTNFACE:
        colour = palette.color(QPalette::Button);
        break;
    case COLOR_BTNSHADOW:
        colour = palette.color(QPalette::Dark);
        break;
    // Grey text is no role of its own in Qt: it is the Text role in the Disabled group.
    case COLOR_GRAYTEXT:
        colour = palette.color(QPalette::Disabled, QPalette::Text);
        break;
    case COLOR_BTNTEXT:
        colour = palette.color(QPalette::ButtonText);
        break;
    case COLOR_BTNHIGHLIGHT:
        colour = palette.color(QPalette::Light);
        break;
    case COLOR_3DDKSHADOW:
        colour = palette.color(QPalette::Shadow);
        break;
    default:
        return RGB(0, 0, 0);
    }
    // A COLORREF has no alpha, so only the three colour parts are passed on.
    return RGB(colour.red(), colour.green(), colour.blue());
}
