#pragma once
// The application object: owns the QApplication, installs the window layer's desktop and message
// boxes, and runs InitInstance. A dialog program shows its main dialog modally in InitInstance and
// returns FALSE; a program that returns TRUE with a main window runs the event loop until it closes.
#include "Platform/Afx/String.h"
#include "Platform/Ui/Wnd.h"

#include <memory>

class QApplication;
class QObject;
class CQtDesktop;

// WinHelp's command for a topic given by its context number.
constexpr UINT HELP_CONTEXT = 0x0001;
// Added to a window's template id in the help data, as the framework did for resources.
constexpr DWORD HID_BASE_RESOURCE = 0x20000;

class CWinApp {
public:
    explicit CWinApp(const char* appName = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance() { return m_nExitCode; }
    // The exit code of the process.
    int Run(int argc, char** argv);

    // Help at a window's topic: data carries the window's id in its low 16 bits. F1 pressed in any
    // window of the program comes here with the id of the innermost window that has one
    // (CWnd::OnHelpInfo), or 0 for the help's own start page.
    virtual void WinHelp(DWORD /*data*/, UINT /*command*/ = HELP_CONTEXT) {}

    CString m_pszAppName;
    CWnd* m_pMainWnd = nullptr;

protected:
    int m_nExitCode = 0;

private:
    void InstallHelpKey();

    int m_argc = 0;
    std::unique_ptr<QApplication> m_pQtApp;
    // The one F1 filter of the program, on the whole application.
    std::unique_ptr<QObject> m_pHelpKey;
};

// The application object, or null before one exists.
CWinApp* AfxGetApp();
// Its name, empty without one.
const char* AfxGetAppName();

// The window layer's desktop and message-box handler, for programs and tests without a CWinApp.
// Removing restores what was installed before.
void InstallUiServices();
void RemoveUiServices();
