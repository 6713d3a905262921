/*
 * Carries a task's run through its steps on the window's thread: import, external program, order
 * processor, closing line and results mail. ProcessRun is the hub. A step with nothing to wait for
 * calls it again directly, and one that must wait starts a timer whose handler calls it later. The
 * run state and the processing step together say where the run stands, and a stop request found by
 * ProcessRun leads to FinishRun from whatever state the run is in. FinishRun plans the next run,
 * judges this one by the text of its logged lines and hands them to SendResults, which keeps
 * unsent mail on disk for later runs.
 */
#include "Automation/RunEngine.h"

#include "Automation/ScheduleOptions.h"
#include "Common/Files/NamedMutex.h"
#include "Common/Helpers/FileHelpers.h"
#include "Common/Orders/OrderCodeTables.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Settings/RunLinesFile.h"
#include "Common/Sites/Sites.h"
#include "Main/import/AmazonDownload.h"
#include "Main/import/ImportOrdersDlg.h"
#include "Main/import/ImportRequest.h"
#include "Platform/Win/System.h"
#include "email/lib/Mailer.h"
#include "email/lib/UnsentMail.h"

#include <sys/stat.h>

#include <vector>

namespace {

// A run is judged by finding these texts in its log lines, so their wording must match what the
// steps log. The closing "[" is part of the mark: the site's name starts right after it.
constexpr const char* kNewOrdersMark = "There are orders to Process for [";
// Found in both "Program Run Failed." and "Order Processor Run Failed.", the lines CProgramStarts
// logs.
constexpr const char* kFailedMark = "Run Failed.";
const ErrorTitle kRunEngineTitle(CRunEngine::ErrorTitle);

} // namespace

// A step that holds the window's thread (an import, the results mail): the window takes what it
// allows meanwhile, and the run's cancel reaches the step's work.
class CRunEngine::StepScope {
public:
    // The count goes up before the window is told, so whatever the window lets through already
    // finds m_nInStep above zero: CancelRun then just asks for the stop, and RunNow and RunDefault
    // start nothing.
    explicit StepScope(CRunEngine& engine) : m_engine(engine), m_stop(engine.m_stop) {
        ++m_engine.m_nInStep;
        m_engine.m_Window.LongStep(true);
    }
    // Runs on an exception too, so a failed step cannot leave the count up and block later starts.
    ~StepScope() {
        m_engine.m_Window.LongStep(false);
        --m_engine.m_nInStep;
    }
    StepScope(const StepScope&) = delete;
    StepScope& operator=(const StepScope&) = delete;

private:
    CRunEngine& m_engine;
    // Destroyed after the destructor's body, so it outlasts the call that tells the window the
    // step is over.
    afx::ScopedStopRequest m_stop;
};

CRunEngine::CRunEngine(CScheduleOptions& options, IRunEngineWindow& window)
    : m_Options(options), m_Window(window) {
    auto mutex = std::make_unique<CNamedMutex>("TSTOPMUTEX", 0);
    // Without the mutex the engine runs on; other programs only lose the busy signal.
    if (mutex->IsValid())
        m_pStopMutex = std::move(mutex);
}

CRunEngine::~CRunEngine() {
    ReleaseStopMutex();
}

// Names for the log. An id without a case, such as TimerProgram, is logged as "ID:" and its
// number.
CString CRunEngine::GetTimerName(int id) {
    switch (id) {
    case TimerUploadEnd:
        return "ID_UPLOAD_ENDDIALOG_TIMER";
    case TimerDownloadEnd:
        return "ID_DOWNLOAD_ENDDIALOG_TIMER";
    case TimerPlannedRun:
        return "ID_UPLOAD_DOWNLOAD_TIMER";
    case TimerProcessUpload:
        return "ID_PROCESS_UPLOAD_DOWNLOAD";
    default: {
        CString name;
        name.Format("ID:%d", id);
        return name;
    }
    }
}

void CRunEngine::StartTimer(int id, UINT milliseconds) {
    g_Log.WriteFileLine("Starting Timer " + GetTimerName(id) + "\n", false);
    m_Window.SetTimer(id, milliseconds);
}

void CRunEngine::StopTimer(int id) {
    g_Log.WriteFileLine("Killing Timer " + GetTimerName(id) + "\n", false);
    m_Window.KillTimer(id);
}

