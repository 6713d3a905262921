/*
 * Drives whole runs of a run engine against a fake window, a fake clock and loopback servers, and
 * judges them by the states, timers, log lines, stored orders and mails they leave. A test adds a
 * task, starts it with RunNow, and Drive then plays the window's part by delivering the timers the
 * engine has set. Log lines go through the global log into a list in memory, where the tests count
 * them, so the fixture redirects the log before it builds the engine and lets it go afterwards.
 * Derived fixtures add an FTP server with an import type to read from it, or an SMTP server whose
 * mail folder is read back. Some tests kill a child process in the middle of its work and check
 * what the next run makes of the files left behind.
 */
#include "Automation/RunEngine.h"

#include "Automation/ScheduleOptions.h"
#include "Automation/TaskRecord.h"
#include "Common/Helpers/TextScrambler.h"
#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/EmailSetup.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/MemoryListBox.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/import/ImportOrdersDlg.h"
#include "Main/orders/SavedSettingsFile.h"
#include "Platform/Afx/WhileWaiting.h"
#include "support/ChildProcess.h"
#include "support/FakeClock.h"
#include "support/LoopbackServer.h"
#include "support/SiteDatabase.h"
#include "support/SmtpSetup.h"
#include "support/StandInProgram.h"
#include "tools/SampleOrders.h"

#include "FakeRunEngineWindow.h"
#include "RunListLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

using vqtest::kOrderTypeNames;

// The engine works on the options and the window it was built with, so a test may change either
// after SetUp and the engine follows. The schedule stays paused unless a test sets
// m_nScheduleRuns, which is why no planned timer is expected in most of the tests that run tasks
// by hand.
class RunEngineTest : public vqtest::SiteDatabaseTest {
protected:
    // The base class comes first because the order type names are written into the program folder
    // it provides. The log is redirected before the engine exists, so nothing the engine says
    // while it is built misses the list.
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        vqtest::WriteOrderTypeNames(ProgramFolder(), kOrderTypeNames);
        // These two are globals of the process. Without emptying them, names and order IDs from
        // the test before would still be there when the engine starts.
        g_OrderTypeNameList.RemoveAll();
        g_strImportedOrderIds.Empty();
        CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\FNKD", "ImportProductDetails", 0);
        // The fake clock stands still until a test moves it, so a run's start time is known
        // exactly: the mail tests expect "2026/12/15 09:00" in their subjects.
        clock.emplace(2026, 12, 15, 9, 0, 0);
        toBox.emplace(g_Log, &box);
        silent.emplace(g_Log);
        // Brings the global log's indent to zero whatever an earlier test left: with an indent of
        // 2 this indents by -2. The states test relies on it when it expects an indent of 0 after
        // a run.
        g_Log.Indent(-g_Log.GetIndent());
        options.emplace();
        engine.emplace(*options, window);
    }
    // Takes things down in the reverse order of SetUp: the engine goes while the options and the
    // log redirection it uses are still there.
    void TearDown() override {
        engine.reset();
        options.reset();
        silent.reset();
        toBox.reset();
        clock.reset();
        g_OrderTypeNameList.RemoveAll();
        g_strImportedOrderIds.Empty();
        SiteDatabaseTest::TearDown();
    }

    // Adds an on-demand task for "My Shop" and returns the number RunNow takes. The flags choose
    // both the steps and the mail conditions, so 0 gives a run without any step. The default
    // import type is not configured by the fixture, so a download with it ends in "Run Failed."
    // unless a test puts a report in place.
    int AddTask(const char* name, DWORD flags, const char* commandLine = "",
                const char* type = "Orders [Native File]", const char* email = "owner@example.com") {
        return options->AddTask(name, TaskTimeOnDemand, flags, 0, 0, 0x7F, email, commandLine, 10, "My Shop",
                                "", type);
    }
    // What the window's timers would do, until the run rests: timer 2 at once, timer 5 once the
    // program has ended (on a condition with a limit).
    void Drive() {
        // Measured on the real clock, since the fake one does not move by itself and the started
        // programs need real time. The limit turns a run that hangs into a failed IsBusy check
        // instead of a test that never ends.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (engine->IsBusy() && std::chrono::steady_clock::now() < limit) {
            if (window.Has(CRunEngine::TimerDownloadEnd)) {
                engine->OnTimer(CRunEngine::TimerDownloadEnd);
            } else if (window.Has(CRunEngine::TimerProgram)) {
                engine->OnTimer(CRunEngine::TimerProgram);
                // The program is a real process, so it gets a little real time to end before the
                // engine is asked again.
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            } else {
                // Busy with neither timer set means the run rests, as it does in a wait step.
                // Returning leaves it there for the test to look at; a further RunNow or
                // RunDefault has to move it on.
                return;
            }
        }
    }
    std::vector<std::string> Lines() const { return RunListLines(box); }
    // Counts the lines that contain the text, not its occurrences, so a line holding it twice
    // counts once. The match is case-sensitive and covers everything since the list was last
    // cleared, which may be more than one run.
    int Count(const std::string& text) const {
        int count = 0;
        for (const std::string& line : Lines())
            count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }
    // Used as the message of failed checks, so that the report shows the whole run and not just a
    // wrong count.
    std::string AllLines() const {
        std::string all;
        for (const std::string& line : Lines())
            all += line + "\n";
        return all;
    }
    void InstallStandIn(const std::string& name) {
        fs::copy_file(VQ_STANDIN_PROGRAM, ProgramFolder() + "/" + name, fs::copy_options::overwrite_existing);
    }

    // Declared in the order they are built, so that they would also be destroyed the right way
    // round: the redirection before the list it writes to, and the engine before its options and
    // window.
    std::optional<vqtest::FakeClock> clock;
    CMemoryListBox box;
    std::optional<CLogFile::ScopedListBox> toBox;
    std::optional<CLogFile::ScopedSilent> silent;
    FakeWindow window;
    std::optional<CScheduleOptions> options;
    std::optional<CRunEngine> engine;
};

