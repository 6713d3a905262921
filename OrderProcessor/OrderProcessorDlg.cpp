/*
 * Runs the order rules from a window with a tray icon. The run timer and the Run now button both
 * end in Run, which reads the controls, builds the date bounds and hands them to RunOrderRules
 * with the window's settings and catalogue. The button handlers change m_settings in memory; OnOK
 * and OnClose save it. m_bRunning keeps a second run out while one is under way, and m_bClosing
 * tells OnCancel that the caption's close was used. Handler work goes through RunReported, so an
 * error is reported under kTitle.
 */
#include "OrderProcessor/OrderProcessorDlg.h"

#include "Common/Helpers/DesktopHelpers.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/LogFile.h"
#include "Common/Sites/Sites.h"
#include "Common/Transfers/HelpFileCheck.h"
#include "Common/Ui/MessageProcessing.h"
#include "Common/Ui/ProgramMenu.h"
#include "OrderProcessor/OrderProcessorApp.h"
#include "OrderProcessor/OrderProcessorDialogTemplates.h"
#include "OrderProcessor/OrderProcessorOptionsDlg.h"
#include "OrderProcessor/OrderRulesRun.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/FileDialog.h"
#include "Platform/Ui/Icons.h"
#include "Platform/Ui/TrayIcon.h"
#include "Platform/Ui/UiDisplay.h"
#include "Platform/Ui/WinApp.h"
#include "Platform/Win/MessageBox.h"
#include "Platform/Win/System.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <cstring>
#include <mutex>

namespace {

// Inside the class the name ErrorTitle means its string constant and hides the type of that name,
// so the title object is built out here.
const ErrorTitle kTitle(COrderProcessorDlg::ErrorTitle);

const ProgramMenu kOrderProcessorMenu{IDM_OP_MANAGE_MESSAGES, IDM_OP_ABOUTBOX, "&About Quarrow Statusward",
                                      "About Quarrow Statusward", COrderProcessorApp::kAppName};
constexpr const char* kDateFormat = "%Y/%m/%d %H:%M";

// The window's icon, drawn by code: a parcel with a tick on a green disc.
void RegisterOrderProcessorIcon() {
    static std::once_flag once;
    std::call_once(once, [] {
        QIcon icon;
        for (int size : {16, 32}) {
            QPixmap picture(size, size);
            picture.fill(Qt::transparent);
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::Antialiasing);
            // The shapes are given on a 32 by 32 grid. At size 16 the factor is 0.5, so the disc's
            // 28 units become 14 pixels; at size 32 the factor is 1.
            painter.scale(size / 32.0, size / 32.0);
            painter.setPen(QPen(QColor(40, 40, 40), 2));
            painter.setBrush(QColor(40, 140, 60));
            painter.drawEllipse(QRectF(2, 2, 28, 28));
            painter.setPen(QPen(QColor(90, 60, 20), 1.5));
            painter.setBrush(QColor(220, 180, 120));
            painter.drawRect(QRectF(9, 10, 14, 12));
            painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.setBrush(Qt::NoBrush);
            QPainterPath tick;
            tick.moveTo(11, 16);
            tick.lineTo(15, 20);
            tick.lineTo(22, 11);
            painter.drawPath(tick);
            painter.end();
            icon.addPixmap(picture);
        }
        RegisterIcon(IDI_ORDER_PROCESSOR, icon);
    });
}

} // namespace

// The window's own events: the caption's close, minimising, the context menu that stands in for
// the system menu's extra commands.
class COrderProcessorDlg::WindowEvents : public QObject {
public:
    explicit WindowEvents(COrderProcessorDlg& window) : m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_window.GetWidget())
            return false;
        switch (event->type()) {
        case QEvent::Close:
            // Once the modal loop has ended or has a result, the close passes through to the
            // widget. Before that it is ignored and turned into OnClose, which may leave the
            // window open.
            if (m_window.m_nModalResult != -1 || m_window.m_bModalEnded)
                return false;
            event->ignore();
            m_window.OnClose();
            return true;
        // The zero timer runs OnMinimised from the event loop, after the state change is over; the
        // event itself still goes to the widget.
        case QEvent::WindowStateChange:
            // Timed on this object, which goes with the window object: the widget may outlive it.
            if (m_window.GetWidget()->isMinimized())
                QTimer::singleShot(0, this, [this] { m_window.OnMinimised(); });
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
    COrderProcessorDlg& m_window;
};

