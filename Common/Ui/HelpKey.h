#pragma once
// F1 pressed anywhere inside a window runs the window's help handler, as the framework's WM_HELP
// did, before the focused control sees the key. Help itself goes to the programs' one help handling:
// the application's CBaseWinApp::WinHelp.
#include "Platform/Afx/WinTypes.h"

#include <functional>
#include <memory>

class CWnd;
class QObject;

class CHelpKey {
public:
    // Watches the window's widget and its children while this object lives; the window must
    // outlive it.
    CHelpKey(CWnd& window, std::function<void()> onHelp);
    ~CHelpKey();
    CHelpKey(const CHelpKey&) = delete;
    CHelpKey& operator=(const CHelpKey&) = delete;

    // Help at the topic of a window's or command's id (its template id for a dialog).
    static void ShowHelp(UINT helpId);

private:
    std::unique_ptr<QObject> m_pFilter;
};
