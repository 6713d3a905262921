#include "Common/Settings/RemoteRunListBox.h"

#include "Common/Settings/LogFile.h"
#include "Common/Settings/MemoryListBox.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Settings/RunListBoxServer.h"
#include "support/ChildProcess.h"
#include "support/Sandbox.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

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

// A client speaking the wire format by hand, so that it can stop anywhere in a message.
class RawClient {
public:
    explicit RawClient(long handle) {
        const CString path = ListWindowSocketPath(handle);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.GetString(), static_cast<size_t>(path.GetLength()));
        m_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(m_fd);
            m_fd = -1;
        }
    }
    ~RawClient() {
        if (m_fd >= 0)
            close(m_fd);
    }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool IsConnected() const { return m_fd >= 0; }

    // Operation byte, value, text length and text, as a call travels.
    static std::string Message(ListWindowOp op, int32_t value, const std::string& text,
                               uint32_t length = UINT32_MAX) {
        if (length == UINT32_MAX)
            length = static_cast<uint32_t>(text.size());
        std::string bytes(1, static_cast<char>(op));
        bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
        bytes.append(reinterpret_cast<const char*>(&length), sizeof length);
        return bytes + text;
    }

    bool Send(const std::string& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t sent = send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            done += static_cast<size_t>(sent);
        }
        return true;
    }

    // The reply's value and text; nullopt when none came within the limit or the server hung up.
    std::optional<ListWindowReply> Reply(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        std::string bytes;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (true) {
            if (bytes.size() >= 8) {
                uint32_t length = 0;
                std::memcpy(&length, bytes.data() + 4, sizeof length);
                if (bytes.size() >= 8 + length) {
                    ListWindowReply reply;
                    std::memcpy(&reply.value, bytes.data(), 4);
                    reply.text = CString(bytes.data() + 8, static_cast<int>(length));
                    return reply;
                }
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd ready{m_fd, POLLIN, 0};
            if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0)
                return std::nullopt;
            char chunk[65536];
            const ssize_t count = recv(m_fd, chunk, sizeof chunk, 0);
            if (count <= 0)
                return std::nullopt;
            bytes.append(chunk, static_cast<size_t>(count));
        }
    }

private:
    int m_fd = -1;
};

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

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

// Lines logged without a capture go out without waiting for the scheduler: they still arrive in
// order, keep the limit, widen the list, and are all on it when the program has ended, however
// slowly the scheduler's window takes them. The lines that have come meanwhile reach the window
// together, not one turn of its thread each.
constexpr int kPostedLines = 6 * CLogFile::kListLimit;

VQ_CHILD(post_into_list) {
    CRemoteRunListBox box(std::stol(args.at(0)));
    CLogFile log(false, RegKeyOrderProcessing);
    log.SetListBox(&box);
    for (int i = 1; i <= kPostedLines; ++i)
        log.AddLine(CString("posted line ") + CString(std::to_string(i).c_str()));
    log.AddLine("a much longer last line, wider than any before it");
    log.ReleaseListBox(&box);
    return 0;
}

TEST_F(RemoteRunListBoxTest, PostedLinesArriveInOrderWithinTheLimitBeforeTheProgramEnds) {
    CMemoryListBox window;
    int turns = 0;
    CRunListBoxServer slow(window, [&turns](const std::function<void()>& call) {
        ++turns;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        call();
    });
    ASSERT_TRUE(slow.Start());
    CRemoteRunListBox scheduler(slow.GetHandle());
    ASSERT_EQ(vqtest::RunChildren({{"post_into_list", {std::to_string(slow.GetHandle())}}}), 0);
    scheduler.AddString("scheduler line after the step");
    slow.Stop();
    // The last kListLimit lines of the step, then the scheduler's.
    ASSERT_EQ(window.GetCount(), CLogFile::kListLimit + 1);
    const std::vector<CString>& lines = window.Lines();
    const int firstKept = kPostedLines + 2 - CLogFile::kListLimit;
    for (int i = 0; i + 1 < CLogFile::kListLimit; ++i)
        ASSERT_TRUE(std::string(lines[i].GetString()).ends_with(" posted line " + std::to_string(firstKept + i)))
            << i << ": " << lines[i];
    const CString& last = lines[CLogFile::kListLimit - 1];
    EXPECT_NE(last.Find("a much longer last line"), -1) << last;
    EXPECT_EQ(lines.back(), "scheduler line after the step");
    EXPECT_EQ(window.GetCurSel(), CLogFile::kListLimit - 1);
    EXPECT_EQ(window.GetHorizontalExtent(), last.GetLength() * 3 / 2);
    EXPECT_LT(turns, kPostedLines / 2) << "the window took the lines in batches";
}

