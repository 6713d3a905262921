// The choices of the move-orders windows: the age codes the orders window stores, and the sites
// a move can go to.
#include "Main/orders/MoveOrderChoices.h"

#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(MoveOrderChoicesTest, AgeChoicesAndCodesMapBothWaysWithTheirFallbacks) {
    const struct {
        int choice;
        long code;
    } table[] = {{0, 32}, {1, 33}, {2, 34}, {3, 35}, {4, 36}, {5, 40}, {6, 41}};
    for (const auto& row : table) {
        EXPECT_EQ(MoveAgeCodeFromChoice(row.choice), row.code) << row.choice;
        EXPECT_EQ(MoveAgeChoiceFromCode(row.code), row.choice) << row.code;
    }
    // No choice made, or one the list lacks: 60 days. A code no choice has: a week.
    for (int choice : {-1, 7, 40})
        EXPECT_EQ(MoveAgeCodeFromChoice(choice), 35) << choice;
    for (long code : {0L, 31L, 37L, 39L, 42L, -1L})
        EXPECT_EQ(MoveAgeChoiceFromCode(code), 0) << code;
}

class MoveTargetSitesTest : public vqtest::SandboxTest {};

TEST_F(MoveTargetSitesTest, AFolderWithoutSitesOffersNoneAndAMissingOneFails) {
    CStringArray sites;
    int selected = 7;
    EXPECT_FALSE(ListMoveTargetSites(Path("nowhere").c_str(), "A", "A", sites, selected));
    EXPECT_EQ(selected, -1);
    std::filesystem::create_directories(Path("data/websites/Only"));
    EXPECT_TRUE(ListMoveTargetSites(Path("data").c_str(), "Only", "Only", sites, selected));
    EXPECT_EQ(sites.GetSize(), 0);
    EXPECT_EQ(selected, -1);
    // A file beside the sites is no site.
    vqtest::WriteWholeFile(Path("data/websites/notes.txt"), "x");
    std::filesystem::create_directories(Path("data/websites/Second"));
    EXPECT_TRUE(ListMoveTargetSites(Path("data").c_str(), "Only", "", sites, selected));
    ASSERT_EQ(sites.GetSize(), 1);
    EXPECT_EQ(std::string(sites[0].GetString()), "Second");
    EXPECT_EQ(selected, 0);
}

} // namespace
