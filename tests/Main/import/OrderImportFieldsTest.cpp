/*
 * Exercises the helpers that turn raw order text into stored values: dates, numbers, currency,
 * country names, VAT and quoted lines. Each test builds a CFieldImport over the fixture's database
 * and calls the helpers directly, so no order file is read. The date and number tests reuse one
 * importer across a table of cases; a refused value is reported through a fault held on that
 * importer, which is cleared before each case. The VAT, product rate and quote tests set the
 * importer's member switches first, because those switches change the result.
 */
#include "Main/import/OrderImport.h"

#include "support/SiteDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Gives the tests an importer they can construct and whose settings they can reach: the using
// declarations republish base members as public, so a test can set them directly.
class CFieldImport : public COrderImport {
public:
    // Only the database and channel vary between tests. The other arguments are positional, with
    // several bools side by side, so a swapped pair would still compile.
    explicit CFieldImport(CDBAccess* database, long channel = 4)
        : COrderImport(false, CString(), 0, 0, false, false, 0.0, channel, false, nullptr, nullptr, false,
                       false, false, CString(), "My Shop", false, database) {}
    bool Import(long&) override { return true; }
    using COrderImport::m_arrCustomer;
    using COrderImport::m_bDontSplitVat;
    using COrderImport::m_bProtectQuotes;
    using COrderImport::m_bSplitVat;
    using COrderImport::m_bUseProductVat;
    using COrderImport::m_strDontSplitVatLocations;
    using COrderImport::m_strVatCountries;
};

class OrderImportFieldsTest : public vqtest::SiteDatabaseTest {};

TEST_F(OrderImportFieldsTest, NormaliseDateReadsEveryLayout) {
    struct Case {
        long layout;
        const char* text;
        // nullptr: whatever it gives, it is refused.
        const char* stored;
        // Names no real day and time: the order holding it is refused.
        bool refused = false;
    };
    // Some rules the rows pin down: two-digit years turn at 50, so 49 gives 2049 and 50 gives
    // 1950. A missing time becomes 12:00, while seconds and zone are dropped without shifting the
    // hour. A date in 2000 or a zero day and month gives an empty string with no fault. A refused
    // date can still return text, as 31/02/2010 does, so an importer must look at the fault and
    // not just at the string.
    const std::vector<Case> cases{
        // The worked examples.
        {0, "15-Mar-10", "2010/03/15 12:00"},
        {2, "2010-03-15T12:30:45+00:00", "2010/03/15 12:30"},
        {1, "15/03/2010 12:30:45", "2010/03/15 12:30"},
        {7, "2010-03-15 12:30:00", "2010/03/15 12:30"},
        // Unchanged, empty.
        {8, "15/03/2010", "15/03/2010"},
        {1, "", ""},
        {1, "20100315", "20100315", true},
        {1, "15/03/2000", ""},
        {1, "0/0/2010", ""},
        // Years of two digits.
        {1, "15/03/49", "2049/03/15 12:00"},
        {1, "15/03/50", "1950/03/15 12:00"},
        // Dates without a time, in every layout that reads one.
        {1, "15/03/2010", "2010/03/15 12:00"},
        {3, "15/03/2010", "2010/03/15 12:00"},
        {4, "2010/03/15", "2010/03/15 12:00"},
        {5, "15/03/2010", "2010/03/15 12:00"},
        {7, "2010-03-15", "2010/03/15 12:00"},
        {9, "15/03/2010", "2010/03/15 12:00"},
        {10, "15/03/2010", "2010/03/15 12:00"},
        {11, "15/03/2010", "2010/03/15 12:00"},
        {12, "15/03/2010", "2010/03/15 12:00"},
        {13, "Mar 15, 2010", "2010/03/15 12:00"},
        {2, "2010-03-5", "2010/03/05 12:00"},
        {0, "Mar-15-2010", "2010/03/15 12:00"},
        {6, "Mon 15 Mar 2010", "2010/03/15 12:00"},
        // With a time.
        {13, "Mar 15, 2010 10:30", "2010/03/15 10:30"},
        {11, "15/03/2010 9:05", "2010/03/15 09:05"},
        {4, "2010/03/15 12:30", "2010/03/15 12:30"},
        {6, "Mon 15 Mar 2010 08:15:00", "2010/03/15 08:15"},
        {1, "5/3/2010 12:30", "2010/03/05 12:30"},
        // Four digits first are a year in every layout (a US order report's dates).
        {0, "2009-07-23 08:59:03 PST", "2009/07/23 08:59"},
        {1, "2009-07-23 08:59:03 PST", "2009/07/23 08:59"},
        {2, "2009-07-23T08:59:03-07:00", "2009/07/23 08:59"},
        {3, "2009-07-23 08:59:03 PDT", "2009/07/23 08:59"},
        {5, "2009/7/3", "2009/07/03 12:00"},
        {6, "2009-07-23 08:59", "2009/07/23 08:59"},
        {9, "2009-07-23 08:59:03", "2009/07/23 08:59"},
        {10, "2009.07.23 8:59", "2009/07/23 08:59"},
        {11, "2009-Jul-23", "2009/07/23 12:00"},
        {12, "2009-07-23", "2009/07/23 12:00"},
        {13, "2009-07-23 08:59:03 PST", "2009/07/23 08:59"},
        {1, "2000-07-23", ""},
        // No real day and time.
        {1, "31/02/2010", "2010/02/31 12:00", true},
        {1, "2009-07-23 25:10:00 PST", "2009/07/23 25:10", true},
        {2, "2009-13-01T10:00:00+00:00", "2009/13/01 10:00", true},
        {1, "tomorrow", nullptr, true},
        {1, "2009-07", nullptr, true},
        {13, "Smarch 15, 2010", nullptr, true},
    };
    CFieldImport importer(&Db());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.layout << " '" << c.text << "'");
        // Starts the row without a fault, so the check below speaks for this text alone.
        importer.ClearValueFault();
        const CString stored = importer.NormaliseDate(c.text, c.layout);
        if (c.stored) {
            EXPECT_EQ(stored, c.stored);
        }
        EXPECT_EQ(importer.HasValueFault(), c.refused) << stored.GetString();
        if (c.refused) {
            // The fault keeps the text as it came in, not the normalised form.
            EXPECT_EQ(importer.CurrentValueFault().text, c.text);
        }
    }
    // With no layout passed, the importer's current channel decides; this replaces the 4 given by
    // the constructor's default.
    importer.SetChannel(1);
    EXPECT_EQ(importer.NormaliseDate("15/03/2010"), "2010/03/15 12:00") << "the channel's layout";
}

