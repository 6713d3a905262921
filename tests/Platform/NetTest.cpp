/*
 * Drives the WinInet-style FTP and HTTP calls and the named mutexes against real counterparts:
 * local servers, a test CA and child processes. The network fixtures build on one base that owns
 * the session; a test opens connections or URLs from it, acts, and compares files, server logs and
 * GetLastError. Since the last error is shared by successive calls, it is read right after the
 * call it belongs to. Sessions are closed before their server and before the sandbox folder goes.
 * The wildcard and mutex tests need no session.
 */
#include "Platform/Net/WinInet.h"
#include "Platform/Win/LastError.h"
#include "Platform/Win/NamedMutex.h"
#include "support/ChildProcess.h"
#include "support/LoopbackServer.h"
#include "support/Sandbox.h"
#include "support/TestCertificates.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// A sandbox with an internet session of short timeouts, opened as the programs open theirs.
class NetSessionTest : public vqtest::SandboxTest {
protected:
    void OpenSession() {
        session =
            InternetOpenA("Microsoft Internet Explorer", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
        // The limits are in milliseconds and keep a test against a silent server short. The stall
        // test lowers them further.
        InternetSetTimeouts(session, 2000, 2000);
    }
    // May be called twice: the FTP fixture closes the session early and the base TearDown calls
    // this again, when the null handle makes it do nothing.
    void CloseSession() {
        if (session)
            InternetCloseHandle(session);
        session = nullptr;
    }
    void TearDown() override {
        CloseSession();
        SandboxTest::TearDown();
    }

    HINTERNET session = nullptr;
};

class NetFtpTest : public NetSessionTest {
protected:
    void SetUp() override {
        NetSessionTest::SetUp();
        // A skip ends SetUp here, but TearDown still runs. Session and server are then null, which
        // CloseSession and reset() both accept.
        if (!vqtest::LoopbackServer::FtpAvailable())
            GTEST_SKIP() << "python3-pyftpdlib is not installed";
        fs::create_directories(Path("root/orders"));
        server = vqtest::StartFtpServer(Path("root"), Path("commands.log"));
        OpenSession();
    }
    void TearDown() override {
        // The session goes before the server it may still be talking to.
        CloseSession();
        server.reset();
        NetSessionTest::TearDown();
    }
    // Without the passive flag the connection is active, so the server opens the data connection
    // back to this side.
    HINTERNET Connect(bool passive, const char* password = "secret") {
        return InternetConnectA(session, "127.0.0.1", static_cast<INTERNET_PORT>(server->Port()), "orders",
                                password, INTERNET_SERVICE_FTP, passive ? INTERNET_FLAG_PASSIVE : 0, 0);
    }
    std::string Commands() const { return vqtest::ReadWholeFile(Path("commands.log")); }
    // The length goes in as the size of the buffer. The zeroed buffer gives an empty string if
    // nothing is written to it.
    static std::string LastResponse(DWORD& code) {
        char buffer[512] = {};
        DWORD length = sizeof(buffer);
        InternetGetLastResponseInfoA(&code, buffer, &length);
        return buffer;
    }

