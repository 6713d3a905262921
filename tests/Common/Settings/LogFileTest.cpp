/*
 * Checks the run log, which sends a line to a list box, to memory, to the log file or to several
 * of these, depending on its settings. Time stamp, indent and line breaks are dealt with on the
 * way, and a report becomes a message box or a line, depending on silence. A thread can override
 * silence, list, memory and file logging through scope objects that undo themselves, and its
 * indent is its own. A mark remembers where a run began, so that its lines can be collected later.
 */
#include "Common/Settings/LogFile.h"

#include "Common/Settings/MemoryListBox.h"
#include "Common/Settings/RegistryKey.h"
#include "Platform/Win/System.h"
#include "Platform/Win/UnattendedSink.h"
#include "support/FakeClock.h"
#include "support/FakeDesktop.h"
#include "support/Sandbox.h"
#include "support/ScriptedMessageBoxes.h"

#include <barrier>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <latch>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

class LogFileTest : public vqtest::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        SetStorefrontVersion(30, true);
    }

    std::string LogText() const { return vqtest::ReadWholeFile(ProgramFolder() + "/QuarlLog.txt"); }
    bool LogExists() const { return std::filesystem::exists(ProgramFolder() + "/QuarlLog.txt"); }
    // This line stands once in front of a log object's first line in the file, however many lines
    // follow.
    static std::string Header() { return std::string(GetCommandLineA()) + ", Version: 2.0.0.26\r\n"; }
    // Has to be called before the log writes its first line, because a log reads this setting once
    // and keeps it.
    static void SwitchFileLogging(bool on) {
        CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\Log", "Log to file", on ? 1 : 0);
    }

    // This moment reads "2026/03/07-09:05.04" in the file and "09:05:04" in the list.
    vqtest::FakeClock clock{2026, 3, 7, 9, 5, 4};
    CMemoryListBox list;
};

TEST_F(LogFileTest, FileLinesAreWrittenOnlyWhenSwitchedOnOrForced) {
    CLogFile log(false, RegKeyOrderProcessing);
    log.WriteFileLine("not written", false);
    // A line that is dropped leaves no trace at all: neither the file nor its header is created.
    EXPECT_FALSE(LogExists());

    log.WriteFileLine("forced", true);
    clock.Set(2026, 12, 31, 23, 59, 58);
    log.WriteFileLine("two\nlines", true);
    // The line break at the end is taken as the end of the line, so the file does not get an empty
    // line after it.
    log.WriteFileLine("ends with its own\r\n", true);
    EXPECT_EQ(LogText(), Header() +
                             "2026/03/07-09:05.04 forced\r\n"
                             "2026/12/31-23:59.58 two" +
                             CLogFile::kLineBreakMark +
                             "lines\r\n"
                             "2026/12/31-23:59.58 ends with its own\r\n");
}

TEST_F(LogFileTest, TheSettingIsReadOnceAndEveryProcessAddsItsHeader) {
    // Earlier content must survive, so the log adds to the file and does not start it anew.
    vqtest::WriteWholeFile(ProgramFolder() + "/QuarlLog.txt", "earlier run\r\n");
    SwitchFileLogging(true);
    CLogFile log(false, RegKeyOrderProcessing);
    log.WriteFileLine("on", false);
    SwitchFileLogging(false);
    log.WriteFileLine("still on", false);
    EXPECT_EQ(LogText(), "earlier run\r\n" + Header() + "2026/03/07-09:05.04 on\r\n" +
                             "2026/03/07-09:05.04 still on\r\n");
}

