// The storefront import's windows offscreen: the options window shows the stored rows and values
// of its settings number, OK stores them where the import reads them (read back with the
// import's own loader), Cancel stores nothing; the login window's enabling and values, and a
// connection test where no SQL Server answers. The password is kept scrambled and never appears
// in a message, a log or any other file.
#include "Main/Ui/import/CorvexImportOptionsDlg.h"
#include "Main/Ui/import/CorvexSQLLoginDlg.h"
#include "Main/Ui/import/ImportDialogIds.h"

#include "Common/Helpers/TextScrambler.h"
#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/import/CorvexImportSettings.h"
#include "Platform/Db/OdbcInstaller.h"
#include "Platform/Ui/FolderDialog.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/UiTestSupport.h"

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Opens the storefront import's options and login windows, edits them from a modal hook and checks
// the registry, the import's own settings loader and the ODBC data source. Store, StoreLong and
// SetUpgraded seed the registry before a window opens, and Run hands the options window and the
// login window it opens to separate callbacks. A registry name is made of a base, a row and a
// settings number, and the SettingsUpgraded8 flag decides whether a type reads its numbered values
// or the unnumbered ones.
constexpr const char* kCorvexSubkey = "\\FNKD";
// The semicolon separates attributes in an ODBC connection string and the quote delimits an SQL
// literal, so the round trips below cover both characters.
constexpr const char* kPassword = "Pw;Secret'9";

class CorvexImportWindowsTest : public vqtest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        RequestOffscreenDisplay(true);
        std::string ini = "[Import]\r\n";
        // Writes Type1 to Type16, of which Type10 alone is "Corvex".
        for (int i = 1; i <= 16; ++i)
            ini += "Type" + std::to_string(i) + "=" + (i == 10 ? "Corvex" : "Other") + "\r\n";
        vqtest::WriteWholeFile(ProgramFolder() + "/VQ_Types.ini", ini);
        // The list is global. It is emptied here and again in TearDown so that names loaded from
        // one test's file don't carry over into the next.
        g_OrderTypeNameList.RemoveAll();
        m_sites = Path("Sites");
        // The two subfolders are what the window lists as sites; create_directories also makes the
        // parent folder.
        for (const char* site : {"Alpha", "Beta"})
            fs::create_directories(m_sites + "/" + site);
    }
    void TearDown() override {
        // The handler is global and may refer to locals of the test that set it, so it must not
        // outlive that test.
        SetFolderDialogHandler(nullptr);
        g_OrderTypeNameList.RemoveAll();
        UiTest::TearDown();
    }

    // Row and number are joined without a separator: "CorvexOptionsFolder" with row 1 and number 3
    // gives "CorvexOptionsFolder13", while number 0 adds nothing and gives "CorvexOptionsFolder1".
    static void Store(const char* base, long row, long number, const CString& value) {
        CRegistryKey().WriteString(RegKeyOrderProcessing, kCorvexSubkey, CorvexSettingName(base, row, number),
                                   value);
    }
    static void StoreLong(const char* base, long row, long number, long value) {
        CRegistryKey().WriteLong(RegKeyOrderProcessing, kCorvexSubkey, CorvexSettingName(base, row, number),
                                 value);
    }
    static CString Stored(const char* name) {
        return CRegistryKey().ReadString(RegKeyOrderProcessing, kCorvexSubkey, name, "<none>");
    }
    // The name carries no settings number: the flag is one switch for all types.
    static bool Upgraded() {
        return CRegistryKey().ReadBool(RegKeyOrderProcessing, kCorvexSubkey, "SettingsUpgraded8", false);
    }
    static void SetUpgraded(bool on) {
        CRegistryKey().WriteBool(RegKeyOrderProcessing, kCorvexSubkey, "SettingsUpgraded8", on);
    }

    // The cast is unchecked, so the id must belong to a combo box that exists in the window.
    static QComboBox* Combo(CWnd& window, int id) {
        return static_cast<QComboBox*>(window.GetDlgItem(id)->GetWidget());
    }
    static std::vector<std::string> Items(CWnd& window, int id) {
        std::vector<std::string> items;
        for (int i = 0; i < Combo(window, id)->count(); ++i)
            items.push_back(Combo(window, id)->itemText(i).toStdString());
        return items;
    }
    // As the user does: the window hears of it.
    static void Choose(QComboBox* combo, const char* text) {
        const int index = combo->findText(text);
        // Returns from this helper only; the test goes on with the choice unmade.
        ASSERT_GE(index, 0) << text;
        combo->setCurrentIndex(index);
        // Qt sends activated only for a user's choice and not for setCurrentIndex, so it is
        // emitted by hand to make the window react.
        emit combo->activated(index);
    }
    static std::string Current(CWnd& window, int id) {
        return Combo(window, id)->currentText().toStdString();
    }
    static bool Enabled(CWnd& window, int id) { return window.GetDlgItem(id)->GetWidget()->isEnabled(); }
    static std::string Text(CWnd& window, int id) { return window.GetDlgItemText(id).GetString(); }

    // Runs the options window; work gets it, the login window goes to loginWork.
    INT_PTR Run(long settingsNumber, const std::function<void(CWnd&)>& work,
                const std::function<void(CWnd&)>& loginWork = nullptr) {
        CCorvexImportOptionsDlg dialog(settingsNumber);
        CWnd::SetModalHook([&](CWnd& window) {
            // The login window opens while work is still running and arrives at the same hook, so
            // its type tells the two apart. The assertion keeps an empty loginWork from being
            // called when a test didn't expect a login.
            if (dynamic_cast<CCorvexSQLLoginDlg*>(&window)) {
                ASSERT_TRUE(loginWork);
                loginWork(window);
                return;
            }
            work(window);
        });
        return dialog.DoModal();
    }

    // Every file the run left in the sandbox (settings stores, logs, ODBC configuration) and every
    // message shown, searched for the text.
    bool AppearsAnywhere(const std::string& text, const vqtest::ScriptedMessageBoxes& boxes) const {
        for (const auto& box : boxes.Shown()) {
            if (box.text.find(text) != std::string::npos || box.caption.find(text) != std::string::npos)
                return true;
        }
        // Compares the raw contents of the files, so it finds the text only where it was written
        // as it stands; a scrambled copy doesn't count.
        for (const auto& entry : fs::recursive_directory_iterator(Temp())) {
            if (entry.is_regular_file() &&
                vqtest::ReadWholeFile(entry.path().string()).find(text) != std::string::npos) {
                // Names the file, which the bare result can't tell the caller.
                ADD_FAILURE() << entry.path();
                return true;
            }
        }
        return false;
    }

    // Parent folder of the sites "Alpha" and "Beta", filled in by SetUp.
    std::string m_sites;
};

