/*
 * Drives CKXMSMTPConnection through login, TLS, sending and failure against local servers, and
 * checks the error texts and the CRAM-MD5 digest without one. SmtpConnectionTest shortens the
 * time-out, catches the run log in a list and sets up an aiosmtpd server by mode; ScriptedSmtpTest
 * adds a server that plays fixed replies and records what it receives. A test typically prepares
 * options or a script, connects, sends, disconnects, and then compares the logged warnings and the
 * server's record with exact texts. Tests that need aiosmtpd skip themselves where it is not
 * installed.
 */
#include "email/lib/KXMSMTPConnection.h"

#include "Common/Settings/LogFile.h"
#include "Common/Settings/MemoryListBox.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Transfers/InternetGeneral.h"
#include "email/lib/NtlmMessages.h"
#include "email/lib/OpenSSLBinding.h"
#include "email/lib/SmtpCoding.h"
#include "email/lib/SmtpMessage.h"
#include "support/LoopbackServer.h"
#include "support/Sandbox.h"
#include "support/TestCertificates.h"

#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <optional>
#include <thread>

namespace {

constexpr const char* kSmtpUser = "orders";
constexpr const char* kSmtpPassword = "Pa55 word!";
// NTLM logs in with MS-NLMP's example password, whose NT hash the server checks against.
constexpr const char* kNtlmPassword = "Password";
// Must belong to kNtlmPassword: the server gets this hash while the client gets the password, so
// changing one without the other makes the NTLM logins fail.
constexpr const char* kNtHash = "a4f49c406510bdcab6824ee7c30fd852";

std::string Base64(const std::string& bytes) {
    return EncodeBase64Text(bytes).GetString();
}

bool Contains(const std::string& haystack, const std::string& needle) {
    return haystack.find(needle) != std::string::npos;
}

// Each test gets a fresh sandbox, run log and list. Members that refer to one another are declared
// in order of need: list comes before listBox, because members are destroyed in reverse and the
// scope refers to the list.
class SmtpConnectionTest : public vqtest::SandboxTest {
protected:
    // The base class goes first, since the settings and the log file used here live in the sandbox
    // it prepares. The log is restarted before the scopes attach to it, so no lines from an
    // earlier test are carried along.
    void SetUp() override {
        SandboxTest::SetUp();
        SetStorefrontVersion(30, true);
        // Every wait in these tests is one second.
        CRegistryKey().WriteDword(RegKeyUtilities, CKXMSMTPConnection::kSettingsSubkey,
                                  CKXMSMTPConnection::kSettingTimeout, 1);
        g_Log.Restart();
        listBox.emplace(g_Log, &list);
        forced.emplace(g_Log);
        ASSERT_EQ(BindOpenSSL(), OpenSSLBindResult::Ready);
    }
    // Undoes the scopes in the reverse order of SetUp, and restarts the log before the base class
    // takes the sandbox down.
    void TearDown() override {
        forced.reset();
        listBox.reset();
        g_Log.Restart();
        SandboxTest::TearDown();
    }

    // Joins the lines of the list, each ended by a line feed, so a test can compare the whole log
    // with one string. An empty string therefore means that nothing was logged.
    std::string RunLog() const {
        std::string text;
        // Each list line starts with its time, which the tests leave out.
        for (const CString& line : list.Lines()) {
            std::string shown = line.GetString();
            // Leading blanks are skipped first so that the next blank found is the one after the
            // time. For "  10:20:30 Warning: x" start is 2, blank is 10, and the text from
            // position 11 is kept. A line with no such blank is kept whole.
            size_t start = shown.find_first_not_of(' ');
            size_t blank = start == std::string::npos ? start : shown.find(' ', start);
            text += (blank == std::string::npos ? shown : shown.substr(blank + 1)) + "\n";
        }
        return text;
    }
    std::string FileLog() const {
        std::string path = ProgramFolder() + "/QuarlLog.txt";
        return std::filesystem::exists(path) ? vqtest::ReadWholeFile(path) : std::string();
    }
    // Looks for the password as it is and in the forms the logins send it: alone in Base64, joined
    // to the user by a colon, and as the PLAIN blob with its zero bytes. Both the list and the log
    // file are searched.
    void ExpectNoSecret(const std::string& password) {
        for (const std::string& secret :
             {password, Base64(password), Base64(std::string(kSmtpUser) + ":" + password),
              Base64(std::string(1, '\0') + kSmtpUser + '\0' + password)}) {
            EXPECT_FALSE(Contains(RunLog(), secret)) << secret;
            EXPECT_FALSE(Contains(FileLog(), secret)) << secret;
        }
    }
    // A certificate for 127.0.0.1 from a CA the client is told to trust (or not).
    void MakeCertificate(bool trusted) {
        ca.emplace(Temp());
        certificate = ca->IssueServer("server", {"IP:127.0.0.1", "DNS:localhost"});
        if (trusted)
            CRegistryKey().WriteString(RegKeyUtilities, "", kSettingCaFile, ca->CaFile().c_str());
    }
    // Creates the mail folder as well, so a test that removes the folder between cases must do so
    // before calling this.
    vqtest::SmtpServerOptions Options(const std::string& mode) {
        vqtest::SmtpServerOptions options;
        options.mode = mode;
        options.certificate = certificate.certificate;
        options.key = certificate.key;
        options.mailFolder = Path("mail");
        options.commandLog = Path("commands.txt");
        std::filesystem::create_directories(options.mailFolder);
        return options;
    }
    // A missing file counts as no commands, which is the case when the server never got one.
    std::string Commands() const {
        std::string path = Path("commands.txt");
        return std::filesystem::exists(path) ? vqtest::ReadWholeFile(path) : std::string();
    }
    // The body has a line with nothing but a period, which would end the message early in SMTP
    // unless the client doubles it.
    static void MakeMessage(CSmtpMessage& message, const char* recipients = "Buyer <buyer@example.test>") {
        message.m_From = CSmtpAddress("Shop <shop@example.test>");
        message.AddMultipleRecipients(recipients, CSmtpMessage::TO);
        message.m_sSubject = "Order 1001 shipped";
        message.AddTextBody("Your order is on its way.\n.\nThanks");
    }

