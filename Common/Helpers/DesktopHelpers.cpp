/*
 * Wraps the current CDesktop and a few system calls for work on windows and started programs.
 * Title searches pass their result through g_foundWindow, so FindWindowByTitle clears it before a
 * search whose outcome it must tell apart from an earlier one. The process wait polls and repaints
 * the caller's window and its parents between polls, which keeps them drawn while the calling
 * thread is blocked.
 */
#include "Common/Helpers/DesktopHelpers.h"

#include "Platform/Win/Desktop.h"
#include "Platform/Win/System.h"

#include <string>
#include <vector>

namespace {

HWND g_foundWindow = nullptr;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A "#" splits the pattern into two parts that must both occur, in either order: "Order#Print"
// matches "Print - Order 7". Only the first "#" splits. An empty pattern matches every window with
// a title.
bool MatchWindowTitle(HWND window, const CString& pattern) {
    std::string title = static_cast<const char*>(CDesktop::Current().WindowTitle(window));
    if (title.size() > 255)
        title.resize(255);
    if (title.empty())
        return false;
    std::string wanted = static_cast<const char*>(pattern);
    size_t hash = wanted.find('#');
    bool match = hash == std::string::npos
                     ? Contains(title, wanted)
                     : Contains(title, wanted.substr(0, hash)) && Contains(title, wanted.substr(hash + 1));
    if (match)
        g_foundWindow = window;
    return match;
}

void EnumerateForTitle(const std::vector<HWND>& windows, const CString& pattern) {
    for (HWND window : windows) {
        if (MatchWindowTitle(window, pattern))
            return;
    }
}

} // namespace

void WaitForProcess(HWND window, HANDLE process, int seconds) {
    Sleep(250);
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    // Two turns of 500 ms make a second, so 3 seconds give at most 6 turns after the first 250 ms.
    for (int turns = 0; code == STILL_ACTIVE && turns < seconds * 2; ++turns) {
        UpdateWindowChain(window);
        Sleep(500);
        // A handle that cannot be read any more ends the wait instead of running out the time.
        code = 0;
        GetExitCodeProcess(process, &code);
    }
}

void UpdateWindowChain(HWND window) {
    CDesktop& desktop = CDesktop::Current();
    // The count ends the walk after 20 windows even if the parents never run out.
    for (int count = 0; window && count < 20; ++count) {
        desktop.RepaintWindow(window);
        window = desktop.ParentWindow(window);
    }
}

// Texts, fields and numbers.
// Machine, windows and data.

CString GetThisComputerName() {
    char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = sizeof(name);
    if (!GetComputerNameA(name, &size))
        return CString();
    return CString(name);
}

CString GetDefaultPrinterName(const CString& printer) {
    if (!printer.IsEmpty())
        return printer;
    std::vector<CString> printers = CDesktop::Current().Printers();
    return printers.empty() ? CString() : printers.front();
}

bool CopyTextToClipboard(LPCSTR text) {
    if (!text)
        return false;
    return CDesktop::Current().SetClipboardText(CString(text));
}

HWND FindWindowByTitle(const CString& firstPattern, const CString& secondPattern) {
    CDesktop& desktop = CDesktop::Current();
    g_foundWindow = nullptr;
    EnumerateForTitle(desktop.TopLevelWindows(), secondPattern);
    if (g_foundWindow)
        return g_foundWindow;
    EnumerateForTitle(desktop.TopLevelWindows(), firstPattern);
    // The first pattern only finds a parent; without a matching child the result is null.
    if (HWND parent = g_foundWindow) {
        g_foundWindow = nullptr;
        EnumerateForTitle(desktop.ChildWindows(parent), secondPattern);
    }
    return g_foundWindow;
}