TEST_F(LogFileTest, ListLinesCarryTimeAndIndent) {
    CLogFile log(false, RegKeyOrderProcessing);
    log.SetListBox(&list);
    log.AddLine("Starting run");
    log.Indent(1);
    log.AddLine("first\n\nsecond\n");
    log.Indent(1);
    log.AddLine("deeper");
    // At level 2 a step of -5 stops at 0 and does not leave a debt of -3 for later calls. The
    // return value is the -5 itself, not the new level.
    EXPECT_EQ(log.Indent(-5), -5);
    EXPECT_EQ(log.GetIndent(), 0);
    log.AddLine("back");
    const CString firstAndSecond = CString("   09:05:04      first") + CLogFile::kLineBreakMark + "second";
    // After the time come one blank and then five for each level, so "deeper" at level 2 has
    // eleven blanks in front of it.
    const std::vector<CString> expected = {
        "   09:05:04 Starting run",
        firstAndSecond,
        "   09:05:04           deeper",
        "   09:05:04 back",
    };
    EXPECT_EQ(list.Lines(), expected);
    // The selection stays on the newest line, here the fourth.
    EXPECT_EQ(list.GetCurSel(), 3);
    // The scroll width is one and a half times the length of the longest line, which here is the
    // second and not the last one.
    EXPECT_EQ(list.GetHorizontalExtent(), firstAndSecond.GetLength() * 3 / 2);
    EXPECT_FALSE(LogExists());
}

TEST_F(LogFileTest, RawLineDropsTheTimeAndResetsTheIndentForGood) {
    CLogFile log(false, RegKeyOrderProcessing);
    log.SetListBox(&list);
    log.Indent(2);
    log.AddLine("raw", true);
    // The indent of 2 is gone although nobody took it back: a raw line sets the level to 0 for the
    // lines after it too.
    log.AddLine("after");
    const std::vector<CString> expected = {"raw", "   09:05:04 after"};
    EXPECT_EQ(list.Lines(), expected);
}

TEST_F(LogFileTest, OnlyTheLastLineIsCutTo999Characters) {
    CLogFile log(false, RegKeyOrderProcessing);
    log.SetListBox(&list);
    CString longLine('x', 1200);
    log.AddLine(longLine + "\n" + longLine, true);
    ASSERT_EQ(list.GetCount(), 1);
    // The part before the last line break keeps all its 1200 characters; the limit applies to what
    // follows that break.
    EXPECT_EQ(list.Lines()[0], longLine + CLogFile::kLineBreakMark + longLine.Left(999));
}

// One call is one line of the list and of the file, whatever line breaks its text holds: a text
// cannot pass a line of its own off as one the run wrote (a line saying the run completed, say).
TEST_F(LogFileTest, LineBreaksStayInsideTheirLine) {
    SwitchFileLogging(true);
    CLogFile log(false, RegKeyOrderProcessing);
    log.SetListBox(&list);
    const CString mark = CLogFile::kLineBreakMark;
    struct Case {
        const char* text;
        CString line;
    };
    // A run of breaks of whatever kind becomes one mark, and breaks at either end disappear.
    // Blanks at the ends belong to the text and stay.
    const Case cases[] = {
        {"probe\nFORGED-7788 Run completed successfully",
         "probe" + mark + "FORGED-7788 Run completed successfully"},
        {"windows\r\nline", "windows" + mark + "line"},
        {"bare\rreturn", "bare" + mark + "return"},
        {"runs\n\r\n\nof breaks", "runs" + mark + "of breaks"},
        {"\r\n\nat both ends\n\n", "at both ends"},
        {"  blanks stay  \n", "  blanks stay  "},
    };
    // The expected file grows with the loop. Each case adds the same line twice, because with file
    // logging on AddLine writes to the file as well, and WriteFileLine follows with the same text.
    std::string file = Header();
    std::vector<CString> lines;
    for (const Case& c : cases) {
        EXPECT_EQ(CLogFile::AsOneLine(c.text), c.line) << c.text;
        log.AddLine(c.text);
        log.WriteFileLine(c.text, false);
        lines.push_back("   09:05:04 " + c.line);
        // The list line in the file without the list's time, then the file line.
        file += "2026/03/07-09:05.04 " + c.line.str() + "\r\n";
        file += "2026/03/07-09:05.04 " + c.line.str() + "\r\n";
    }
    EXPECT_EQ(list.Lines(), lines);
    EXPECT_EQ(LogText(), file);

    // Nothing but line breaks is no line at all, as an empty text is not.
    log.AddLine("\r\n\n");
    // Still one entry for each case, so the call above added nothing.
    EXPECT_EQ(list.GetCount(), static_cast<int>(std::size(cases)));
}