    // Receives the run log for as long as listBox is set. Tests with several cases clear it
    // between them so that each case sees its own warnings.
    CMemoryListBox list;
    std::optional<CLogFile::ScopedListBox> listBox;
    std::optional<CLogFile::ScopedForceLogToFile> forced;
    std::optional<vqtest::TestCertificateAuthority> ca;
    // Keeps its default values until MakeCertificate is called, which is enough for the modes
    // without TLS.
    vqtest::TestCertificateAuthority::ServerCertificate certificate;
};

// ---------------------------------------------------------------------------------------------

TEST(SmtpExceptionTest, TextsAndStatuses) {
    struct Case {
        LONG status;
        const char* text;
        BOOL result;
    };
    const Case cases[] = {
        {static_cast<LONG>(0x80040200), "Unexpected SMTP Login response", TRUE},
        {static_cast<LONG>(0x8004020C), "Unexpected RCPT TO response", TRUE},
        {static_cast<LONG>(0x80040224), "Server refused to start TLS", TRUE},
        {static_cast<LONG>(0x80040258), "", TRUE}, // 600: outside the table
        {static_cast<LONG>(0x80090302), "The function requested is not supported", TRUE},
        {static_cast<LONG>(0x8007FFFF), "", FALSE},
    };
    // The buffer and the help value start with content on purpose, so the checks prove that both
    // are overwritten, even when the result is FALSE.
    for (const Case& c : cases) {
        CKXMSMTPException error(c.status, "reply");
        char text[512] = "x";
        UINT help = 9;
        EXPECT_EQ(error.GetErrorMessage(text, sizeof text, &help), c.result) << std::hex << c.status;
        EXPECT_STREQ(text, c.text);
        EXPECT_EQ(help, 0u);
    }
    // A socket error has the system's text, without its line end.
    CKXMSMTPException timeout(10060, SMTP_FACILITY_WIN32, CString());
    char text[512];
    EXPECT_TRUE(timeout.GetErrorMessage(text, sizeof text));
    EXPECT_GT(strlen(text), 0u);
    EXPECT_EQ(std::string(text).find('\n'), std::string::npos);
    // The status is built from the socket error: 10060 is 0x274C, and with the failure bit and the
    // Win32 facility 7 it becomes 0x8007274C.
    EXPECT_EQ(timeout.m_hr, static_cast<LONG>(0x8007274C));
}

TEST(SmtpExceptionTest, CramMD5AnswersAsRfc2195) {
    EXPECT_STREQ(CKXMSMTPConnection::CramMD5Response("tim", "tanstaaftanstaaf",
                                                     "<1896.697170952@postoffice.reston.mci.net>"),
                 "tim b913a602c7eda7a495b4e6e7334d3890");
    // A key longer than the 64-byte block is replaced by its MD5.
    std::string longKey(100, 'k');
    unsigned char digest[16];
    unsigned int length = 0;
    EVP_Digest(longKey.data(), longKey.size(), digest, &length, EVP_md5(), nullptr);
    // The length is given because the digest is raw bytes and may contain a zero, at which a plain
    // C string would stop.
    CString hashedKey(reinterpret_cast<const char*>(digest), 16);
    EXPECT_EQ(CKXMSMTPConnection::CramMD5Response("u", CString(longKey), "<c@h>"),
              CKXMSMTPConnection::CramMD5Response("u", hashedKey, "<c@h>"));
}

// ---------------------------------------------------------------------------------------------
// Against aiosmtpd.

TEST_F(SmtpConnectionTest, EachLoginDeliversAndNoSecretIsLogged) {
    // The skip belongs in the test itself, since GTEST_SKIP returns from the function it stands
    // in.
    if (!vqtest::LoopbackServer::SmtpAvailable())
        GTEST_SKIP() << "aiosmtpd is not installed";
    MakeCertificate(true);
    NtlmHash ntHash{};
    // NTLM needs MD4, which some builds of libcrypto do not offer. Asking once here lets the NTLM
    // cases fail with a clear message while the other cases still run.
    bool haveMd4 = ComputeNtHash(kNtlmPassword, ntHash) == SEC_E_OK;
    struct Case {
        const char* name;
        const char* mode;
        bool tls;
        int method;
        const char* password;
    };
    // Covers the four methods in clear and over TLS. The client is told just whether to use TLS;
    // whether that means STARTTLS or TLS from the first byte depends on the mode of the server.
    const Case cases[] = {
        {"LOGIN in clear", "plain", false, CKXMSMTPConnection::AUTH_LOGIN, kSmtpPassword},
        {"PLAIN in clear", "plain", false, CKXMSMTPConnection::AUTH_PLAIN, kSmtpPassword},
        {"CRAM-MD5 in clear", "plain", false, CKXMSMTPConnection::AUTH_CRAM_MD5, kSmtpPassword},
        {"NTLM in clear", "plain", false, CKXMSMTPConnection::AUTH_NTLM, kNtlmPassword},
        {"LOGIN by STARTTLS", "starttls", true, CKXMSMTPConnection::AUTH_LOGIN, kSmtpPassword},
        {"PLAIN by STARTTLS", "starttls", true, CKXMSMTPConnection::AUTH_PLAIN, kSmtpPassword},
        {"CRAM-MD5 by implicit TLS", "implicit", true, CKXMSMTPConnection::AUTH_CRAM_MD5, kSmtpPassword},
        {"NTLM by implicit TLS", "implicit", true, CKXMSMTPConnection::AUTH_NTLM, kNtlmPassword},
        {"PLAIN by implicit TLS", "implicit", true, CKXMSMTPConnection::AUTH_PLAIN, kSmtpPassword},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.method == CKXMSMTPConnection::AUTH_NTLM && !haveMd4) {
            ADD_FAILURE() << "no MD4 in libcrypto: NTLM cannot log in";
            continue;
        }
        std::filesystem::remove_all(Path("mail"));
        std::filesystem::remove(Path("commands.txt"));
        auto options = Options(c.mode);
        options.user = kSmtpUser;
        options.password = c.password;
        options.ntHash = kNtHash;
        auto server = vqtest::StartSmtpServer(options);

        CKXMSMTPConnection connection;
        ASSERT_TRUE(connection.Connect("127.0.0.1", c.method, kSmtpUser, c.password, server->Port(), c.tls))
            << RunLog();
        EXPECT_FALSE(connection.HasFailed());
        EXPECT_EQ(connection.IsTls(), c.tls);
        CSmtpMessage message;
        MakeMessage(message);
        EXPECT_TRUE(connection.SendMessage(message)) << connection.GetLastCommandResponse().GetString();
        // Disconnecting comes before the second check of HasFailed, so a bad answer to QUIT would
        // be noticed as well.
        connection.Disconnect(true);
        EXPECT_FALSE(connection.HasFailed());

        std::string mail = vqtest::ReadWholeFile(Path("mail/1.eml"));
        EXPECT_TRUE(Contains(mail, "Subject: Order 1001 shipped\r\n"));
        // The lone period of the text came through dot-stuffing as it was.
        EXPECT_TRUE(Contains(mail, "Your order is on its way.\r\n.\r\nThanks"));
        EXPECT_TRUE(Contains(vqtest::ReadWholeFile(Path("mail/1.env")), "RCPT TO:buyer@example.test"));
        if (c.tls && std::string(c.mode) == "starttls") {
            // The second EHLO is needed because what the server announced before TLS no longer
            // counts, and AUTH may come only after it.
            EXPECT_TRUE(Contains(Commands(), "EHLO\nSTARTTLS\nEHLO\nAUTH\n")) << Commands();
        }
        // A login and a delivery that succeed leave no warning behind.
        EXPECT_EQ(RunLog(), "");
        ExpectNoSecret(c.password);
    }
}

