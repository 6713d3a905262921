// A site's settings moved to its new name: every key and value kept under the site's name or naming
// it, in the order program's settings (with the older keys run on into its name) and the shared
// e-mail set-up's, and nothing of another site, of another installation's or of the programs' own.
// The whole of both settings trees is compared before and after.
#include "Common/Sites/SiteSettings.h"

#include "Common/Settings/EmailSetup.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Sites/Sites.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct SiteSettingRow {
    int id;
    std::string subkey;
    std::string name;
    // A number is stored as a DWORD, a text as a string.
    std::string text;
    long number;
};

std::string SiteSettingKey(int id, const std::string& subkey) {
    return (id == RegKeyOrderProcessing ? "FNKD" : "Utilities") + subkey;
}

// A site of this installation whose settings name the renamed one, and the keys run on into the
// order program's key that the tests look at.
constexpr char kOtherSite[] = "Other Site";
const char* const kRunOnKeys[] = {"Bob's Shop", "Garden Annex", kOtherSite};

class SiteSettingsTest : public vqtest::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        SetStorefrontVersion(30, true);
        std::filesystem::create_directories(GetSiteFolder(kOtherSite).str());
    }

    static void Write(const std::vector<SiteSettingRow>& rows) {
        CRegistryKey registry;
        for (const SiteSettingRow& row : rows) {
            if (row.text.empty())
                registry.WriteDword(row.id, row.subkey.c_str(), row.name.c_str(),
                                    static_cast<DWORD>(row.number));
            else
                registry.WriteString(row.id, row.subkey.c_str(), row.name.c_str(), row.text.c_str());
        }
    }

    // Every value of both trees and of the run-on keys as "<tree><subkey> | <name> = <value>", sorted.
    static std::vector<std::string> Settings() {
        std::vector<std::string> lines;
        std::vector<std::pair<int, RegistryTreeKey>> keys;
        for (const int id : {RegKeyOrderProcessing, RegKeyUtilities}) {
            std::vector<RegistryTreeKey> tree;
            EXPECT_TRUE(CRegistryKey().ReadTree(id, tree));
            for (const RegistryTreeKey& key : tree)
                keys.emplace_back(id, key);
        }
        for (const char* runOn : kRunOnKeys) {
            std::vector<RegistryTreeKey> tree;
            EXPECT_TRUE(CRegistryKey().ReadTree(RegKeyOrderProcessing, tree, runOn));
            for (const RegistryTreeKey& key : tree)
                keys.emplace_back(RegKeyOrderProcessing, key);
        }
        for (const auto& [id, key] : keys)
            for (const RegistryValue& value : key.values) {
                std::string data = value.data;
                if (value.dwType == REG_DWORD && data.size() == sizeof(DWORD)) {
                    DWORD number = 0;
                    std::memcpy(&number, data.data(), sizeof(number));
                    data = std::to_string(number);
                }
                lines.push_back(SiteSettingKey(id, key.strSubkey.str()) + " | " + value.strName.str() +
                                " = " + data);
            }
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    static std::vector<std::string> Lines(const std::vector<SiteSettingRow>& rows) {
        std::vector<std::string> lines;
        for (const SiteSettingRow& row : rows)
            lines.push_back(SiteSettingKey(row.id, row.subkey) + " | " + row.name + " = " +
                            (row.text.empty() ? std::to_string(row.number) : row.text));
        std::sort(lines.begin(), lines.end());
        return lines;
    }
};

constexpr int kSsOrders = RegKeyOrderProcessing;
constexpr int kSsUtilities = RegKeyUtilities;

// What stays whatever "Bob's Shop" becomes: other sites', the shared values, and texts that only
// look like a site's name.
std::vector<SiteSettingRow> RowsOfNoSite() {
    return {
        {kSsOrders, "", "Greeting", "Bob's Shop", 0},
        {kSsOrders, "\\Bob's Shop 2", "FirstStartDone", "", 1},
        {kSsOrders, "\\Bob's Shop 2", "AutoArchiveTo", "Bob's Shop 2", 0},
        {kSsOrders, "\\Other Site", "AutoArchiveDate", "", 40},
        {kSsOrders, "\\Other Site", "SalesNote", "Bob's Shop", 0},
        {kSsOrders, "\\Bob", "FirstStartDone", "", 1},
        {kSsOrders, "\\TrackOrders", "Shared", "yes", 0},
        {kSsOrders, "\\TrackOrders\\Bob", "Website", "http://bob.example", 0},
        {kSsOrders, "\\Email Server", "SMTPName", "plain", 0},
        {kSsOrders, "\\Email Server", "SMTPNameBob", "Bob alone", 0},
        {kSsOrders, "\\FNKD", "ImportSettings0", "[orders.csv][0][6]", 0},
        {kSsOrders, "\\Scheduler Options", "TaskSite1", "Bob", 0},
        {kSsOrders, "\\Scheduler Options", "TaskName0", "Bob's Shop", 0},
        {kSsOrders, "\\Scheduler Options", "TaskSiteNote", "Bob's Shop", 0},
        {kSsUtilities, "\\Email Server", "SMTPHost", "smtp.example", 0},
        {kSsUtilities, "\\Email Server", "UseDifferentSender", "", 1},
    };
}