// A quantity, price, postage or total that does not read as a number refuses its order; its
// currency sign is taken off first, as the amount readers take it off.
TEST_F(OrderImportFieldsTest, OnlyNumbersPassTheNumberCheck) {
    struct Case {
        const char* text;
        bool refused;
    };
    // Empty text and surrounding spaces pass, but a currency sign with nothing after it does not,
    // nor does a thousands comma. The pound literal is split because a hex escape takes every hex
    // digit that follows, so the 12 would otherwise join the A3.
    const Case cases[] = {
        {"", false},
        {"3", false},
        {" 12.50 ", false},
        {"-1.00", false},
        {"+2", false},
        {".5", false},
        {"\xC2\xA3"
         "12.50",
         false},
        {"$3", false},
        {"three", true},
        {"1.5.2", true},
        {"\xC2\xA3", true},
        {"12.50abc", true},
        {"1,234.50", true},
        {"-", true},
        {".", true},
        {"CHF 12.50", true},
    };
    CFieldImport importer(&Db());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        importer.ClearValueFault();
        importer.CheckNumberField(c.text, "Item price");
        EXPECT_EQ(importer.HasValueFault(), c.refused);
        if (c.refused) {
            // The line combines the order number given here, the label given to CheckNumberField
            // and the raw text, currency sign included. Starting from a CString makes each + join
            // text.
            EXPECT_EQ(importer.ValueFaultLine("N7"),
                      CString("Order N7 not imported - Item price \"") + c.text + "\" is not a number");
        }
    }
}

TEST_F(OrderImportFieldsTest, TextAmountAndCountryHelpers) {
    CFieldImport importer(&Db(), 4);
    EXPECT_EQ(importer.StripQuotes("\"abc\""), "abc");
    // The opening quote alone decides: one character goes from each end, so the c is lost here.
    EXPECT_EQ(importer.StripQuotes("\"abc"), "ab");
    EXPECT_EQ(importer.StripQuotes("abc"), "abc");
    struct Currency {
        const char* price;
        const char* code;
    };
    // Leading spaces are skipped before the sign is looked for, and text without a sign, or empty,
    // counts as GBP.
    for (const Currency& c : std::vector<Currency>{{"$12", "USD"},
                                                   {"  \xE2\x82\xAC"
                                                    "3",
                                                    "EUR"},
                                                   {"\xC2\xA3"
                                                    "1",
                                                    "GBP"},
                                                   {"12", "GBP"},
                                                   {"", "GBP"}})
        EXPECT_EQ(importer.CurrencyCodeFromSymbol(c.price), c.code) << c.price;
    // The step up comes just below the half: 2.499 already gives 3, while 2.498 gives 2.
    EXPECT_EQ(importer.RoundNearest(2.499), 3);
    EXPECT_EQ(importer.RoundNearest(2.498), 2);
    EXPECT_EQ(importer.RoundNearest(-0.4), 0);
    EXPECT_DOUBLE_EQ(importer.RoundMoney(2.345678), 2.35);
    // The result lies a millionth further from zero than the number read, so -1 gives -1.000001,
    // and text with no number gives 0.000001. Trailing letters are ignored here, though
    // CheckNumberField refuses such text.
    EXPECT_NEAR(importer.ParseAmount("12.5abc"), 12.500001, 1e-9);
    EXPECT_NEAR(importer.ParseAmount("-1"), -1.000001, 1e-9);
    EXPECT_NEAR(importer.ParseAmount("x"), 0.000001, 1e-9);
    for (const char* code : {"GB", "gb", "uk", "UK"})
        EXPECT_EQ(importer.CountryNameFromCode(code), "United Kingdom") << code;
    EXPECT_EQ(importer.CountryNameFromCode("us"), "United States");
    // A code that is not found comes back as it was given.
    EXPECT_EQ(importer.CountryNameFromCode("JE"), "JE");
    // The lookup depends on the channel: gb, translated under channel 4, stays as it is under 7.
    CFieldImport noTable(&Db(), 7);
    EXPECT_EQ(noTable.CountryNameFromCode("gb"), "gb");
}

