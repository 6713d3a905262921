// Site renames told through the notice file: each running program takes each rename once and in
// order, whatever it held before, and the other notices of the file stay as they were.
#include "Common/Files/SiteRenameNotices.h"

#include "Common/Files/MessageFile.h"
#include "Common/Files/SiteSlotFiles.h"
#include "support/Sandbox.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class SiteRenameNoticesTest : public vqtest::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        fs::create_directories(Folder().str());
    }
    CString Folder() const { return CString(Path("shared")); }

    std::vector<std::string> Notices() const {
        CMessageFile file(kNoticeFileName, 30, 20);
        std::vector<std::string> texts;
        file.ReplaceNotices(Folder(), [&](const std::vector<CString>& all, std::vector<bool>&) {
            for (const CString& text : all)
                texts.push_back(text.str());
            return std::optional<CString>();
        });
        return texts;
    }

    static std::vector<std::string> Names(const std::vector<SiteRenameNotice>& renames) {
        std::vector<std::string> names;
        for (const SiteRenameNotice& rename : renames)
            names.push_back(rename.from.str() + ">" + rename.to.str());
        return names;
    }
};

TEST_F(SiteRenameNoticesTest, EachProgramTakesTheRenamesPostedSinceItStartedOnceAndInOrder) {
    // A folder without the file: nothing to take, and no file made by looking.
    CSiteRenameFollower beforeAny(Folder());
    EXPECT_TRUE(beforeAny.TakeNew().empty());
    EXPECT_FALSE(fs::exists(Path("shared/LDNBK.LDF")));

    CMessageFile other(kNoticeFileName, 30, 20);
    ASSERT_EQ(other.ReplaceNotices(Folder(),
                                   [](const std::vector<CString>&, std::vector<bool>&) {
                                       return std::optional<CString>(CString("!ORDS!||Second Shop\xA7"
                                                                             "3\xAC"));
                                   }),
              CLockFile::kSyncDone);
    ASSERT_TRUE(PostSiteRename(Folder(), "Second Shop", "Outlet Shop"));
    // Started after the first rename: its settings already carry it.
    CSiteRenameFollower later(Folder());
    ASSERT_TRUE(PostSiteRename(Folder(), "Outlet Shop", "Outlet Two"));
    ASSERT_TRUE(PostSiteRename(Folder(), "Main Shop", "Outlet Shop"));

    const std::vector<SiteRenameNotice> all = beforeAny.TakeNew();
    EXPECT_EQ(Names(all), (std::vector<std::string>{"Second Shop>Outlet Shop", "Outlet Shop>Outlet Two",
                                                    "Main Shop>Outlet Shop"}));
    EXPECT_TRUE(beforeAny.TakeNew().empty()) << "each rename is given once";
    EXPECT_EQ(Names(later.TakeNew()),
              (std::vector<std::string>{"Outlet Shop>Outlet Two", "Main Shop>Outlet Shop"}));

    // In order: a name held before the first rename ends at the last name of its own site, and a
    // site that took a freed name is not mixed up with it.
    const std::vector<std::pair<const char*, const char*>> followed = {
        {"Second Shop", "Outlet Two"}, {"Main Shop", "Outlet Shop"}, {"Outlet Two", "Outlet Two"}, {"", ""}};
    for (const auto& [held, now] : followed)
        EXPECT_EQ(CSiteRenameFollower::Follow(held, all).str(), now) << held;

    // The other notices stay.
    EXPECT_EQ(Notices().front(), std::string("!ORDS!||Second Shop\xA7"
                                             "3\xAC"));
}

TEST_F(SiteRenameNoticesTest, OnlyTheNewestRenamesStayInTheFileAndTheNumbersGoOnAfterThem) {
    CSiteRenameFollower follower(Folder());
    for (int n = 0; n < kKeptSiteRenames + 3; ++n)
        ASSERT_TRUE(PostSiteRename(Folder(), ("Shop " + std::to_string(n)).c_str(),
                                   ("Shop " + std::to_string(n + 1)).c_str()));
    const std::vector<SiteRenameNotice> kept = ReadSiteRenames(Folder());
    ASSERT_EQ(kept.size(), static_cast<size_t>(kKeptSiteRenames));
    EXPECT_EQ(kept.front().from.str(), "Shop 3");
    EXPECT_EQ(kept.back().to.str(), "Shop " + std::to_string(kKeptSiteRenames + 3));
    for (size_t i = 1; i < kept.size(); ++i)
        EXPECT_GT(kept[i].number, kept[i - 1].number);
    EXPECT_EQ(Notices().size(), static_cast<size_t>(kKeptSiteRenames));

    // A file emptied (every notice taken out) still numbers on past what a program has taken.
    fs::remove(Path("shared/LDNBK.LDF"));
    follower.TakeNew();
    ASSERT_TRUE(PostSiteRename(Folder(), "Shop 11", "Shop 12"));
    EXPECT_EQ(Names(follower.TakeNew()), std::vector<std::string>{"Shop 11>Shop 12"});
}

} // namespace
