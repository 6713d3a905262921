#pragma once
// The desktop of the running program: its own top-level widgets, Qt's active window and the
// clipboard. Printers are the ones CUPS knows.
#include "Platform/Win/Desktop.h"
#include "Platform/Win/Printers.h"

class CQtDesktop : public CDesktop {
public:
    std::vector<HWND> TopLevelWindows() override;
    std::vector<HWND> ChildWindows(HWND parent) override;
    CString WindowTitle(HWND window) override;
    HWND ParentWindow(HWND window) override;
    void RepaintWindow(HWND window) override;
    bool SetClipboardText(const CString& text) override;
    std::vector<CString> Printers() override { return CupsPrinters(); }
    HWND ActiveWindow() override;
};