COrderProcessorDlg::COrderProcessorDlg(const COrderRunOptions& options, CWnd* parent)
    : CResizableDialog(OrderProcessorDialogTemplate(IDD_ORDER_PROCESSOR), parent, false, true, false),
      m_options(options) {
    // The settings come first, because the window's interval and sound values are copied from
    // them. DoDataExchange moves these copies, not m_settings.
    m_settings.Load();
    m_catalogue.Load();
    m_nUpdateInterval = m_settings.UpdateInterval;
    m_bPlaySound = m_settings.PlaySound;
    // Without a stored choice the run takes every order; the bounds offered are today's.
    const COleDateTime now = COleDateTime::GetCurrentTime();
    // Combine uses only the day of these two and only the time of the next two, so the span
    // offered is today from 00:00:00 to 23:59:00.
    m_fromDate = m_toDate = now;
    m_fromTime.SetTime(0, 0, 0);
    m_toTime.SetTime(23, 59, 0);

    On(BN_CLICKED, IDC_OP_START_PAUSE, [this] { OnStartPauseScheduler(); });
    On(BN_CLICKED, IDC_OP_RUN_NOW, [this] { OnRunNow(); });
    On(BN_CLICKED, IDC_OP_OPTIONS, [this] { OnOptions(); });
    On(BN_CLICKED, IDC_OP_COPY_RESULTS, [this] { OnCopyResults(); });
    On(BN_CLICKED, IDC_OP_PLAY_SOUND, [this] { OnPlaySoundClicked(); });
    On(BN_CLICKED, IDC_OP_CHOOSE_SOUND, [this] { OnChooseSound(); });
    On(BN_CLICKED, IDC_OP_ABOUT, [this] { OnSysCommand(IDM_OP_ABOUTBOX); });
    // A date switched on or off enables its pickers at once.
    On(BN_CLICKED, IDC_OP_FROM_ON, [this] { UpdateSchedulerButton(); });
    On(BN_CLICKED, IDC_OP_TO_ON, [this] { UpdateSchedulerButton(); });
    On(DTN_DATETIMECHANGE, IDC_OP_FROM_DATE, [this] { UpdateSchedulerButton(); });
    On(DTN_DATETIMECHANGE, IDC_OP_TO_DATE, [this] { UpdateSchedulerButton(); });
    // The tray icon reports under TrayMessage with its own id, and the item field carries the
    // mouse message.
    On(TrayMessage, static_cast<int>(TrayIconId),
       [this](const CNotify& notify) { OnTrayNotify(static_cast<UINT>(notify.item)); });
}

COrderProcessorDlg::~COrderProcessorDlg() {
    // Needed when the window goes without OnOK or OnCancel having removed the icon; their removal
    // clears m_bTrayIcon.
    if (m_bTrayIcon)
        UpdateTrayIcon(NIM_DELETE);
    m_logAttachment.reset();
    if (QWidget* widget = GetWidget(); widget && m_pEvents)
        widget->removeEventFilter(m_pEvents.get());
}

void COrderProcessorDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_OP_INTERVAL, m_nUpdateInterval);
    // The check directly follows the field it belongs to. An interval of 0 or 3601 makes
    // UpdateData(TRUE) fail, and the handlers then return before they change m_settings.
    DDV_MinMaxLong(pDX, m_nUpdateInterval, MinInterval, MaxInterval);
    DDX_Check(pDX, IDC_OP_PLAY_SOUND, m_bPlaySound);
    DDX_Check(pDX, IDC_OP_FROM_ON, m_bFromOn);
    DDX_DateTimeCtrl(pDX, IDC_OP_FROM_DATE, m_fromDate);
    DDX_DateTimeCtrl(pDX, IDC_OP_FROM_TIME, m_fromTime);
    DDX_Check(pDX, IDC_OP_TO_ON, m_bToOn);
    DDX_DateTimeCtrl(pDX, IDC_OP_TO_DATE, m_toDate);
    DDX_DateTimeCtrl(pDX, IDC_OP_TO_TIME, m_toTime);
}