TEST_F(CorvexImportWindowsTest, ShowsTheStoredRowsAndOkStoresWhatTheImportReads) {
    // With the flag on, the values stored below under number 2 are read. With it off the window
    // would look at the unnumbered names and find nothing.
    SetUpgraded(true);
    const long number = 2;
    // Stores the four values that make up one row, under the settings number of this test.
    auto row = [&](long r, bool include, const char* version, const std::string& folder, const char* site) {
        StoreLong("CorvexOptionsInclude", r, number, include);
        Store("CorvexOptionsVersion", r, number, version);
        Store("CorvexOptionsFolder", r, number, folder.c_str());
        Store("CorvexOptionsSite", r, number, site);
    };
    row(0, true, "9", m_sites, "Beta");
    // Not one of the list's versions: shown and saved as the first entry.
    row(1, true, "12", "", "Gone");
    // Enterprise without a server: nothing to list, and no folder to type.
    row(2, true, "2013 Enterprise", "", "");
    // "7" must not be taken for it.
    row(3, false, "7 MU", m_sites, "Alpha");
    // Row -1 marks a value that belongs to the settings number as a whole and not to one row.
    StoreLong("CorvexOrdersToImport", -1, number, 7);
    StoreLong("CorvexImportIncludeOptionNames", -1, number, 1);
    Store("CorvexImportUniqueIDSep", -1, number, "+");

    const INT_PTR result = Run(number, [&](CWnd& window) {
        EXPECT_EQ(window.GetWindowText(), CString("Corvex Options"));
        const std::vector<std::string> versions = {"4",
                                                   "5",
                                                   "6",
                                                   "7",
                                                   "7 MU",
                                                   "8",
                                                   "8 Enterprise",
                                                   "9",
                                                   "9 Enterprise",
                                                   "10",
                                                   "10 Enterprise",
                                                   "11",
                                                   "11 Enterprise",
                                                   "2013",
                                                   "2013 Enterprise"};
        EXPECT_EQ(Items(window, IDC_CRVOPT_VERSION_FIRST), versions);
        EXPECT_EQ(Current(window, IDC_CRVOPT_VERSION_FIRST + 0), "9");
        EXPECT_EQ(Current(window, IDC_CRVOPT_VERSION_FIRST + 1), "4");
        EXPECT_EQ(Current(window, IDC_CRVOPT_VERSION_FIRST + 2), "2013 Enterprise");
        EXPECT_EQ(Current(window, IDC_CRVOPT_VERSION_FIRST + 3), "7 MU");
        // The sites are the subfolders of the row's folder, and the stored one is selected among
        // them.
        EXPECT_EQ(Items(window, IDC_CRVOPT_SITE_FIRST + 0), (std::vector<std::string>{"Alpha", "Beta"}));
        EXPECT_EQ(Current(window, IDC_CRVOPT_SITE_FIRST + 0), "Beta");
        EXPECT_TRUE(Items(window, IDC_CRVOPT_SITE_FIRST + 2).empty());
        EXPECT_TRUE(Enabled(window, IDC_CRVOPT_FOLDER_FIRST + 0));
        EXPECT_FALSE(Enabled(window, IDC_CRVOPT_FOLDER_FIRST + 2));
        // Browse stays open on an Enterprise row because it leads to the login window, the only
        // way to fill in the server.
        EXPECT_TRUE(Enabled(window, IDC_CRVOPT_BROWSE_FIRST + 2));
        // Row 3 isn't included, so its fields are disabled although they still show the stored
        // values.
        EXPECT_FALSE(Enabled(window, IDC_CRVOPT_VERSION_FIRST + 3));
        EXPECT_FALSE(Enabled(window, IDC_CRVOPT_SITE_FIRST + 3));
        // The label mentions a server because row 2 has an Enterprise version; without such a row
        // it reads "&Folder:".
        EXPECT_EQ(Text(window, IDC_CRVOPT_FOLDER_LABEL), "&Folder/Server:");
        // The stored 7 appears as this entry and is read back as 7 after OK.
        EXPECT_EQ(Current(window, IDC_CRVOPT_ORDERS_TO_IMPORT), "Last 30 days");
        EXPECT_EQ(Combo(window, IDC_CRVOPT_ORDERS_TO_IMPORT)->count(), 12);
        // Unique codes off: their two settings are shown disabled.
        EXPECT_FALSE(Enabled(window, IDC_CRVOPT_OPTION_NAMES));
        EXPECT_FALSE(Enabled(window, IDC_CRVOPT_SEPARATOR));
        // The tick stays visible while the box is disabled, and OK saves it, as includeOptionNames
        // shows below.
        EXPECT_EQ(window.IsDlgButtonChecked(IDC_CRVOPT_OPTION_NAMES), BST_CHECKED);
        // Replaces "Beta" with "Alpha". No activated signal is needed, since OK takes the current
        // selection.
        Combo(window, IDC_CRVOPT_SITE_FIRST + 0)->setCurrentIndex(0);
        vqtest::Click(window, IDOK);
    });
    EXPECT_EQ(result, IDOK);

    CCorvexImportSettings read;
    read.LoadForImport(number);
    EXPECT_TRUE(read.rows[0].include);
    EXPECT_STREQ(read.rows[0].site, "Alpha");
    EXPECT_STREQ(read.rows[0].folder, m_sites.c_str());
    // The unknown "12" was shown as "4", and that is what OK wrote back.
    EXPECT_STREQ(read.rows[1].version, "4");
    // Its folder lists nothing: the stored site is kept rather than wiped.
    EXPECT_STREQ(read.rows[1].site, "Gone");
    EXPECT_STREQ(read.rows[2].version, "2013 Enterprise");
    EXPECT_STREQ(read.rows[3].version, "7 MU");
    EXPECT_FALSE(read.rows[3].include);
    // Untouched rows get the window's defaults.
    EXPECT_STREQ(read.rows[19].version, "9");
    EXPECT_EQ(read.ordersToImport, 7);
    EXPECT_FALSE(read.createUniqueId);
    EXPECT_TRUE(read.includeOptionNames);
    EXPECT_STREQ(read.uniqueIdSeparator, "+");
    // This value carries the settings number 2 in its name, unlike the upgrade flag checked next.
    EXPECT_TRUE(CRegistryKey().ReadBool(RegKeyOrderProcessing, kCorvexSubkey, "CorvexOptionsSetup2", false));
    EXPECT_TRUE(Upgraded());
    // Nothing under the unnumbered names.
    EXPECT_STREQ(Stored("CorvexOptionsVersion0"), "<none>");
}

