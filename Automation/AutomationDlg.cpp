#include "Automation/AutomationDlg.h"

#include "Automation/ActionToRunDlg.h"
#include "Automation/AutomationApp.h"
#include "Automation/AutomationDialogTemplates.h"
#include "Automation/AutomationIcons.h"
#include "Automation/ScheduleOptionsPage.h"
#include "Common/Helpers/DesktopHelpers.h"
#include "Common/Helpers/FileHelpers.h"
#include "Common/Settings/AssistantMessageStore.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Settings/RunListBoxServer.h"
#include "Common/Transfers/HelpFileCheck.h"
#include "Common/Ui/MessageProcessing.h"
#include "Common/Ui/ProgramMenu.h"
#include "Main/import/AmazonDownload.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/Icons.h"
#include "Platform/Ui/Menu.h"
#include "Platform/Ui/QtText.h"
#include "Platform/Ui/TrayIcon.h"
#include "Platform/Ui/UiDisplay.h"
#include "Platform/Ui/WinApp.h"
#include "Platform/Win/MessageBox.h"
#include "Platform/Win/Process.h"
#include "Platform/Win/Sound.h"
#include "Platform/Win/System.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

const ErrorTitle kAutomationTitle(CRunEngine::ErrorTitle);

const ProgramMenu kAutomationMenu{IDM_MANAGE_MESSAGES, IDM_ABOUTBOX, "&About Automation...",
                                  "About Automation", CAutomationApp::kAppName};

const UINT kTrayIcons[] = {IDI_TRAY_IDLE, IDI_TRAY_DOWNLOADING, IDI_TRAY_PAUSED, IDI_TRAY_PROCESSING,
                           IDI_TRAY_FINISHING};

} // namespace

// The run log's list as the log sees it, with every added line also given to the mirror.
class CAutomationDlg::MirroredBox : public CRunListBox {
public:
    explicit MirroredBox(CRunListBox& inner) : m_inner(inner) {}
    void SetMirror(std::function<void(const CString&)> mirror) { m_mirror = std::move(mirror); }
    void SetAfterLine(std::function<void()> afterLine) { m_afterLine = std::move(afterLine); }

    int GetCount() const override { return m_inner.GetCount(); }
    CString GetText(int index) const override { return m_inner.GetText(index); }
    int AddString(const CString& text) override {
        const int index = m_inner.AddString(text);
        if (m_mirror)
            m_mirror(text);
        if (m_afterLine)
            m_afterLine();
        return index;
    }
    // The run log's own line: the inner box does it in one step.
    bool AddLogLine(const CString& entry, int limit) override {
        const bool dropped = m_inner.AddLogLine(entry, limit);
        if (m_mirror)
            m_mirror(entry);
        if (m_afterLine)
            m_afterLine();
        return dropped;
    }
    void DeleteString(int index) override { m_inner.DeleteString(index); }
    void SetCurSel(int index) override { m_inner.SetCurSel(index); }
    void ResetContent() override { m_inner.ResetContent(); }
    int GetHorizontalExtent() const override { return m_inner.GetHorizontalExtent(); }
    void SetHorizontalExtent(int width) override { m_inner.SetHorizontalExtent(width); }
    int GetTextWidth(const CString& text) const override { return m_inner.GetTextWidth(text); }

private:
    CRunListBox& m_inner;
    std::function<void(const CString&)> m_mirror;
    std::function<void()> m_afterLine;
};

// While a long step runs the window's events, a click or key on the window is dropped, not kept
// for after the step; the log list still scrolls.
class CAutomationDlg::InputGate : public QObject {
public:
    explicit InputGate(CAutomationDlg& window) : m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
            break;
        default:
            return false;
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        QWidget* window = m_window.GetWidget();
        if (!widget || !window || widget->window() != window)
            return false;
        // "Cancel Run" acts whenever it is enabled: by mouse, by its key and by its access key.
        if (CWnd* cancel = m_window.GetDlgItem(IDC_AUTO_RUN_NOW))
            if (QWidget* button = cancel->GetWidget();
                button && button->isEnabled() && (widget == button || button->isAncestorOf(widget)))
                return false;
        // The list's scroll bars scroll; a double click on a line would open a box.
        QWidget* list = m_window.m_logList.GetWidget();
        const bool onListScrollBar = list && widget != list && list->isAncestorOf(widget) &&
                                     qobject_cast<QScrollBar*>(widget) != nullptr;
        return !onListScrollBar;
    }

