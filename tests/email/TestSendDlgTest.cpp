/*
 * Drives the two test-send windows against an SMTP server on the loopback address and checks what
 * reaches the mail folder, the registry, the log file and the list in the window. Each test sets a
 * modal hook before DoModal; the hook plays the user, fills in the address, clicks the buttons and
 * copies the list lines while the window still exists. The checks after DoModal work on those
 * copies and on the files the server wrote. The fixture supplies the installed mail service, the
 * list attached to g_Log and the scripted message boxes.
 */
#include "Common/Ui/TestSendDlg.h"
#include "Common/Settings/EmailSetup.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/MemoryListBox.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Ui/EmailDialogIds.h"
#include "Common/Ui/LocalTestSendDlg.h"
#include "Platform/Ui/QtText.h"
#include "email/lib/MailerSendService.h"
#include "email/lib/SmtpCoding.h"
#include "support/LoopbackServer.h"
#include "support/RunListRows.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/UiTestSupport.h"
#include "support/SmtpSetup.h"

#include <QAbstractButton>
#include <QListWidget>

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>

#include <QFontMetrics>
#include <QListWidget>

namespace fs = std::filesystem;

namespace {

// The server's options, the client's login and the search in ExpectNoPassword share this one
// constant, so the search looks for the password really in use.
constexpr const char* kTestSendPassword = "Tr0ub4dor&3";

using vqtest::Click;

// Queued events are handled first, so rows still waiting in the event queue are in the list before
// it is read. The cast is unchecked: the control with this id must be a QListWidget.
std::vector<std::string> ListLines(CWnd& window) {
    vqtest::ProcessPendingEvents();
    return vqtest::RunListRows(static_cast<QListWidget*>(window.GetDlgItem(IDC_TEST_LOG)->GetWidget()));
}

// Every row ends with a line break, so a search text without one can only match inside a single
// row.
std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// The default 99 is a value no test expects, so a missing entry fails the comparison instead of
// passing for a stored 0.
DWORD StoredConnectionType() {
    return CRegistryKey().ReadDword(RegKeyUtilities, "", "EmailConnectionType", 99);
}

class TestSendDlgTest : public vqtest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        scripted.emplace();
        SetStorefrontVersion(30, true);
        // The first test looks for the refused login in the program's log file, so logging to it
        // has to be on.
        CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\Log", "Log to file", 1);
        CRegistryKey().WriteString(RegKeyUtilities, CEmailSetup::kSubkey, "LogFile",
                                   Path("EmailLog.txt").c_str());
        CRegistryKey().WriteDword(RegKeyUtilities, CEmailSetup::kSubkey, "SMTPTimeout", 2);
        // Counting this list later shows whether lines went to the run log's list or stayed in the
        // dialog's own.
        g_Log.SetListBox(&schedulerList);
        fs::create_directories(Path("mail"));
        // The installed service is a member of the fixture, so the previous one is kept and must
        // be put back before the fixture is destroyed.
        m_previous = CMailSendService::Install(&service);
    }
    void TearDown() override {
        scripted.reset();
        CMailSendService::Install(m_previous);
        UiTest::TearDown();
    }
    // An empty mechanism list sets no restriction. Received messages land in the "mail" folder,
    // where the tests read them as 1.eml and 1.env.
    vqtest::SmtpServerOptions Options(std::vector<std::string> mechanisms = {}) {
        vqtest::SmtpServerOptions options;
        options.user = "shop";
        options.password = kTestSendPassword;
        options.mailFolder = Path("mail");
        options.onlyMechanisms = std::move(mechanisms);
        return options;
    }
    // Neither the password nor its base64 forms may show anywhere the user or a log can read.
    void ExpectNoPassword(const std::string& text) {
        // The forms are the bare password, its base64 as AUTH LOGIN sends it, and the base64 of
        // NUL, user, NUL, password as AUTH PLAIN sends it. The length 6 is given because the
        // literal starts with a NUL, at which the plain string constructor would stop.
        for (const std::string& secret :
             {std::string(kTestSendPassword), EncodeBase64Text(kTestSendPassword).str(),
              EncodeBase64Text(std::string("\0shop\0", 6) + kTestSendPassword).str()})
            EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    }

    CMemoryListBox schedulerList;
    CMailerSendService service;
    // Made after the window services, which install the real boxes.
    std::optional<vqtest::ScriptedMessageBoxes> scripted;
    const std::vector<vqtest::ShownMessageBox>& Boxes() const { return scripted->Shown(); }

private:
    CMailSendService* m_previous = nullptr;
};

