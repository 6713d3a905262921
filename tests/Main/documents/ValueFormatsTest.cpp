#include "Main/documents/ValueFormats.h"

#include "support/AfxText.h"
#include "support/SiteDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vqtest::Text;

TEST(ValueFormatsTest, NumbersAndMoney) {
    struct Case {
        CString result;
        const char* expected;
    };
    const std::vector<Case> cases{
        {FormatInt("Page %d", 3), "Page 3"},
        {FormatInt("%05ld|%-4d|%x", 42), "00042|%-4d|%x"},
        {FormatInt("100%% of %ld", 7), "100% of 7"},
        {FormatInt("no directive", 7), "no directive"},
        {FormatInt("%d", -2147483647L - 1), "-2147483648"},
        {FormatLong(12, "[%d]"), "[12]"},
        {FormatInt2("%d of %d", 2, 5), "2 of 5"},
        {FormatInt2("%d/%d/%d", 2, 5), "2/5/%d"},
        // Only integer directives take a value: the rest print as written.
        {FormatInt("%s %n %p %f %d", 9), "%s %n %p %f 9"},
        {FormatInt("%", 9), "%"},
        {FormatInt("trailing %l", 9), "trailing %l"},
        {FormatInt("%999d|", 1).Right(5), "   1|"},
        {FormatInt("%1000d|%d", 1), "%1000d|1"},
        {FormatInt("%.1000d", 1), "%.1000d"},
        {FormatMoney(12.5, "GBP"), "GBP12.50"},
        {FormatMoney(12.5, ""), "12.50"},
        {FormatMoney(-0.125, "$"), "-$0.12"},
        {FormatMoney(-4.17, "\xC2\xA3"), "-\xC2\xA3"
                                         "4.17"},
        // Rounded to nothing, an amount has no sign: -5 items at no cost are worth 0.00.
        {FormatMoney(-5 * 0.0, "\xC2\xA3"), "\xC2\xA3"
                                            "0.00"},
        {FormatMoney(-0.004, "$"), "$0.00"},
        {FormatMoney(-0.005, ""), "-0.01"},
        {FormatMoney(1234567.891, "\xE2\x82\xAC"), "\xE2\x82\xAC"
                                                   "1234567.89"},
        {FormatMoney(3, "%s%d%%"), "%s%d%%3.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(c.result), c.expected);
}

TEST(ValueFormatsTest, PadText) {
    struct Case {
        const char* text;
        int width;
        const char* expected;
    };
    const std::vector<Case> cases{
        {"abc", 5, "  abc"}, {"abcdef", 3, "abc"}, {"", 2, "  "},
        {"abc", 3, "abc"},   {"abc", 0, ""},       {"abc", -4, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(PadText(c.text, c.width)), c.expected) << c.text << " to " << c.width;
}

TEST(ValueFormatsTest, CutAtWordTakesOneLineAtATime) {
    struct Case {
        const char* text;
        int width;
        std::vector<std::pair<std::string, std::string>> steps; // each line and the text it leaves
    };
    const std::vector<Case> cases{
        {"hello world again", 8, {{"hello   ", " world again"}, {"world   ", " again"}, {"again   ", ""}}},
        {"abcdefghijk", 4, {{"abcd", "efghijk"}, {"efgh", "ijk"}, {"ijk ", ""}}},
        // A blank only at the start of the line: the last character goes back, so that the line
        // still holds something.
        {"ab cdefghij", 4, {{"ab  ", " cdefghij"}, {"cd  ", "efghij"}, {"efgh", "ij"}, {"ij  ", ""}}},
        {" abcdefg", 4, {{"ab  ", "cdefg"}}},
        // The cut falls before a blank: nothing goes back.
        {"abcd efgh", 4, {{"abcd", " efgh"}, {"ef  ", "gh"}, {"gh  ", ""}}},
        {"abc  ", 3, {{"abc", "  "}, {"   ", ""}}},
        // Width 1 with a blank before a word: the line is never handed back whole.
        {" a b", 1, {{" ", "a b"}, {"a", " b"}, {" ", "b"}, {"b", ""}}},
        // A two-byte character is never split: it goes to the next line, or whole when it alone
        // is wider than the line.
        {"Zo\xC3\xAB", 3, {{"Zo ", "\xC3\xAB"}, {"\xC3\xAB ", ""}}},
        {"\xC3\xAB", 1, {{"\xC3\xAB", ""}}},
        {"ab \xC3\xABxy", 4, {{"ab  ", " \xC3\xABxy"}, {"\xC3\xAB  ", "xy"}, {"xy  ", ""}}},
        // A text that fits whole keeps its words together.
        {"two words", 20, {{"two words           ", ""}}},
        {"", 3, {{"   ", ""}}},
        {"abc", 0, {{"", "abc"}}},
    };
    for (const Case& c : cases) {
        CString text = c.text;
        for (const auto& [line, rest] : c.steps) {
            EXPECT_EQ(Text(CutAtWord(text, c.width)), line) << c.text;
            EXPECT_EQ(Text(text), rest) << c.text;
        }
    }
}

class CompanyMacrosTest : public vqtest::SiteDatabaseTest {
protected:
    const CString kAll =
        "[%COMPANY_ID%]|[%COMPANY_POST_CODE%]|[%COMPANY_TEL%]|[%COMPANY_FAX%]|[%COMPANY_EMAIL%]|"
        "[%COMPANY_VAT%]|[%COMPANY_REG%]|[%COMPANY_COUNTRY%]|[%COMPANY_COUNTY%]|[%COMPANY_ADD3%]|"
        "[%COMPANY_ADD4%]|[%COMPANY_ADD2%]|[%COMPANY_ADD1%]|[%COMPANY_WEBSITE%]|[%COMPANY_NAME%]|"
        "[%COMPANY_CONTACT%]|[%COMPANY_NAME%]|[%OTHER%]";
};

TEST_F(CompanyMacrosTest, EveryMacroTakesItsColumn) {
    Exec("DELETE FROM TCompany");
    Exec("INSERT INTO TCompany (sSellerID, sPostcode, sPhone, sFax, sEmail, sVat, sReg, sCountry, sCounty, "
         "sAddress3, sAddress4, sAddress2, sAddress1, sWebsite, sCompany, sContactName) VALUES ('id', 'pc', "
         "'tel', "
         "'fax', 'mail', 'vat', 'reg', 'country', 'county', 'a3', 'a4', 'a2', 'a1', 'web', 'Shop & Co', "
         "'Jo')");
    EXPECT_EQ(Text(ReplaceCompanyMacros(kAll)),
              "id|pc|tel|fax|mail|vat|reg|country|county|a3|a4|a2|a1|web|Shop & Co|Jo|Shop & Co|[%OTHER%]");
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(CompanyMacrosTest, AnEmptyCompanyTableEmptiesTheMacros) {
    Exec("DELETE FROM TCompany");
    EXPECT_EQ(Text(ReplaceCompanyMacros("Dear [%COMPANY_NAME%] at [%COMPANY_TEL%].")), "Dear  at .");
    EXPECT_TRUE(boxes.Shown().empty());
}

class CompanyMacrosWithoutTablesTest : public vqtest::SiteDatabaseTest {
protected:
    CompanyMacrosWithoutTablesTest() : SiteDatabaseTest(Start::EmptyFile) {}
};

TEST_F(CompanyMacrosWithoutTablesTest, AnUnreadableCompanyTableLeavesTheTextAsItWas) {
    EXPECT_EQ(Text(ReplaceCompanyMacros("Dear [%COMPANY_NAME%]")), "Dear [%COMPANY_NAME%]");
    EXPECT_FALSE(boxes.Shown().empty()) << "the failure is reported";
}

} // namespace