private:
    CAutomationDlg& m_window;
};

// The window's own events: closing by the caption, minimising, the context menu.
class CAutomationDlg::WindowEvents : public QObject {
public:
    explicit WindowEvents(CAutomationDlg& window) : m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_window.GetWidget())
            return false;
        switch (event->type()) {
        case QEvent::Close:
            if (m_window.m_bClosing)
                return false;
            event->ignore();
            // Asked at once, in the middle of a run too; the run is then cancelled first.
            m_window.OnClose();
            return true;
        case QEvent::Show:
            if (m_window.m_bHintPending) {
                m_window.m_bHintPending = false;
                QTimer::singleShot(0, m_window.GetWidget(), [this] { m_window.ShowFirstStartHint(); });
            }
            return false;
        case QEvent::WindowStateChange:
            if (m_window.GetWidget()->isMinimized())
                QTimer::singleShot(0, m_window.GetWidget(), [this] { m_window.OnMinimised(); });
            return false;
        case QEvent::ContextMenu: {
            const QPoint at = static_cast<QContextMenuEvent*>(event)->globalPos();
            m_window.ShowContextMenu(at.x(), at.y());
            return true;
        }
        default:
            return false;
        }
    }

private:
    CAutomationDlg& m_window;
};

CAutomationDlg::CAutomationDlg(CWnd* parent)
    : CResizableDialog(AutomationDialogTemplate(IDD_AUTOMATION), parent, false, true, false),
      m_pRunBox(std::make_unique<MirroredBox>(m_logBox)) {
    m_pEngine = std::make_unique<CRunEngine>(m_options, *this);
    m_pNotices = std::make_unique<CAutomationNotices>(*this);
    m_nHideFromTaskBar =
        CRegistryKey().ReadLong(RegKeyOrderProcessing, CString(), "PutInTaskBar", 0) != 0 ? 1 : 0;

    On(BN_CLICKED, IDC_AUTO_RUN_NOW, [this] { OnRunNow(); });
    On(BN_CLICKED, IDC_AUTO_OPTIONS, [this] { OnOptions(); });
    On(BN_CLICKED, IDC_AUTO_START_PAUSE, [this] { OnStartPauseScheduler(); });
    On(BN_CLICKED, IDC_AUTO_RUN_DEFAULT, [this] { OnRunDefault(); });
    On(BN_CLICKED, IDC_AUTO_MAIN_PROGRAM, [this] { OnRunMainProgram(); });
    On(BN_CLICKED, IDC_AUTO_ORDER_PROCESSOR, [this] { OnRunOrderProcessorProgram(); });
    On(BN_CLICKED, IDC_AUTO_ABOUT, [this] { OnSysCommand(IDM_ABOUTBOX); });
    On(BN_CLICKED, IDC_AUTO_HIDE, [this] { OnHideFromTaskbar(); });
    On(LBN_DBLCLK, IDC_AUTO_LOG, [this] { OnDblclkLogList(); });
    // The tray menu's commands, when a menu posts them.
    On(BN_CLICKED, ID_TRAY_RUN_DEFAULT, [this] { OnRunDefault(); });
    On(BN_CLICKED, ID_TRAY_START_PAUSE, [this] { OnStartPauseScheduler(); });
    On(BN_CLICKED, ID_TRAY_OPTIONS, [this] { OnOptions(); });
    On(TrayMessage, static_cast<int>(TrayIconId),
       [this](const CNotify& notify) { OnTrayNotify(static_cast<UINT>(notify.item)); });
}

CAutomationDlg::~CAutomationDlg() {
    Shutdown();
    m_logAttachment.reset();
    if (QWidget* widget = GetWidget(); widget && m_pEvents)
        widget->removeEventFilter(m_pEvents.get());
    // The engine goes before the window it talks to.
    m_pEngine.reset();
}

void CAutomationDlg::MirrorLinesTo(std::function<void(const CString&)> mirror) {
    m_pRunBox->SetMirror(std::move(mirror));
}

