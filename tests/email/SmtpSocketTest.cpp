/*
 * Runs the SMTP socket against helper servers on the loopback address and checks both the bytes
 * that arrive and the Windows error numbers its exceptions carry. ErrorOf turns a thrown socket
 * error into a plain number, with 0 for success, so that tables can hold the expected result. Most
 * tests share a fixture with a line server that greets with "220 ready"; the proxy test puts a
 * second server before it and reads that greeting through the tunnel. The silent-server test
 * starts its own server instead.
 */
#include "email/lib/SmtpSocket.h"
#include "Platform/Win/Registry.h"
#include "Platform/Win/SocketErrors.h"
#include "email/lib/WSocketException.h"
#include "support/LoopbackServer.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/sha.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr DWORD kTimeout = 1000;

// Two lower-case digits per byte, with a leading zero where needed, to match the digest text in
// the server's answer. The pair buffer has a third char for the terminator.
std::string Sha256Hex(const std::string& bytes) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    std::string hex;
    char pair[3];
    for (unsigned char byte : digest) {
        snprintf(pair, sizeof pair, "%02x", byte);
        hex += pair;
    }
    return hex;
}

// One line from the server, as the SMTP reader waits for it.
std::string ReadSmtpSocketLine(CSmtpSocket& socket) {
    std::string line;
    char buffer[256];
    // Reads until the gathered bytes end in CRLF, so a line that arrives in parts is joined. It
    // expects the server to send one line and then wait. On a time-out or a close, the marker is
    // added to what came so far, so the failed comparison shows both.
    while (line.size() < 2 || line.compare(line.size() - 2, 2, "\r\n") != 0) {
        if (!socket.IsReadable(kTimeout))
            return line + "<time-out>";
        int received = socket.Receive(buffer, sizeof buffer);
        if (received <= 0)
            return line + "<closed>";
        line.append(buffer, received);
    }
    return line;
}

// Only CWSocketException is turned into a number; any other exception passes through and fails the
// test.
DWORD ErrorOf(const std::function<void()>& step) {
    try {
        step();
    } catch (CWSocketException& e) {
        return e.m_nError;
    }
    return 0;
}

// A port on which nothing listens (for a moment, which is all the test needs).
int ClosedPort() {
    int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The zeroed address asks for port 0, so the system picks a free one and getsockname tells
    // which. As listen is never called, a connection to it after the close is refused.
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
    close(probe);
    return ntohs(address.sin_port);
}

class SmtpSocketTest : public vqtest::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        server = std::make_unique<vqtest::LoopbackServer>("line_server.py", std::vector<std::string>{});
    }
    void TearDown() override {
        // Reverse order of SetUp: the server object goes before the sandbox is torn down.
        server.reset();
        SandboxTest::TearDown();
    }
    std::unique_ptr<vqtest::LoopbackServer> server;
};

TEST_F(SmtpSocketTest, LinesGoBothWaysAndLongSendsArriveWhole) {
    CSmtpSocket socket;
    socket.Create();
    socket.SetTimeout(kTimeout);
    socket.Connect("127.0.0.1", server->Port());
    EXPECT_EQ(ReadSmtpSocketLine(socket), "220 ready\r\n");
    const std::string echo = "ECHO hello\r\n";
    EXPECT_EQ(socket.Send(echo.data(), static_cast<int>(echo.size())), static_cast<int>(echo.size()));
    EXPECT_EQ(ReadSmtpSocketLine(socket), "250 hello\r\n");

    // Far more than the socket buffers hold while the server is not yet reading: single send
    // calls come back short and must be continued.
    std::string big(6 * 1024 * 1024, '\0');
    // i * 7 alone repeats every 256 bytes, so the i / 4096 term shifts the pattern by one for each
    // block: byte 0 is 0, byte 4096 is 1. A lost block or two swapped neighbours would then change
    // the digest.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7 + i / 4096);
    // The command announces the byte count first, since the data that follows may hold any byte
    // value, CR and LF included.
    const std::string sink = "SINK " + std::to_string(big.size()) + "\r\n";
    socket.Send(sink.data(), static_cast<int>(sink.size()));
    EXPECT_EQ(socket.Send(big.data(), static_cast<int>(big.size())), static_cast<int>(big.size()));
    EXPECT_EQ(ReadSmtpSocketLine(socket), "250 " + Sha256Hex(big) + "\r\n");
}

