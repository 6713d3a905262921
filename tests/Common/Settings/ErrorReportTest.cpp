/*
 * Checks that RunReported turns whatever its body throws into one report and a false result, so
 * that nothing escapes to the caller. The text is made of the title, the failure's own words if it
 * has some, the step last given to SetErrorStep, and the file and line of the call. The report
 * goes to a message box, or to the run's list when the log is silent, and in both cases into the
 * program log. The last test lets two threads fail side by side to show that each keeps its own
 * step.
 */
#include "Common/Settings/ErrorReport.h"

#include "Common/Settings/LogFile.h"
#include "Common/Settings/MemoryListBox.h"
#include "Platform/Win/System.h"
#include "support/FakeClock.h"
#include "support/Sandbox.h"
#include "support/ScriptedMessageBoxes.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <latch>
#include <map>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

constexpr const char* kTitle = "Import Orders Dialog Error";

class ErrorReportTest : public vqtest::SandboxTest {
protected:
    // g_bExceptionHandled and g_Log are globals that outlive a test, so each test puts them back
    // to a known state before it starts.
    void SetUp() override {
        SandboxTest::SetUp();
        g_bExceptionHandled = false;
        g_Log.SetSilent(false);
        g_Log.SetListBox(nullptr);
    }
    std::string LogText() const { return vqtest::ReadWholeFile(ProgramFolder() + "/QuarlLog.txt"); }

    vqtest::FakeClock clock{2026, 5, 1, 14, 30, 0};
    vqtest::ScriptedMessageBoxes boxes;
};

TEST_F(ErrorReportTest, DatabaseFailureIsShownWithStepFileAndLineAndForcedIntoTheLog) {
    bool after = false;
    // The report names the line where RunReported is called, not the line of the throw, so the
    // call has to stay directly below this one.
    long line = __LINE__ + 1;
    bool ok = RunReported(kTitle, [&] {
        // This step is the code in the report; the -1 that the database exception carries does not
        // appear there.
        SetErrorStep(-3);
        throw CDBException(-1, "no such table: TOrder", "State:HY000");
        after = true;
    });
    EXPECT_FALSE(ok);
    EXPECT_FALSE(after);
    EXPECT_TRUE(g_bExceptionHandled);
    CString expected;
    expected.Format(
        "Import Orders Dialog Error, no such table: TOrder (Error code: -3 at ErrorReportTest.cpp:%ld)",
        line);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, std::string(expected));
    EXPECT_EQ(boxes.Shown()[0].caption, kTitle);
    // The log was empty, so its header comes first. The file's time has a dot before the seconds,
    // unlike the time of a list line.
    EXPECT_EQ(LogText(), std::string(GetCommandLineA()) + ", Version: 2.0.0.26\r\n2026/05/01-14:30.00 " +
                             std::string(expected) + "\r\n");
    EXPECT_FALSE(g_Log.IsLoggingToFile()) << "the forced setting is put back";
}

// A class of the framework that words its failure itself rather than through what().
class CWordedException : public CException {
public:
    BOOL GetErrorMessage(LPTSTR error, UINT maxError, UINT* = nullptr) const override {
        std::snprintf(error, maxError, "%s", "the socket was reset");
        return TRUE;
    }
};

TEST_F(ErrorReportTest, OtherFailuresKeepTheirWordsAndWithoutAnyUseTheShortForm) {
    struct Case {
        const char* what;
        void (*thrower)();
        const char* words; // "" for the short form
    };
    // An exception gets the short form when it has no text, is not of an exception class, or is
    // the user exception, which means that the user has been told already.
    const std::vector<Case> cases{
        {"standard", [] { throw std::runtime_error("disk full"); }, "disk full"},
        {"standard, derived", [] { throw std::out_of_range("stoi"); }, "stoi"},
        {"framework", [] { AfxThrowFileException(CFileException::fileNotFound, 2, "orders.csv"); },
         "'orders.csv': The file could not be located."},
        {"framework, own wording", [] { throw CWordedException(); }, "the socket was reset"},
        {"the user has seen it", [] { AfxThrowUserException(); }, ""},
        {"standard, no words", [] { throw std::runtime_error(""); }, ""},
        {"anything else", [] { throw 42; }, ""},
    };
    for (const Case& c : cases) {
        long line = __LINE__ + 1;
        EXPECT_FALSE(RunReported("Main Automation Error", [&] {
            SetErrorStep(-12);
            c.thrower();
        }));
        CString expected;
        if (*c.words)
            expected.Format("Main Automation Error, %s (Error code: -12 at ErrorReportTest.cpp:%ld)", c.words,
                            line);
        else
            expected.Format("Main Automation Error (Error code: -12 at ErrorReportTest.cpp:%ld)", line);
        // The boxes pile up over the loop, so the newest one belongs to this case. back() on an
        // empty list would be undefined, hence the ASSERT.
        ASSERT_FALSE(boxes.Shown().empty());
        EXPECT_EQ(boxes.Shown().back().text, std::string(expected)) << c.what;
        EXPECT_NE(LogText().find(expected), std::string::npos) << c.what;
    }
}

