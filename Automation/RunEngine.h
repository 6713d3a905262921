#pragma once
// The run engine of the scheduler: one scheduled task carried from its download through its
// programs to the judgement, the sound, the new-orders notice and the results e-mail. It is driven
// by events (a planned time, a run command, a timer) and never blocks on a long wait; the window
// owns the timers, the controls and the tray and listens through IRunEngineWindow, so the whole
// run can be driven without a display.
#include "Automation/ProgramStarts.h"
#include "Main/import/ImportQuestions.h"
#include "Platform/Afx/StopRequest.h"
#include "Platform/Afx/String.h"
#include "Platform/Afx/Time.h"
#include "Platform/Afx/WinTypes.h"

#include <memory>

class CScheduleOptions;
class CNamedMutex;
class CRunLinesFile;
class CUnsentMail;

class IRunEngineWindow : public CImportQuestions {
public:
    virtual ~IRunEngineWindow() = default;
    virtual void SetTimer(int id, UINT milliseconds) = 0;
    virtual void KillTimer(int id) = 0;
    // After every change of state: buttons, status notice, tray and controls. The status text is
    // empty when the state kept the previous one.
    virtual void RunStateChanged(int state, const CString& statusText) = 0;
    // The number the run log's list is reached by from another program ("-W").
    virtual long LogListHandle() const = 0;
    // Plays the wave file asynchronously; false when it cannot be played (no such file, no player).
    virtual bool PlaySoundFile(const CString& path) = 0;
    // The new-orders notice for the main program, naming each site that got orders.
    virtual void WriteNewOrderNotice(const CStringArray& sites) = 0;
    // Around a step that holds the window's thread for long (an import, the results mail): the
    // window takes no command meanwhile and is drawn again as the step's lines come.
    virtual void LongStep(bool started) = 0;
    // After a run's end, its closing line and results mail included.
    virtual void RunEnded() {}
    // A run's import asks its assistant questions here (CImportQuestions): the person at the
    // window is asked; with no display the stored answer stands.
};

class CRunEngine {
public:
    enum RunState { Idle = 0, Downloading = 1, Paused = 2, OrderProcessing = 3, Finishing = 4, WaitStep = 5 };
    enum Timer {
        TimerUploadEnd = 1,
        TimerDownloadEnd = 2,
        TimerPlannedRun = 3,
        TimerProcessUpload = 4,
        TimerProgram = 5,
        TimerNotices = 6,
    };
    static constexpr UINT DownloadEndMs = 5000;
    static constexpr const char* ErrorTitle = "Main Automation Error";
    static constexpr const char* NoTaskLine =
        "There is no task to run: click on 'Options', then 'New' to add one";

    CRunEngine(CScheduleOptions& options, IRunEngineWindow& window);
    virtual ~CRunEngine();
    CRunEngine(const CRunEngine&) = delete;
    CRunEngine& operator=(const CRunEngine&) = delete;

    // The next step of the current run; start is set by a planned time and the run commands.
    void ProcessRun(bool start);
    void SetRunState(int state);
    // Timers 2, 3 and 5 (timer 6 belongs to the notices).
    void OnTimer(int id);
    // Run commands: idle they start a run of the task, busy they cancel the run in progress.
    // Without any task they start nothing and log NoTaskLine.
    void RunNow(int task);
    void RunDefault();
    // Ends the run in progress as cancelled: at once between its steps; inside a step (an import,
    // its printing, which may call back here while they wait) the step stops at its next whole
    // order or document and the run ends right after it. Nothing while idle.
    void CancelRun();
    bool IsStopping() const { return IsBusy() && m_stop.IsRequested(); }
    static constexpr const char* StoppingStatus = "Stopping the run ...";
    void StartPauseScheduler();

    void StartTimer(int id, UINT milliseconds);
    void StopTimer(int id);
    static CString GetTimerName(int id);

    int GetRunState() const { return m_nRunState; }
    int GetTrayIndex() const;
    bool IsBusy() const { return m_nRunState != Idle; }
    const CString& GetStatusText() const { return m_sStatusText; }
    bool OwnsStopMutex() const;
    CProgramStarts& Programs() { return m_Programs; }

    // The run's text judged: failed and new orders, and the sites that got orders.
    static bool RunFailed(const CString& runText);
    static bool RunBroughtOrders(const CString& runText);
    static CStringArray SitesWithNewOrders(const CString& runText);
    struct Judgement {
        bool empty = true;
        bool failed = false;
        bool newOrders = false;
        CStringArray sites;
    };
    // The same over a run's lines, read a line at a time: no mark spans two lines.
    static Judgement JudgeRun(const CRunLinesFile& lines);
    // The closing line of a run the scheduler did not live to finish.
    static constexpr const char* UnfinishedRunLine =
        "The run did not finish: the scheduler ended during it. Run Failed.";
    static CString ResultsSubject(bool failed, bool newOrders, const CTime& now);
    static bool ShouldSendResults(DWORD emailConditions, bool failed, bool newOrders);

private:
    class StepScope;
    void DownloadAndImport();
    void OnDownloadEndTimer();
    void RunProcessingStep();
    void RunExternalProgram();
    void RunOrderProcessor();
    void FinishRun();
    // The results mail of this run (when withNew) and those kept from earlier runs that could not
    // be sent; what fails again is kept for the next run.
    void SendResults(bool withNew, const CString& to, const CString& subject, CRunLinesFile& lines);
    // The lines a killed run left, each made a kept results mail when its task mails them.
    void KeepUnfinishedRuns(CUnsentMail& unsent);
    void TakeStopMutex();
    void ReleaseStopMutex();
    void ReadImportSettings();
    static CString TimeText(const CTime& time);

    CScheduleOptions& m_Options;
    IRunEngineWindow& m_Window;
    CProgramStarts m_Programs;
    std::unique_ptr<CNamedMutex> m_pStopMutex;
    // The current run's lines since its start, for its judgement and its results mail.
    std::unique_ptr<CRunLinesFile> m_pRunLines;
    int m_nRunState = Idle;
    int m_nProcessingStep = 0;
    // The cancel of the current run; its steps see it through a scope (afx::ScopedStopRequest).
    afx::StopRequest m_stop;
    // The steps now holding the window's thread: a cancel then waits for the step to return.
    int m_nInStep = 0;
    // A sound that cannot be played is said once, not after every run with new orders.
    bool m_bSoundFailureLogged = false;
    CTime m_tRunStart;
    CString m_sStatusText;
    bool m_bUpdateStockOnPaid = false;
    bool m_bCentralisedIds = false;
};
