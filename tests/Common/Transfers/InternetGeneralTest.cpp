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

#include <algorithm>
#include <arpa/inet.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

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
    // A file under the server's root given a known time, and its stamp as the server must give it.
    FtpFileStamp PutFile(const std::string& remote, const std::string& text, long long time) {
        const std::string path = Path("root") + remote;
        vqtest::WriteWholeFile(path, text);
        const struct timespec times[2] = {{time, 0}, {time, 0}};
        EXPECT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        FtpFileStamp stamp;
        stamp.sPath = remote.c_str();
        stamp.nSize = static_cast<long long>(text.size());
        stamp.nTime = time;
        return stamp;
    }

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

// A port on which nothing listens: taken from the system and given back at once.
long FreePort() {
    const int sock = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length);
    close(sock);
    return ntohs(address.sin_port);
}

TEST_F(InternetGeneralTest, LogOnFailuresSayWhatToMend) {
    // Accepts and never says a word.
    vqtest::LoopbackServer silent("line_server.py", {"--silent"});
    const long closed = FreePort();
    struct Row {
        const char* what;
        long port;
        const char* password;
        int result;
        std::string line;
    };
    const std::vector<Row> rows = {
        {"wrong password", Port(), "Wr0ng-Pa55", kFtpLoginRefused,
         "The FTP server refused the login for user orders: check the user name and password"},
        {"nothing listening", closed, "secret", kFtpConnectionRefused,
         "The FTP server 127.0.0.1 refused the connection on port " + std::to_string(closed) +
             ": check that the server is running and the port is right"},
        {"a server that stalls", silent.Port(), "secret", kFtpNoAnswer,
         "The FTP server 127.0.0.1 did not answer on port " + std::to_string(silent.Port()) + " in time"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CString localPath, remotePath;
        EXPECT_EQ(FtpRetrieveFileWithTimeout("127.0.0.1", "orders", row.password, localPath, "/orders/*.csv",
                                             true, 10, 0, remotePath, row.port),
                  row.result);
        EXPECT_TRUE(localPath.IsEmpty());
        EXPECT_EQ(Lines(), (std::vector<std::string>{"     Logging onto website...", "     " + row.line,
                                                     "     Finishing download"}));
        // The run's own last line says the same.
        EXPECT_EQ(std::string(DescribeFtpLogOnFailure(row.result, "127.0.0.1", "orders", row.port)),
                  row.line);
    }
    EXPECT_TRUE(DescribeFtpLogOnFailure(-7, "127.0.0.1", "orders", 21).IsEmpty());
    EXPECT_EQ(vqtest::ReadWholeFile(ProgramFolder() + "/QuarlLog.txt").find("Wr0ng-Pa55"), std::string::npos);
}

TEST_F(InternetGeneralTest, RetrievalPassesOverOnlyTheFilesThatAreUnchanged) {
    // 2024-03-01 09:30:05 UTC.
    constexpr long long kTime = 1709285405;
    const FtpFileStamp a = PutFile("/orders/a.csv", "order a", kTime);
    const FtpFileStamp b = PutFile("/orders/b.csv", "order bb", kTime + 60);
    FtpFileStamp grown = a, touched = b;
    --grown.nSize;
    --touched.nTime;
    struct Row {
        const char* what;
        std::vector<FtpFileStamp> passOver;
        int result;
        std::vector<std::string> passedOver;
        std::string fetched; // "" for none, else the remote path; "any" for either
    };
    const std::vector<Row> rows = {
        {"nothing to pass over", {}, 0, {}, "any"},
        {"one passed over", {a}, 0, {"/orders/a.csv"}, "/orders/b.csv"},
        {"both passed over", {b, a}, kFtpNothingToRetrieve, {"/orders/a.csv", "/orders/b.csv"}, ""},
        {"both changed since", {grown, touched}, 0, {}, "any"},
        {"a stamp of unknown size", {FtpFileStamp{a.sPath, -1, a.nTime}}, 0, {}, "any"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FtpRetrievalDetails details;
        details.passOver = row.passOver;
        details.fetched.sPath = "stale";
        CString localPath, remotePath;
        const int previousType = SetFtpTransferType(FTP_TYPE_BINARY);
        EXPECT_EQ(FtpRetrieveFileWithTimeout("127.0.0.1", "orders", "secret", localPath, "/orders/*.csv",
                                             true, 10, 0, remotePath, Port(), &details),
                  row.result);
        SetFtpTransferType(previousType);
        std::vector<std::string> passedOver;
        for (const FtpFileStamp& stamp : details.passedOver)
            passedOver.push_back(stamp.sPath.GetString());
        std::sort(passedOver.begin(), passedOver.end());
        EXPECT_EQ(passedOver, row.passedOver);
        for (const FtpFileStamp& stamp : details.passedOver)
            EXPECT_TRUE(stamp.SameAs(stamp.sPath == a.sPath ? a : b));
        const std::vector<std::string> lines = Lines();
        if (row.fetched.empty()) {
            EXPECT_TRUE(localPath.IsEmpty());
            EXPECT_TRUE(details.fetched.sPath.IsEmpty());
            EXPECT_NE(std::find(lines.begin(), lines.end(),
                                "     No file to retrieve matches /orders/*.csv but those passed over"),
                      lines.end());
            continue;
        }
        if (row.fetched != "any") {
            EXPECT_EQ(std::string(remotePath), row.fetched);
        }
        // The stamp of the file fetched is the server's, taken before the fetch.
        EXPECT_EQ(std::string(details.fetched.sPath), std::string(remotePath));
        EXPECT_TRUE(details.fetched.SameAs(remotePath == a.sPath ? a : b));
    }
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
              (std::vector<std::string>{
                  "Logging onto website...(127.0.0.1)",
                  "Can not log onto website: The FTP server refused the login for user orders: check "
                  "the user name and password",
                  "0 files removed with 0 files not removed"}));

    // A file that is not there any more makes the removal a failure, not a success.
    const FtpFileStamp keep = PutFile("/in/keep.txt", "x", 1709285405);
    FtpFileStamp gone = keep;
    gone.sPath = "/in/gone.csv";
    EXPECT_EQ(FtpRemoveRetrievedFiles("127.0.0.1", "orders", "secret", {keep, gone}, true, Port()), -6);
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{
                  "Logging onto website...(127.0.0.1)", "Logged onto website",
                  "Attempting to remove /in/keep.txt", "     Removed",
                  "Error in checking remote file /in/gone.csv (550 /in/gone.csv is not retrievable.[550]).",
                  "1 files removed with 1 files not removed"}));
}