bool CRunEngine::OwnsStopMutex() const {
    return m_pStopMutex && m_pStopMutex->IsOwned();
}

// May be called again and again: ProcessRun does so at each pass and SetRunState on a pause. A
// mutex already owned is left alone, so one ReleaseStopMutex gives it back.
void CRunEngine::TakeStopMutex() {
    if (m_pStopMutex && !m_pStopMutex->IsOwned())
        m_pStopMutex->Lock();
}

void CRunEngine::ReleaseStopMutex() {
    if (m_pStopMutex && m_pStopMutex->IsOwned())
        m_pStopMutex->Unlock();
}

// Paused is worked out here for the tray. The run state stays Idle when the scheduler is off, so
// code that tests for Idle has to ask IsSchedulerOn as well.
int CRunEngine::GetTrayIndex() const {
    return m_nRunState == Idle && !m_Options.IsSchedulerOn() ? Paused : m_nRunState;
}

// Used for the <From> and <To> values as well as the mail subject: another format here changes
// what started programs are given.
CString CRunEngine::TimeText(const CTime& time) {
    return time.Format(kStoredDateFormat);
}

// Idle is more than a label: entering it plans the next run and starts its timer, or stops that
// timer when the scheduler is off. FinishRun relies on this to keep the schedule going.
void CRunEngine::SetRunState(int state) {
    RunReported(kRunEngineTitle, [&] {
        m_nRunState = state;
        CString status;
        if (state == Idle) {
            g_Log.Indent(-1);
            if (m_Options.IsSchedulerOn()) {
                CString next;
                // The plan gives two results: the wait in milliseconds for the timer, and the
                // time's text in next for the status.
                long wait = m_Options.PlanNextRun(next);
                StartTimer(TimerPlannedRun, static_cast<UINT>(wait));
                // With no task the plan holds only the midnight look, which means nothing to a user.
                if (m_Options.m_nTaskCount == 0)
                    status = "No task yet: add one in Options";
                else
                    status.Format("Next run scheduled for %s", next.GetString());
            } else {
                StopTimer(TimerPlannedRun);
                status = "Scheduler not running";
                // A paused scheduler holds the mutex just as a run does. FinishRun releases it
                // shortly before coming here, so after a run with the scheduler off it is taken
                // again and held until the scheduler is switched on.
                TakeStopMutex();
            }
        } else if (state == Downloading) {
            status = "Downloading orders ....";
            g_Log.AddLine(status);
            g_Log.Indent(1);
        }
        // A state without a text of its own, such as OrderProcessing, keeps the last status,
        // though the window is still told of the change with an empty text.
        if (!status.IsEmpty())
            m_sStatusText = status;
        m_Window.RunStateChanged(state, status);
    });
}

void CRunEngine::OnTimer(int id) {
    RunReported(kRunEngineTitle, [&] {
        CLogFile::ScopedSilent silent(g_Log);
        CLogFile::ScopedUnattended unattended(g_Log);
        // A stray timer of a paused, idle scheduler.
        if (m_nRunState == Idle && !m_Options.IsSchedulerOn()) {
            // A run started by hand while the scheduler is off is not Idle, so its timers get past
            // this test and the run can finish.
            StopTimer(id);
            return;
        }
        g_Log.WriteFileLine("IN TIMER HANDLER\n", false);
        switch (id) {
        case TimerPlannedRun:
            g_Log.WriteFileLine("ID_UPLOAD_DOWNLOAD_TIMER\n", false);
            // Stopped before the run starts, so that it does not come round during it;
            // SetRunState(Idle) starts it afresh at the run's end.
            StopTimer(TimerPlannedRun);
            ProcessRun(true);
            break;
        case TimerDownloadEnd:
            // The timer is not stopped here: the handler lets it tick on while a report is still
            // on its way and stops it itself.
            OnDownloadEndTimer();
            break;
        case TimerProgram:
            // Also true when no program could be started, so a failed start moves the run on at
            // the first poll.
            if (m_Programs.HasProgramEnded()) {
                StopTimer(TimerProgram);
                // Takes back the indent that RunExternalProgram or RunOrderProcessor added before
                // the wait.
                g_Log.Indent(-1);
                ProcessRun(false);
            }
            break;
        default:
            break;
        }
    });
}