// The scheduler's run text holds the lines another program of the run put into its list, the ones
// the list has already let go included: the results mail is made of it.
TEST_F(RemoteRunListBoxTest, TheRunsCaptureHoldsTheOtherProgramsLinesBeyondTheListsLimit) {
    // As in the scheduler, the list is written under one lock whether the line comes from this
    // program or through the server.
    std::mutex window;
    CMemoryListBox scheduler;
    CRunListBoxServer served(scheduler, [&window](const std::function<void()>& call) {
        std::lock_guard<std::mutex> hold(window);
        call();
    });
    ASSERT_TRUE(served.Start());
    auto logLine = [&](const char* text) {
        std::lock_guard<std::mutex> hold(window);
        g_Log.AddLine(text, true);
    };
    CRunListBox* previous = g_Log.SetListBox(&scheduler);
    g_Log.SetMark(true);
    logLine("There are orders to Process for [My Shop]");
    ASSERT_EQ(vqtest::RunChildren({{"post_into_list", {std::to_string(served.GetHandle())}}}), 0);
    served.Stop();
    logLine("Run completed successfully");
    const CStringArray lines = g_Log.TakeMarkedLines();
    g_Log.ResetMark();
    g_Log.SetListBox(previous);

    EXPECT_EQ(scheduler.GetCount(), CLogFile::kListLimit);
    ASSERT_EQ(lines.GetSize(), kPostedLines + 3);
    EXPECT_STREQ(lines[0], "There are orders to Process for [My Shop]");
    EXPECT_TRUE(std::string(lines[1].GetString()).ends_with(" posted line 1")) << lines[1];
    EXPECT_TRUE(std::string(lines[kPostedLines].GetString()).ends_with(" posted line " + std::to_string(kPostedLines)));
    EXPECT_NE(lines[kPostedLines + 1].Find("a much longer last line"), -1);
    EXPECT_STREQ(lines[kPostedLines + 2], "Run completed successfully");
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

// A client that stops part-way through a call (in its header, or in its text) and goes on later
// holds up only itself: another program's line goes in at once, and the slow one's call is still
// answered when its last byte comes, however few bytes each piece carried.
TEST_F(RemoteRunListBoxTest, ASlowClientDelaysOnlyItself) {
    const std::string slowCall = RawClient::Message(ListWindowOp::AddString, 0, "slow line");
    const size_t stops[] = {1, 6, 9, 12};
    for (size_t stop : stops) {
        SCOPED_TRACE("stopped after " + std::to_string(stop) + " bytes");
        RawClient slow(server.GetHandle());
        ASSERT_TRUE(slow.IsConnected());
        ASSERT_TRUE(slow.Send(slowCall.substr(0, stop)));
        // Let the server see the first bytes before the other program calls.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));

        CRemoteRunListBox fast(server.GetHandle());
        const auto start = std::chrono::steady_clock::now();
        const int index = fast.AddString("fast line " + CString(std::to_string(stop).c_str()));
        EXPECT_LT(SecondsSince(start), 3.0);
        EXPECT_GE(index, 0);

        for (size_t i = stop; i < slowCall.size(); ++i)
            ASSERT_TRUE(slow.Send(slowCall.substr(i, 1)));
        const auto reply = slow.Reply();
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->value, index + 1);
    }
    StopServer();
    EXPECT_EQ(list.Lines(), (std::vector<CString>{"fast line 1", "slow line", "fast line 6", "slow line",
                                                  "fast line 9", "slow line", "fast line 12", "slow line"}));
}

// A text longer than a list line can be is cut to the longest one, on a whole character, without
// holding up the server while it comes; a length no program sends is not waited for either.
TEST_F(RemoteRunListBoxTest, AnOverlongLineIsCutAndServedAtOnce) {
    // One byte and then two-byte characters: the cut falls inside one of them.
    std::string huge = "a";
    while (huge.size() < 1024 * 1024)
        huge += "\xC3\xA9";
    RawClient big(server.GetHandle());
    RawClient liar(server.GetHandle());
    ASSERT_TRUE(big.IsConnected() && liar.IsConnected());
    ASSERT_TRUE(liar.Send(RawClient::Message(ListWindowOp::AddString, 0, "only this", 0xFFFFFFF0u)));

    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(big.Send(RawClient::Message(ListWindowOp::AddString, 0, huge)));
    const auto added = big.Reply();
    ASSERT_TRUE(added.has_value());
    EXPECT_EQ(added->value, 0);
    // The same connection goes on with its next call.
    ASSERT_TRUE(big.Send(RawClient::Message(ListWindowOp::GetText, 0, "")));
    const auto text = big.Reply();
    EXPECT_LT(SecondsSince(start), 5.0);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->text.GetLength(), kListWindowMaxText - 1);
    EXPECT_EQ(text->text, CString(huge.substr(0, kListWindowMaxText - 1).c_str()));

    CRemoteRunListBox other(server.GetHandle());
    EXPECT_EQ(other.AddString("after"), 1);
    StopServer();
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetText(1), "after");
}

// Another program's line is one line of the list however many line breaks it holds: it cannot
// pass a second, untimed line off as the scheduler's own.
TEST_F(RemoteRunListBoxTest, ALineBreakCannotForgeASecondLine) {
    CRemoteRunListBox box(server.GetHandle());
    EXPECT_EQ(box.AddString("probe\nFORGED-7788 Run completed successfully"), 0);
    EXPECT_EQ(box.AddString("carriage\rreturn\r\n"), 1);
    StopServer();
    EXPECT_EQ(list.Lines(),
              (std::vector<CString>{CString("probe") + CLogFile::kLineBreakMark +
                                        "FORGED-7788 Run completed successfully",
                                    CString("carriage") + CLogFile::kLineBreakMark + "return"}));
}

} // namespace