TEST_F(SmtpConnectionTest, AWrongPasswordFailsEachLogin) {
    if (!vqtest::LoopbackServer::SmtpAvailable())
        GTEST_SKIP() << "aiosmtpd is not installed";
    auto options = Options("plain");
    options.user = kSmtpUser;
    options.password = kSmtpPassword;
    options.ntHash = kNtHash;
    auto server = vqtest::StartSmtpServer(options);
    struct Case {
        int method;
        const char* line;
    };
    // The line names the step that failed. For LOGIN it is the password response, so the user name
    // before it was accepted and the refusal came at the end of the exchange.
    const Case cases[] = {
        {CKXMSMTPConnection::AUTH_LOGIN, "Warning: Unexpected AUTH LOGIN password response error 80040211"},
        {CKXMSMTPConnection::AUTH_PLAIN, "Warning: Unexpected AUTH PLAIN password response error 80040216"},
        {CKXMSMTPConnection::AUTH_CRAM_MD5, "Warning: Unexpected CRAM-MD5 digest response error 80040218"},
        {CKXMSMTPConnection::AUTH_NTLM, "Warning: Unexpected AUTH NTLM response error 8004021a"},
    };
    for (const Case& c : cases) {
        list.ResetContent();
        CKXMSMTPConnection connection;
        // All the cases use the same server, so a refused login must not keep it from taking the
        // next connection.
        EXPECT_FALSE(
            connection.Connect("127.0.0.1", c.method, kSmtpUser, "wrong secret", server->Port(), false));
        EXPECT_TRUE(connection.HasFailed());
        EXPECT_TRUE(Contains(RunLog(), c.line)) << RunLog();
        ExpectNoSecret("wrong secret");
    }
}

