/*
 * Opens the assistant message, message management and progress windows, each inside RunReported
 * under one shared error title. An assistant message passes the global suppression flag and then
 * its own stored switch before a dialog is considered, and the outcome is written back to the
 * store. A progress window is created, optionally made to hold the program, shown, centred and
 * drawn, in that order.
 */
#include "Common/Ui/MessageProcessing.h"

#include "Common/Settings/ErrorReport.h"
#include "Common/Ui/AssistantMessageDlg.h"
#include "Common/Ui/ManageMessagesDlg.h"
#include "Common/Ui/ProgressWindow.h"
#include "Platform/Ui/WinApp.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

const ErrorTitle kMessageProcessingTitle("Quarl Message Processing Error");

} // namespace

bool ShowAssistantMessage(const CString& message, bool* answer, bool onlyAfterYes) {
    if (g_bSuppressAssistantMessages)
        return true;
    // Set from inside the lambda, whose return statements leave only the lambda and not this
    // function.
    bool notShown = false;
    RunReported(kMessageProcessingTitle, [&] {
        SetErrorStep(-1);
        CAssistantMessageStore store(AfxGetAppName());
        if (store.IsSwitchedOff(message)) {
            notShown = true;
            return;
        }
        bool futureOff = store.ReadFutureMessagesOff();
        CAssistantMessageDlg dialog(message, answer != nullptr);
        // With future messages off the dialog is built but not run, and the result 0 matches
        // neither IDOK nor IDCANCEL. The write below still happens, so the message is recorded
        // even though nobody saw it.
        int result = futureOff ? 0 : static_cast<int>(dialog.DoModal());
        store.Write(message, CAssistantMessageStore::SwitchOffAfter(dialog.m_nDontShowAgain != 0, futureOff,
                                                                    onlyAfterYes, result));
        // IDOK stores false and any other result true. With future messages off nobody was asked,
        // so the caller's value stays, although the function returns false.
        if (answer && !futureOff)
            *answer = result != IDOK;
    });
    return notShown;
}

void ShowManageMessagesDlg() {
    RunReported(kMessageProcessingTitle, [&] {
        SetErrorStep(-1);
        CManageMessagesDlg dialog;
        dialog.DoModal();
    });
}

CProgressWindow* OpenProgressWindow(CWnd* parent, UINT templateId, const CString& text, bool centreOnScreen,
                                    const CString& caption, bool holdsProgram) {
    // Allocated outside the reported step, so there is a pointer to return even when Create fails
    // and the step ends early.
    auto* window = new CProgressWindow(text, caption, CString(), CString(), templateId);
    RunReported(kMessageProcessingTitle, [&] {
        SetErrorStep(-1);
        // Held, it is owned by the parent, so a click on the parent does not bring that over it.
        if (!window->Create(templateId, holdsProgram ? parent : nullptr))
            return;
        if (holdsProgram)
            window->HoldProgram();
        window->ShowWindow(SW_SHOW);
        QWidget* widget = window->GetWidget();
        QWidget* parentWidget = parent ? parent->GetWidget() : nullptr;
        QRect area;
        if (parentWidget && !centreOnScreen)
            area = QRect(parentWidget->mapToGlobal(QPoint(0, 0)), parentWidget->size());
        else if (QScreen* screen = QGuiApplication::primaryScreen())
            area = QRect(QPoint(0, 0), screen->availableGeometry().size());
        // The frame is measured after ShowWindow, as Qt may not know the size of the window's
        // border earlier. An area at x 100 that is 800 wide puts a frame 300 wide at 100 + (800 -
        // 300) / 2 = 350.
        QRect frame = widget->frameGeometry();
        widget->move(area.x() + (area.width() - frame.width()) / 2,
                     area.y() + (area.height() - frame.height()) / 2);
        // Drawn after the move, so that the contents are painted at the final position before the
        // caller starts its work.
        window->UpdateWindow();
        window->DrawPending();
    });
    return window;
}