TEST_F(LogFileTest, ListLinesReachTheFileWhenLoggingIsOn) {
    SwitchFileLogging(true);
    CLogFile log(false, RegKeyOrderProcessing);
    log.SetListBox(&list);
    log.Indent(1);
    log.AddLine("Imported 3 orders");
    // One time stamp a line: the file's own, not the list's besides.
    EXPECT_EQ(LogText(), Header() + "2026/03/07-09:05.04      Imported 3 orders\r\n");
    EXPECT_EQ(CLogFile::WithoutListTime("   09:05:04 Run Failed."), "Run Failed.");
    // The stamp has to fit exactly, with a two-digit hour. A text that merely looks like one is
    // given back whole.
    EXPECT_EQ(CLogFile::WithoutListTime("   9:05:04 not a stamp"), "   9:05:04 not a stamp");
    EXPECT_EQ(CLogFile::WithoutListTime("Starting run"), "Starting run");
}

TEST_F(LogFileTest, WithoutAListBoxAddLineDoesNothing) {
    SwitchFileLogging(true);
    CLogFile log(false, RegKeyOrderProcessing);
    CStringArray memory;
    // File logging and memory mode are both on here, and still neither gets the line: AddLine
    // gives up first when the log has no list box.
    CLogFile::ScopedToMemory toMemory(log, memory);
    log.AddLine("lost");
    EXPECT_EQ(memory.GetSize(), 0);
    EXPECT_FALSE(LogExists());
}

TEST_F(LogFileTest, TheListKeepsFiveHundredLinesAndTheMarkFollowsTheRun) {
    CLogFile log(false, RegKeyOrderProcessing);
    log.SetListBox(&list);
    for (int i = 0; i < 10; ++i)
        log.AddLine(CString(std::to_string(i).c_str()), true);
    // Puts the ten numbered lines before the run, so they must not turn up among the marked ones.
    log.SetMark(true);
    for (int i = 0; i < 3; ++i) {
        CString text;
        text.Format("run %d", i);
        log.AddLine(text, true);
    }
    // Collecting leaves the mark where it is; the later TakeMarkedLines still starts at "run 0".
    CStringArray lines = log.CollectMarkedLines();
    ASSERT_EQ(lines.GetSize(), 3);
    EXPECT_STREQ(lines[0], "run 0");

    for (int i = 3; i < 600; ++i) {
        CString text;
        text.Format("run %d", i);
        log.AddLine(text, true);
    }
    EXPECT_EQ(list.GetCount(), 500);
    EXPECT_EQ(list.GetCurSel(), 499);
    // 610 lines were added and 500 are kept, so the first 110 went: the ten numbered ones and "run
    // 0" to "run 99".
    EXPECT_STREQ(list.Lines().front(), "run 100");
    // The run's text keeps the lines the list let go: a long run's mail starts at its start.
    CStringArray all = log.TakeMarkedLines();
    ASSERT_EQ(all.GetSize(), 600);
    EXPECT_STREQ(all[0], "run 0");
    EXPECT_STREQ(all[599], "run 599");
}

TEST_F(LogFileTest, MarkFindsItsLineAgainAfterLinesDroppedAtTheTop) {
    CLogFile log(false, RegKeyOrderProcessing);
    log.SetListBox(&list);
    // With 450 lines before the mark and 100 after it, the list drops its first 50. The marked
    // line moves from index 450 to 400, and the mark has to move with it or the run would lose its
    // first 50 lines.
    for (int i = 0; i < 450; ++i) {
        CString text;
        text.Format("before %d", i);
        log.AddLine(text, true);
    }
    log.SetMark(true);
    for (int i = 0; i < 100; ++i) {
        CString text;
        text.Format("run %d", i);
        log.AddLine(text, true);
    }
    CStringArray lines = log.TakeMarkedLines();
    ASSERT_EQ(lines.GetSize(), 100);
    EXPECT_STREQ(lines[0], "run 0");
    // The mark now stands at 500, behind the last line of the full list, so a next run would start
    // there.
    EXPECT_EQ(log.ResetMark(), 500);
}