    std::unique_ptr<vqtest::LoopbackServer> server;
};

TEST_F(NetFtpTest, PutGetAndDeleteInPassiveAndActiveMode) {
    struct Row {
        bool passive;
        DWORD type;
        const char* dataCommand; // what the server must have been asked for the data connection
        const char* typeCommand;
        std::string content; // what must arrive both ways
    };
    // The binary content has a line end, a zero byte and 0xFF, so any translation of text would
    // show. Its length of 8 is given because the literal contains a zero byte.
    const std::vector<Row> rows = {
        {true, FTP_TRANSFER_TYPE_BINARY, "EPSV", "TYPE I", std::string("PK\x03\x04\r\n\x00\xff", 8)},
        {false, FTP_TRANSFER_TYPE_ASCII, "EPRT", "TYPE A", "line 1\nline 2\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.dataCommand);
        // Clears the log, so that commands of the row before cannot satisfy the checks of this
        // one.
        fs::remove(Path("commands.log"));
        vqtest::WriteWholeFile(Path("local.zip"), row.content);
        HINTERNET connection = Connect(row.passive);
        ASSERT_NE(connection, nullptr);
        ASSERT_TRUE(FtpPutFileA(connection, Path("local.zip").c_str(), "/orders/up.zip", row.type, 0));
        EXPECT_EQ(vqtest::ReadWholeFile(Path("root/orders/up.zip")), row.content);
        // FALSE allows an existing target to be overwritten, which the second row needs, as
        // back.zip is there from the first.
        ASSERT_TRUE(FtpGetFileA(connection, "/orders/up.zip", Path("back.zip").c_str(), FALSE,
                                FILE_ATTRIBUTE_NORMAL, row.type, 0));
        EXPECT_EQ(vqtest::ReadWholeFile(Path("back.zip")), row.content);
        ASSERT_TRUE(FtpDeleteFileA(connection, "/orders/up.zip"));
        EXPECT_FALSE(fs::exists(Path("root/orders/up.zip")));
        InternetCloseHandle(connection);

        std::string commands = Commands();
        EXPECT_NE(commands.find(row.dataCommand), std::string::npos) << commands;
        EXPECT_NE(commands.find(row.typeCommand), std::string::npos) << commands;
        EXPECT_EQ(commands.find("secret"), std::string::npos);
        // The first and the last match are at the same place when there is one log-on, so put, get
        // and delete must share a control connection.
        EXPECT_EQ(commands.find("USER orders"), commands.rfind("USER orders")) << "one log-on per connection";
    }
}

TEST_F(NetFtpTest, ListingKeepsTheNamesThatMatchTheMask) {
    for (const char* name : {"b.csv", "a.csv", "A2.CSV", "notes.txt", "csv"})
        vqtest::WriteWholeFile(Path("root/orders/") + name, "x");
    struct Row {
        const char* pattern;
        std::vector<std::string> names;
    };
    // "*.csv" ignores case and passes over "csv", which has no dot. "?" stands for exactly one
    // character, so "?.csv" leaves out A2.CSV. A path that ends in a slash lists the whole folder,
    // and a backslash separates folders too.
    const std::vector<Row> rows = {
        {"/orders/*.csv", {"A2.CSV", "a.csv", "b.csv"}},
        {"/orders/?.csv", {"a.csv", "b.csv"}},
        {"orders/notes.txt", {"notes.txt"}},
        {"orders\\*.txt", {"notes.txt"}},
        {"/orders/", {"A2.CSV", "a.csv", "b.csv", "csv", "notes.txt"}},
        {"/orders/*.xml", {}},
    };
    HINTERNET connection = Connect(true);
    ASSERT_NE(connection, nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pattern);
        std::vector<std::string> names;
        WIN32_FIND_DATAA data;
        HINTERNET find = FtpFindFirstFileA(connection, row.pattern, &data, INTERNET_FLAG_NO_CACHE_WRITE, 0);
        // A listing without a match gives no handle at all, with the same error that otherwise
        // marks the end of a listing.
        if (!find) {
            EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
        } else {
            // The first name comes with the opening call, so it is stored before the next one is
            // asked for.
            do
                names.push_back(data.cFileName);
            while (InternetFindNextFileA(find, &data));
            EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
            InternetCloseHandle(find);
        }
        // The order in which the server lists files is not part of the test. Sorting goes by byte
        // value, which puts "A2.CSV" before "a.csv".
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, row.names);
    }
    InternetCloseHandle(connection);
}