TEST_F(CorvexImportWindowsTest, SettingsNumberAndUpgradeChooseTheNames) {
    const struct {
        long number;
        bool upgraded;
        // Whether the settings number also gets a value of its own, "/own", next to the unnumbered
        // "/zero".
        bool ownValue;
        // The folder row 1 should show when the window opens.
        const char* shown;
        // The registry name OK should write: row 1 followed by the number, so 12 gives "112" and 0
        // leaves just "1".
        const char* savedAs;
    } cases[] = {
        // Upgraded, without values of its own: the defaults (no storefront installed here).
        {3, true, false, "", "CorvexOptionsFolder13"},
        // Before the first OK of any type, every type reads the unnumbered values.
        {3, false, false, "/zero", "CorvexOptionsFolder13"},
        {12, false, true, "/zero", "CorvexOptionsFolder112"},
        {12, true, true, "/own", "CorvexOptionsFolder112"},
        {0, false, false, "/zero", "CorvexOptionsFolder1"},
        {0, true, false, "/zero", "CorvexOptionsFolder1"},
    };
    // The cases share one registry, and their order counts. Number 3 has no value until its first
    // case saves one, so that case must come first. Its second case then shows "/zero" even though
    // "/saved" is already stored under its own name, because the flag is off again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.savedAs + std::string(c.upgraded ? " upgraded" : ""));
        // Each OK turns the flag on, so it is set anew for every case.
        SetUpgraded(c.upgraded);
        // Restores the unnumbered value, which a case with number 0 overwrites with "/saved".
        Store("CorvexOptionsFolder", 1, 0, "/zero");
        if (c.ownValue)
            Store("CorvexOptionsFolder", 1, c.number, "/own");
        Run(c.number, [&](CWnd& window) {
            EXPECT_EQ(Text(window, IDC_CRVOPT_FOLDER_FIRST + 1), c.shown);
            window.SetDlgItemText(IDC_CRVOPT_FOLDER_FIRST + 1, "/saved");
            vqtest::Click(window, IDOK);
        });
        EXPECT_STREQ(Stored(c.savedAs), "/saved");
        CCorvexImportSettings read;
        read.LoadForImport(c.number);
        EXPECT_STREQ(read.rows[1].folder, "/saved");
        EXPECT_TRUE(Upgraded());
        // Saving a numbered type leaves the unnumbered value alone. For number 0 that value is the
        // one just saved.
        if (c.number != 0) {
            EXPECT_STREQ(Stored("CorvexOptionsFolder1"), "/zero");
        }
    }
}