BOOL COrderProcessorDlg::OnInitDialog() {
    m_logList.SubclassDlgItem(IDC_OP_LOG, this);
    CResizableDialog::OnInitDialog();
    RegisterOrderProcessorIcon();
    RunReported(kTitle, [&] {
        // The run log: this window's list, silent (reports become lines), long.
        m_logBox.Attach(m_logList);
        // From here log lines land in the list. ApplySchedule and LogSoundSetting below write
        // some, so the attachment has to come before them.
        m_logAttachment.emplace(g_Log, &m_logBox, LogListLimit, true);

        if (QWidget* widget = GetWidget()) {
            widget->setWindowIcon(IconOf(LoadIcon(IDI_ORDER_PROCESSOR)));
            m_pEvents = std::make_unique<WindowEvents>(*this);
            widget->installEventFilter(m_pEvents.get());
        }
        m_mainWindow.emplace(g_hMainWindow, GetSafeHwnd());

        InitLayout({{IDC_OP_OPTIONS_GROUP, ANCHOR_WIDEN},
                    {IDC_OP_SOUND_GROUP, ANCHOR_WIDEN},
                    {IDC_OP_DATES_GROUP, ANCHOR_WIDEN},
                    {IDC_OP_LOG, ANCHOR_WIDEN | ANCHOR_TALLER},
                    {IDC_OP_OPTIONS, ANCHOR_RIGHT | ANCHOR_STAY},
                    {IDC_OP_ABOUT, ANCHOR_DOWN},
                    {IDC_OP_COPY_RESULTS, ANCHOR_DOWN | ANCHOR_RIGHT}});

        UpdateSchedulerButton();
        ApplySchedule();
        LogSoundSetting();
        UpdateTrayIcon(NIM_ADD);
        // Before the site is read: a rename made after it is followed.
        m_SiteRenames = CSiteRenameFollower(GetProgramFolder());
        m_strSite = COrderProcessorSettings::ReadLastSite();
        ShowSiteInCaption();
        SetTimer(SiteRenameTimerId, SiteRenamePeriodMs);
    });
    return TRUE;
}

void COrderProcessorDlg::UpdateSchedulerButton() {
    if (!GetSafeHwnd())
        return;
    // While the scheduler is on, the interval, the options and the sound are locked. The dates
    // stay open to change, since Run reads them afresh.
    const bool timerOff = !m_settings.SchedulerOn;
    SetDlgItemText(IDC_OP_START_PAUSE, timerOff ? "&Start scheduler" : "P&ause scheduler");
    auto enable = [this](int id, bool on) {
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(on ? TRUE : FALSE);
    };
    // The tick is read from the control, because m_bPlaySound may be older than the click.
    enable(IDC_OP_CHOOSE_SOUND, IsDlgButtonChecked(IDC_OP_PLAY_SOUND) && timerOff);
    for (int id :
         {IDC_OP_INTERVAL, IDC_OP_WAIT_LABEL, IDC_OP_MINUTES_LABEL, IDC_OP_OPTIONS, IDC_OP_PLAY_SOUND})
        enable(id, timerOff);
    const bool fromOn = IsDlgButtonChecked(IDC_OP_FROM_ON) != 0;
    const bool toOn = IsDlgButtonChecked(IDC_OP_TO_ON) != 0;
    enable(IDC_OP_FROM_DATE, fromOn);
    enable(IDC_OP_FROM_TIME, fromOn);
    enable(IDC_OP_TO_DATE, toOn);
    enable(IDC_OP_TO_TIME, toOn);
}

void COrderProcessorDlg::ApplySchedule() {
    if (m_settings.SchedulerOn) {
        // Minutes to milliseconds: 5 gives 300000, and 3600, the most the window accepts, gives
        // 216000000, which fits a UINT. Setting the timer again under the same id replaces the
        // earlier period.
        m_nTimerPeriod = static_cast<long long>(m_settings.UpdateInterval) * 60000;
        SetTimer(RunTimerId, static_cast<UINT>(m_nTimerPeriod));
        CString line;
        line.Format("> Options will be checked every %ld minutes", m_settings.UpdateInterval);
        g_Log.AddLine(line, true);
    } else {
        g_Log.AddLine("> Options will not be checked automatically", true);
        KillTimer(RunTimerId);
        m_nTimerPeriod = 0;
    }
}

void COrderProcessorDlg::LogSoundSetting() {
    if (!m_settings.PlaySound)
        g_Log.AddLine("> A sound will not be played when an rule is run", true);
    else if (m_settings.Sound.IsEmpty())
        g_Log.AddLine("> You should select a wav file to play when a rule is run", true);
    else
        g_Log.AddLine("> A sound will be played when a rule is run (" + m_settings.Sound + ")", true);
}

