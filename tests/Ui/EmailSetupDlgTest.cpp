/*
 * Drives the e-mail setup and test-send windows through their controls and checks the stored
 * values, the recorded send requests and the message boxes. Each test fills the store, builds a
 * dialog, sets a modal hook and calls DoModal; the hook plays the user while the window is open
 * and has to close it, or DoModal would not return. The same hook also gets windows opened from
 * inside the first one, so it tells them apart by title or type. Mail goes to a recording service
 * that the fixture installs and takes out again. Results noted inside a hook are mostly checked
 * after DoModal returns.
 */
#include "Common/Ui/EmailSetupDlg.h"
#include "Common/Database/DBAccess.h"
#include "Common/Helpers/TextScrambler.h"
#include "Common/Settings/EmailSetup.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/MailSendService.h"
#include "Common/Settings/MemoryListBox.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Sites/Sites.h"
#include "Common/Ui/EmailDialogIds.h"
#include "Common/Ui/SelectProgramDlg.h"
#include "Common/Ui/TestSendDlg.h"
#include "Platform/Ui/FileDialog.h"
#include "Platform/Ui/QtText.h"
#include "support/FakeClock.h"
#include "support/RunListRows.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/UiTestSupport.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>

namespace {

using vqtest::Click;

// The control must exist in the window, because the result of GetDlgItem is used without a check.
// Qt also reports a widget as disabled when one of its parents is.
bool Enabled(CWnd& window, int id) {
    return window.GetDlgItem(id)->GetWidget()->isEnabled();
}

// Asks isHidden rather than isVisible: Qt calls a widget invisible when a parent is not on screen,
// while isHidden looks at the widget's own state. The answer therefore does not depend on whether
// the dialog itself has been shown.
bool Shown(CWnd& window, int id) {
    return !window.GetDlgItem(id)->GetWidget()->isHidden();
}

bool Checked(CWnd& window, int id) {
    return window.IsDlgButtonChecked(id) == BST_CHECKED;
}

// The cast is unchecked, so the id has to belong to a combo box.
QComboBox* Combo(CWnd& window, int id) {
    return static_cast<QComboBox*>(window.GetDlgItem(id)->GetWidget());
}

// As the user picks an entry: the program's own selection sends no notice.
void Pick(CWnd& window, int id, int index) {
    QComboBox* combo = Combo(window, id);
    combo->setCurrentIndex(index);
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so it is emitted by
    // hand. The index is set first so that a handler reading the combo finds the new entry.
    emit combo->activated(index);
}

// The fallback text separates a value that was never written from one written as an empty string.
CString Stored(const char* name) {
    return CRegistryKey().ReadString(RegKeyUtilities, CEmailSetup::kSubkey, name, "<missing>");
}
// 0xDEAD plays the same part for numbers: a test that expects it expects that nothing was written.
DWORD StoredDword(const char* name) {
    return CRegistryKey().ReadDword(RegKeyUtilities, CEmailSetup::kSubkey, name, 0xDEAD);
}
void Store(const char* name, const CString& text) {
    CRegistryKey().WriteString(RegKeyUtilities, CEmailSetup::kSubkey, name, text);
}
// Numbers land here and string literals in the overload above, since a pointer does not convert to
// an integer.
void Store(const char* name, DWORD value) {
    CRegistryKey().WriteDword(RegKeyUtilities, CEmailSetup::kSubkey, name, value);
}

// Keeps what the windows ask to send instead of sending it.
class RecordingSendService : public CMailSendService {
public:
    // Records the request and logs a line before it may throw, so a failing send still leaves one
    // request and one log line for the tests to find.
    int Send(const MailSendRequest& request) override {
        requests.push_back(request);
        g_Log.AddLine("Sending through the test service");
        if (fail)
            throw std::runtime_error("no mail today");
        return 0;
    }
    std::vector<MailSendRequest> requests;
    // Keeps its value between sends, so a loop over several cases sets it for each one.
    bool fail = false;
};

class EmailSetupDlgTest : public vqtest::UiTest {
protected:
    // The base class goes first because it installs the real message boxes, which the scripted
    // ones then replace. Install hands back the service that was there before, kept for TearDown.
    void SetUp() override {
        UiTest::SetUp();
        scripted.emplace();
        SetStorefrontVersion(30, true);
        m_previousService = CMailSendService::Install(&service);
    }
    // Undoes SetUp in reverse. The old service has to be back before the fixture dies, because the
    // installed one is a member of the fixture and the pointer to it would dangle.
    void TearDown() override {
        scripted.reset();
        CMailSendService::Install(m_previousService);
        UiTest::TearDown();
    }
    static void AddStorefrontSites(std::initializer_list<const char*> sites) {
        for (const char* site : sites)
            CRegistryKey().WriteString(RegKeyStorefront, CString("\\Sites\\") + site, "Folder", site);
    }
    // A complete SMTP setup typed into the window.
    static void TypeSmtpSetup(CWnd& window) {
        // SMTP is chosen first, since the server field is disabled under MAPI. The login fields
        // are left alone, so a test that needs them switches them on itself.
        Click(window, IDC_MAIL_SEND_SMTP);
        window.SetDlgItemText(IDC_MAIL_SERVER, "mail.example.com");
        window.SetDlgItemText(IDC_MAIL_PORT, "587");
        window.SetDlgItemText(IDC_MAIL_SENDER_NAME, "Quarrow Shop");
        window.SetDlgItemText(IDC_MAIL_REPLY_ADDRESS, "shop@example.com");
    }