TEST_F(SmtpConnectionTest, AGreetingOf554FailsAndQuitIsStillSent) {
    if (!vqtest::LoopbackServer::SmtpAvailable())
        GTEST_SKIP() << "aiosmtpd is not installed";
    auto server = vqtest::StartSmtpServer(Options("greet554"));
    CKXMSMTPConnection connection;
    EXPECT_FALSE(connection.Connect("127.0.0.1", CKXMSMTPConnection::AUTH_LOGIN, kSmtpUser, kSmtpPassword,
                                    server->Port()));
    EXPECT_EQ(RunLog(), "Warning: Unexpected SMTP Login response error 80040200\n");
    // A refused greeting fails Connect but leaves the socket open, so Disconnect can still say
    // QUIT. The command log holds nothing else, which shows that no EHLO was sent after the 554.
    EXPECT_TRUE(connection.IsConnected());
    EXPECT_EQ(connection.GetLastCommandResponse(), "554 5.3.2 No service here");
    connection.Disconnect(true);
    EXPECT_FALSE(connection.IsConnected());
    EXPECT_EQ(Commands(), "QUIT\n");
}

TEST_F(SmtpConnectionTest, ARefusedRecipientIsReportedAndTheOthersGetTheMail) {
    if (!vqtest::LoopbackServer::SmtpAvailable())
        GTEST_SKIP() << "aiosmtpd is not installed";
    auto options = Options("plain");
    options.refusedRecipients = {"nobody@example.test"};
    auto server = vqtest::StartSmtpServer(options);
    CKXMSMTPConnection connection;
    ASSERT_TRUE(connection.Connect("127.0.0.1", CKXMSMTPConnection::AUTH_NONE, "", "", server->Port()));
    CSmtpMessage message;
    // The list mixes a comma and a semicolon, and both have to separate addresses. Two of the
    // three recipients are accepted.
    MakeMessage(message, "buyer@example.test, nobody@example.test; other@example.test");
    // One accepted recipient is enough for success; the refused one is reported in the run log,
    // not by the return value.
    EXPECT_TRUE(connection.SendMessage(message));
    EXPECT_EQ(RunLog(), "Warning: Unexpected RCPT TO response error 8004020c\n");
    EXPECT_EQ(vqtest::ReadWholeFile(Path("mail/1.env")),
              "MAIL FROM:shop@example.test \nRCPT TO:buyer@example.test\nRCPT TO:other@example.test\n");

    // Nobody left: DATA is refused.
    list.ResetContent();
    CSmtpMessage nobody;
    MakeMessage(nobody, "nobody@example.test");
    // With no recipient accepted, the client goes on to DATA and the server's refusal of it makes
    // the send fail. The log is searched, not compared whole, because other warnings may stand
    // beside this one.
    EXPECT_FALSE(connection.SendMessage(nobody));
    EXPECT_TRUE(Contains(RunLog(), "Warning: Unexpected DATA response error 80040208"));
}

