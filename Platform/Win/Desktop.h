#pragma once
// The window system as far as the shared code needs it: windows and their titles, repainting,
// the clipboard and the printer list. This layer has no toolkit; the default desktop has no
// windows and no clipboard (its printers are CUPS's), and the user-interface layer installs a real one.
#include "Platform/Afx/String.h"
#include "Platform/Afx/WinTypes.h"

#include <vector>

class CDesktop {
public:
    virtual ~CDesktop() = default;

    virtual std::vector<HWND> TopLevelWindows() = 0;
    // Every descendant of the window, like EnumChildWindows.
    virtual std::vector<HWND> ChildWindows(HWND parent) = 0;
    virtual CString WindowTitle(HWND window) = 0;
    // Null for a top-level window.
    virtual HWND ParentWindow(HWND window) = 0;
    virtual void RepaintWindow(HWND window) = 0;
    // True when the clipboard took the text as plain text.
    virtual bool SetClipboardText(const CString& text) = 0;
    // Local and connected printers, the system's default first when it has one.
    virtual std::vector<CString> Printers() = 0;
    // The window that has the user's attention, or null.
    virtual HWND ActiveWindow() { return nullptr; }

    static CDesktop& Current();
    // Installs a desktop (not owned); null restores the default. Returns the previous one.
    static CDesktop* SetCurrent(CDesktop* desktop);
};