TEST_F(CorvexImportWindowsTest, CancelStoresNothing) {
    // Stored unnumbered but shown for type 4, since the flag is off.
    Store("CorvexOptionsFolder", 0, 0, m_sites.c_str());
    const INT_PTR result = Run(4, [&](CWnd& window) {
        vqtest::Click(window, IDC_CRVOPT_INCLUDE_FIRST + 0);
        vqtest::Click(window, IDC_CRVOPT_UNIQUE_ID);
        window.SetDlgItemText(IDC_CRVOPT_FOLDER_FIRST + 0, "/elsewhere");
        vqtest::Click(window, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    // The flag matters as much as the values: had Cancel set it, the types would stop falling back
    // to the unnumbered values.
    EXPECT_FALSE(Upgraded());
    EXPECT_STREQ(Stored("CorvexOptionsFolder0"), m_sites.c_str());
    // Row values end in row 0 and number 4, hence "04"; values of the whole window end in the
    // number alone.
    for (const char* name : {"CorvexOptionsFolder04", "CorvexOptionsInclude04", "CorvexOptionsSetup4",
                             "CorvexImportCreateUniqueID4", "CorvexOptionsSetup"})
        EXPECT_STREQ(Stored(name), "<none>") << name;
}

TEST_F(CorvexImportWindowsTest, EnablingFollowsIncludeVersionAndUniqueCodes) {
    Run(0, [&](CWnd& window) {
        const int row = 5;
        // The controls of one kind have consecutive ids, so the first id plus the row gives the
        // control of that row.
        auto rowEnabled = [&](int first) { return Enabled(window, first + row); };
        EXPECT_EQ(Text(window, IDC_CRVOPT_FOLDER_LABEL), "&Folder:");
        // Nothing is stored, so the row opens without its include tick and with its fields
        // disabled.
        EXPECT_FALSE(rowEnabled(IDC_CRVOPT_VERSION_FIRST));
        EXPECT_FALSE(rowEnabled(IDC_CRVOPT_FOLDER_FIRST));
        vqtest::Click(window, IDC_CRVOPT_INCLUDE_FIRST + row);
        for (int first : {IDC_CRVOPT_VERSION_FIRST, IDC_CRVOPT_FOLDER_FIRST, IDC_CRVOPT_BROWSE_FIRST,
                          IDC_CRVOPT_SITE_FIRST})
            EXPECT_TRUE(rowEnabled(first)) << first;

        // The user picks an Enterprise version: the folder becomes the login text, not typed.
        QComboBox* version = Combo(window, IDC_CRVOPT_VERSION_FIRST + row);
        // Goes through Choose, because the fields change only when the window hears of the choice.
        Choose(version, "11 Enterprise");
        EXPECT_FALSE(rowEnabled(IDC_CRVOPT_FOLDER_FIRST));
        EXPECT_EQ(Text(window, IDC_CRVOPT_FOLDER_LABEL), "&Folder/Server:");
        // The text is the server, the kind of login and the user in brackets. Server and user are
        // both empty here, which leaves the leading blank and the empty brackets.
        EXPECT_EQ(Text(window, IDC_CRVOPT_FOLDER_FIRST + row), " - SQL Server Authorisation ()");
        Choose(version, "11");
        EXPECT_TRUE(rowEnabled(IDC_CRVOPT_FOLDER_FIRST));

        // The second click removes the include tick and disables the row again.
        vqtest::Click(window, IDC_CRVOPT_INCLUDE_FIRST + row);
        EXPECT_FALSE(rowEnabled(IDC_CRVOPT_SITE_FIRST));

        // Each click toggles the box: the first switches unique codes on and the second off, and
        // the separator's label follows along with the fields.
        for (bool on : {true, false}) {
            vqtest::Click(window, IDC_CRVOPT_UNIQUE_ID);
            for (int id : {IDC_CRVOPT_OPTION_NAMES, IDC_CRVOPT_SEPARATOR, IDC_CRVOPT_SEPARATOR_LABEL})
                EXPECT_EQ(Enabled(window, id), on) << id;
        }
        vqtest::Click(window, IDCANCEL);
    });
}

TEST_F(CorvexImportWindowsTest, BrowsingAFolderListsItsSites) {
    std::string asked;
    // Stands in for the system's folder dialog. It notes the folder it was asked to start from,
    // and returning true accepts the chosen one.
    SetFolderDialogHandler([&](const CString&, const CString& initial, CString& chosen) {
        asked = initial.GetString();
        chosen = m_sites.c_str();
        return true;
    });
    // A folder that doesn't exist, so the site list is empty until another one is picked.
    Store("CorvexOptionsFolder", 0, 0, "/nowhere");
    // The row must be included, or its browse button would be disabled.
    StoreLong("CorvexOptionsInclude", 0, 0, 1);
    Run(0, [&](CWnd& window) {
        EXPECT_TRUE(Items(window, IDC_CRVOPT_SITE_FIRST).empty());
        vqtest::Click(window, IDC_CRVOPT_BROWSE_FIRST);
        EXPECT_EQ(Text(window, IDC_CRVOPT_FOLDER_FIRST), m_sites);
        EXPECT_EQ(Items(window, IDC_CRVOPT_SITE_FIRST), (std::vector<std::string>{"Alpha", "Beta"}));
        // With no stored site to look for, the first one in the list is selected.
        EXPECT_EQ(Current(window, IDC_CRVOPT_SITE_FIRST), "Alpha");
        vqtest::Click(window, IDOK);
    });
    // The dialog starts from the folder the row already shows.
    EXPECT_EQ(asked, "/nowhere");
    CCorvexImportSettings read;
    read.LoadForImport(0);
    EXPECT_STREQ(read.rows[0].folder, m_sites.c_str());
    EXPECT_STREQ(read.rows[0].site, "Alpha");
}

TEST_F(CorvexImportWindowsTest, EnterpriseLoginIsKeptScrambledAndNeverShown) {
    vqtest::ScriptedMessageBoxes boxes;
    StoreLong("CorvexOptionsInclude", 0, 0, 1);
    // The Enterprise version makes the browse button open the login window in place of the folder
    // dialog.
    Store("CorvexOptionsVersion", 0, 0, "9 Enterprise");
    int logins = 0;
    const INT_PTR result = Run(
        0,
        [&](CWnd& window) {
            // The login callback runs inside this click, which returns once the login window has
            // closed, so the folder text can be checked straight away.
            vqtest::Click(window, IDC_CRVOPT_BROWSE_FIRST);
            EXPECT_EQ(Text(window, IDC_CRVOPT_FOLDER_FIRST), "db.invalid - SQL Server Authorisation (sa)");
            // No server answers here: the list stays empty.
            EXPECT_TRUE(Items(window, IDC_CRVOPT_SITE_FIRST).empty());
            vqtest::Click(window, IDOK);
        },
        [&](CWnd& login) {
            ++logins;
            EXPECT_EQ(login.IsDlgButtonChecked(IDC_CRVSQL_SQL_AUTH), BST_CHECKED);
            // Names ending in ".invalid" are reserved and never resolve, so the connection fails
            // whatever network the test runs on.
            login.SetDlgItemText(IDC_CRVSQL_SERVER, "db.invalid");
            login.SetDlgItemText(IDC_CRVSQL_USER, "sa");
            login.SetDlgItemText(IDC_CRVSQL_PASSWORD, kPassword);
            auto* password = static_cast<QLineEdit*>(login.GetDlgItem(IDC_CRVSQL_PASSWORD)->GetWidget());
            EXPECT_EQ(password->echoMode(), QLineEdit::Password);
            // The failed test doesn't bar OK, which still takes the values over.
            vqtest::Click(login, IDC_CRVSQL_TEST);
            vqtest::Click(login, IDOK);
        });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(logins, 1);
    // Asserted because front() on an empty list is undefined. Only the first message is compared,
    // the one from the connection test.
    ASSERT_FALSE(boxes.Shown().empty());
    EXPECT_EQ(boxes.Shown().front().text,
              "Database Connection Unsuccessful. Check your settings and try again.");

    // Row 0 with settings number 0, which adds nothing to the name.
    const CString stored = Stored("CorvexSQLPassword0");
    EXPECT_STRNE(stored, kPassword);
    CString plain;
    // Undoing the scrambling gives the exact password back, so the stored text is a reversible
    // form of it.
    UnscrambleTextReversed(stored, plain);
    EXPECT_STREQ(plain, kPassword);
    CCorvexImportSettings read;
    read.LoadForImport(0);
    EXPECT_STREQ(read.rows[0].sqlServer, "db.invalid");
    EXPECT_STREQ(read.rows[0].sqlUser, "sa");
    EXPECT_STREQ(read.rows[0].sqlPassword, kPassword);
    // 0 means SQL Server authentication, the button that was ticked in the login window.
    EXPECT_EQ(read.rows[0].sqlAuth, 0);
    // By now the password has been through the connection test, the site listing and the save, so
    // all that these left behind is searched.
    EXPECT_FALSE(AppearsAnywhere(kPassword, boxes));
}

TEST_F(CorvexImportWindowsTest, LoginWindowEnablingValuesAndFailedTest) {
    const struct {
        // 0 is SQL Server authentication and 1 is Windows authentication. With -1 neither button
        // is ticked, yet the window behaves as for 1: the login fields are closed and the
        // connection is a trusted one.
        int auth;
        bool loginEnabled;
        const char* trusted;
    } cases[] = {
        {-1, false, "Yes"},
        {0, true, "No"},
        {1, false, "Yes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.auth);
        // Made anew for each case, so exactly one message is expected every time.
        vqtest::ScriptedMessageBoxes boxes;
        CCorvexSQLLoginDlg dialog;
        // The members are filled before DoModal, which shows them in the window and writes them
        // back on OK.
        dialog.m_strServer = "db.invalid";
        dialog.m_strUser = "sa";
        dialog.m_strPassword = kPassword;
        dialog.m_nAuth = c.auth;
        CWnd::SetModalHook([&](CWnd& window) {
            EXPECT_EQ(Enabled(window, IDC_CRVSQL_USER), c.loginEnabled);
            EXPECT_EQ(Enabled(window, IDC_CRVSQL_PASSWORD), c.loginEnabled);
            EXPECT_EQ(window.IsDlgButtonChecked(IDC_CRVSQL_SQL_AUTH),
                      c.auth == 0 ? BST_CHECKED : BST_UNCHECKED);
            EXPECT_EQ(window.IsDlgButtonChecked(IDC_CRVSQL_WINDOWS_AUTH),
                      c.auth == 1 ? BST_CHECKED : BST_UNCHECKED);
            // Runs before any edit below, so the data source gets the values the window opened
            // with: the server "db.invalid" and the authentication of this case.
            vqtest::Click(window, IDC_CRVSQL_TEST);
            // Choosing SQL Server authentication opens the login fields.
            vqtest::Click(window, IDC_CRVSQL_SQL_AUTH);
            EXPECT_TRUE(Enabled(window, IDC_CRVSQL_USER));
            // Ends on Windows authentication in every case, which is why m_nAuth is 1 afterwards
            // whatever it was at the start.
            vqtest::Click(window, IDC_CRVSQL_WINDOWS_AUTH);
            EXPECT_FALSE(Enabled(window, IDC_CRVSQL_PASSWORD));
            window.SetDlgItemText(IDC_CRVSQL_SERVER, "typed");
            vqtest::Click(window, IDOK);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].text,
                  "Database Connection Unsuccessful. Check your settings and try again.");
        EXPECT_EQ(boxes.Shown()[0].type, static_cast<UINT>(MB_OK));
        // The connection test leaves its data source "SQLDBL" in the ODBC configuration, where its
        // attributes can still be read after the window has closed.
        EXPECT_STREQ(GetDataSourceAttribute("SQLDBL", "Server"), "db.invalid");
        EXPECT_STREQ(GetDataSourceAttribute("SQLDBL", "Database"), "master");
        EXPECT_STREQ(GetDataSourceAttribute("SQLDBL", "Trusted_Connection"), c.trusted);
        // OK takes the values as they stand, unchecked.
        EXPECT_STREQ(dialog.m_strServer, "typed");
        EXPECT_STREQ(dialog.m_strUser, "sa");
        // User and password survive although Windows authentication is chosen and their fields are
        // disabled.
        EXPECT_STREQ(dialog.m_strPassword, kPassword);
        EXPECT_EQ(dialog.m_nAuth, 1);
        EXPECT_FALSE(AppearsAnywhere(kPassword, boxes));
    }
}

} // namespace