// Each row begins with 1 as the stored connection type and expects the login that worked to
// replace it. With every login on offer the first try connects and 3 is stored; with LOGIN only,
// PLAIN is refused first and 2 is stored.
TEST_F(TestSendDlgTest, AnAutomaticTestStartsFromPlainAndKeepsTheLoginThatConnected) {
    if (!vqtest::LoopbackServer::SmtpAvailable())
        GTEST_SKIP() << "aiosmtpd is not installed";
    struct Row {
        const char* name;
        std::vector<std::string> mechanisms;
        DWORD stored;      // "EmailConnectionType" after the test
        bool plainRefused; // the first login, PLAIN, was refused
    };
    const Row rows[] = {
        {"a server with every login", {}, 3, false},
        {"a server offering LOGIN only", {"LOGIN"}, 2, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The check below reads mail/1.eml, so a message left by the previous row must not be
        // there to stand in for one that was never sent.
        fs::remove_all(Path("mail"));
        fs::create_directories(Path("mail"));
        // The log file keeps growing over the rows. Its size at this point lets substr pick out
        // what this row added, so a refusal logged for one row is not counted for another.
        const size_t fileLogBefore = vqtest::ReadWholeFile(ProgramFolder() + "/QuarlLog.txt").size();
        auto server = vqtest::StartSmtpServer(Options(row.mechanisms));
        // Learned earlier: an automatic test must not start from it.
        CRegistryKey().WriteDword(RegKeyUtilities, "", "EmailConnectionType", 1);
        CTestSendDlg dialog(1, "127.0.0.1", server->Port(), "Quarrow Shop", "shop@example.com", "shop",
                            kTestSendPassword, -1, FALSE);
        std::vector<std::string> lines;
        // The hook has to be in place before DoModal, which does not return until the window is
        // closed. The lines are copied before IDCANCEL because the list belongs to the window.
        CWnd::SetModalHook([&](CWnd& window) {
            window.SetDlgItemText(IDC_TEST_ADDRESS, "anna@example.com");
            window.CheckDlgButton(IDC_TEST_AS_HTML, BST_CHECKED);
            Click(window, IDOK);
            lines = ListLines(window);
            Click(window, IDCANCEL);
        });
        dialog.DoModal();
        std::string mail = vqtest::ReadWholeFile(Path("mail/1.eml"));
        EXPECT_NE(mail.find("Subject: Test Message"), std::string::npos) << Joined(lines);
        EXPECT_NE(mail.find("<html><head><title>Test email</title>"), std::string::npos) << mail;
        EXPECT_NE(mail.find("text/html"), std::string::npos);
        EXPECT_NE(Joined(lines).find("Creating (SMTP) email message"), std::string::npos) << Joined(lines);
        EXPECT_EQ(StoredConnectionType(), row.stored);
        // The refused try is a warning of the program log file; the list shows how the send ended.
        const std::string fileLog =
            vqtest::ReadWholeFile(ProgramFolder() + "/QuarlLog.txt").substr(fileLogBefore);
        // Both sides are bools, so the row with every login also proves that no refusal was
        // logged.
        EXPECT_EQ(fileLog.find("Unexpected AUTH PLAIN response") != std::string::npos, row.plainRefused)
            << "the test starts from PLAIN, not from the method learned earlier";
        EXPECT_EQ(Joined(lines).find("Warning"), std::string::npos) << Joined(lines);
        ExpectNoPassword(Joined(lines));
    }
    EXPECT_EQ(CRegistryKey().ReadString(RegKeyUtilities, CEmailSetup::kSubkey, "TestSend", ""),
              "anna@example.com");
    // SetUp attached this list to g_Log, so a count of 0 after two sends means the dialog led the
    // log lines elsewhere while it was open.
    EXPECT_EQ(schedulerList.GetCount(), 0) << "the test's lines stay in its own list";
    EXPECT_TRUE(Boxes().empty());
    ExpectNoPassword(vqtest::ReadWholeFile(ProgramFolder() + "/QuarlLog.txt"));
    // With the dialogs closed, one more log line must raise the count from 0 to 1.
    g_Log.AddLine("next run line");
    EXPECT_EQ(schedulerList.GetCount(), 1) << "the scheduler's list gets the run log back";
}

TEST_F(TestSendDlgTest, AFailedTestLeavesItsLinesAndTriesAgainOnTheNextSend) {
    if (!vqtest::LoopbackServer::SmtpAvailable())
        GTEST_SKIP() << "aiosmtpd is not installed";
    int port = 0;
    {
        // The server is started only to obtain a port number and is gone at the end of the block,
        // so the connection is refused at once instead of running into the time-out.
        auto gone = vqtest::StartSmtpServer(Options());
        port = gone->Port();
    } // nothing listens there any more
    CTestSendDlg dialog(1, "127.0.0.1", port, "Quarrow Shop", "shop@example.com", "", "", -1, FALSE);
    size_t afterFirst = 0, afterSecond = 0;
    CWnd::SetModalHook([&](CWnd& window) {
        window.SetDlgItemText(IDC_TEST_ADDRESS, "anna@example.com");
        Click(window, IDOK);
        afterFirst = ListLines(window).size();
        EXPECT_NE(Joined(ListLines(window))
                      .find("Can't send message: the connection to the mail server 127.0.0.1:" +
                            std::to_string(port) + " was refused"),
                  std::string::npos)
            << Joined(ListLines(window));
        // The reason is at the end of the line: the line is wrapped inside the list, not cut.
        auto* list = static_cast<QListWidget*>(window.GetDlgItem(IDC_TEST_LOG)->GetWidget());
        // This tells wrapped text from cut text. The item's height divided by the line spacing
        // gives its rows, and rows times the list's width must cover the unwrapped text. In a list
        // 300 wide, a text 700 wide needs 3 rows (900); shown in one row it would have only 300
        // and fail.
        const QFontMetrics metrics(list->font());
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem* item = list->item(i);
            const QRect shown = list->visualItemRect(item);
            const int rows = std::max(1, shown.height() / metrics.lineSpacing());
            // The item may not reach past the visible width, or its end could only be seen by
            // scrolling sideways.
            EXPECT_LE(shown.right(), list->viewport()->width()) << FromQt(item->text()).GetString();
            EXPECT_GE(rows * list->viewport()->width(), metrics.horizontalAdvance(item->text()))
                << FromQt(item->text()).GetString();
        }
        // The second send uses the same open window, and its lines are added below those of the
        // first, so the row count must grow.
        Click(window, IDOK);
        afterSecond = ListLines(window).size();
        EXPECT_EQ(dialog.GetResult(), -1) << "still open";
        Click(window, IDCANCEL);
    });
    dialog.DoModal();
    EXPECT_GT(afterFirst, 0u);
    EXPECT_GT(afterSecond, afterFirst) << "the second send tried again";
    EXPECT_TRUE(Boxes().empty()) << "failures are lines in the list";
    EXPECT_EQ(schedulerList.GetCount(), 0);
    // A 0 here was really stored, since a missing value would read as 99.
    EXPECT_EQ(StoredConnectionType(), 0u) << "automatic without a user name: no login";
}