void COrderProcessorDlg::UpdateTrayIcon(DWORD message) {
    NOTIFYICONDATAA data;
    data.hWnd = GetSafeHwnd();
    data.uID = TrayIconId;
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = TrayMessage;
    data.hIcon = LoadIcon(IDI_ORDER_PROCESSOR);
    // Cut to 63 characters, so text and terminator need at most 64 places. The present tip has 18,
    // which puts the zero at index 18.
    const CString tip = CString(TrayTip).Left(TipLength);
    std::memcpy(data.szTip, tip.GetString(), static_cast<size_t>(tip.GetLength()));
    data.szTip[tip.GetLength()] = '\0';
    // The flag follows only a call that worked: after a failed delete it stays true, so a later
    // step can try again.
    if (Shell_NotifyIconA(message, &data))
        m_bTrayIcon = message != NIM_DELETE;
}

void COrderProcessorDlg::ShowSiteInCaption() {
    CString caption;
    caption.Format(CaptionFormat, m_strSite.GetString());
    SetWindowText(caption);
}

void COrderProcessorDlg::FollowSiteRenames() {
    const CString site = CSiteRenameFollower::Follow(m_strSite, m_SiteRenames.TakeNew());
    if (site == m_strSite)
        return;
    m_strSite = site;
    ShowSiteInCaption();
}

void COrderProcessorDlg::OnTimer(UINT_PTR id) {
    // Handled before the check for a run, so the caption can follow a rename even while one is
    // under way.
    if (id == SiteRenameTimerId) {
        RunReported(kTitle, [&] { FollowSiteRenames(); });
        return;
    }
    if (id != RunTimerId)
        return;
    // A tick that falls due while a run waits for a page joins that run.
    if (m_bRunning)
        return;
    Run();
}

void COrderProcessorDlg::Run() {
    if (m_bRunning)
        return;
    // Holds until Run is left, also after a refused field or a reported error, so that the next
    // tick can start a run.
    CScopedValue<bool> running(m_bRunning, true);
    RunReported(kTitle, [&] {
        if (GetSafeHwnd() && !UpdateData(TRUE))
            return;
        const COleDateTime from = Combine(m_fromDate, m_fromTime);
        const COleDateTime to = Combine(m_toDate, m_toTime);
        // The order matters only when both dates are on, and equal bounds pass. The return leaves
        // the lambda before m_options is touched.
        if (m_bFromOn && m_bToOn && from > to) {
            g_Log.Report(DateOrderMessage, "Error", MB_OK);
            return;
        }
        // The text keeps minutes and drops seconds: 14:05:30 becomes 14:05. m_options outlives the
        // run, so a date switched off is written as an empty string, or the bound of an earlier
        // run would stay in force.
        m_options.m_strFromDate = m_bFromOn ? from.Format(kDateFormat) : CString();
        m_options.m_strToDate = m_bToOn ? to.Format(kDateFormat) : CString();
        m_options.m_strSite.Empty();
        // The run works on the window's own m_settings, so changes made in Options count before
        // they are saved.
        RunOrderRules(m_options, m_settings, m_catalogue, &m_strResults);
    });
}

COleDateTime COrderProcessorDlg::Combine(const COleDateTime& date, const COleDateTime& time) {
    return COleDateTime(date.GetYear(), date.GetMonth(), date.GetDay(), time.GetHour(), time.GetMinute(),
                        time.GetSecond());
}

void COrderProcessorDlg::OnStartPauseScheduler() {
    RunReported(kTitle, [&] {
        // A refused interval leaves the scheduler as it was. The values are stored before
        // ApplySchedule, which takes the period from m_settings and not from the window's field.
        if (!UpdateData(TRUE))
            return;
        m_settings.UpdateInterval = m_nUpdateInterval;
        m_settings.PlaySound = m_bPlaySound;
        m_settings.SchedulerOn = !m_settings.SchedulerOn;
        ApplySchedule();
        UpdateSchedulerButton();
    });
}

void COrderProcessorDlg::OnRunNow() {
    Run();
}

void COrderProcessorDlg::OnOptions() {
    RunReported(kTitle, [&] {
        // The Rule window's colour picker opens the site's database on this session: its data
        // source is made sure of here, as a run does.
        CSiteSession site = MakeSiteSession(COrderProcessorSettings::ReadLastSite());
        site.EnsureSiteDSN();
        COrderProcessorOptionsDlg options(m_catalogue, m_settings.Mappings, m_settings.Website,
                                          m_settings.Website2, site, this);
        // Only OK copies the edited values into m_settings, where the next run finds them.
        if (options.DoModal() != IDOK)
            return;
        m_settings.Mappings = options.m_mappings;
        m_settings.Website = options.m_strWebsite;
        m_settings.Website2 = options.m_strWebsite2;
    });
}