TEST_F(NetFtpTest, RefusalsGiveTheServersReplyAndLeaveNoFileBehind) {
    EXPECT_EQ(Connect(true, "wrong"), nullptr);
    // This code says that the server itself refused; its number and text are then fetched through
    // LastResponse, here 530.
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_EXTENDED_ERROR);
    DWORD code = 0;
    EXPECT_NE(LastResponse(code).find("Authentication failed"), std::string::npos);
    EXPECT_EQ(code, 530u);

    HINTERNET connection = Connect(true);
    ASSERT_NE(connection, nullptr);
    // The download target already exists. A refused download must neither empty nor replace it.
    vqtest::WriteWholeFile(Path("kept.csv"), "earlier");
    EXPECT_FALSE(FtpGetFileA(connection, "/orders/missing.csv", Path("kept.csv").c_str(), FALSE, 0,
                             FTP_TRANSFER_TYPE_BINARY, 0));
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_EXTENDED_ERROR);
    EXPECT_EQ(LastResponse(code).substr(0, 3), "550");
    EXPECT_EQ(vqtest::ReadWholeFile(Path("kept.csv")), "earlier");
    for (const auto& entry : fs::directory_iterator(Temp()))
        EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos);

    EXPECT_FALSE(FtpDeleteFileA(connection, "/orders/missing.csv"));
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_EXTENDED_ERROR);
    // A line break would smuggle a second command to the server.
    EXPECT_FALSE(FtpDeleteFileA(connection, "/orders/a.csv\r\nRMD /orders"));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
    // The missing file is the local one, so the error is that of the file system and not a server
    // reply.
    EXPECT_FALSE(
        FtpPutFileA(connection, Path("no such file").c_str(), "/orders/x", FTP_TRANSFER_TYPE_BINARY, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    InternetCloseHandle(connection);
}

TEST_F(NetFtpTest, StampsGiveTheSizeAndTimeTheServerHas) {
    // 2024-03-01 09:30:05 UTC.
    constexpr long long kTime = 1709285405;
    vqtest::WriteWholeFile(Path("root/orders/a.csv"), std::string("1,2\r\n\x00\xff", 7));
    // Sets access and modification time alike. The second entry is the one the server reports.
    const struct timespec times[2] = {{kTime, 0}, {kTime, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, Path("root/orders/a.csv").c_str(), times, 0), 0);
    HINTERNET connection = Connect(true);
    ASSERT_NE(connection, nullptr);
    struct Row {
        const char* path;
        BOOL found;
        long long size, time;
    };
    const std::vector<Row> rows = {
        {"/orders/a.csv", TRUE, 7, kTime},
        {"orders/a.csv", TRUE, 7, kTime},
        {"/orders/missing.csv", FALSE, -1, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        // No row expects -2, so a value the call failed to set cannot pass for a result.
        long long size = -2, time = -2;
        EXPECT_EQ(FtpGetFileStampA(connection, row.path, &size, &time), row.found);
        if (row.found) {
            EXPECT_EQ(size, row.size);
            EXPECT_EQ(time, row.time);
        } else {
            EXPECT_EQ(GetLastError(), ERROR_INTERNET_EXTENDED_ERROR);
            DWORD code = 0;
            EXPECT_EQ(LastResponse(code).substr(0, 3), "550");
        }
    }
    // A file that grows shows it at once.
    std::ofstream(Path("root/orders/a.csv"), std::ios::binary | std::ios::app) << "3,4\r\n";
    long long size = 0, time = 0;
    ASSERT_TRUE(FtpGetFileStampA(connection, "/orders/a.csv", &size, &time));
    // The 7 bytes from before and the 5 of "3,4\r\n" make 12, so the size is asked for anew and
    // not remembered.
    EXPECT_EQ(size, 12);
    EXPECT_GT(time, kTime);
    EXPECT_FALSE(FtpGetFileStampA(connection, "/orders/a.csv\r\nDELE /orders/a.csv", &size, &time));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
    // The DELE after the line break must not have reached the server.
    EXPECT_TRUE(fs::exists(Path("root/orders/a.csv")));
    InternetCloseHandle(connection);
}

TEST_F(NetFtpTest, AServerThatStallsEndsInATimeOut) {
    // Stalls far longer than the limit: an answer in time would not be a time-out.
    auto slow = vqtest::StartFtpServer(Path("root"), Path("slow.log"), "NLST", 30);
    // Far below the 30 given to the slow server, so the client's limit must be what ends the call.
    InternetSetTimeouts(session, 1000, 1000);
    HINTERNET connection =
        InternetConnectA(session, "127.0.0.1", static_cast<INTERNET_PORT>(slow->Port()), "orders", "secret",
                         INTERNET_SERVICE_FTP, INTERNET_FLAG_PASSIVE, 0);
    // The connection itself succeeds, since the stall is tied to NLST. The time-out can thus be
    // placed in the listing.
    ASSERT_NE(connection, nullptr);
    WIN32_FIND_DATAA data;
    EXPECT_EQ(FtpFindFirstFileA(connection, "/orders/*", &data, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_TIMEOUT);
    InternetCloseHandle(connection);
}

TEST(NetWildcardTest, MasksMatchAsWindowsReadsThem) {
    struct Row {
        const char* mask;
        const char* name;
        bool match;
    };
    // Brackets have no special meaning: "[a].csv" matches just a name with the brackets in it. "*"
    // also matches an empty name, and "*.*" demands a dot.
    const std::vector<Row> rows = {
        {"*.csv", "a.csv", true},   {"*.csv", "A.CSV", true},    {"*.csv", "a.csv.bak", false},
        {"?.csv", "ab.csv", false}, {"order*", "order", true},   {"*", "", true},
        {"a*b*c", "aXbYbZc", true}, {"[a].csv", "a.csv", false}, {"[a].csv", "[a].csv", true},
        {"*.*", "noext", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(MatchWildcard(row.mask, row.name), row.match) << row.mask << " " << row.name;
}

class NetHttpTest : public NetSessionTest {
protected:
    void SetUp() override {
        NetSessionTest::SetUp();
        if (!vqtest::LoopbackServer::FtpAvailable())
            GTEST_SKIP() << "python3 is not installed";
        fs::create_directories(Path("www"));
        OpenSession();
    }
    // Reads the whole body in blocks; false when the open or a read failed.
    bool ReadAll(const std::string& url, std::string& body) {
        // No handle means the open failed. The caller can still read the reason with GetLastError.
        HINTERNET file = InternetOpenUrlA(session, url.c_str(), nullptr, 0, 0, 0);
        if (!file)
            return false;
        char block[1000];
        DWORD read = 0;
        bool ok = true;
        // A successful read of 0 bytes is the end of the body, while a failed read leaves ok
        // false. Both end the loop, so ok is what tells them apart.
        while ((ok = InternetReadFile(file, block, sizeof(block), &read)) && read > 0)
            body.append(block, read);
        // Closing must leave the last error alone, as the test for a broken reply reads it after
        // this function returns.
        InternetCloseHandle(file);
        return ok;
    }
};

TEST_F(NetHttpTest, DownloadsInBlocksAndFailsOnErrorsAndBreaks) {
    // More than one block of 1000 bytes is needed to test the loop. Every seventh byte varies and
    // the pattern repeats after 182 bytes, so neighbouring blocks differ and a swap would show.
    std::string big(100000, 'x');
    for (size_t i = 0; i < big.size(); i += 7)
        big[i] = static_cast<char>('a' + i % 26);
    vqtest::WriteWholeFile(Path("www/big.bin"), big);
    vqtest::LoopbackServer http("http_server.py", {"--root", Path("www")});
    std::string base = "http://127.0.0.1:" + std::to_string(http.Port());

    std::string body;
    ASSERT_TRUE(ReadAll(base + "/big.bin", body));
    EXPECT_EQ(body, big);

    struct Row {
        std::string url;
        DWORD error;
    };
    // Each row must fail in the opening call itself, before there is a handle to read from.
    const std::vector<Row> refused = {
        {base + "/missing.bin", ERROR_INTERNET_EXTENDED_ERROR},
        {"ftp://127.0.0.1/x", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
        {"http://127.0.0.1:1/x", ERROR_INTERNET_CANNOT_CONNECT},
        // Redirections that never end, or that lead out of HTTP(S), are the redirection's failure.
        {base + "/loop", ERROR_HTTP_REDIRECT_FAILED},
        {base + "/redirect?to=file:///etc/hostname", ERROR_HTTP_REDIRECT_FAILED},
        {base + "/redirect?to=ftp://127.0.0.1/x", ERROR_HTTP_REDIRECT_FAILED},
    };
    for (const Row& row : refused) {
        SCOPED_TRACE(row.url);
        EXPECT_EQ(InternetOpenUrlA(session, row.url.c_str(), nullptr, 0, 0, 0), nullptr);
        EXPECT_EQ(GetLastError(), row.error);
    }
    body.clear();
    ASSERT_TRUE(ReadAll(base + "/redirect?to=/big.bin", body));
    EXPECT_EQ(body, big) << "a redirection within the web is followed";
    body.clear();
    // Part of the body may arrive before the connection breaks. The failed read keeps a cut-off
    // file from passing as a complete one.
    EXPECT_FALSE(ReadAll(base + "/broken", body));
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_CONNECTION_ABORTED);
}

TEST_F(NetHttpTest, TlsPeersAreVerifiedAndAnExtraCaIsTrusted) {
    vqtest::TestCertificateAuthority ca(Temp());
    auto server = ca.IssueServer("server", {"IP:127.0.0.1"});
    vqtest::WriteWholeFile(Path("www/v.txt"), "27");
    vqtest::LoopbackServer https("http_server.py",
                                 {"--root", Path("www"), "--cert", server.certificate, "--key", server.key});
    std::string url = "https://127.0.0.1:" + std::to_string(https.Port()) + "/v.txt";

    std::string body;
    // The same URL is tried without and with the test's CA, so the CA file is the one difference
    // between failure and success.
    EXPECT_FALSE(ReadAll(url, body));
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_INVALID_CA);
    // Applies to the open session, and the next request made from it already uses the file.
    InternetSetCaFile(session, ca.CaFile().c_str());
    ASSERT_TRUE(ReadAll(url, body));
    EXPECT_EQ(body, "27");
}

// Leaves through _exit, which runs no destructors or exit handlers, so nothing in this process
// gets to release the mutex. Code 1 means it never owned it.
VQ_CHILD(HoldMutexBriefly) {
    HANDLE mutex = CreateMutexA(nullptr, FALSE, args.at(0).c_str());
    if (!mutex || WaitForMutex(mutex, 0) != WAIT_OBJECT_0)
        return 1;
    // Ends while owning it: the system must free it.
    _exit(0);
}

// The exit code tells the parent what went wrong: 3 for no handle, 4 when the name existed or not
// against expectation, 5 when the mutex is owned elsewhere.
VQ_CHILD(TryMutex) {
    HANDLE mutex = CreateMutexA(nullptr, FALSE, args.at(0).c_str());
    // Read at once, because creating succeeds in both cases and the last error alone says whether
    // the name was there before.
    bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    if (!mutex)
        return 3;
    if (existed != (args.at(1) == "existed"))
        return 4;
    return WaitForMutex(mutex, 0) == WAIT_OBJECT_0 ? 0 : 5;
}

TEST(NamedMutexTest, OwnershipAndExistenceAcrossProcesses) {
    vqtest::TempFolder runtime;
    vqtest::ScopedEnv env;
    // The lock files are kept below this folder, so a private one keeps the test apart from
    // running programs. The children must see the same folder to find the names.
    env.Set("XDG_RUNTIME_DIR", runtime.Path());

    HANDLE first = CreateMutexA(nullptr, FALSE, "MWEBMUTEX0");
    ASSERT_NE(first, nullptr);
    EXPECT_NE(GetLastError(), ERROR_ALREADY_EXISTS);
    HANDLE second = CreateMutexA(nullptr, FALSE, "MWEBMUTEX0");
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);

    ASSERT_EQ(WaitForMutex(first, INFINITE), WAIT_OBJECT_0);
    // Both handles belong to the same thread, yet the second has to wait: ownership goes with the
    // handle. On Windows the owning thread could take the mutex again.
    EXPECT_EQ(WaitForMutex(second, 50), WAIT_TIMEOUT);
    // The child finds the name but cannot get the mutex, and so ends with a code other than 0.
    EXPECT_NE(vqtest::RunChildren({{"TryMutex", {"MWEBMUTEX0", "existed"}}}), 0) << "owned here";
    EXPECT_TRUE(ReleaseMutex(first));
    // The first release gave up ownership, so there is nothing left to release.
    EXPECT_FALSE(ReleaseMutex(first));
    // The mutex is free now, but the name still exists because both handles are open. They are
    // closed only afterwards.
    EXPECT_EQ(vqtest::RunChildren({{"TryMutex", {"MWEBMUTEX0", "existed"}}}), 0);
    CloseMutex(first);
    CloseMutex(second);

    // A process that dies owning a mutex leaves it free, and no longer existing.
    EXPECT_EQ(vqtest::RunChildren({{"HoldMutexBriefly", {"Abandoned0"}}}), 0);
    // "new" makes the child fail with 4 if the dead process had left the name behind, and with 5
    // if it still counted as owner.
    EXPECT_EQ(vqtest::RunChildren({{"TryMutex", {"Abandoned0", "new"}}}), 0);
    // A name cannot reach another folder.
    HANDLE odd = CreateMutexA(nullptr, FALSE, "../x/y");
    ASSERT_NE(odd, nullptr);
    // Each slash becomes an underscore, so "../x/y" turns into the plain file name ".._x_y.lock"
    // inside the vq folder.
    EXPECT_TRUE(fs::exists(runtime.Path() + "/vq/.._x_y.lock"));
    CloseMutex(odd);
}

} // namespace