// Cancels in one of two ways. Between steps ProcessRun sees the request and finishes the run at
// once. Inside a step the caller sits on top of that step's own work, so the run is not ended
// under it: the request is left set, and the download timer's handler or the next ProcessRun ends
// the run once the step has returned. A second call changes nothing.
void CRunEngine::CancelRun() {
    if (!IsBusy() || m_stop.IsRequested())
        return;
    m_stop.Request();
    // A report still being fetched for the cancelled run is given up.
    StopAmazonRetrieval();
    if (m_nInStep > 0) {
        m_sStatusText = StoppingStatus;
        g_Log.AddLine("Cancel Run: the run stops after the order or document in hand");
        m_Window.RunStateChanged(m_nRunState, m_sStatusText);
        return;
    }
    ProcessRun(false);
}

// One command for both: it starts the task, or cancels the run when one is going on.
void CRunEngine::RunNow(int task) {
    if (IsBusy()) {
        CancelRun();
        return;
    }
    // The results mail of a run that has just ended holds the thread: no run starts inside it.
    if (m_nInStep > 0)
        return;
    if (m_Options.m_nTaskCount == 0) {
        g_Log.AddLine(NoTaskLine);
        return;
    }
    // ProcessRun takes its task from the plan, so the wanted task is put there first, due now.
    m_Options.SetPlannedTask(task, CScheduleOptions::GetNow());
    StopTimer(TimerPlannedRun);
    ProcessRun(true);
}

void CRunEngine::RunDefault() {
    if (IsBusy()) {
        CancelRun();
        return;
    }
    if (m_nInStep > 0)
        return;
    if (m_Options.m_nTaskCount == 0) {
        g_Log.AddLine(NoTaskLine);
        return;
    }
    // Differs from RunNow in this line alone: the options choose the task, and ProcessRun then
    // picks it up through the plan as usual.
    m_Options.SelectDefaultTask();
    StopTimer(TimerPlannedRun);
    ProcessRun(true);
}

// A run in progress is not interrupted. Its end goes through SetRunState(Idle), which then follows
// the new setting; an idle engine follows it at once.
void CRunEngine::StartPauseScheduler() {
    m_Options.ToggleScheduler();
    if (!IsBusy())
        SetRunState(Idle);
    if (m_Options.IsSchedulerOn())
        ReleaseStopMutex();
}

// Moves the run on by one step. With start true a new run is wanted and the state must be Idle;
// with false the run in hand goes on. Steps with nothing to wait for call back into it, so calls
// can nest several deep, and code placed after such a call runs when the run may already be over.
void CRunEngine::ProcessRun(bool start) {
    RunReported(kRunEngineTitle, [&] {
        // Every step of a run: no box or window waits for a person meanwhile.
        CLogFile::ScopedSilent silent(g_Log);
        CLogFile::ScopedUnattended unattended(g_Log);
        g_Log.WriteFileLine(start ? "ProcessRun\n....bStartRun\n" : "ProcessRun\n", false);
        if (start && m_nRunState != Idle) {
            // The plan is made again at the run's end, so the dropped time is not lost for good.
            g_Log.WriteFileLine("Start run failed because we are not waiting OR paused\n", false);
            return;
        }
        TakeStopMutex();
        // Tested before the state is looked at, so no further step begins once a cancel was asked
        // for.
        if (m_stop.IsRequested()) {
            FinishRun();
            return;
        }
        bool waitStepCheck = false;
        switch (m_nRunState) {
        case Idle: {
            // Has to come first: the lines file, the heading and each question about the current
            // task below are answered for the task chosen here.
            m_Options.SelectPlannedTask();
            m_pRunLines = std::make_unique<CRunLinesFile>();
            // The address and mail conditions are stored with the lines, so that
            // KeepUnfinishedRuns can still mail them if the program ends before FinishRun.
            m_pRunLines->Create({m_Options.GetCurrentTaskEmail(), m_Options.GetCurrentTaskFlags()});
            // Set before the heading is logged, so that the heading belongs to the run's lines.
            g_Log.SetMark(true, m_pRunLines.get());
            CString heading;
            heading.Format("Starting run with task '%s'", m_Options.GetCurrentTaskLabel().GetString());
            g_Log.AddLine(heading, true);
            // Becomes the <From> value of the task's external program.
            m_tRunStart = CTime::GetCurrentTime();
            // Left over from the last run, these orders would be processed again. For a task that
            // downloads, an empty list means there is nothing to process.
            g_strImportedOrderIds.Empty();
            if (m_Options.CurrentTaskDownloads()) {
                SetRunState(Downloading);
                // The run goes on from TimerDownloadEnd, which is started even when the import
                // fails, so nothing more is done here.
                DownloadAndImport();
                return;
            }
            [[fallthrough]];
        }
        // Reached after the import, and again after each processing step; a task that does not
        // download falls into it straight from Idle.
        case Downloading:
        case OrderProcessing:
            if (m_Options.CurrentTaskHasProcessing()) {
                // Set on entry alone: coming back between steps, the state is already
                // OrderProcessing and the window need not be told again.
                if (m_nRunState == Downloading || m_nRunState == Idle)
                    SetRunState(OrderProcessing);
                RunProcessingStep();
                return;
            }
            waitStepCheck = true;
            break;
        case Finishing:
            waitStepCheck = true;
            break;
        case WaitStep:
            FinishRun();
            return;
        default:
            return;
        }
        if (waitStepCheck) {
            if (m_Options.CurrentTaskHasWaitStep()) {
                // Nothing moves a wait step on: the run stays busy until it is cancelled.
                SetRunState(WaitStep);
                Sleep(1000);
                return;
            }
            FinishRun();
        }
    });
}

