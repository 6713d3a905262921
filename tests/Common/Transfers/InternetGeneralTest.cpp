#include "Common/Transfers/InternetGeneral.h"

#include "Common/Settings/LogFile.h"
#include "Common/Settings/MemoryListBox.h"
#include "Common/Settings/ProgressSink.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Settings/ServiceDialogIds.h"
#include "Platform/Net/WinInet.h"
#include "Platform/Win/LastError.h"
#include "support/ChildProcess.h"
#include "support/LoopbackServer.h"
#include "support/Sandbox.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

namespace {

namespace fs = std::filesystem;

// The run log in memory mode, as the callers of a retrieval set it.
class InternetGeneralTest : public vqtest::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        env.Set("XDG_RUNTIME_DIR", Path("runtime"));
        fs::create_directories(Path("runtime"));
        if (!vqtest::LoopbackServer::FtpAvailable())
            GTEST_SKIP() << "python3-pyftpdlib is not installed";
        CRegistryKey().WriteLong(RegKeyUtilities, "", kSettingConnectTimeout, 2);
        CRegistryKey().WriteLong(RegKeyUtilities, "", kSettingStallTimeout, 2);
        fs::create_directories(Path("root/orders"));
        server = vqtest::StartFtpServer(Path("root"), Path("commands.log"));
        g_Log.SetListBox(&list);
    }
    void TearDown() override {
        g_Log.SetListBox(nullptr);
        server.reset();
        SandboxTest::TearDown();
    }
    // The list lines without their time stamps.
    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        for (const CString& line : list.Lines())
            lines.push_back(std::string(static_cast<LPCSTR>(line)).substr(12));
        list.ResetContent();
        return lines;
    }
    long Port() const { return server->Port(); }

    vqtest::ScopedEnv env;
    CMemoryListBox list;
    std::unique_ptr<vqtest::LoopbackServer> server;
};