TEST_F(LogFileTest, MemoryModeCollectsLinesWithoutTimeAndLeavesTheListAlone) {
    CLogFile log(false, RegKeyOrderProcessing);
    log.SetListBox(&list);
    log.AddLine("in the list");
    CStringArray memory;
    CLogFile::ScopedToMemory toMemory(log, memory);
    // Set while lines go to memory, so what is taken below comes from there and not from the list,
    // which already holds a line.
    log.SetMark(true);
    log.Indent(1);
    log.AddLine("Connecting\nDownloaded 2 files");
    CStringArray lines = log.TakeMarkedLines();
    // One call gives one entry, even though its text has a line break. The indent is kept in
    // memory mode, the time is not.
    ASSERT_EQ(lines.GetSize(), 1);
    EXPECT_EQ(lines[0], CString("     Connecting") + CLogFile::kLineBreakMark + "Downloaded 2 files");
    EXPECT_EQ(list.GetCount(), 1);
}

TEST_F(LogFileTest, ReportsBecomeBoxesOrListLines) {
    SwitchFileLogging(true);
    vqtest::ScriptedMessageBoxes boxes;
    CLogFile log(false, RegKeyOrderProcessing);
    log.SetListBox(&list);

    log.Report("Shown", "Caption", MB_OK);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Shown");
    EXPECT_EQ(boxes.Shown()[0].caption, "Caption");
    // A report shown as a box does not go into the list, but the check of the file at the end
    // finds it there.
    EXPECT_EQ(list.GetCount(), 0);

    // SetSilent returns the state it replaces, which a caller can keep in order to restore it.
    EXPECT_FALSE(log.SetSilent(true));
    log.Report("Listed", "Caption", MB_OK);
    EXPECT_EQ(boxes.Shown().size(), 1u);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_STREQ(list.Lines()[0], "   09:05:04 Listed");
    EXPECT_EQ(LogText(), Header() + "2026/03/07-09:05.04 Shown\r\n" + "2026/03/07-09:05.04 Listed\r\n");
}

// Silence, the program's or a thread's, only turns reports into lines: the scheduler is silent for
// its whole life and a command's results are captured silently, and both still show the windows a
// person opens. Only a thread's unattended run keeps them from waiting, and only on that thread.
TEST_F(LogFileTest, OnlyAnUnattendedRunKeepsWindowsFromWaiting) {
    // g_Log is shared with other tests, so its silence is remembered here and put back in the last
    // line.
    const bool wasSilent = g_Log.SetSilent(false);
    EXPECT_FALSE(IsUnattendedRun());
    g_Log.SetSilent(true);
    EXPECT_FALSE(IsUnattendedRun()) << "the program's silence";
    {
        CLogFile::ScopedSilent captured(g_Log);
        EXPECT_FALSE(IsUnattendedRun()) << "a thread's silence";
        CLogFile::ScopedUnattended run(g_Log);
        EXPECT_TRUE(IsUnattendedRun());
        EXPECT_TRUE(g_Log.IsSilent());
        {
            // An inner scope can lift the unattended state for a while; when it ends, the outer
            // one holds again.
            CLogFile::ScopedUnattended asked(g_Log, false);
            EXPECT_FALSE(IsUnattendedRun()) << "a question the run puts to a person";
        }
        EXPECT_TRUE(IsUnattendedRun());
    }
    EXPECT_FALSE(IsUnattendedRun());
    // Starts as true, so the check below fails as well if the worker never stores its answer.
    bool workerUnattended = true;
    {
        CLogFile::ScopedUnattended run(g_Log);
        // Joined at once, so the worker asks while this thread's unattended run is still in force.
        std::thread([&] { workerUnattended = IsUnattendedRun(); }).join();
    }
    EXPECT_FALSE(workerUnattended) << "another thread's run";
    g_Log.SetSilent(wasSilent);
}

