#include "Platform/Ui/ColorDialog.h"

#include "Platform/Ui/UiDisplay.h"

#include <QColorDialog>

#include <mutex>

namespace {
std::mutex g_lock;
ColorDialogHandler g_handler;

bool ShowColorDialog(COLORREF initial, COLORREF& chosen) {
    if (!IsDisplayWanted()) {
        WriteUnattendedLine("Colour dialog not shown in an unattended run");
        return false;
    }
    QColor colour =
        QColorDialog::getColor(QColor(GetRValue(initial), GetGValue(initial), GetBValue(initial)));
    if (!colour.isValid())
        return false;
    chosen = RGB(colour.red(), colour.green(), colour.blue());
    return true;
}
} // namespace

ColorDialogHandler SetColorDialogHandler(ColorDialogHandler handler) {
    std::lock_guard<std::mutex> lock(g_lock);
    ColorDialogHandler previous = std::move(g_handler);
    g_handler = std::move(handler);
    return previous;
}

INT_PTR CColorDialog::DoModal() {
    ColorDialogHandler handler;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        handler = g_handler;
    }
    COLORREF chosen = m_colour;
    bool ok = handler ? handler(m_colour, chosen) : ShowColorDialog(m_colour, chosen);
    if (!ok)
        return IDCANCEL;
    m_colour = chosen;
    return IDOK;
}
