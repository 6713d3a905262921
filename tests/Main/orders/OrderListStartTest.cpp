/*
 * Checks the functions behind the order list's start and its row commands by calling them directly
 * on rows and fields built in each test. They cover which tips appear, how stored choices are
 * fitted to their lists, how custom values are sorted into two tables and how rows are coloured.
 * The colour functions work as a pair: one marks the rows and returns their keys, the other puts
 * such a key list into an SQL statement.
 */
#include "Main/orders/OrderListStart.h"

#include "Common/Orders/ListRowData.h"
#include "Common/Orders/ViewField.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {
// The file's own namespace: its using-directive must not reach the other files of its unit.
namespace order_list_start_test {

using namespace OrderListStart;

TEST(OrderListStartTest, EachStartShowsTheIntroductionAndTheFirstTipStillOn) {
    const struct {
        const char* what;
        std::set<size_t> switchedOff;
        std::vector<size_t> displayed;
    } cases[] = {
        {"nothing off", {}, {0, 1}},
        {"introduction and tips 2 to 5 off", {0, 1, 2, 3, 4}, {5}},
        {"tip 6 off too", {0, 1, 2, 3, 4, 5}, {6}},
        {"every tip off", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, {}},
    };
    // Index 0 is the introduction and 1 to 13 are the tips. The last case lists all 14 by hand, so
    // a new tip means extending it.
    ASSERT_EQ(Tips().size(), 14u);
    for (const auto& row : cases) {
        std::vector<size_t> displayed;
        // The callback answers whether the text was displayed. A false moves on to the next tip,
        // while a true for a tip ends the search.
        ShowStartTips([&](const char* text) {
            for (size_t i = 0; i < Tips().size(); ++i) {
                if (Tips()[i] == text && !row.switchedOff.count(i)) {
                    displayed.push_back(i);
                    return true;
                }
            }
            return false;
        });
        EXPECT_EQ(displayed, row.displayed) << row.what;
    }
}

TEST(OrderListStartTest, StoredChoicesWithinTheirLists) {
    EXPECT_EQ(ClampDateChoice(40, 12), 11);
    EXPECT_EQ(ClampDateChoice(-1, 12), -1);
    EXPECT_EQ(ClampDateChoice(3, 12), 3);
    // With three templates, 7 falls back to the last index, 2. A stored -1 takes the second
    // argument, -5 becomes 0, and an empty list gives -1.
    EXPECT_EQ(ChooseEmailTemplate(7, 0, 3), 2);
    EXPECT_EQ(ChooseEmailTemplate(-1, 1, 3), 1);
    EXPECT_EQ(ChooseEmailTemplate(-5, 1, 3), 0);
    EXPECT_EQ(ChooseEmailTemplate(0, 0, 0), -1);
}

TEST(OrderListStartTest, CustomValueTablesOfTheClickedRow) {
    std::vector<std::unique_ptr<CViewField>> owned;
    std::vector<const CViewField*> columns;
    // The ids probe the edges: 69 to 118 map to Fixed[id - 69], and 120 lands in Entered[id -
    // 119]. 68 lies just below the first range, and 169 would be Entered[50].
    const struct {
        long id;
        long fieldClass;
    } fields[] = {{1, 1}, {69, 11}, {118, 11}, {68, 11}, {120, 12}, {169, 12}};
    CListRowData row;
    for (const auto& f : fields) {
        owned.push_back(
            std::make_unique<CViewField>(f.id, "F", 1, 100, "", 1, 1, f.fieldClass, 0, false, false, 100));
        columns.push_back(owned.back().get());
        CString cell;
        cell.Format("cell %ld", f.id);
        row.m_arrTexts.Add(cell);
    }
    const CustomValueTables tables = CustomValuesOfRow(columns, row);
    EXPECT_EQ(tables.Fixed[0], "cell 69");
    EXPECT_EQ(tables.Fixed[49], "cell 118");
    EXPECT_EQ(tables.Entered[1], "cell 120");
    size_t filled = 0;
    for (const CString& text : tables.Fixed)
        filled += text.IsEmpty() ? 0 : 1;
    for (const CString& text : tables.Entered)
        filled += text.IsEmpty() ? 0 : 1;
    // Three filled cells in all, so ids 1, 68 and 169 ended up in neither table.
    EXPECT_EQ(filled, 3u);
}

TEST(OrderListStartTest, ColourCommandTouchesOnlyRowsWithAKey) {
    CListRowData keyed, keyless, other;
    keyed.m_nOrderSeq = 12;
    other.m_nOrderSeq = 40;
    EXPECT_EQ(ColourSelectedRows({&keyed, &keyless, &other}, 255), "12,40");
    EXPECT_EQ(keyed.m_nColour, 255);
    EXPECT_EQ(keyless.m_nColour, -1);
    EXPECT_TRUE(ColourSelectedRows({&keyless}, 255).IsEmpty()) << "no statement for rows without a key";
    // The row is painted 0xFFFFFF, yet the statement below still stores -1.
    EXPECT_EQ(ColourSelectedRows({&keyed}, -1), "12");
    EXPECT_EQ(keyed.m_nColour, 0xFFFFFF) << "\"None\" paints white";
    EXPECT_EQ(ColourStatement(-1, "12,40"),
              "UPDATE [TOrder] SET nColourSeq = -1 where [nOrderSeq] in (12,40)");
}

} // namespace order_list_start_test
} // namespace
