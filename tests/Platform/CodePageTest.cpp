/*
 * Checks the conversions between UTF-8 and Windows-1252 at three levels: one UTF-8 character, one
 * code page byte, and whole texts. Each test walks a table of rows, and the first two take every
 * convertible row there and back, so that decoder and encoder are held to the same data. The tests
 * share no state. The last one ends with a round trip over all 256 byte values.
 */
#include "Platform/Afx/CodePage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(CodePageTest, DecodesOnlyWellFormedUtf8Characters) {
    struct Row {
        std::string bytes;
        size_t length; // 0: not UTF-8
        char32_t c;
    };
    const std::vector<Row> rows = {
        {"A", 1, U'A'},
        {"\xC3\xA9x", 2, 0xE9},
        {"\xE2\x82\xAC", 3, 0x20AC},
        {"\xF0\x9F\x98\x80", 4, 0x1F600},
        {"\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
        {"\xC0\xAF", 0, 0},         // overlong "/"
        {"\xE0\x80\xAF", 0, 0},     // overlong in three bytes
        {"\xED\xA0\x80", 0, 0},     // surrogate
        {"\xF4\x90\x80\x80", 0, 0}, // above U+10FFFF
        {"\xF5\x80\x80\x80", 0, 0},
        {"\xE2\x82", 0, 0}, // cut off
        {"\xC3\x41", 0, 0}, // no continuation byte
        {"\x80", 0, 0},     // continuation byte alone
        {"\xFC", 0, 0},     // a Windows-1252 letter
    };
    for (const Row& row : rows) {
        char32_t c = 0;
        EXPECT_EQ(DecodeUtf8Char(row.bytes, 0, c), row.length) << row.bytes;
        // A good row passes just its decoded prefix: "\xC3\xA9x" has length 2, so the "x" is cut
        // off. A bad row goes in whole, because a prefix of length 0 would be an empty text and
        // test nothing.
        EXPECT_EQ(IsUtf8(row.bytes.substr(0, row.length == 0 ? row.bytes.size() : row.length)),
                  row.length != 0)
            << row.bytes;
        if (row.length == 0)
            continue;
        EXPECT_EQ(c, row.c) << row.bytes;
        std::string encoded;
        AppendUtf8(encoded, c);
        EXPECT_EQ(encoded, row.bytes.substr(0, row.length));
    }
    char32_t c = 0;
    // Offset 2 skips "ab". The result is the length of the character, not the position after it,
    // which would be 4.
    EXPECT_EQ(DecodeUtf8Char("ab\xC3\xA9", 2, c), 2u);
    EXPECT_EQ(c, 0xE9u);
}

TEST(CodePageTest, MapsWindows1252BytesBothWays) {
    struct Row {
        unsigned char byte;
        char32_t c;
    };
    const std::vector<Row> rows = {
        {0x41, U'A'},
        {0x80, 0x20AC},
        {0x8A, 0x0160},
        {0x99, 0x2122},
        {0x9F, 0x0178},
        {0xA0, 0x00A0},
        {0xFC, 0x00FC},
        {0xFF, 0x00FF},
        // Bytes the code page leaves undefined keep their number, so they survive a round trip.
        {0x81, 0x0081},
        {0x8D, 0x008D},
        {0x8F, 0x008F},
        {0x90, 0x0090},
        {0x9D, 0x009D},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Cp1252ToUnicode(row.byte), row.c) << int(row.byte);
        EXPECT_EQ(UnicodeToCp1252(row.c), row.byte) << int(row.byte);
    }
    // 0x80 and 0x9F are byte values too, but those bytes stand for U+20AC and U+0178, so as code
    // points they have no byte and give -1.
    for (char32_t missing :
         {char32_t(0x80), char32_t(0x9F), char32_t(0x100), char32_t(0x4E00), char32_t(0x1F600)})
        EXPECT_EQ(UnicodeToCp1252(missing), -1) << std::hex << unsigned(missing);
    // This holds only if no two bytes share a character.
    for (int byte = 0; byte < 256; ++byte)
        EXPECT_EQ(UnicodeToCp1252(Cp1252ToUnicode(static_cast<unsigned char>(byte))), byte);
}

TEST(CodePageTest, ConvertsWholeTexts) {
    struct Row {
        std::string from;
        std::string to;
    };
    // A leading EF BB BF is dropped in both cases, even when the rest turns out to be
    // Windows-1252. In the stray byte row, C3 and A9 are each read as a letter and become C3 83
    // and C2 A9.
    const std::vector<Row> decoded = {
        {"", ""},
        {"M\xC3\xBCller \xE2\x82\xAC", "M\xC3\xBCller \xE2\x82\xAC"},
        {"\xEF\xBB\xBFM\xC3\xBCller", "M\xC3\xBCller"},
        {"M\xFCller \x80\x81", "M\xC3\xBCller \xE2\x82\xAC\xC2\x81"},
        // One stray byte makes the whole file Windows-1252, the UTF-8 before it included.
        {"\xC3\xA9 \xE9", "\xC3\x83\xC2\xA9 \xC3\xA9"},
        {"\xEF\xBB\xBF\xFC", "\xC3\xBC"},
    };
    for (const Row& row : decoded)
        EXPECT_EQ(std::string(DecodeFileText(row.from)), row.to) << row.from;

    const std::vector<Row> encoded = {
        {"plain\r\n", "plain\r\n"},
        {"\xC3\xA9\xE2\x82\xAC\xC2\x81", "\xE9\x80\x81"},
        // What the code page lacks becomes "?"; bytes that are not UTF-8 stay as they are.
        {"\xE4\xB8\x80 \xF0\x9F\x98\x80 \xC2\x80", "? ? ?"},
        {"M\xFCller", "M\xFCller"},
    };
    for (const Row& row : encoded)
        EXPECT_EQ(Utf8ToCp1252(row.from), row.to) << row.from;

    // The text begins with a zero byte, so the conversions must go by length and not stop at a
    // terminator.
    std::string everyByte;
    for (int byte = 0; byte < 256; ++byte)
        everyByte += static_cast<char>(byte);
    std::string text = Cp1252ToUtf8(everyByte);
    EXPECT_TRUE(IsUtf8(text));
    EXPECT_EQ(Utf8ToCp1252(text), everyByte);
}

} // namespace
