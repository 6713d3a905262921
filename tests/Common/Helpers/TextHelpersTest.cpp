#include "Common/Helpers/TextHelpers.h"
#include "Common/Database/SqlDialect.h"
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

std::vector<std::string> Items(const CStringArray& list) {
    std::vector<std::string> items;
    for (int i = 0; i < list.GetSize(); ++i)
        items.emplace_back(list.GetAt(i));
    return items;
}

TEST(TextHelpers, ExtractBracketFieldReadsOneFieldAtATime) {
    struct Row {
        const char* text;
        int start;
        const char* field;
        int next;
    };
    const Row rows[] = {
        {"[a][b]", 0, "a", 3}, {"[a][b]", 3, "b", -1}, {"[a][b]", -1, "", -1},
        {"[abc", 0, "", -1},   {"[][x]", 0, "", 2},    {"[a]b", 0, "a", 3},
    };
    for (const Row& row : rows) {
        CString field = "stale";
        EXPECT_EQ(ExtractBracketField(row.text, row.start, field), row.next) << row.text << " @" << row.start;
        EXPECT_STREQ(field, row.field) << row.text << " @" << row.start;
    }
}

TEST(TextHelpers, NextBracketFieldWalksTheFields) {
    int position = -2;
    EXPECT_STREQ(NextBracketField("[a][b]", position), "a");
    EXPECT_EQ(position, 2);
    EXPECT_STREQ(NextBracketField("[a][b]", position), "b");
    EXPECT_EQ(position, 5);
    EXPECT_STREQ(NextBracketField("[a][b]", position), "");
    EXPECT_EQ(position, -1);
    EXPECT_STREQ(NextBracketField("[a][b]", position), "");
    EXPECT_EQ(position, -1);

    position = -2;
    EXPECT_STREQ(NextBracketField("x[open", position), "");
    EXPECT_EQ(position, -1);
}

TEST(TextHelpers, ExtractNestedBracketTextKeepsInnerBrackets) {
    struct Row {
        const char* text;
        int start;
        const char* result;
        int position;
    };
    const Row rows[] = {
        {"x[a[b]c]y", 0, "a[b]c", 8}, {"x[a[b]c]y", -2, "a[b]c", 8}, {"[one][two]", 5, "two", 10},
        {"[a[b", 0, "a[b", 4},        {"no brackets", 0, "", 11},    {"][a]", 0, "a", 4},
    };
    for (const Row& row : rows) {
        int position = row.start;
        EXPECT_STREQ(ExtractNestedBracketText(row.text, position), row.result) << row.text;
        EXPECT_EQ(position, row.position) << row.text;
    }
}

TEST(TextHelpers, SmallTextBuilders) {
    struct Row {
        std::function<CString()> build;
        const char* expected;
    };
    const std::vector<Row> rows = {
        {[] { return AppendNumber("Row", 12); }, "Row12"},
        {[] { return AppendLongNumber("Row", -7); }, "Row-7"},
        {[] { return AppendIndexIfAbove("ImportSettings", 1, 0); }, "ImportSettings1"},
        {[] { return AppendIndexIfAbove("ImportSettings", 0, 0); }, "ImportSettings"},
        {[] { return FormatLongText(-42); }, "-42"},
        {[] { return WrapNumber(5, "'"); }, "'5'"},
        {[] { return WrapText("a b", "\""); }, "\"a b\""},
        {[] { return AppendCommaList("", "5"); }, "5"},
        {[] { return AppendCommaList("3", "5"); }, "3,5"},
        {[] { return AppendCommaList("3,4", ""); }, "3,4"},
        {[] { return AppendCommaList("", ""); }, ""},
        {[] { return StripQuotes("\"quoted\""); }, "quoted"},
        {[] { return StripQuotes("\""); }, ""},
        {[] { return StripQuotes("\"\""); }, ""},
        {[] { return StripQuotes("\"half"); }, "\"half"},
        {[] { return RemoveSpaces(" a b\tc "); }, "ab\tc"},
        {[] { return EscapeSqlQuotes("O'Neil's"); }, "O''Neil''s"},
    };
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_STREQ(rows[i].build(), rows[i].expected) << "row " << i;

    CStringArray list;
    AddIfNotEmpty(list, "a");
    AddIfNotEmpty(list, "");
    EXPECT_EQ(Items(list), (std::vector<std::string>{"a"}));
}

TEST(TextHelpers, ToPlainTextMapsTypographicCharacters) {
    struct Row {
        std::string text;
        const char* plain;
    };
    const Row rows[] = {
        {"\xC2\xA3"
         "5",
         "5"},
        {"20\xC2\xB0", "20 degrees"},
        {"it\xE2\x80\x99s \xE2\x80\x9Cok\xE2\x80\x9D", "it's 'ok\"\""},
        {"wait\xE2\x80\xA6", "wait..."},
        {"a\xE2\x80\x93"
         "b\xE2\x80\x94"
         "c\xC2\xB7"
         "d",
         "a-b-c-d"},
        {"Caf\xC3\xA9 Espa\xC3\xB1"
         "a",
         "Cafe Espana"},
        {"Stra\xC3\x9F"
         "e",
         "StraBe"},
        {"\xC2\xBD\xC2\xBC\xC2\xBE", "1/21/43/4"},
        {"X\xE2\x84\xA2 \xC2\xA9 \xC2\xAE", "X(TM) (c) (R)"},
        {"5\xC2\xB5m 3m\xC2\xB2 \xC2\xB1", "5 mewm 3m squared +-"},
        {"no\xC2\xA0"
         "break\x1A\x1D\x1E|",
         "no break   |"},
        {"tab\tline\r\n\x01\x7F", "tab\tline\r\n\x7F"},
        // Characters that code page 1252 has but the map does not, and ones it lacks, go.
        {"\xE2\x82\xAC"
         "1 \xC3\xA8 \xE4\xB8\xAD",
         "1  "},
        // Bytes that are not UTF-8 are read as code page 1252.
        {"\xA3"
         "5 \x92"
         "a\xE9",
         "5 'ae"},
    };
    for (const Row& row : rows)
        EXPECT_STREQ(ToPlainText(row.text.c_str()), row.plain) << row.text;
}

