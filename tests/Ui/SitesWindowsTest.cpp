// The site's SQL Server login window and the sites windows offscreen: what the login window saves,
// the site-name length check, and the sites window's create, rename, delete and browse commands
// over a sandbox program folder.
#include "Common/Ui/EnterpriseLoginDlg.h"
#include "Common/Ui/SiteNameDlg.h"
#include "Common/Ui/SitesDlg.h"

#include "Common/Helpers/TextScrambler.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Ui/AssistantMessageDlg.h"
#include "Common/Ui/SitesDialogIds.h"
#include "Platform/Ui/FolderDialog.h"
#include "support/AfxText.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Fixture for the login, site-name and sites windows. A window that runs modally goes to the hook
// set in SetUp, which either closes it as a hint or hands it to the next step in the windows
// queue, so a test queues its steps before the click or DoModal that opens the window.
class SitesWindowsTest : public vqtest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        boxes.emplace();
        // The file's text stands in for a database. The create test reads the same text back from
        // the new site's folder, which proves that the site got a copy of the master.
        fs::create_directories(ProgramFolder() + "/Master");
        vqtest::WriteWholeFile(ProgramFolder() + "/Master/VQ_Orders.mdb", "master database");
        fs::create_directories(ProgramFolder() + "/websites/Shop1");
        // Hints are recorded and closed with OK without using up a queued step, so a test queues
        // steps just for the windows it wants to work. A step leaves the queue before it runs, so
        // a further modal window opened from inside it would get the following step.
        CWnd::SetModalHook([this](CWnd& window) {
            if (auto* hint = dynamic_cast<CAssistantMessageDlg*>(&window)) {
                hints.push_back(hint->m_strMessage.str());
                hint->EndDialog(IDOK);
                return;
            }
            // The assertion returns from the lambda when it fails, so front() is not called on an
            // empty queue, and the window's title tells which window was not expected.
            ASSERT_FALSE(windows.empty()) << window.GetWindowText().str();
            auto next = windows.front();
            windows.pop_front();
            next(window);
        });
    }
    void TearDown() override {
        // The hook captures this fixture, so it has to go before the fixture is destroyed.
        CWnd::SetModalHook(nullptr);
        SetFolderDialogHandler(nullptr);
        boxes.reset();
        UiTest::TearDown();
    }
    // Puts a login in the registry as the starting point of a test. The password is scrambled
    // first because the stored form is the scrambled one: a CSiteSqlLogin built later gives
    // "secret" back as plain text.
    void SaveLogin(DWORD type, const char* user, const char* password) {
        CString scrambled;
        ScrambleTextReversed(password, scrambled);
        CRegistryKey registry;
        registry.WriteDword(RegKeyUtilities, "ZVEnterprise", "EntLoginType", type);
        registry.WriteString(RegKeyUtilities, "ZVEnterprise", "Username", user);
        registry.WriteString(RegKeyUtilities, "ZVEnterprise", "Password", scrambled);
    }
    // The next site-name window gets this name and OK.
    void NameAnswers(const char* name) {
        // The lambda keeps the pointer and not a copy of the text, so the name must outlive the
        // queue; string literals do. The reference cast throws if some other window takes this
        // step.
        windows.push_back([name](CWnd& window) {
            auto& dialog = dynamic_cast<CSiteNameDlg&>(window);
            dialog.SetDlgItemText(IDC_SITE_NAME, name);
            vqtest::Click(dialog, IDOK);
            // A refused name leaves the modal loop running, and cancelling here lets the command
            // under test return.
            if (dialog.ContinueModal())
                dialog.EndDialog(IDCANCEL);
        });
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : boxes->Shown())
            texts.push_back(box.text);
        return texts;
    }
    static std::vector<std::string> Entries(const CComboBox& combo) {
        std::vector<std::string> entries;
        for (int i = 0; i < combo.GetCount(); ++i)
            entries.push_back(combo.GetLBText(i).str());
        return entries;
    }
    static bool Enabled(CWnd& window, int id) { return window.GetDlgItem(id)->IsWindowEnabled(); }

    // Optional so that the scripted boxes exist from after the base SetUp until before the base
    // TearDown.
    std::optional<vqtest::ScriptedMessageBoxes> boxes;
    std::deque<std::function<void(CWnd&)>> windows;
    std::vector<std::string> hints;
};