// Read before each import, so a changed setting counts from the next one without a restart.
void CRunEngine::ReadImportSettings() {
    CRegistryKey settings;
    m_bUpdateStockOnPaid =
        settings.ReadBool(RegKeyOrderProcessing, "", "OtherOptionsUpdateStockOnPaid", false);
    m_bCentralisedIds = settings.ReadBool(RegKeyOrderProcessing, "", "CentralisedIDs", false);
}

void CRunEngine::DownloadAndImport() {
    // Timer 2 is started whatever happens to the import, so a failed download still moves the run on.
    RunReported(kRunEngineTitle, [&] {
        StepScope working(*this);
        ReadImportSettings();
        const CSiteSession site = MakeSiteSession(m_Options.GetCurrentTaskSite());
        CImportOrdersDlg controller(m_bUpdateStockOnPaid, nullptr, site.GetSite(), true, m_bCentralisedIds,
                                    GetProgramPath());
        controller.SetUnattended(site, m_Options.GetCurrentTaskType(),
                                 m_Options.CurrentTaskProcessesOrders());
        controller.RunAutoImport();
    });
    // Timer 2's pace is for an Amazon report still on its way; without one the run's end is looked
    // for at once.
    StartTimer(TimerDownloadEnd, IsAmazonReportPending() ? DownloadEndMs : 0);
}

// Called at each tick until the download is settled. A waiting report of this task is imported
// here; while one is still pending the method returns with the timer running, and otherwise the
// run moves on.
void CRunEngine::OnDownloadEndTimer() {
    // Cancelled inside the import: the run ends now; a report that still comes waits for the next run.
    if (m_stop.IsRequested()) {
        StopTimer(TimerDownloadEnd);
        ProcessRun(false);
        return;
    }
    WaitingAmazonReport report;
    if (FindWaitingAmazonReport(report)) {
        const CString site = m_Options.GetCurrentTaskSite();
        const CString typeKey = m_Options.GetCurrentTaskType();
        // A report is imported only into the site and type it was fetched for: another task's
        // report waits for that task's run.
        if (report.site.CompareNoCase(site.GetString()) == 0 &&
            report.typeKey.CompareNoCase(typeKey.GetString()) == 0) {
            g_Log.AddLine("AmazonSC: Orders have been downloaded");
            CString line;
            line.Format("AmazonSC: Importing orders (from orders file %s)", report.path.GetString());
            g_Log.AddLine(line);
            RunReported(kRunEngineTitle, [&] {
                StepScope working(*this);
                ReadImportSettings();
                const CSiteSession session = MakeSiteSession(site);
                // The report's orders and their steps go into the task's site, not the one that
                // happens to be current.
                CSiteSession::ScopedCurrent current(session);
                CImportOrdersDlg controller(m_bUpdateStockOnPaid, nullptr, site, true, m_bCentralisedIds,
                                            GetProgramPath());
                controller.SetUnattended(session, typeKey, m_Options.CurrentTaskProcessesOrders());
                // Seller Central's unshipped-orders report is the one question of a run's import.
                controller.SetUnattendedQuestions(&m_Window);
                controller.ImportFile({.source = ImportSource::Path(report.path),
                                       .orderType = kTypeAmazonSC,
                                       .settingsNumber = -1,
                                       .salesName = site,
                                       .fetched = true,
                                       .typeKey = typeKey,
                                       .site = site});
            });
            // Cleared after the attempt, outside the guarded import, so an import that fails does
            // not keep the run waiting for the same report.
            ClearAmazonReportPending();
        } else {
            CString line;
            line.Format(
                "AmazonSC: The orders file waiting was fetched for %s (%s) and is left for its own run",
                report.site.GetString(), report.typeKey.GetString());
            g_Log.AddLine(line);
        }
    }
    if (IsAmazonReportPending())
        return;
    ResetAmazonClientEvents();
    StopTimer(TimerDownloadEnd);
    ProcessRun(false);
}

