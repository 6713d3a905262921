#include "Main/orders/OrderListCriteria.h"

#include "Common/Orders/ViewField.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {
// The file's own namespace: its using-directive must not reach the other files of its unit.
namespace order_list_criteria_test {

using namespace OrderListCriteria;

std::vector<long> kCrCodes(const std::vector<CriterionItem>& items) {
    std::vector<long> codes;
    for (const CriterionItem& item : items)
        codes.push_back(item.nCode);
    return codes;
}

TEST(OrderListCriteriaTest, EachFilterTypeOffersItsCodesInListOrder) {
    const struct {
        long filterType;
        std::vector<long> codes;
    } cases[] = {
        {1, {0, 1, 2, 3, 20, 39}},
        {13, {0, 1, 2, 3, 20, 39}},
        // The default mask: the first twelve date choices.
        {2, {7, 8, 4, 5, 6, 9, 21, 24, 22, 25, 23, 26}},
        {3, {16, 17, 18, 42, 43, 19}},
        {15, {16, 17, 18, 42, 43, 19}},
        {4, {13}},
        {12, {13}},
        {5, {14}},
        {8, {15}},
        {9, {15}},
        {11, {10}},
        {6, {}},
        {7, {}},
        {10, {}},
        {14, {}},
        {99, {}},
    };
    for (const auto& row : cases)
        EXPECT_EQ(kCrCodes(Criteria(row.filterType)), row.codes) << "filter type " << row.filterType;
    EXPECT_EQ(Criteria(1)[4].strText, "Not Equal to");
    EXPECT_EQ(Criteria(3)[5].strText, "Between");
}

TEST(OrderListCriteriaTest, DateChoicesFollowTheMask) {
    EXPECT_EQ(kCrCodes(DateChoices(0x1 | 0x800000, true)), (std::vector<long>{0, 4, 38}));
    EXPECT_EQ(DateChoices(0, true), (std::vector<CriterionItem>{{"Ignore", 0}}));
    EXPECT_EQ(DateChoices(0xFFFFFF, false).size(), 24u);
    EXPECT_EQ(DateChoices(0xFFFFFF, false).back().strText, "This month last year");
}

TEST(OrderListCriteriaTest, CodedValueListsCarryTheirCodes) {
    EXPECT_EQ(CodedValues(11), (std::vector<CriterionItem>{{"Yes", 0}, {"No", -1}}));
    EXPECT_EQ(kCrCodes(CodedValues(5)), (std::vector<long>{'N', 'F', 'S'}));
    EXPECT_EQ(CodedValues(5)[0].strText, "Pending");
    EXPECT_EQ(CodedValues(8), (std::vector<CriterionItem>{{"Not Printed", 0}, {"Printed", 1}}));
    for (const CriterionItem& item : CodedValues(4)) {
        CString code;
        code.Format("%ld", item.nCode);
        EXPECT_NE(item.strText, code) << "only statuses with a text are listed";
    }
    EXPECT_FALSE(CodedValues(4).empty());
    EXPECT_TRUE(CodedValues(1).empty());
}

// A coded cell is filtered on by the code its order stores, which picks the value list's entry
// even where the list words the code otherwise than the cell.
TEST(OrderListCriteriaTest, AStoredValueNamesItsValueListEntryByCode) {
    const struct {
        long filterType;
        const char* stored;
        std::optional<long> code;
        const char* entry; // the value list's text for the code; "" when the list has none
    } cases[] = {
        {4, "0", 0, "Payment pending"}, // the cell says "PSP Pending"
        {4, "6", 6, "Pending"},
        {4, "9", 9, "Partly paid"}, // the cell says "Partial Payment Received"
        {4, "10", 10, "Paid"},
        {4, "11", 11, "Overpaid"},
        {4, "7", 7, ""},
        {4, "", std::nullopt, ""},
        {8, "0", 0, "Not Printed"},
        {8, "1", 1, "Printed"},
        {9, "1", 1, "Printed"},
        {8, "3", 3, ""}, // the cell says "Exported"
        {5, "1", 'S', "Shipped"},
        {5, "0", 'N', "Pending"},
        {5, "", 'N', "Pending"},
        {11, "1", kYes, "Yes"},
        {11, "-1", kYes, "Yes"},
        {11, "0", kNo, "No"},
        {11, "", kNo, "No"},
        {12, "3", 3, ""}, // payment methods come from the site
        {12, " 2 ", 2, ""},
        {12, "PayPal", std::nullopt, ""},
        {1, "0", std::nullopt, ""},
        {3, "0", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.filterType) + " '" + c.stored + "'");
        EXPECT_EQ(IsCodedType(c.filterType), c.filterType != 1 && c.filterType != 3);
        const std::optional<long> code = StoredCode(c.filterType, c.stored);
        EXPECT_EQ(code, c.code);
        std::string entry;
        for (const CriterionItem& item : CodedValues(c.filterType))
            if (code && item.nCode == *code)
                entry = item.strText.GetString();
        EXPECT_EQ(entry, c.entry);
    }
}