TEST_F(OrderImportFieldsTest, VatDecisionAndSplit) {
    CFieldImport importer(&Db());
    importer.m_bSplitVat = true;
    // The list is in capitals with a comma on both sides of each name, the first and last
    // included; the customer's country matches whatever its case.
    importer.m_strVatCountries = ",UNITED KINGDOM,FRANCE,";
    importer.m_arrCustomer[kCustCountry] = "United States";
    EXPECT_FALSE(importer.ShouldSplitVat(0));
    importer.m_arrCustomer[kCustCountry] = "United Kingdom";
    EXPECT_TRUE(importer.ShouldSplitVat(0));
    // The excluded locations override a country that is on the list.
    importer.m_bDontSplitVat = true;
    importer.m_strDontSplitVatLocations = ",GUERNSEY,JERSEY,";
    importer.m_arrCustomer[kCustCounty] = "Jersey";
    EXPECT_FALSE(importer.ShouldSplitVat(0));
    importer.m_arrCustomer[kCustCounty] = "Kent";
    importer.m_arrCustomer[kCustAddress3] = "Guernsey";
    EXPECT_FALSE(importer.ShouldSplitVat(1));
    EXPECT_TRUE(importer.ShouldSplitVat(0));

    double amount = 12.0, tax = 0.0;
    // With false the amount includes the tax: 12 / 1.2 leaves 10 and 2 of tax. With true, below,
    // the amount is net and stays 12, and the tax is 20% of it, 2.4.
    importer.SplitVat(amount, tax, 20, false);
    EXPECT_DOUBLE_EQ(amount, 10.0);
    EXPECT_NEAR(tax, 2.0, 1e-9);
    amount = 12.0, tax = 0.0;
    importer.SplitVat(amount, tax, 20, true);
    EXPECT_DOUBLE_EQ(amount, 12.0);
    EXPECT_DOUBLE_EQ(tax, 2.4);
    amount = 12.0, tax = 1.0;
    importer.SplitVat(amount, tax, 20, false);
    EXPECT_DOUBLE_EQ(amount, 12.0) << "a tax given is kept";
}

TEST_F(OrderImportFieldsTest, ProductVatRateByCodeThenSku) {
    // The doubled quote is SQL's escape and stores F'4, so the lookup is also tried with a code
    // containing a quote. The two rows belong together through nID 4.
    Exec("insert into TProductMain (nID, sSKU, sFennick) values (4, 'SKU4', 'F''4')");
    Exec("insert into TProductMinor (nID, dVATRate) values (4, 5)");
    CFieldImport importer(&Db(), 4);
    EXPECT_DOUBLE_EQ(importer.GetProductVatRate("F'4", 20), 20) << "only with use product VAT";
    importer.m_bUseProductVat = true;
    // The product is found by sFennick here and by sSKU on the next line; an unknown code falls
    // back to the rate passed in.
    EXPECT_DOUBLE_EQ(importer.GetProductVatRate("F'4", 20), 5);
    EXPECT_DOUBLE_EQ(importer.GetProductVatRate("SKU4", 20), 5);
    EXPECT_DOUBLE_EQ(importer.GetProductVatRate("none", 20), 20);
}

TEST_F(OrderImportFieldsTest, ProtectEmbeddedQuotes) {
    CFieldImport importer(&Db());
    // The quote after hi is followed by a comma, like one that ends a field, but no quote opens a
    // new field after that comma.
    const CString line = "\"a\",\"say \"hi\",x\",\"b\"";
    EXPECT_EQ(importer.ProtectEmbeddedQuotes(line), line) << "off unless the importer asks";
    importer.m_bProtectQuotes = true;
    // Only that quote changes, to the UTF-8 bytes of a curly one; the quote before hi and those
    // around the fields stay.
    EXPECT_EQ(importer.ProtectEmbeddedQuotes(line), "\"a\",\"say \"hi\xE2\x80\x9C,x\",\"b\"");
}

} // namespace