// Takes the steps 0, 2 and 3 in turn. The number is moved on before the step's work, because a
// step the task does not use calls ProcessRun at once and comes straight back here; unchanged, it
// would repeat without end. For a task with just a program, step 0 starts it and sets 2, the
// program's end leads to step 2, which sets 3, and step 3 goes on to Finishing.
void CRunEngine::RunProcessingStep() {
    switch (m_nProcessingStep) {
    case 0:
        m_nProcessingStep = 2;
        if (m_Options.CurrentTaskRunsProgram())
            RunExternalProgram();
        else
            ProcessRun(false);
        break;
    case 2:
        m_nProcessingStep = 3;
        if (m_Options.CurrentTaskUsesOrderProcessor())
            RunOrderProcessor();
        else
            ProcessRun(false);
        break;
    case 3:
        // Set directly, not through SetRunState, so neither the window nor the status text changes
        // for this passing state.
        m_nRunState = Finishing;
        m_nProcessingStep = 0;
        ProcessRun(false);
        break;
    default:
        break;
    }
}

void CRunEngine::RunExternalProgram() {
    g_Log.AddLine("Running Program");
    g_Log.Indent(1);
    // CTimeSpan(60) is sixty seconds: a run begun at 10:00 whose program starts at 10:05 passes
    // 10:00 as <From> and 10:06 as <To>.
    const CString to = TimeText(CTime::GetCurrentTime() + CTimeSpan(60));
    const CString from = TimeText(m_tRunStart);
    UINT poll = m_Programs.StartProgram(m_Options.GetCurrentTaskCommandLine(), from, to,
                                        m_Options.GetCurrentTaskSite(), m_Window.LogListHandle());
    // Zero means an empty command line. A program that could not be started still gives the poll
    // period, and its failure line marks the run.
    if (poll != 0) {
        StartTimer(TimerProgram, poll);
        return;
    }
    // No timer was started, so the indent is taken back here and not in OnTimer.
    g_Log.Indent(-1);
    ProcessRun(false);
}

void CRunEngine::RunOrderProcessor() {
    g_Log.AddLine("Running Order Processor");
    g_Log.Indent(1);
    // Zero covers two cases here: no orders to process, or a processor that could not be started.
    // The second also logs a line with the failed mark, which JudgeRun finds later.
    UINT poll = m_Programs.StartOrderProcessor(m_Options.CurrentTaskRunsDeliveries(),
                                               m_Options.CurrentTaskRunsOtherRules(),
                                               m_Window.LogListHandle(), m_Options.GetCurrentTaskSite(),
                                               g_strImportedOrderIds, m_Options.CurrentTaskDownloads());
    if (poll != 0) {
        StartTimer(TimerProgram, poll);
        return;
    }
    g_Log.Indent(-1);
    ProcessRun(false);
}

bool CRunEngine::RunFailed(const CString& runText) {
    return runText.Find(kFailedMark) >= 0;
}

bool CRunEngine::RunBroughtOrders(const CString& runText) {
    return runText.Find(kNewOrdersMark) >= 0;
}

