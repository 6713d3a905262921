// A renamed site's entries in the data folder's lock and notice files: the orders other PCs are
// editing stay theirs under the new name and their users are told, the notices' per-site counts go
// on under it, and nothing of another site (a name that contains the old one, or that the old one
// starts) moves.
#include "Common/Files/SiteSlotFiles.h"

#include "Common/Files/MessageFile.h"
#include "Common/Files/SiteCountEntry.h"
#include "Common/Files/UserMessages.h"
#include "Common/Helpers/DesktopHelpers.h"
#include "support/Sandbox.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class SiteSlotFilesTest : public vqtest::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        fs::create_directories(Folder().str());
    }
    CString Folder() const { return CString(Path("shared")); }

    // The notices of one of the folder's notice files in file order, none taken out.
    std::vector<std::string> Notices(const char* fileName = kNoticeFileName) const {
        CMessageFile file(fileName, 30, 20);
        std::vector<std::string> texts;
        file.ReplaceNotices(Folder(), [&](const std::vector<CString>& all, std::vector<bool>&) {
            for (const CString& text : all)
                texts.push_back(text.str());
            return std::optional<CString>();
        });
        return texts;
    }

    void Post(const std::string& text) {
        CMessageFile file(kNoticeFileName, 30, 20);
        ASSERT_EQ(file.ReplaceNotices(Folder(),
                                      [&](const std::vector<CString>&, std::vector<bool>&) {
                                          return std::optional<CString>(CString(text));
                                      }),
                  CLockFile::kSyncDone);
    }

    static CStringArray Sites(std::initializer_list<const char*> names) {
        CStringArray sites;
        for (const char* name : names)
            sites.Add(name);
        return sites;
    }
};

// Entry of the per-site counts: name, 0xA7, count, 0xAC.
std::string Entry(const std::string& site, int count) {
    return site + kSiteCountOpen + std::to_string(count) + kSiteCountClose;
}

TEST_F(SiteSlotFilesTest, OrdersBeingEditedStayHeldByTheirPCsUnderTheNewName) {
    struct Row {
        // Null: this PC.
        const char* owner;
        CString key;
        // The key the owner holds after "Shop" became "Garden"; null: the key as it was.
        const char* after;
    };
    const std::vector<Row> rows = {
        {"PC-A", FormatOrderLockKey("Shop", 77), "Garden77"},
        {"PC-B", FormatOrderLockKey("Shop", 5), "Garden5"},
        {nullptr, FormatOrderLockKey("Shop", 9), "Garden9"},
        // Order 23 of "Shop1", which gives the same key as order 123 of "Shop" would: left alone.
        {"PC-C", FormatOrderLockKey("Shop1", 23), nullptr},
        {"PC-D", FormatOrderLockKey("My Shop", 5), nullptr},
        {"PC-E", "COMPANY", nullptr},
        {"PC-F", "Shop", nullptr},
        {"PC-G", "Shopkeeper12", nullptr},
    };
    std::vector<std::unique_ptr<CLockFile>> holders;
    for (const Row& row : rows) {
        holders.push_back(std::make_unique<CLockFile>(kOrderLockFileName, 30, 20));
        holders.back()->SetSlotText(row.owner ? CString(row.owner) : GetThisComputerName());
        ASSERT_EQ(holders.back()->SyncSlot(Folder(), row.key, false, false, false), CLockFile::kSyncDone)
            << row.owner;
    }
    EXPECT_TRUE(RenameSiteInSlotFiles(Folder(), "Shop", "Garden", Sites({"Garden", "Shop1", "My Shop"})));

    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        const CString held = row.after ? CString(row.after) : row.key;
        bool wrote = false;
        // The holder's save check finds its slot under the key it now has, and no PC has the old one.
        EXPECT_EQ(holders[i]->RunWhileKeyHeld(Folder(), held, [&] { wrote = true; }), CLockFile::kSyncDone)
            << row.owner;
        EXPECT_TRUE(wrote) << row.owner;
        if (row.after) {
            CLockFile other(kOrderLockFileName, 30, 20);
            other.SetSlotText("PC-Z");
            EXPECT_EQ(other.SyncSlot(Folder(), row.key, false, false, false), CLockFile::kSyncDone)
                << row.owner << ": the old key is free";
            EXPECT_EQ(other.SyncSlot(Folder(), held, false, false, false), CLockFile::kSyncKeyHeld)
                << row.owner << ": the new key is the holder's";
            EXPECT_EQ(other.GetHolderName(), row.owner ? CString(row.owner) : GetThisComputerName());
        }
    }
    // Each other PC whose save the rename refuses is told; this PC's user renamed the site.
    const std::string from = "||" + GetThisComputerName().str() + "~~";
    const std::string told = R"(The site "Shop" is now "Garden": open it under its new name to go on.)";
    EXPECT_EQ(Notices(kUserMessageFileName),
              (std::vector<std::string>{"PC-A" + from + told, "PC-B" + from + told}));
}

