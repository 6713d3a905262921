/*
 * Checks the text codings used for mail: base64 both ways, quoted-printable, encoded words in
 * headers, dot-stuffing and the test for control characters in header text. Tables give exact
 * output for chosen inputs, and loops over many lengths then check rules that must hold wherever a
 * line or chunk happens to break. The low-level base64 calls work on buffers of the caller, whose
 * room is passed in and whose used length comes back in the same variable. The buffer class is
 * checked apart because it keeps its output between calls.
 */
#include "email/lib/SmtpCoding.h"
#include "email/lib/Base64Buffer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Counts upwards and wraps after 255, so long inputs hold every byte value, NUL included.
std::string Bytes(int count) {
    std::string s;
    for (int i = 0; i < count; ++i)
        s += static_cast<char>(i);
    return s;
}

struct Base64Case {
    std::string input;
    DWORD flags;
    std::string expected;
};

TEST(SmtpCoding, Base64LinesAndPadding) {
    // 57 bytes make 19 groups of three and so 76 characters, the full line length that the rows
    // around 57 and 58 bytes test.
    const std::string line57 = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4";
    const Base64Case cases[] = {
        {"", 0, ""},
        {"a", 0, "YQ=="},
        {"a", BASE64_FLAG_NOPAD, "YQ"},
        {"ab", 0, "YWI="},
        {"ab", BASE64_FLAG_NOPAD, "YWI"},
        {"abc", 0, "YWJj"},
        // A whole line ends with its line break; what follows comes right after it.
        {Bytes(57), 0, line57 + "\r\n"},
        {Bytes(57), BASE64_FLAG_NOCRLF, line57},
        {Bytes(58), 0, line57 + "\r\nOQ=="},
        {Bytes(58), BASE64_FLAG_NOCRLF | BASE64_FLAG_NOPAD, line57 + "OQ"},
        {std::string("\xFF\xFE\xFD", 3), 0, "//79"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeBase64Text(c.input, c.flags).str(), c.expected)
            << c.input.size() << " bytes, flags " << c.flags;
        // Decoding needs no flags: the same call must read text with or without padding and line
        // breaks.
        EXPECT_EQ(DecodeBase64Text(c.expected).str(), c.input) << c.expected;
    }
}

TEST(SmtpCoding, Base64OfAnyLengthHasFullLinesAndFitsItsRequiredLength) {
    // Runs past seven full lines, as 7 x 57 is 399, and meets each remainder of three on the way.
    for (int n = 0; n <= 400; ++n) {
        const std::string input = Bytes(n);
        for (const DWORD flags : {DWORD(0), BASE64_FLAG_NOPAD, BASE64_FLAG_NOCRLF}) {
            const std::string encoded = EncodeBase64Text(input, flags).str();
            // The required length is an upper bound for allocating, so the text may be shorter but
            // must not be longer.
            ASSERT_LE(static_cast<int>(encoded.size()), Base64RequiredLength(n, flags)) << n << " " << flags;
            ASSERT_EQ(DecodeBase64Text(encoded).str(), input) << n << " " << flags;
            if (flags & BASE64_FLAG_NOCRLF) {
                // Without line breaks there are no lines to measure, so the checks below are left
                // out for this flag.
                ASSERT_EQ(encoded.find('\r'), std::string::npos);
                continue;
            }
            size_t start = 0;
            for (size_t end; (end = encoded.find("\r\n", start)) != std::string::npos; start = end + 2)
                ASSERT_EQ(end - start, 76u) << n;
            ASSERT_LE(encoded.size() - start, 76u) << n;
            // The text ends in a line break just when the last line is full, so 57 bytes end with
            // one while 0 and 58 do not.
            ASSERT_EQ(encoded.ends_with("\r\n"), n > 0 && n % 57 == 0) << n;
        }
    }
}

TEST(SmtpCoding, Base64RefusesTooLittleRoomAndMissingArguments) {
    const BYTE data[] = {1, 2, 3, 4};
    char out[8];
    // Four bytes become eight characters, so seven places are one too few. No place is needed for
    // a closing NUL, as exactly eight suffice.
    int room = 7;
    EXPECT_FALSE(EncodeBase64(data, 4, out, &room, 0));
    room = 8;
    EXPECT_TRUE(EncodeBase64(data, 4, out, &room, 0));
    // On success the variable holds the number of characters written, no longer the room offered.
    EXPECT_EQ(room, 8);
    EXPECT_FALSE(EncodeBase64(nullptr, 4, out, &room, 0));
    EXPECT_FALSE(EncodeBase64(data, 4, out, nullptr, 0));
    BYTE decoded[2];
    // "AQID" stands for three bytes, so room for two must be refused rather than filled in part.
    int decodedRoom = 2;
    EXPECT_FALSE(DecodeBase64("AQID", 4, decoded, &decodedRoom));
    EXPECT_FALSE(DecodeBase64("AQID", 4, nullptr, &decodedRoom));
}

