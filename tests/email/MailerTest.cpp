#include "email/lib/Mailer.h"

#include "Common/Settings/EmailSetup.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/MemoryListBox.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Transfers/InternetGeneral.h"
#include "email/lib/NtlmMessages.h"
#include "email/lib/OpenSSLBinding.h"
#include "email/lib/SmtpCoding.h"
#include "support/FakeClock.h"
#include "support/LoopbackServer.h"
#include "support/RunProgram.h"
#include "support/Sandbox.h"
#include "support/StandInProgram.h"
#include "support/TestCertificates.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <regex>

namespace fs = std::filesystem;

namespace {

const char kMailerPassword[] = "Pa55-w0rd!";

// Subject, To, Cc, whether a Bcc header exists, then each leaf part as type|file name and, for
// text, its decoded text.
const char kSummaryScript[] = R"(
import sys, email, email.policy
msg = email.message_from_bytes(open(sys.argv[1], 'rb').read(), policy=email.policy.compat32)
out = [str(msg['Subject']), str(msg['To']), str(msg['Cc']), 'Bcc' if msg['Bcc'] else '-']
for part in msg.walk():
    if part.is_multipart():
        continue
    out.append(part.get_content_type() + '|' + str(part.get_filename()))
    if not part.get_filename():
        out.append(part.get_payload(decode=True).decode('utf-8').strip())
sys.stdout.write('\n'.join(out))
)";

// Base fixture for both roads. By default a mailer made under it finds a sendmail that succeeds, a
// send log with a file per day and a time-out of one second; a test overrides a setting with Store
// before it constructs its mailer.
class MailerTest : public vqtest::SandboxTest {
protected:
    // The sandbox has to be up first, as the settings written here and the paths built with Path
    // belong to it.
    void SetUp() override {
        SandboxTest::SetUp();
        SetStorefrontVersion(30, true);
        CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\Log", "Log to file", 1);
        // From here until the reset in TearDown, lines logged to g_Log are collected in list,
        // which is what RunLog and Logged search.
        listBox.emplace(g_Log, &list);
        fs::create_directories(Path("logs"));
        fs::create_directories(Path("files"));
        WriteSendmail(0);
        Store("SendmailProgram", Path("bin/sendmail"));
        Store("LogFile", Path("logs/EmailLog.txt"));
        // One second keeps the tests of failing sends short. StoreSmtp raises it for tests that
        // need a whole conversation to succeed.
        Store("SMTPTimeout", 1);
    }
    void TearDown() override {
        // The list box is detached from the log before the base class takes the sandbox down, the
        // reverse of the order in SetUp.
        listBox.reset();
        SandboxTest::TearDown();
    }

    static void Store(const char* name, const std::string& text) {
        CRegistryKey().WriteString(RegKeyUtilities, CEmailSetup::kSubkey, name, text.c_str());
    }
    // The argument picks the overload: a path goes to the string version, a number comes here.
    // Even the literal 0 does so, because an integer conversion ranks above building a std::string
    // from a null pointer.
    static void Store(const char* name, DWORD value) {
        CRegistryKey().WriteDword(RegKeyUtilities, CEmailSetup::kSubkey, name, value);
    }
    void WriteSendmail(int exitCode) {
        vqtest::WriteStandInProgram(Path("bin"), "sendmail", exitCode,
                                    "cat >> '" + Path("sendmail.stdin") + "'");
    }
    std::vector<std::vector<std::string>> SendmailRuns() const {
        return vqtest::StandInRuns(Path("bin"), "sendmail");
    }
    // Creates the file under files/ and returns its full path, so the call can stand directly
    // inside an attachment list.
    std::string File(const std::string& name, const std::string& bytes = "data") {
        vqtest::WriteWholeFile(Path("files/" + name), bytes);
        return Path("files/" + name);
    }
    // The date in the name comes from the fake clock, 2026-12-12, and from the setting for a file
    // per day. A test that moves the date or turns that setting off has to read its log by another
    // path.
    std::string SendLog() const { return vqtest::ReadWholeFile(Path("logs/EmailLog20261212.txt")); }
    std::string RunLog() const {
        std::string text;
        for (const CString& line : list.Lines())
            text += line.str() + "\n";
        return text;
    }
    bool Logged(const std::string& text) const { return RunLog().find(text) != std::string::npos; }
    // Counts occurrences, not lines: the search resumes one character after each hit, so a text
    // found twice in one line counts as two.
    int CountLogged(const std::string& text) const {
        std::string log = RunLog();
        int count = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++count;
        return count;
    }
    // Parses the message with Python's email package, so the expectations rest on a reader
    // independent of the mailer. Parts come in message order, and a part without a file name is
    // followed by its decoded text with outer white space stripped.
    std::string Summary(const std::string& file) const {
        auto result = vqtest::RunProgram({"/usr/bin/python3", "-c", kSummaryScript, file});
        EXPECT_EQ(result.exitCode, 0) << result.output;
        return result.output;
    }

    // The second constructor argument chooses the road: 0 here leads to the sendmail program, 1
    // takes the SMTP host and login from the other arguments, and -1 takes everything from the
    // stored settings.
    static std::unique_ptr<CMailer> MapiMailer() {
        return std::make_unique<CMailer>("", 0, "", 0, "", "", "", "", RegKeyUtilities, -1, false);
    }

    // Time stands still unless a test moves it, which is why log lines can be compared whole: 9,
    // 8, 7 shows up as "09:08.07".
    vqtest::FakeClock clock{2026, 12, 12, 9, 8, 7};
    int pauses = 0;
    // Called with the number of the pause just begun, counted from 1, so a test can change the
    // world at a chosen moment of a wait.
    std::function<void(int)> onPause;
    // Stands in for real sleeping: a wait of nine pauses costs no time and leaves pauses at 9. The
    // counter goes up before the hook runs, so the hook sees 1 on the first pause.
    vqtest::FakeSleep sleep{[this](DWORD) {
        ++pauses;
        if (onPause)
            onPause(pauses);
    }};
    // Declared before listBox because members are destroyed in reverse order: the scope that holds
    // a pointer to this list must end while the list still exists.
    CMemoryListBox list;
    // Optional so that the scope can begin in SetUp and end in TearDown instead of lasting as long
    // as the fixture object.
    std::optional<CLogFile::ScopedListBox> listBox;
};

// The test is on exactly "<HTML>" at position 0: a leading space makes the text plain, and so does
// "<HTML" with five characters, where the closing bracket has yet to come.
TEST(MailerTextTest, HtmlIsTheFirstSixCharactersInAnyCase) {
    const std::pair<const char*, bool> rows[] = {
        {"<HTML><body>x</body></HTML>", true},
        {"<html>", true},
        {"<HtMl>\r\n", true},
        {" <HTML>", false},
        {"<HTM", false},
        {"", false},
        {"<HTML", false},
        {"Text <HTML>", false},
    };
    for (const auto& [text, html] : rows)
        EXPECT_EQ(IsHTMLText(text), html) << text;
}