TEST(OrderListCriteriaTest, TwentySixthValueDropsTheOldest) {
    CViewField text(2, "Sales No", 1, 100, "", 1, 1, 1, 0, false, false, 100);
    for (int i = 1; i <= 25; ++i) {
        CString value;
        value.Format("v%d", i);
        EXPECT_EQ(RememberValue(text, value), i - 1);
    }
    EXPECT_EQ(RememberValue(text, "v3"), 2) << "a remembered value keeps its place";
    EXPECT_EQ(text.m_arrRememberedValues.GetSize(), 25);
    EXPECT_EQ(RememberValue(text, "v26"), 24);
    EXPECT_EQ(text.m_arrRememberedValues.GetSize(), 25);
    EXPECT_EQ(text.m_arrRememberedValues[0], "v2");
    EXPECT_EQ(text.m_arrRememberedValues[24], "v26");
    EXPECT_TRUE(text.m_bChanged);

    CViewField number(1, "Order No", 2, 100, "", 3, 1, 1, 0, false, false, 100);
    EXPECT_EQ(RememberValue(number, "12"), 0);
    for (long filterType : {2L, 4L, 15L}) {
        CViewField other(5, "Other", 1, 100, "", filterType, 1, 1, 0, false, false, 100);
        EXPECT_EQ(RememberValue(other, "x"), -1) << filterType;
        EXPECT_EQ(other.m_arrRememberedValues.GetSize(), 0);
    }
}

TEST(OrderListCriteriaTest, DateCodesAsStoredRanges) {
    // Wednesday 10 March 2027, in the afternoon.
    const COleDateTime now(2027, 3, 10, 15, 30, 0);
    const COleDateTime first(2027, 2, 27, 18, 0, 0);
    const COleDateTime second(2027, 3, 1, 0, 0, 0);
    const struct {
        long code;
        const char* from;
        const char* before;
    } cases[] = {
        {kDateToday, "2027/03/10 00:00", "2027/03/11 00:00"},
        {kDateYesterday, "2027/03/09 00:00", "2027/03/10 00:00"},
        {kDateOnOrBefore, "", "2027/02/28 00:00"},
        {kDateOnOrAfter, "2027/02/27 00:00", ""},
        {kDateOnOrBetween, "2027/02/27 00:00", "2027/03/02 00:00"},
        {kDateEquals, "2027/02/27 00:00", "2027/02/28 00:00"},
        {21, "2027/03/08 00:00", "2027/03/15 00:00"},
        {24, "2027/03/01 00:00", "2027/03/08 00:00"},
        {22, "2027/03/01 00:00", "2027/04/01 00:00"},
        {25, "2027/02/01 00:00", "2027/03/01 00:00"},
        {23, "2027/01/01 00:00", "2028/01/01 00:00"},
        {26, "2026/01/01 00:00", "2027/01/01 00:00"},
        {27, "2027/03/04 00:00", "2027/03/11 00:00"},
        {31, "2026/12/11 00:00", "2027/03/11 00:00"},
        {32, "", "2027/03/03 00:00"},
        {36, "", "2026/12/10 00:00"},
        {37, "2026/03/09 00:00", "2026/03/16 00:00"},
        {38, "2026/03/01 00:00", "2026/04/01 00:00"},
        // The automatic move's 6 months and a year.
        {40, "", "2026/09/10 00:00"},
        {41, "", "2026/03/10 00:00"},
    };
    for (const auto& row : cases) {
        const auto range = DateRange(row.code, now, first, second);
        ASSERT_TRUE(range) << row.code;
        EXPECT_EQ(range->strFrom, row.from) << row.code;
        EXPECT_EQ(range->strBefore, row.before) << row.code;
    }
    EXPECT_FALSE(DateRange(0, now, first, second));
    // December's next month is January of the next year; January's last month December before.
    EXPECT_EQ(DateRange(22, COleDateTime(2027, 12, 5, 0, 0, 0), first, second)->strBefore,
              "2028/01/01 00:00");
    EXPECT_EQ(DateRange(25, COleDateTime(2027, 1, 5, 0, 0, 0), first, second)->strFrom, "2026/12/01 00:00");
    // A month shorter than the day: its last day; 29 February a year on is 28 February.
    EXPECT_EQ(DateRange(40, COleDateTime(2027, 8, 31, 9, 0, 0), first, second)->strBefore,
              "2027/02/28 00:00");
    EXPECT_EQ(DateRange(41, COleDateTime(2028, 2, 29, 9, 0, 0), first, second)->strBefore,
              "2027/02/28 00:00");
}