TEST(SmtpCoding, Base64BufferKeepsTheLastOutputNulTerminated) {
    CBase64Buffer buffer;
    EXPECT_EQ(buffer.m_pszOutput, nullptr);
    // The length is given because the text holds a NUL, as a user name and password joined for a
    // login do. Nine bytes give twelve characters.
    EXPECT_EQ(buffer.Encode(CString("user\0name", 9), BASE64_FLAG_NOCRLF), 12);
    EXPECT_STREQ(buffer.m_pszOutput, "dXNlcgBuYW1l");
    // Padding, line breaks and blanks are skipped when decoding, as servers fold their challenges.
    EXPECT_EQ(buffer.Decode(CString("dXNl cgBu\r\nYW1l==")), 9);
    EXPECT_EQ(std::string(buffer.m_pszOutput, 9), std::string("user\0name", 9));
    // Binary output gets a NUL behind its last byte too, but its length must be taken from the
    // return value, since the data may hold a NUL itself.
    EXPECT_EQ(buffer.m_pszOutput[9], '\0');
    // Six characters without padding still give four bytes. The shorter result must be ended anew,
    // or the rest of the previous output would show behind it.
    EXPECT_EQ(buffer.Decode(CString("dXNlcg")), 4);
    EXPECT_STREQ(buffer.m_pszOutput, "user");
    // Nothing to encode leaves an empty string and not a null pointer, unlike a buffer that has
    // not been used yet.
    EXPECT_EQ(buffer.Encode(nullptr, 0, 0), 0);
    EXPECT_STREQ(buffer.m_pszOutput, "");
}

struct TextCase {
    std::string input;
    std::string expected;
};