// GetNextListItem returns the position after the semicolon, or -1 when the item ran to the end of
// the list. In "  a@x  ; b@x" the semicolon is at 7, so the next start is 8 and the item loses its
// blanks. A list ending in a semicolon gives one more, empty item: "a@x;" from 4 yields "" and -1,
// so callers must skip empty items.
TEST(MailerTextTest, ListItemsAreCutAtSemicolonsAndTrimmed) {
    struct Row {
        const char* list;
        int start;
        const char* item;
        int next;
    };
    const Row rows[] = {
        {"a@x;b@x", 0, "a@x", 4},
        {"a@x;b@x", 4, "b@x", -1},
        {"  a@x  ; b@x", 0, "a@x", 8},
        {"a@x;", 4, "", -1},
        {";;", 1, "", 2},
        {"", 0, "", -1},
        {"a@x", 0, "a@x", -1},
        {" spaced name ", 0, "spaced name", -1},
    };
    for (const Row& row : rows) {
        // The old content shows that an empty item overwrites the caller's string instead of
        // leaving it as it was.
        CString item("old");
        EXPECT_EQ(CMailer::GetNextListItem(row.start, row.list, item), row.next)
            << row.list << " " << row.start;
        EXPECT_EQ(item, row.item) << row.list << " " << row.start;
    }
}

TEST_F(MailerTest, TheMapiRoadHandsEachTrimmedRecipientToSendmailAsItsOwnArgument) {
    auto mailer = MapiMailer();
    ASSERT_TRUE(mailer->IsReady());
    // Blanks around an address, an item of only a blank and a trailing semicolon must all vanish
    // from the arguments, while a display name must stay in the To header.
    const char* to = " anna@example.com ; ;Bob Berg <bob@example.com>;";
    EXPECT_EQ(mailer->Send(to, "carl@example.com", "Order 17", "Your order\r\nis on its way", "", false,
                           "dora@example.com"),
              0);

    EXPECT_EQ(SendmailRuns(),
              (std::vector<std::vector<std::string>>{{"-i", "--", "anna@example.com", "bob@example.com",
                                                      "carl@example.com", "dora@example.com"}}));
    // The blind copy must be found among the arguments above and nowhere in this text, since the
    // other recipients would read it here.
    std::string message = vqtest::ReadWholeFile(Path("sendmail.stdin"));
    EXPECT_EQ(message.find('\r'), std::string::npos) << "the local mail system takes LF line ends";
    EXPECT_EQ(message.find("dora"), std::string::npos) << "a blind copy is not named in the message";
    EXPECT_EQ(Summary(Path("sendmail.stdin")),
              "Order 17\nanna@example.com,Bob Berg <bob@example.com>\n"
              "carl@example.com\n-\ntext/plain|None\nYour order\nis on its way");
    for (const char* line :
         {"Creating (MAPI) email message", "     Adding recipient 'anna@example.com' to email",
          "     Adding recipient 'Bob Berg' to email",
          "     Sending email with a subject of 'Order 17' to  anna@example.com ; ;Bob Berg "
          "<bob@example.com>;",
          "     Email successfully sent"})
        EXPECT_TRUE(Logged(line)) << line << "\n" << RunLog();
    // The send log repeats the recipient list as the caller passed it, blanks and empty items
    // included, and ends with the code that Send returned.
    EXPECT_EQ(SendLog(), std::string("2026/12/12-09:08.07 Sent Order 17 to ") + to + ". OK(0)\r\n");
}

