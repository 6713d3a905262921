/*
 * Shows the text and progress of a long step in a modeless window that must redraw although the
 * step keeps the thread busy. The texts wait in members until OnInitDialog copies them into the
 * controls. Afterwards SetText and SetProgressPos redraw in one of two ways: a plain window
 * repaints just the control, while one that called HoldProgram runs a restricted round of event
 * processing in DrawPending. HoldProgram has to come before the window is shown, since Qt applies
 * a change of modality only on the next show.
 */
#include "Common/Ui/ProgressWindow.h"

#include "Common/Settings/ErrorReport.h"
#include "Common/Ui/ServiceDialogTemplates.h"
#include "Platform/Ui/WindowHandles.h"
#include "Platform/Win/Process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProgressBar>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <QWindow>

namespace {

const ErrorTitle kProgressWindowTitle("Quarl Message Processing Error");

// Null when the template has no such control or the control is not a progress bar; the callers
// then do nothing.
QProgressBar* BarOf(CWnd& window, int controlId) {
    return qobject_cast<QProgressBar*>(FindControl(window.GetWidget(), controlId));
}

// How long a window just shown may wait for the window manager to map it.
constexpr qint64 kMapWaitMs = 2000;
constexpr unsigned long kMapPollMs = 10;
// A timer or a socket's data would run a command in the middle of the step.
constexpr QEventLoop::ProcessEventsFlags kDrawOnly =
    QEventLoop::X11ExcludeTimers | QEventLoop::ExcludeSocketNotifiers;

} // namespace

CProgressWindow::CProgressWindow(const CString& text, const CString& caption, const CString& buttonText,
                                 const CString& fileToOpen, UINT templateId, CWnd* parent)
    : CResizableDialog(UseServiceDialogTemplate(templateId), parent), m_strText(text), m_strCaption(caption),
      m_strButtonText(buttonText), m_strFileToOpen(fileToOpen) {
    On(BN_CLICKED, IDC_PROGRESS_BUTTON, [this] { OnButton(); });
}

BOOL CProgressWindow::Create(UINT templateId, CWnd* parent) {
    // A nonzero id goes through UseServiceDialogTemplate, as in the constructor; 0 is passed on as
    // it is.
    return CResizableDialog::Create(templateId ? UseServiceDialogTemplate(templateId) : 0, parent);
}

BOOL CProgressWindow::OnInitDialog() {
    CResizableDialog::OnInitDialog();
    RunReported(kProgressWindowTitle, [&] {
        SetErrorStep(-1);
        SetDlgItemText(IDC_PROGRESS_TEXT, m_strText);
        // Only a window with a file to open gets a resize layout.
        if (!m_strFileToOpen.IsEmpty())
            InitLayout({{IDC_PROGRESS_TEXT, ANCHOR_WIDEN | ANCHOR_TALLER},
                        {IDC_PROGRESS_BUTTON, ANCHOR_DOWN | ANCHOR_CENTRE},
                        {IDOK, ANCHOR_DOWN | ANCHOR_RIGHT}});
        if (CWnd* button = GetDlgItem(IDC_PROGRESS_BUTTON)) {
            // No button text means no button, though the template has one.
            if (m_strButtonText.IsEmpty())
                button->ShowWindow(SW_HIDE);
            else
                button->SetWindowText(m_strButtonText);
        }
        SetWindowText(m_strCaption);
    });
    return TRUE;
}

void CProgressWindow::OnButton() {
    RunReported(kProgressWindowTitle, [&] {
        SetErrorStep(-1);
        // The same button has two meanings: without a file it ends the window with its own id as
        // the result, with a file it opens that file and leaves the window up.
        if (m_strFileToOpen.IsEmpty())
            EndDialog(IDC_PROGRESS_BUTTON);
        else
            OpenWithDesktop(m_strFileToOpen, kOpenerTimeLimitMs);
    });
}