TEST(TextHelpers, EscapeHtmlWritesEntitiesWithinTheMaximum) {
    struct Row {
        std::string text;
        int maximum;
        const char* extra;
        const char* escaped;
    };
    const Row rows[] = {
        {"Tom & Jerry <3>", -1, "", "Tom &amp; Jerry &#60;3&gt;"},
        {"Tom & Jerry <3>", 6, "", "Tom "},
        {"Tom & Jerry <3>", 10, "", "Tom &amp;"},
        {"say \"hi\" '@'", -1, "", "say &#34;hi&#34; &#39;&#64;&#39;"},
        {"say \"hi\" '@'", -1, "'@", "say &#34;hi&#34; '@'"},
        {"*+=-/_:.,()\\!$%#;", -1, "", "*+=-/_:.,()\\!$%#;"},
        {"abcdef", 4, "", "abc"},
        {"abc", 0, "", ""},
        {"\xC2\xA3"
         "5 \xE2\x80\x9C"
         "x",
         -1, "", "5 &#39;x"},
        {"a\r\n", -1, "", "a&#13;&#10;"},
    };
    for (const Row& row : rows) {
        CString text = row.text.c_str();
        EscapeHtml(text, row.maximum, row.extra);
        EXPECT_STREQ(text, row.escaped) << row.text << " max " << row.maximum;
    }
}

TEST(TextHelpers, IsNumberTextAllowsDigitsAndPointsOnly) {
    EXPECT_FALSE(IsNumberText(nullptr));
    struct Row {
        const char* text;
        bool number;
    };
    const Row rows[] = {{"", true},     {"123", true}, {"1.5", true}, {"1..2.", true},
                        {"1,5", false}, {"-1", false}, {" 1", false}, {"1e3", false}};
    for (const Row& row : rows)
        EXPECT_EQ(IsNumberText(row.text), row.number) << row.text;
}

TEST(TextHelpers, FormatWindowsErrorAppendsTheSystemText) {
    EXPECT_STREQ(FormatWindowsError("Cannot open the file", ENOENT),
                 "Cannot open the file [No such file or directory]");
}

TEST(TextHelpers, FormatNowTextGivesDateTimeOrPartOfDay) {
    vqtest::FakeClock clock(2024, 3, 7, 10, 59, 58);
    EXPECT_STREQ(FormatNowText(true, false), "2024-03-07");
    EXPECT_STREQ(FormatNowText(false, false), "2024-03-07-10-59-58");
    struct Row {
        int hour, minute;
        const char* part;
    };
    const Row rows[] = {{0, 0, "AM"},    {10, 59, "AM"}, {11, 0, "MID"},
                        {12, 59, "MID"}, {13, 0, "PM"},  {23, 59, "PM"}};
    for (const Row& row : rows) {
        clock.Set(2024, 3, 7, row.hour, row.minute, 0);
        EXPECT_STREQ(FormatNowText(true, true), row.part) << row.hour << ":" << row.minute;
    }
}

TEST(TextHelpers, RoundNumberTextRoundsHalfAwayFromZero) {
    struct Row {
        const char* text;
        int decimals;
        const char* rounded;
    };
    const Row rows[] = {
        {"2.345", 2, "2.35"}, {"-2.345", 2, "-2.35"}, {"2.5", 0, "3"},      {"-2.5", 0, "-3"},
        {"1.005", 2, "1.01"}, {"0", 2, "0.00"},       {"12abc", 1, "12.0"}, {"abc", 2, "0.00"},
        {"  7.25", 1, "7.3"}, {"2.4", -1, "2"},
    };
    for (const Row& row : rows) {
        CString text = row.text;
        RoundNumberText(text, row.decimals);
        EXPECT_STREQ(text, row.rounded) << row.text << " to " << row.decimals;
    }
    EXPECT_DOUBLE_EQ(ParseNumberForRounding("-3"), -3.000001);
    EXPECT_DOUBLE_EQ(ParseNumberForRounding("0"), 0.000001);
}

TEST(TextHelpers, SnapVatRateBands) {
    const std::pair<double, double> rows[] = {
        {0.99, 0},  {1, 20},      {1.5, 20},     {2, 5},     {4, 5},   {9, 15}, {15.99, 15},
        {16, 17.5}, {17.5, 17.5}, {18.49, 17.5}, {18.5, 20}, {25, 20}, {-3, 0}};
    for (const auto& [computed, snapped] : rows)
        EXPECT_EQ(SnapVatRate(computed), snapped) << computed;
}

} // namespace