TEST_F(SmtpSocketTest, FailuresCarryWindowsSocketsNumbers) {
    CSmtpSocket socket;
    socket.Create();
    EXPECT_EQ(ErrorOf([&] { socket.Bind(0, "no-such-host.invalid"); }), WSAEINVAL);
    // Every case begins with a new Create on the same object, so none depends on the state the
    // failed one before it left.
    socket.Create();
    EXPECT_EQ(ErrorOf([&] { socket.Connect("127.0.0.1", ClosedPort()); }), WSAECONNREFUSED);
    socket.Create();
    // Names under .invalid are reserved and never resolve. Which of the two numbers comes back
    // depends on whether a name server could be asked.
    DWORD unknown = ErrorOf([&] { socket.Connect("no-such-host.invalid", 25); });
    EXPECT_TRUE(unknown == WSAHOST_NOT_FOUND || unknown == WSATRY_AGAIN) << unknown;

    // The number's system text, as the connection reports it.
    char text[512];
    // Starts at 7 so that the check for 0 proves the call has written to it.
    UINT help = 7;
    EXPECT_TRUE(CWSocketException(WSAETIMEDOUT).GetErrorMessage(text, sizeof text, &help));
    EXPECT_EQ(help, 0u);
    EXPECT_STREQ(text,
                 "A connection attempt failed because the connected party did not properly respond after a "
                 "period of time, or established connection failed because connected host has failed to "
                 "respond.\r\n");
    // A 12-byte buffer holds 11 characters and the terminator, so the text is cut after "The
    // remote " and the call still succeeds.
    EXPECT_TRUE(CWSocketException(ERROR_CONNECTION_REFUSED).GetErrorMessage(text, 12));
    EXPECT_STREQ(text, "The remote ");
    // For a number without a text the call returns false and must also empty the buffer, which
    // still holds the cut text from the call before.
    EXPECT_FALSE(CWSocketException(4242).GetErrorMessage(text, sizeof text));
    EXPECT_STREQ(text, "");
    EXPECT_EQ(WsaErrorFromErrno(ECONNRESET), WSAECONNRESET);
    EXPECT_EQ(WsaErrorFromErrno(EAGAIN), WSAEWOULDBLOCK);
}

TEST(SmtpSocketSilentTest, AServerSilentAfterAcceptTimesOut) {
    vqtest::LoopbackServer silent("line_server.py", {"--silent"});
    CSmtpSocket socket;
    socket.Create();
    socket.SetTimeout(kTimeout);
    socket.Connect("127.0.0.1", silent.Port());
    // The connection itself succeeds, but no greeting follows. Waiting reports this as false,
    // while Receive throws the time-out, so callers of the two must handle it differently.
    EXPECT_FALSE(socket.IsReadable(kTimeout));
    char buffer[16];
    EXPECT_EQ(ErrorOf([&] { socket.Receive(buffer, sizeof buffer); }), WSAETIMEDOUT);
}