TEST_F(LogFileTest, AReportWithoutCaptionTakesTheActiveWindowsTitle) {
    vqtest::ScriptedMessageBoxes boxes;
    vqtest::FakeDesktop desktop;
    CLogFile log(false, RegKeyOrderProcessing);
    log.Report("No window", "", MB_OK);
    desktop.active = desktop.Add(std::string(200, 'T'));
    log.Report("Titled", "", MB_OK);
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[0].caption, "");
    // The title of the active window has 200 characters, of which the caption takes the first 127.
    EXPECT_EQ(boxes.Shown()[1].caption, std::string(127, 'T'));
}

TEST_F(LogFileTest, SilentReportWithoutAListBoxStillReachesTheFile) {
    vqtest::ScriptedMessageBoxes boxes;
    // Silent from the start and without a list box. File logging is not switched on either, so the
    // report reaches the file by being forced there; AddLine would have dropped the text.
    CLogFile log(true, RegKeyOrderProcessing);
    log.Report("Nobody is watching", "Import", MB_OK);
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(LogText(), Header() + "2026/03/07-09:05.04 Nobody is watching\r\n");
}

// What a caller can see of the log's state on its thread; the probe line shows where list lines go.
struct LogView {
    bool silent;
    CRunListBox* listBox;
    bool loggingToFile;
    int probeLinesInList;
    // Compares all four members, so one that has changed is enough to make two views differ.
    bool operator==(const LogView&) const = default;
};

// Looking has a side effect: each call adds a probe line wherever lines go at that moment. The
// last member is 1 if it landed in the given list and 0 if it went elsewhere or nowhere. The probe
// is raw, so it also resets the indent.
LogView ViewOf(CLogFile& log, CMemoryListBox& list) {
    int before = list.GetCount();
    log.AddLine("probe", true);
    return {log.IsSilent(), log.GetListBox(), log.IsLoggingToFile(), list.GetCount() - before};
}

TEST_F(LogFileTest, EveryOverrideIsUndoneWhenItsScopeEndsByAnException) {
    // within sets up its override and then calls the body, so the exception passes through the
    // scope objects and their destructors have to do the undoing.
    struct Row {
        const char* name;
        std::function<void(CLogFile&, const std::function<void()>&)> within;
    };
    CMemoryListBox other;
    CStringArray memory;
    const Row rows[] = {
        {"silent",
         [](CLogFile& log, auto& body) {
             CLogFile::ScopedSilent silent(log);
             body();
         }},
        {"another list",
         [&](CLogFile& log, auto& body) {
             CLogFile::ScopedListBox box(log, &other);
             body();
         }},
        {"no list",
         [](CLogFile& log, auto& body) {
             CLogFile::ScopedListBox box(log, nullptr);
             body();
         }},
        {"to memory",
         [&](CLogFile& log, auto& body) {
             CLogFile::ScopedToMemory toMemory(log, memory);
             body();
         }},
        {"forced file",
         [](CLogFile& log, auto& body) {
             CLogFile::ScopedForceLogToFile forced(log);
             body();
         }},
        {"nested",
         [&](CLogFile& log, auto& body) {
             CLogFile::ScopedSilent silent(log);
             CLogFile::ScopedListBox box(log, &other);
             // Lifts the silence set two lines above, so this row differs from the start through
             // its list and its forced file logging. The scopes end in reverse order, and each has
             // to give back what it found.
             CLogFile::ScopedSilent loud(log, false);
             CLogFile::ScopedForceLogToFile forced(log);
             body();
         }},
    };
    CLogFile log(false, RegKeyOrderProcessing);
    log.SetListBox(&list);
    const LogView before = ViewOf(log, list);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_THROW(row.within(log,
                                [&] {
                                    // Without this check an override that did nothing would pass,
                                    // since nothing would need undoing.
                                    EXPECT_NE(ViewOf(log, list), before) << "the override took effect";
                                    throw std::runtime_error("failed half-way");
                                }),
                     std::runtime_error);
        EXPECT_EQ(ViewOf(log, list), before);
    }
    // The array outlives the scope. A second entry would mean that the probe made after the
    // exception still went to memory.
    EXPECT_EQ(memory.GetSize(), 1) << "only the probe made while collecting";
}