TEST_F(SmtpConnectionTest, SilentServersEndAtTheTimeOut) {
    if (!vqtest::LoopbackServer::SmtpAvailable())
        GTEST_SKIP() << "aiosmtpd is not installed";
    MakeCertificate(true);
    auto server = vqtest::StartSmtpServer(Options("silent"));
    struct Case {
        bool tls;
        const char* line;
    };
    // The server accepts the connection and says nothing. In clear the wait for the greeting runs
    // out, with TLS the handshake does, and the different warnings tell the two apart. The
    // one-second setting from SetUp keeps this short.
    for (const Case& c : {Case{false, "Warning: Unexpected SMTP Login response error 80040200\n"},
                          Case{true, "Warning: Failed to connect via SSL error 80040221\n"}}) {
        list.ResetContent();
        CKXMSMTPConnection connection;
        EXPECT_FALSE(connection.Connect("127.0.0.1", CKXMSMTPConnection::AUTH_PLAIN, kSmtpUser, kSmtpPassword,
                                        server->Port(), c.tls));
        EXPECT_EQ(RunLog(), c.line);
    }
}

TEST_F(SmtpConnectionTest, TlsAskedForIsNeverGivenUp) {
    if (!vqtest::LoopbackServer::SmtpAvailable())
        GTEST_SKIP() << "aiosmtpd is not installed";
    // The certificate is made without trusting its CA, which the last two cases depend on.
    MakeCertificate(false);
    struct Case {
        const char* name;
        const char* mode;
        const char* line;
    };
    const Case cases[] = {
        // No STARTTLS on offer: no login in clear.
        {"clear server", "plain", "Warning: Server refused to start TLS error 80040224\n"},
        // A certificate from a CA nobody trusts, by either road.
        {"unknown CA, implicit", "implicit", "Warning: Failed to connect via SSL error 80040221\n"},
        {"unknown CA, STARTTLS", "starttls", "Warning: Failed to connect via SSL error 80040221\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list.ResetContent();
        std::filesystem::remove(Path("commands.txt"));
        auto options = Options(c.mode);
        options.user = kSmtpUser;
        options.password = kSmtpPassword;
        auto server = vqtest::StartSmtpServer(options);
        {
            // The inner block destroys the connection before the command log is read.
            CKXMSMTPConnection connection;
            EXPECT_FALSE(connection.Connect("127.0.0.1", CKXMSMTPConnection::AUTH_PLAIN, kSmtpUser,
                                            kSmtpPassword, server->Port(), true));
            EXPECT_EQ(RunLog(), c.line);
            EXPECT_FALSE(connection.IsTls());
        }
        // The point of the test: once TLS is asked for, failing to get it must end the connection
        // before any AUTH command. Commands lists what the server saw, so this does not rest on
        // the client's own report.
        EXPECT_FALSE(Contains(Commands(), "AUTH")) << Commands();
        ExpectNoSecret(kSmtpPassword);
    }
}

// ---------------------------------------------------------------------------------------------
// Against a scripted server, for the exact bytes.

class ScriptedSmtpTest : public SmtpConnectionTest {
protected:
    // steps: "S <reply>" (\r\n written as the two characters \ r \ n), "R" one command, "D" the
    // message data, "P" a short pause so the next reply comes in a read of its own.
    std::unique_ptr<vqtest::LoopbackServer> Start(const std::vector<std::string>& steps) {
        std::string script;
        // The script holds one step per line, which is why a step cannot contain a real line
        // break.
        for (const auto& step : steps)
            script += step + "\n";
        vqtest::WriteWholeFile(Path("script.txt"), script);
        return vqtest::StartScriptedSmtpServer(Path("script.txt"), Path("record.txt"));
    }
    std::string Record() const {
        std::string path = Path("record.txt");
        return std::filesystem::exists(path) ? vqtest::ReadWholeFile(path) : std::string();
    }
    // What the server got, once the line that must be there has come.
    std::string RecordWith(const std::string& line) const {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!Contains(Record(), line) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return Record();
    }
};

TEST_F(ScriptedSmtpTest, SplitLongAndBareRepliesAreWhole) {
    std::string longText(590, 'z');
    // A hyphen after the code means that more lines follow. The greeting is split by a pause after
    // its first line, so the client must keep reading; the EHLO reply has a long line, another
    // pause, and a last line that is a bare 250 with no blank after the code.
    auto server = Start({"S 220-first part\\r\\n", "P", "S 220 second part\\r\\n", "R",
                         "S 250-loopback.test\\r\\n250-" + longText + "\\r\\n", "P", "S 250\\r\\n", "R",
                         "S 221 bye\\r\\n"});
    CKXMSMTPConnection connection;
    connection.SetHeloHostname("client.test");
    // Method 7 greets with EHLO and logs in with nothing.
    ASSERT_TRUE(connection.Connect("127.0.0.1", 7, kSmtpUser, kSmtpPassword, server->Port())) << RunLog();
    // The reply is kept whole, with the line breaks between its lines but without the final one.
    EXPECT_EQ(connection.GetLastCommandResponse(),
              CString("250-loopback.test\r\n250-" + longText + "\r\n250"));
    EXPECT_EQ(connection.GetLastCommandResponseCode(), 250);
    connection.Disconnect(true);
    EXPECT_EQ(RunLog(), "");
    // QUIT is the last thing sent, so once it is recorded the earlier lines are there too.
    EXPECT_EQ(RecordWith("QUIT"), "EHLO client.test\r\nQUIT\r\n");
}

TEST_F(ScriptedSmtpTest, QuitAnsweredWith250IsReported) {
    // The first 250 answers the greeting command. The second answers QUIT, where 221 is expected,
    // so it is reported.
    auto server = Start({"S 220 hi\\r\\n", "R", "S 250 ok\\r\\n", "R", "S 250 ok\\r\\n"});
    CKXMSMTPConnection connection;
    ASSERT_TRUE(connection.Connect("127.0.0.1", CKXMSMTPConnection::AUTH_NONE, "", "", server->Port()));
    connection.Disconnect(true);
    EXPECT_EQ(RunLog(), "Warning: Unexpected QUIT response error 80040206\n");
}

TEST_F(ScriptedSmtpTest, DeliveryStatusNotification) {
    struct Case {
        int notify;
        bool returnFull;
        const char* mailFrom; // the envelope id follows where DSN is on
        const char* rcpt;
    };
    // A notify value of -1 turns the feature off and 0 asks for no reports at all. Other values
    // add up bits: 3 gives SUCCESS and FAILURE, and 7 adds DELAY, which is therefore the bit 4.
    // The second field chooses between RET=FULL and RET=HDRS.
    const Case cases[] = {
        {-1, false, "MAIL FROM:<shop@example.test>\r\n", "RCPT TO:<buyer@example.test>\r\n"},
        {0, false,
         "MAIL FROM:<shop@example.test> RET=HDRS ENVID=", "RCPT TO:<buyer@example.test> NOTIFY=NEVER\r\n"},
        {3, true, "MAIL FROM:<shop@example.test> RET=FULL ENVID=",
         "RCPT TO:<buyer@example.test> NOTIFY=SUCCESS,FAILURE\r\n"},
        {7, false, "MAIL FROM:<shop@example.test> RET=HDRS ENVID=",
         "RCPT TO:<buyer@example.test> NOTIFY=SUCCESS,FAILURE,DELAY\r\n"},
    };
    // The server's side of one delivery: MAIL FROM, RCPT TO and DATA with their replies, then the
    // message data and its reply. It goes into the script twice because the message is sent twice.
    const std::vector<std::string> send = {"R", "S 250 ok\\r\\n", "R", "S 250 ok\\r\\n",
                                           "R", "S 354 go\\r\\n", "D", "S 250 queued\\r\\n"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.notify);
        // The record of the previous case would otherwise satisfy the wait for QUIT at once.
        std::filesystem::remove(Path("record.txt"));
        std::vector<std::string> steps = {"S 220 hi\\r\\n", "R", "S 250 ok\\r\\n"};
        steps.insert(steps.end(), send.begin(), send.end());
        steps.insert(steps.end(), send.begin(), send.end());
        steps.insert(steps.end(), {"R", "S 221 bye\\r\\n"});
        auto server = Start(steps);
        CKXMSMTPConnection connection;
        ASSERT_TRUE(connection.Connect("127.0.0.1", CKXMSMTPConnection::AUTH_NONE, "", "", server->Port()));
        CSmtpMessage message;
        MakeMessage(message);
        message.m_nDsnNotify = c.notify;
        message.m_bDsnReturnFull = c.returnFull;
        EXPECT_TRUE(connection.SendMessage(message));
        // Copied after the first send, which creates the id, so the next check can show that
        // sending the same message again keeps it.
        CString envelopeId = message.m_sEnvelopeId;
        EXPECT_TRUE(connection.SendMessage(message));
        EXPECT_EQ(message.m_sEnvelopeId, envelopeId);
        connection.Disconnect(true);
        EXPECT_EQ(RunLog(), "");

        std::string record = RecordWith("QUIT");
        std::string expectedFrom = c.mailFrom;
        if (c.notify != -1) {
            // The id is 32 characters long, and SpanIncluding returns it unchanged only if they
            // are all digits or capital A to F.
            ASSERT_EQ(envelopeId.GetLength(), 32);
            EXPECT_EQ(envelopeId.SpanIncluding("0123456789ABCDEF"), envelopeId);
            // The id is not known beforehand, so the line is completed here. Without DSN the text
            // from the table already has its line end.
            expectedFrom += std::string(envelopeId.GetString()) + "\r\n";
        } else {
            EXPECT_TRUE(envelopeId.IsEmpty());
        }
        size_t first = record.find(expectedFrom + c.rcpt + "DATA\r\n");
        ASSERT_NE(first, std::string::npos) << record;
        // Searching from one character past the first match finds the second delivery, which must
        // have sent the very same commands.
        EXPECT_NE(record.find(expectedFrom + c.rcpt + "DATA\r\n", first + 1), std::string::npos) << record;
    }
}

