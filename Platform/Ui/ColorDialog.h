#pragma once
// The colour dialog, through one replaceable function like the file dialog.
#include "Platform/Ui/Wnd.h"

#include <functional>

using ColorDialogHandler = std::function<bool(COLORREF initial, COLORREF& chosen)>;
ColorDialogHandler SetColorDialogHandler(ColorDialogHandler handler);

class CColorDialog {
public:
    explicit CColorDialog(COLORREF initial = 0, DWORD /*flags*/ = 0, CWnd* /*parent*/ = nullptr)
        : m_colour(initial) {}

    INT_PTR DoModal();
    COLORREF GetColor() const { return m_colour; }

private:
    COLORREF m_colour;
};
