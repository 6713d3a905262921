/*
 * Checks how a site's SQL Server login is found and how the login window's data is loaded and
 * saved. GetSiteSqlServerLogin first finds the storefront's Sites.ini through the SitesFolder
 * setting, then takes the user and password that SaveLogin put in the registry. CSiteSqlLogin
 * works on the same three registry values without Sites.ini. Passwords pass through the text
 * scrambler both ways, so the tests save and read them in the form the code under test expects.
 */
#include "Common/Database/SiteSqlLogin.h"

#include "Common/Settings/RegistryKey.h"
#include "Common/Helpers/TextScrambler.h"
#include "Platform/Win/Registry.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class SiteSqlLoginTest : public vqtest::SandboxTest {
protected:
    // The base SetUp runs first because the settings written after it must land in the sandbox.
    void SetUp() override {
        SandboxTest::SetUp();
        SetStorefrontVersion(30, true);
    }

    // The machine-wide store is read-only: fill a scratch user store and copy it into place.
    void WriteMachineSitesFolder(const std::string& folder) {
        vqtest::ScopedEnv env;
        // Only the scratch store gets this write. The sandbox's own user store keeps its
        // SitesFolder, so one case can give the user and the machine different folders.
        env.Set("XDG_CONFIG_HOME", Path("machine-scratch"));
        CRegistryKey().WriteString(RegKeyStorefront, "\\Sites", "SitesFolder", folder.c_str());
        fs::create_directories(fs::path(RegStoreFile(HKEY_LOCAL_MACHINE)).parent_path());
        ASSERT_EQ(RegSaveStore(HKEY_CURRENT_USER, RegStoreFile(HKEY_LOCAL_MACHINE)), ERROR_SUCCESS);
    }

    // Type 1 is a SQL Server login and type 0 is Windows security. The password must be saved
    // scrambled, since the readers unscramble whatever they find.
    void SaveLogin(DWORD type, const char* user, const char* password) {
        CRegistryKey registry;
        CString scrambled;
        ScrambleTextReversed(password, scrambled);
        registry.WriteDword(RegKeyUtilities, "ZVEnterprise", "EntLoginType", type);
        registry.WriteString(RegKeyUtilities, "ZVEnterprise", "Username", user);
        registry.WriteString(RegKeyUtilities, "ZVEnterprise", "Password", scrambled);
    }

    CString SavedPassword() {
        CString plain;
        UnscrambleTextReversed(CRegistryKey().ReadString(RegKeyUtilities, "ZVEnterprise", "Password", ""),
                               plain);
        return plain;
    }
};

// The section of the current site decides the answer: a DbServer entry means SQL Server, even with
// no value, while no entry or the value -1 means it is not. With no site set, the cases expect
// [Site1] to be used.
TEST_F(SiteSqlLoginTest, TheStorefrontsSitesIniSaysWhetherTheCurrentSiteIsOnSqlServer) {
    std::string sites = Path("corvex");
    vqtest::WriteWholeFile(sites + "/Sites.ini", "[Site1]\r\nDbServer=OFFICE\\SQL\r\n"
                                                 "[Shop2]\r\nName=Shop2\r\n"
                                                 "[Shop3]\r\nDbServer=\r\n"
                                                 "[Shop4]\r\nDbServer=-1\r\n");
    // This lands beside the folder as corvexSites.ini, the name that results when a user folder
    // without its separator is joined to the file name. Its [Site1] has no DbServer, so reading it
    // gives false where corvex/Sites.ini gives true.
    vqtest::WriteWholeFile(sites + "Sites.ini", "[Site1]\r\nName=NextToTheFolder\r\n");
    SaveLogin(1, "sa", "pw");
    struct Case {
        const char* what;
        std::optional<std::string> userFolder;
        std::optional<std::string> machineFolder;
        std::optional<std::string> site;
        bool onSqlServer;
    };
    // The third case has both folders set: the user's wins and leads to corvexSites.ini, hence
    // false. Had the machine's folder been used, the answer would be true.
    const std::vector<Case> cases{
        {"no folder anywhere", std::nullopt, std::nullopt, std::nullopt, false},
        {"machine folder gets its separator", std::nullopt, sites, std::nullopt, true},
        {"user folder is taken as written", sites, sites + "/", std::nullopt, false},
        {"user folder with its separator", sites + "/", std::nullopt, std::nullopt, true},
        {"user folder written the Windows way", sites + "\\", std::nullopt, std::nullopt, true},
        {"no DbServer in the site's section", sites + "/", std::nullopt, "Shop2", false},
        {"an empty DbServer still means SQL Server", sites + "/", std::nullopt, "Shop3", true},
        {"the missing marker", sites + "/", std::nullopt, "Shop4", false},
        {"no section for the site", sites + "/", std::nullopt, "Nowhere", false},
        {"a missing Sites.ini", Path("empty/"), std::nullopt, std::nullopt, false},
    };
    // Each round writes the user folder, the site and the machine folder, blank ones too, so that
    // no setting of the round before carries over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRegistryKey registry;
        registry.WriteString(RegKeyStorefront, "\\Sites", "SitesFolder", c.userFolder.value_or("").c_str());
        registry.WriteString(RegKeyStorefront, "", "Site", c.site.value_or("").c_str());
        WriteMachineSitesFolder(c.machineFolder.value_or(""));

        bool sqlServerLogin = false;
        // The marker text shows that a site not on SQL Server leaves the caller's user and
        // password as they were.
        CString user = "untouched", password = "untouched";
        EXPECT_EQ(GetSiteSqlServerLogin(sqlServerLogin, user, password), c.onSqlServer);
        EXPECT_STREQ(user, c.onSqlServer ? "sa" : "untouched");
        EXPECT_STREQ(password, c.onSqlServer ? "pw" : "untouched");
        EXPECT_EQ(sqlServerLogin, c.onSqlServer);
    }
}

