#pragma once
// CAutomationDlg: the scheduler's main window. It carries the status line, the run log list, the
// run commands, the tray icon and the window timers; the run itself is CRunEngine's, the notices
// exchanged with the main program CAutomationNotices'. The run log's list is served to the
// programs a run starts ("-W"), so their lines land in the same list.
#include "Automation/AutomationNotices.h"
#include "Automation/RunEngine.h"
#include "Automation/ScheduleOptions.h"
#include "Common/Helpers/ScopedValue.h"
#include "Common/Settings/LogFile.h"
#include "Common/Ui/LogListBox.h"
#include "Common/Ui/ResizableDialog.h"
#include "Common/Ui/WindowThreadCalls.h"
#include "Platform/Afx/WhileWaiting.h"
#include "Platform/Ui/ListBox.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class CMenu;
class CRunListBoxServer;
class QObject;

class CAutomationDlg : public CResizableDialog, public IRunEngineWindow, public CNoticeCommands {
public:
    static constexpr UINT TrayIconId = 100;
    static constexpr UINT TrayMessage = 0x0400 + 100;
    static constexpr int NoticeScanMs = 10000;
    static constexpr int LogListLimit = 10000;
    static constexpr int TipLength = 63;
    static constexpr int AnswerMs = 100;
    static constexpr const char* CloseQuestion = "Do you want to close down Automation?";
    static constexpr const char* FirstStartHint =
        "The schedule starts paused, with no tasks.\n\nTo add a task click on the 'Options' button, then "
        "'New'; to start the schedule click on 'Start Scheduler'.";

    explicit CAutomationDlg(CWnd* parent = nullptr);
    ~CAutomationDlg() override;

    // Every line of the run log's list also goes here (unattended runs); set before the window opens.
    void MirrorLinesTo(std::function<void(const CString&)> mirror);
    // A tool window has no task-bar button; set before the window opens.
    void HideFromTaskBar(bool hide) { m_bToolWindow = hide; }
    // Runs the window until it closes. Without a display it is not shown and runs until closed
    // (the tray's "&Close", or CloseNow from a signal).
    INT_PTR DoModal() override;

    // The tray's "&Close" and a stop signal: reads the controls and ends the window without
    // asking; a run in progress is cancelled and ends first.
    void CloseNow();
    // The caption's close button and Alt+F4: asks first, then as CloseNow.
    void OnClose();
    // Tray removed, timers stopped, the task-bar choice saved, the status notice removed.
    void Shutdown();

    // The tray icon's mouse messages (WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN).
    void OnTrayNotify(UINT mouseMessage);
    // A command chosen in the tray menu, unless the state greys it by now.
    void OnTrayCommand(UINT chosen);
    // The tray menu as it would be shown now: the start/pause text and the greying of the state.
    void PrepareTrayMenu(CMenu& popup) const;
    // The tray icon now shown (-1: none) and the window's modal state.
    int GetTrayIndex() const { return m_nTrayIndex; }
    bool IsClosing() const { return m_bClosing; }

    CRunEngine& Engine() { return *m_pEngine; }
    CScheduleOptions& Options() { return m_options; }
    CAutomationNotices& Notices() { return *m_pNotices; }

    // IRunEngineWindow.
    void SetTimer(int id, UINT milliseconds) override;
    void KillTimer(int id) override;
    void RunStateChanged(int state, const CString& statusText) override;
    long LogListHandle() const override;
    bool PlaySoundFile(const CString& path) override;
    void WriteNewOrderNotice(const CStringArray& sites) override;
    void LongStep(bool started) override;
    void AskAssistantQuestion(const CString& message, bool& answer) override;
    void RunEnded() override;
    // A long step of a run holds the window's thread: commands are greyed and input is dropped.
    bool IsInLongStep() const { return m_nLongSteps > 0; }

    // CNoticeCommands.
    bool IsRunInProgress() const override { return m_pEngine->IsBusy(); }
    bool IsSchedulerOn() const override { return m_options.IsSchedulerOn(); }
    void RunDefaultTask() override { OnRunDefault(); }
    void StartPauseScheduler() override { OnStartPauseScheduler(); }

    void OnRunNow();
    void OnRunDefault();
    void OnStartPauseScheduler();
    void OnOptions();
    void OnRunMainProgram();
    void OnRunOrderProcessorProgram();
    void OnSysCommand(UINT id);

    int m_nHideFromTaskBar = 0;
    CString m_sStatusText;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // Enter: nothing (the hidden default button is the Cancel button).
    void OnOK() override {}
    // Esc and the hidden button: only a shutdown ends the window.
    void OnCancel() override;
    void OnTimer(UINT_PTR id) override;

private:
    class MirroredBox;
    class WindowEvents;
    friend class WindowEvents;
    class InputGate;

    void UpdateButtons(bool removeOnly);
    void UpdateButtonTexts();
    void UpdateTrayIcon(DWORD message, int index, const CString& tip);
    void OnHideFromTaskbar();
    void OnDblclkLogList();
    void ShowFirstStartHint();
    void ShowContextMenu(int x, int y);
    void OnMinimised();
    void RestoreFromTray();
    void StartAndWait(const char* program, const char* title, const char* failure);
    void StopListServer();
    void EnableCommands(int state);
    // During a long step: the window's events are run, at most every AnswerMs unless now.
    void Answer(bool now);

    CScheduleOptions m_options;
    std::unique_ptr<CRunEngine> m_pEngine;
    std::unique_ptr<CAutomationNotices> m_pNotices;
    CListBox m_logList;
    CLogListBox m_logBox;
    std::unique_ptr<MirroredBox> m_pRunBox;
    std::unique_ptr<CWindowThreadCalls> m_pWindowCalls;
    std::unique_ptr<CRunListBoxServer> m_pListServer;
    std::unique_ptr<WindowEvents> m_pEvents;
    std::unique_ptr<InputGate> m_pInputGate;
    std::optional<afx::ScopedWhileWaiting> m_whileWaiting;
    int m_nLongSteps = 0;
    bool m_bAnswering = false;
    bool m_bCloseAfterStep = false;
    bool m_bCloseAfterRun = false;
    int m_nCloseResult = IDOK;
    bool m_bOnScreen = false;
    std::chrono::steady_clock::time_point m_lastAnswer;
    std::optional<CLogListAttachment> m_logAttachment;
    int m_nTrayIndex = -1;
    bool m_bClosing = false;
    bool m_bShutDown = false;
    bool m_bScanning = false;
    bool m_bToolWindow = false;
    // The first-start hint waits until the window is on the screen.
    bool m_bHintPending = false;
    // The program's main window for help while this window is open.
    std::optional<CScopedValue<HWND>> m_mainWindow;
};