// The site's own, written under `site`.
std::vector<SiteSettingRow> RowsOfSite(const std::string& site) {
    const std::string database = MakeSiteSession(site.c_str()).GetDatabasePath().str();
    std::vector<SiteSettingRow> rows = {
        {kSsOrders, "", "Last Site", site, 0},
        {kSsOrders, "", "Last Remote Site", site, 0},
        {kSsOrders, "", "MoveAllOrdersTo", site, 0},
        {kSsOrders, "", "LastDatabaseUsed", database, 0},
        {kSsOrders, "\\Other Site", "AutoArchiveTo", site, 0},
        {kSsOrders, kOtherSite, "AutoArchiveTo", site, 0},
        {kSsOrders, site, "AutoArchiveDate", "", 30},
        {kSsOrders, site + "\\Older", "Kept", "below the run-on key", 0},
        {kSsOrders, "\\Scheduler Options", "TaskSite0", site, 0},
        {kSsOrders, "\\Scheduler Options", "TaskSite2", site, 0},
    };
    const auto named = [&](const char* prefix) { return prefix + site; };
    const auto key = [&](const char* parent, const char* below) { return parent + ("\\" + site) + below; };
    rows.push_back({kSsOrders, key("", ""), "AutoMoveCheckStamp", "2026/12/01 10:00", 0});
    rows.push_back({kSsOrders, key("", ""), "BackupFingerprint", "", 7});
    rows.push_back({kSsOrders, key("", "\\Deeper"), "Kept", "below the site's key", 0});
    rows.push_back({kSsOrders, key("\\TrackOrders", ""), "Website", "http://garden.example", 0});
    rows.push_back({kSsOrders, "\\Email Server", named("SMTPName"), "Bob's sender", 0});
    rows.push_back({kSsOrders, "\\Email Server", named("SMTPReply"), "bob@example.com", 0});
    rows.push_back({kSsOrders, "\\Invoice Options", named("ReportTemplate"), "Templates\\Garden.html", 0});
    rows.push_back(
        {kSsOrders, "\\Invoice Options", named("ReportOtherTemplate"), "Templates\\Other.html", 0});
    rows.push_back({kSsOrders, "\\Packing List Options", named("ReportPaperType"), "", 2});
    rows.push_back({kSsOrders, "\\FNKD", named("Last Type"), "", 3});
    rows.push_back({kSsUtilities, "\\Email Server", named("SMTPName"), "Bob in the shared set-up", 0});
    rows.push_back({kSsUtilities, "\\Email Server", named("SMTPReply"), "shared@example.com", 0});
    rows.push_back({kSsUtilities, "\\Email Server", named("SSL"), "", 1});
    return rows;
}