// Recipients are checked before anything is handed over, so one bad entry stops the whole message:
// a list of 100 gives -4, and an address whose angle bracket is not closed gives -3.
TEST_F(MailerTest, MapiRecipientFailuresSendNothing) {
    std::string hundred;
    for (int i = 1; i <= 100; ++i)
        hundred += "r" + std::to_string(i) + "@example.com;";
    struct Row {
        std::string to;
        std::string bcc;
        int code;
        std::string message;
    };
    const Row rows[] = {
        {hundred, "", -4, "Too many recipients have been specified"},
        {"anna@example.com;Anna <anna@example.com", "bob@example.com", -3,
         "Can't find recipient Anna <anna@example.com, (0XE)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        auto mailer = MapiMailer();
        EXPECT_EQ(mailer->Send(row.to.c_str(), "", "Subject", "Body", "", false, row.bcc.c_str()), row.code);
        EXPECT_EQ(CountLogged(row.message), 1) << RunLog();
        // The reason stands in the send log between subject and recipients, joined to the subject
        // with a dash.
        EXPECT_NE(SendLog().find(" Sent Subject-" + row.message + " to "), std::string::npos) << SendLog();
    }
    EXPECT_TRUE(SendmailRuns().empty());
    EXPECT_FALSE(Logged("Adding recipient 'bob@example.com'")) << "no recipient is resolved after a failure";
}

// Shows the grammar of the attachment list. Items are split at semicolons, a leading "!" names a
// folder whose files are attached, and "_-_" after it, or at the start of a plain item, marks
// files to keep when they are zipped. Without the mark the source file is gone after zipping, as
// b.pdf is in the second row, while the archive stays beside it.
TEST_F(MailerTest, AttachmentsFromListsAndFolders) {
    struct Row {
        const char* name;
        // A function rather than a string, because the files must be created after the loop has
        // emptied the folder for this row.
        std::function<std::string()> make; // the attachment list as the caller passes it
        bool zip;
        int code;
        std::vector<std::string> attached;  // names of the files the message carries
        std::vector<std::string> remaining; // files/ afterwards
    };
    const Row rows[] = {
        {"list, blanks and an empty item",
         [&] { return " " + File("a.txt") + " ;;" + File("b.pdf") + ";"; },
         false,
         0,
         {"a.txt", "b.pdf"},
         {"a.txt", "b.pdf"}},
        {"zipped, the keep mark keeps the file",
         [&] { return "_-_" + File("a.txt") + ";" + File("b.pdf"); },
         true,
         0,
         {"a.zip", "b.zip"},
         {"a.txt", "a.zip", "b.zip"}},
        {"zipped beside an archive of that name",
         [&] {
             // The name a.zip is taken, so the archive of a.txt becomes a2.zip, and the message
             // carries that one rather than the older file.
             File("a.zip", "older");
             return File("a.txt");
         },
         true,
         0,
         {"a2.zip"},
         {"a.zip", "a2.zip"}},
        {"folder form",
         [&] {
             // Two files and a subfolder: both files are attached, and the subfolder contributes
             // nothing.
             File("d/x.txt");
             File("d/y.txt");
             fs::create_directories(Path("files/d/sub"));
             return "!" + Path("files/d");
         },
         false,
         0,
         {"x.txt", "y.txt"},
         {"d", "d/sub", "d/x.txt", "d/y.txt"}},
        {"folder form, zipped and kept",
         [&] {
             File("d/x.txt");
             return "!_-_" + Path("files/d");
         },
         true,
         0,
         {"x.zip"},
         {"d", "d/x.txt", "d/x.zip"}},
        {"an empty folder attaches nothing",
         [&] {
             fs::create_directories(Path("files/e"));
             return "!" + Path("files/e");
         },
         false,
         0,
         {},
         {"e"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Starts each row with an empty folder. An archive left by an earlier row would shift the
        // names, making a2.zip where a.zip is expected, and would turn up in the listing
        // afterwards.
        fs::remove_all(Path("files"));
        fs::create_directories(Path("files"));
        fs::remove(Path("sendmail.stdin"));
        std::string spec = row.make();
        auto mailer = MapiMailer();
        ASSERT_EQ(mailer->Send("anna@example.com", "", "Files", "See attached", spec.c_str(), row.zip, ""),
                  row.code)
            << RunLog();
        std::string summary = Summary(Path("sendmail.stdin"));
        // On this road the text part comes first and the attachments follow in list order; over
        // SMTP the attachments come before the text.
        std::string expected = "Files\nanna@example.com\nNone\n-\ntext/plain|None\nSee attached";
        for (const std::string& name : row.attached)
            expected += "\napplication/octet-stream|" + name;
        EXPECT_EQ(summary, expected);
        EXPECT_EQ(vqtest::ListTree(Path("files")), row.remaining);
        for (const std::string& name : row.attached)
            EXPECT_TRUE(Logged("' as an attachment")) << name;
    }
    EXPECT_EQ(pauses, 0) << "files that exist are not waited for";
}

// The limits are met while the attachments are being added, before sendmail is started, so a
// failure leaves no run behind.
TEST_F(MailerTest, AttachmentFailuresSendNothing) {
    std::string twenty;
    for (int i = 1; i <= 20; ++i)
        twenty += File("f" + std::to_string(i) + ".txt") + ";";
    auto mailer = MapiMailer();
    // The twentieth file is the one too many: 19 are logged as attached, then the send ends with
    // -8.
    EXPECT_EQ(mailer->Send("anna@example.com", "", "Many", "", twenty.c_str(), false, ""), -8);
    EXPECT_EQ(CountLogged("Too many attachments have been specified"), 1);
    EXPECT_EQ(CountLogged("as an attachment"), 19);

    std::string missing = Path("files/missing.pdf");
    // The same mailer is used again after its failure. The keep mark is taken off before the file
    // is looked for, so the message names the bare path.
    EXPECT_EQ(mailer->Send("anna@example.com", "", "Missing", "", ("_-_" + missing).c_str(), false, ""), -12);
    EXPECT_EQ(pauses, 9) << "ten checks, nine pauses";
    EXPECT_TRUE(SendmailRuns().empty());
    EXPECT_EQ(SendLog(), "2026/12/12-09:08.07 Sent Many-Too many attachments have been specified to "
                         "anna@example.com. Error(-8)\r\n"
                         "2026/12/12-09:08.07 Sent Missing-Attachment " +
                             missing + " does not exist to anna@example.com. Error(-12)\r\n");
}

TEST_F(MailerTest, AnAttachmentThatAppearsByTheTenthCheckIsSent) {
    std::string late = Path("files/late.pdf");
    // Writing the file during the ninth pause puts it there just in time for the tenth check, the
    // last one made. One pause later the send would already have ended with -12.
    onPause = [&](int pause) {
        if (pause == 9)
            vqtest::WriteWholeFile(late, "late");
    };
    auto mailer = MapiMailer();
    EXPECT_EQ(mailer->Send("anna@example.com", "", "Late", "", late.c_str(), false, ""), 0);
    EXPECT_EQ(pauses, 9);
    EXPECT_EQ(SendmailRuns().size(), 1u);
}

// LogInfo turns the send log on or off, and LogPerDay puts the date into the name before the
// extension, so EmailLog.txt becomes EmailLog20261212.txt.
TEST_F(MailerTest, TheSendLogFollowsItsSettings) {
    struct Row {
        const char* name;
        DWORD logInfo;
        DWORD perDay;
        const char* file; // empty: nothing written anywhere
    };
    const Row rows[] = {
        {"a file per day", 1, 1, "logs/EmailLog20261212.txt"},
        {"one file", 1, 0, "logs/EmailLog.txt"},
        {"logging off", 0, 1, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // With the folder empty, the listing further down proves that only the expected file was
        // written, and no old lines mix with the new ones.
        fs::remove_all(Path("logs"));
        fs::create_directories(Path("logs"));
        Store("LogInfo", row.logInfo);
        Store("LogPerDay", row.perDay);
        auto mailer = MapiMailer();
        mailer->Send("anna@example.com", "", "Hello", "", "", false, "");
        // One second more turns the stamp 09:08.07 into 09:08.08, so the two lines show that each
        // send takes the time afresh and adds to the file.
        clock.Advance(std::chrono::seconds(1));
        mailer->Send("bob@example.com", "", "Again", "", "", false, "");
        if (!*row.file) {
            EXPECT_TRUE(vqtest::ListTree(Path("logs")).empty());
            continue;
        }
        EXPECT_EQ(vqtest::ListTree(Path("logs")), (std::vector<std::string>{fs::path(row.file).filename()}));
        EXPECT_EQ(vqtest::ReadWholeFile(Path(row.file)),
                  "2026/12/12-09:08.07 Sent Hello to anna@example.com. OK(0)\r\n"
                  "2026/12/12-09:08.08 Sent Again to bob@example.com. OK(0)\r\n");
        // Puts the clock back so that the next row expects the same two stamps. A row with logging
        // off leaves the loop body earlier and does not get here, which is why it stands last.
        clock.Set(2026, 12, 12, 9, 8, 7);
    }
    // A log that cannot be opened costs the send nothing.
    Store("LogInfo", 1);
    // The name now points at a folder, which cannot be opened as a file. LogPerDay goes to 0 with
    // it, because a date added to the name would make it a different path.
    Store("LogFile", Path("logs"));
    Store("LogPerDay", 0);
    EXPECT_EQ(MapiMailer()->Send("anna@example.com", "", "Hello", "", "", false, ""), 0);
}

// The program is looked for in the constructor, so the mailer is not ready from the start. Send
// then returns -10 before it begins a message, hence no "Creating" line, yet it still writes its
// line to the send log.
TEST_F(MailerTest, WithoutTheSendmailProgramTheMailerIsNotReady) {
    Store("SendmailProgram", Path("bin/none"));
    auto mailer = MapiMailer();
    EXPECT_FALSE(mailer->IsReady());
    EXPECT_TRUE(Logged("Can't find the sendmail program"));
    EXPECT_EQ(mailer->Send("anna@example.com", "", "Hello", "", "", false, ""), -10);
    EXPECT_FALSE(Logged("Creating"));
    // Said when it happened, and still in the send log line as the reason nothing went.
    EXPECT_EQ(SendLog(),
              "2026/12/12-09:08.07 Sent Hello-Can't find the sendmail program to anna@example.com. "
              "Error(-10)\r\n");
}

// A line break in a header value would let its writer add headers, such as a Bcc, to the message.
// The subject, To, Cc and Bcc are covered by one row each: CR LF, a lone LF, a lone CR, and an
// escape character, which shows that control characters other than line ends are refused too.
TEST_F(MailerTest, ALineBreakInTheSubjectOrAnAddressSendsNothing) {
    struct Row {
        const char* to;
        const char* cc;
        const char* subject;
        const char* bcc;
    };
    const Row rows[] = {
        {"anna@example.com", "", "Order\r\nBcc: eve@example.com", ""},
        {"anna@example.com\nBcc: eve@example.com", "", "Order", ""},
        {"anna@example.com", "carl@example.com\r", "Order", ""},
        {"anna@example.com", "", "Order", "eve@example.com\x1b"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.subject);
        EXPECT_EQ(MapiMailer()->Send(row.to, row.cc, row.subject, "", "", false, row.bcc), -13);
    }
    EXPECT_TRUE(SendmailRuns().empty());
    EXPECT_EQ(CountLogged("Line break in the subject or an address"), 4);
    EXPECT_FALSE(Logged("Creating"));
    // Still one line per send.
    std::string log = SendLog();
    // Line breaks are written to the send log as blanks, one for each character, so a send cannot
    // fake a second entry: "Order\r\nBcc" is logged as "Order  Bcc" with two blanks.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 4);
    EXPECT_NE(log.find("Sent Order  Bcc: eve@example.com-Line break in the subject or an address to "
                       "anna@example.com. Error(-13)\r\n"),
              std::string::npos)
        << log;
}

// Adds what the SMTP tests share. The server started with Options keeps each accepted message as a
// numbered .eml file with its envelope in a matching .env file, and logs the commands it gets, so
// a test can tell a refused message from one that was not offered.
class MailerSmtpTest : public MailerTest {
protected:
    void SetUp() override {
        MailerTest::SetUp();
        fs::create_directories(Path("mail"));
    }
    // An empty user also empties the password, which gives a server for mailers that do not log
    // in. Tests change the returned options before they start the server.
    vqtest::SmtpServerOptions Options(const std::string& user = "shop") {
        vqtest::SmtpServerOptions options;
        options.user = user;
        options.password = user.empty() ? "" : kMailerPassword;
        options.mailFolder = Path("mail");
        options.commandLog = Path("commands.log");
        return options;
    }
    // The stored settings of an SMTP setup on the server's port.
    void StoreSmtp(int port, const std::string& user, int authenticationType = 0) {
        // Goes through the setup class rather than writing values by hand, so a mailer constructed
        // with -1 reads the settings as the program itself would have stored them. The need for a
        // user name follows from whether one is given.
        CEmailSetup setup(RegKeyUtilities, "", false);
        setup.m_nEmailType = CEmailSetup::kSmtp;
        setup.m_strHost = "127.0.0.1";
        setup.m_nPort = port;
        setup.m_strSenderName = "Quarrow Shop";
        setup.m_strReplyAddress = "shop@example.com";
        setup.m_bNeedUserName = !user.empty();
        setup.m_strUserName = user.c_str();
        setup.m_strPassword = kMailerPassword;
        setup.m_nAuthenticationType = authenticationType;
        // The limit of the whole conversation: a loaded machine takes seconds over a TLS
        // conversation with the Python server, and a working one never waits for it.
        setup.m_nSmtpTimeout = 60;
        // Nothing above has any effect on a mailer until it is saved, so this comes before the
        // mailer is constructed.
        setup.Save();
    }
    // The remembered login uses numbers one lower than the setup's choice: 1 CRAM-MD5, 2 LOGIN, 3
    // PLAIN, 4 NTLM, against 2 to 5 there. The default 99 is none of these, so it shows up when
    // nothing has been stored.
    static DWORD StoredConnectionType() {
        return CRegistryKey().ReadDword(RegKeyUtilities, "", CMailer::kConnectionTypeValue, 99);
    }
    // Neither the password nor its base64 forms may be written anywhere.
    void ExpectNoPasswordAnywhere() {
        // Three forms are searched for: the plain password, its base64 as AUTH LOGIN sends it, and
        // the base64 of NUL, user, NUL, password as AUTH PLAIN sends it. The length 6 is spelled
        // out because the text begins with a NUL and would otherwise count as empty. The user name
        // is fixed, so the check fits tests that log in as shop.
        std::vector<std::string> secrets = {
            kMailerPassword, EncodeBase64Text(kMailerPassword).str(),
            EncodeBase64Text(std::string("\0shop\0", 6) + kMailerPassword).str()};
        std::string quarl = vqtest::ReadWholeFile(ProgramFolder() + "/QuarlLog.txt");
        // An empty program log would pass the search below without proving anything, so it must
        // have content first.
        EXPECT_FALSE(quarl.empty());
        for (const std::string& secret : secrets)
            for (const std::string& text : {RunLog(), quarl, SendLog()})
                EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    }
};

TEST_F(MailerSmtpTest, StoredSettingsDeliverAMailWithAttachmentsAndRememberTheLogin) {
    auto server = vqtest::StartSmtpServer(Options());
    StoreSmtp(server->Port(), "shop");
    // The zip flag is on in the send below. Only list.csv has the keep mark, so invoice.pdf is
    // replaced by its archive while list.csv stays beside its own.
    std::string spec = File("invoice.pdf", "%PDF") + ";_-_" + File("list.csv", "a;b");
    {
        // With -1 as the type, the host, port, sender and login in the other arguments are left
        // empty and come from the stored settings.
        CMailer mailer("", -1, "", 0, "", "", "", "", RegKeyUtilities, -1, false);
        ASSERT_TRUE(mailer.IsReady()) << RunLog();
        EXPECT_EQ(mailer.Send("anna@example.com; Bob <bob@example.com>", "", "Order 17",
                              "<html><b>Sent</b></html>", spec.c_str(), true, "dora@example.com"),
                  0)
            << RunLog();
    }
    EXPECT_EQ(StoredConnectionType(), 3u) << "PLAIN, the stored default with a user name";
    // The blind copy shows up as a recipient in the envelope, while the summary below has "-"
    // where a Bcc header would be reported.
    EXPECT_EQ(vqtest::ReadWholeFile(Path("mail/1.env")), "MAIL FROM:shop@example.com \n"
                                                         "RCPT TO:anna@example.com\nRCPT TO:bob@example.com\n"
                                                         "RCPT TO:dora@example.com\n");
    // Over SMTP the archives come first and the text part last, the reverse of the sendmail road.
    EXPECT_EQ(Summary(Path("mail/1.eml")), "Order 17\nanna@example.com,Bob <bob@example.com>\nNone\n-\n"
                                           "application/octet-stream|invoice.zip\n"
                                           "application/octet-stream|list.zip\n"
                                           "text/html|None\n<html><b>Sent</b></html>");
    EXPECT_EQ(vqtest::ListTree(Path("files")),
              (std::vector<std::string>{"invoice.zip", "list.csv", "list.zip"}));
    EXPECT_TRUE(Logged("Creating (SMTP) email message"));
    EXPECT_EQ(SendLog(),
              "2026/12/12-09:08.07 Sent Order 17 to anna@example.com; Bob <bob@example.com>. OK(0)\r\n");
    ExpectNoPasswordAnywhere();
}

// A CR LF inside an address would otherwise end the command and start another of the sender's
// choosing. The mailer has connected by now, so the command log is not empty; what counts is that
// no MAIL or RCPT was sent.
TEST_F(MailerSmtpTest, ALineBreakFromAnOrderNeverReachesTheServer) {
    auto server = vqtest::StartSmtpServer(Options(""));
    CMailer mailer("", 1, "127.0.0.1", server->Port(), "Shop", "shop@example.com", "", "", RegKeyUtilities,
                   -1, false);
    ASSERT_TRUE(mailer.IsReady()) << RunLog();
    EXPECT_EQ(mailer.Send("anna@example.com\r\nRCPT TO:<eve@example.com>", "", "Order", "", "", false, ""),
              -13);
    EXPECT_EQ(mailer.Send("anna@example.com", "", "Order\r\nBcc: eve@example.com", "", "", false, ""), -13);
    // The sender name ends up in the From header, so it is held to the same rule as subject and
    // recipients.
    CMailer badSender("", 1, "127.0.0.1", server->Port(), "Shop\r\nBcc: eve@example.com", "shop@example.com",
                      "", "", RegKeyUtilities, -1, false);
    EXPECT_EQ(badSender.Send("anna@example.com", "", "Order", "", "", false, ""), -13);
    std::string commands = vqtest::ReadWholeFile(Path("commands.log"));
    EXPECT_EQ(commands.find("MAIL"), std::string::npos) << commands;
    EXPECT_EQ(commands.find("RCPT"), std::string::npos) << commands;
    EXPECT_TRUE(vqtest::ListTree(Path("mail")).empty());
}

// The sender address is checked in Send rather than at construction: the mailer connects and is
// ready, then refuses the message with -11.
TEST_F(MailerSmtpTest, AnEmptySenderAddressSendsNothing) {
    auto server = vqtest::StartSmtpServer(Options(""));
    CMailer mailer("", 1, "127.0.0.1", server->Port(), "Shop", "", "", "", RegKeyUtilities, -1, false);
    ASSERT_TRUE(mailer.IsReady());
    EXPECT_EQ(mailer.Send("anna@example.com", "", "Order", "", "", false, ""), -11);
    EXPECT_TRUE(Logged("Return email address hasn't been specified."));
    EXPECT_TRUE(vqtest::ListTree(Path("mail")).empty());
}

// Which login each connection attempt tried, from the refusing server's command log.
std::vector<std::string> Attempts(const std::string& log) {
    std::vector<std::string> attempts;
    size_t start = 0;
    // Takes one line per round. A last line without a line end gives npos, so substr takes the
    // rest and start is moved to the end, which stops the loop.
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        std::string line = log.substr(start, end - start);
        start = end == std::string::npos ? log.size() : end + 1;
        // "AUTH PLAIN" adds "PLAIN". A bare HELO marks an attempt without a login; other lines,
        // such as an EHLO, are not counted as attempts.
        if (line.starts_with("AUTH "))
            attempts.push_back(line.substr(5));
        else if (line == "HELO")
            attempts.push_back("none");
    }
    return attempts;
}

// The constructor makes five attempts, beginning with the remembered login and stepping down
// through the numbers: 3, 2, 1, then no login, then 3 again. Starting from 1 the order is
// CRAM-MD5, none, PLAIN, LOGIN, CRAM-MD5. NTLM is outside this round and is simply tried five
// times.
TEST_F(MailerSmtpTest, FiveAttemptsWalkTheLoginsAndAFailedMailerSendsNothing) {
    struct Row {
        const char* name;
        DWORD stored;
        std::vector<std::string> attempts;
    };
    const Row rows[] = {
        {"from PLAIN", 3, {"PLAIN", "LOGIN", "CRAM-MD5", "none", "PLAIN"}},
        {"from CRAM-MD5", 1, {"CRAM-MD5", "none", "PLAIN", "LOGIN", "CRAM-MD5"}},
        {"NTLM stays", 4, {"NTLM", "NTLM", "NTLM", "NTLM", "NTLM"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove(Path("refused.log"));
        // With --refuse-helo the attempt without a login fails too; otherwise the walk would end
        // there with a usable connection.
        vqtest::LoopbackServer server("refusing_smtp.py",
                                      {"--command-log", Path("refused.log"), "--refuse-helo"});
        // Must be stored before the mailer below is constructed, as that is when the starting
        // login is read and the attempts are made.
        CRegistryKey().WriteDword(RegKeyUtilities, "", CMailer::kConnectionTypeValue, row.stored);
        CMailer mailer("", 1, "127.0.0.1", server.Port(), "Shop", "shop@example.com", "shop", kMailerPassword,
                       RegKeyUtilities, -1, false);
        EXPECT_FALSE(mailer.IsReady());
        EXPECT_EQ(Attempts(vqtest::ReadWholeFile(Path("refused.log"))), row.attempts);
        EXPECT_EQ(mailer.Send("anna@example.com", "", "Results", "", "", false, ""), -10);
        const std::string refused =
            "the login to the mail server 127.0.0.1:" + std::to_string(server.Port()) +
            " was refused";
        EXPECT_TRUE(mailer.GetFailureReason().str().starts_with(refused)) << mailer.GetFailureReason();
        // A round in which nothing worked leaves the remembered login alone, so the next mailer
        // starts at the same place.
        EXPECT_EQ(StoredConnectionType(), row.stored);
    }
    // Each failed send is one line in the mailer's words; the client's warnings, one per try, are
    // lines of the program log file.
    EXPECT_EQ(CountLogged("Can't send message: the login to the mail server 127.0.0.1:"), 3) << RunLog();
    EXPECT_EQ(CountLogged("Warning:"), 0) << RunLog();
    std::string log = SendLog();
    EXPECT_NE(log.find("Sent Results-Can't send message: the login to the mail server 127.0.0.1:"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(" was refused to anna@example.com. Error(-10)\r\n"), std::string::npos) << log;
    ExpectNoPasswordAnywhere();
}

// This server accepts a plain HELO, so the fourth attempt succeeds and the mailer is ready. The
// stored 3 stays, so the next mailer starts with PLAIN again instead of giving up the login for
// good.
TEST_F(MailerSmtpTest, AConnectionWithoutTheLoginIsUsedButNotRemembered) {
    vqtest::LoopbackServer server("refusing_smtp.py", {"--command-log", Path("refused.log")});
    CRegistryKey().WriteDword(RegKeyUtilities, "", CMailer::kConnectionTypeValue, 3);
    CMailer mailer("", 1, "127.0.0.1", server.Port(), "Shop", "shop@example.com", "shop", kMailerPassword,
                   RegKeyUtilities, -1, false);
    EXPECT_TRUE(mailer.IsReady());
    EXPECT_EQ(Attempts(vqtest::ReadWholeFile(Path("refused.log"))),
              (std::vector<std::string>{"PLAIN", "LOGIN", "CRAM-MD5", "none"}));
    EXPECT_EQ(StoredConnectionType(), 3u);
}

TEST_F(MailerSmtpTest, TheMethodThatConnectsIsRememberedForTheNextMailer) {
    auto server = vqtest::StartSmtpServer(Options());
    StoreSmtp(server->Port(), "shop", 3); // LOGIN chosen in the setup
    {
        CMailer mailer("", -1, "", 0, "", "", "", "", RegKeyUtilities, -1, false);
        ASSERT_TRUE(mailer.IsReady()) << RunLog();
    }
    // The setup's choice 3, LOGIN, is remembered as 2 in the numbering of the connection types.
    EXPECT_EQ(StoredConnectionType(), 2u);
    StoreSmtp(server->Port(), "shop", 0); // Automatic starts from what was remembered
    fs::remove(Path("commands.log"));
    CMailer mailer("", -1, "", 0, "", "", "", "", RegKeyUtilities, -1, false);
    ASSERT_TRUE(mailer.IsReady()) << RunLog();
    // This value tells the two starts apart: the same server also accepts PLAIN, so an automatic
    // start from the default would have connected with that and stored 3.
    EXPECT_EQ(StoredConnectionType(), 2u);
    EXPECT_EQ(mailer.Send("anna@example.com", "", "Hello", "Text", "", false, ""), 0) << RunLog();
    ExpectNoPasswordAnywhere();
}

TEST_F(MailerSmtpTest, StoredSettingsWithSslDeliverByEachTlsRoadAndLoginAndRefuseAnUnknownCa) {
    vqtest::TestCertificateAuthority trusted(Temp(), "trusted");
    vqtest::TestCertificateAuthority unknown(Temp(), "unknown");
    // Only the first authority goes into the CA file, so a certificate from the second has the
    // right address but no trusted issuer.
    CRegistryKey().WriteString(RegKeyUtilities, "", kSettingCaFile, trusted.CaFile().c_str());
    // The server checks NTLM against the NT hash, which is the MD4 digest of the password, and not
    // against the password. It takes the hash as hex text, two digits per byte.
    NtlmHash hash{};
    ASSERT_EQ(ComputeNtHash(kMailerPassword, hash), SEC_E_OK) << "libcrypto has no MD4";
    std::string hashHex;
    for (unsigned char byte : hash) {
        // Two digits and the closing NUL. The byte is unsigned, so the format cannot widen it with
        // sign bits, and %02x keeps the leading zero: 10 becomes "0a".
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", byte);
        hashHex += digits;
    }
    struct Row {
        const char* mode;
        int authenticationType; // as the setup stores it: 2 CRAM MD5, 3 LOGIN, 4 PLAIN, 5 NTLM
        const char* mechanism;
    };
    const Row rows[] = {
        {"starttls", 2, "CRAM-MD5"}, {"starttls", 3, "LOGIN"},    {"starttls", 4, "PLAIN"},
        {"starttls", 5, "NTLM"},     {"implicit", 2, "CRAM-MD5"}, {"implicit", 3, "LOGIN"},
        {"implicit", 4, "PLAIN"},    {"implicit", 5, "NTLM"},
    };
    for (const bool knownCa : {true, false}) {
        const auto certificate =
            (knownCa ? trusted : unknown).IssueServer(knownCa ? "good" : "bad", {"IP:127.0.0.1"});
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.mode) + " " + row.mechanism + (knownCa ? "" : " unknown CA"));
            // Without this the check for mail/1.eml could be met by the message of an earlier row.
            fs::remove_all(Path("mail"));
            fs::create_directories(Path("mail"));
            fs::remove(Path("commands.log"));
            auto options = Options();
            options.mode = row.mode;
            options.certificate = certificate.certificate;
            options.key = certificate.key;
            options.ntHash = hashHex;
            auto server = vqtest::StartSmtpServer(options);
            StoreSmtp(server->Port(), "shop", row.authenticationType);
            // The new setup object takes over what StoreSmtp has just saved, so SSL is the one
            // setting that changes with this second Save.
            CEmailSetup setup(RegKeyUtilities, "", false);
            setup.m_bSSL = TRUE;
            setup.Save();

            CMailer mailer("", -1, "", 0, "", "", "", "", RegKeyUtilities, -1, false);
            // Read directly after construction, before a send, since the login or its refusal has
            // already happened by then.
            const std::string commands = vqtest::ReadWholeFile(Path("commands.log"));
            if (!knownCa) {
                EXPECT_FALSE(mailer.IsReady());
                // The certificate must be judged before the login starts: a server that cannot
                // prove who it is gets no AUTH command, and so nothing made from the password.
                EXPECT_EQ(commands.find("AUTH"), std::string::npos) << commands;
                EXPECT_EQ(mailer.Send("anna@example.com", "", "Order", "Text", "", false, ""), -10);
                continue;
            }
            ASSERT_TRUE(mailer.IsReady()) << RunLog();
            EXPECT_NE(commands.find("AUTH"), std::string::npos) << commands;
            EXPECT_EQ(mailer.Send("anna@example.com", "", "Order", "Text", File("note.txt", "n"), false, ""),
                      0)
                << RunLog();
            EXPECT_TRUE(fs::exists(Path("mail/1.eml")));
        }
    }
    ExpectNoPasswordAnywhere();
}

TEST_F(MailerSmtpTest, WithoutAWorkingTlsBindingNothingIsConnected) {
    auto server = vqtest::StartSmtpServer(Options());
    struct Row {
        const char* name;
        const char* ssl;
        const char* crypto;
    };
    // A missing file, and files that load but are not OpenSSL: neither may fall back to clear text.
    const Row rows[] = {
        {"missing", "libssl-missing.so.3", "libcrypto-missing.so.3"},
        {"not OpenSSL", "libz.so.1", "libz.so.1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The names hold for the whole process, not for one mailer. The loop uses EXPECT, which
        // carries on after a failure, so the usual names below are put back in any case; an ASSERT
        // could leave the test before that.
        SetOpenSSLLibraryNames(row.ssl, row.crypto);
        // The last argument asks for SSL. With no usable library the mailer must stay unready
        // rather than connect in clear text, which the empty command log proves.
        CMailer mailer("", 1, "127.0.0.1", server->Port(), "Shop", "shop@example.com", "shop",
                       kMailerPassword, RegKeyUtilities, -1, true);
        EXPECT_FALSE(mailer.IsReady());
        EXPECT_EQ(mailer.Send("anna@example.com", "", "Hello", "", "", false, ""), -10);
    }
    SetOpenSSLLibraryNames("libssl.so.3", "libcrypto.so.3");
    EXPECT_EQ(vqtest::ReadWholeFile(Path("commands.log")), "") << "no connection was made";
}

// The login goes through and the recipient is refused during the send, so the code is -5 and not
// the -10 of a mailer that is not ready.
TEST_F(MailerSmtpTest, ARefusedRecipientGivesTheServersReply) {
    auto options = Options("");
    options.refusedRecipients = {"eve@example.com"};
    auto server = vqtest::StartSmtpServer(options);
    CMailer mailer("", 1, "127.0.0.1", server->Port(), "Shop", "shop@example.com", "", "", RegKeyUtilities,
                   -1, false);
    ASSERT_TRUE(mailer.IsReady());
    EXPECT_EQ(mailer.Send("eve@example.com", "", "Hello", "", "", false, ""), -5);
    // The refusal that started the failure, not the DATA refused after it.
    const std::string line =
        "Can't send message: the mail server 127.0.0.1:" + std::to_string(server->Port()) +
        " refused the message: 550 5.1.1 No such user here";
    EXPECT_EQ(CountLogged(line), 1) << RunLog();
    // GetFailureReason gives the same words without the leading "Can't send message: ", which
    // belongs to the log line.
    EXPECT_EQ(mailer.GetFailureReason(), line.substr(line.find("the mail server")));
    EXPECT_EQ(SendLog(), "2026/12/12-09:08.07 Sent Hello-" + line + " to eve@example.com. Error(-5)\r\n");
    EXPECT_TRUE(vqtest::ListTree(Path("mail")).empty());
}

} // namespace

namespace {

// The values of one header field, one per message, from messages in wire or local form.
std::vector<std::string> HeaderValues(const std::string& text, const std::string& field) {
    std::vector<std::string> values;
    // The field must start a line, so "Date" is not found in the middle of another header, and the
    // value stops before CR or LF, which suits both forms. The name goes into the pattern as it
    // is, so it must not contain characters special to a regular expression.
    const std::regex line("(^|\n)" + field + ": ([^\r\n]*)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it)
        values.push_back((*it)[2].str());
    return values;
}

TEST_F(MailerSmtpTest, EveryMessageCarriesItsOwnMessageIdMimeVersionAndDateByEitherRoad) {
    auto server = vqtest::StartSmtpServer(Options(""));
    {
        CMailer mailer("", 1, "127.0.0.1", server->Port(), "Shop", "shop@example.com", "", "",
                       RegKeyUtilities, -1, false);
        // Two messages over one connection, one plain and one HTML, show that the headers are made
        // per message and not per mailer.
        ASSERT_EQ(mailer.Send("anna@example.com", "", "One", "Text", "", false, ""), 0) << RunLog();
        ASSERT_EQ(mailer.Send("anna@example.com", "", "Two", "<html>Text</html>", "", false, ""), 0)
            << RunLog();
    }
    for (int n = 0; n < 2; ++n)
        ASSERT_EQ(MapiMailer()->Send("anna@example.com", "", "Local", "Text", "", false, ""), 0) << RunLog();
    const std::pair<std::string, std::string> roads[] = {
        {"SMTP", vqtest::ReadWholeFile(Path("mail/1.eml")) + vqtest::ReadWholeFile(Path("mail/2.eml"))},
        {"sendmail", vqtest::ReadWholeFile(Path("sendmail.stdin"))},
    };
    for (const auto& [road, text] : roads) {
        SCOPED_TRACE(road);
        const std::vector<std::string> ids = HeaderValues(text, "Message-ID");
        ASSERT_EQ(ids.size(), 2u) << text;
        EXPECT_NE(ids[0], ids[1]);
        // SMTP message ids end in the domain of the sender address. MapiMailer is given no sender
        // address, so for that road only the @ is asked for.
        const std::string domain = road == "SMTP" ? "@example.com>" : "@";
        for (const std::string& id : ids)
            EXPECT_TRUE(id.starts_with("<") && id.find(domain) != std::string::npos && id.ends_with(">"))
                << id;
        EXPECT_EQ(HeaderValues(text, "MIME-Version"), (std::vector<std::string>{"1.0", "1.0"})) << text;
        EXPECT_EQ(HeaderValues(text, "Date").size(), 2u) << text;
    }
}

TEST_F(MailerSmtpTest, EveryBodyLineFitsSmtpAndTheTextArrivesAsWrittenByEitherRoad) {
    // With the word before it and the quotes this line has 1110 bytes, so it cannot be sent as it
    // stands and has to be encoded to arrive unbroken.
    auto server = vqtest::StartSmtpServer(Options(""));
    // The server refuses a line over 998 bytes ("500 Line too long"), as real servers do.
    const std::string longLine = "Started \"" + std::string(1100, 'x') + "\"";
    struct Body {
        std::string text;
        std::string arrives;
    };
    // The equals sign is the escape character of quoted-printable, so the first body would come
    // out changed if it were marked as encoded without being encoded.
    const Body bodies[] = {
        {"Price=3 pounds\r\nsecond line", "Price=3 pounds\nsecond line"},
        {longLine + "\r\nRun completed successfully", longLine + "\nRun completed successfully"},
    };
    int mailNumber = 0;
    for (const Body& body : bodies) {
        SCOPED_TRACE(body.text.substr(0, 20));
        {
            CMailer mailer("", 1, "127.0.0.1", server->Port(), "Shop", "shop@example.com", "", "",
                           RegKeyUtilities, -1, false);
            ASSERT_EQ(mailer.Send("anna@example.com", "", "Results", body.text.c_str(), "", false, ""), 0)
                << RunLog();
        }
        fs::remove(Path("sendmail.stdin"));
        ASSERT_EQ(MapiMailer()->Send("anna@example.com", "", "Results", body.text.c_str(), "", false, ""), 0);
        const std::string files[] = {Path("mail/" + std::to_string(++mailNumber) + ".eml"),
                                     Path("sendmail.stdin")};
        for (const std::string& file : files) {
            SCOPED_TRACE(file);
            // Line ends as each road keeps them.
            const std::string summary = std::regex_replace(Summary(file), std::regex("\r\n"), "\n");
            EXPECT_EQ(summary, "Results\nanna@example.com\nNone\n-\ntext/plain|None\n" + body.arrives);
            std::istringstream lines(vqtest::ReadWholeFile(file));
            // getline drops the LF but keeps the CR of the SMTP form, so the limit is the 998
            // bytes of the line plus one.
            for (std::string line; std::getline(lines, line);)
                EXPECT_LE(line.size(), 999u) << line.substr(0, 40);
        }
    }
}

// A text sent from a file, a buffer at a time, reaches the reader exactly as the same text sent
// whole: line ends, dots at a line's start, lines past SMTP's limit, buffers' edges.
TEST_F(MailerSmtpTest, ATextSentFromAFileArrivesAsTheSameTextSentWhole) {
    auto server = vqtest::StartSmtpServer(Options(""));
    std::string many;
    // Every seventh line begins with a dot, which SMTP requires to be doubled on the wire. At over
    // 200000 bytes the text is large enough for such lines and line ends to fall on the edges of
    // the buffers.
    for (int i = 0; many.size() < 200000; ++i)
        many += (i % 7 == 0 ? ".dotted " : "line ") + std::to_string(i) + "\r\n";
    struct Body {
        const char* what;
        std::string text;
    };
    const Body bodies[] = {
        {"dots", ".first\r\nmiddle\r\n..two dots\r\n.\r\nlast"},
        {"line ends of every kind", "one\rtwo\nthree\r\n\r\nfour\r\n"},
        {"a line past the limit", "Started \"" + std::string(1100, 'x') + "\"\r\n.after=it\r\n"},
        {"many buffers", many},
        {"empty", ""},
    };
    const std::string file = Path("text.txt");
    // Stands at the front of the file and is skipped by passing its length as the starting offset.
    // If the offset were ignored, this line would turn up in the mail.
    const std::string head = "header lines the mail leaves out\r\n\r\n";
    // Cuts the mail at the first blank line, since the headers differ in their Message-ID anyway,
    // and puts the kind of encoding in front so that it is compared as well. When the encoding
    // header is absent, find gives npos, which is larger than any position, so the result says
    // plain.
    auto bodyOf = [](const std::string& mail) {
        const size_t end = mail.find("\r\n\r\n");
        const size_t type = mail.find("Content-Transfer-Encoding");
        return std::string(type < end ? "quoted-printable|" : "plain|") + mail.substr(end + 4);
    };
    int mailNumber = 0;
    for (const Body& body : bodies) {
        SCOPED_TRACE(body.what);
        vqtest::WriteWholeFile(file, head + body.text);
        {
            CMailer mailer("", 1, "127.0.0.1", server->Port(), "Shop", "shop@example.com", "", "",
                           RegKeyUtilities, -1, false);
            ASSERT_EQ(mailer.Send("anna@example.com", "", "Results", body.text.c_str(), "", false, ""), 0)
                << RunLog();
            ASSERT_EQ(mailer.SendTextFile("anna@example.com", "Results", file.c_str(),
                                          static_cast<long long>(head.size())),
                      0)
                << RunLog();
        }
        // Each body makes two mails in the order sent above, the whole text first: numbers 1 and 2
        // for the first body, 3 and 4 for the second.
        const std::string whole =
            vqtest::ReadWholeFile(Path("mail/" + std::to_string(++mailNumber) + ".eml"));
        const std::string streamed =
            vqtest::ReadWholeFile(Path("mail/" + std::to_string(++mailNumber) + ".eml"));
        EXPECT_EQ(bodyOf(streamed), bodyOf(whole));

        fs::remove(Path("sendmail.stdin"));
        ASSERT_EQ(MapiMailer()->Send("anna@example.com", "", "Results", body.text.c_str(), "", false, ""), 0);
        const std::string mapiWhole = Summary(Path("sendmail.stdin"));
        fs::remove(Path("sendmail.stdin"));
        ASSERT_EQ(MapiMailer()->SendTextFile("anna@example.com", "Results", file.c_str(),
                                             static_cast<long long>(head.size())),
                  0);
        // On this road the decoded texts are compared, not the raw bytes, so a different encoding
        // would pass as long as the reader sees the same text.
        EXPECT_EQ(Summary(Path("sendmail.stdin")), mapiWhole);
    }
    CMailer mailer("", 1, "127.0.0.1", server->Port(), "Shop", "shop@example.com", "", "", RegKeyUtilities,
                   -1, false);
    // A file that cannot be opened fails the send with its own code, even though the connection is
    // ready.
    EXPECT_EQ(mailer.SendTextFile("anna@example.com", "Results", Path("missing.txt").c_str(), 0),
              CMailer::kCannotSend);
}

// Whatever keeps the mail from going, the send ends within the time-out (one second here) and
// the run log has one line saying why in our words; the SMTP client's warnings, one per try,
// reach only the program log file.
TEST_F(MailerSmtpTest, AFailedSendIsOneLineInOurWordsWithinTheTimeOut) {
    vqtest::TestCertificateAuthority unknown(Temp(), "unknown");
    const auto certificate = unknown.IssueServer("bad", {"IP:127.0.0.1"});
    // Each reply comes just before the one-second wait would give up: only the deadline of the
    // whole conversation ends it.
    std::string script;
    // Each reply is held back for 0.7 seconds, under the one-second limit, but two of them already
    // make 1.4. After "354 go" the script takes in the message data, and after the others one
    // command. The doubled backslashes leave the line end as an escape for the script's reader,
    // while the final newline ends the script line.
    for (const char* reply : {"220 hi", "250 ok", "250 ok", "250 ok", "354 go", "250 queued", "221 bye"})
        script +=
            std::string("P 0.7\nS ") + reply + "\\r\\n\n" + (std::string(reply) == "354 go" ? "D\n" : "R\n");
    vqtest::WriteWholeFile(Path("stalling.txt"), script);
    using Server = std::unique_ptr<vqtest::LoopbackServer>;
    struct Row {
        const char* name;
        // Started inside the loop, so just one row's server runs at a time.
        std::function<Server()> start; // nullptr: nothing listens
        const char* user;
        bool ssl;
        const char* reason; // how the line starts after "Can't send message: ", %d the port
    };
    const Row rows[] = {
        {"nothing listens", nullptr, "", false,
         "the connection to the mail server 127.0.0.1:%d was refused"},
        {"silent",
         [&] {
             auto options = Options("");
             options.mode = "silent";
             return vqtest::StartSmtpServer(options);
         },
         "", false, "the connection to the mail server 127.0.0.1:%d timed out"},
        {"answers each command just in time",
         [&] { return vqtest::StartScriptedSmtpServer(Path("stalling.txt"), Path("stalling.log")); }, "",
         false, "the connection to the mail server 127.0.0.1:%d timed out"},
        {"refuses every login",
         [&] {
             return std::make_unique<vqtest::LoopbackServer>(
                 "refusing_smtp.py",
                 std::vector<std::string>{"--command-log", Path("refused.log"), "--refuse-helo"});
         },
         "shop", false, "the login to the mail server 127.0.0.1:%d was refused"},
        {"certificate from an unknown CA",
         [&] {
             auto options = Options();
             options.mode = "implicit";
             options.certificate = certificate.certificate;
             options.key = certificate.key;
             return vqtest::StartSmtpServer(options);
         },
         "shop", true, "the certificate of the mail server 127.0.0.1:%d was refused: "},
        {"refuses service",
         [&] {
             auto options = Options("");
             options.mode = "greet554";
             return vqtest::StartSmtpServer(options);
         },
         "", false,
         "the mail server 127.0.0.1:%d refused the session: 554 5.3.2 No service here"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The counts further down are per row, so lines from the row before must go first.
        list.ResetContent();
        Server server = row.start ? row.start() : Server();
        // A server started and stopped again leaves a port nobody listens on.
        const int port = server ? server->Port() : vqtest::StartSmtpServer(Options(""))->Port();
        // Real time is needed here, as the fixture's clock stands still. It starts before
        // construction because connecting and logging in are part of the limit.
        const auto started = std::chrono::steady_clock::now();
        int result = 0;
        CString reason;
        {
            CMailer mailer("", 1, "127.0.0.1", port, "Shop", "shop@example.com", row.user, kMailerPassword,
                           RegKeyUtilities, -1, row.ssl);
            result = mailer.Send("anna@example.com", "", "Results", "Text", "", false, "");
            // Copied out while the mailer still exists. The block then ends before the time is
            // taken, so closing the connection counts toward the limit as well.
            reason = mailer.GetFailureReason();
        }
        const auto took = std::chrono::steady_clock::now() - started;
        EXPECT_NE(result, 0);
        CString expected;
        expected.Format(row.reason, port);
        // Only the beginning is compared, because the reason for a refused certificate goes on
        // with details after the colon.
        EXPECT_TRUE(reason.str().starts_with(expected.str())) << reason;
        EXPECT_EQ(CountLogged("Can't send message: " + expected.str()), 1) << RunLog();
        // Together with the count above this shows that the expected line is there once and that
        // no second failure line with other words stands beside it.
        EXPECT_EQ(CountLogged("Can't send message"), 1) << RunLog();
        EXPECT_EQ(CountLogged("Warning"), 0) << RunLog();
        // One second of time-out and one of slack. The server that answers just in time would need
        // 4.9 seconds for its seven replies if each wait were timed by itself.
        EXPECT_LT(took, std::chrono::milliseconds(2000));
    }
    // The warnings kept out of the run log must still be found here, which shows that they were
    // sent elsewhere and not dropped.
    EXPECT_NE(vqtest::ReadWholeFile(ProgramFolder() + "/QuarlLog.txt").find("Warning: "), std::string::npos);
    EXPECT_TRUE(vqtest::ListTree(Path("mail")).empty());
    ExpectNoPasswordAnywhere();
}

} // namespace