// The cases share one registry and build on each other, so their order matters. The first changes
// just the type, 1 to 0, the second saves office and n3w with type 1, and the cancelled third must
// find exactly those values again.
TEST_F(SitesWindowsTest, TheLoginWindowKeepsTheSavedPasswordUnlessANewOneIsTyped) {
    SaveLogin(1, "shop", "secret");
    struct Case {
        const char* name;
        std::function<void(CWnd&)> work;
        int type;
        const char* user;
        const char* password;
    };
    const Case cases[] = {
        {"switched to Windows security, nothing typed",
         [](CWnd& window) {
             // The password field opens with twelve X characters instead of the password. Left
             // untouched, they must not be saved as the new password: the case still expects
             // "secret".
             EXPECT_EQ(window.GetDlgItemText(IDC_LOGIN_PASSWORD).str(), "XXXXXXXXXXXX");
             EXPECT_TRUE(Enabled(window, IDC_LOGIN_USER));
             vqtest::Click(window, IDC_LOGIN_WINDOWS);
             EXPECT_FALSE(Enabled(window, IDC_LOGIN_USER));
             EXPECT_FALSE(Enabled(window, IDC_LOGIN_PASSWORD));
             vqtest::Click(window, IDOK);
         },
         0, "shop", "secret"},
        {"a new password typed",
         [](CWnd& window) {
             // The case before left type 0 saved, so SQL login has to be chosen again before a
             // user and password are entered.
             vqtest::Click(window, IDC_LOGIN_SQL);
             window.SetDlgItemText(IDC_LOGIN_USER, "office");
             window.SetDlgItemText(IDC_LOGIN_PASSWORD, "n3w");
             vqtest::Click(window, IDOK);
         },
         1, "office", "n3w"},
        {"cancelled",
         [](CWnd& window) {
             window.SetDlgItemText(IDC_LOGIN_USER, "nobody");
             vqtest::Click(window, IDCANCEL);
         },
         1, "office", "n3w"},
    };
    for (const Case& c : cases) {
        windows.push_back(c.work);
        CEnterpriseLoginDlg dialog;
        dialog.DoModal();
        // Built afresh after the window has closed, so the comparison is with what was saved and
        // not with what the dialog still holds.
        const CSiteSqlLogin saved;
        EXPECT_EQ(saved.m_nLoginType, c.type) << c.name;
        EXPECT_EQ(saved.m_strUsername.str(), c.user) << c.name;
        EXPECT_EQ(saved.m_strStoredPassword.str(), c.password) << c.name;
    }
}

TEST_F(SitesWindowsTest, ASiteNameOfMoreThan20CharactersKeepsTheWindowOpen) {
    const std::string twenty(20, 'a');
    // Tries both sides of the limit: 20 characters end with IDOK, while 21 are refused, so the
    // step has to cancel the window.
    for (const std::string& name : {twenty, twenty + "b"}) {
        windows.push_back([&](CWnd& window) {
            window.SetDlgItemText(IDC_SITE_NAME, name.c_str());
            vqtest::Click(window, IDOK);
            if (window.ContinueModal())
                dynamic_cast<CDialog&>(window).EndDialog(IDCANCEL);
        });
        CSiteNameDlg2 dialog;
        EXPECT_EQ(dialog.DoModal(), name.size() == 20 ? IDOK : IDCANCEL) << name;
    }
    // One message for the two passes shows that the 20-character name raised none.
    EXPECT_EQ(BoxTexts(),
              std::vector<std::string>{"The name of the new site can be a maximum of 20 characters"});
}

