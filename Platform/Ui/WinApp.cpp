#include "Platform/Ui/WinApp.h"

#include "Platform/Ui/QtDesktop.h"
#include "Platform/Ui/QtText.h"
#include "Platform/Ui/UiMessageBox.h"
#include "Platform/Win/MessageBox.h"
#include "Platform/Win/NamedMutex.h"

#include <QApplication>
#include <QWidget>

#include <cstdlib>

namespace {
CWinApp* g_app = nullptr;
CQtDesktop g_desktop;
int g_servicesInstalled = 0;
CDesktop* g_previousDesktop = nullptr;
MessageBoxHandler g_previousHandler;
} // namespace

void InstallUiServices() {
    if (g_servicesInstalled++ > 0)
        return;
    g_previousDesktop = CDesktop::SetCurrent(&g_desktop);
    g_previousHandler = SetMessageBoxHandler(UiMessageBox);
}

void RemoveUiServices() {
    if (g_servicesInstalled == 0 || --g_servicesInstalled > 0)
        return;
    CDesktop::SetCurrent(g_previousDesktop);
    SetMessageBoxHandler(std::move(g_previousHandler));
}

CWinApp::CWinApp(const char* appName) : m_pszAppName(appName) {
    g_app = this;
}

CWinApp::~CWinApp() {
    if (g_app == this)
        g_app = nullptr;
}

int CWinApp::Run(int argc, char** argv) {
    m_argc = argc;
    // Qt wants a private runtime folder and complains on every start without one (a session
    // started by cron or ssh has none): the user's own, which the named mutexes use too.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); !runtime || !*runtime)
        if (const CString folder = GetUserRuntimeFolder(); !folder.IsEmpty())
            setenv("XDG_RUNTIME_DIR", folder.GetString(), 1);
    if (!QApplication::instance())
        m_pQtApp = std::make_unique<QApplication>(m_argc, argv);
    if (!m_pszAppName.IsEmpty())
        QApplication::setApplicationName(ToQt(m_pszAppName));
    InstallUiServices();
    if (InitInstance() && m_pMainWnd && m_pMainWnd->GetWidget()) {
        QApplication::setQuitOnLastWindowClosed(true);
        m_nExitCode = QApplication::exec();
    }
    int code = ExitInstance();
    RemoveUiServices();
    return code;
}

CWinApp* AfxGetApp() {
    return g_app;
}

const char* AfxGetAppName() {
    return g_app ? g_app->m_pszAppName.GetString() : "";
}
