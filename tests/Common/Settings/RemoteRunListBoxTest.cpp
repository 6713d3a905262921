#include "Common/Settings/RemoteRunListBox.h"

#include "Common/Settings/LogFile.h"
#include "Common/Settings/MemoryListBox.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Settings/RunListBoxServer.h"
#include "support/ChildProcess.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>

namespace {

class RemoteRunListBoxTest : public vqtest::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        ASSERT_TRUE(server.Start());
    }

    std::string Handle() const { return std::to_string(server.GetHandle()); }

    CMemoryListBox list;
    CRunListBoxServer server{list};

    // The server thread wrote the list; stopping it joins that thread before the test reads.
    void StopServer() { server.Stop(); }
};

// Each step is checked in the other program; the exit code names the first that went wrong.
VQ_CHILD(list_calls) {
    CRemoteRunListBox box(std::stol(args.at(0)));
    if (!box.IsConnected())
        return 10;
    if (box.AddString("one") != 0 || box.AddString("two words") != 1 || box.AddString("three") != 2)
        return 11;
    if (box.GetCount() != 3 || box.GetText(1) != "two words")
        return 12;
    box.DeleteString(0);
    if (box.GetCount() != 2 || box.GetText(0) != "two words")
        return 13;
    // A stale index gives nothing instead of ending either program.
    if (box.GetText(7) != "" || box.GetText(-1) != "")
        return 14;
    box.DeleteString(9);
    box.SetCurSel(1);
    box.SetHorizontalExtent(77);
    if (box.GetHorizontalExtent() != 77 || box.GetTextWidth("abcd") != 4)
        return 15;
    return 0;
}

TEST_F(RemoteRunListBoxTest, AnotherProgramUsesTheListThroughItsHandle) {
    ASSERT_EQ(vqtest::RunChildren({{"list_calls", {Handle()}}}), 0);
    StopServer();
    EXPECT_EQ(list.Lines(), (std::vector<CString>{"two words", "three"}));
    EXPECT_EQ(list.GetCurSel(), 1);
    EXPECT_EQ(list.GetHorizontalExtent(), 77);
}

VQ_CHILD(list_reset) {
    CRemoteRunListBox box(std::stol(args.at(0)));
    box.ResetContent();
    return box.GetCount() == 0 ? 0 : 1;
}

TEST_F(RemoteRunListBoxTest, ResetEmptiesTheServedList) {
    CRemoteRunListBox(server.GetHandle()).AddString("scheduler line");
    ASSERT_EQ(vqtest::RunChildren({{"list_reset", {Handle()}}}), 0);
    StopServer();
    EXPECT_TRUE(list.Lines().empty());
}

// The order processor's run log on the scheduler's list: its limit drops the scheduler's oldest
// lines, and its capture finds its own lines although the list moved under it.
VQ_CHILD(log_into_list) {
    CRemoteRunListBox box(std::stol(args.at(0)));
    CLogFile log(false, RegKeyOrderProcessing);
    log.SetListBox(&box);
    log.SetMark(true);
    for (int i = 1; i <= CLogFile::kListLimit; ++i)
        log.AddLine(CString("processor line ") + CString(std::to_string(i).c_str()));
    CStringArray captured = log.TakeMarkedLines();
    if (captured.GetSize() != CLogFile::kListLimit)
        return 20;
    if (captured[0].Find("processor line 1") < 0 ||
        captured[CLogFile::kListLimit - 1].Find("processor line 500") < 0)
        return 21;
    return 0;
}

TEST_F(RemoteRunListBoxTest, RunLogOfTheOtherProgramKeepsLimitAndCapture) {
    // Through the server, so that only its thread touches the list while it runs.
    CRemoteRunListBox scheduler(server.GetHandle());
    scheduler.AddString("scheduler line 1");
    scheduler.AddString("scheduler line 2");
    ASSERT_EQ(vqtest::RunChildren({{"log_into_list", {Handle()}}}), 0);
    StopServer();
    ASSERT_EQ(list.GetCount(), CLogFile::kListLimit);
    EXPECT_NE(list.GetText(0).Find("processor line 1"), -1);
    EXPECT_NE(list.GetText(CLogFile::kListLimit - 1).Find("processor line 500"), -1);
    EXPECT_EQ(list.GetCurSel(), CLogFile::kListLimit - 1);
}

VQ_CHILD(list_after_close) {
    CRemoteRunListBox box(std::stol(args.at(0)));
    CLogFile log(false, RegKeyOrderProcessing);
    log.SetListBox(&box);
    log.AddLine("nobody reads this");
    if (box.AddString("lost") != -1 || box.GetCount() != 0 || box.GetText(0) != "")
        return 30;
    return box.IsConnected() ? 31 : 0;
}

TEST_F(RemoteRunListBoxTest, ClosedServerMakesTheClientFailCleanly) {
    const std::string handle = Handle();
    server.Stop();
    EXPECT_EQ(vqtest::RunChildren({{"list_after_close", {handle}}}), 0);
    EXPECT_TRUE(list.Lines().empty());
}

TEST_F(RemoteRunListBoxTest, ServerGoneMidwayFailsTheNextCall) {
    CRemoteRunListBox box(server.GetHandle());
    ASSERT_EQ(box.AddString("before"), 0);
    server.Stop();
    EXPECT_EQ(box.AddString("after"), -1);
    EXPECT_FALSE(box.IsConnected());
    EXPECT_EQ(list.Lines(), (std::vector<CString>{"before"}));
}

TEST_F(RemoteRunListBoxTest, EachServedListHasItsOwnHandle) {
    CMemoryListBox other;
    CRunListBoxServer second(other);
    ASSERT_TRUE(second.Start());
    EXPECT_NE(second.GetHandle(), server.GetHandle());
    CRemoteRunListBox(second.GetHandle()).AddString("second");
    CRemoteRunListBox(server.GetHandle()).AddString("first");
    second.Stop();
    StopServer();
    EXPECT_EQ(other.Lines(), (std::vector<CString>{"second"}));
    EXPECT_EQ(list.Lines(), (std::vector<CString>{"first"}));
}

} // namespace