TEST_F(ErrorReportTest, AUnitMayNameItsOwnBoxCaption) {
    EXPECT_FALSE(RunReported({"File Gen Error", "File Gen"}, [] { throw std::runtime_error("x"); }));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].caption, "File Gen");
    // rfind with position 0 can match at the very start alone, which makes it a test for a prefix.
    EXPECT_EQ(boxes.Shown()[0].text.rfind("File Gen Error, x (Error code:", 0), 0u);
}

TEST_F(ErrorReportTest, SilentRunPutsTheReportInTheRunList) {
    CMemoryListBox list;
    {
        CLogFile::ScopedListBox toList(g_Log, &list);
        CLogFile::ScopedSilent silent(g_Log);
        // A body that ends normally gives true and leaves no line, which is why the list holds
        // just one entry afterwards.
        EXPECT_TRUE(RunReported(kTitle, [] {}));
        EXPECT_FALSE(RunReported(kTitle, [] { throw std::runtime_error("x"); }));
    }
    EXPECT_TRUE(boxes.Shown().empty());
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(std::string(list.Lines()[0]).rfind("   14:30:00 Import Orders Dialog Error, x (Error code:", 0),
              0u);
    EXPECT_NE(LogText().find("Import Orders Dialog Error, x (Error code:"), std::string::npos);
}

TEST_F(ErrorReportTest, ThreadsReportingAtOnceEachReportTheirOwnStep) {
    // A transfer worker and an import fail over and over at the same time; each report must
    // carry the step its own thread set, and every line must arrive.
    constexpr int kRounds = 60;
    CMemoryListBox list;
    // Set on the log itself and not through the scoped overrides, because those hold for the
    // calling thread alone and both workers need the list and the silence.
    g_Log.SetListBox(&list);
    g_Log.SetSilent(true);
    std::latch start(2);
    auto run = [&](const char* title, long firstStep) {
        start.arrive_and_wait();
        for (int i = 0; i < kRounds; ++i) {
            CString line;
            line.Format("%s round %d", title, i);
            g_Log.AddLine(line, true);
            RunReported(title, [&] {
                // The step names both the thread and the round: round 7 gives -1007 for the
                // transfer and -5007 for the import. With 60 rounds the two ranges cannot meet.
                SetErrorStep(firstStep - i);
                // Gives the other thread a chance to set its step between this thread's step and
                // its throw; a step shared by both would then show up in the wrong report.
                std::this_thread::yield();
                throw std::runtime_error("x");
            });
        }
    };
    std::thread transfer(run, "Transfer Error", -1000);
    std::thread import(run, "Import Error", -5000);
    transfer.join();
    import.join();
    // The log must let go of the list before this function returns, because the list is a local
    // variable.
    g_Log.SetListBox(nullptr);
    g_Log.SetSilent(false);

    EXPECT_TRUE(boxes.Shown().empty());
    // Two threads with 60 rounds of two lines each make 240 entries, below the 500 at which a log
    // starts to drop lines from its list.
    ASSERT_EQ(list.GetCount(), 4 * kRounds);
    // For each thread this is the round whose lines are due next. The lines of the two threads may
    // mix in the list, but within one thread a round line must be followed by its report before
    // the next round begins.
    std::map<std::string, int> next = {{"Transfer Error", 0}, {"Import Error", 0}};
    std::map<std::string, long> firstStep = {{"Transfer Error", -1000}, {"Import Error", -5000}};
    std::map<std::string, bool> reportDue;
    for (const CString& entry : list.Lines()) {
        std::string text(entry);
        for (auto& [title, round] : next) {
            if (text.rfind(title + " round ", 0) == 0) {
                EXPECT_FALSE(reportDue[title]) << text;
                EXPECT_EQ(text, title + " round " + std::to_string(round)) << "in order";
                reportDue[title] = true;
            } else if (text.find(title + ", x (Error code: ") != std::string::npos) {
                ASSERT_TRUE(reportDue[title]) << text;
                std::string step = std::to_string(firstStep[title] - round);
                EXPECT_NE(text.find("(Error code: " + step + " at ErrorReportTest.cpp:"), std::string::npos)
                    << text;
                reportDue[title] = false;
                ++round;
            }
        }
    }
    EXPECT_EQ(next["Transfer Error"], kRounds);
    EXPECT_EQ(next["Import Error"], kRounds);
    std::string file = LogText();
    for (const char* title : {"Transfer Error, x (Error code: ", "Import Error, x (Error code: "}) {
        int reports = 0;
        for (size_t at = file.find(title); at != std::string::npos; at = file.find(title, at + 1))
            ++reports;
        EXPECT_EQ(reports, kRounds) << "every report is forced into the program log: " << title;
    }
}

} // namespace
