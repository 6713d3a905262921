// The product manager's columns from its two field files, and its sorting, date placeholders and
// find over the rows.
#include "Main/catalog/ProductFields.h"

#include "support/FakeClock.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The section number is the field's ID, and the numbers may have gaps. Title has no FilterType,
// which the tests expect to read as 0.
constexpr char kPfCatalogue[] =
    "[Field1]\r\nName=SKU\r\nSortType=1\r\nWidth=120\r\nFieldSQL=sSKU\r\nFilterType=1\r\n"
    "[Field3]\r\nName=Title\r\nSortType=1\r\nWidth=200\r\nFieldSQL=sTitle\r\n"
    "[Field15]\r\nName=Stock\r\nSortType=3\r\nWidth=60\r\nFieldSQL=nCurrentStock\r\n"
    "FilterType=3\r\n";

// Two files make up a column list: the user file says which IDs are shown and in what order, the
// catalogue says what each ID means. The tests write both into the sandbox's program folder and
// load them from there.
class ProductFieldsTest : public vqtest::SandboxTest {
protected:
    void WriteFiles(const std::string& user, const std::string& catalogue = kPfCatalogue) {
        vqtest::WriteWholeFile(ProgramFolder() + "/" + kProductFieldCatalogue, catalogue);
        vqtest::WriteWholeFile(ProgramFolder() + "/" + kProductUserFields, user);
    }
    // Flattens a field to one line of ID, name, sort type, width, SQL name and filter type, so a
    // whole list is compared at once and a failure prints readably. An empty text shows as two
    // spaces in a row.
    static std::vector<std::string> Names(const std::vector<ProductField>& fields) {
        std::vector<std::string> names;
        for (const ProductField& field : fields)
            names.push_back(std::to_string(field.nID) + " " + field.sName.GetString() + " " +
                            std::to_string(field.nSortType) + " " + std::to_string(field.nWidth) + " " +
                            field.sFieldSQL.GetString() + " " + std::to_string(field.nFilterType));
        return names;
    }
};

TEST_F(ProductFieldsTest, TheUserFileListsTheColumnsInItsOrder) {
    // Sections are read by number from 1 until one has no ID. Field4 is missing, so Field5 and its
    // ID 15 are never reached. ID 3 is listed twice and gives two columns, as repeats are kept.
    WriteFiles("[Field1]\r\nID=3\r\n[Field2]\r\nID=1\r\n[Field3]\r\nID=3\r\n[Field5]\r\nID=15\r\n");
    EXPECT_EQ(
        Names(LoadProductFields()),
        (std::vector<std::string>{"3 Title 1 200 sTitle 0", "1 SKU 1 120 sSKU 1", "3 Title 1 200 sTitle 0"}));
}

TEST_F(ProductFieldsTest, WithoutListedColumnsTheListHasTheSingleSkuColumn) {
    // The width is 100 where the catalogue says 120, so this column is built in and not looked up.
    const std::vector<std::string> skuOnly{"1 SKU 1 100 sSKU 1"};
    // The first section without an ID, no user file at all, and an empty one.
    WriteFiles("[Field1]\r\nName=x\r\n[Field2]\r\nID=3\r\n");
    EXPECT_EQ(Names(LoadProductFields()), skuOnly);
    // The files of the step before are still there; only the user file goes, and the catalogue
    // alone must not bring up its fields.
    std::remove((ProgramFolder() + "/" + kProductUserFields).c_str());
    EXPECT_EQ(Names(LoadProductFields()), skuOnly);
    WriteFiles("");
    EXPECT_EQ(Names(LoadProductFields()), skuOnly);
}

TEST_F(ProductFieldsTest, AnIdTheCatalogueLacksGivesAnEmptyColumn) {
    WriteFiles("[Field1]\r\nID=99\r\n");
    // The column keeps its place and its ID, while its texts are empty and its numbers 0. Code
    // using the list must therefore cope with a width of 0 and no SQL name.
    EXPECT_EQ(Names(LoadProductFields()), (std::vector<std::string>{"99  0 0  0"}));
}

TEST_F(ProductFieldsTest, TheDeliveredCatalogueDescribesEveryProductField) {
    // Lists the IDs 1 to 87 in order, so the field with ID n lands at index n - 1. The checks on
    // indexes 0, 14 and 86 below rely on that.
    vqtest::WriteWholeFile(ProgramFolder() + "/" + kProductUserFields, [] {
        std::string user;
        for (int n = 1; n <= 87; ++n)
            user += "[Field" + std::to_string(n) + "]\r\nID=" + std::to_string(n) + "\r\n";
        return user;
    }());
    // Takes the catalogue delivered with the program instead of the short one above, so a field
    // added there without a name, SQL name or width fails here.
    std::filesystem::copy_file(VQ_PROGRAMS_FOLDER "/VQ_FennickOrderProductFields.ini",
                               ProgramFolder() + "/" + kProductFieldCatalogue,
                               std::filesystem::copy_options::overwrite_existing);
    const std::vector<ProductField> fields = LoadProductFields();
    ASSERT_EQ(fields.size(), 87U);
    for (const ProductField& field : fields) {
        EXPECT_FALSE(field.sName.IsEmpty()) << field.nID;
        EXPECT_FALSE(field.sFieldSQL.IsEmpty()) << field.nID;
        EXPECT_GT(field.nWidth, 0) << field.nID;
    }
    EXPECT_STREQ(fields[0].sFieldSQL, "sSKU");
    EXPECT_STREQ(fields[14].sFieldSQL, "nCurrentStock");
    EXPECT_EQ(fields[14].nSortType, 3);
    // The table is named because TProductMinor has an nID as well, and the bare name would be
    // ambiguous in a query over both.
    EXPECT_STREQ(fields[86].sFieldSQL, "[TProductMain].[nID]");
}