TEST_F(SiteSlotFilesTest, TheNoticesCountsGoOnUnderTheNewNameInTheirPlace) {
    Post("!RVT2!||Idle");
    Post("!ORDS!||" + Entry("Shop", 7) + Entry("Garden", 2) + Entry("My Shop", 4));
    Post("PC-B||PC-A~~Shop is closing");
    Post("!FNCN!||" + Entry("My Shop", 3) + Entry("Shop", 5) + Entry("Shop2", 9));
    EXPECT_TRUE(RenameSiteInSlotFiles(Folder(), "Shop", "Garden", Sites({"Garden", "My Shop", "Shop2"})));
    // A count left by a former "Garden" is not this site's: it goes.
    const std::vector<std::string> expected = {
        "!RVT2!||Idle",
        "PC-B||PC-A~~Shop is closing",
        "!ORDS!||" + Entry("Garden", 7) + Entry("My Shop", 4),
        "!FNCN!||" + Entry("My Shop", 3) + Entry("Garden", 5) + Entry("Shop2", 9),
    };
    EXPECT_EQ(Notices(), expected);
}

// A longer name that makes a full notice longer than its slot holds gives up the oldest entries, as
// the notice's writers do.
TEST_F(SiteSlotFilesTest, ALongerNameInAFullNoticeGivesUpTheOldestEntries) {
    std::string entries;
    for (int i = 1; i <= 20; ++i)
        entries += Entry("S" + std::string(i < 10 ? "0" : "") + std::to_string(i), 1);
    ASSERT_EQ(8 + entries.size(), static_cast<size_t>(CLockFile::KeyCapacity()));
    Post("!FNCN!||" + entries);
    const std::string longName(20, 'L');
    EXPECT_TRUE(RenameSiteInSlotFiles(Folder(), "S05", longName.c_str(), Sites({longName.c_str()})));
    std::string expected = entries.substr(3 * Entry("S01", 1).size());
    expected.replace(expected.find("S05"), 3, longName);
    EXPECT_EQ(Notices(), std::vector<std::string>{"!FNCN!||" + expected});
}

TEST_F(SiteSlotFilesTest, NoFilesMakesNone) {
    EXPECT_TRUE(RenameSiteInSlotFiles(Folder(), "Shop", "Garden", Sites({"Garden"})));
    EXPECT_TRUE(RemoveSiteFromSlotFiles(Folder(), "Shop"));
    EXPECT_EQ(FindSiteOrderHolder(Folder(), "Shop", Sites({"Shop"})), CString());
    EXPECT_TRUE(fs::is_empty(Folder().str()));
}

// A site is held while a PC edits one of its orders; another site's order (a longer name that starts
// with it, or the shared numbering lock) is not its, and reading the file changes nothing.
TEST_F(SiteSlotFilesTest, ASiteIsHeldByThePCEditingOneOfItsOrders) {
    struct Row {
        const char* owner;
        CString key;
    };
    const std::vector<Row> held = {
        {"PC-C", FormatOrderLockKey("Shop1", 23)},
        {"PC-E", "COMPANY"},
        {"PC-D", FormatOrderLockKey("My Shop", 5)},
        {"PC-A", FormatOrderLockKey("Shop", 77)},
    };
    std::vector<std::unique_ptr<CLockFile>> holders;
    for (const Row& row : held) {
        holders.push_back(std::make_unique<CLockFile>(kOrderLockFileName, 30, 20));
        holders.back()->SetSlotText(row.owner);
        ASSERT_EQ(holders.back()->SyncSlot(Folder(), row.key, false, false, false), CLockFile::kSyncDone);
    }
    const std::string before = vqtest::ReadWholeFile(Path("shared/LDODR.LDF"));
    const CStringArray sites = Sites({"Shop", "Shop1", "My Shop", "Garden"});
    EXPECT_EQ(FindSiteOrderHolder(Folder(), "Shop", sites), CString("PC-A"));
    EXPECT_EQ(FindSiteOrderHolder(Folder(), "Shop1", sites), CString("PC-C"));
    EXPECT_EQ(FindSiteOrderHolder(Folder(), "Garden", sites), CString());
    EXPECT_EQ(vqtest::ReadWholeFile(Path("shared/LDODR.LDF")), before);
}

// A deleted site's counts leave the notices; a notice left without entries goes.
TEST_F(SiteSlotFilesTest, ADeletedSitesCountsLeaveTheNotices) {
    Post("!RVT2!||Idle");
    Post("!ORDS!||" + Entry("Shop", 7));
    Post("!FNCN!||" + Entry("My Shop", 3) + Entry("Shop", 5) + Entry("Shop2", 9));
    EXPECT_TRUE(RemoveSiteFromSlotFiles(Folder(), "Shop"));
    const std::vector<std::string> expected = {
        "!RVT2!||Idle",
        "!FNCN!||" + Entry("My Shop", 3) + Entry("Shop2", 9),
    };
    EXPECT_EQ(Notices(), expected);
}

} // namespace
