/*
 * Turns a template's font and its rectangles in dialog units into a Qt font and pixels: the font
 * gives the base units, and the base units scale each rectangle.
 */
#include "Platform/Ui/DialogUnits.h"

#include "Platform/Ui/QtText.h"

#include <QApplication>
#include <QFontMetrics>

#include <cmath>

QFont DialogFont(const DialogTemplate& dialog) {
    static const char* const windowsFonts[] = {
        "MS Sans Serif", "MS Shell Dlg", "MS Shell Dlg 2", "Microsoft Sans Serif", "Tahoma", "System", ""};
    QFont font = QApplication::font();
    bool windowsFont = false;
    for (const char* name : windowsFonts)
        if (dialog.fontName.CompareNoCase(name) == 0)
            windowsFont = true;
    // A template without a font name matches the empty entry and keeps the application's family.
    if (!windowsFont)
        font.setFamily(ToQt(dialog.fontName));
    font.setPointSize(dialog.fontSize > 0 ? dialog.fontSize : 8);
    return font;
}

CSize DialogBaseUnits(const QFont& font) {
    QFontMetrics metrics(font);
    int width =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Rounds the average of the 52 letter widths: 338 / 26 = 13, and (13 + 1) / 2 = 7 for an
    // average of 6.5.
    return CSize((width / 26 + 1) / 2, metrics.height());
}

int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0)
        return -1;
    // Halves round away from zero: 7 * 6 / 4 = 10.5 gives 11, and -7 gives -11.
    return static_cast<int>(std::lround(static_cast<double>(number) * numerator / denominator));
}

CRect MapDialogRect(const CRect& dialogUnits, CSize baseUnits) {
    return CRect(MulDiv(dialogUnits.left, baseUnits.cx, 4), MulDiv(dialogUnits.top, baseUnits.cy, 8),
                 MulDiv(dialogUnits.right, baseUnits.cx, 4), MulDiv(dialogUnits.bottom, baseUnits.cy, 8));
}