// An index past the end becomes the last column, 7 of 4 giving 3, and a negative one the first.
// With no columns the answer is 0, not -1, so it is no proof that a column exists.
TEST(ProductFieldIndex, StoredIndexesAreBroughtIntoTheColumns) {
    EXPECT_EQ(ClampColumnIndex(7, 4), 3);
    EXPECT_EQ(ClampColumnIndex(4, 4), 3);
    EXPECT_EQ(ClampColumnIndex(2, 4), 2);
    EXPECT_EQ(ClampColumnIndex(-1, 4), 0);
    EXPECT_EQ(ClampColumnIndex(3, 0), 0);
}

TEST(ProductCellOrder, ComparesByTheColumnsSortTypeAndTheCaseFlag) {
    struct Case {
        const char* a;
        const char* b;
        int sortType;
        bool caseInsensitive;
        int order; // -1 a first, 0 equal, 1 b first
    };
    // In these cases types 2 to 5 compare as numbers, with text that is no number counting as 0:
    // "x" equals "0" and comes after "-1". Types 0, 1 and 6 compare as text, so "9" comes after
    // "10". The case flag turns "B" before "a" into "a" before "B".
    const Case cases[] = {
        {"9", "10", 3, false, -1},   {"9", "10", 0, false, 1},    {"9", "10", 1, false, 1},
        {"2.5", "10", 2, false, -1}, {"x", "0", 5, false, 0},     {"-1", "x", 4, false, -1},
        {"9", "10", 6, false, 1},    {"B", "a", 1, false, -1},    {"B", "a", 1, true, 1},
        {"abc", "ABC", 1, true, 0},  {"abc", "ABC", 1, false, 1}, {"", "a", 1, false, -1},
    };
    for (const Case& c : cases) {
        const int result = CompareProductCells(c.a, c.b, c.sortType, c.caseInsensitive);
        // Reduces the result to -1, 0 or 1, since only its sign matters and not its size.
        EXPECT_EQ((result > 0) - (result < 0), c.order)
            << c.a << " " << c.b << " " << c.sortType << " " << c.caseInsensitive;
    }
}

TEST(ProductCellPlaceholders, AreTodayAndTomorrowAtTheYearsEnd) {
    // Half a minute before the year ends, tomorrow changes day, month and year together. The clock
    // has to be set before the current time is taken.
    vqtest::FakeClock clock(2024, 12, 31, 23, 59, 30);
    const CTime now = CTime::GetCurrentTime();
    EXPECT_STREQ(ReplaceDatePlaceholders("Due {{TOMORROW}}", now), "Due 01/01/2025");
    EXPECT_STREQ(ReplaceDatePlaceholders("{{TODAY}}-{{TODAY}} {{TOMORROW}}", now),
                 "31/12/2024-31/12/2024 01/01/2025");
    // Unknown names and other spellings stay in the text as they are; the match is case-sensitive.
    EXPECT_STREQ(ReplaceDatePlaceholders("{{NEXTWEEK}} {{today}}", now), "{{NEXTWEEK}} {{today}}");
    EXPECT_STREQ(ReplaceDatePlaceholders("plain", now), "plain");
}

TEST(ProductRowFind, SearchesOnFromTheFocusedRowAndRoundIgnoringCase) {
    const std::vector<std::vector<CString>> rows{
        {"AB-1", "Blue mug"}, {"AB-2", "Red mug"}, {"CD-3", "blue plate"}, {"", ""}};
    struct Case {
        int focused;
        const char* search;
        int row;
    };
    // The search begins below the focused row and wraps at the end: from row 1, "mug" gives row 0,
    // though row 1 holds it too. An empty search matches the next row, from 1 to 2, and a focus of
    // 7, beyond the rows, still finds row 2.
    const Case cases[] = {
        {-1, "blue", 0},  {0, "blue", 2},    {2, "BLUE", 0}, {3, "ab-", 0}, {1, "mug", 0},
        {-1, "plate", 2}, {-1, "green", -1}, {-1, "", 0},    {1, "", 2},    {7, "cd", 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindProductRow(rows, c.focused, c.search), c.row) << c.focused << " " << c.search;
    EXPECT_EQ(FindProductRow({}, -1, "x"), -1);
}

} // namespace
