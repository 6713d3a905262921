/*
 * Checks how the folder of one site and the folder of all sites are worked out from stored
 * settings. The fixture fixes the storefront version, the tests write whatever values they need
 * into the user store or the machine-wide store, and then they call the lookup functions. These
 * return a path and can also fill in the site name passed to them, so both results are compared.
 */
#include "Common/Sites/StorefrontFolders.h"
#include "Common/Helpers/FileHelpers.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/RegistryKey.h"
#include "Platform/Win/Desktop.h"
#include "Platform/Win/Registry.h"
#include "Platform/Win/System.h"
#include "support/FakeClock.h"
#include "support/FakeDesktop.h"
#include "support/Sandbox.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class StorefrontFolderTest : public vqtest::SandboxTest {
protected:
    static constexpr int kVersion = 11;

    void SetUp() override {
        SandboxTest::SetUp();
        SetStorefrontVersion(kVersion, true);
    }

    // The machine-wide store is read-only: fill a scratch user store and copy it into place.
    void WriteMachineValue(const char* subkey, const char* name, const char* value) {
        // While this variable points at the scratch folder, HKEY_CURRENT_USER means the scratch
        // store, so the test's own user values stay out of the machine-wide file. A failing
        // ASSERT_EQ below leaves only this helper; the calling test runs on.
        vqtest::ScopedEnv env;
        env.Set("XDG_CONFIG_HOME", Path("machine-scratch"));
        CRegistryKey().WriteString(RegKeyStorefront, subkey, name, value);
        fs::create_directories(fs::path(RegStoreFile(HKEY_LOCAL_MACHINE)).parent_path());
        ASSERT_EQ(RegSaveStore(HKEY_CURRENT_USER, RegStoreFile(HKEY_LOCAL_MACHINE)), ERROR_SUCCESS);
    }
    void WriteUserValue(const char* subkey, const char* name, const char* value) {
        CRegistryKey().WriteString(RegKeyStorefront, subkey, name, value);
    }
};

TEST_F(StorefrontFolderTest, SiteFolderPrefersTheSitesFolderOverTheInstallRoot) {
    WriteUserValue("", "Site", "MyShop");
    WriteUserValue("\\Original\\InstallRoot", "", "/opt/corvex");

    CString site;
    EXPECT_STREQ(GetStorefrontSiteFolder(site, "", "\\Sites", kVersion), "/opt/corvex/Sites/MyShop");
    EXPECT_STREQ(site, "MyShop");

    // A stored SitesFolder already holds the sites, so "\\Sites" is not added to it. A root passed
    // by the caller wins over it and does get its subfolder, giving /else/Sub/Given.
    WriteMachineValue("\\Sites", "SitesFolder", "/srv/corvex-sites");
    site = "Given";
    EXPECT_STREQ(GetStorefrontSiteFolder(site, "", "\\Sites", kVersion), "/srv/corvex-sites/Given");
    EXPECT_STREQ(GetStorefrontSiteFolder(site, "/else", "\\Sub", kVersion), "/else/Sub/Given");
}

TEST_F(StorefrontFolderTest, SitesFolderTakesTheSitesSubFolderWhenItExists) {
    WriteUserValue("", "Site", "MyShop");
    std::string root = Path("corvex");
    WriteUserValue("\\Original\\InstallRoot", "", root.c_str());
    CString site = "stale";
    EXPECT_STREQ(GetStorefrontSitesFolder(site, kVersion), root.c_str());
    EXPECT_STREQ(site, "MyShop");

    fs::create_directories(root + "/Sites");
    EXPECT_STREQ(GetStorefrontSitesFolder(site, kVersion), (root + "/Sites").c_str());

    // The stored folder also gains an existing Sites subfolder, and its trailing slash must not be
    // doubled.
    WriteMachineValue("\\Sites", "SitesFolder", (root + "/").c_str());
    EXPECT_STREQ(GetStorefrontSitesFolder(site, kVersion), (root + "/Sites").c_str());
}

TEST_F(StorefrontFolderTest, NothingStoredGivesEmptyTexts) {
    CString site = "stale";
    EXPECT_STREQ(GetStorefrontSitesFolder(site, kVersion), "");
    EXPECT_STREQ(site, "");
}

} // namespace
