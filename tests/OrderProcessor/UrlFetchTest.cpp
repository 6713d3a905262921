#include "OrderProcessor/UrlFetch.h"
#include "CourierServer.h"
#include "support/ChildProcess.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The transfer mutex is the process's, made at its first use in the runtime folder of that moment.
// It is made here, before any test, in a folder of its own that the children are told, so that a
// child's mutex is this process's whatever sandbox the test runs in.
std::string g_mutexFolder;

class TransferMutexFolder : public ::testing::Environment {
public:
    void SetUp() override {
        char folder[] = "/tmp/vq-transfer-mutex-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        g_mutexFolder = folder;
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        const std::string saved = old ? old : "";
        setenv("XDG_RUNTIME_DIR", folder, 1);
        GetTransferMutex();
        if (old)
            setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }
    void TearDown() override { fs::remove_all(g_mutexFolder); }
};
::testing::Environment* const g_transferMutexFolder =
    ::testing::AddGlobalTestEnvironment(new TransferMutexFolder);

double FetchSecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class UrlFetchTest : public vqtest::CourierServerTest {};

TEST_F(UrlFetchTest, OnePageIsReadOnceAndCutAt32767Bytes) {
    std::string big;
    for (int i = 0; big.size() < 40000; ++i)
        big += "line " + std::to_string(i) + "\n";
    Page("big.html", big);
    Page("small.html", "<html>small</html>");
    struct Row {
        const char* what;
        std::string path;
        bool trusted;
        std::string text;
        std::vector<std::string> lines;
        int result = 0;
    };
    // A server whose certificate nobody trusts was not reached: the same as one that never answers.
    const std::vector<Row> rows = {
        {"a small page", "small.html", true, "<html>small</html>", {}},
        {"40,000 bytes", "big.html", true, big.substr(0, 32767), {}},
        {"no such page", "missing.html", true, "", {"     Can't find file : " + Base() + "missing.html"}},
        {"a certificate nobody trusts",
         "small.html",
         false,
         "",
         {"     Can't reach " + Base() + "small.html : The certificate authority is invalid or incorrect"},
         -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        if (!row.trusted)
            CRegistryKey().WriteString(RegKeyUtilities, "", kSettingCaFile, "");
        CString text = "stale";
        EXPECT_EQ(FetchUrlWithTimeout(text, (Base() + row.path).c_str(), 10, 0), row.result);
        EXPECT_EQ(text.str(), row.text);
        EXPECT_EQ(TakeLines(), row.lines);
    }
    EXPECT_FALSE(GetTransferMutex().IsOwned());
}

TEST_F(UrlFetchTest, AWorkerOnATricklingPageEndsAtTheLimitToo) {
    CString text = "stale";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(FetchUrlWithTimeout(text, (Base() + "drip").c_str(), 2, 0), -1);
    EXPECT_LT(FetchSecondsSince(start), 4.0);
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_FALSE(GetTransferMutex().IsOwned());
    // The page trickles on for hours; the worker must hang up soon after the limit.
    while ((RunningUrlFetchWorkers() > 0 || vqtest::ReadWholeFile(Path("drip.txt")) != "gone") &&
           FetchSecondsSince(start) < 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(RunningUrlFetchWorkers(), 0);
    EXPECT_EQ(vqtest::ReadWholeFile(Path("drip.txt")), "gone");
    // Seconds after the limit on a busy machine; hours without it.
    EXPECT_LT(FetchSecondsSince(start), 10.0);
    EXPECT_EQ(TakeLines(), std::vector<std::string>{});
}

// A worker that outlives its caller (here: reading after its 2-second pause, past the caller's
// 1-second limit) keeps its page to itself.
TEST_F(UrlFetchTest, ALatePageNeverReachesTheNextFetch) {
    Page("late.html", "<html>late</html>");
    Page("next.html", "<html>next</html>");
    CString text = "stale";
    EXPECT_EQ(FetchUrlWithTimeout(text, (Base() + "late.html").c_str(), 1, 2), -1);
    EXPECT_TRUE(text.IsEmpty());
    // Its pause ends while this fetch waits.
    EXPECT_EQ(FetchUrlWithTimeout(text, (Base() + "next.html").c_str(), 10, 2), 0);
    EXPECT_EQ(text.str(), "<html>next</html>");
    EXPECT_EQ(TakeLines(), std::vector<std::string>{});
}

VQ_CHILD(HoldTransferMutex) {
    setenv("XDG_RUNTIME_DIR", args.at(0).c_str(), 1);
    if (!GetTransferMutex().Lock(5000))
        return 1;
    vqtest::WriteWholeFile(args.at(1), "held");
    for (;;)
        pause();
}

// Another program's transfer that hangs holding the mutex costs a fetch its limit, no more.
TEST_F(UrlFetchTest, AnotherProgramHoldingTheMutexPastTheLimit) {
    Page("small.html", "<html>small</html>");
    const pid_t child = vqtest::StartChild("HoldTransferMutex", {g_mutexFolder, Path("held.txt")});
    const auto started = std::chrono::steady_clock::now();
    while (vqtest::ReadWholeFile(Path("held.txt")) != "held" && FetchSecondsSince(started) < 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(vqtest::ReadWholeFile(Path("held.txt")), "held");

    CString text = "stale";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(FetchUrlWithTimeout(text, (Base() + "small.html").c_str(), 2, 0), -1);
    const double seconds = FetchSecondsSince(start);
    EXPECT_GE(seconds, 1.9);
    EXPECT_LT(seconds, 4.0) << "the limit is 2 seconds";
    EXPECT_TRUE(text.IsEmpty());
    EXPECT_EQ(TakeLines(),
              std::vector<std::string>{"     Another transfer kept the internet connection for 2 seconds"});

    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(FetchUrlWithTimeout(text, (Base() + "small.html").c_str(), 2, 0), 0);
    EXPECT_EQ(text.str(), "<html>small</html>");
    EXPECT_FALSE(GetTransferMutex().IsOwned());
}

} // namespace