INT_PTR CAutomationDlg::DoModal() {
    if (IsDisplayWanted())
        return CResizableDialog::DoModal();
    // Nobody sees the window, but the schedule runs on until something closes it.
    QWidget* parent = m_pParentWnd ? m_pParentWnd->GetWidget() : nullptr;
    if (!CreateWindowFromTemplate(parent ? parent->window() : nullptr, false))
        return -1;
    OnInitDialog();
    while (!m_bModalEnded)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    DestroyWindow();
    return m_nModalResult;
}

void CAutomationDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_AUTO_STATUS, m_sStatusText);
    DDX_Check(pDX, IDC_AUTO_HIDE, m_nHideFromTaskBar);
}

BOOL CAutomationDlg::OnInitDialog() {
    m_logList.SubclassDlgItem(IDC_AUTO_LOG, this);
    CResizableDialog::OnInitDialog();
    m_mainWindow.emplace(g_hMainWindow, GetSafeHwnd());
    RegisterAutomationIcons();
    RunReported(kAutomationTitle, [&] {
        SetWindowText(AfxGetAppName()[0] ? CString(AfxGetAppName()) : CString(CAutomationApp::kAppName));
        if (QWidget* widget = GetWidget()) {
            widget->setWindowIcon(IconOf(LoadIcon(IDI_AUTOMATION)));
            if (m_bToolWindow)
                widget->setWindowFlag(Qt::Tool, true);
            m_pEvents = std::make_unique<WindowEvents>(*this);
            widget->installEventFilter(m_pEvents.get());
        }

        // The run log: this window's list, silent (reports become lines), long.
        m_logBox.Attach(m_logList);
        m_logAttachment.emplace(g_Log, m_pRunBox.get(), LogListLimit, true);
        m_pRunBox->SetAfterLine([this] { Answer(false); });

        // Other programs of a run write into the same list.
        m_pWindowCalls = std::make_unique<CWindowThreadCalls>(GetWidget());
        m_pListServer = std::make_unique<CRunListBoxServer>(*m_pRunBox, m_pWindowCalls->Dispatcher());
        if (!m_pListServer->Start())
            g_Log.AddLine("The run list cannot be reached by other programs");

        std::vector<ResizeAnchor> anchors = {
            {IDC_AUTO_STATUS_GROUP, 0x0080}, {IDC_AUTO_STATUS, 0x0080},         {IDC_AUTO_OPTIONS, 0x0009},
            {IDC_AUTO_LOG, 0x0180},          {IDC_AUTO_HIDE, 0x0006},           {IDC_AUTO_ABOUT, 0x0006},
            {IDC_AUTO_MAIN_PROGRAM, 0x000A}, {IDC_AUTO_ORDER_PROCESSOR, 0x000A}};
        InitLayout(anchors.data(), static_cast<UINT>(anchors.size()));

        UpdateTrayIcon(NIM_ADD, 0, "Initialising");
        m_pEngine->SetRunState(CRunEngine::Idle);
        // A run is silent: whether the window is seen is known now, not during the run.
        m_bOnScreen = IsDisplayWanted() && GetWidget();
        // A box shown now would stand alone on the screen before the window it belongs to.
        if (m_bOnScreen)
            m_bHintPending = true;
        else
            ShowFirstStartHint();
        m_pEngine->StartTimer(CRunEngine::TimerNotices, NoticeScanMs);
    });
    return TRUE;
}

void CAutomationDlg::ShowFirstStartHint() {
    CRegistryKey settings;
    if (settings.ReadLong(RegKeyOrderProcessing, "\\Run", "Run", 0) == 0 &&
        settings.ReadLong(RegKeyOrderProcessing, CScheduleOptions::SettingsSubkey, "Delay", -1) == -1)
        MessageBoxA(GetSafeHwnd(), FirstStartHint, AfxGetAppName(), MB_OK);
    settings.WriteLong(RegKeyOrderProcessing, "\\Run", "Run", 1);
}

void CAutomationDlg::SetTimer(int id, UINT milliseconds) {
    CWnd::SetTimer(static_cast<UINT_PTR>(id), milliseconds);
}

void CAutomationDlg::KillTimer(int id) {
    CWnd::KillTimer(static_cast<UINT_PTR>(id));
}