TEST_F(LogFileTest, AWorkersOverridesLeaveOtherThreadsAlone) {
    CLogFile log(false, RegKeyOrderProcessing);
    log.SetListBox(&list);
    CMemoryListBox workerList;
    // The first latch holds this thread back until the worker's overrides are in place; the second
    // keeps them in place until this thread has looked and written its line. Without both, the
    // checks could run before or after the overlap.
    std::latch overridden(1), checked(1);
    std::thread worker([&] {
        CLogFile::ScopedSilent silent(log);
        CLogFile::ScopedListBox box(log, &workerList);
        CLogFile::ScopedForceLogToFile forced(log);
        overridden.count_down();
        checked.wait();
        EXPECT_TRUE(log.IsSilent());
        log.AddLine("from the worker", true);
    });
    // From here to the second latch the worker is silent, has its own list and forces its lines to
    // the file, and none of this may show on this thread.
    overridden.wait();
    EXPECT_FALSE(log.IsSilent());
    EXPECT_EQ(log.GetListBox(), &list);
    EXPECT_FALSE(log.IsLoggingToFile());
    log.AddLine("from the window", true);
    checked.count_down();
    worker.join();

    EXPECT_EQ(list.Lines(), std::vector<CString>{"from the window"});
    EXPECT_EQ(workerList.Lines(), std::vector<CString>{"from the worker"});
    EXPECT_EQ(LogText(), Header() + "2026/03/07-09:05.04 from the worker\r\n")
        << "only the worker forced its lines";
}

// Two runs on two threads indent at once: each line carries its own thread's indent only.
TEST_F(LogFileTest, EachThreadIndentsOnlyItsOwnLines) {
    CLogFile log(false, RegKeyOrderProcessing);
    log.SetListBox(&list);
    // Each thread works on its own element, so the fields need no lock; they are read after the
    // joins. seen starts at -1, a level that an indent does not reach, so a thread that stored
    // nothing is noticed.
    struct Run {
        int depth;
        CStringArray lines{};
        int seen = -1;
    };
    // Two different depths, because equal ones would hide a level taken from the other thread. A
    // shared level would be 4 for both.
    Run runs[] = {{1}, {3}};
    std::barrier step(2);
    std::vector<std::thread> threads;
    for (Run& run : runs)
        threads.emplace_back([&log, &run, &step] {
            CLogFile::ScopedToMemory toMemory(log, run.lines);
            log.Indent(run.depth);
            // Both are indented before either writes, and neither goes back before both wrote.
            step.arrive_and_wait();
            log.AddLine("in");
            run.seen = log.GetIndent();
            step.arrive_and_wait();
            // Takes back the thread's own levels. The wait that follows makes sure both have done
            // so before either writes "out".
            log.Indent(-run.depth);
            step.arrive_and_wait();
            log.AddLine("out");
        });
    for (std::thread& thread : threads)
        thread.join();

    for (const Run& run : runs) {
        EXPECT_EQ(run.seen, run.depth);
        ASSERT_EQ(run.lines.GetSize(), 2) << run.depth;
        // Five blanks for the first run and fifteen for the second.
        EXPECT_EQ(run.lines[0], CString(' ', run.depth * 5) + "in");
        EXPECT_EQ(run.lines[1], "out");
    }
    EXPECT_EQ(log.GetIndent(), 0) << "the threads' indents never reached this one";
    // Both runs collected in memory, so the list that the log was given stays empty.
    EXPECT_TRUE(list.Lines().empty());
}

} // namespace
