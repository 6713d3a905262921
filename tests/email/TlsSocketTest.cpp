/*
 * Checks certificate verification, handshake time-outs, STARTTLS and large sends of CTlsSocket
 * against line servers on the loopback address. Certificates come from two test authorities: the
 * client can be told to trust "ca", while "stranger" is never given to it.
 * CTlsContext::CreateClient loads the trusted file, tls.Create then joins that context to an
 * already created plain socket, and only after that can a connect or StartTls run the handshake.
 * Closing the TLS socket also closes the plain one, so the same members serve row after row.
 */
#include "email/lib/TlsSocket.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Transfers/InternetGeneral.h"
#include "email/lib/OpenSSLBinding.h"
#include "email/lib/TlsContext.h"
#include "email/lib/WSocketException.h"
#include "support/LoopbackServer.h"
#include "support/Sandbox.h"
#include "support/TestCertificates.h"

#include <gtest/gtest.h>
#include <openssl/sha.h>

namespace {

// The limit for the handshake, the proxy connection and the waits in ReadTlsLine.
constexpr DWORD kTlsTimeout = 1000;

// One line over TLS, as the SMTP reader waits for it.
std::string ReadTlsLine(CTlsSocket& tls) {
    // A reply may arrive in pieces, so bytes are collected until the whole text ends in CR LF.
    // After a time-out or a close the part received so far comes back with a marker, which makes a
    // failed comparison show how far the reply got.
    std::string line;
    char buffer[256];
    // The size is tested first because size() - 2 would wrap around on a text shorter than two
    // bytes and compare would throw.
    while (line.size() < 2 || line.compare(line.size() - 2, 2, "\r\n") != 0) {
        if (!tls.IsReadable(kTlsTimeout))
            return line + "<time-out>";
        int received = tls.Receive(buffer, sizeof buffer);
        if (received <= 0)
            return line + "<closed>";
        line.append(buffer, received);
    }
    return line;
}

// A partial send counts as failure: Send has to take the whole text in one call, however long it
// is.
bool SendText(CTlsSocket& tls, const std::string& text) {
    return tls.Send(text.data(), static_cast<int>(text.size())) == static_cast<int>(text.size());
}

class TlsSocketTest : public vqtest::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        ASSERT_EQ(BindOpenSSL(), OpenSSLBindResult::Ready);
        ca.emplace(Temp(), "ca", "Order Test CA");
        stranger.emplace(Temp(), "stranger", "Stranger CA");
        good = ca->IssueServer("good", {"DNS:localhost", "DNS:mail.example.test", "IP:127.0.0.1"});
    }

    // A TLS line server with the certificate; started plain (for STARTTLS) or silent on request.
    std::unique_ptr<vqtest::LoopbackServer>
    StartServer(const vqtest::TestCertificateAuthority::ServerCertificate& c,
                std::vector<std::string> more = {}) {
        std::vector<std::string> args = {"--cert", c.certificate, "--key", c.key};
        args.insert(args.end(), more.begin(), more.end());
        return std::make_unique<vqtest::LoopbackServer>("line_server.py", args);
    }

    std::optional<vqtest::TestCertificateAuthority> ca;
    std::optional<vqtest::TestCertificateAuthority> stranger;
    vqtest::TestCertificateAuthority::ServerCertificate good;
    // Members are destroyed in reverse order, so tls goes before the socket and the context it was
    // created with.
    CTlsContext context;
    CSmtpSocket socket;
    CTlsSocket tls;
};

