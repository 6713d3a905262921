/*
 * Checks what becomes of a failure inside RunReported. The given function runs, and whatever it
 * throws turns into a false return and one report carrying the last error step and the file and
 * line of the call. The report goes to a message box, or to the run's list when the log is silent,
 * and to the log file in both cases.
 */
#include "Common/ErrorReport.h"

#include "Common/LogFile.h"
#include "Common/MemoryListBox.h"
#include "Platform/Win/System.h"
#include "support/FakeClock.h"
#include "support/Sandbox.h"
#include "support/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

constexpr const char* kTitle = "Import Orders Dialog Error";

// The handled flag and the log are globals shared by the whole process, so SetUp puts them back to
// a known state before each test.
class ErrorReportTest : public vqtest::SandboxTest {
protected:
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
    // The report names the line of the RunReported call, so that call must stay directly below
    // this one.
    long line = __LINE__ + 1;
    bool ok = RunReported(kTitle, [&] {
        SetErrorStep(-3);
        throw CDBException(-1, "no such table: TOrder", "State:HY000");
        after = true;
    });
    EXPECT_FALSE(ok);
    EXPECT_FALSE(after);
    EXPECT_TRUE(g_bExceptionHandled);
    CString expected;
    // The step set last, -3, is reported as the error code. The -1 given to the exception does not
    // appear.
    expected.Format(
        "Import Orders Dialog Error, no such table: TOrder (Error code: -3 at ErrorReportTest.cpp:%ld)",
        line);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, std::string(expected));
    EXPECT_EQ(boxes.Shown()[0].caption, kTitle);
    // The log starts with a heading made of the command line and version. The report follows,
    // stamped by the fake clock.
    EXPECT_EQ(LogText(), std::string(GetCommandLineA()) + ", Version: 2.0.0.26\r\n2026/05/01-14:30.00 " +
                             std::string(expected) + "\r\n");
    EXPECT_FALSE(g_Log.IsLoggingToFile()) << "the forced setting is put back";
}

TEST_F(ErrorReportTest, AnyOtherFailureUsesTheShortForm) {
    // The plus sign turns each lambda into a plain function pointer, giving the two one common
    // type for the list. The second throws an int, which only a handler for everything can catch.
    for (auto thrower : {+[] { throw std::runtime_error("x"); }, +[] { throw 42; }}) {
        long line = __LINE__ + 1;
        EXPECT_FALSE(RunReported("Main Automation Error", [&] {
            SetErrorStep(-12);
            thrower();
        }));
        CString expected;
        expected.Format("Main Automation Error (Error code: -12 at ErrorReportTest.cpp:%ld)", line);
        ASSERT_FALSE(boxes.Shown().empty());
        // Boxes add up over the two rounds, so only the last belongs to this one.
        EXPECT_EQ(boxes.Shown().back().text, std::string(expected));
    }
}

TEST_F(ErrorReportTest, AUnitMayNameItsOwnBoxCaption) {
    // The pair gives the report's opening words and the caption separately. With a title alone,
    // the caption is the title.
    EXPECT_FALSE(RunReported({"File Gen Error", "File Gen"}, [] { throw std::runtime_error("x"); }));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].caption, "File Gen");
    EXPECT_EQ(boxes.Shown()[0].text.rfind("File Gen Error (Error code:", 0), 0u);
}

TEST_F(ErrorReportTest, SilentRunPutsTheReportInTheRunList) {
    CMemoryListBox list;
    {
        CLogFile::ScopedListBox toList(g_Log, &list);
        CLogFile::ScopedSilent silent(g_Log);
        // A run that succeeds must add nothing, so the list ends with a single line.
        EXPECT_TRUE(RunReported(kTitle, [] {}));
        EXPECT_FALSE(RunReported(kTitle, [] { throw std::runtime_error("x"); }));
    }
    EXPECT_TRUE(boxes.Shown().empty());
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(std::string(list.Lines()[0]).rfind("   14:30:00 Import Orders Dialog Error (Error code:", 0),
              0u);
    EXPECT_NE(LogText().find("Import Orders Dialog Error (Error code:"), std::string::npos);
}

} // namespace