std::vector<SiteSettingRow> JoinedSettingRows(std::vector<SiteSettingRow> first,
                                              const std::vector<SiteSettingRow>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

TEST_F(SiteSettingsTest, EverySettingOfTheSiteMovesToTheNewNameAndNothingElse) {
    Write(JoinedSettingRows(RowsOfNoSite(), RowsOfSite("Bob's Shop")));
    const std::vector<SiteSettingRow> expected =
        JoinedSettingRows(RowsOfNoSite(), RowsOfSite("Garden Annex"));
    EXPECT_TRUE(MoveSiteSettings("Bob's Shop", "Garden Annex"));
    EXPECT_EQ(Settings(), Lines(expected));

    // The shared e-mail set-up reads the site's sender under its new name only.
    CEmailSetup garden(kSsOrders, "Garden Annex", false);
    EXPECT_EQ(garden.GetSenderName(), "Bob in the shared set-up");
    EXPECT_EQ(garden.GetReplyAddress(), "shared@example.com");
    EXPECT_TRUE(garden.GetSSL());
    CEmailSetup old(kSsOrders, "Bob's Shop", false);
    EXPECT_EQ(old.GetSenderName(), "");

    // And back again: as it was.
    EXPECT_TRUE(MoveSiteSettings("Garden Annex", "Bob's Shop"));
    EXPECT_EQ(Settings(), Lines(JoinedSettingRows(RowsOfNoSite(), RowsOfSite("Bob's Shop"))));
}

// Settings a former site of the new name left behind: the renamed site's own win, and what it has
// none of stays.
TEST_F(SiteSettingsTest, LeftoversUnderTheNewNameGiveWayToTheRenamedSite) {
    const std::vector<SiteSettingRow> leftovers = {
        {kSsOrders, "\\Garden Annex", "BackupFingerprint", "", 99},
        {kSsOrders, "\\Garden Annex", "Leftover", "from before", 0},
        {kSsOrders, "\\TrackOrders\\Garden Annex", "Website", "http://stale.example", 0},
        {kSsOrders, "\\Email Server", "SMTPNameGarden Annex", "stale sender", 0},
    };
    Write(JoinedSettingRows(JoinedSettingRows(RowsOfNoSite(), RowsOfSite("Bob's Shop")), leftovers));
    EXPECT_TRUE(MoveSiteSettings("Bob's Shop", "Garden Annex"));
    std::vector<SiteSettingRow> expected = JoinedSettingRows(RowsOfNoSite(), RowsOfSite("Garden Annex"));
    expected.push_back({kSsOrders, "\\Garden Annex", "Leftover", "from before", 0});
    EXPECT_EQ(Settings(), Lines(expected));
}

// The store finds a key or value under any case of its name: only the values that name the site
// change, and every setting reads under the new name.
TEST_F(SiteSettingsTest, ACaseOnlyRenameChangesTheValuesThatNameTheSite) {
    Write(JoinedSettingRows(RowsOfNoSite(), RowsOfSite("Bob's Shop")));
    EXPECT_TRUE(MoveSiteSettings("Bob's Shop", "BOB'S SHOP"));
    std::vector<std::string> expected = Lines(JoinedSettingRows(RowsOfNoSite(), RowsOfSite("Bob's Shop")));
    const std::string database = MakeSiteSession("BOB'S SHOP").GetDatabasePath().str();
    for (std::string& line : expected)
        for (const char* name : {"Last Site = ", "Last Remote Site = ", "MoveAllOrdersTo = ",
                                 "AutoArchiveTo = ", "TaskSite0 = ", "TaskSite2 = ", "LastDatabaseUsed = "})
            if (line.find(name) != std::string::npos && line.find("Bob's Shop 2") == std::string::npos)
                line.replace(line.find(name) + std::strlen(name), std::string::npos,
                             std::strcmp(name, "LastDatabaseUsed = ") == 0 ? database : "BOB'S SHOP");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Settings(), expected);
    EXPECT_EQ(CRegistryKey().ReadString(kSsOrders, "\\TrackOrders\\BOB'S SHOP", "Website", ""),
              "http://garden.example");
    EXPECT_EQ(CEmailSetup(kSsOrders, "BOB'S SHOP", false).GetSenderName(), "Bob in the shared set-up");
}

// "Last Remote Site" names a site of the data folder in "Remote Path", and "MoveAllOrdersTo" one of
// the order window's installation: they follow a rename only when that is this installation.
TEST_F(SiteSettingsTest, ValuesNamingAnotherInstallationsSitesStay) {
    enum class Remote { None, ThisOne, Another };
    const struct {
        bool useLocalSites;
        Remote remote;
        bool remoteSiteFollows;
        bool moveTargetFollows;
    } rows[] = {
        {true, Remote::None, true, true},     {false, Remote::None, true, true},
        {false, Remote::ThisOne, true, true}, {true, Remote::ThisOne, true, true},
        {true, Remote::Another, false, true}, {false, Remote::Another, false, false},
    };
    const std::string another = Path("another install");
    std::filesystem::create_directories(another + "/websites/Bob's Shop");
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.useLocalSites) + " " + std::to_string(static_cast<int>(row.remote)));
        CRegistryKey registry;
        registry.WriteLong(kSsOrders, "", "Use Local Sites", row.useLocalSites ? 1 : 0);
        const std::string remotePath = row.remote == Remote::None      ? ""
                                       : row.remote == Remote::ThisOne ? ProgramFolder() + "/"
                                                                       : another + "/";
        registry.WriteString(kSsOrders, "", "Remote Path", remotePath.c_str());
        registry.WriteString(kSsOrders, "", "Last Remote Site", "Bob's Shop");
        registry.WriteString(kSsOrders, "", "MoveAllOrdersTo", "Bob's Shop");
        EXPECT_TRUE(MoveSiteSettings("Bob's Shop", "Garden Annex"));
        EXPECT_EQ(registry.ReadString(kSsOrders, "", "Last Remote Site", ""),
                  row.remoteSiteFollows ? "Garden Annex" : "Bob's Shop");
        EXPECT_EQ(registry.ReadString(kSsOrders, "", "MoveAllOrdersTo", ""),
                  row.moveTargetFollows ? "Garden Annex" : "Bob's Shop");
    }
}

} // namespace
