#include "Common/Ui/HelpKey.h"

#include "Common/Transfers/HelpFileCheck.h"
#include "Common/Ui/BaseWinApp.h"
#include "Platform/Ui/WinApp.h"
#include "Platform/Ui/Wnd.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

class HelpKeyFilter : public QObject {
public:
    HelpKeyFilter(CWnd& window, std::function<void()> onHelp)
        : m_window(window), m_onHelp(std::move(onHelp)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1 ||
            static_cast<QKeyEvent*>(event)->modifiers() != Qt::NoModifier)
            return false;
        QWidget* own = m_window.GetWidget();
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!own || !widget || !(widget == own || own->isAncestorOf(widget)))
            return false;
        // Taken here, so that neither the control nor a window around this one answers it too.
        m_onHelp();
        return true;
    }

private:
    CWnd& m_window;
    std::function<void()> m_onHelp;
};

} // namespace

CHelpKey::CHelpKey(CWnd& window, std::function<void()> onHelp)
    : m_pFilter(std::make_unique<HelpKeyFilter>(window, std::move(onHelp))) {
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(m_pFilter.get());
}

CHelpKey::~CHelpKey() = default;

void CHelpKey::ShowHelp(UINT helpId) {
    if (auto* application = dynamic_cast<CBaseWinApp*>(AfxGetApp()))
        application->WinHelp(helpId, HELP_CONTEXT);
    else
        // A program without the help-aware application (a tool, a test) still has the help file.
        CHelpFileCheck().WinHelp(helpId, HELP_CONTEXT);
}