void CAutomationDlg::OnTimer(UINT_PTR id) {
    // The timers are periodic: what a long step skips comes again after it.
    if (IsInLongStep())
        return;
    if (id == CRunEngine::TimerNotices) {
        // Modal loops inside a command keep timers running: one scan at a time.
        if (m_bScanning)
            return;
        m_bScanning = true;
        m_pNotices->ScanCommandNotices();
        RunReported(kAutomationTitle, [&] {
            // A site renamed by another program: the tasks take the new name before they next run.
            m_options.FollowSiteRenames();
            m_pEngine->Programs().ReapAbandoned();
        });
        m_bScanning = false;
        return;
    }
    m_pEngine->OnTimer(static_cast<int>(id));
}

void CAutomationDlg::RunStateChanged(int state, const CString& statusText) {
    if (m_bShutDown)
        return;
    EnableCommands(state);
    if (!statusText.IsEmpty())
        m_sStatusText = statusText;
    if (state == CRunEngine::Idle || state == CRunEngine::Downloading)
        UpdateButtons(false);
    else
        // A run without a download step still offers its cancel at once.
        UpdateButtonTexts();
    if (GetSafeHwnd())
        SetDlgItemText(IDC_AUTO_STATUS, m_sStatusText);
    UpdateTrayIcon(NIM_MODIFY, m_pEngine->GetTrayIndex(), m_sStatusText);
    Answer(true);
}

void CAutomationDlg::EnableCommands(int state) {
    if (!GetSafeHwnd())
        return;
    const bool idle = state == CRunEngine::Idle;
    const bool free = !IsInLongStep();
    // Busy it is "Cancel Run", which acts inside a long step too, until the run is stopping.
    const bool cancels = !idle && !m_pEngine->IsStopping();
    const struct {
        int id;
        bool enabled;
    } commands[] = {
        {IDC_AUTO_OPTIONS, idle && free},
        {IDC_AUTO_RUN_DEFAULT, idle && free},
        {IDC_AUTO_MAIN_PROGRAM, idle && free},
        {IDC_AUTO_ORDER_PROCESSOR, idle && free},
        {IDC_AUTO_RUN_NOW, idle ? free : cancels},
        {IDC_AUTO_START_PAUSE, free},
        {IDC_AUTO_ABOUT, free},
        {IDC_AUTO_HIDE, free},
    };
    for (const auto& command : commands)
        if (CWnd* button = GetDlgItem(command.id))
            button->EnableWindow(command.enabled ? TRUE : FALSE);
}

void CAutomationDlg::LongStep(bool started) {
    if (started) {
        if (m_nLongSteps++ > 0 || m_bShutDown)
            return;
        if (!m_bOnScreen) {
            // Without a display nothing is drawn and nobody clicks; a stop signal is still taken
            // inside the step, so that the run ends cancelled at its next whole order.
            if (GetWidget())
                m_whileWaiting.emplace([this] { Answer(false); });
            return;
        }
        if (!m_pInputGate)
            m_pInputGate = std::make_unique<InputGate>(*this);
        QCoreApplication::instance()->installEventFilter(m_pInputGate.get());
        // A step that waits for a program (a print, a renderer) writes no line meanwhile.
        m_whileWaiting.emplace([this] { Answer(false); });
        EnableCommands(m_pEngine->GetRunState());
        Answer(true);
        return;
    }
    if (m_nLongSteps == 0 || --m_nLongSteps > 0)
        return;
    m_whileWaiting.reset();
    if (m_pInputGate) {
        // What came meanwhile is taken now, still through the gate, so none of it is done later.
        m_nLongSteps = 1;
        Answer(true);
        m_nLongSteps = 0;
        QCoreApplication::instance()->removeEventFilter(m_pInputGate.get());
    }
    EnableCommands(m_pEngine->GetRunState());
    if (m_bCloseAfterStep) {
        m_bCloseAfterStep = false;
        QTimer::singleShot(0, GetWidget(), [this] { CloseNow(); });
    }
}

void CAutomationDlg::RunEnded() {
    if (m_bCloseAfterRun && !m_bClosing)
        QTimer::singleShot(0, GetWidget(), [this] { CloseNow(); });
}

void CAutomationDlg::AskAssistantQuestion(const CString& message, bool& answer) {
    // The run asks nobody else; this question is put to the person at the scheduler's window, who
    // may have switched it off. Without a display (--unattended) the stored answer stands.
    CLogFile::ScopedUnattended attended(g_Log, false);
    if (IsDisplayWanted())
        ShowAssistantMessage(message, &answer);
}

