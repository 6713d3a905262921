#include "Common/Helpers/TextScrambler.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

std::string Scrambled(const std::string& plain, bool reversed) {
    CString out("not cleared");
    (reversed ? ScrambleTextReversed : ScrambleText)(CString(plain), out);
    return out.str();
}

std::string Unscrambled(const std::string& scrambled, bool reversed) {
    CString out("not cleared");
    (reversed ? UnscrambleTextReversed : UnscrambleText)(CString(scrambled), out);
    return out.str();
}

std::string AllBytesFrom1To255() {
    std::string text;
    for (int b = 1; b <= 255; ++b)
        text += static_cast<char>(b);
    return text;
}

// Bytes 1-255 in an order that gives every running sum a chance, without a zero byte.
std::string MixedBytes(size_t length) {
    std::string text;
    unsigned state = 12345;
    while (text.size() < length) {
        state = state * 1103515245u + 12345u;
        auto b = static_cast<char>((state >> 16) & 0xFF);
        if (b != 0)
            text += b;
    }
    return text;
}

bool OnlyLowerHex(const std::string& text) {
    return text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Pinned: other programs read texts scrambled with these constants, so any change to the
// rotation, the sum or the digit order must fail here.
struct KnownAnswer {
    std::string plain;
    std::string scrambledPlainForm;
    std::string scrambledReversingForm;
};

const std::vector<KnownAnswer> kKnownAnswers = {
    {"", "", ""},
    {"A", "82", "82"},
    {"aa", "c258", "c852"},
    {"password", "e0c2dccdeeed2719", "c0e58cdb9bb6f9c8"},
    {"#Conn;Server=x", "4686f673dcce4dca279dace4e9f0", "fc886bdcd37676aca3976acc9a70"},
    {"M\xc3\xbcller \xe2\x82\xac", "9a87f2d8d82b9c405c1465", "5a678f2368dac4e045c509"},
    // Bytes above 127 count as negative, so the sum goes below zero and the rotation stays at 1.
    {"\xff\xfe\x80"
     "A",
     "fffd0182", "8ffdf202"},
    {AllBytesFrom1To255(),
     "02041801280c0e101250c2601a1c1e20888498282a2c2ec046d036383a3cf808094446484a31c94152545658698b796062"
     "6466a14db16e707274d90fe97c7e808212d0228a8c8e904a925a989a9c9e825492a6a8aaacba16cab4b6b8baf2d703c2c4"
     "c6c82b993bd0d2d4d6635b73dee0e2e49b1dabeceef0f2d3dee3fafcfe01605070210b680f223151e219d81de31232a427"
     "492ba5f2136635b93967d3f328432a4729b4d4e9519a55ea95b5ab5f0b63ac76966d6d7b716e57772f7beb7f303858f089"
     "5c8df11939b297cc9bb3f91a74a53da975dafa36b3adb737bbdbf7c11ec5f89cbcb9cf8ed3ba7d9d7bddfee1e3e5e7e9eb"
     "edeff1f3f5f7f9fbfdff",
     "f20406080a0c0e00121416181a1c1e10222426282a2c2e20323436383a3c3e30424446484a4c4e40525456585a5c5e5062"
     "6466686a6c6e60727476787a7c7e70828486888a8c8e80929496989a9c9e90a2a4a6a8aaacaea0b2b4b6b8babcbeb0c2c4"
     "c6c8cacccec0d2d4d6d8dadcded0e2e4e6e8eaeceee0f2f4f6f8fafcfef1030507090b0d0f01131517191b1d1f11232527"
     "292b2d2f21333537393b3d3f31434547494b4d4f41535557595b5d5f51636567696b6d6f61737577797b7d7f7183858789"
     "8b8d8f81939597999b9d9f91a3a5a7a9abadafa1b3b5b7b9bbbdbfb1c3c5c7c9cbcdcfc1d3d5d7d9dbdddfd1e3e5e7e9eb"
     "edefe1f3f5f7f9fbfdff"},
};

TEST(TextScramblerTest, KnownTextsScrambleToTheirPinnedFormsAndBack) {
    for (const auto& row : kKnownAnswers) {
        SCOPED_TRACE("plain: " + row.plain.substr(0, 20));
        EXPECT_EQ(Scrambled(row.plain, false), row.scrambledPlainForm);
        EXPECT_EQ(Scrambled(row.plain, true), row.scrambledReversingForm);
        EXPECT_EQ(Unscrambled(row.scrambledPlainForm, false), row.plain);
        EXPECT_EQ(Unscrambled(row.scrambledReversingForm, true), row.plain);
        for (const auto& form : {row.scrambledPlainForm, row.scrambledReversingForm}) {
            EXPECT_EQ(form.size(), row.plain.size() * 2);
            EXPECT_TRUE(OnlyLowerHex(form)) << form;
        }
    }
}

TEST(TextScramblerTest, EveryTextComesBackInBothForms) {
    std::vector<std::string> texts = {
        "",
        " ",
        "Passw0rd!",
        "#DSN=ZV_MyShop30;UID=sa;PWD=geheim",
        "\xc3\x84pfel, \xc3\x9f und \xe2\x82\xac",   // Latin letters and the euro sign
        "\xe6\x9d\xb1\xe4\xba\xac \xf0\x9f\x93\xa6", // CJK and a four-byte character
        std::string(300, '\x7f'),                    // the largest positive sum steps
        std::string(300, '\x80'),                    // the largest negative ones
        MixedBytes(1000),
        MixedBytes(5000), // long enough to carry separators
    };
    for (int b = 1; b <= 255; ++b)
        texts.push_back(std::string(1, static_cast<char>(b)) + "x" + static_cast<char>(b));
    for (const auto& text : texts) {
        for (bool reversed : {false, true}) {
            SCOPED_TRACE(testing::Message() << "reversed " << reversed << ", size " << text.size() << ", "
                                            << text.substr(0, 12));
            EXPECT_EQ(Unscrambled(Scrambled(text, reversed), reversed), text);
        }
    }
}

TEST(TextScramblerTest, OutputMayBeTheInputObject) {
    for (bool reversed : {false, true}) {
        CString text("Kennwort \xc3\xa4");
        (reversed ? ScrambleTextReversed : ScrambleText)(text, text);
        EXPECT_EQ(text.str(), Scrambled("Kennwort \xc3\xa4", reversed));
        (reversed ? UnscrambleTextReversed : UnscrambleText)(text, text);
        EXPECT_EQ(text.str(), "Kennwort \xc3\xa4");
    }
}

// The stored text of the reversing form is the plain form of the reversed text with its digits
// reversed and the last of them moved to the front: the first digit stays first.
TEST(TextScramblerTest, ReversingFormStoresTheDigitsOfTheReversedTextBackwardsWithTheLastInFront) {
    for (const std::string text : {"A", "ab", "password", "M\xc3\xbcller", "#x=1;y=2"}) {
        SCOPED_TRACE(text);
        std::string backwards(text.rbegin(), text.rend());
        std::string digits = Scrambled(backwards, false);
        std::string stored = Scrambled(text, true);
        ASSERT_EQ(stored.size(), digits.size());
        EXPECT_EQ(stored.front(), digits.front());
        EXPECT_EQ(stored.substr(1), std::string(digits.rbegin(), digits.rend() - 1));
    }
}

// A separator follows every 1024 bytes: texts below that stay pure hex, longer ones still come
// back whole.
TEST(TextScramblerTest, LongTextsCarryASeparatorEvery1024Bytes) {
    struct Row {
        size_t plainLength;
        std::vector<size_t> separatorAt;
    };
    const std::vector<Row> rows = {
        {1023, {}},
        {1024, {2048}},
        {1025, {2048}},
        {2100, {2048, 4098}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.plainLength);
        std::string text = MixedBytes(row.plainLength);
        std::string scrambled = Scrambled(text, false);
        EXPECT_EQ(scrambled.size(), row.plainLength * 2 + row.separatorAt.size() * 2);
        std::string hexOnly = scrambled;
        for (auto at = row.separatorAt.rbegin(); at != row.separatorAt.rend(); ++at) {
            ASSERT_EQ(scrambled.substr(*at, 2), "\r\n");
            hexOnly.erase(*at, 2);
        }
        EXPECT_TRUE(OnlyLowerHex(hexOnly));
        EXPECT_EQ(Unscrambled(scrambled, false), text);
        EXPECT_EQ(Unscrambled(Scrambled(text, true), true), text);
    }
}

// Damaged stored texts never fail: pairs read as far as their hex digits go, an odd last digit
// is a byte of its own, and a byte that decodes to zero ends the text.
TEST(TextScramblerTest, DamagedTextsDecodeAsFarAsTheyGo) {
    struct Row {
        std::string scrambled;
        bool reversed;
        std::string plain;
    };
    const std::vector<Row> rows = {
        {"a", false, "\x05"},
        {"82a", false, "A\x82"},
        {"E0C2DCCDEEED2719", false, "password"},
        {"e0c2dg", false, "pa4"},
        {"e0c2zz", false, "pa"},
        {"zz4142", false, ""},
        {" 82", false, ""},
        {"820041", false, "A"},
        {std::string("82\0"
                     "41",
                     5),
         false, "A"},
        {"\r\n82", false, "A"},
        {"", true, ""},
        {"8", true, ""},
        {"x", true, ""},
        {"zz", true, ""},
        {"abc", true, "\xc2V"},
        {"C0E58CDB9BB6F9C8", true, "password"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "reversed " << row.reversed << ": " << row.scrambled);
        std::string plain = Unscrambled(row.scrambled, row.reversed);
        EXPECT_EQ(plain, row.plain);
        EXPECT_EQ(plain.find('\0'), std::string::npos);
    }
}

TEST(TextScramblerTest, CoreEncodesAndDecodesTheTextBeforeAZeroByte) {
    CString out;
    TextScrambler(true, CString(std::string("A\0B", 3)), out);
    EXPECT_EQ(out.str(), "82");
    TextScrambler(false, "82", out);
    EXPECT_EQ(out.str(), "A");
}

} // namespace
