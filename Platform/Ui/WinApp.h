#pragma once
// The application object: owns the QApplication, installs the window layer's desktop and message
// boxes, and runs InitInstance. A dialog program shows its main dialog modally in InitInstance and
// returns FALSE; a program that returns TRUE with a main window runs the event loop until it closes.
#include "Platform/Afx/String.h"
#include "Platform/Ui/Wnd.h"

#include <memory>

class QApplication;
class CQtDesktop;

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

    CString m_pszAppName;
    CWnd* m_pMainWnd = nullptr;

protected:
    int m_nExitCode = 0;

private:
    int m_argc = 0;
    std::unique_ptr<QApplication> m_pQtApp;
};

// The application object, or null before one exists.
CWinApp* AfxGetApp();
// Its name, empty without one.
const char* AfxGetAppName();

// The window layer's desktop and message-box handler, for programs and tests without a CWinApp.
// Removing restores what was installed before.
void InstallUiServices();
void RemoveUiServices();