TEST(SmtpCoding, QuotedPrintable) {
    // With the soft break's equals sign, such a line is 78 characters long.
    const std::string a77(77, 'a');
    const TextCase cases[] = {
        {"plain text, tabs\tand blanks\r\n", "plain text, tabs\tand blanks\r\n"},
        {"a=b", "a=3Db"},
        {"caf\xC3\xA9", "caf=C3=A9"},
        {"\x01\x7F\x80", "=01=7F=80"},
        // 100 letters without blanks: 77 characters, then a soft break.
        {std::string(100, 'a'), a77 + "=\r\n" + std::string(23, 'a')},
        {std::string(100, 'a') + "\r\nb", a77 + "=\r\n" + std::string(23, 'a') + "\r\nb"},
        // Broken after the last blank before the limit.
        {[] {
             // Sixteen words of five characters make 80. The break comes after the fifteenth, at
             // 75, because the next blank lies beyond the limit.
             std::string s;
             for (int i = 0; i < 16; ++i)
                 s += "word ";
             return s;
         }(),
         [] {
             std::string s;
             for (int i = 0; i < 15; ++i)
                 s += "word ";
             return s + "=\r\nword ";
         }()},
        // Broken after a whole escape, which may make the line 78 characters long.
        {std::string(75, 'a') + "\xC3\xA9", std::string(75, 'a') + "=C3=\r\n=A9"},
        // No blank and no escape end to break at: the break moves before the escape, never into it.
        {std::string(76, 'a') + "\xC3\xA9", std::string(76, 'a') + "=\r\n=C3=A9"},
        {std::string(75, 'a') + "x\xC3\xA9", std::string(75, 'a') + "x=\r\n=C3=A9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EncodeQuotedPrintable(CString(c.input)).str(), c.expected) << c.input;
}

TEST(SmtpCoding, QuotedPrintableLinesNeverSplitAnEscape) {
    // Every mix of letters and two-byte characters around the break point.
    for (int letters = 60; letters < 80; ++letters) {
        // The ten characters add 60 encoded ones to at least 60 letters, so a soft break occurs
        // for each length tried.
        std::string text(static_cast<size_t>(letters), 'x');
        for (int i = 0; i < 10; ++i)
            text += "\xC3\xA9";
        const std::string encoded = EncodeQuotedPrintable(CString(text)).str();
        size_t start = 0;
        for (size_t end; (end = encoded.find("=\r\n", start)) != std::string::npos; start = end + 3) {
            const std::string line = encoded.substr(start, end - start);
            ASSERT_LE(line.size(), 78u) << letters;
            // The letters come first and the escapes after them, so a line that has an escape must
            // end with a whole one. A cut such as "=C" would leave fewer than three characters
            // after the sign.
            const size_t lastEscape = line.rfind('=');
            ASSERT_TRUE(lastEscape == std::string::npos || lastEscape + 3 == line.size()) << line;
        }
    }
}

struct HeaderTextCase {
    std::string text;
    std::string charset;
    std::string expected;
};

TEST(SmtpCoding, HeaderTextInEncodedWords) {
    const std::string a70(70, 'a');
    std::string latin(150, 'a');
    // Byte 100 lies in the second chunk, which covers bytes 70 to 139: 30 letters stand before it
    // and 39 after it, and 10 letters are left for the third.
    latin[100] = '\xE9';
    const HeaderTextCase cases[] = {
        {std::string(150, 'a'), "UTF-8", std::string(150, 'a')},
        // Chunks of 70 bytes; only the one holding the byte is encoded, and nothing joins them.
        {latin, "iso-8859-1",
         a70 + "=?iso-8859-1?q?" + std::string(30, 'a') + "=E9" + std::string(39, 'a') +
             "?=" + std::string(10, 'a')},
        {"Caf\xC3\xA9 au lait", "UTF-8", "=?UTF-8?q?Caf=C3=A9_au_lait?="},
        {"\xC3\xA9 _?=", "UTF-8", "=?UTF-8?q?=C3=A9_=5F=3F=3D?="},
        // A character that would straddle the 70th byte starts the next chunk.
        {std::string(69, 'a') + "\xC3\xA9" + "b", "UTF-8", std::string(69, 'a') + "=?UTF-8?q?=C3=A9b?="},
        {std::string(68, 'a') + "\xE2\x82\xAC", "UTF-8", std::string(68, 'a') + "=?UTF-8?q?=E2=82=AC?="},
        {std::string(67, 'a') + "\xF0\x9F\x93\xA6" + "z", "UTF-8",
         std::string(67, 'a') + "=?UTF-8?q?=F0=9F=93=A6z?="},
        {std::string(66, 'a') + "\xF0\x9F\x93\xA6" + "z", "utf-8",
         "=?utf-8?q?" + std::string(66, 'a') + "=F0=9F=93=A6?=z"},
        // A stray byte that is not UTF-8 is read as Windows-1252.
        {"caf\xE9", "UTF-8", "=?UTF-8?q?caf=C3=A9?="},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EncodeHeaderText(CString(c.text), CString(c.charset)).str(), c.expected) << c.text;
}

TEST(SmtpCoding, EncodedWordsNeverSplitACharacter) {
    const std::string euro = "\xE2\x82\xAC";
    // Moving the three-byte characters along by one letter at a time lets the end of a 70-byte
    // chunk fall at each place within a character.
    for (int lead = 0; lead < 6; ++lead) {
        std::string text(static_cast<size_t>(lead), 'a');
        for (int i = 0; i < 60; ++i)
            text += euro;
        const std::string encoded = EncodeHeaderText(CString(text), "UTF-8").str();
        // Every encoded word holds whole characters: each begins with the lead byte of one.
        size_t pos = 0;
        while ((pos = encoded.find("=?UTF-8?q?", pos)) != std::string::npos) {
            // Steps over the ten characters that open the word, so the search for its end starts
            // inside the encoded text.
            pos += 10;
            const size_t end = encoded.find("?=", pos);
            ASSERT_NE(end, std::string::npos);
            std::string word = encoded.substr(pos, end - pos);
            // The letters put in front belong to no character under test and are removed before
            // counting.
            while (!word.empty() && word[0] == 'a')
                word.erase(0, 1);
            // A euro sign takes three escapes of three characters, so a length that is no multiple
            // of nine means a split character.
            ASSERT_EQ(word.size() % 9, 0u) << word;
            ASSERT_TRUE(word.starts_with("=E2=82=AC")) << word;
        }
    }
}

TEST(SmtpCoding, DotStuffingDoublesEveryLeadingPeriod) {
    // A line with a lone period ends the message in SMTP, so leading periods are doubled, even
    // where a line already starts with two. Periods elsewhere stay single.
    const TextCase cases[] = {
        {"", ""},
        {".", ".."},
        {".\r\n", "..\r\n"},
        {".hidden first line\r\n", "..hidden first line\r\n"},
        {"a\r\n.b\r\n.\r\n", "a\r\n..b\r\n..\r\n"},
        {"a\r\n..b", "a\r\n...b"},
        {"a.b\r\nc.", "a.b\r\nc."},
    };
    for (const auto& c : cases) {
        CString text(c.input);
        // Works in place, so each row needs its own copy of the text.
        DotStuff(text);
        EXPECT_EQ(text.str(), c.expected) << c.input;
    }
}

TEST(SmtpCoding, SafeHeaderText) {
    // Control characters are refused except the tab, while bytes above 7F pass because UTF-8 names
    // need them. The NUL row gives its length, or the string would end before the NUL.
    const std::pair<std::string, bool> cases[] = {
        {"", true},
        {"Order 1234 from J. Smith <js@example.com>", true},
        {"tab\tinside", true},
        {"Caf\xC3\xA9 \xE2\x82\xAC", true},
        {"Hi\r\nBcc: victim@example.com", false},
        {"line\nbreak", false},
        {"carriage\rreturn", false},
        {std::string("nul\0byte", 8), false},
        {"\x1B[31m", false},
        {"del\x7F", false},
    };
    for (const auto& [text, safe] : cases)
        EXPECT_EQ(IsSafeHeaderText(CString(text)), safe) << text;
}

} // namespace