TEST_F(InternetGeneralTest, SendingLogsEachStepAndItsResult) {
    vqtest::WriteWholeFile(Path("export.csv"), "1;2\n");
    struct Row {
        std::string password, local, remote;
        int result;
        std::vector<std::string> lines;
    };
    const std::string local = Path("export.csv");
    const std::vector<Row> rows = {
        {"secret",
         local,
         "/orders/export.csv",
         0,
         {"Sending file to Remote location...", "     Logging onto server (127.0.0.1)...",
          "     Transfering " + local + " to /orders/export.csv", "File successfully sent!"}},
        {"wrong",
         local,
         "/orders/export.csv",
         -3,
         {"Sending file to Remote location...", "     Logging onto server (127.0.0.1)...",
          "     Can not log onto website 127.0.0.1 (Error 530 Authentication failed.[530])",
          "Error. File not sent!"}},
        {"secret",
         local,
         "/nofolder/export.csv",
         -2,
         {"Sending file to Remote location...", "     Logging onto server (127.0.0.1)...",
          "     Transfering " + local + " to /nofolder/export.csv",
          "     Error copying file (550 No such file or directory.[550])", "Error. File not sent!"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.remote + " " + row.password);
        EXPECT_EQ(FtpSendFile("127.0.0.1", "orders", row.password.c_str(), row.local.c_str(),
                              row.remote.c_str(), true, Port()),
                  row.result);
        EXPECT_EQ(Lines(), row.lines);
    }
    EXPECT_EQ(vqtest::ReadWholeFile(Path("root/orders/export.csv")), "1;2\n");
    EXPECT_EQ(vqtest::ReadWholeFile(ProgramFolder() + "/QuarlLog.txt").find("secret"), std::string::npos);
}

TEST_F(InternetGeneralTest, RetrievalFetchesTheFirstMatchIntoTheDownloadFolder) {
    vqtest::WriteWholeFile(Path("root/orders/a.csv"), "order a");
    fs::create_directories(Path("root/empty"));
    fs::create_directories(Path("root/orders/folder.dat"));
    struct Row {
        std::string pattern;
        bool passive;
        int result;
        std::string remote;
        std::vector<std::string> lines;
    };
    const std::vector<Row> rows = {
        {"/orders/*.csv",
         true,
         0,
         "/orders/a.csv",
         {"     Logging onto website...", "     Logged onto website", "     Retrieving file /orders/a.csv",
          "     Finishing download"}},
        {"/orders/*.csv",
         false,
         0,
         "/orders/a.csv",
         {"     Logging onto website...", "     Logged onto website", "     Retrieving file /orders/a.csv",
          "     Finishing download"}},
        {"/orders/*.xml",
         true,
         kFtpNothingToRetrieve,
         "",
         {"     Logging onto website...", "     Logged onto website",
          "     No file to retrieve matches /orders/*.xml", "     Finishing download"}},
        {"/empty/*.csv",
         true,
         kFtpNothingToRetrieve,
         "",
         {"     Logging onto website...", "     Logged onto website",
          "     No file to retrieve matches /empty/*.csv", "     Finishing download"}},
        // A match that cannot be fetched stays a failure.
        {"/orders/*.dat",
         true,
         -7,
         "",
         {"     Logging onto website...", "     Logged onto website",
          "     Retrieving file /orders/folder.dat",
          "     Error in retrieving file (550 Is a directory.[550]).", "     Finishing download"}},
        {"/missing/*.csv",
         true,
         -4,
         "",
         {"     Logging onto website...", "     Logged onto website",
          "     Error retrieving list of requests (550 No such file or directory.[550])",
          "     Finishing download"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pattern);
        CStringArray memory;
        CLogFile::ScopedToMemory toMemory(g_Log, memory);
        CString localPath = "stale", remotePath;
        int result = FtpRetrieveFileWithTimeout("127.0.0.1", "orders", "secret", localPath,
                                                row.pattern.c_str(), row.passive, 10, 0, remotePath, Port());
        EXPECT_EQ(result, row.result);
        std::vector<std::string> lines;
        for (int i = 0; i < memory.GetSize(); ++i)
            lines.push_back(static_cast<LPCSTR>(memory[i]));
        EXPECT_EQ(lines, row.lines);
        if (row.result == 0) {
            EXPECT_EQ(std::string(remotePath), row.remote);
            EXPECT_EQ(std::string(localPath), ProgramFolder() + "/FtpDownloads/a.csv");
            EXPECT_EQ(vqtest::ReadWholeFile(ProgramFolder() + "/FtpDownloads/a.csv"), "order a");
        }
    }
    EXPECT_FALSE(fs::exists(ProgramFolder() + "/a.csv"));
    EXPECT_NE(vqtest::ReadWholeFile(Path("commands.log")).find("EPRT"), std::string::npos);
    EXPECT_EQ(GetTransferMutex().IsOwned(), false);
}

TEST_F(InternetGeneralTest, ARefusedLogOnEndsTheRetrievalWithMinusThree) {
    CString localPath, remotePath;
    EXPECT_EQ(FtpRetrieveFileWithTimeout("127.0.0.1", "orders", "wrong", localPath, "/orders/*.csv", true, 10,
                                         0, remotePath, Port()),
              -3);
    EXPECT_TRUE(localPath.IsEmpty());
    std::vector<std::string> lines = Lines();
    EXPECT_EQ(lines, (std::vector<std::string>{"     Logging onto website...", "     Can't connect to server",
                                               "     Finishing download"}));
}

VQ_CHILD(TakeTransferMutexAtOnce) {
    return GetTransferMutex().Lock(0) ? 0 : 1;
}

TEST_F(InternetGeneralTest, ATimedOutWorkerCannotTouchTheNextRetrieval) {
    // The abandoned worker's lines go to the log file, which tells the test when it is done.
    CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\Log", "Log to file", 1);
    g_Log.Restart();
    vqtest::WriteWholeFile(Path("root/orders/late.csv"), "late");
    fs::create_directories(Path("root2/orders"));
    vqtest::WriteWholeFile(Path("root2/orders/next.csv"), "next");
    auto slow = vqtest::StartFtpServer(Path("root"), Path("slow.log"), "NLST", 2.5);
    auto quick = vqtest::StartFtpServer(Path("root2"), Path("quick.log"));
    CRegistryKey().WriteLong(RegKeyUtilities, "", kSettingStallTimeout, 5);

    CString localPath = "stale", remotePath;
    // The server answers after 2.5 seconds: a -1 after a limit of 1 is the time-out, not its answer.
    EXPECT_EQ(FtpRetrieveFileWithTimeout("127.0.0.1", "orders", "secret", localPath, "/orders/*.csv", true, 1,
                                         0, remotePath, slow->Port()),
              -1);
    EXPECT_TRUE(localPath.IsEmpty());
    EXPECT_EQ(vqtest::RunChildren({{"TakeTransferMutexAtOnce", {}}}), 0) << "the mutex is free again";

    // The next retrieval runs while the late worker is still busy; it must see only its own results.
    list.ResetContent();
    EXPECT_EQ(FtpRetrieveFileWithTimeout("127.0.0.1", "orders", "secret", localPath, "/orders/*.csv", true,
                                         10, 3, remotePath, quick->Port()),
              0);
    EXPECT_EQ(std::string(remotePath), "/orders/next.csv");
    EXPECT_EQ(std::string(localPath), ProgramFolder() + "/FtpDownloads/next.csv");
    std::vector<std::string> lines = Lines();
    EXPECT_EQ(lines,
              (std::vector<std::string>{"     Logging onto website...", "     Logged onto website",
                                        "     Retrieving file /orders/next.csv", "     Finishing download"}));
    // The late worker's last line goes to the program log once it is done; none came to the list.
    std::string log = ProgramFolder() + "/QuarlLog.txt";
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (vqtest::ReadWholeFile(log).find("Finishing download") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_NE(vqtest::ReadWholeFile(log).find("Finishing download"), std::string::npos);
    EXPECT_TRUE(Lines().empty());
}

TEST_F(InternetGeneralTest, RemovalDeletesMatchesAndReportsFailures) {
    for (const char* name : {"a.csv", "b.csv", "keep.txt"})
        vqtest::WriteWholeFile(Path("root/in/") + name, "x");
    EXPECT_EQ(FtpRemoveFiles("127.0.0.1", "orders", "secret", "in", "*.csv", true, Port()), 0);
    std::vector<std::string> lines = Lines();
    // The server lists in its own order.
    ASSERT_EQ(lines.size(), 8u);
    if (lines[3] == "Attempting to remove in/b.csv")
        std::swap(lines[3], lines[5]);
    EXPECT_EQ(lines, (std::vector<std::string>{"Logging onto website...(127.0.0.1)", "Logged onto website",
                                               "Looking for files to remove in (in/) with a format of *.csv",
                                               "Attempting to remove in/a.csv", "     Removed",
                                               "Attempting to remove in/b.csv", "     Removed",
                                               "2 files removed with 0 files not removed"}));
    EXPECT_TRUE(fs::exists(Path("root/in/keep.txt")));
    EXPECT_FALSE(fs::exists(Path("root/in/a.csv")));

    EXPECT_EQ(FtpRemoveFiles("127.0.0.1", "orders", "wrong", "in", "*.csv", true, Port()), -7);
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{"Logging onto website...(127.0.0.1)", "Can not log onto website",
                                        "0 files removed with 0 files not removed"}));

    // A file that cannot be deleted makes the removal a failure, not a success.
    CStringArray paths;
    paths.Add("/in/keep.txt");
    paths.Add("/in/gone.csv");
    EXPECT_EQ(FtpRemoveRetrievedFiles("127.0.0.1", "orders", "secret", paths, true, Port()), -6);
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{
                  "Logging onto website...(127.0.0.1)", "Logged onto website",
                  "Attempting to remove /in/keep.txt", "     Removed", "Attempting to remove /in/gone.csv",
                  "     Error in removing remote file (550 No such file or directory.[550]).",
                  "1 files removed with 1 files not removed"}));
}

