/*
 * Checks free functions that cut, join, escape and round text, mostly through tables whose rows
 * pair an input with the exact result. Several helpers hand back a second result through a
 * reference, such as a position or the changed text, and the loops check that as well. The HTML
 * escaping is tested twice: against fixed output with length limits, and by decoding the output
 * again to show that no character was lost. The time texts depend on a fake clock that is set
 * before the call.
 */
#include "Common/Helpers/TextHelpers.h"
#include "Common/Database/SqlDialect.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/RegistryKey.h"
#include "Platform/Afx/CodePage.h"
#include "Platform/Win/Desktop.h"
#include "Platform/Win/Registry.h"
#include "Platform/Win/System.h"
#include "support/AfxText.h"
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

using vqtest::Items;

// The return value is the index just after the closing bracket, ready to be the next start: 3 for
// the first field of "[a][b]". It is -1 when the text ends there, when the bracket is not closed
// or when the start is negative. An empty field is no sign of the end, since "[][x]" gives an
// empty field and 2, so a loop must watch the return value.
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
        // The old content shows that the field is emptied even when nothing is found.
        CString field = "stale";
        EXPECT_EQ(ExtractBracketField(row.text, row.start, field), row.next) << row.text << " @" << row.start;
        EXPECT_STREQ(field, row.field) << row.text << " @" << row.start;
    }
}

TEST(TextHelpers, NextBracketFieldWalksTheFields) {
    // Here the position is the index of the last closing bracket, not the one after it: "[a][b]"
    // gives 2 and then 5. A walk starts at -2, because -1 means that the fields are used up and
    // stays -1 on further calls.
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
    // The position ends one past the bracket that matches the first opening one: in "x[a[b]c]y"
    // that pair is at 1 and 7, which gives 8. Without a match the rest of the text is taken and
    // the position is the text's length, as in "[a[b" with 4. A closing bracket before the first
    // opening one is skipped.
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
    // Wrapping the calls in functions lets helpers with different parameters share one table. The
    // rows also fix the edges: an index equal to the limit is not appended, a lone quote strips to
    // nothing while a half-quoted text stays as it is, and RemoveSpaces leaves tabs alone.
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
        {[] {
             // The list starts with an empty item on purpose: it must not leave a comma in front
             // of the 3.
             CString list;
             for (const char* item : {"", "3", "", "4", "5"})
                 AddToCommaList(list, item);
             return list;
         },
         "3,4,5"},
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
    // Literals are split after some escapes because a hex escape takes in all hex digits that
    // follow: "\xA3" directly before a 5 would be read as one number. One character may become
    // several, as the half sign becomes "1/2", so the result can be longer than the input.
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
    // The result stays shorter than the maximum: "abcdef" with 4 gives the three letters "abc".
    // The first piece that does not fit ends the text, even if a later one would fit: with 6, "Tom
    // " stops before the five characters of "&amp;" and the J is not tried. A maximum of -1 means
    // no limit, while 0 and -2 give an empty text. Characters listed in extra are left as they
    // are.
    const Row rows[] = {
        {"Tom & Jerry <3>", -1, "", "Tom &amp; Jerry &#60;3&gt;"},
        {"Tom & Jerry <3>", 6, "", "Tom "},
        {"Tom & Jerry <3>", 10, "", "Tom &amp;"},
        {"say \"hi\" '@'", -1, "", "say &#34;hi&#34; &#39;&#64;&#39;"},
        {"say \"hi\" '@'", -1, "'@", "say &#34;hi&#34; '@'"},
        {"*+=-/_:.,()\\!$%#;", -1, "", "*+=-/_:.,()\\!$%#;"},
        {"abcdef", 4, "", "abc"},
        {"abc", 0, "", ""},
        // Curly quotes are kept as the pound sign is.
        {"\xC2\xA3"
         "5 \xE2\x80\x9C"
         "x",
         -1, "", "&#163;5 &#8220;x"},
        {"a\r\n", -1, "", "a&#13;&#10;"},
        {"a\x01"
         "b\xC2\x85",
         -1, "", "ab"},
        // A byte that is not UTF-8 is read as code page 1252.
        {"\xA3"
         "1 \x80",
         -1, "", "&#163;1 &#8364;"},
        // An entity goes in whole or not at all.
        {"\xC5\x81ukasz", 6, "", ""},
        {"\xC5\x81ukasz", 7, "", "&#321;"},
        {"\xC5\x81ukasz", 8, "", "&#321;u"},
        {"ab\xE2\x80\xA6", 9, "", "ab"},
        {"ab\xE2\x80\xA6", 10, "", "ab&#8230;"},
        {"\xE2\x80\x9Dx\xE2\x80\x9D", 15, "", "&#8221;x"},
        {"\xE2\x80\x9Dx\xE2\x80\x9D", 16, "", "&#8221;x&#8221;"},
        {"\xF0\x9F\x98\x80!", 10, "", "&#128512;"},
        {"\xF0\x9F\x98\x80!", 9, "", ""},
        {"abc", -2, "", ""},
    };
    for (const Row& row : rows) {
        CString text = row.text.c_str();
        EscapeHtml(text, row.maximum, row.extra);
        EXPECT_STREQ(text, row.escaped) << row.text << " max " << row.maximum;
    }
}