TEST_F(TestSendDlgTest, ATemplateTestGoesOutWithTheStoredSettingsOfTheCurrentSite) {
    if (!vqtest::LoopbackServer::SmtpAvailable())
        GTEST_SKIP() << "aiosmtpd is not installed";
    auto server = vqtest::StartSmtpServer(Options());
    // The template window is given only texts, so the server, user and password have to be stored
    // before it sends.
    ASSERT_TRUE(vqtest::StoreLocalSmtpSetup(server->Port(), {.callerId = RegKeyUtilities,
                                                             .user = "shop",
                                                             .password = kTestSendPassword,
                                                             .timeoutSeconds = 0}));
    // The other window's remembered address is set to a different one. It must neither be offered
    // in this window nor be overwritten by it.
    CRegistryKey().WriteString(RegKeyUtilities, CEmailSetup::kSubkey, "TestSend", "settings@example.com");

    CLocalTestSendDlg dialog("", "Your order 17 has shipped", "Dear Anna,\r\nit is on its way.");
    std::vector<std::string> lines;
    CWnd::SetModalHook([&](CWnd& window) {
        EXPECT_EQ(window.GetDlgItemText(IDC_TEST_ADDRESS), "") << "the two windows keep their own address";
        // This click comes with an empty address and must end in a message box without sending;
        // the message from the second click is therefore the first the server gets, 1.eml.
        Click(window, IDOK);
        window.SetDlgItemText(IDC_TEST_ADDRESS, "anna@example.com");
        Click(window, IDOK);
        lines = ListLines(window);
        Click(window, IDCANCEL);
    });
    dialog.DoModal();
    ASSERT_EQ(Boxes().size(), 1u) << "an empty address is refused first";
    std::string mail = vqtest::ReadWholeFile(Path("mail/1.eml"));
    EXPECT_NE(mail.find("Subject: Your order 17 has shipped"), std::string::npos) << Joined(lines);
    EXPECT_NE(mail.find("it is on its way."), std::string::npos);
    // The sender is checked in the envelope file, and the dialog was not given this address, so it
    // comes from the settings.
    EXPECT_NE(vqtest::ReadWholeFile(Path("mail/1.env")).find("MAIL FROM:shop@example.com"),
              std::string::npos);
    // Each window remembers its last address under a key of its own: this one with the email
    // templates, the other with the email setup.
    EXPECT_EQ(CRegistryKey().ReadString(RegKeyOrderProcessing, "\\Email Templates", "TestSend", ""),
              "anna@example.com");
    EXPECT_EQ(CRegistryKey().ReadString(RegKeyUtilities, CEmailSetup::kSubkey, "TestSend", ""),
              "settings@example.com");
    ExpectNoPassword(Joined(lines));
    EXPECT_EQ(schedulerList.GetCount(), 0);
}

} // namespace
