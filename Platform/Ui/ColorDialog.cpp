/*
 * Runs the colour dialog and keeps the picked colour in the object. DoModal calls the installed
 * handler when there is one and Qt's dialog otherwise, and m_colour changes only when the answer
 * is IDOK. The handler is shared by the whole process and guarded by a mutex.
 */
#include "Platform/Ui/ColorDialog.h"

#include "Platform/Ui/UiDisplay.h"

#include <QColorDialog>

#include <mutex>

namespace {
std::mutex g_colorDialogLock;
ColorDialogHandler g_colorDialogHandler;

bool ShowColorDialog(COLORREF initial, COLORREF& chosen) {
    if (!IsDisplayWanted()) {
        WriteUnattendedLine("Colour dialog not shown in an unattended run");
        return false;
    }
    QColor colour =
        QColorDialog::getColor(QColor(GetRValue(initial), GetGValue(initial), GetBValue(initial)));
    // Qt returns an invalid colour when the user cancels.
    if (!colour.isValid())
        return false;
    chosen = RGB(colour.red(), colour.green(), colour.blue());
    return true;
}
} // namespace

ColorDialogHandler SetColorDialogHandler(ColorDialogHandler handler) {
    std::lock_guard<std::mutex> lock(g_colorDialogLock);
    ColorDialogHandler previous = std::move(g_colorDialogHandler);
    g_colorDialogHandler = std::move(handler);
    return previous;
}

INT_PTR CColorDialog::DoModal() {
    ColorDialogHandler handler;
    {
        // The handler is copied under the lock but called without it, so it may itself call
        // SetColorDialogHandler without a deadlock.
        std::lock_guard<std::mutex> lock(g_colorDialogLock);
        handler = g_colorDialogHandler;
    }
    COLORREF chosen = m_colour;
    bool ok = handler ? handler(m_colour, chosen) : ShowColorDialog(m_colour, chosen);
    if (!ok)
        return IDCANCEL;
    m_colour = chosen;
    return IDOK;
}