// Collects the names between the mark's "[" and the next "]", each once, in the order they first
// appear: "There are orders to Process for [Shop A]" gives "Shop A".
CStringArray CRunEngine::SitesWithNewOrders(const CString& runText) {
    CStringArray sites;
    const int markLength = CString(kNewOrdersMark).GetLength();
    for (int at = runText.Find(kNewOrdersMark); at >= 0; at = runText.Find(kNewOrdersMark, at + 1)) {
        const int start = at + markLength;
        const int end = runText.Find(']', start);
        // With no "]" from here to the end of the text, no later mark can be closed either, so the
        // search stops.
        if (end < 0)
            break;
        const CString site = runText.Mid(start, end - start);
        bool known = false;
        for (int i = 0; i < sites.GetSize(); ++i)
            known = known || sites[i] == site;
        if (!known)
            sites.Add(site);
    }
    return sites;
}

// Judges line by line, so a long run need not be held in memory; a mark must therefore stand whole
// within one line. A single failed line marks the whole run as failed, whatever follows it.
CRunEngine::Judgement CRunEngine::JudgeRun(const CRunLinesFile& lines) {
    Judgement judgement;
    lines.ForEachLine([&](const CString& line) {
        judgement.empty = false;
        judgement.failed = judgement.failed || RunFailed(line);
        if (!RunBroughtOrders(line))
            return;
        judgement.newOrders = true;
        const CStringArray sites = SitesWithNewOrders(line);
        for (int i = 0; i < sites.GetSize(); ++i) {
            bool known = false;
            for (int k = 0; k < judgement.sites.GetSize(); ++k)
                known = known || judgement.sites[k] == sites[i];
            if (!known)
                judgement.sites.Add(sites[i]);
        }
    });
    return judgement;
}

// A failed run that brought orders gives "Error! Results from Automation run at <time> (New
// Orders)".
CString CRunEngine::ResultsSubject(bool failed, bool newOrders, const CTime& now) {
    CString subject;
    subject.Format("%sResults from Automation run at %s%s", failed ? "Error! " : "",
                   TimeText(now).GetString(), newOrders ? " (New Orders)" : "");
    return subject;
}

// Bit 0x10 sends after every run, 0x20 after a failed one, 0x40 after one with new orders; other
// bits are ignored. With 0x60 a run that neither failed nor brought orders sends nothing.
bool CRunEngine::ShouldSendResults(DWORD emailConditions, bool failed, bool newOrders) {
    return (emailConditions & 0x10) != 0 || ((emailConditions & 0x20) != 0 && failed) ||
           ((emailConditions & 0x40) != 0 && newOrders);
}