// One sequence in which each step needs the one before: Shop2 is created, fails to become Shop1,
// becomes Outlet and then survives a refused delete.
TEST_F(SitesWindowsTest, TheSitesWindowCreatesAndRenamesSitesAndAsksBeforeADelete) {
    CSitesDlg sites;
    sites.m_strLocalSite = "Shop1";
    // Create opens the window without a modal loop, so the test can click and check in turn while
    // the hook serves the windows those clicks open.
    ASSERT_TRUE(sites.Create());
    EXPECT_EQ(Entries(sites.m_cbLocalSites), std::vector<std::string>{"Shop1"});
    EXPECT_FALSE(Enabled(sites, IDC_SITES_BROWSE));

    NameAnswers("Shop2");
    vqtest::Click(sites, IDC_SITES_CREATE);
    EXPECT_EQ(vqtest::ReadWholeFile(ProgramFolder() + "/websites/Shop2/VQ_Orders.mdb"), "master database");
    // The new site must be the selected one, because the renames below act on the selection.
    EXPECT_EQ(sites.m_cbLocalSites.GetLBText(sites.m_cbLocalSites.GetCurSel()).str(), "Shop2");

    // Renaming to a site that exists is refused; to a free name the folder moves.
    NameAnswers("Shop1");
    vqtest::Click(sites, IDC_SITES_RENAME);
    NameAnswers("Outlet");
    vqtest::Click(sites, IDC_SITES_RENAME);
    EXPECT_TRUE(fs::exists(ProgramFolder() + "/websites/Outlet/VQ_Orders.mdb"));
    EXPECT_FALSE(fs::exists(ProgramFolder() + "/websites/Shop2"));
    EXPECT_EQ(sites.m_cbLocalSites.GetLBText(sites.m_cbLocalSites.GetCurSel()).str(), "Outlet");

    // Delete asks first; No keeps the site.
    boxes->Answer(IDNO);
    vqtest::Click(sites, IDC_SITES_DELETE);
    EXPECT_TRUE(fs::exists(ProgramFolder() + "/websites/Outlet"));
    const std::vector<std::string> texts = BoxTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "A site with that name already exists");
    // rfind from position 0 gives 0 only when the text begins with this sentence, so more text may
    // follow it. The database counts as unreadable because it is just the plain text from SetUp.
    EXPECT_EQ(
        texts[1].rfind("The site \"Outlet\" has an order database that could not be read. Delete it?", 0), 0u)
        << texts[1];
    const std::string renamed =
        "You should make sure that other users are not using this site before it is renamed";
    // The rename hint comes twice, so the refused rename showed it too; creating a site shows no
    // hint.
    EXPECT_EQ(hints,
              (std::vector<std::string>{
                  renamed, renamed,
                  "You should make sure that other users are not using this site before it is deleted"}));
    sites.DestroyWindow();
}

// The chosen folder has sites of its own and also an installation two levels down. Browsing must
// settle on the deeper one, so Direct must not be listed.
TEST_F(SitesWindowsTest, BrowsingFindsAnotherInstallationsSitesTheDeepestFirst) {
    const std::string other = Path("other");
    fs::create_directories(other + "/websites/Direct");
    fs::create_directories(other + "/FNKD/Main/websites/Deep1");
    fs::create_directories(other + "/FNKD/Main/websites/Deep2");
    SetFolderDialogHandler([&](const CString&, const CString&, CString& chosen) {
        chosen = other.c_str();
        return true;
    });
    CSitesDlg sites;
    sites.m_nWhere = kOtherInstallation;
    sites.m_strRemoteSite = "Deep2";
    ASSERT_TRUE(sites.Create());
    // Sites of another installation can be neither created nor deleted from here, and the list
    // stays disabled until browsing has found a folder.
    EXPECT_FALSE(Enabled(sites, IDC_SITES_CREATE));
    EXPECT_FALSE(Enabled(sites, IDC_SITES_DELETE));
    EXPECT_FALSE(Enabled(sites, IDC_SITES_REMOTE_LIST));
    vqtest::Click(sites, IDC_SITES_BROWSE);
    EXPECT_EQ(sites.GetDlgItemText(IDC_SITES_LOCATION).str(), other + "/FNKD/Main/");
    EXPECT_TRUE(Enabled(sites, IDC_SITES_REMOTE_LIST));
    std::vector<std::string> listed = Entries(sites.m_cbRemoteSites);
    // Sorted because the test does not depend on the order in which the folders are listed.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"Deep1", "Deep2"}));
    // Deep2 was asked for before the list had entries, so the window has to keep the name and
    // select it once browsing fills the list.
    EXPECT_EQ(sites.m_cbRemoteSites.GetLBText(sites.m_cbRemoteSites.GetCurSel()).str(), "Deep2");
    sites.DestroyWindow();
}

} // namespace