TEST_F(InternetGeneralTest, OnlyTheFetchedOrderIsRemovedNeverTheOtherMatches) {
    for (const char* name : {"1.csv", "2.csv", "3.csv"})
        vqtest::WriteWholeFile(Path("root/orders/") + name, name);
    CString localPath, remotePath;
    ASSERT_EQ(FtpRetrieveFileWithTimeout("127.0.0.1", "orders", "secret", localPath, "/orders/*.csv", true,
                                         10, 0, remotePath, Port()),
              0);
    CStringArray fetched;
    fetched.Add(remotePath);
    EXPECT_EQ(FtpRemoveRetrievedFiles("127.0.0.1", "orders", "secret", fetched, true, Port()), 0);
    int left = 0;
    for (const char* name : {"1.csv", "2.csv", "3.csv"})
        left += fs::exists(Path("root/orders/") + name) ? 1 : 0;
    EXPECT_EQ(left, 2);
    EXPECT_FALSE(fs::exists(Path("root") + static_cast<LPCSTR>(remotePath)));
    EXPECT_TRUE(fs::exists(static_cast<LPCSTR>(localPath)));
}

TEST(InternetErrorTextTest, ExtendedErrorsGiveTheServersReply) {
    vqtest::TempFolder root;
    vqtest::TempFolder logs;
    if (!vqtest::LoopbackServer::FtpAvailable())
        GTEST_SKIP();
    auto server = vqtest::StartFtpServer(root.Path(), logs / "c.log");
    HINTERNET session =
        InternetOpenA("Microsoft Internet Explorer", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    EXPECT_EQ(InternetConnectA(session, "127.0.0.1", static_cast<INTERNET_PORT>(server->Port()), "orders",
                               "no", INTERNET_SERVICE_FTP, INTERNET_FLAG_PASSIVE, 0),
              nullptr);
    InternetCloseHandle(session);
    struct Row {
        DWORD code;
        std::string text;
    };
    const std::vector<Row> rows = {
        {12003, "530 Authentication failed.[530]"}, {0, "530 Authentication failed.[530]"},
        {12002, "The operation timed out"},         {18, "There are no more files."},
        {99999, "530 Authentication failed.[530]"},
    };
    SetLastError(ERROR_INTERNET_EXTENDED_ERROR);
    for (const Row& row : rows)
        EXPECT_EQ(std::string(GetInternetErrorText(row.code)), row.text) << row.code;
}

TEST(MaskUrlTest, ThePasswordOfTheUserInformationNeverShows) {
    struct Case {
        const char* url;
        const char* shown;
        const char* password; // nothing of it may show
    };
    const std::vector<Case> cases{
        {"ftp://user:secret@host:21/orders/", "ftp://user:****@host:21/orders/", "secret"},
        {"ftp://user:p@ssB@host/x", "ftp://user:****@host/x", "p@ssB"},
        {"ftp://user:pa/ssC@host", "ftp://user:****@host", "pa/ssC"},
        {"https://user:pa?ss#D@host/a?b=c", "https://user:****@host/a?b=c", "pa?ss#D"},
        {"ftp://us;er:pa;ss{}@host", "ftp://us;er:****@host", "pa;ss{}"},
        {"user:plain@host", "user:****@host", "plain"},
        // Nothing to hide.
        {"ftp://user@host/", "ftp://user@host/", nullptr},
        {"https://host/path/a@b?x=y@z", "https://host/path/a@b?x=y@z", nullptr},
        {"ftp://host:2121/", "ftp://host:2121/", nullptr},
        {"host", "host", nullptr},
    };
    for (const Case& c : cases) {
        CString shown = MaskUrl(c.url);
        EXPECT_STREQ(shown, c.shown) << c.url;
        if (c.password) {
            EXPECT_EQ(shown.Find(c.password), -1) << shown;
        }
    }
}

TEST(FtpTransferTypeTest, SettingReturnsTheTypeItReplaces) {
    int original = SetFtpTransferType(FTP_TYPE_BINARY);
    EXPECT_EQ(original, FTP_TYPE_ASCII);
    EXPECT_EQ(SetFtpTransferType(FTP_TYPE_BINARY), FTP_TYPE_BINARY);
    EXPECT_EQ(SetFtpTransferType(original), FTP_TYPE_BINARY);
}

class RecordingProgress : public CProgressSink {
public:
    void Open(UINT templateId, const CString& text, const CString& caption) override {
        events.push_back("open " + std::to_string(templateId) + " " + static_cast<LPCSTR>(text) + " / " +
                         static_cast<LPCSTR>(caption));
    }
    void SetRange(int id, int low, int high) override {
        events.push_back("range " + std::to_string(id) + " " + std::to_string(low) + "-" +
                         std::to_string(high));
    }
    void SetPos(int, int position) override { positions.push_back(position); }
    void Close() override { events.push_back("close"); }
    std::vector<std::string> events;
    std::vector<int> positions;
};

TEST_F(InternetGeneralTest, DownloadsAreCompleteOrLeaveTheTargetAlone) {
    std::string big(100000, 'y');
    vqtest::WriteWholeFile(Path("www/big.bin"), big);
    vqtest::WriteWholeFile(Path("www/empty.bin"), "");
    vqtest::LoopbackServer http("http_server.py", {"--root", Path("www")});
    std::string base = "http://127.0.0.1:" + std::to_string(http.Port());

    // Text mode: the first block only.
    CString text;
    EXPECT_EQ(DownloadUrlToFile(text, (base + "/big.bin").c_str(), false, nullptr, 0), 0);
    EXPECT_EQ(text.GetLength(), 32767);

    struct Row {
        std::string url;
        long expected;
        int result;
        std::string content; // of the target afterwards
    };
    const std::vector<Row> rows = {
        {base + "/big.bin", 50000, 0, big},
        {base + "/big.bin", 0, 0, big}, // no expected size: no progress, and no division by it
        {base + "/empty.bin", 100, -5, "older"},
        {base + "/broken", 100, -5, "older"},
        {base + "/missing.bin", 100, -2, "older"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.url + " " + std::to_string(row.expected));
        vqtest::WriteWholeFile(Path("target.bin"), "older");
        RecordingProgress progress;
        CString target = Path("target.bin").c_str();
        EXPECT_EQ(DownloadUrlToFile(target, row.url.c_str(), true, &progress, row.expected), row.result);
        EXPECT_EQ(vqtest::ReadWholeFile(Path("target.bin")), row.content);
        for (const auto& entry : fs::directory_iterator(Temp()))
            EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos);
        if (row.result == 0) {
            EXPECT_EQ(progress.events,
                      (std::vector<std::string>{
                          "open " + std::to_string(IDD_DOWNLOAD_PROGRESS) +
                              " Please wait while the file is downloaded / Fennick Order Processing",
                          "range " + std::to_string(IDC_PROGRESS_BAR) + " 0-100", "close"}));
            if (row.expected > 0) {
                ASSERT_FALSE(progress.positions.empty());
                EXPECT_EQ(progress.positions.back(), 100);
                EXPECT_TRUE(std::is_sorted(progress.positions.begin(), progress.positions.end()));
            } else {
                EXPECT_TRUE(progress.positions.empty());
            }
        }
    }
    Lines();
    CString target = Path("t2").c_str();
    EXPECT_EQ(DownloadUrlToFile(
                  target, ("http://user:pw@127.0.0.1:" + std::to_string(http.Port()) + "/missing").c_str(),
                  true, nullptr, 0),
              -2);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"     Can't find file : http://user:****@127.0.0.1:" +
                                                 std::to_string(http.Port()) + "/missing"}));
}

} // namespace
