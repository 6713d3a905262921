#include "Platform/Ui/WinApp.h"

#include "Platform/Ui/ButtonAccessibility.h"
#include "Platform/Ui/QtDesktop.h"
#include "Platform/Ui/QtText.h"
#include "Platform/Ui/UiMessageBox.h"
#include "Platform/Ui/WindowHandles.h"
#include "Platform/Win/MessageBox.h"
#include "Platform/Win/NamedMutex.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <cstdlib>

namespace {
CWinApp* g_app = nullptr;
CQtDesktop g_desktop;
int g_servicesInstalled = 0;
CDesktop* g_previousDesktop = nullptr;
MessageBoxHandler g_previousHandler;
// F1 anywhere in the program, before the focused control sees it: the innermost window around
// the control that has help answers it, as the framework's WM_HELP went up the parents; where none
// has, the help opens at its start page.
class HelpKeyFilter : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        auto* widget = qobject_cast<QWidget*>(watched);
        CWinApp* app = AfxGetApp();
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier || !widget || !app)
            return false;
        // A key held down repeats: one help request is enough.
        if (!key->isAutoRepeat())
            ShowHelp(widget, *app);
        return true;
    }

private:
    static void ShowHelp(QWidget* widget, CWinApp& app) {
        for (QWidget* around = widget; around; around = around->parentWidget())
            if (CWnd* window = CWnd::FromHandlePermanent(ExistingHandleOf(around));
                window && window->OnHelpInfo())
                return;
        app.WinHelp(0, HELP_CONTEXT);
    }
};

} // namespace

void InstallUiServices() {
    if (g_servicesInstalled++ > 0)
        return;
    InstallButtonAccessibility();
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
    // Tests make the application object inside a Qt application of their own.
    InstallHelpKey();
}

void CWinApp::InstallHelpKey() {
    QCoreApplication* qt = QCoreApplication::instance();
    if (m_pHelpKey || !qt)
        return;
    m_pHelpKey = std::make_unique<HelpKeyFilter>();
    qt->installEventFilter(m_pHelpKey.get());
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
    InstallHelpKey();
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
