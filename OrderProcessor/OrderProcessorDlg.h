#pragma once
// COrderProcessorDlg: the order processor's main window in interactive mode. It holds the settings,
// the mappings and the rule catalogue, shows the run log in its list, keeps a tray icon, runs the
// mappings on its timer or on "&Run now" over the orders between its two dates, opens the Options
// window and copies the last run's lines to the clipboard. A batch start never opens it: the
// application runs the mappings once without a window.
#include "Common/Files/SiteRenameNotices.h"
#include "Common/Helpers/ScopedValue.h"
#include "Common/Settings/LogFile.h"
#include "Common/Ui/LogListBox.h"
#include "Common/Ui/ResizableDialog.h"
#include "OrderProcessor/OrderProcessorSettings.h"
#include "OrderProcessor/OrderRunOptions.h"
#include "OrderProcessor/RuleCatalogue.h"
#include "Platform/Afx/Time.h"
#include "Platform/Ui/ListBox.h"

#include <memory>
#include <optional>

class COrderProcessorDlg : public CResizableDialog {
public:
    static constexpr UINT TrayIconId = 100;
    static constexpr UINT TrayMessage = 0x0400 + 100;
    static constexpr UINT_PTR RunTimerId = 1;
    // Looks for sites renamed by another program.
    static constexpr UINT_PTR SiteRenameTimerId = 2;
    static constexpr UINT SiteRenamePeriodMs = 2000;
    static constexpr int LogListLimit = 5000;
    static constexpr int TipLength = 63;
    static constexpr long MinInterval = 1;
    static constexpr long MaxInterval = 3600;
    static constexpr const char* TrayTip = "Quarrow Statusward";
    static constexpr const char* CaptionFormat = "Rulewright for Fennick Order Processing (%s)";
    static constexpr const char* CloseQuestion = "Do you want to close down the Statusward?";
    static constexpr const char* DateOrderMessage =
        "Your 'to' date is before your 'from' date, please change your dates";
    static constexpr const char* ErrorTitle = "Delivery Checker Error";

    // options: the application's switches (interactive: both kinds of mapping, no order list).
    explicit COrderProcessorDlg(const COrderRunOptions& options, CWnd* parent = nullptr);
    ~COrderProcessorDlg() override;

    // One run over the orders between the window's dates, as "&Run now" and the timer start it.
    void Run();

    void OnStartPauseScheduler();
    void OnRunNow();
    void OnOptions();
    void OnCopyResults();
    void OnPlaySoundClicked();
    void OnChooseSound();
    void OnSysCommand(UINT id);
    // The tray icon's mouse messages (WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN).
    void OnTrayNotify(UINT mouseMessage);
    // The caption's close button: saves, then asks.
    void OnClose();
    void OnTimer(UINT_PTR id) override;

    COrderProcessorSettings& Settings() { return m_settings; }
    const CRuleCatalogue& Catalogue() const { return m_catalogue; }
    const CString& GetResults() const { return m_strResults; }
    const CString& GetSite() const { return m_strSite; }
    bool IsClosing() const { return m_bClosing; }
    bool HasTrayIcon() const { return m_bTrayIcon; }
    // The period of the run timer in milliseconds; 0 while it is off.
    long long GetTimerPeriod() const { return m_nTimerPeriod; }
    // The bounds the last run (or the run refused for its dates) worked with.
    const CString& GetFromBound() const { return m_options.m_strFromDate; }
    const CString& GetToBound() const { return m_options.m_strToDate; }

    // The window's values; read from the controls by UpdateData(TRUE).
    long m_nUpdateInterval = COrderProcessorSettings::kDefaultUpdateInterval;
    bool m_bPlaySound = false;
    bool m_bFromOn = false;
    bool m_bToOn = false;
    COleDateTime m_fromDate;
    COleDateTime m_fromTime;
    COleDateTime m_toDate;
    COleDateTime m_toTime;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnCancel() override;

private:
    class WindowEvents;
    friend class WindowEvents;

    void UpdateSchedulerButton();
    void ApplySchedule();
    void ShowSiteInCaption();
    // The interactive site renamed by another program: the caption names it as it is now.
    void FollowSiteRenames();
    void LogSoundSetting();
    void UpdateTrayIcon(DWORD message);
    void ShowContextMenu(int x, int y);
    void OnMinimised();
    void RestoreFromTray();
    // The date of one picker with the time of the other, as the run compares it.
    static COleDateTime Combine(const COleDateTime& date, const COleDateTime& time);

    COrderRunOptions m_options;
    COrderProcessorSettings m_settings;
    CRuleCatalogue m_catalogue;
    CString m_strResults;
    CString m_strSite;
    CSiteRenameFollower m_SiteRenames;
    CListBox m_logList;
    CLogListBox m_logBox;
    std::unique_ptr<WindowEvents> m_pEvents;
    std::optional<CLogListAttachment> m_logAttachment;
    bool m_bTrayIcon = false;
    bool m_bClosing = false;
    bool m_bRunning = false;
    long long m_nTimerPeriod = 0;
    std::optional<CScopedValue<HWND>> m_mainWindow;
};