void COrderProcessorDlg::OnCopyResults() {
    RunReported(kTitle, [&] { CopyTextToClipboard(m_strResults); });
}

void COrderProcessorDlg::OnPlaySoundClicked() {
    RunReported(kTitle, [&] {
        if (!UpdateData(TRUE))
            return;
        m_settings.PlaySound = m_bPlaySound;
        // Ticking the box with no file chosen goes straight to the file dialog. OnChooseSound ends
        // with LogSoundSetting itself, so the log gets its line once on either path.
        if (m_bPlaySound && m_settings.Sound.IsEmpty())
            OnChooseSound();
        else
            LogSoundSetting();
        UpdateSchedulerButton();
    });
}

void COrderProcessorDlg::OnChooseSound() {
    RunReported(kTitle, [&] {
        if (!UpdateData(TRUE))
            return;
        m_settings.PlaySound = m_bPlaySound;
        if (!m_bPlaySound)
            return;
        CFileDialog dialog(TRUE, "*.wav", m_settings.Sound,
                           OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST,
                           "Wav Files (*.wav)|*.wav|All Files (*.*)|*.*|", this);
        // Cancel keeps the earlier file; the log line then names that one, or asks for a file if
        // there is none.
        if (dialog.DoModal() == IDOK)
            m_settings.Sound = dialog.GetPathName();
        LogSoundSetting();
    });
}

void COrderProcessorDlg::OnSysCommand(UINT id) {
    RunReported(kTitle, [&] { RunProgramMenuCommand(*this, kOrderProcessorMenu, id); });
}

void COrderProcessorDlg::ShowContextMenu(int x, int y) {
    RunReported(kTitle, [&] { ShowProgramMenu(*this, kOrderProcessorMenu, x, y); });
}

void COrderProcessorDlg::OnTrayNotify(UINT mouseMessage) {
    if (mouseMessage == WM_LBUTTONDOWN || mouseMessage == WM_LBUTTONDBLCLK || mouseMessage == WM_RBUTTONDOWN)
        RestoreFromTray();
}

void COrderProcessorDlg::RestoreFromTray() {
    QWidget* widget = GetWidget();
    if (!widget)
        return;
    // OnMinimised hides the minimised window, so either state calls for showNormal. A window
    // already open is only raised and keeps its size.
    if (widget->isMinimized() || !widget->isVisible())
        widget->showNormal();
    widget->raise();
    widget->activateWindow();
}

void COrderProcessorDlg::OnMinimised() {
    // With a tray icon to bring it back, a minimised window leaves the desktop.
    const auto tray = GetTrayIconState(GetSafeHwnd(), TrayIconId);
    // Without a shown icon the window stays minimised, since a hidden one could not be brought
    // back by a click. The state is asked again because this call comes late, and the window may
    // have been restored meanwhile.
    if (tray && tray->shown)
        if (QWidget* widget = GetWidget(); widget && widget->isMinimized())
            widget->hide();
}

void COrderProcessorDlg::OnClose() {
    m_bClosing = true;
    // Saved before the question, so a declined close has still saved.
    RunReported(kTitle, [&] { m_settings.Save(); });
    OnCancel();
}

void COrderProcessorDlg::OnOK() {
    RunReported(kTitle, [&] { m_settings.Save(); });
    if (m_bTrayIcon)
        UpdateTrayIcon(NIM_DELETE);
    EndDialog(IDOK);
}

void COrderProcessorDlg::OnCancel() {
    // Escape and the hidden cancel button: only the caption's close ends the window.
    if (!m_bClosing)
        return;
    // Stays false when the question itself fails, so an error there leaves the window open.
    bool close = false;
    RunReported(kTitle, [&] {
        bool yes = false;
        close = ShowAssistantMessage(CloseQuestion, &yes) || yes;
    });
    if (!close)
        return;
    // The icon and both timers go before EndDialog, so no tick starts a run on a window that is
    // closing.
    if (m_bTrayIcon)
        UpdateTrayIcon(NIM_DELETE);
    KillTimer(RunTimerId);
    KillTimer(SiteRenameTimerId);
    EndDialog(IDCANCEL);
}