// Ends the run from whatever state it is in. The order matters: the task's data is copied first,
// then the next run is planned, then the lines are closed and judged, and the mail goes last
// because it can hold the thread.
void CRunEngine::FinishRun() {
    StopTimer(TimerDownloadEnd);
    StopTimer(TimerUploadEnd);
    StopTimer(TimerProcessUpload);
    StopTimer(TimerProgram);
    const bool cancelled = m_stop.IsRequested();
    if (cancelled)
        // A cancelled run's program runs on; it is reaped when it ends.
        m_Programs.AbandonProgram();
    ReleaseStopMutex();
    // Copied while the task that ran is still the current one; EndTaskRun and the planning of the
    // next run follow.
    const bool downloads = m_Options.CurrentTaskDownloads();
    const DWORD emailConditions = m_Options.GetCurrentTaskFlags();
    const CString emailAddress = m_Options.GetCurrentTaskEmail();
    m_Options.EndTaskRun();
    SetRunState(Idle);
    // A run cancelled during its program leaves the step at 2, and the next run would then skip
    // its own program.
    m_nProcessingStep = 0;

    // The run's lines are complete: what is logged from here on is not part of them.
    g_Log.TakeMarkedLinesIntoFile();
    // A stop request found at the very start leaves no lines file; an empty one spares the code
    // below a null test.
    if (!m_pRunLines)
        m_pRunLines = std::make_unique<CRunLinesFile>();
    CRunLinesFile& lines = *m_pRunLines;
    Judgement judgement = JudgeRun(lines);
    const bool failed = judgement.failed;

    // A failed run that was not cancelled gets no closing line, and neither does a successful one
    // that downloads nothing. The success line is thus a statement about downloads.
    CString closing;
    if (cancelled)
        closing = failed ? "Site failed" : "Run cancelled";
    else if (!failed && downloads)
        closing = "Run completed successfully";
    if (!closing.IsEmpty()) {
        g_Log.AddLine(closing);
        // Added by hand, since the marked lines have already been taken into the file.
        lines.Append(closing);
        judgement.empty = false;
    }

    bool resultsSent = false;
    if (!judgement.empty) {
        const bool newOrders = judgement.newOrders;
        if (newOrders) {
            // Guarded on its own, so trouble with the sound or the notice does not keep the
            // results mail from going out.
            RunReported(kRunEngineTitle, [&] {
                CRegistryKey settings;
                if (settings.ReadLong(RegKeyOrderProcessing, CScheduleOptions::SettingsSubkey, "PlaySound",
                                      0) != 0) {
                    CString sound = settings.ReadString(
                        RegKeyOrderProcessing, CScheduleOptions::SettingsSubkey, "SoundToPlay", CString());
                    if (sound.IsEmpty())
                        sound = GetProgramPath("neworder.wav");
                    // The flag keeps a missing player or file from being logged again at each run.
                    if (!m_Window.PlaySoundFile(sound) && !m_bSoundFailureLogged) {
                        m_bSoundFailureLogged = true;
                        struct stat file {};
                        const bool there = stat(ToSystemPath(sound), &file) == 0 && S_ISREG(file.st_mode);
                        g_Log.AddLine("The new-order sound " + sound + " could not be played: " +
                                      (there ? "no sound player (paplay, pw-play or aplay) is installed"
                                             : "there is no such file"));
                    }
                }
                m_Window.WriteNewOrderNotice(judgement.sites);
            });
        }
        if (emailConditions != 0) {
            g_Log.AddLine("Checking for information to email");
            g_Log.Indent(1);
            if (ShouldSendResults(emailConditions, failed, newOrders)) {
                g_Log.AddLine("Information found to send");
                g_Log.Indent(1);
                RunReported(kRunEngineTitle, [&] {
                    SendResults(true, emailAddress,
                                ResultsSubject(failed, newOrders, CTime::GetCurrentTime()), lines);
                });
                // Set whether or not the mail went out: SendResults has by then dealt with the
                // kept mail too, so it is not called a second time below.
                resultsSent = true;
                g_Log.Indent(-1);
            }
            g_Log.Indent(-1);
        }
    }
    // Mail kept from earlier runs goes at the end of every run, with or without mail of its own.
    if (!resultsSent) {
        // Gone before the send: a kill during it must not leave this run looking unfinished.
        lines.Remove();
        RunReported(kRunEngineTitle, [&] { SendResults(false, CString(), CString(), lines); });
    }
    lines.Remove();
    m_pRunLines.reset();
    g_Log.ResetMark();
    // A request still set would send the next run straight to FinishRun.
    m_stop.Clear();
    m_Window.RunEnded();
}

// Turns the lines files of runs that never reached their end into kept mail. Such a run counts as
// failed whatever its lines say, so condition 0x10 or 0x20 is enough to mail it, while 0x40 alone
// still needs new orders. A file whose run wants no mail is removed.
void CRunEngine::KeepUnfinishedRuns(CUnsentMail& unsent) {
    for (const CString& path : CRunLinesFile().FindLeftovers()) {
        CRunLinesFile left;
        if (!left.Adopt(path))
            continue;
        // The time of its last line: when the run ended, as far as anyone can tell.
        CTime ended = CTime::GetCurrentTime();
        // Read before the Append below, which writes to the file and would move its time to now.
        struct stat status;
        if (stat(ToSystemPath(path), &status) == 0)
            ended = CTime(status.st_mtime);
        left.Append(UnfinishedRunLine);
        const Judgement judgement = JudgeRun(left);
        const CRunLinesFile::Fields& fields = left.GetFields();
        if (!fields.to.IsEmpty() && ShouldSendResults(fields.conditions & 0x70, true, judgement.newOrders)) {
            const CString subject = ResultsSubject(true, judgement.newOrders, ended);
            // Left on disk when it cannot be kept: the next run tries again.
            if (unsent.Keep(fields.to, subject, left).IsEmpty())
                continue;
            g_Log.AddLine("Results email of a run that did not finish kept for sending: " + subject);
        }
        left.Remove();
    }
}