// The return value and the flag answer different questions: the site is on SQL Server, so the call
// returns true, but the login is not a SQL Server one, so the flag is false.
TEST_F(SiteSqlLoginTest, WindowsSecurityGivesNoUserOrPasswordEvenWhenOnesAreSaved) {
    std::string sites = Path("corvex/");
    vqtest::WriteWholeFile(sites + "Sites.ini", "[Site1]\r\nDbServer=OFFICE\r\n");
    CRegistryKey().WriteString(RegKeyStorefront, "\\Sites", "SitesFolder", sites.c_str());
    SaveLogin(0, "sa", "pw");
    // All three start with the opposite of what is expected, so the checks pass only if the call
    // really overwrites them.
    bool sqlServerLogin = true;
    CString user = "stale", password = "stale";
    EXPECT_TRUE(GetSiteSqlServerLogin(sqlServerLogin, user, password));
    EXPECT_FALSE(sqlServerLogin);
    EXPECT_STREQ(user, "");
    EXPECT_STREQ(password, "");
}

// The window shows twelve X characters in place of the password. Save goes by OnPasswordEdited
// having been called, not by comparing texts, so "XXXXXXXXXXXXnew" is saved exactly as typed, X
// characters included, and an emptied field saves an empty password.
TEST_F(SiteSqlLoginTest, TheLoginWindowNeverShowsThePasswordAndReplacesItOnlyWhenTyped) {
    struct Case {
        const char* what;
        bool edited;
        const char* field;
        const char* saved;
    };
    const std::vector<Case> cases{
        {"OK without touching the field", false, CSiteSqlLogin::kHiddenPassword, "old secret"},
        {"characters added to the hidden text", true, "XXXXXXXXXXXXnew", "XXXXXXXXXXXXnew"},
        {"a new password typed", true, "new secret", "new secret"},
        {"the field emptied", true, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SaveLogin(1, "sa", "old secret");
        CSiteSqlLogin login;
        EXPECT_EQ(login.m_nLoginType, 1);
        EXPECT_STREQ(login.m_strUsername, "sa");
        EXPECT_STREQ(login.m_strShownPassword, "XXXXXXXXXXXX");
        EXPECT_STREQ(login.m_strStoredPassword, "old secret");
        EXPECT_FALSE(login.m_bPasswordChanged);
        EXPECT_TRUE(login.AreLoginFieldsEnabled());

        // Setting the field alone does not count as an edit: in the first case it holds the X
        // characters and Save must still keep "old secret".
        login.m_strShownPassword = c.field;
        if (c.edited)
            login.OnPasswordEdited();
        login.Save();
        EXPECT_STREQ(SavedPassword(), c.saved);
        std::string stored =
            CRegistryKey().ReadString(RegKeyUtilities, "ZVEnterprise", "Password", "").GetString();
        // An empty text is found at position 0 of any string, so the emptied field has to skip
        // this check.
        if (*c.saved) {
            EXPECT_EQ(stored.find(c.saved), std::string::npos) << "never kept in clear";
        }
    }
}

// Disabled fields are still written: the changed user name and the untouched password both survive
// a save under Windows security, ready for a switch back.
TEST_F(SiteSqlLoginTest, WindowsSecurityStillSavesTheUserAndPasswordAsTheyStand) {
    SaveLogin(1, "sa", "pw");
    CSiteSqlLogin login;
    login.m_nLoginType = CSiteSqlLogin::kWindowsSecurity;
    EXPECT_FALSE(login.AreLoginFieldsEnabled());
    login.m_strUsername = "someone";
    login.Save();
    CSiteSqlLogin reloaded;
    EXPECT_EQ(reloaded.m_nLoginType, 0);
    EXPECT_STREQ(reloaded.m_strUsername, "someone");
    EXPECT_STREQ(reloaded.m_strStoredPassword, "pw");
    // The subkey is joined on with no backslash between: 1 + 9 + 12 characters make the 22
    // compared here. Adding a separator would move the key and lose the logins already saved.
    EXPECT_EQ(CRegistryKey().BuildKeyPath(RegKeyUtilities, "ZVEnterprise").Right(22),
              "\\UtilitiesZVEnterprise");
}

} // namespace
