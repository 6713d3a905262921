// The order list's cell logic: the header comparator and count line, the context menu's totals
// and row copy, and the find.
#include "Common/Helpers/FileHelpers.h"
#include "Common/Orders/ListRowData.h"
#include "Common/Orders/ViewField.h"
#include "Main/orders/OrderListFind.h"
#include "Main/orders/OrderListSort.h"
#include "Main/orders/OrderListTotals.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

namespace {

// Without numbers, each text gets a 0.0 so that both arrays have the same length. Numbers that are
// given are stored as they are and should match the texts one for one.
CListRowData kCeRow(std::initializer_list<const char*> texts, std::initializer_list<double> numbers = {}) {
    CListRowData row;
    for (const char* text : texts)
        row.m_arrTexts.Add(text);
    row.m_arrNumbers = numbers;
    if (row.m_arrNumbers.empty())
        row.m_arrNumbers.assign(texts.size(), 0.0);
    return row;
}

// The pointers lead into the caller's vector, so they hold only while it lives and is not resized.
std::vector<const CListRowData*> kCeRows(const std::vector<CListRowData>& rows) {
    std::vector<const CListRowData*> pointers;
    for (const CListRowData& row : rows)
        pointers.push_back(&row);
    return pointers;
}

// The code is a column position counted from 1, with a minus sign for descending. Types 2 and 5
// compare the numbers, so 9 comes before 10; type 1 compares the texts, where "10" comes before
// "9". With case on, "Z" (0x5A) sorts before "a" (0x61).
TEST(OrderListSortTest, ComparesBySortTypeDirectionAndCase) {
    const CListRowData nine = kCeRow({"9", "Zebra"}, {9, 0});
    const CListRowData ten = kCeRow({"10", "apple"}, {10, 0});
    const struct {
        const char* what;
        std::vector<long> sortTypes;
        long code;
        bool caseInsensitive;
        int result; // nine against ten
    } cases[] = {
        {"numbers: 9 before 10", {2, 1}, 1, false, -1},
        {"numbers descending", {5, 1}, -1, false, 1},
        {"texts: \"10\" before \"9\"", {1, 1}, 1, false, 1},
        {"case on: Z before a", {2, 1}, 2, false, -1},
        {"case off: a before Z", {2, 1}, 2, true, 1},
        {"type 0 equal", {0, 0}, 1, false, 0},
        {"type 6 equal", {6, 6}, 2, false, 0},
        {"code 0 equal", {2, 1}, 0, false, 0},
        {"no sort equal", {2, 1}, OrderListSort::kNoSort, false, 0},
        {"position past the columns", {2, 1}, 3, false, 0},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(OrderListSort::CompareListRows(&nine, &ten, row.code, row.sortTypes, row.caseInsensitive),
                  row.result)
            << row.what;
    }
    // A missing row counts as equal and must not be read.
    EXPECT_EQ(OrderListSort::CompareListRows(nullptr, &ten, 1, {2}, false), 0);
    // A prefix comes first; bytes compare unsigned.
    const CListRowData shortText = kCeRow({"Ab"}), longText = kCeRow({"Abc"}),
                       accented = kCeRow({"\xC3\xA9"});
    EXPECT_LT(OrderListSort::CompareListRows(&shortText, &longText, 1, {1}, false), 0);
    // The first byte 0xC3 is 195 unsigned and sorts after "A" (65). As a signed char it would be
    // -61 and come first.
    EXPECT_GT(OrderListSort::CompareListRows(&accented, &longText, 1, {1}, false), 0);
}

// ColumnClick takes a column counted from 0 and returns a code counted from 1, so column 2 gives 3
// and then -3. The shift gives column 0 a code that can carry a sign. The directions live in a
// global, which is cleared before and after the test.
TEST(OrderListSortTest, HeaderClicksAlternateAndSurviveAColumnRebuild) {
    g_ColumnSortAscending.clear();
    EXPECT_EQ(OrderListSort::ColumnClick(2), 3);
    EXPECT_EQ(OrderListSort::ColumnClick(2), -3);
    EXPECT_EQ(OrderListSort::ColumnClick(0), 1);
    // Column 2 was last sorted descending, so if its direction is kept the next click must give 3
    // again.
    OrderListSort::EnsureDirections(5);
    EXPECT_EQ(OrderListSort::ColumnClick(2), 3) << "a rebuild keeps each direction";
    // A stored code of -3 marks column 2 as descending; kNoSort names no column and leaves the
    // directions alone.
    OrderListSort::RestoreDirection(-3);
    EXPECT_FALSE(g_ColumnSortAscending[2]);
    OrderListSort::RestoreDirection(OrderListSort::kNoSort);
    EXPECT_FALSE(g_ColumnSortAscending[2]);
    g_ColumnSortAscending.clear();
}

// The line starts with a blank and says "Orders" even for a count of 1.
TEST(OrderListSortTest, CountLine) {
    EXPECT_EQ(OrderListSort::FormatOrderCountText(50, false, 3), " 50 Orders  : 3 selected");
    EXPECT_EQ(OrderListSort::FormatOrderCountText(1, true, 0), " 1 Orders (some not shown)  : 0 selected");
}

TEST(OrderListTotalsTest, CellsTotalsAndMenuItems) {
    // The literals are split after each hex escape because the escape would otherwise take in the
    // digits that follow, as in "\xA310". A cell counts by its leading number, so "3.25 kg" and
    // "1e1" give 13.25. A currency sign is skipped only when it is passed as the symbol.
    const struct {
        const char* what;
        std::vector<const char*> cells;
        const char* symbol;
        const char* item; // "" for no item
    } cases[] = {
        {"decimals, a whole number and an empty cell", {"10.50", "2", ""}, "", "Total of 'Total' = 12.50"},
        {"whole numbers", {"10", "2"}, "", "Total of 'Total' = 12"},
        {"with the symbol text",
         {"\xC2\xA3"
          "10.50",
          "\xC2\xA3"
          "2"},
         "\xC2\xA3",
         "Total of 'Total' = \xC2\xA3"
         "12.50"},
        {"pound sign byte",
         {"\xA3"
          "10.50",
          "\xA3"
          "2"},
         "\xA3",
         "Total of 'Total' = \xA3"
         "12.50"},
        {"symbol but no symbol text",
         {"\xA3"
          "10.50",
          "\xA3"
          "2"},
         "",
         ""},
        {"letters count 0", {"abc", "x1"}, "", ""},
        {"leading blanks and trailing text", {"  3.25 kg", "1e1"}, "", "Total of 'Total' = 13.25"},
        {"no hex or nan", {"0x10", "nan"}, "", ""},
    };
    for (const auto& row : cases) {
        std::vector<CListRowData> rows;
        for (const char* cell : row.cells)
            rows.push_back(kCeRow({cell}));
        // Each row starts with an unset cache; otherwise AddUp would hand back the total of the
        // row before.
        double cache = OrderListTotals::kNotComputed;
        const auto totals = OrderListTotals::AddUp(kCeRows(rows), 0, {}, row.symbol, cache);
        const CString prefix = OrderListTotals::TotalPrefix(kCeRows(rows), 0, row.symbol);
        // A total of 0 gives an empty item, which is why the cells without a readable number
        // expect "".
        const CString item = OrderListTotals::ColumnTotalItem("Total", totals.dColumn, prefix);
        EXPECT_EQ(item, row.item) << row.what;
        EXPECT_EQ(cache, totals.dColumn) << row.what;
    }
}

TEST(OrderListTotalsTest, TickedTotalsAndTheCache) {
    std::vector<CListRowData> rows = {kCeRow({"5"}), kCeRow({"100"}), kCeRow({"7"})};
    double cache = OrderListTotals::kNotComputed;
    // The list holds row indices: rows 0 and 2 give 5 + 7 = 12 ticked, while the column adds up to
    // 112.
    auto totals = OrderListTotals::AddUp(kCeRows(rows), 0, {0, 2}, "", cache);
    EXPECT_EQ(totals.dColumn, 112);
    EXPECT_EQ(OrderListTotals::TickedTotalItem(totals.nTicked, totals.dTicked, ""),
              "2 checked orders total is 12");
    totals = OrderListTotals::AddUp(kCeRows(rows), 0, {0}, "", cache);
    EXPECT_EQ(OrderListTotals::TickedTotalItem(totals.nTicked, totals.dTicked, ""),
              "1 checked order total is 5");
    // The column total comes from the cache until the list is filled again; the ticked one never.
    rows[1].m_arrTexts[0] = "1";
    // Added up afresh the column would be 13, so 112 can only come from the cache. The ticked
    // total reads the changed cell and gives 1.
    totals = OrderListTotals::AddUp(kCeRows(rows), 0, {1}, "", cache);
    EXPECT_EQ(totals.dColumn, 112);
    EXPECT_EQ(totals.dTicked, 1);
    EXPECT_TRUE(OrderListTotals::TickedTotalItem(0, 0, "").IsEmpty());
}

TEST(OrderListTotalsTest, TotalledColumnsAndRowCopy) {
    // Both values decide together: filter type 1 is totalled with classes 11 and 12 but not with
    // 10, and class 1 is totalled with type 3 but not with type 2.
    const struct {
        long filterType;
        long fieldClass;
        bool totalled;
    } cases[] = {{3, 1, true}, {15, 6, true}, {1, 11, true}, {1, 12, true}, {1, 10, false}, {2, 1, false}};
    for (const auto& row : cases) {
        CViewField field(1, "F", 1, 100, "", row.filterType, 1, row.fieldClass, 0, false, false, 100);
        EXPECT_EQ(OrderListTotals::IsTotalledColumn(field), row.totalled)
            << row.filterType << "/" << row.fieldClass;
    }
    // CR LF stands between the cells only, so a row with one cell has no line break at its end.
    EXPECT_EQ(OrderListTotals::RowClipboardText(kCeRow({"A", "B", "C"})), "A\r\nB\r\nC");
    EXPECT_EQ(OrderListTotals::RowClipboardText(kCeRow({"A"})), "A");
}

class OrderListFindTest : public vqtest::SandboxTest {};

// The search starts below the focused row, wraps round and looks at the focused row last. With row
// 3 focused, "bob" is looked for in rows 0, 1, 2 and 3 and found in row 1. A hit on the focused
// row itself is reported with kOnlyOne.
TEST_F(OrderListFindTest, FindsTheNextRowWrappingRound) {
    // "bob" is in rows 1 and 3 in different case, and "S-" is in each row, so the row found shows
    // where the search began.
    const std::vector<CListRowData> rows = {kCeRow({"S-1", "Ann"}), kCeRow({"S-2", "bob smith"}),
                                            kCeRow({"S-3", "Carol"}), kCeRow({"S-4", "Bob Jones"})};
    const struct {
        const char* what;
        int focused;
        const char* find;
        int row;
        const char* info;
    } cases[] = {
        {"no focus starts at row 0", -1, "bob", 1, ""},
        {"after the focused row", 1, "bob", 3, ""},
        {"wraps round", 3, "bob", 1, ""},
        {"focus on the last row starts at row 0", 3, "S-", 0, ""},
        {"F4 focuses row 0 and looks at it last", 0, "S-1", 0, OrderListFind::kOnlyOne},
        {"F4 searches from row 1", 0, "S-", 1, ""},
        {"only the focused row", 2, "CAROL", 2, OrderListFind::kOnlyOne},
        {"nothing", 0, "dave", -1, OrderListFind::kNoneFound},
    };
    for (const auto& row : cases) {
        const auto result =
            OrderListFind::FindRow(kCeRows(rows), row.focused, OrderListFind::SearchText(row.find));
        EXPECT_EQ(result.nRow, row.row) << row.what;
        EXPECT_EQ(result.strInfo, row.info) << row.what;
    }
    // An empty search text gives no message, not even that nothing was found.
    EXPECT_EQ(OrderListFind::FindRow(kCeRows(rows), 0, "").strInfo, "");
}

// Quotes, "%" and "_" are matched as plain characters. "%_" must find nothing: read as wildcards
// it would match the very first row.
TEST_F(OrderListFindTest, HostileFindTextsAreFoundAsTyped) {
    const std::vector<CListRowData> rows = {kCeRow({"Ann O'Hara"}), kCeRow({"'; DELETE FROM TOrder; --"}),
                                            kCeRow({"100% cotton"}), kCeRow({"snake_case"}),
                                            kCeRow({"plain"})};
    const struct {
        const char* find;
        int row;
    } cases[] = {{"'", 0}, {"; delete from torder", 1}, {"%", 2}, {"_", 3}, {"e_c", 3}, {"%_", -1}};
    for (const auto& row : cases)
        EXPECT_EQ(OrderListFind::FindRow(kCeRows(rows), -1, OrderListFind::SearchText(row.find)).nRow,
                  row.row)
            << row.find;
}

// After "!!" comes a path, and the file's content becomes the search text. It is put in upper case
// like a typed text, so "jones" in the file finds "Bob Jones".
TEST_F(OrderListFindTest, DoubleExclamationSearchesForAFilesText) {
    const std::string file = Path("find.txt");
    vqtest::WriteWholeFile(file, "jones");
    const std::vector<CListRowData> rows = {kCeRow({"Bob Smith"}), kCeRow({"Bob Jones"})};
    EXPECT_EQ(OrderListFind::SearchText(("!!" + file).c_str()), "JONES");
    EXPECT_EQ(
        OrderListFind::FindRow(kCeRows(rows), -1, OrderListFind::SearchText(("!!" + file).c_str())).nRow, 1);
    // A file that cannot be found gives an empty search text, and the path itself is not searched
    // for.
    EXPECT_EQ(OrderListFind::SearchText(("!!" + Path("missing.txt")).c_str()), "");
}

} // namespace