// Sends the mail kept from earlier runs and, with withNew, this run's results; without it, to and
// subject are not used. The lines file may be gone on return, because its content then lives in
// the kept message.
void CRunEngine::SendResults(bool withNew, const CString& to, const CString& subject, CRunLinesFile& lines) {
    StepScope working(*this);
    CUnsentMail unsent;
    // Done before Load, so that mail of unfinished runs is tried in this same pass.
    KeepUnfinishedRuns(unsent);
    // On disk before the first try: a run killed during the send still leaves it for the next.
    CUnsentMail::Message fresh{CString(), to, subject, CString()};
    if (withNew)
        fresh.path = unsent.Keep(to, subject, lines);
    // Kept, the lines are done with: a kill during the send must not leave them to be mailed twice.
    if (!fresh.path.IsEmpty())
        lines.Remove();
    struct Waiting {
        CUnsentMail::Message message;
        bool fresh;
    };
    std::vector<Waiting> waiting;
    // Load also returns the message kept a moment ago. Its path tells it from older ones, so that
    // its failure is worded separately.
    for (const CUnsentMail::Message& message : unsent.Load())
        waiting.push_back({message, withNew && message.path == fresh.path});
    if (withNew && fresh.path.IsEmpty()) {
        // Not kept: sent from the run's own lines, held whole only when they never reached a file.
        if (!lines.IsOnDisk())
            lines.ForEachLine([&](const CString& line) { fresh.body += line + "\r\n"; });
        waiting.push_back({fresh, true});
    }

    CString unusable; // why the mail server cannot be used: the messages after it wait
    CString freshFailure;
    CString keptFailure;
    int keptLeft = 0;
    for (const Waiting& item : waiting) {
        CString failure = unusable;
        if (failure.IsEmpty()) {
            CMailer mailer(CString(), -1, CString(), 0, CString(), CString(), CString(), CString(),
                           RegKeyUtilities, -1, false);
            // The run words the failure once, below, with what becomes of the mail.
            mailer.SetReportsFailures(false);
            // The text comes from one of three places: the kept file, the run's own lines file, or
            // the body in memory when the lines are not on disk.
            int sent = CMailer::kNotReady;
            if (!item.message.path.IsEmpty())
                sent = mailer.SendTextFile(item.message.to, item.message.subject, item.message.path,
                                           item.message.bodyOffset);
            else if (lines.IsOnDisk())
                sent = mailer.SendTextFile(item.message.to, item.message.subject, lines.Path(),
                                           lines.BodyOffset());
            else
                sent = mailer.Send(item.message.to, CString(), item.message.subject, item.message.body,
                                   CString(), false, CString());
            if (sent == CMailer::kSent) {
                // Removed after a successful send alone; a message that failed stays for the next
                // run.
                unsent.Remove(item.message);
                if (!item.fresh)
                    g_Log.AddLine("Results email of an earlier run sent: " + item.message.subject);
                continue;
            }
            failure = mailer.GetFailureReason();
            if (failure.IsEmpty())
                failure = "the mailer could not be set up";
            // A mailer that is not ready fails the remaining messages untried. If it was ready,
            // the fault may lie with this one message, and the next is still tried.
            if (!mailer.IsReady())
                unusable = failure;
        }
        if (item.fresh) {
            freshFailure = failure;
        } else {
            // Kept messages are counted and reported together, with the first reason standing for
            // them all.
            ++keptLeft;
            if (keptFailure.IsEmpty())
                keptFailure = failure;
        }
    }

    CString line;
    if (!freshFailure.IsEmpty()) {
        if (fresh.path.IsEmpty())
            line.Format("Results email not sent: %s. It could not be kept for the next run either.",
                        freshFailure.GetString());
        else
            line.Format("Results email not sent: %s. It is kept in \"%s\" and sent with the next run.",
                        freshFailure.GetString(), CUnsentMail::kFolderName);
        g_Log.AddLine(line);
    }
    if (keptLeft > 0) {
        // The reason is not repeated when this run's mail failed for the same one: with three kept
        // messages the line is then "3 results email(s) of earlier runs stay kept for the next run
        // too."
        if (keptFailure == freshFailure)
            line.Format("%d results email(s) of earlier runs stay kept for the next run too.", keptLeft);
        else
            line.Format("%d results email(s) of earlier runs not sent: %s. They stay kept for the next run.",
                        keptLeft, keptFailure.GetString());
        g_Log.AddLine(line);
    }
}