void CProgressWindow::OnOK() {
    // While the step runs, its code still uses this window, so Enter must not end it; OnCancel
    // does the same for Escape and closing.
    if (!m_bHoldsProgram)
        CResizableDialog::OnOK();
}

void CProgressWindow::OnCancel() {
    if (!m_bHoldsProgram)
        CResizableDialog::OnCancel();
}

void CProgressWindow::HoldProgram() {
    QWidget* widget = GetWidget();
    if (!widget)
        return;
    m_bHoldsProgram = true;
    // As a modal window does: the clicks and keys meant for the others are dropped, not kept for
    // when the step is over.
    widget->setWindowModality(Qt::ApplicationModal);
}

void CProgressWindow::DrawPending() {
    QWidget* widget = GetWidget();
    if (!m_bHoldsProgram || !widget || !widget->isVisible())
        return;
    QCoreApplication::processEvents(kDrawOnly);
    // Waited for once: a window the window manager keeps unmapped (its owner minimised) must not
    // slow every step after.
    if (m_bMapWaited)
        return;
    // Set before the loop, so a wait that times out counts too and is not repeated.
    m_bMapWaited = true;
    QElapsedTimer waited;
    waited.start();
    // Drawing reaches the screen only once the window is exposed. With a 10 ms sleep per round and
    // a 2000 ms limit, the loop runs at most about 200 rounds and then gives up quietly.
    while (!(widget->windowHandle() && widget->windowHandle()->isExposed()) &&
           waited.elapsed() < kMapWaitMs) {
        QThread::msleep(kMapPollMs);
        QCoreApplication::processEvents(kDrawOnly);
    }
}

void CProgressWindow::SetText(const CString& text) {
    m_strText = text;
    SetDlgItemText(IDC_PROGRESS_TEXT, text);
    if (m_bHoldsProgram)
        DrawPending();
    else if (CWnd* label = GetDlgItem(IDC_PROGRESS_TEXT))
        label->UpdateWindow();
}

void CProgressWindow::SetProgressRange(int maximum, int controlId) {
    // With a maximum of 0 Qt shows a busy bar without a percentage. Set the range before the
    // position, as Qt ignores a value outside a real range.
    if (QProgressBar* bar = BarOf(*this, controlId))
        bar->setRange(0, maximum);
}

void CProgressWindow::SetProgressPos(int position, int controlId) {
    QProgressBar* bar = BarOf(*this, controlId);
    // An unchanged position costs no redraw, so a step may report as often as it likes.
    if (!bar || bar->value() == position)
        return;
    bar->setValue(position);
    if (m_bHoldsProgram)
        DrawPending();
    else
        bar->repaint(); // a long step pumps no messages meanwhile
}

void CProgressWindow::Open(UINT templateId, const CString& text, const CString& caption) {
    // Stored before Create, because OnInitDialog reads both members.
    m_strText = text;
    m_strCaption = caption;
    if (GetWidget() || !Create(templateId))
        return;
    ShowWindow(SW_SHOW);
    QWidget* widget = GetWidget();
    QScreen* screen = QGuiApplication::primaryScreen();
    if (widget && screen) {
        QRect area = screen->availableGeometry();
        QRect frame = widget->frameGeometry();
        // Centred by the frame, not the client area: a 400 by 200 frame in a 1920 by 1040 area at
        // 0,0 goes to 760,420.
        widget->move(area.x() + (area.width() - frame.width()) / 2,
                     area.y() + (area.height() - frame.height()) / 2);
    }
    UpdateWindow();
}

void CProgressWindow::SetRange(int controlId, int low, int high) {
    if (QProgressBar* bar = BarOf(*this, controlId))
        bar->setRange(low, high);
}

void CProgressWindow::SetPos(int controlId, int position) {
    SetProgressPos(position, controlId);
}

void CProgressWindow::Close() {
    // EndDialog is called directly, not through OnCancel, which would ignore a window that holds
    // the program.
    EndDialog(IDCANCEL);
    DestroyWindow();
}