// Each row a proxy as the test proxy plays it, and what the handshake must give.
TEST_F(SmtpSocketTest, ProxiesRelayOrFailWithTheirNumbers) {
    // The values index the modes array below, so both must keep the same order.
    enum Kind { Socks4, Socks5, Http };
    struct Row {
        Kind kind;
        std::string fail;      // how the proxy misbehaves
        std::string proxyUser; // the login the proxy wants
        // Null means that the socket offers no login.
        const char* user;      // what the socket offers
        const char* password;
        std::string host;   // asked of the proxy
        DWORD error;        // 0: relayed to the server
        std::string logged; // in the proxy's record of the request
    };
    // With ":" and "proxypass" this makes 60 + 1 + 9 = 70 bytes, which is 96 characters in base64
    // and so past the 76 at which some encoders break the line.
    const std::string longUser(60, 'u');
    // One more than the 255 that the single length byte of a SOCKS5 login can express, so the row
    // expects an invalid parameter.
    const std::string tooLongUser(256, 'x');
    // The logged text is looked for as a substring of the proxy's record, so its order and spacing
    // must match what the proxy script writes. An empty one skips the check.
    const std::vector<Row> rows = {
        {Socks4, "", "", nullptr, nullptr, "127.0.0.1", 0,
         R"("command": 1, "port": 25, "address": "127.0.0.1")"},
        {Socks4, "reject", "", nullptr, nullptr, "127.0.0.1", ERROR_BAD_NET_RESP, ""},
        {Socks4, "short", "", nullptr, nullptr, "127.0.0.1", WSAECONNRESET, ""},
        {Socks4, "silent", "", nullptr, nullptr, "127.0.0.1", WSAETIMEDOUT, ""},
        {Socks5, "", "", nullptr, nullptr, "mail.example.test", 0,
         R"("methods": [0], "command": 1, "address_type": 3, "host": "mail.example.test", "port": 25)"},
        {Socks5, "", "", nullptr, nullptr, "127.0.0.1", 0, R"("address_type": 1, "host": "127.0.0.1")"},
        {Socks5, "", "proxyuser", "proxyuser", "proxypass", "mail.example.test", 0,
         R"("methods": [0, 2], "user": "proxyuser", "login": "accepted")"},
        {Socks5, "", "proxyuser", "proxyuser", "wrong", "mail.example.test",
         static_cast<DWORD>(ERROR_ACCESS_DENIED), R"("login": "refused")"},
        {Socks5, "", "proxyuser", tooLongUser.c_str(), "p", "mail.example.test",
         static_cast<DWORD>(ERROR_INVALID_PARAMETER), ""},
        {Socks5, "pick-login", "", nullptr, nullptr, "mail.example.test", WSAECONNREFUSED, ""},
        {Socks5, "no-method", "", "proxyuser", "proxypass", "mail.example.test", WSAECONNREFUSED, ""},
        {Socks5, "refused", "", nullptr, nullptr, "mail.example.test", ERROR_BAD_NET_RESP, ""},
        {Socks5, "ipv6-reply", "", nullptr, nullptr, "mail.example.test",
         static_cast<DWORD>(ERROR_INVALID_PARAMETER), ""},
        {Socks5, "name-reply", "", nullptr, nullptr, "mail.example.test", 0, ""},
        {Socks5, "short", "", nullptr, nullptr, "mail.example.test", WSAECONNRESET, ""},
        {Socks5, "silent", "", nullptr, nullptr, "mail.example.test", WSAETIMEDOUT, ""},
        {Http, "", "", nullptr, nullptr, "mail.example.test", 0,
         R"("request": "CONNECT mail.example.test:25 HTTP/1.0", "headers": ["User-Agent: VQ test"])"},
        // Credentials whose base64 form is longer than 76 characters: still one header line.
        {Http, "", longUser, longUser.c_str(), "proxypass", "mail.example.test", 0,
         R"("headers": ["User-Agent: VQ test", "Proxy-authorization"], "login": "accepted")"},
        {Http, "", "proxyuser", "proxyuser", "wrong", "mail.example.test", ERROR_CONNECTION_REFUSED,
         R"("login": "refused")"},
        {Http, "status-407", "", nullptr, nullptr, "mail.example.test", ERROR_CONNECTION_REFUSED, ""},
        {Http, "no-blank", "", nullptr, nullptr, "mail.example.test", 0, ""},
        {Http, "silent", "", nullptr, nullptr, "mail.example.test", WSAETIMEDOUT, ""},
    };
    const char* modes[] = {"socks4", "socks5", "http"};
    int index = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(modes[row.kind]) + " " + row.fail + " row " + std::to_string(index));
        // Each row logs to its own file, so a record cannot come from an earlier row. The
        // increment comes after the trace text is built, which gives the trace and the file the
        // same number.
        const std::string log = Path("proxy" + std::to_string(index++) + ".log");
        std::vector<std::string> args = {
            "--mode", modes[row.kind], "--target-port", std::to_string(server->Port()), "--log",
            log,      "--fail",        row.fail};
        // The proxy's password is fixed here, so a row offering "wrong" gets refused. Without a
        // proxyUser the proxy is started with no login to check.
        if (!row.proxyUser.empty())
            args.insert(args.end(), {"--user", row.proxyUser, "--password", "proxypass"});
        vqtest::LoopbackServer proxy("proxy_server.py", args);

        CSmtpSocket socket;
        socket.Create();
        CString reply;
        DWORD error = ErrorOf([&] {
            if (row.kind == Socks4)
                socket.ConnectViaSocks4(row.host.c_str(), 25, "127.0.0.1", proxy.Port(), kTimeout);
            else if (row.kind == Socks5)
                socket.ConnectViaSocks5(row.host.c_str(), 25, "127.0.0.1", proxy.Port(), row.user,
                                        row.password, kTimeout);
            else
                socket.ConnectViaHttpProxy(row.host.c_str(), 25, "127.0.0.1", proxy.Port(), reply, row.user,
                                           row.password, kTimeout, "VQ test");
        });
        EXPECT_EQ(error, row.error);
        // Reading exactly the greeting shows that the handshake took all of the proxy's answer and
        // nothing beyond it.
        if (row.error == 0)
            EXPECT_EQ(ReadSmtpSocketLine(socket), "220 ready\r\n");
        else
            EXPECT_EQ(socket.GetHandle(), INVALID_SOCKET) << "a failed handshake closes the socket";
        if (row.kind == Http && row.error == 0 && row.fail.empty()) {
            // "HTTP/1.0 " is nine characters, so the status code must start at index 9. Rows with
            // a misbehaving proxy are left out, as their reply may have another form.
            EXPECT_EQ(reply.Find("200 Connection established"), 9) << reply.GetString();
            EXPECT_EQ(reply.Right(4), "\r\n\r\n");
        }
        if (!row.logged.empty()) {
            std::string record = vqtest::ReadWholeFile(log);
            EXPECT_NE(record.find(row.logged), std::string::npos) << record;
            // The proxy notes whether the login was accepted, but the password must not show up in
            // its record.
            EXPECT_EQ(record.find("proxypass"), std::string::npos);
        }
    }
}

} // namespace