TEST_F(TlsSocketTest, ThePeerMustChainToATrustedCaAndNameTheServer) {
    enum Road { Direct, Socks5, HttpProxy };
    enum Trust { NoExtraCa, OurCa, OurCaFromSetting };
    // Each certificate has one fault only. "wrongname" comes from the trusted authority but names
    // other hosts, so only the name check can reject it; "foreign" names the right hosts but has
    // an issuer the client does not know.
    const auto wrongName = ca->IssueServer("wrongname", {"DNS:other.example.test", "IP:127.0.0.2"});
    const auto foreign = stranger->IssueServer("foreign", {"DNS:localhost", "IP:127.0.0.1"});
    struct Row {
        const char* what;
        const vqtest::TestCertificateAuthority::ServerCertificate& certificate;
        Trust trust;
        Road road;
        const char* host;
        const char* failure; // empty: the handshake succeeds
    };
    const std::vector<Row> rows = {
        {"address", good, OurCa, Direct, "127.0.0.1", ""},
        {"name", good, OurCa, Direct, "localhost", ""},
        {"CAFile setting", good, OurCaFromSetting, Direct, "localhost", ""},
        {"system CAs only", good, NoExtraCa, Direct, "127.0.0.1", "unable to get local issuer certificate"},
        {"unknown CA", foreign, OurCa, Direct, "127.0.0.1", "unable to get local issuer certificate"},
        {"wrong address", wrongName, OurCa, Direct, "127.0.0.1", "IP address mismatch"},
        {"wrong name", wrongName, OurCa, Direct, "localhost", "hostname mismatch"},
        // Through a proxy the certificate still must name the SMTP server, not the proxy.
        {"SOCKS5", good, OurCa, Socks5, "mail.example.test", ""},
        {"HTTP proxy", good, OurCa, HttpProxy, "mail.example.test", ""},
        {"SOCKS5 wrong name", wrongName, OurCa, Socks5, "mail.example.test", "hostname mismatch"},
        {"HTTP proxy wrong name", good, OurCa, HttpProxy, "relay.example.test", "hostname mismatch"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto server = StartServer(row.certificate);
        std::unique_ptr<vqtest::LoopbackServer> proxy;
        // The client asks the proxy for mail.example.test and port 25, where no test server
        // listens, so the proxy is told the line server's real port.
        if (row.road != Direct)
            proxy = std::make_unique<vqtest::LoopbackServer>(
                "proxy_server.py", std::vector<std::string>{"--mode", row.road == Socks5 ? "socks5" : "http",
                                                            "--target-port", std::to_string(server->Port())});
        // The setting is written in every row, also when empty. Otherwise the "CAFile setting" row
        // would leave its file behind and the "system CAs only" row after it would trust our
        // authority.
        CRegistryKey().WriteString(RegKeyUtilities, "", kSettingCaFile,
                                   row.trust == OurCaFromSetting ? ca->CaFile().c_str() : "");
        // OurCa hands the file over directly, while the other two cases go through
        // ConfiguredCaFile and so depend on the registry value just written.
        CString caFile = row.trust == OurCa ? CString(ca->CaFile().c_str()) : CTlsContext::ConfiguredCaFile();
        ASSERT_TRUE(context.CreateClient(caFile));

        socket.Create();
        socket.SetTimeout(kTlsTimeout);
        ASSERT_TRUE(tls.Create(context, socket));
        bool connected = false;
        CString reply;
        const UINT port = row.road == Direct ? server->Port() : 25;
        if (row.road == Direct)
            connected = tls.Connect(row.host, port);
        else if (row.road == Socks5)
            connected = tls.ConnectViaSocks5(row.host, port, "127.0.0.1", proxy->Port(), nullptr, nullptr,
                                             kTlsTimeout);
        else
            connected = tls.ConnectViaHttpProxy(row.host, port, "127.0.0.1", proxy->Port(), reply, nullptr,
                                                nullptr, kTlsTimeout);
        // An empty failure text stands for success, so the row "address" expects a connection and
        // "wrong name" expects none.
        EXPECT_EQ(connected, *row.failure == '\0') << tls.GetFailureText().GetString();
        // This also holds for successful rows: the text of an earlier failure must not linger in
        // the reused socket.
        EXPECT_EQ(tls.GetFailureText(), row.failure);
        if (connected) {
            EXPECT_EQ(ReadTlsLine(tls), "220 ready\r\n");
            EXPECT_TRUE(SendText(tls, "ECHO over TLS\r\n"));
            EXPECT_EQ(ReadTlsLine(tls), "250 over TLS\r\n");
        }
        tls.Close();
        // Closing the TLS layer must release the plain socket too, because the next row calls
        // Create on it again.
        EXPECT_EQ(socket.GetHandle(), INVALID_SOCKET);
    }
}

// The server accepts the connection but never answers the handshake, so Connect has to give up by
// the socket's time-out and report it in words of its own.
TEST_F(TlsSocketTest, AServerSilentInTheHandshakeTimesOut) {
    auto server = StartServer(good, {"--silent"});
    ASSERT_TRUE(context.CreateClient(ca->CaFile().c_str()));
    socket.Create();
    socket.SetTimeout(kTlsTimeout);
    ASSERT_TRUE(tls.Create(context, socket));
    EXPECT_FALSE(tls.Connect("127.0.0.1", server->Port()));
    EXPECT_EQ(tls.GetFailureText(), "The server did not complete the TLS handshake in time");
    tls.Close();
}

TEST_F(TlsSocketTest, StartTlsUpgradesAConnectedSocketAndLongSendsArriveWhole) {
    auto server = StartServer(good, {"--starttls"});
    ASSERT_TRUE(context.CreateClient(ca->CaFile().c_str()));
    socket.Create();
    socket.SetTimeout(kTlsTimeout);
    socket.Connect("127.0.0.1", server->Port());
    char greeting[64] = {};
    ASSERT_TRUE(socket.IsReadable(kTlsTimeout));
    socket.Receive(greeting, sizeof greeting - 1);
    EXPECT_STREQ(greeting, "220 ready\r\n");
    socket.Send("STARTTLS\r\n", 10);
    char goAhead[64] = {};
    ASSERT_TRUE(socket.IsReadable(kTlsTimeout));
    socket.Receive(goAhead, sizeof goAhead - 1);
    EXPECT_STREQ(goAhead, "220 go ahead\r\n");

    // The TLS layer is added only now. The greeting, the command and the go-ahead travel in plain
    // text and must have been read off the socket before the handshake starts.
    ASSERT_TRUE(tls.Create(context, socket));
    ASSERT_TRUE(tls.StartTls("mail.example.test")) << tls.GetFailureText().GetString();

    // A reply record read one byte at a time: the rest waits inside OpenSSL, and the socket,
    // which has nothing more, must not be asked.
    ASSERT_TRUE(SendText(tls, "ECHO ab\r\n"));
    char byte = 0;
    ASSERT_TRUE(tls.IsReadable(kTlsTimeout));
    // The reply is "250 ab" with CR LF. Taking the "2" leaves seven decrypted bytes, which the
    // last ReadTlsLine of this step returns as "50 ab".
    ASSERT_EQ(tls.Receive(&byte, 1), 1);
    EXPECT_EQ(byte, '2');
    // With a time-out of 0 only bytes already held by OpenSSL can make this true.
    EXPECT_TRUE(tls.IsReadable(0));
    EXPECT_EQ(ReadTlsLine(tls), "50 ab\r\n");

    // A TLS record carries at most 16 KB, so these 6 MB need at least 384 records and Send must
    // keep going until the last one is out.
    std::string big(6 * 1024 * 1024, '\0');
    // The first term alone repeats every 256 bytes; the second shifts it every 1000, so blocks
    // that arrive in the wrong order change the digest. Byte 0 is 0, for example, and byte 1024 is
    // 1.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 13 + i / 1000);
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(big.data()), big.size(), digest);
    std::string hex;
    char pair[3];
    for (unsigned char byte : digest) {
        snprintf(pair, sizeof pair, "%02x", byte);
        hex += pair;
    }
    // The size goes ahead because the data can contain any byte, line ends included, so no end
    // mark would do. The server answers with the SHA-256 digest of what it received.
    ASSERT_TRUE(SendText(tls, "SINK " + std::to_string(big.size()) + "\r\n"));
    EXPECT_TRUE(SendText(tls, big));
    EXPECT_EQ(ReadTlsLine(tls), "250 " + hex + "\r\n");
    tls.Close();
}

} // namespace
