#include "Main/orders/CurrencyFormatter.h"

#include "Common/Orders/OrderTypeNames.h"
#include "Platform/Afx/CRuntime.h"
#include "support/AfxText.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using vqtest::kPound;

// How the order lines read a money or weight text back.
double ReadBack(const CString& text) {
    return AfxAtof(StripCurrencySymbol(text));
}

TEST(CurrencyFormatterTest, AmountsWithSymbolAndSuffixAndHowTheyReadBack) {
    struct Row {
        const char* symbol;
        double value;
        bool withSymbol;
        bool weight;
        const char* text;
        double readBack;
    };
    const Row rows[] = {
        {"", 0.0, true, false, "0.00", 0.0},
        {"", 0.0, false, false, "0.00", 0.0},
        {kPound, 12.5, true, false,
         "\xC2\xA3"
         "12.50",
         12.5},
        {kPound, 1234.5, true, false,
         "\xC2\xA3"
         "1234.50",
         1234.5},
        // The sign goes before the symbol, and the text still reads back.
        {kPound, -0.5, true, false,
         "-\xC2\xA3"
         "0.50",
         -0.5},
        {"", -0.5, true, false, "-0.50", -0.5},
        {kPound, -0.5, false, false, "-0.50", -0.5},
        {kPound, 0.0, false, true, "0.00KG", 0.0},
        {kPound, 1.5, false, true, "1.50KG", 1.5},
        {"$", 12.5, true, true, "$12.50KG", 12.5},
        {"$", 1234567.891, true, false, "$1234567.89", 1234567.89},
        {"\xE2\x82\xAC", 3.0, true, false,
         "\xE2\x82\xAC"
         "3.00",
         3.0},
        // Only one character is taken off again: the rest of a longer symbol makes the text 0.
        {"US$", 12.5, true, false, "US$12.50", 0.0},
        // A one-byte symbol from a file in the old code page comes off as one character too.
        {"\xA3", 12.5, true, false,
         "\xA3"
         "12.50",
         12.5},
        // Halfway values follow the C library's conversion of the binary value.
        {"", 0.125, false, false, "0.12", 0.12},
        {"", 0.375, false, false, "0.38", 0.38},
        {"", 2.675, false, false, "2.67", 2.67},
        {"", 1.005, false, false, "1.00", 1.0},
        // Rounded to zero, money has no sign: it would read as a debt.
        {kPound, -0.004, true, false,
         "\xC2\xA3"
         "0.00",
         0.0},
        {"", 1e15, false, false, "1000000000000000.00", 1e15},
    };
    for (const Row& row : rows) {
        CCurrencyFormatter formatter(row.symbol);
        CString text = formatter.FormatAmount(row.value, row.withSymbol, row.weight);
        EXPECT_EQ(text, row.text) << row.value << " with symbol " << row.withSymbol << " weight "
                                  << row.weight;
        EXPECT_DOUBLE_EQ(ReadBack(text), row.readBack) << text.GetString();
    }
}

TEST(CurrencyFormatterTest, SetSymbolReturnsTheOldOneAndTheNextTextUsesTheNew) {
    CCurrencyFormatter formatter(kPound);
    EXPECT_EQ(formatter.SetSymbol("$"), kPound);
    EXPECT_EQ(formatter.GetSymbol(), "$");
    EXPECT_EQ(formatter.FormatAmount(2.0, true, false), "$2.00");

    // Copies hold their own symbol.
    CCurrencyFormatter copy = formatter;
    copy.SetSymbol(kPound);
    EXPECT_EQ(formatter.GetSymbol(), "$");

    EXPECT_EQ(CCurrencyFormatter("").GetSymbol(), "");
}

TEST(CurrencyFormatterTest, LongToTextCoversTheWholeRange) {
    struct Row {
        long value;
        const char* text;
    };
    const Row rows[] = {{12, "12"}, {-3, "-3"}, {0, "0"}, {INT_MIN, "-2147483648"}, {INT_MAX, "2147483647"}};
    for (const Row& row : rows)
        EXPECT_EQ(LongToText(row.value), row.text);
}

} // namespace