void CAutomationDlg::Answer(bool now) {
    if (!IsInLongStep() || m_bAnswering || !GetWidget() ||
        QThread::currentThread() != QCoreApplication::instance()->thread())
        return;
    const auto start = std::chrono::steady_clock::now();
    if (!now && start - m_lastAnswer < std::chrono::milliseconds(AnswerMs))
        return;
    m_bAnswering = true;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(m_bOnScreen ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    m_bAnswering = false;
    m_lastAnswer = std::chrono::steady_clock::now();
}

void CAutomationDlg::UpdateButtonTexts() {
    if (!GetSafeHwnd())
        return;
    SetDlgItemText(IDC_AUTO_START_PAUSE, m_options.IsSchedulerOn() ? "&Pause Scheduler" : "&Start Scheduler");
    SetDlgItemText(IDC_AUTO_RUN_NOW, m_pEngine->IsBusy() ? "Cancel &Run" : "&Run Now");
}

void CAutomationDlg::UpdateButtons(bool removeOnly) {
    if (!GetSafeHwnd())
        return;
    UpdateButtonTexts();
    m_pNotices->UpdateStatusNotice(m_sStatusText, removeOnly);
}

void CAutomationDlg::UpdateTrayIcon(DWORD message, int index, const CString& tip) {
    if (message != NIM_ADD && m_nTrayIndex < 0)
        return;
    NOTIFYICONDATAA data;
    data.hWnd = GetSafeHwnd();
    data.uID = TrayIconId;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = TrayMessage;
    if (index >= 0 && index < static_cast<int>(std::size(kTrayIcons)))
        data.hIcon = LoadIcon(kTrayIcons[index]);
    const CString cut = tip.Left(TipLength);
    std::memcpy(data.szTip, cut.GetString(), static_cast<size_t>(cut.GetLength()));
    data.szTip[cut.GetLength()] = '\0';
    if (Shell_NotifyIconA(message, &data) || message == NIM_MODIFY)
        m_nTrayIndex = message == NIM_DELETE ? -1 : index;
}

long CAutomationDlg::LogListHandle() const {
    return m_pListServer ? m_pListServer->GetHandle() : 0;
}

bool CAutomationDlg::PlaySoundFile(const CString& path) {
    return PlaySoundA(path, nullptr, SND_ASYNC | SND_FILENAME | SND_NODEFAULT) != FALSE;
}

void CAutomationDlg::WriteNewOrderNotice(const CStringArray& sites) {
    // The notice reads the sites from the run's lines; give it just those lines.
    CString lines;
    for (int i = 0; i < sites.GetSize(); ++i)
        lines += "There are orders to Process for [" + sites[i] + "]\r\n";
    m_pNotices->UpdateNewOrdersNotice(lines);
}

void CAutomationDlg::OnRunNow() {
    RunReported(kAutomationTitle, [&] {
        if (m_pEngine->IsBusy()) {
            m_pEngine->CancelRun();
            return;
        }
        // A run's results mail holds the thread after the run: nothing starts inside it.
        if (IsInLongStep())
            return;
        int task = 0;
        if (m_options.m_nTaskCount > 1) {
            CActionToRunDlg picker(m_options, this);
            if (picker.DoModal() != IDOK)
                return;
            task = picker.m_nSelected;
        }
        m_pEngine->RunNow(task);
    });
}

void CAutomationDlg::OnRunDefault() {
    RunReported(kAutomationTitle, [&] { m_pEngine->RunDefault(); });
}

void CAutomationDlg::OnStartPauseScheduler() {
    RunReported(kAutomationTitle, [&] {
        m_pEngine->StartPauseScheduler();
        // During a run the switch takes effect at the run's end; the button follows at once.
        UpdateButtonTexts();
    });
}

void CAutomationDlg::OnOptions() {
    RunReported(kAutomationTitle, [&] {
        m_pEngine->StopTimer(CRunEngine::TimerPlannedRun);
        ShowSchedulerOptions(m_options, this);
        m_options.ResetPlan();
        m_pEngine->SetRunState(CRunEngine::Idle);
    });
}

void CAutomationDlg::StartAndWait(const char* program, const char* title, const char* failure) {
    RunReported(kAutomationTitle, [&] {
        const int ids[] = {IDC_AUTO_START_PAUSE, IDC_AUTO_RUN_NOW,      IDC_AUTO_OPTIONS,
                           IDC_AUTO_RUN_DEFAULT, IDC_AUTO_MAIN_PROGRAM, IDC_AUTO_ORDER_PROCESSOR};
        for (int id : ids)
            if (CWnd* button = GetDlgItem(id))
                button->EnableWindow(FALSE);
        g_Log.AddLine(CString("Running ") + title);
        HANDLE process = ::StartProgram(GetProgramPath(program), {});
        if (!process) {
            g_Log.Report(failure, "Error", MB_OK);
        } else {
            WaitForProcess(GetSafeHwnd(), process, 1800);
            CloseHandle(process);
        }
        EnableCommands(m_pEngine->GetRunState());
    });
}

void CAutomationDlg::OnRunMainProgram() {
    StartAndWait("VQ_FNKD", "Fennick Order Processing",
                 "Unable to run the Fennick Order Processing, please check that it is installed correctly");
}

void CAutomationDlg::OnRunOrderProcessorProgram() {
    StartAndWait(CProgramStarts::OrderProcessorName, "Rulewright",
                 "Unable to run Rulewright, please check that it is installed correctly");
}

void CAutomationDlg::OnSysCommand(UINT id) {
    RunReported(kAutomationTitle, [&] { RunProgramMenuCommand(*this, kAutomationMenu, id); });
}

void CAutomationDlg::ShowContextMenu(int x, int y) {
    RunReported(kAutomationTitle, [&] { ShowProgramMenu(*this, kAutomationMenu, x, y); });
}

void CAutomationDlg::OnHideFromTaskbar() {
    RunReported(kAutomationTitle, [&] {
        UpdateData(TRUE);
        if (m_nHideFromTaskBar)
            ShowAssistantMessage(
                "To hide Automation from the task bar you will have to close it down and restart it.\nTo "
                "display Automation click on its icon in the system tray.");
        else
            ShowAssistantMessage(
                "To show Automation in the task bar you will have to close it down and restart it");
    });
}

void CAutomationDlg::OnDblclkLogList() {
    RunReported(kAutomationTitle, [&] {
        const int selected = m_logList.GetCurSel();
        if (selected < 0)
            return;
        MessageBoxA(GetSafeHwnd(), m_logList.GetText(selected), AfxGetAppName(), MB_OK);
    });
}

void CAutomationDlg::PrepareTrayMenu(CMenu& popup) const {
    popup.SetMenuItemText(ID_TRAY_START_PAUSE,
                          m_options.IsSchedulerOn() ? "&Pause Scheduler" : "&Start Scheduler");
    // A box or window of this program over this one leaves it enabled in Qt: it holds the commands all
    // the same.
    const QWidget* modal = QApplication::activeModalWidget();
    const bool disabled = !IsWindowEnabled() || (modal && modal != GetWidget());
    const UINT runItems = (m_pEngine->IsBusy() || disabled) ? MF_GRAYED : MF_ENABLED;
    for (UINT id : {ID_TRAY_RUN_DEFAULT, ID_TRAY_OPTIONS, ID_TRAY_START_PAUSE})
        popup.EnableMenuItem(id, MF_BYCOMMAND | runItems);
    popup.EnableMenuItem(ID_TRAY_CLOSE, MF_BYCOMMAND | (disabled ? MF_GRAYED : MF_ENABLED));
}

void CAutomationDlg::OnTrayNotify(UINT mouseMessage) {
    RunReported(kAutomationTitle, [&] {
        if (mouseMessage != WM_LBUTTONDOWN && mouseMessage != WM_LBUTTONDBLCLK &&
            mouseMessage != WM_RBUTTONDOWN)
            return;
        // A click may come in the middle of a run, which asks nobody: what the person asked for is
        // shown all the same.
        CLogFile::ScopedUnattended attended(g_Log, false);
        RestoreFromTray();
        if (mouseMessage != WM_RBUTTONDOWN)
            return;
        CMenu menu;
        if (!menu.LoadMenu(IDR_TRAY_MENU))
            return;
        CMenu* popup = menu.GetSubMenu(0);
        if (!popup)
            return;
        PrepareTrayMenu(*popup);
        // The run goes on while the menu is open, so its choice comes later.
        const QPoint at = QCursor::pos();
        popup->ShowPopupMenu(at.x(), at.y(), this, [this](UINT chosen) { OnTrayCommand(chosen); });
        menu.DestroyMenu();
    });
}

void CAutomationDlg::OnTrayCommand(UINT chosen) {
    RunReported(kAutomationTitle, [&] {
        // A run may have started while the menu was open: what is greyed now is not done.
        CMenu menu;
        CMenu* popup = menu.LoadMenu(IDR_TRAY_MENU) ? menu.GetSubMenu(0) : nullptr;
        if (!popup)
            return;
        PrepareTrayMenu(*popup);
        if (popup->GetMenuState(chosen, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED))
            return;
        switch (chosen) {
        case ID_TRAY_RUN_DEFAULT:
            OnRunDefault();
            break;
        case ID_TRAY_START_PAUSE:
            OnStartPauseScheduler();
            break;
        case ID_TRAY_OPTIONS:
            OnOptions();
            break;
        case ID_TRAY_CLOSE:
            CloseNow();
            break;
        default:
            break;
        }
    });
}

void CAutomationDlg::RestoreFromTray() {
    QWidget* widget = GetWidget();
    if (!widget || !IsDisplayWanted())
        return;
    if (widget->isMinimized() || !widget->isVisible())
        widget->showNormal();
    widget->raise();
    widget->activateWindow();
}

void CAutomationDlg::OnMinimised() {
    // With a tray icon to bring it back, a minimised window leaves the desktop.
    const auto tray = GetTrayIconState(GetSafeHwnd(), TrayIconId);
    if (tray && tray->shown)
        if (QWidget* widget = GetWidget(); widget && widget->isMinimized())
            widget->hide();
}

void CAutomationDlg::OnClose() {
    RunReported(kAutomationTitle, [&] {
        // With every assistant message switched off no question can be asked: closing goes ahead.
        bool close = CAssistantMessageStore(AfxGetAppName()).ReadFutureMessagesOff();
        if (!close) {
            // A run in progress asks nobody; this question is the person's own.
            CLogFile::ScopedUnattended attended(g_Log, false);
            CScopedValue<bool> asked(g_bSuppressAssistantMessages, false);
            bool yes = false;
            close = ShowAssistantMessage(CloseQuestion, &yes) || yes;
        }
        if (!close)
            return;
        m_nCloseResult = IDCANCEL;
        CloseNow();
    });
}

void CAutomationDlg::CloseNow() {
    if (m_bClosing)
        return;
    if (m_pEngine->IsBusy()) {
        // However the program is closed, a run in progress ends first, cancelled, with its closing
        // line and results mail: nothing is left for the next start to call unfinished.
        m_bCloseAfterRun = true;
        m_pEngine->CancelRun();
        if (m_pEngine->IsBusy())
            return;
    }
    if (IsInLongStep()) {
        m_bCloseAfterStep = true;
        return;
    }
    RunReported(kAutomationTitle, [&] {
        if (GetSafeHwnd())
            UpdateData(TRUE);
        Shutdown();
        EndDialog(m_nCloseResult);
    });
}

void CAutomationDlg::OnCancel() {
    if (m_bClosing)
        EndDialog(IDCANCEL);
}

void CAutomationDlg::StopListServer() {
    // Once the window is closing nobody waits for its thread: it may itself be stopping the server.
    if (m_pWindowCalls)
        m_pWindowCalls->Close();
    if (m_pListServer)
        m_pListServer->Stop();
}

void CAutomationDlg::Shutdown() {
    if (m_bShutDown)
        return;
    RunReported(kAutomationTitle, [&] {
        if (m_nTrayIndex != -1) {
            UpdateTrayIcon(NIM_DELETE, m_nTrayIndex, CString());
            m_nTrayIndex = -1;
        }
        if (GetSafeHwnd())
            for (int id = CRunEngine::TimerUploadEnd; id <= CRunEngine::TimerNotices; ++id)
                m_pEngine->StopTimer(id);
        m_bClosing = true;
        CRegistryKey().WriteLong(RegKeyOrderProcessing, CString(), "PutInTaskBar",
                                 m_nHideFromTaskBar ? 1 : 0);
        UpdateButtons(true);
        m_bShutDown = true;
        StopListServer();
        // No report fetch may outlive the window that would import it.
        ShutDownAmazonRetrieval();
    });
    m_bShutDown = true;
}