TEST(OrderListCellFilterTest, TakesTheCriterionAndValueFromTheCell) {
    CViewField date(5, "Order Date", 1, 100, "", 2, 1, 1, 0, false, false, 100);
    CViewField money(55, "Grand Total", 3, 100, "", 15, 1, 6, 0, false, false, 100);
    CViewField text(2, "Sales No", 1, 100, "", 1, 1, 1, 0, false, false, 100);
    EXPECT_EQ(CellUpToCriterion(date), "Before");
    EXPECT_EQ(CellFromCriterion(date), "After");
    EXPECT_EQ(CellUpToCriterion(money), "Less than or equal to");
    EXPECT_EQ(CellFromCriterion(text), "Greater than or equal to");

    // A numeric cell with a symbol in front; its criterion is in the list.
    CellFilter filter = FilterOnCell(money, Criteria(15), CellFromCriterion(money),
                                     "\xA3"
                                     "12.00");
    EXPECT_EQ(filter.nCriterionIndex, 3);
    EXPECT_EQ(filter.Number.value_or(-1), 12.0);
    // The pound sign as the list's UTF-8 text holds it: two bytes, one character.
    EXPECT_EQ(FilterOnCell(money, Criteria(15), kCellEquals,
                           "\xC2\xA3"
                           "12.00")
                  .Number.value_or(-1),
              12.0);
    EXPECT_EQ(FilterOnCell(money, Criteria(15), kCellEquals, ".5").Number.value_or(-1), 0.5);

    // A date cell as the list shows it; "Equals" of the date list.
    filter = FilterOnCell(date, Criteria(2), kCellEquals, "12 Mar 2009 14:05");
    EXPECT_EQ(filter.nCriterionIndex, 5);
    ASSERT_TRUE(filter.Date);
    EXPECT_EQ(filter.Date->GetYear(), 2009);
    EXPECT_EQ(filter.Date->GetMonth(), 3);
    EXPECT_EQ(filter.Date->GetDay(), 12);
    EXPECT_EQ(filter.Date->GetHour(), 0) << "the date part only";
    EXPECT_EQ(FilterOnCell(date, Criteria(2), kCellEquals, "Mar 12 2009").Date->GetDay(), 12);
    EXPECT_EQ(FilterOnCell(date, Criteria(2), kCellEquals, "2009/03/12 14:05").Date->GetDay(), 12);
    // "Before" is not in the date list: its first entry is chosen.
    EXPECT_EQ(FilterOnCell(date, Criteria(2), CellUpToCriterion(date), "12 Mar 2009").nCriterionIndex, 0);
    // "Equals" missing from a date list without it is added with its code.
    filter = FilterOnCell(date, Criteria(2, 0x1), kCellEquals, "12 Mar 2009");
    EXPECT_EQ(filter.nCriterionIndex, -1);
    EXPECT_EQ(filter.Added, (CriterionItem{"Equals", kDateEquals}));

    filter = FilterOnCell(text, Criteria(1), kCellEquals, "O'Hara_100%");
    EXPECT_EQ(filter.nCriterionIndex, 3);
    EXPECT_EQ(filter.Text.value_or(""), "O'Hara_100%");
}

} // namespace order_list_criteria_test
} // namespace