TEST_F(ScriptedSmtpTest, LoginExchangesByteForByte) {
    struct Case {
        const char* name;
        int method;
        std::vector<std::string> replies; // after EHLO's 250
        std::string sent;                 // after the EHLO line
    };
    // The zero bytes are added as characters because a C string literal would end at the first
    // one. The result is an empty identity, the user and the password, with a zero byte between
    // them.
    const std::string plainBlob = Base64(std::string(1, '\0') + kSmtpUser + '\0' + kSmtpPassword);
    // What PLAIN sends depends on the 334 reply: an empty or bare one gets the single Base64 blob,
    // while worded prompts get the user and the password on lines of their own, not encoded. The
    // CRAM-MD5 case computes its answer with the tested function itself, so it checks the encoding
    // and the order of lines; the digest is checked in CramMD5AnswersAsRfc2195.
    const Case cases[] = {
        {"LOGIN, prompts with capitals",
         CKXMSMTPConnection::AUTH_LOGIN,
         {"R", "S 334 VXNlcm5hbWU6\\r\\n", "R", "S 334 UGFzc3dvcmQ6\\r\\n", "R", "S 235 ok\\r\\n"},
         "AUTH LOGIN\r\n" + Base64(kSmtpUser) + "\r\n" + Base64(kSmtpPassword) + "\r\n"},
        {"PLAIN, empty challenge",
         CKXMSMTPConnection::AUTH_PLAIN,
         {"R", "S 334 \\r\\n", "R", "S 235 ok\\r\\n"},
         "AUTH PLAIN\r\n" + plainBlob + "\r\n"},
        {"PLAIN, bare 334",
         CKXMSMTPConnection::AUTH_PLAIN,
         {"R", "S 334\\r\\n", "R", "S 235 ok\\r\\n"},
         "AUTH PLAIN\r\n" + plainBlob + "\r\n"},
        {"PLAIN, prompted",
         CKXMSMTPConnection::AUTH_PLAIN,
         {"R", "S 334 Username:\\r\\n", "R", "S 334 password:\\r\\n", "R", "S 235 ok\\r\\n"},
         std::string("AUTH PLAIN\r\n") + kSmtpUser + "\r\n" + kSmtpPassword + "\r\n"},
        {"CRAM-MD5, RFC 2195 challenge",
         CKXMSMTPConnection::AUTH_CRAM_MD5,
         {"R", "S 334 PDE4OTYuNjk3MTcwOTUyQHBvc3RvZmZpY2UucmVzdG9uLm1jaS5uZXQ+\\r\\n", "R", "S 235 ok\\r\\n"},
         "AUTH CRAM-MD5\r\n" +
             Base64(CKXMSMTPConnection::CramMD5Response(kSmtpUser, kSmtpPassword,
                                                        "<1896.697170952@postoffice.reston.mci.net>")
                        .GetString()) +
             "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(Path("record.txt"));
        std::vector<std::string> steps = {"S 220 hi\\r\\n", "R", "S 250 ok\\r\\n"};
        steps.insert(steps.end(), c.replies.begin(), c.replies.end());
        steps.insert(steps.end(), {"R", "S 221 bye\\r\\n"});
        auto server = Start(steps);
        CKXMSMTPConnection connection;
        // A fixed name makes the EHLO line predictable, so the whole record can be compared.
        connection.SetHeloHostname("client.test");
        EXPECT_TRUE(connection.Connect("127.0.0.1", c.method, kSmtpUser, kSmtpPassword, server->Port()))
            << RunLog();
        connection.Disconnect(true);
        // Compares everything the server got, so an extra or missing byte anywhere in the exchange
        // fails the case.
        EXPECT_EQ(RecordWith("QUIT"), "EHLO client.test\r\n" + c.sent + "QUIT\r\n");
        EXPECT_EQ(RunLog(), "");
        ExpectNoSecret(kSmtpPassword);
    }
}

TEST_F(ScriptedSmtpTest, LoginPromptsThatDoNotFit) {
    struct Case {
        int method;
        std::vector<std::string> replies;
        const char* line;
    };
    // Each case breaks off at the first reply to AUTH: a prompt the method does not know, or a
    // refusal in place of a challenge. The numbers differ, so the log tells which step failed.
    const Case cases[] = {
        {CKXMSMTPConnection::AUTH_LOGIN,
         {"R", "S 334 VXNlciBOYW1lAA==\\r\\n"},
         "Warning: Unexpected AUTH LOGIN username request error 8004020e\n"},
        {CKXMSMTPConnection::AUTH_PLAIN,
         {"R", "S 334 Who are you?\\r\\n"},
         "Warning: Unexpected AUTH PLAIN username request error 80040213\n"},
        {CKXMSMTPConnection::AUTH_CRAM_MD5,
         {"R", "S 504 no\\r\\n"},
         "Warning: Unexpected CRAM-MD5 response error 80040217\n"},
    };
    for (const Case& c : cases) {
        list.ResetContent();
        std::vector<std::string> steps = {"S 220 hi\\r\\n", "R", "S 250 ok\\r\\n"};
        steps.insert(steps.end(), c.replies.begin(), c.replies.end());
        steps.insert(steps.end(), {"R", "S 221 bye\\r\\n"});
        auto server = Start(steps);
        CKXMSMTPConnection connection;
        EXPECT_FALSE(connection.Connect("127.0.0.1", c.method, kSmtpUser, kSmtpPassword, server->Port()));
        // The whole log is compared, so the failure must be reported once and with nothing after
        // it.
        EXPECT_EQ(RunLog(), c.line);
    }
}

TEST_F(ScriptedSmtpTest, AnAddressWithALineBreakNeverBecomesACommand) {
    auto server = Start({"S 220 hi\\r\\n", "R", "S 250 ok\\r\\n", "R", "S 221 bye\\r\\n"});
    CKXMSMTPConnection connection;
    ASSERT_TRUE(connection.Connect("127.0.0.1", CKXMSMTPConnection::AUTH_NONE, "", "", server->Port()));
    CSmtpMessage message;
    MakeMessage(message);
    // Put into a command as it stands, this address would close the first RCPT TO and start a
    // second one on a line of its own.
    message.AddRecipient(CSmtpAddress("", "x@example.test>\r\nRCPT TO:<victim@example.test"),
                         CSmtpMessage::BCC);
    // The send is refused before MAIL FROM goes out. The script has no replies for a delivery
    // either, and the record must hold just the greeting and QUIT.
    EXPECT_FALSE(connection.SendMessage(message));
    EXPECT_EQ(RunLog(), "Warning: Unexpected MAIL FROM response error 80040207\n");
    connection.Disconnect(true);
    // No host name was set here, so the expected line uses the one the connection chose. AUTH_NONE
    // greets with HELO where the logins use EHLO.
    EXPECT_EQ(RecordWith("QUIT"),
              "HELO " + std::string(connection.m_sHeloHostname.GetString()) + "\r\nQUIT\r\n");
}

// The mailer of a run and another beside it each learn only of their own failures.
TEST_F(ScriptedSmtpTest, EachConnectionKnowsOnlyItsOwnFailure) {
    // A full delivery for the first connection and a refused greeting for the second. The two
    // overlap, so a failure state shared between objects would show up in one of the checks.
    auto good = Start({"S 220 hi\\r\\n", "R", "S 250 ok\\r\\n", "R", "S 250 ok\\r\\n", "R", "S 250 ok\\r\\n",
                       "R", "S 354 go\\r\\n", "D", "S 250 queued\\r\\n", "R", "S 221 bye\\r\\n"});
    auto refusing = Start({"S 554 no service\\r\\n", "R", "S 221 bye\\r\\n"});
    CKXMSMTPConnection sending;
    CKXMSMTPConnection refused;
    ASSERT_TRUE(sending.Connect("127.0.0.1", CKXMSMTPConnection::AUTH_NONE, "", "", good->Port()));
    EXPECT_FALSE(refused.Connect("127.0.0.1", CKXMSMTPConnection::AUTH_NONE, "", "", refusing->Port()));
    EXPECT_TRUE(refused.HasFailed());
    EXPECT_FALSE(sending.HasFailed()) << "the other connection's refusal";

    CSmtpMessage message;
    MakeMessage(message);
    // A successful send follows the other object's failure, to show that success resets nothing
    // outside its own connection.
    EXPECT_TRUE(sending.SendMessage(message));
    EXPECT_FALSE(sending.HasFailed());
    EXPECT_TRUE(refused.HasFailed()) << "cleared by the other connection's send";
    sending.Disconnect(true);
    refused.Disconnect(true);
}

TEST_F(ScriptedSmtpTest, ANeverConnectedObjectDisconnectsQuietly) {
    CKXMSMTPConnection connection;
    // No server is started, so there is no socket to close and nobody to send QUIT to. This must
    // count neither as a failure nor as something to log.
    connection.Disconnect(true);
    EXPECT_FALSE(connection.HasFailed());
    EXPECT_EQ(RunLog(), "");
}

} // namespace
