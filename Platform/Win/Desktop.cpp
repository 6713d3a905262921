/*
 * Holds the process-wide current desktop in an atomic pointer that starts at a built-in fallback
 * object and is never null, so Current can dereference it unchecked.
 */
#include "Platform/Win/Desktop.h"

#include "Platform/Win/Printers.h"

#include <atomic>

namespace {

class NoDesktop final : public CDesktop {
public:
    std::vector<HWND> TopLevelWindows() override { return {}; }
    std::vector<HWND> ChildWindows(HWND) override { return {}; }
    CString WindowTitle(HWND) override { return CString(); }
    HWND ParentWindow(HWND) override { return nullptr; }
    void RepaintWindow(HWND) override {}
    bool SetClipboardText(const CString&) override { return false; }
    std::vector<CString> Printers() override { return CupsPrinters(); }
};

NoDesktop g_noDesktop;
std::atomic<CDesktop*> g_current{&g_noDesktop};

} // namespace

CDesktop& CDesktop::Current() {
    return *g_current.load();
}

CDesktop* CDesktop::SetCurrent(CDesktop* desktop) {
    CDesktop* previous = g_current.exchange(desktop ? desktop : &g_noDesktop);
    // The fallback is reported as null, so a caller can hand the result back to SetCurrent later
    // and restore either kind.
    return previous == &g_noDesktop ? nullptr : previous;
}