// Each case runs one combination of steps and compares the states the window was told. Download
// gives state 1, the program steps share state 3, a wait step gives 5 and a finished run 0. So a
// download with a program and the order processor reads 1, 3, 0: both programs run within a single
// visit to state 3.
TEST_F(RunEngineTest, StatesFollowTheTasksSteps) {
    InstallStandIn("program");
    InstallStandIn("VQ_OrderProcessor");
    // The task's import type is not configured: the import says so with "Run Failed.", so no
    // downloading run here ends "Run completed successfully" and a cancelled one closes "Site failed".
    struct Case {
        const char* what;
        DWORD flags;
        std::vector<int> states;
        const char* cancelled; // the closing line of a run that rests in its wait step until cancelled
    };
    const Case cases[] = {
        {"download only", TaskDownload, {1, 0}, nullptr},
        {"download and programs", TaskDownload | TaskExternal | TaskOrderProcessor, {1, 3, 0}, nullptr},
        {"program only", TaskExternal, {3, 0}, nullptr},
        {"order tasks only", TaskOrderTasks, {3, 0}, nullptr},
        {"order processor without download", TaskOrderProcessor, {3, 0}, nullptr},
        {"wait step", TaskWaitStep, {5}, "Run cancelled"},
        {"download and wait step", TaskDownload | TaskWaitStep, {1, 5}, "Site failed"},
        {"nothing", 0, {0}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        box.ResetContent();
        window.states.clear();
        fs::remove(ProgramFolder() + "/program.runs");
        fs::remove(ProgramFolder() + "/VQ_OrderProcessor.runs");
        const int task = AddTask(c.what, c.flags, "program <Site>");
        engine->RunNow(task);
        EXPECT_TRUE(engine->OwnsStopMutex()) << "owned while a run is in progress or the schedule paused";
        if (c.flags & TaskDownload) {
            // Timer 2 is set even though the import has already failed, but with a wait of 0, so
            // the run moves on at the next timer message.
            EXPECT_EQ(window.timers.at(CRunEngine::TimerDownloadEnd), 0u) << "no report on its way: no wait";
        }
        Drive();
        EXPECT_EQ(window.states, c.states);
        EXPECT_EQ(engine->IsBusy(), c.cancelled != nullptr);
        if (c.cancelled) {
            // RunNow during a run cancels that run instead of starting a second one. That is why
            // "Starting run with task '" is still expected once below.
            engine->RunNow(task);
            EXPECT_FALSE(engine->IsBusy());
            // The failed import decides the closing line: a wait step alone closes with "Run
            // cancelled", but after a download that failed the same cancel closes with "Site
            // failed".
            EXPECT_EQ(Count(c.cancelled), 1);
        }
        EXPECT_EQ(Count("Starting run with task '"), 1);
        EXPECT_EQ(Count("Downloading orders ...."), (c.flags & TaskDownload) ? 1 : 0);
        EXPECT_EQ(Count("Run Failed."), (c.flags & TaskDownload) ? 1 : 0) << AllLines();
        EXPECT_EQ(Count("Run completed successfully"), 0);
        EXPECT_EQ(vqtest::StandInRuns(ProgramFolder(), "program").size(), (c.flags & TaskExternal) ? 1u : 0u);
        if (c.flags & TaskExternal) {
            // The <Site> of the command line is replaced by the task's site, and "My Shop" arrives
            // as one argument in spite of its blank.
            EXPECT_EQ(vqtest::StandInRuns(ProgramFolder(), "program")[0],
                      (std::vector<std::string>{"My Shop"}));
        }
        // A downloading task whose import brought nothing does not start the order processor; one
        // without download starts it with an empty list.
        const bool processorRan = (c.flags & TaskOrderProcessor) && !(c.flags & TaskDownload);
        EXPECT_EQ(vqtest::StandInRuns(ProgramFolder(), "VQ_OrderProcessor").size(), processorRan ? 1u : 0u);
        if ((c.flags & TaskOrderProcessor) && (c.flags & TaskDownload)) {
            EXPECT_EQ(Count("Running Order Processor"), 2);
            EXPECT_EQ(Count("No orders to process"), 1);
        }
        EXPECT_TRUE(window.timers.empty()) << "the schedule is paused: no timer left after the run";
        EXPECT_TRUE(engine->OwnsStopMutex()) << "a paused schedule keeps the stop mutex after a run";
        // Each indent made during the run must have been taken back, on the failed and cancelled
        // paths too; a leftover would shift the lines of the following runs.
        EXPECT_EQ(g_Log.GetIndent(), 0) << AllLines();
    }
}

// A step whose program cannot be started fails the run instead of being passed over.
TEST_F(RunEngineTest, AProgramThatCannotStartFailsTheRun) {
    struct Case {
        DWORD flags;
        const char* unable;
    };
    for (const Case& c : {Case{TaskOrderProcessor, "Unable to run Order Processor"},
                          Case{TaskExternal, "Unable to run the program"}}) {
        SCOPED_TRACE(c.unable);
        box.ResetContent();
        engine->RunNow(AddTask("missing", c.flags, "missing-program <Site>"));
        Drive();
        // The run must come to its end and not stay in the program step, waiting on timer 5 for a
        // program that never began.
        EXPECT_FALSE(engine->IsBusy());
        EXPECT_EQ(Count(c.unable), 1) << AllLines();
        EXPECT_EQ(Count("Run Failed."), 1) << AllLines();
    }
}

TEST_F(RunEngineTest, APlannedTimeDuringARunIsDroppedWithItsTrace) {
    // The trace of the dropped timer is looked for in the log file, so logging to a file is
    // switched on and the log restarted to take the setting up.
    CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\Log", "Log to file", 1);
    g_Log.Restart();
    // Switches the schedule on, so that the end of the run has a next time to plan. With the
    // schedule paused there would be no timer and the mutex would be kept.
    options->m_nScheduleRuns = 1;
    const int task = AddTask("waits", TaskWaitStep);
    // A wait step holds the run in progress without any timer, which gives a fixed point at which
    // to deliver the planned time by hand.
    engine->RunNow(task);
    ASSERT_EQ(engine->GetRunState(), CRunEngine::WaitStep);
    engine->OnTimer(CRunEngine::TimerPlannedRun);
    EXPECT_EQ(engine->GetRunState(), CRunEngine::WaitStep) << "the run in progress goes on";
    EXPECT_EQ(Count("Starting run with task '"), 1);
    const std::string file = vqtest::ReadWholeFile(ProgramFolder() + "/QuarlLog.txt");
    EXPECT_NE(file.find("Start run failed because we are not waiting OR paused"), std::string::npos);
    EXPECT_NE(file.find("Killing Timer ID_UPLOAD_DOWNLOAD_TIMER"), std::string::npos);
    // The next plan is made at the run's end, and with the schedule on the mutex is let go.
    engine->RunDefault();
    // RunDefault has ended the waiting run. Unlike a run under a paused schedule, this one leaves
    // timer 3 set and gives up the stop mutex.
    EXPECT_FALSE(engine->IsBusy());
    EXPECT_TRUE(window.Has(CRunEngine::TimerPlannedRun));
    EXPECT_FALSE(engine->OwnsStopMutex());
    // The setting and the log outlast this test's engine, so both are put back.
    CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\Log", "Log to file", 0);
    g_Log.Restart();
}

// A schedule paused and started again keeps its wait between runs from the start on: the times
// that passed while it was paused are not run one after another at the short "due" wait.
TEST_F(RunEngineTest, PauseThenStartKeepsTheWaitBetweenRuns) {
    using std::chrono::milliseconds;
    using std::chrono::seconds;
    // A delay of 7 with unit 1 is a wait of 7 seconds, which the window sees as 7000 ms.
    options->m_nDelay = 7;
    options->m_nDelayUnit = 1;
    options->m_nScheduleRuns = 1;
    options->AddTask("every wait", TaskTimeMainInterval, 0, 0, 0, 0x7F, "", "", 10, "My Shop", "", "");
    clock->Set(2026, 12, 15, 22, 29, 0);
    engine->SetRunState(CRunEngine::Idle);
    // Timer 3 fires once its wait has passed; the task has no step, so its run ends at once.
    auto nextRun = [&]() -> UINT {
        // Returning 0 makes a missing plan show up as a wrong wait in the comparison, where at()
        // on the map would throw.
        if (!window.Has(CRunEngine::TimerPlannedRun))
            return 0;
        // Read before OnTimer, because that call runs the task and plans the next time, replacing
        // this wait.
        const UINT wait = window.timers.at(CRunEngine::TimerPlannedRun);
        clock->Advance(milliseconds(wait));
        engine->OnTimer(CRunEngine::TimerPlannedRun);
        return wait;
    };
    // The list is not cleared between the pauses, so the number of runs adds up: 2 before and 6
    // after each of three pauses make 24 starts in all.
    int runs = 0;
    // Shorter than the wait, a few waits, and five.
    for (int pause : {3, 20, 35}) {
        SCOPED_TRACE("paused for " + std::to_string(pause) + " s");
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(nextRun(), 7000u);
        runs += 2;
        // Pausing 2 s into a wait keeps the pause off the 7 s grid. With the pause itself, 5, 22
        // and 37 s go by since the last run, which is past none, three and five of the times that
        // would have come.
        clock->Advance(seconds(2));
        // The same call pauses and starts: here it takes the planned timer away, and after the
        // pause it plans a full new wait of 7000 ms.
        engine->StartPauseScheduler();
        EXPECT_FALSE(window.Has(CRunEngine::TimerPlannedRun));
        clock->Advance(seconds(pause));
        engine->StartPauseScheduler();
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(nextRun(), 7000u) << "run " << i << " after the start";
        runs += 6;
    }
    EXPECT_EQ(Count("Starting run with task 'every wait'"), runs);
}

// Entries of a task every 7 s that pass while nothing can run them (a long run, a machine asleep)
// are made up by one run at once; the next run comes at the first entry still ahead, with no burst
// of runs 3 s apart in between.
TEST_F(RunEngineTest, EntriesMissedMeanwhileAreMadeUpByOneRun) {
    using std::chrono::milliseconds;
    using std::chrono::seconds;
    options->m_nDelay = 7;
    options->m_nDelayUnit = 1;
    options->m_nScheduleRuns = 1;
    // The import is the run's long step: the fake clock moves on while it "works".
    options->AddTask("every wait", TaskTimeMainInterval, TaskDownload, 0, 0, 0x7F, "", "", 10, "My Shop", "",
                     "Orders [Native File]");
    // Declared outside the handler so that a case can set it just before its first run. It holds a
    // value for one long step at most.
    std::optional<seconds> runTakes;
    // The first call of a run, with started true, moves the clock on and then clears runTakes. The
    // runs after it in the same case therefore take no time, and their waits show the plan alone.
    window.onLongStep = [&](bool started) {
        if (started && runTakes)
            clock->Advance(*runTakes);
        runTakes.reset();
    };
    struct Case {
        const char* what;
        int runSeconds;               // how long the import takes
        int lateSeconds;              // how late the planned time is seen (a machine asleep)
        std::vector<UINT> waitsAfter; // the waits planned after that run, each run taking no time
    };
    // Seconds are counted from noon, with entries at 7, 14, 21 and so on. A run of 10 s started at
    // 7 ends at 17 and has passed 14, so one run follows at the short wait of 3 s, at 20. The next
    // entry is 21, which leaves 1000 ms, and then the normal 7000. With 40 s the run ends at 47,
    // the run that makes up comes at 50, and 56 is 6000 ms away.
    const Case cases[] = {
        {"a run within its 7 s", 3, 0, {4000, 7000}},
        {"a run over one later entry", 10, 0, {CScheduleOptions::DueWaitMs, 1000, 7000}},
        {"a run over five later entries", 40, 0, {CScheduleOptions::DueWaitMs, 6000, 7000}},
        {"a run over 40 entries", 283, 0, {CScheduleOptions::DueWaitMs, 1000, 7000}},
        {"asleep over eight entries", 0, 60, {3000, 7000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The clock goes back to noon for each case, so the plan of the case before must be
        // dropped before Idle makes a new one. The first entry is then 7 s ahead, as the check
        // below confirms.
        clock->Set(2026, 12, 15, 12, 0, 0);
        options->ResetPlan();
        engine->SetRunState(CRunEngine::Idle);
        box.ResetContent();
        ASSERT_EQ(window.timers.at(CRunEngine::TimerPlannedRun), 7000u);
        // Moves past the planned time by the lateness. In the last case the timer is seen at 67
        // instead of 7: that run itself makes up for the entries up to 63, so the next wait is the
        // 3000 ms to 70, without a short wait in between.
        clock->Advance(seconds(7 + c.lateSeconds));
        runTakes = seconds(c.runSeconds);
        engine->OnTimer(CRunEngine::TimerPlannedRun);
        // The download leaves timer 2 set, and the run has to be driven to its end before the next
        // time is planned.
        Drive();
        ASSERT_FALSE(engine->IsBusy());
        std::vector<UINT> waits;
        for (size_t i = 0; i < c.waitsAfter.size(); ++i) {
            const UINT wait = window.timers.at(CRunEngine::TimerPlannedRun);
            waits.push_back(wait);
            clock->Advance(milliseconds(wait));
            engine->OnTimer(CRunEngine::TimerPlannedRun);
            Drive();
        }
        EXPECT_EQ(waits, c.waitsAfter);
        // One start for the first run and one for each wait, so three waits mean four starts.
        // Running the 40 missed entries one by one would give far more short waits than are
        // listed.
        EXPECT_EQ(Count("Starting run with task 'every wait'"), static_cast<int>(c.waitsAfter.size()) + 1);
    }
}

// A report file lying in the program folder has a file beside it that names its owner, the site on
// the first line and the import type on the second. Both must match the task: one of them alone is
// not enough, as the first two cases show.
TEST_F(RunEngineTest, AWaitingReportIsImportedOnlyForItsOwnSiteAndType) {
    struct Case {
        const char* owner;
        bool imported;
    };
    const Case cases[] = {
        {"Other Shop\nOrders [Native File]\n", false},
        {"My Shop\nOther [Native File]\n", false},
        {"My Shop\nOrders [Native File]\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.owner);
        box.ResetContent();
        vqtest::WriteWholeFile(ProgramFolder() + "/AmazonOrdersSC.txt", "order-id\tpurchase-date\r\n");
        vqtest::WriteWholeFile(ProgramFolder() + "/AmazonOrdersSC.owner", c.owner);
        // The task is for "My Shop" with the default type in each case, so only the owner file
        // differs. The name is picked from the owner's first letter and just tells the tasks
        // apart.
        engine->RunNow(AddTask(c.imported          ? "own report"
                               : c.owner[0] == 'O' ? "other site"
                                                   : "other type",
                               TaskDownload));
        Drive();
        EXPECT_FALSE(engine->IsBusy());
        EXPECT_EQ(
            Count("AmazonSC: Importing orders (from orders file " + ProgramFolder() + "/AmazonOrdersSC.txt)"),
            c.imported ? 1 : 0);
        // A report of another owner is not passed over silently: the run says that it leaves the
        // file, so a person can see why nothing was imported.
        EXPECT_EQ(Count("is left for its own run"), c.imported ? 0 : 1);
        if (!c.imported) {
            EXPECT_TRUE(fs::exists(ProgramFolder() + "/AmazonOrdersSC.txt")) << "another's report stays";
        }
    }
}

// Whole runs importing a native file from an FTP server into the site, judged at their end.
class RunEngineFtpTest : public RunEngineTest {
protected:
    // A skip here ends the test before its body, while TearDown still runs; the server pointers
    // then stay null. The folders are made before the servers that use them, and the mail setup is
    // stored last because the port is known only once the SMTP server runs.
    void SetUp() override {
        RunEngineTest::SetUp();
        if (!vqtest::LoopbackServer::FtpAvailable() || !vqtest::LoopbackServer::SmtpAvailable())
            GTEST_SKIP() << "pyftpdlib or aiosmtpd is not installed";
        fs::create_directories(Path("root/in"));
        fs::create_directories(Path("mail"));
        ftp = vqtest::StartFtpServer(Path("root"), Path("ftp.log"));
        vqtest::SmtpServerOptions smtpOptions;
        smtpOptions.mailFolder = Path("mail");
        smtp = vqtest::StartSmtpServer(smtpOptions);
        vqtest::StoreLocalSmtpSetup(smtp->Port(), {.callerId = RegKeyUtilities, .timeoutSeconds = 5});
        // Switches the new-order sound on; the tests below expect a play after each run that
        // brought new orders.
        CRegistryKey().WriteLong(RegKeyOrderProcessing, CScheduleOptions::SettingsSubkey, "PlaySound", 1);
    }
    // The import type of the task, stored as the scheduler's controller loads it.
    void StoreFtpType(const char* password) {
        // The record holds the password in its scrambled form, so the plain text is never written
        // into it.
        CString scrambled;
        ScrambleTextReversed(password, scrambled);
        CString record;
        record.Format("#[1][127.0.0.1][1][orders][%s][20][%d][/in/*.csv]", scrambled.GetString(),
                      ftp->Port());
        CImportOrdersDlg controller(false, nullptr, "My Shop", true, false, CString(ProgramFolder().c_str()));
        // Looks the type up under its full name, "Remote [FTP Native]", although it is added as
        // "Remote" with type number 6. Tasks use the full name as well. Removing an existing one
        // lets a test call this repeatedly, for example to swap the right password for a wrong
        // one.
        const int existing = controller.FindImportType("Remote [FTP Native]");
        if (existing >= 0)
            controller.DeleteImportType(existing);
        ASSERT_GE(controller.AddImportType(6, "Remote", record, false), 0);
        ASSERT_TRUE(controller.SaveImportTypes());
    }
    std::vector<std::string> Mails() const { return vqtest::ListTree(Path("mail")); }
    // The subject of a delivered message, its header unfolded.
    std::string Subject(const std::string& file) const {
        std::string text = vqtest::ReadWholeFile(Path("mail/" + file));
        // A long header line is folded: a line break followed by a blank. Replacing the break and
        // the blank with one blank joins it again, first for CRLF and then for a bare LF.
        // Otherwise the subject would be cut at its first line.
        for (size_t at; (at = text.find("\r\n ")) != std::string::npos;)
            text.replace(at, 3, " ");
        for (size_t at; (at = text.find("\n ")) != std::string::npos;)
            text.replace(at, 2, " ");
        const size_t start = text.find("Subject: ");
        if (start == std::string::npos)
            return "";
        // 9 is the length of "Subject: ". The end is searched from the header's start, so that
        // length comes off the count as well.
        return text.substr(start + 9, text.find_first_of("\r\n", start) - start - 9);
    }

    std::unique_ptr<vqtest::LoopbackServer> ftp;
    std::unique_ptr<vqtest::LoopbackServer> smtp;
};

// A sound that cannot be played is said in the run log once, not after every run with new orders.
TEST_F(RunEngineFtpTest, ASoundThatCannotBePlayedIsSaidOnce) {
    // Makes the fake window report that the sound did not play. The list is not cleared between
    // the two runs, so the single line expected at the end covers both.
    window.soundPlays = false;
    StoreFtpType("secret");
    const int task = AddTask("orders", TaskDownload, "", "Remote [FTP Native]");
    // Two different order IDs, so that the second run also finds an order not yet stored and tries
    // the sound again.
    for (const char* id : {"S1", "S2"}) {
        SCOPED_TRACE(id);
        vqtest::WriteWholeFile(Path("root/in/orders.csv"),
                               "Order ID,Invoice Customer,Invoice Address line 1,Invoice Postcode,SKU,Item "
                               "title,Item quantity,Item price\r\n" +
                                   std::string(id) +
                                   ",Alice Smith,1 High St,AB1 2CD,SKU-1,Widget,1,10.00\r\n");
        engine->RunNow(task);
        Drive();
        ASSERT_FALSE(engine->IsBusy()) << AllLines();
    }
    EXPECT_EQ(window.sounds.size(), 2u) << "tried after each run with new orders";
    EXPECT_EQ(Count("The new-order sound " + ProgramFolder() +
                    "/neworder.wav could not be played: there is no such file"),
              1)
        << AllLines();
}

// Cancel Run inside the import, which holds the thread: the run's cancel reaches the import between
// two orders, the run ends "Run cancelled" with no failure, the file stays on the server, and the
// next run stores exactly the orders left. Every order of the file ends up stored once, with all
// its lines; none stands half written.
TEST_F(RunEngineFtpTest, ACancelInsideTheImportStopsBetweenOrdersAndTheNextRunStoresTheRest) {
    constexpr long kOrders = 30;
    StoreFtpType("secret");
    const int task = AddTask("orders", TaskDownload, "", "Remote [FTP Native]");
    struct Case {
        long first;       // the file's first order number
        int cancelAt;     // the look between orders at which Cancel Run is clicked
        bool stopsImport; // false: the import was over, only the run is cancelled
    };
    // A click at look 1 comes before the first order and stores none, and one at look 12 leaves 11
    // orders stored. Look 1000 is never reached with 30 orders, so the third case cancels after
    // the import instead. The numbers start 1000 apart, which keeps the cases from meeting each
    // other's orders.
    const Case cases[] = {{1001, 1, true}, {2001, 12, true}, {3001, 1000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        box.ResetContent();
        {
            // The stream has a block of its own so that the file is closed, and so written out in
            // full, before the import fetches it.
            std::ofstream out(Path("root/in/orders.csv"), std::ios::binary);
            WriteSampleOrderFile(out, kOrders, c.first);
        }
        // The import's looks between orders let the window answer; the person clicks at one of them.
        int looks = 0;
        {
            // In force for this run alone: the block ends before the follow-up run, which must not
            // be clicked at again.
            afx::ScopedWhileWaiting answering([&] {
                // The counter starts once the log says that the lines are being checked, because
                // the looks before that are not between orders. The ++ stands behind the && for
                // that reason; the equality makes the click come once.
                if (Count("Checking each line conforms to format found") > 0 && ++looks == c.cancelAt)
                    engine->RunNow(task);
            });
            // The import runs inside this call, so the click comes while it is still on the stack.
            // When it returns after a full import, the run still waits for timer 2, and the next
            // RunNow can cancel it there.
            engine->RunNow(task);
            // After the import, before the run's end.
            if (!c.stopsImport)
                engine->RunNow(task);
            Drive();
        }
        ASSERT_FALSE(engine->IsBusy());
        EXPECT_EQ(Count("Run cancelled"), 1) << AllLines();
        EXPECT_EQ(Count("Run Failed."), 0) << AllLines();
        EXPECT_EQ(Count("The import stopped before order"), c.stopsImport ? 1 : 0) << AllLines();
        // The range is compared as text, which works because all the numbers have four digits: for
        // the first case it goes from VQ-1001 up to but not including VQ-1031.
        const CString from(("VQ-" + std::to_string(c.first)).c_str());
        const CString to(("VQ-" + std::to_string(c.first + kOrders)).c_str());
        const CString stored =
            Value("SELECT COUNT(*) FROM TOrder WHERE sOrderID >= '" + from + "' AND sOrderID < '" + to + "'");
        if (c.stopsImport) {
            // The look comes before an order is stored, so the order at which the click fell is
            // itself not stored: look 12 gives 11.
            EXPECT_EQ(stored, CString(std::to_string(c.cancelAt - 1).c_str()))
                << "the orders before the click";
            EXPECT_TRUE(fs::exists(Path("root/in/orders.csv"))) << "the file stays for the next run";
            // Cleared so that the success counted below belongs to the second run. That run reads
            // the same file again, including the orders already stored.
            box.ResetContent();
            engine->RunNow(task);
            Drive();
            EXPECT_EQ(Count("Run completed successfully"), 1) << AllLines();
        }
        for (long number = c.first; number < c.first + kOrders; ++number) {
            const CString id(("VQ-" + std::to_string(number)).c_str());
            EXPECT_EQ(Value("SELECT COUNT(*) FROM TOrder WHERE sOrderID = '" + id + "'"), "1") << number;
            // The sample order is built again from its number and its place in the file, which
            // gives the number of lines it was written with. Comparing the lines as well as the
            // order finds one that was stored only in part.
            EXPECT_EQ(Value("SELECT COUNT(*) FROM TOrderLine WHERE nOrderSeq = (SELECT nOrderSeq FROM TOrder "
                            "WHERE sOrderID = '" +
                            id + "')"),
                      CString(std::to_string(MakeSampleOrder(number, number - c.first).lines.size()).c_str()))
                << number;
        }
    }
}

TEST_F(RunEngineFtpTest, RunsAreJudgedByTheirLines) {
    struct Case {
        const char* what;
        bool goodPassword;
        bool cancel; // before timer 2 moves the run on
        DWORD email;
        const char* closing; // nullptr: none
        bool sent;
        const char* subjectStart;
        bool newOrders;
    };
    // A wrong password stands for a failed import. A failed run that goes to its end has none of
    // the three closing lines; cancelled, it closes with "Site failed". A mail on new orders is
    // not sent for a failed run that brought none, even though it failed.
    const Case cases[] = {
        {"orders, mail on new orders", true, false, TaskEmailOnOrders, "Run completed successfully", true,
         "Results from", true},
        {"failed, mail on errors", false, false, TaskEmailOnErrors, nullptr, true, "Error! Results from",
         false},
        {"failed, mail on new orders", false, false, TaskEmailOnOrders, nullptr, false, "", false},
        {"orders, cancelled, mail always", true, true, TaskEmailAlways, "Run cancelled", true, "Results from",
         true},
        {"failed, cancelled, mail always", false, true, TaskEmailAlways, "Site failed", true,
         "Error! Results from", false},
        {"orders, no mail conditions", true, false, 0, "Run completed successfully", false, "", true},
    };
    int order = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        box.ResetContent();
        window.sounds.clear();
        window.notices.clear();
        const size_t mailsBefore = Mails().size();
        // A fresh ID, J1, J2 and so on, ties the stored order to this case. The failed cases
        // expect 0 for theirs, whatever the cases before have stored.
        const std::string id = "J" + std::to_string(++order);
        vqtest::WriteWholeFile(Path("root/in/orders.csv"),
                               "Order ID,Invoice Customer,Invoice Address line 1,Invoice Postcode,SKU,Item "
                               "title,Item quantity,Item price\r\n" +
                                   id + ",Alice Smith,1 High St,AB1 2CD,SKU-1,Widget,1,10.00\r\n");
        StoreFtpType(c.goodPassword ? "secret" : "wrong");
        // The window hears of the import as a long step, and the import's lines come inside it.
        std::vector<int> linesAtStep;
        window.longSteps.clear();
        // Notes how many lines the list holds at the start and at the end of the step. More at the
        // end proves that the import wrote its lines between the two calls.
        window.onLongStep = [&](bool) { linesAtStep.push_back(box.GetCount()); };
        engine->RunNow(AddTask(c.what, TaskDownload | c.email, "", "Remote [FTP Native]"));
        // RunNow comes back with the import done but the state still Downloading: judging, mailing
        // and closing wait for timer 2. This is the gap in which the cancelled cases cancel.
        ASSERT_EQ(engine->GetRunState(), CRunEngine::Downloading);
        ASSERT_EQ(window.longSteps, (std::vector<bool>{true, false}));
        EXPECT_LT(linesAtStep[0], linesAtStep[1]);
        ASSERT_TRUE(window.Has(CRunEngine::TimerDownloadEnd)) << "timer 2 runs after a failed download too";
        // While a run is in progress the task number does not matter, so 0 cancels it. The call
        // ends the run by itself, without Drive.
        if (c.cancel)
            engine->RunNow(0);
        else
            Drive();
        ASSERT_FALSE(engine->IsBusy()) << AllLines();
        EXPECT_FALSE(window.Has(CRunEngine::TimerDownloadEnd));
        EXPECT_EQ(window.depth, 0) << "every long step ended";
        // The handler refers to linesAtStep, which goes away at the end of this pass.
        window.onLongStep = nullptr;

        EXPECT_EQ(Value(("SELECT COUNT(*) FROM TOrder WHERE sSalesNum = '" + id + "'").c_str()),
                  c.goodPassword ? "1" : "0");
        // Checks all three closing lines, so the expected one must be there once and the other two
        // not at all.
        for (const char* line : {"Run completed successfully", "Run cancelled", "Site failed"})
            EXPECT_EQ(Count(line), c.closing && std::string(line) == c.closing ? 1 : 0) << line;
        EXPECT_EQ(Count("Checking for information to email"), c.email ? 1 : 0);
        EXPECT_EQ(Count("Information found to send"), c.sent ? 1 : 0);
        EXPECT_EQ(window.notices.size(), c.newOrders ? 1u : 0u);
        if (c.newOrders) {
            EXPECT_EQ(window.notices[0], (std::vector<std::string>{"My Shop"}));
            ASSERT_EQ(window.sounds.size(), 1u);
            EXPECT_EQ(window.sounds[0], ProgramFolder() + "/neworder.wav");
        } else {
            EXPECT_TRUE(window.sounds.empty());
        }

        const std::vector<std::string> mails = Mails();
        // The number of files in the mail folder shows that nothing was sent; there is no subject
        // or body to look at.
        if (!c.sent) {
            EXPECT_EQ(mails.size(), mailsBefore);
            continue;
        }
        ASSERT_GT(mails.size(), mailsBefore) << AllLines();
        // A delivered mail leaves two files, an .eml and an .env, and they are numbered from 1.
        // With 4 files there before, two mails have come, so this one is 3.eml.
        const std::string mail = std::to_string((mailsBefore / 2) + 1) + ".eml";
        const std::string subject = Subject(mail);
        EXPECT_EQ(subject, std::string(c.subjectStart) + " Automation run at 2026/12/15 09:00" +
                               (c.newOrders ? " (New Orders)" : ""));
        const std::string body = vqtest::ReadWholeFile(Path("mail/" + mail));
        EXPECT_NE(body.find("Starting run with task '"), std::string::npos);
        if (c.closing) {
            EXPECT_NE(body.find(c.closing), std::string::npos) << "the closing line ends the mailed text";
        }
        // The mailed text stops before the engine's own lines about mailing, which do appear in
        // the run log.
        EXPECT_EQ(body.find("Checking for information to email"), std::string::npos);
    }
}

// These are static functions, so neither the fixture nor an engine is needed. The cases show that
// the conditions are separate: new orders do not send a mail meant for errors, and a failure does
// not send one meant for new orders.
TEST(RunEngineJudgement, SubjectAndSendingFollowTheConditions) {
    struct Case {
        DWORD conditions;
        bool failed;
        bool newOrders;
        bool send;
    };
    const Case cases[] = {
        {0, true, true, false},
        {TaskEmailAlways, false, false, true},
        {TaskEmailOnErrors, false, true, false},
        {TaskEmailOnErrors, true, false, true},
        {TaskEmailOnOrders, true, false, false},
        {TaskEmailOnOrders, false, true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CRunEngine::ShouldSendResults(c.conditions, c.failed, c.newOrders), c.send)
            << c.conditions << c.failed << c.newOrders;
    // Shop A is named twice and once in the middle of a line. The result holds each site once, in
    // the order in which it first appears.
    const CString text =
        "a There are orders to Process for [Shop A]\r\nb\r\n"
        "There are orders to Process for [Shop B]\r\nThere are orders to Process for [Shop A]\r\n";
    const CStringArray sites = CRunEngine::SitesWithNewOrders(text);
    ASSERT_EQ(sites.GetSize(), 2);
    EXPECT_EQ(sites[0], "Shop A");
    EXPECT_EQ(sites[1], "Shop B");
    // The mark of a failure is the exact text "Run Failed." anywhere in a line. "Run failed", with
    // a small f and no full stop, does not count.
    EXPECT_TRUE(CRunEngine::RunFailed("x AmazonSC: Amazon logon error. Run Failed.\r\n"));
    EXPECT_FALSE(CRunEngine::RunFailed("Run failed\r\n"));
}

// The results mail of tasks that download nothing: the run's text is its heading. The mail setup
// has a login, whose password must never reach a kept mail.
constexpr const char* kSmtpUser = "mailer";
constexpr const char* kSmtpPassword = "Sm7p-Pa55";

// One run of the task in a program of its own, killed as soon as the run has ended, or, with
// "while writing lines", while the import step's lines come.
VQ_CHILD(results_run_then_killed) {
    // A separate process shares nothing with the test in memory, so it builds its own log list,
    // options and engine. The task is known to it only because the test saved its options first
    // and passed the task's number.
    CMemoryListBox box;
    CLogFile::ScopedListBox toBox(g_Log, &box);
    CLogFile::ScopedSilent silent(g_Log);
    CScheduleOptions options;
    FakeWindow window;
    // The first argument is the task's number; the second is optional and chooses the kill inside
    // the import step.
    if (args.size() > 1 && args[1] == "while writing lines") {
        window.onLongStep = [](bool started) {
            if (!started)
                return;
            g_Log.AddLine("There are orders to Process for [Killed Shop]");
            g_Log.AddLine("Line written just before the kill");
            // SIGKILL cannot be caught, so no destructor runs and no buffer is written out. What
            // the next run finds is what was already on disk at this point.
            raise(SIGKILL);
        };
    }
    CRunEngine engine(options, window);
    engine.RunNow(std::stoi(args.at(0)));
    // The child has nothing that delivers timers, so the run must end within RunNow. Otherwise it
    // exits with 1, which the test tells apart from a death by signal.
    if (engine.IsBusy())
        return 1;
    raise(SIGKILL);
    return 2;
}

class RunEngineMailTest : public RunEngineTest {
protected:
    // Starts no server: each test chooses with ServerUp or ServerDown whether the mail setup leads
    // anywhere.
    void SetUp() override {
        RunEngineTest::SetUp();
        if (!vqtest::LoopbackServer::SmtpAvailable())
            GTEST_SKIP() << "aiosmtpd is not installed";
        fs::create_directories(Path("mail"));
    }
    vqtest::SmtpServerOptions Options() const {
        vqtest::SmtpServerOptions options;
        options.mailFolder = Path("mail");
        options.user = kSmtpUser;
        options.password = kSmtpPassword;
        return options;
    }
    // The setup names the port, so it is stored again after each server start; an old one would
    // point to a server that has gone.
    void StoreSetup(int port) {
        ASSERT_TRUE(vqtest::StoreLocalSmtpSetup(
            port, {.callerId = RegKeyUtilities, .user = kSmtpUser, .password = kSmtpPassword}));
    }
    void ServerUp() {
        smtp = vqtest::StartSmtpServer(Options());
        StoreSetup(smtp->Port());
    }
    // The setup points at a port nobody listens on any more.
    int ServerDown() {
        // The running server goes first. The second one lives only until the end of its statement,
        // long enough to give a port, and connections to that port are then refused.
        smtp.reset();
        const int port = vqtest::StartSmtpServer(Options())->Port();
        StoreSetup(port);
        return port;
    }
    // Clears the list first, so counts after this call cover one run. The clock moves a minute on
    // afterwards, which gives the next run a subject of its own: 09:00, then 09:01.
    void Run(int task) {
        box.ResetContent();
        engine->RunNow(task);
        Drive();
        ASSERT_FALSE(engine->IsBusy());
        clock->Advance(std::chrono::minutes(1));
    }
    std::string KeptFolder() const { return ProgramFolder() + "/Unsent mail"; }
    std::string RunLinesFolder() const { return ProgramFolder() + "/Run lines"; }
    // The folder may not exist when nothing was ever written there; that counts as empty.
    std::vector<std::string> RunLinesLeft() const {
        return fs::exists(RunLinesFolder()) ? vqtest::ListTree(RunLinesFolder()) : std::vector<std::string>();
    }
    // The delivered mail with the subject, its text as the reader gets it (soft line breaks of
    // quoted-printable joined again).
    std::string DeliveredText(const std::string& subjectStart) const {
        // Goes through the mails from 1 up to the first number without an .env file, so it relies
        // on numbering without gaps. The first mail whose subject starts as asked is returned, and
        // an empty text means there is none.
        for (int n = 1; fs::exists(Path("mail/" + std::to_string(n) + ".env")); ++n) {
            std::string mail = vqtest::ReadWholeFile(Path("mail/" + std::to_string(n) + ".eml"));
            if (mail.find("Subject: " + subjectStart) == std::string::npos)
                continue;
            // An equals sign at the end of a line is a break that quoted-printable adds and the
            // reader never sees. Taking it out lets a test search for a long line as one piece.
            for (size_t at; (at = mail.find("=\r\n")) != std::string::npos;)
                mail.erase(at, 3);
            return mail;
        }
        return "";
    }
    std::vector<std::string> Kept() const {
        return fs::exists(KeptFolder()) ? vqtest::ListTree(KeptFolder()) : std::vector<std::string>();
    }
    // The subjects of the delivered mails, in the order they came.
    std::vector<std::string> Delivered() const {
        std::vector<std::string> subjects;
        for (int n = 1; fs::exists(Path("mail/" + std::to_string(n) + ".env")); ++n) {
            const std::string mail = vqtest::ReadWholeFile(Path("mail/" + std::to_string(n) + ".eml"));
            const size_t start = mail.find("Subject: ") + 9;
            subjects.push_back(mail.substr(start, mail.find_first_of("\r\n", start) - start));
        }
        // Sorted as text, so a comparison does not depend on whether a kept mail or the run's own
        // goes first. With the same beginning, the times in the subjects put earlier runs in
        // front.
        std::sort(subjects.begin(), subjects.end());
        return subjects;
    }
    void ExpectNoPassword(const std::string& text) const {
        EXPECT_EQ(text.find(kSmtpPassword), std::string::npos);
    }

    std::unique_ptr<vqtest::LoopbackServer> smtp;
};

TEST_F(RunEngineMailTest, AResultsMailThatCannotBeSentIsKeptUntilARunFindsTheServer) {
    const int task = AddTask("mail", TaskEmailAlways);
    // The port is part of the line the run writes, so it is taken from the server that has just
    // gone.
    const std::string port = std::to_string(ServerDown());
    const std::string notSent =
        "Results email not sent: the connection to the mail server 127.0.0.1:" + port +
        " was refused. It is kept in \"Unsent mail\" and sent with the "
        "next run.";
    Run(task);
    EXPECT_EQ(Count(notSent), 1) << AllLines();
    EXPECT_EQ(Count("refused"), 1) << "one line says why, once" << AllLines();
    EXPECT_EQ(Count("Warning"), 0) << AllLines();
    ASSERT_EQ(Kept().size(), 1u);
    const std::string kept = vqtest::ReadWholeFile(KeptFolder() + "/" + Kept()[0]);
    // A kept mail begins with its receiver and its subject, then an empty line and the text. The
    // subject keeps the time of the run that made it, even when it is sent later.
    EXPECT_TRUE(kept.starts_with("To: owner@example.com\r\n"
                                 "Subject: Results from Automation run at 2026/12/15 09:00\r\n\r\n"))
        << kept;
    EXPECT_NE(kept.find("Starting run with task 'mail'"), std::string::npos) << kept;
    ExpectNoPassword(kept);

    // Down again: the new mail joins the kept one, which is still there.
    Run(task);
    // The list was cleared for this run, so the line is about the new mail; the one kept before is
    // reported by a line of its own.
    EXPECT_EQ(Count(notSent), 1) << AllLines();
    EXPECT_EQ(Count("1 results email(s) of earlier runs stay kept for the next run too."), 1) << AllLines();
    EXPECT_EQ(Kept().size(), 2u);

    ServerUp();
    Run(task);
    // The third run sends three mails: its own from 09:02 and the two kept from 09:00 and 09:01.
    // Two lines are expected about earlier runs, as its own mail is not one of them.
    EXPECT_EQ(Delivered(), (std::vector<std::string>{"Results from Automation run at 2026/12/15 09:00",
                                                     "Results from Automation run at 2026/12/15 09:01",
                                                     "Results from Automation run at 2026/12/15 09:02"}));
    EXPECT_EQ(Count("Results email of an earlier run sent: "), 2) << AllLines();
    EXPECT_EQ(Count("not sent"), 0) << AllLines();
    EXPECT_TRUE(Kept().empty());
    ExpectNoPassword(AllLines());
    ExpectNoPassword(vqtest::ReadWholeFile(ProgramFolder() + "/QuarlLog.txt"));
}

TEST_F(RunEngineMailTest, MailKeptByARunWhoseProgramWasKilledGoesWithTheNextRun) {
    const int task = AddTask("mail", TaskEmailAlways);
    // The child reads its tasks from the stored settings, so the task must be saved before the
    // child starts.
    options->Save();
    ServerDown();
    // The run of another program, which must not wait for this one's busy signal.
    engine.reset();
    const pid_t child = vqtest::StartChild("results_run_then_killed", {std::to_string(task)});
    int status = 0;
    // Waiting for the child makes sure that its files are final before they are read. The check
    // that follows asks for a death by SIGKILL, since a normal exit would mean that its run did
    // not end as intended.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "exit " << WEXITSTATUS(status);
    engine.emplace(*options, window);
    ASSERT_EQ(Kept().size(), 1u);

    ServerUp();
    Run(task);
    // Two mails: the one the killed program had kept and the one of this run.
    EXPECT_EQ(Delivered().size(), 2u) << AllLines();
    EXPECT_EQ(Count("Results email of an earlier run sent: Results from Automation run at "), 1)
        << AllLines();
    EXPECT_TRUE(Kept().empty());
}

TEST_F(RunEngineMailTest, KeptMailGoesAtTheEndOfARunThatHasNoMailOfItsOwn) {
    ServerDown();
    Run(AddTask("mail", TaskEmailAlways));
    ASSERT_EQ(Kept().size(), 1u);
    ServerUp();
    // A task without mail conditions never looks for something to mail, yet the end of its run
    // still sends what was kept.
    Run(AddTask("quiet", 0));
    EXPECT_EQ(Count("Checking for information to email"), 0);
    EXPECT_EQ(Delivered().size(), 1u) << AllLines();
    EXPECT_TRUE(Kept().empty());
}

// A settings file saved in one home and restored into another brings the mail server with its
// login and the task with it: the new home's first run mails its results through that server.
TEST_F(RunEngineMailTest, AResultsMailGoesOutFromAHomeTheSettingsFileWasRestoredInto) {
    ServerUp();
    const int task = AddTask("mail", TaskEmailAlways);
    // The task has to be in the stored settings before the file is saved from them.
    options->Save();
    CString error;
    const CString file = Path("shop.zvs").c_str();
    ASSERT_TRUE(CSavedSettingsFile::Save(file, error)) << error.str();

    vqtest::ScopedEnv home;
    // From here on the settings are looked up in a second, still empty home. The next check proves
    // it: the mail setup there is the default type and not the SMTP server stored before.
    home.Set("XDG_CONFIG_HOME", Path("second-home/.config"));
    ASSERT_EQ(CEmailSetup(RegKeyUtilities, "", false).m_nEmailType, CEmailSetup::kMapi);
    ASSERT_TRUE(CSavedSettingsFile::Restore(file, error)) << error.str();
    // The engine goes before the options it uses are replaced. The new options then read the
    // restored settings, and the task's number from the first home is still good there.
    engine.reset();
    options.emplace();
    engine.emplace(*options, window);
    Run(task);
    EXPECT_EQ(Delivered(), std::vector<std::string>{"Results from Automation run at 2026/12/15 09:00"})
        << AllLines();
    EXPECT_EQ(Count("sendmail"), 0) << AllLines();
}

TEST_F(RunEngineMailTest, TheResultsMailHoldsEveryLineOfARunLongerThanTheListKeeps) {
    ServerUp();
    // A limit of 20 lines against more than 300 written means that the list alone could not supply
    // the mail's text. The log is global, so the old limit is kept and put back after the run.
    const int previousLimit = g_Log.SetListLimit(20);
    bool written = false;
    window.onLongStep = [&](bool started) {
        // The step calls this at its start and at its end; the flag makes sure that the lines are
        // written once.
        if (!started || written)
            return;
        written = true;
        for (int i = 1; i <= 300; ++i)
            g_Log.AddLine("Order line " + std::to_string(i) + " of the run");
        g_Log.AddLine("There are orders to Process for [Shop A]");
        g_Log.AddLine("There are orders to Process for [Shop B]");
        // Shop A comes a second time so that the notice can be checked to name it once.
        g_Log.AddLine("There are orders to Process for [Shop A]");
        // The mail's own line rules: a leading dot is doubled on the wire, a line past SMTP's limit
        // makes the text quoted-printable.
        g_Log.AddLine(".a line that starts with a dot", true);
        // A line of SMTP text may have 998 characters before its CRLF, so 999 is the shortest that
        // is too long.
        g_Log.AddLine(std::string(999, 'x'));
        // This one line makes the run count as failed, which gives the subject its "Error!" and
        // leaves out the closing line.
        g_Log.AddLine("AmazonSC: Amazon logon error. Run Failed.");
        g_Log.AddLine("Last line of the import");
    };
    Run(AddTask("long", TaskDownload | TaskEmailAlways));
    g_Log.SetListLimit(previousLimit);
    window.onLongStep = nullptr;
    EXPECT_LE(box.GetCount(), 20) << "the list itself keeps only its limit";

    ASSERT_EQ(window.notices.size(), 1u) << "judged from the lines on disk";
    EXPECT_EQ(window.notices[0], (std::vector<std::string>{"Shop A", "Shop B"}));
    const std::vector<std::string> delivered = Delivered();
    ASSERT_EQ(delivered.size(), 1u) << AllLines();
    EXPECT_EQ(delivered[0], "Error! Results from Automation run at 2026/12/15 09:00 (New Orders)");
    const std::string mail = DeliveredText("Error! Results");
    EXPECT_NE(mail.find("Content-Transfer-Encoding: quoted-printable"), std::string::npos);
    // The text begins after the first empty line, which ends the headers; 4 is the length of the
    // two line breaks.
    const std::string body = mail.substr(mail.find("\r\n\r\n") + 4);
    EXPECT_TRUE(body.find("Starting run with task 'long'") < body.find("Order line 1 of the run"));
    size_t at = 0;
    for (int i = 1; i <= 300; ++i) {
        const std::string line = "Order line " + std::to_string(i) + " of the run\r\n";
        // Each search starts behind the line found before, so a line that is missing or out of
        // order fails the check.
        const size_t found = body.find(line, at);
        ASSERT_NE(found, std::string::npos) << "every line, in order: " << line;
        at = found + line.size();
    }
    // The doubled dot of the wire must have become a single one again by the time the mail is
    // read.
    EXPECT_NE(body.find("\r\n.a line that starts with a dot\r\n"), std::string::npos);
    EXPECT_NE(body.find(std::string(999, 'x') + "\r\n"), std::string::npos);
    EXPECT_NE(body.find("Last line of the import"), std::string::npos);
    EXPECT_EQ(body.find("Run completed successfully"), std::string::npos)
        << "a failed run has no closing line";
    EXPECT_EQ(body.find("Checking for information to email"), std::string::npos);
    EXPECT_TRUE(RunLinesLeft().empty()) << "the run's lines file goes with the run";
    EXPECT_TRUE(Kept().empty());
}

// A child is killed inside its import step, and the run after it finds the lines left on disk.
// Such a run counts as failed, so it is mailed under the task's own conditions: always, on new
// orders and on errors lead to a mail, and no conditions lead to none. With the server down the
// mail is kept and goes with the run after that.
TEST_F(RunEngineMailTest, ARunKilledWhileWritingItsLinesIsMailedByTheNextRun) {
    struct Case {
        const char* what;
        DWORD email;
        bool serverUpAtNextRun;
        bool mailed; // by the next run
    };
    const Case cases[] = {
        {"mail always", TaskEmailAlways, true, true},
        {"mail on new orders", TaskEmailOnOrders, true, true},
        {"no mail conditions", 0, true, false},
        {"server down at the next run: kept", TaskEmailOnErrors, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied before a server starts, so that the numbering of the mails begins at 1 and
        // DeliveredText cannot find one from the case before.
        fs::remove_all(Path("mail"));
        fs::create_directories(Path("mail"));
        fs::remove_all(KeptFolder());
        const int task = AddTask(c.what, TaskDownload | c.email);
        options->Save();
        // The engine of this process must be gone while the child runs, or the child would wait
        // for its busy signal. It is built again once the child is dead.
        engine.reset();
        const pid_t child =
            vqtest::StartChild("results_run_then_killed", {std::to_string(task), "while writing lines"});
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "exit " << WEXITSTATUS(status);
        engine.emplace(*options, window);
        ASSERT_EQ(RunLinesLeft().size(), 1u) << "the killed run's lines stay on disk";
        const std::string left = vqtest::ReadWholeFile(RunLinesFolder() + "/" + RunLinesLeft()[0]);
        EXPECT_NE(left.find("Line written just before the kill\r\n"), std::string::npos) << left;

        if (c.serverUpAtNextRun)
            ServerUp();
        else
            ServerDown();
        // This task has no steps and no mail conditions, so any results mail found afterwards
        // belongs to the killed run.
        Run(AddTask("next", 0));
        // The lines file goes in all four cases, also when no mail is wanted or when the mail
        // could only be kept.
        EXPECT_TRUE(RunLinesLeft().empty()) << AllLines();
        const std::string subjectStart = "Error! Results from Automation run at ";
        const std::string mail = DeliveredText(subjectStart);
        if (!c.mailed) {
            EXPECT_EQ(mail, "");
        } else {
            ASSERT_NE(mail, "") << AllLines();
            // The child wrote a line about orders to process before it died, and that is enough to
            // mark the mail as one with new orders.
            EXPECT_NE(mail.find(" (New Orders)\r\n"), std::string::npos);
            EXPECT_NE(mail.find("To: owner@example.com"), std::string::npos);
            const std::string body = mail.substr(mail.find("\r\n\r\n") + 4);
            EXPECT_NE(body.find("Starting run with task '" + std::string(c.what) + "'"), std::string::npos);
            // A line that says the run was not finished is added behind the last line the killed
            // run had written.
            EXPECT_TRUE(body.find("Line written just before the kill") <
                        body.find(CRunEngine::UnfinishedRunLine))
                << body;
            EXPECT_TRUE(Kept().empty());
        }
        if (!c.serverUpAtNextRun) {
            ASSERT_EQ(Kept().size(), 1u) << "kept for the run after";
            ServerUp();
            Run(AddTask("after", 0));
            EXPECT_NE(DeliveredText(subjectStart), "") << AllLines();
            EXPECT_TRUE(Kept().empty());
        }
        // The server goes before the next pass removes the folder it delivers into.
        smtp.reset();
    }
}

// The sound a run with new orders plays unless another is chosen: a short 16-bit PCM wave file that
// the build delivers beside the programs.
TEST(NewOrderSoundTest, TheBuildDeliversAShortAudibleWaveFile) {
    const std::string bytes = vqtest::ReadWholeFile(VQ_NEW_ORDER_SOUND);
    // 44 bytes are the header of a plain PCM wave file. The reads below use fixed places within
    // it, so a shorter file has to stop here.
    ASSERT_GE(bytes.size(), 44u);
    // Reads a little-endian number by starting at its last byte: 34 12 becomes 0x1234. The cast to
    // unsigned char keeps bytes above 127 from being taken as negative numbers.
    auto number = [&](size_t at, int size) {
        unsigned long value = 0;
        for (int i = size - 1; i >= 0; --i)
            value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
        return value;
    };
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    // The RIFF size leaves out its own 8 bytes, the four letters and the size itself.
    EXPECT_EQ(number(4, 4), bytes.size() - 8);
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(number(16, 4), 16u);
    EXPECT_EQ(number(20, 2), 1u) << "PCM";
    const unsigned long channels = number(22, 2);
    const unsigned long rate = number(24, 4);
    const unsigned long bits = number(34, 2);
    EXPECT_EQ(bits, 16u);
    ASSERT_GE(channels, 1u);
    // A sample has 2 bytes, so the rate times the channels times 2 is what one second takes: 88200
    // for one channel at 44100.
    EXPECT_EQ(number(28, 4), rate * channels * 2) << "bytes a second";
    EXPECT_EQ(number(32, 2), channels * 2) << "bytes a sample";
    EXPECT_EQ(bytes.substr(36, 4), "data");
    const unsigned long data = number(40, 4);
    // The sound data must fill the file to its end, with no other block behind it; the length in
    // seconds is worked out from it.
    ASSERT_EQ(data, bytes.size() - 44);
    const double seconds = static_cast<double>(data) / static_cast<double>(rate * channels * 2);
    EXPECT_GT(seconds, 0.1);
    EXPECT_LT(seconds, 2.0);
    long loudest = 0;
    // Goes through the samples two bytes at a time, over all the channels. The cast to short gives
    // back the sign, so a loud negative swing counts as much as a positive one; full scale is
    // 32768.
    for (size_t at = 44; at + 1 < bytes.size(); at += 2)
        loudest = std::max(loudest, std::labs(static_cast<short>(number(at, 2))));
    EXPECT_GT(loudest, 3000) << "heard, not silence";
}

} // namespace