    RecordingSendService service;
    // Made after the window services, which install the real boxes.
    std::optional<vqtest::ScriptedMessageBoxes> scripted;
    // Valid only between SetUp and TearDown, as it reads through the optional that TearDown
    // empties.
    const std::vector<vqtest::ShownMessageBox>& Boxes() const { return scripted->Shown(); }

private:
    CMailSendService* m_previousService = nullptr;
};

TEST_F(EmailSetupDlgTest, OkChecksOnlySmtpSettingsAndWritesNothingUntilTheyPass) {
    struct Row {
        const char* name;
        bool smtp;
        // Runs after the connection is chosen and, for SMTP, after the complete setup is typed, so
        // each row spoils one thing in a form that would otherwise pass.
        std::function<void(CWnd&)> type;
        const char* message; // the box OK shows, "*" for the field exchange's own; null: saved
    };
    // The order matters at both ends. Rows that save leave their values for the next dialog to
    // load, so the row with empty SMTP fields comes first, and the check after the loop reads the
    // port saved by the last row. The port rows mark the limits: 0 and 40000 pass, -1 gets the
    // dialog's own message, and 65536 or text is stopped by the field exchange.
    const Row rows[] = {
        {"MAPI with every SMTP field empty", false, [](CWnd&) {}, nullptr},
        {"complete SMTP", true, [](CWnd&) {}, nullptr},
        {"no sender name", true, [](CWnd& w) { w.SetDlgItemText(IDC_MAIL_SENDER_NAME, ""); },
         "You must enter a name of the sender. For example, Jo Bloggs"},
        {"no reply address", true, [](CWnd& w) { w.SetDlgItemText(IDC_MAIL_REPLY_ADDRESS, ""); },
         "You must enter a reply address. For example, sales@yourshop.example.com"},
        {"no server", true, [](CWnd& w) { w.SetDlgItemText(IDC_MAIL_SERVER, ""); },
         "You must enter a host name"},
        {"port 0", true, [](CWnd& w) { w.SetDlgItemText(IDC_MAIL_PORT, "0"); }, nullptr},
        {"negative port", true, [](CWnd& w) { w.SetDlgItemText(IDC_MAIL_PORT, "-1"); },
         "Invalid port number. The default value is 25"},
        {"port text", true, [](CWnd& w) { w.SetDlgItemText(IDC_MAIL_PORT, "smtp"); }, "*"},
        {"port above 32767", true, [](CWnd& w) { w.SetDlgItemText(IDC_MAIL_PORT, "40000"); }, nullptr},
        {"port beyond 65535", true, [](CWnd& w) { w.SetDlgItemText(IDC_MAIL_PORT, "65536"); }, "*"},
        {"login without a password", true,
         [](CWnd& w) {
             // Switches the login on and gives only the name; the password stays empty because no
             // row types one.
             Click(w, IDC_MAIL_NEED_USER_NAME);
             w.SetDlgItemText(IDC_MAIL_USER_NAME, "shop");
         },
         "You must enter a user name and password"},
        {"MAPI with a bad port", false, [](CWnd& w) { w.SetDlgItemText(IDC_MAIL_PORT, "-5"); }, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A recorder per row, so the box count starts at zero instead of adding up over the table.
        vqtest::ScriptedMessageBoxes rowBoxes;
        Store("EMailType", 7); // a marker: any save overwrites it
        CEmailSetupDlg dialog(RegKeyUtilities, "", false);
        bool stayedOpen = false;
        CWnd::SetModalHook([&](CWnd& window) {
            if (row.smtp)
                TypeSmtpSetup(window);
            else
                Click(window, IDC_MAIL_SEND_MAPI);
            row.type(window);
            Click(window, IDOK);
            // A result of -1 means that nothing has ended the dialog yet. It has to be read before
            // Cancel is clicked, which would replace it.
            stayedOpen = dialog.GetResult() == -1;
            if (stayedOpen)
                Click(window, IDCANCEL);
        });
        INT_PTR result = dialog.DoModal();
        if (row.message) {
            EXPECT_EQ(result, IDCANCEL);
            EXPECT_TRUE(stayedOpen);
            ASSERT_EQ(rowBoxes.Shown().size(), 1u);
            // For the field exchange's own messages only the number of boxes is checked, not their
            // wording.
            if (CString(row.message) != "*") {
                EXPECT_EQ(rowBoxes.Shown()[0].text, row.message);
            }
            EXPECT_EQ(StoredDword("EMailType"), 7u) << "nothing is written";
        } else {
            EXPECT_EQ(result, IDOK);
            EXPECT_TRUE(rowBoxes.Shown().empty());
            // SMTP is stored as 1 and MAPI as 0, so the marker 7 cannot be mistaken for either.
            EXPECT_EQ(StoredDword("EMailType"), row.smtp ? 1u : 0u);
        }
    }
    // The store holds unsigned 32-bit numbers, so -5 comes back as 4294967291, hence the cast.
    EXPECT_EQ(StoredDword("SMTPPort"), static_cast<DWORD>(-5)) << "the last save: MAPI checks no port";
}

// A port above 32767 that an older save kept widened from 16 signed bits shows as the port, and
// OK keeps it as its number instead of refusing it as negative.
TEST_F(EmailSetupDlgTest, ASignWidenedStoredPortShowsAndSavesAsThePort) {
    // Saving a complete SMTP setup first lets OK pass its other checks, so only the port decides
    // the outcome.
    CEmailSetup stored(RegKeyUtilities, "", false);
    stored.m_nEmailType = CEmailSetup::kSmtp;
    stored.m_strHost = "mail.example.com";
    stored.m_strSenderName = "Quarrow Shop";
    stored.m_strReplyAddress = "shop@example.com";
    ASSERT_TRUE(stored.Save());
    // 40000 is 0x9C40. Read as 16 signed bits it is -25536, and widened to 32 bits that becomes
    // 0xFFFF9C40; the low 16 bits still hold 40000.
    Store("SMTPPort", 0xFFFF9C40u);
    CEmailSetupDlg dialog(RegKeyUtilities, "", false);
    CString shown;
    CWnd::SetModalHook([&](CWnd& window) {
        shown = window.GetDlgItemText(IDC_MAIL_PORT);
        Click(window, IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(shown, "40000");
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(StoredDword("SMTPPort"), 40000u);
}

TEST_F(EmailSetupDlgTest, AWriteTheStoreRefusesIsReportedAndOkStaysOpen) {
    // An ordinary file stands where the configuration folder should be. No folder or file can be
    // created below it, so the write has to fail.
    vqtest::WriteWholeFile(Path("not-a-folder"), "x");
    CEmailSetupDlg dialog(RegKeyUtilities, "", false);
    bool stayedOpen = false;
    CWnd::SetModalHook([&](CWnd& window) {
        TypeSmtpSetup(window);
        {
            // The inner block limits the bad folder to the OK click, so building the dialog and
            // cancelling it use the normal store.
            vqtest::ScopedEnv env;
            env.Set("XDG_CONFIG_HOME", Path("not-a-folder"));
            Click(window, IDOK);
        }
        stayedOpen = dialog.GetResult() == -1;
        Click(window, IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].text.find("the e-mail settings could not be saved"), std::string::npos)
        << Boxes()[0].text;
}

TEST_F(EmailSetupDlgTest, SwitchingTheSiteWritesTheSiteLeftAndShowsTheOneChosenWithItsTlsFlag) {
    AddStorefrontSites({"North", "South"});
    // Despite its name, 1 is the value that gives each site its own sender; with 0 the site list
    // stays hidden. Per-site values carry the site's name at the end, as in SMTPNameSouth.
    Store("SameSettings", 1);
    Store("SMTPNameSouth", "South Shop");
    Store("SMTPReplySouth", "south@example.com");
    Store("SSLSouth", 1);
    // North gets no SSL value, so its box must start unchecked although South's flag is set.
    Store("SMTPNameNorth", "North Shop");
    CEmailSetupDlg dialog(RegKeyUtilities, "", false);
    CWnd::SetModalHook([&](CWnd& window) {
        QComboBox* sites = Combo(window, IDC_MAIL_SITE_LIST);
        ASSERT_EQ(sites->count(), 2);
        EXPECT_EQ(sites->currentIndex(), 0) << "the first site is chosen";
        EXPECT_EQ(window.GetDlgItemText(IDC_MAIL_SENDER_NAME), "North Shop");
        EXPECT_FALSE(Checked(window, IDC_MAIL_SSL));

        window.SetDlgItemText(IDC_MAIL_SENDER_NAME, "North Traders");
        window.SetDlgItemText(IDC_MAIL_REPLY_ADDRESS, "north@example.com");
        window.CheckDlgButton(IDC_MAIL_SSL, BST_CHECKED);
        // The server belongs to the settings all sites share. Changing the site writes only the
        // sender, reply address and TLS flag, so this text must not reach the store.
        window.SetDlgItemText(IDC_MAIL_SERVER, "not saved");
        Pick(window, IDC_MAIL_SITE_LIST, 1);
        EXPECT_EQ(window.GetDlgItemText(IDC_MAIL_SENDER_NAME), "South Shop");
        EXPECT_EQ(window.GetDlgItemText(IDC_MAIL_REPLY_ADDRESS), "south@example.com");
        EXPECT_TRUE(Checked(window, IDC_MAIL_SSL)) << "the chosen site's own flag";

        // Both sites have had the flag set up to here. Clearing South's before going back means
        // that a checked box afterwards can only come from North's stored value, and it leaves
        // SSLSouth at 0.
        window.CheckDlgButton(IDC_MAIL_SSL, BST_UNCHECKED);
        Pick(window, IDC_MAIL_SITE_LIST, 0);
        EXPECT_EQ(window.GetDlgItemText(IDC_MAIL_SENDER_NAME), "North Traders");
        EXPECT_TRUE(Checked(window, IDC_MAIL_SSL)) << "kept when the site was left";
        Click(window, IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // Cancel does not take back what the change of site has already written.
    EXPECT_EQ(Stored("SMTPNameNorth"), "North Traders");
    EXPECT_EQ(Stored("SMTPReplyNorth"), "north@example.com");
    EXPECT_EQ(StoredDword("SSLNorth"), 1u);
    EXPECT_EQ(StoredDword("SSLSouth"), 0u);
    EXPECT_EQ(Stored("SMTPName"), "<missing>") << "the shared values are not touched";
    EXPECT_EQ(StoredDword("SSL"), 0xDEADu);
    EXPECT_EQ(Stored("SMTPHost"), "<missing>") << "cancel writes nothing more";
}

TEST_F(EmailSetupDlgTest, ControlsFollowTheFormTheConnectionAndTheSwitches) {
    AddStorefrontSites({"North", "South"});
    struct Row {
        const char* name;
        int callerId;
        bool compact;
        DWORD emailType;
        DWORD sameSettings;
        // expected
        bool radiosShown, perSiteBoxShown, getSettingsShown, getSettingsEnabled, siteListShown, serverEnabled;
    };
    // The site list appears only for caller 17 with SMTP and a sender per site. The Get settings
    // button is enabled for SMTP with a sender per site, whichever caller it is; the compact form
    // hides it yet leaves it enabled, so shown and enabled are checked separately.
    const Row rows[] = {
        {"site list, SMTP, one sender", 17, false, 1, 0, true, false, true, false, false, true},
        {"site list, SMTP, sender per site", 17, false, 1, 1, true, false, true, true, true, true},
        {"site list, MAPI", 17, false, 0, 1, false, false, true, false, false, false},
        {"given site, SMTP, sender per site", 12, false, 1, 1, true, false, true, true, false, true},
        {"compact, SMTP", 36, true, 1, 1, false, true, false, true, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Both values are in the store before the dialog is built, so they are there whenever it
        // loads them.
        Store("EMailType", row.emailType);
        Store("SameSettings", row.sameSettings);
        CEmailSetupDlg dialog(row.callerId, "South", row.compact);
        CWnd::SetModalHook([&](CWnd& window) {
            EXPECT_EQ(Shown(window, IDC_MAIL_SAME_SENDER), row.radiosShown);
            EXPECT_EQ(Shown(window, IDC_MAIL_DIFFERENT_SENDER), row.radiosShown);
            EXPECT_EQ(Shown(window, IDC_MAIL_SENDER_PER_SITE), row.perSiteBoxShown);
            EXPECT_EQ(Shown(window, IDC_MAIL_GET_SETTINGS), row.getSettingsShown);
            EXPECT_EQ(Enabled(window, IDC_MAIL_GET_SETTINGS), row.getSettingsEnabled);
            EXPECT_EQ(Shown(window, IDC_MAIL_SITE_LIST), row.siteListShown);
            EXPECT_EQ(Shown(window, IDC_MAIL_SITE_LABEL), row.siteListShown);
            EXPECT_EQ(Enabled(window, IDC_MAIL_SERVER), row.serverEnabled);
            EXPECT_EQ(Enabled(window, IDC_MAIL_SSL), row.serverEnabled);
            Click(window, IDCANCEL);
        });
        dialog.DoModal();
        if (row.callerId == 12) {
            EXPECT_EQ(dialog.m_strSite, "South") << "the given site stays current";
        }
    }

    // The switches act at once.
    Store("EMailType", 1);
    CEmailSetupDlg dialog(RegKeyUtilities, "", false);
    CWnd::SetModalHook([&](CWnd& window) {
        EXPECT_FALSE(Enabled(window, IDC_MAIL_USER_NAME));
        EXPECT_FALSE(Enabled(window, IDC_MAIL_PASSWORD));
        Click(window, IDC_MAIL_NEED_USER_NAME);
        EXPECT_TRUE(Enabled(window, IDC_MAIL_USER_NAME));
        EXPECT_TRUE(Enabled(window, IDC_MAIL_PASSWORD));
        auto* password = static_cast<QLineEdit*>(window.GetDlgItem(IDC_MAIL_PASSWORD)->GetWidget());
        EXPECT_EQ(password->echoMode(), QLineEdit::Password) << "the password is never shown";
        EXPECT_TRUE(Enabled(window, IDC_MAIL_LOG_FILE));
        // Logging starts switched on, so this click turns it off and disables the file name, the
        // per-day box and the browse button.
        Click(window, IDC_MAIL_LOG_EMAILS);
        EXPECT_FALSE(Enabled(window, IDC_MAIL_LOG_FILE));
        EXPECT_FALSE(Enabled(window, IDC_MAIL_LOG_PER_DAY));
        EXPECT_FALSE(Enabled(window, IDC_MAIL_BROWSE_LOG));
        Click(window, IDC_MAIL_SEND_MAPI);
        EXPECT_FALSE(Enabled(window, IDC_MAIL_SERVER));
        EXPECT_FALSE(Shown(window, IDC_MAIL_SAME_SENDER));
        Click(window, IDCANCEL);
    });
    dialog.DoModal();
}

TEST_F(EmailSetupDlgTest, TestSavesFirstAndHandsTheScreensValuesToTheTestWindow) {
    Store("TestSend", "last@example.com");
    CEmailSetupDlg dialog(RegKeyUtilities, "", false);
    int testWindows = 0;
    // Clicking Test opens the second window from inside this hook, which is then entered again for
    // it. The title tells the two apart, and the early return keeps the setup steps from running
    // on the test window.
    CWnd::SetModalHook([&](CWnd& window) {
        if (window.GetWindowText() == "Test Email Settings") {
            ++testWindows;
            EXPECT_EQ(window.GetDlgItemText(IDC_TEST_ADDRESS), "last@example.com");
            EXPECT_TRUE(Enabled(window, IDC_TEST_AS_HTML)) << "SMTP can send HTML";
            window.SetDlgItemText(IDC_TEST_ADDRESS, "anna@example.com");
            Click(window, IDOK);
            // A send leaves the test window open, so it needs its own Cancel before control
            // returns to the setup.
            Click(window, IDCANCEL);
            return;
        }
        TypeSmtpSetup(window);
        Click(window, IDC_MAIL_NEED_USER_NAME);
        window.SetDlgItemText(IDC_MAIL_USER_NAME, "shop");
        window.SetDlgItemText(IDC_MAIL_PASSWORD, "s3cret!");
        // The list position and the login method differ by one: entry 5 is stored as 5 but reaches
        // the send request as 4.
        Pick(window, IDC_MAIL_AUTHENTICATION, 5); // NTLM
        window.CheckDlgButton(IDC_MAIL_SSL, BST_CHECKED);
        Click(window, IDC_MAIL_TEST);
        EXPECT_EQ(dialog.GetResult(), -1) << "the setup stays open";
        Click(window, IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(testWindows, 1);
    EXPECT_EQ(StoredDword("EMailType"), 1u) << "saved before the test, kept after cancel";
    EXPECT_EQ(StoredDword("AuthenticationType"), 5u);
    CString scrambled;
    // The store must hold the scrambled password, while the request further down carries the plain
    // one.
    ScrambleTextReversed("s3cret!", scrambled);
    EXPECT_EQ(Stored("Password"), scrambled);

    ASSERT_EQ(service.requests.size(), 1u);
    const MailSendRequest& sent = service.requests[0];
    EXPECT_EQ(sent.connectionType, 1);
    EXPECT_EQ(sent.host, "mail.example.com");
    EXPECT_EQ(sent.port, 587);
    EXPECT_EQ(sent.senderName, "Quarrow Shop");
    EXPECT_EQ(sent.senderAddress, "shop@example.com");
    EXPECT_EQ(sent.userName, "shop");
    EXPECT_EQ(sent.password, "s3cret!");
    EXPECT_EQ(sent.loginMethod, 4) << "NTLM";
    EXPECT_TRUE(sent.useSSL);
    EXPECT_EQ(sent.productId, RegKeyUtilities);
    EXPECT_EQ(sent.to, "anna@example.com");
    EXPECT_EQ(sent.subject, "Test Message");
    EXPECT_EQ(sent.body, "Test Message");
    // This value lies in the product's own key, not in the e-mail subkey; 99 would show that it
    // was never written.
    EXPECT_EQ(CRegistryKey().ReadDword(RegKeyUtilities, "", "EmailConnectionType", 99), 4u);
}

TEST_F(EmailSetupDlgTest, TheTestWindowHandsTheRunLogBackOnEveryWayOut) {
    CMemoryListBox schedulerList;
    g_Log.SetListBox(&schedulerList);
    struct Row {
        const char* name;
        int connectionType;
        bool fail;
        bool html;
        const char* body;
    };
    // The MAPI row ticks the HTML box too, although it is disabled there, and still expects the
    // plain text: the connection type decides the body, not the tick alone.
    const Row rows[] = {
        {"SMTP with HTML", 1, false, true, CTestSendDlg::kHtmlTestPage},
        {"MAPI sends text", 0, false, true, "Test Message"},
        {"a send that throws", 1, true, false, "Test Message"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The service is shared by all rows, so its requests are cleared to let each row expect
        // exactly one.
        service.requests.clear();
        service.fail = row.fail;
        CTestSendDlg dialog(row.connectionType, "mail.example.com", 25, "Shop", "shop@example.com", "", "",
                            -1, FALSE);
        CWnd::SetModalHook([&](CWnd& window) {
            EXPECT_EQ(Enabled(window, IDC_TEST_AS_HTML), row.connectionType != 0);
            window.SetDlgItemText(IDC_TEST_ADDRESS, "anna@example.com");
            if (row.html)
                window.CheckDlgButton(IDC_TEST_AS_HTML, BST_CHECKED);
            Click(window, IDOK);
            EXPECT_EQ(dialog.GetResult(), -1) << "the window stays open after a send";
            // Reads the window's own list before Cancel closes it. The service's line must come
            // first, even in the row where the send then throws.
            const std::vector<std::string> rows =
                vqtest::RunListRows(static_cast<QListWidget*>(window.GetDlgItem(IDC_TEST_LOG)->GetWidget()));
            ASSERT_FALSE(rows.empty());
            EXPECT_NE(rows[0].find("Sending through the test service"), std::string::npos) << rows[0];
            Click(window, IDCANCEL);
        });
        dialog.DoModal();
        ASSERT_EQ(service.requests.size(), 1u);
        EXPECT_EQ(service.requests[0].body, row.body);
        EXPECT_EQ(service.requests[0].loginMethod, 0) << "automatic without a user name: none";
        EXPECT_EQ(g_Log.GetListBox(), &schedulerList);
        EXPECT_FALSE(g_Log.IsSilent());
        EXPECT_TRUE(Boxes().empty()) << "failures are list lines, not boxes";
    }
    EXPECT_EQ(schedulerList.GetCount(), 0) << "no line of the tests reached the scheduler's list";
    // Comparing the pointer shows which list is set; this line shows that the log really writes to
    // it again.
    g_Log.AddLine("back again");
    EXPECT_EQ(schedulerList.GetCount(), 1);
}

TEST_F(EmailSetupDlgTest, AnEmptyTestAddressIsRefusedAndEachWindowRemembersItsOwn) {
    CTestSendDlg dialog(1, "mail.example.com", 25, "Shop", "shop@example.com", "", "", -1, FALSE);
    CWnd::SetModalHook([&](CWnd& window) {
        // The first OK only shows a box and leaves the window open; the second sends. Two clicks
        // therefore give one box and one request.
        window.SetDlgItemText(IDC_TEST_ADDRESS, "");
        Click(window, IDOK);
        window.SetDlgItemText(IDC_TEST_ADDRESS, "settings@example.com");
        Click(window, IDOK);
        Click(window, IDCANCEL);
    });
    dialog.DoModal();
    ASSERT_EQ(Boxes().size(), 1u);
    // rfind with position 0 matches only at the start, so the example address that follows is left
    // open.
    EXPECT_EQ(Boxes()[0].text.rfind("You must enter an email address to send to. For example, ", 0), 0u);
    EXPECT_EQ(service.requests.size(), 1u);
    EXPECT_EQ(Stored("TestSend"), "settings@example.com");
    // Another product keeps a value of the same name under its templates key, and it must stay
    // untouched.
    EXPECT_EQ(CRegistryKey().ReadString(RegKeyOrderProcessing, "\\Email Templates", "TestSend", "<missing>"),
              "<missing>");
}

TEST_F(EmailSetupDlgTest, BrowseAndViewLogWorkOnTheLogFileAsTyped) {
    // Fixes the date so that the dated log name below can be predicted.
    vqtest::FakeClock clock{2026, 12, 12, 10, 0, 0};
    std::vector<FileDialogRequest> asked;
    // Answers the file dialog in the user's place and keeps the request. The handler refers to
    // local variables, so the previous one is put back before the test ends.
    FileDialogHandler previous = SetFileDialogHandler([&](const FileDialogRequest& request, CString& chosen) {
        asked.push_back(request);
        chosen = "/var/log/shop/Mail.log";
        return true;
    });
    CEmailSetupDlg dialog(RegKeyUtilities, "", false);
    CString viewed;
    CWnd::SetModalHook([&](CWnd& window) {
        // View log opens this chooser from inside the hook. It is recognised by its type, and
        // cancelling it after reading the path keeps any program from being started.
        if (auto* chooser = dynamic_cast<CSelectProgramDlg*>(&window)) {
            viewed = chooser->m_strFile;
            Click(window, IDCANCEL);
            return;
        }
        window.SetDlgItemText(IDC_MAIL_LOG_FILE, "/typed/EmailLog.txt");
        Click(window, IDC_MAIL_BROWSE_LOG);
        EXPECT_EQ(window.GetDlgItemText(IDC_MAIL_LOG_FILE), "/var/log/shop/Mail.log");
        Click(window, IDC_MAIL_VIEW_LOG);
        Click(window, IDCANCEL);
    });
    dialog.DoModal();
    SetFileDialogHandler(previous);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].initialPath, "/typed/EmailLog.txt");
    EXPECT_EQ(asked[0].filter, "Text files(*.txt)|*.txt|All Files (*.*)|*.*|");
    // The date goes in front of the extension, so Mail.log becomes Mail20261212.log.
    EXPECT_EQ(viewed, "/var/log/shop/Mail20261212.log") << "today's file of the path shown, not yet saved";
    EXPECT_EQ(Stored("LogFile"), "<missing>");
}

TEST_F(EmailSetupDlgTest, GetSettingsFillsTheSenderFromTheSitesCatalogueWithoutWritingIt) {
    // The site's own data source (over an empty order file) and a catalogue file beside it.
    vqtest::WriteWholeFile(ProgramFolder() + "/websites/North/VQ_Orders.mdb", "");
    CSiteSession site = MakeSiteSession("North");
    ASSERT_TRUE(site.EnsureSiteDSN());
    CSiteSession::ScopedCurrent current(site);
    std::filesystem::create_directories(Path("sites/North"));
    {
        // The block closes the catalogue connection before the dialog reads the same file.
        CString connect = CDBAccess::BuildDefaultConnect();
        // Drops a closing semicolon so that the Database part can be added with exactly one.
        connect.TrimRight(';');
        CDBAccess catalogue(false, connect + ";Database=" + Path("sites/North/CorvexCatalog.mdb").c_str());
        ASSERT_TRUE(catalogue.IsOpen());
        ASSERT_TRUE(
            catalogue.Execute("CREATE TABLE [Setup] ([Company Name] TEXT(50), [Email Address] TEXT(50))"));
        ASSERT_TRUE(
            catalogue.Execute("INSERT INTO [Setup] VALUES ('North Traders', 'sales@north.example.com')"));
    }
    // SMTP with a sender per site is the state in which the Get settings button is enabled.
    Store("EMailType", 1);
    Store("SameSettings", 1);
    CEmailSetupDlg dialog(12, "North", false);
    // Points the dialog at the test's folder, where North's catalogue was created above.
    dialog.m_strSitesFolder = Path("sites").c_str();
    CWnd::SetModalHook([&](CWnd& window) {
        // Typed text must give way to the catalogue's company name, which shows that the button
        // replaces a filled field as well.
        window.SetDlgItemText(IDC_MAIL_SENDER_NAME, "typed");
        Click(window, IDC_MAIL_GET_SETTINGS);
        EXPECT_EQ(window.GetDlgItemText(IDC_MAIL_SENDER_NAME), "North Traders");
        EXPECT_EQ(window.GetDlgItemText(IDC_MAIL_REPLY_ADDRESS), "sales@north.example.com");
        Click(window, IDCANCEL);
    });
    dialog.DoModal();
    // The message is evaluated only when the check fails, so the first element is not touched
    // while the list is empty.
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0].text;
    EXPECT_EQ(Stored("SMTPNameNorth"), "<missing>") << "nothing is written";
}

} // namespace