TEST_F(InternetGeneralTest, ARetrievedFileIsRemovedOnlyWhileItIsAsItWasFetched) {
    struct Row {
        const char* what;
        std::string added; // appended on the server after the fetch
        bool forgetStamp;  // the fetch's stamp without its size and time
        int result;
        std::string line; // the line in place of the removal's own
    };
    const std::vector<Row> rows = {
        {"unchanged", "", false, 0, "Attempting to remove /orders/a.csv"},
        {"grown", "9,late\r\n", false, kFtpFileChanged,
         "/orders/a.csv changed on the server since it was fetched (7 bytes, 2024-03-01 09:30:05 UTC, now "
         "15 bytes, "},
        {"not comparable", "", true, kFtpFileChanged,
         "/orders/a.csv stays on the server: its size and time cannot be compared with the fetched file's "
         "(size unknown, time unknown, now 7 bytes, 2024-03-01 09:30:05 UTC)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        PutFile("/orders/a.csv", "1,early", 1709285405);
        FtpRetrievalDetails details;
        CString localPath, remotePath;
        const int previousType = SetFtpTransferType(FTP_TYPE_BINARY);
        ASSERT_EQ(FtpRetrieveFileWithTimeout("127.0.0.1", "orders", "secret", localPath, "/orders/*.csv",
                                             true, 10, 0, remotePath, Port(), &details),
                  0);
        SetFtpTransferType(previousType);
        if (!row.added.empty())
            std::ofstream(Path("root/orders/a.csv"), std::ios::binary | std::ios::app) << row.added;
        FtpFileStamp fetched = details.fetched;
        if (row.forgetStamp)
            fetched.nSize = fetched.nTime = -1;
        Lines();
        EXPECT_EQ(FtpRemoveRetrievedFiles("127.0.0.1", "orders", "secret", {fetched}, true, Port()),
                  row.result);
        const std::vector<std::string> lines = Lines();
        ASSERT_EQ(lines.size(), row.result == 0 ? 5u : 4u);
        EXPECT_EQ(lines[2].substr(0, row.line.size()), row.line);
        EXPECT_EQ(lines.back(), row.result == 0 ? "1 files removed with 0 files not removed"
                                                : "0 files removed with 1 files not removed");
        EXPECT_EQ(fs::exists(Path("root/orders/a.csv")), row.result != 0);
        if (row.result != 0) {
            EXPECT_EQ(vqtest::ReadWholeFile(Path("root/orders/a.csv")), "1,early" + row.added);
        }
    }
}

TEST_F(InternetGeneralTest, OnlyTheFetchedOrderIsRemovedNeverTheOtherMatches) {
    for (const char* name : {"1.csv", "2.csv", "3.csv"})
        vqtest::WriteWholeFile(Path("root/orders/") + name, name);
    CString localPath, remotePath;
    FtpRetrievalDetails details;
    ASSERT_EQ(FtpRetrieveFileWithTimeout("127.0.0.1", "orders", "secret", localPath, "/orders/*.csv", true,
                                         10, 0, remotePath, Port(), &details),
              0);
    EXPECT_EQ(FtpRemoveRetrievedFiles("127.0.0.1", "orders", "secret", {details.fetched}, true, Port()), 0);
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
