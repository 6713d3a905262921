/*
 * Checks how one string is split into display name and address, how the pair is written back for a
 * mail header, and which addresses are refused as unsafe or as more than one bare address. A table
 * drives parsing and header form together, a second test builds addresses from separate name and
 * address strings, and the last table uses a static check that needs no address object. The tests
 * share no state.
 */
#include "email/lib/SmtpAddress.h"

#include <gtest/gtest.h>

namespace {

struct AddressCase {
    const char* text;
    const char* displayName;
    const char* address;
    const char* header; // FormatForHeader(true, "UTF-8")
};

TEST(SmtpAddress, ParsedFromText) {
    const AddressCase cases[] = {
        {"js@example.com", "", "js@example.com", "js@example.com"},
        {"  John Smith  <js@example.com>  ", "John Smith", "js@example.com", "John Smith <js@example.com>"},
        // Quotes stay part of the display name.
        {"\"Smith, John\" <js@example.com>", "\"Smith, John\"", "js@example.com",
         "\"Smith, John\" <js@example.com>"},
        {"js@example.com (John Smith)", "John Smith", "js@example.com", "John Smith <js@example.com>"},
        {"js@example.com   ( John )", "John", "js@example.com", "John <js@example.com>"},
        // Angle brackets win over a comment.
        {"Jo <js@example.com> (desk)", "Jo", "js@example.com", "Jo <js@example.com>"},
        // Nothing between the brackets: the whole text is the address.
        {"John <>", "", "John <>", "John <>"},
        {"<>", "", "<>", "<>"},
        {"js@example.com ()", "", "js@example.com ()", "js@example.com ()"},
        // The first ">" comes before the "<".
        {"a>b <c@d>", "", "a>b <c@d>", "a>b <c@d>"},
        {"", "", "", ""},
        {"Caf\xC3\xA9 Ltd <cafe@example.com>", "Caf\xC3\xA9 Ltd", "cafe@example.com",
         "=?UTF-8?q?Caf=C3=A9_Ltd?= <cafe@example.com>"},
    };
    for (const auto& c : cases) {
        // One object is checked for both halves and for the header form, so a row also shows that
        // what was parsed can be written back. The name with UTF-8 bytes becomes an encoded word,
        // in which its blank is an underscore.
        const CSmtpAddress address{CString(c.text)};
        EXPECT_EQ(address.m_sDisplayName, c.displayName) << c.text;
        EXPECT_EQ(address.m_sAddress, c.address) << c.text;
        EXPECT_EQ(address.FormatForHeader(true, "UTF-8"), c.header) << c.text;
    }
}

TEST(SmtpAddress, HeaderFormWithoutEncodingKeepsTheName) {
    const CSmtpAddress address("Caf\xC3\xA9", "c@example.com");
    EXPECT_EQ(address.FormatForHeader(false, "UTF-8"), "Caf\xC3\xA9 <c@example.com>");
    EXPECT_TRUE(address.IsSafe());
    // A line break is refused in either half: in the name it would begin a new header line, in the
    // address a new SMTP command.
    EXPECT_FALSE(CSmtpAddress("Name\r\nBcc: x@example.com", "c@example.com").IsSafe());
    EXPECT_FALSE(CSmtpAddress("Name", "c@example.com>\r\nRCPT TO:<x@example.com").IsSafe());
}

// What an order's e-mail field may hold for a customer mail to go to it: one bare address.
TEST(SmtpAddress, OneAddressAlone) {
    // Blanks and tabs around the address are accepted, a line break after it is not. One literal
    // is split before "cher" because the hex escape would otherwise take the c as another digit.
    const std::pair<const char*, bool> rows[] = {
        {"ann@example.com", true},
        {"o'neil+orders@mail.example.co.uk", true},
        {"\tann@example.com ", true},
        {"ann@localhost", true},
        {"m\xC3\xBCller@b\xC3\xBC" "cher.example", true},
        {"ann@example.com;bob@example.com", false},
        {"ann@example.com bob@example.com", false},
        {"ann@example.com,", false},
        {"ann", false},
        {"ann.@example.com", false},
        {".ann@example.com", false},
        {"a..nn@example.com", false},
        {"ann@.example.com", false},
        {"ann@example.com.", false},
        {"ann@example-.com", false},
        {"ann@exa_mple.com", false},
        {"ann@[127.0.0.1]", false},
        {"\"ann\"@example.com", false},
        {"<ann@example.com>", false},
        {"ann@example.com\r\n", false},
        {"ann\x01@example.com", false},
        {" ", false},
    };
    for (const auto& [text, single] : rows)
        EXPECT_EQ(CSmtpAddress::IsSingleAddress(text), single) << text;
}

} // namespace