// Reads back what EscapeHtml writes, as a browser would.
std::string DecodeHtmlEntities(const std::string& html) {
    std::string text;
    for (size_t i = 0; i < html.size();) {
        // Two named entities are enough, because EscapeHtml writes the others as decimal numbers,
        // such as &#60; for the less-than sign.
        if (html.compare(i, 5, "&amp;") == 0) {
            text += '&';
            i += 5;
        } else if (html.compare(i, 4, "&gt;") == 0) {
            text += '>';
            i += 4;
        } else if (html.compare(i, 2, "&#") == 0 && html.find(';', i) != std::string::npos) {
            size_t end = html.find(';', i);
            // The digits lie between the "&#" and the semicolon: for "&#163;" at 0 the semicolon
            // is at 5, so three characters from index 2 give 163, which is appended as the UTF-8
            // bytes C2 A3.
            AppendUtf8(text, static_cast<char32_t>(std::stoul(html.substr(i + 2, end - i - 2))));
            i = end + 1;
        } else {
            text += html[i++];
        }
    }
    return text;
}

TEST(TextHelpers, EscapeHtmlKeepsEveryLetterOfNamesAndPrices) {
    // The names hold valid UTF-8 without control characters. EscapeHtml drops some controls and
    // reads stray bytes as code page 1252, so such texts could not come back equal.
    const char* const names[] = {
        "Zo\xC3\xAB M\xC3\xBCller",                       // Latin with diacritics
        "\xC5\x81ukasz \xC5\xBB\xC3\xB3\xC5\x82\xC4\x87", // Polish
        "Fran\xC3\xA7ois C\xC3\xA9line Stra\xC3\x9F"
        "e",                                        // letters the plain map folds
        "\xCE\x9D\xCE\xAF\xCE\xBA\xCE\xBF\xCF\x82", // Greek
        "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD \xD0\x9F\xD0\xB5\xD1\x82\xD1\x80\xD0\xBE\xD0\xB2", // Cyrillic
        "\xE5\xB1\xB1\xE7\x94\xB0 \xE5\xA4\xAA\xE9\x83\x8E",                                 // CJK
        "Sam \xF0\x9F\x98\x80",                                                              // an emoji
        "\xC2\xA3"
        "12.00 \xE2\x82\xAC"
        "9,50",                                                     // pound and euro
        "Tom & Jerry <3> \"Ltd\" 'x' @home ~^`[]{}|?",              // ASCII outside the safe set
        "20\xC2\xB0 \xC2\xBD \xC2\xB5m \xC2\xA9 \xE2\x84\xA2",      // signs the plain map spells out
        "Hand fork \xE2\x80\x93 stainless \xC2\xABPro\xC2\xBB",     // dashes and guillemets
        "Kaffeetasse \xE2\x80\x9E\xC3\x96lwei\xC3\x9F\xE2\x80\x9C", // low and curly quotes
        "a\xC2\xA0"
        "b \xE2\x80\x98x\xE2\x80\x99 \xE2\x80\xA2 \xE2\x80\xA6", // no-break space, bullet, ellipsis
    };
    for (const char* name : names) {
        CString text = name;
        EscapeHtml(text);
        EXPECT_TRUE(IsUtf8(static_cast<const char*>(text))) << name;
        std::string escaped = static_cast<const char*>(text);
        // The decoder copies a bare quote or less-than sign unchanged, so the round trip below
        // would not notice one that was left unescaped.
        EXPECT_EQ(escaped.find_first_of("<\"'"), std::string::npos) << escaped;
        for (unsigned char byte : escaped)
            EXPECT_LT(byte, 0x80) << escaped;
        EXPECT_EQ(DecodeHtmlEntities(escaped), name);
    }
}

TEST(TextHelpers, IsNumberTextAllowsDigitsAndPointsOnly) {
    // Null is refused, yet the empty text in the first row passes. The test looks at the
    // characters and not at the form: "1..2." passes too, so true does not promise that the text
    // parses as one number.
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
    // The code is an errno value here, and its system text follows the message in square brackets
    // after a space.
    EXPECT_STREQ(FormatWindowsError("Cannot open the file", ENOENT),
                 "Cannot open the file [No such file or directory]");
}

TEST(TextHelpers, FormatNowTextGivesDateTimeOrPartOfDay) {
    vqtest::FakeClock clock(2024, 3, 7, 10, 59, 58);
    // With the second argument false, the first chooses between the date alone and date with time.
    // With both true the result is the part of the day.
    EXPECT_STREQ(FormatNowText(true, false), "2024-03-07");
    EXPECT_STREQ(FormatNowText(false, false), "2024-03-07-10-59-58");
    struct Row {
        int hour, minute;
        const char* part;
    };
    // The rows sit on both sides of each change: AM lasts to 10:59, MID from 11:00 to 12:59, and
    // PM starts at 13:00.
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
    // A number is read from the start of the text, after any spaces: "12abc" counts as 12 and
    // "abc" as 0. Negative decimals act like none, so 2.4 with -1 gives "2".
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
    // Parsing moves the value away from zero by 0.000001, and zero itself counts as positive. A
    // double holds 1.005 slightly too low, so without such a push it would round to 1.00 and not
    // to 1.01.
    EXPECT_DOUBLE_EQ(ParseNumberForRounding("-3"), -3.000001);
    EXPECT_DOUBLE_EQ(ParseNumberForRounding("0"), 0.000001);
}

TEST(TextHelpers, SnapVatRateBands) {
    // A band includes its lower bound: 1 gives 20, 2 gives 5, 16 gives 17.5 and 18.5 gives 20
    // again, while 15.99 and 18.49 still belong to the band below. Anything under 1, negative
    // rates included, becomes 0.
    const std::pair<double, double> rows[] = {
        {0.99, 0},  {1, 20},      {1.5, 20},     {2, 5},     {4, 5},   {9, 15}, {15.99, 15},
        {16, 17.5}, {17.5, 17.5}, {18.49, 17.5}, {18.5, 20}, {25, 20}, {-3, 0}};
    for (const auto& [computed, snapped] : rows)
        EXPECT_EQ(SnapVatRate(computed), snapped) << computed;
}

} // namespace
