#pragma once
// Dialog units to pixels as Windows converts them: the base units come from the dialog's font,
// the horizontal one from the average width of "A".."Z" "a".."z", the vertical one from the font
// height; x pixels = x * baseX / 4 and y pixels = y * baseY / 8, rounded like MulDiv.
#include "Platform/Ui/DialogTemplate.h"
#include "Platform/Ui/Rect.h"

#include <QFont>

// The font a template asks for. The Windows dialog fonts ("MS Sans Serif", "MS Shell Dlg",
// "Tahoma" ...) are not on Linux; they become the application's own font at the template's size.
QFont DialogFont(const DialogTemplate& dialog);
CSize DialogBaseUnits(const QFont& font);
int MulDiv(int number, int numerator, int denominator);
CRect MapDialogRect(const CRect& dialogUnits, CSize baseUnits);
