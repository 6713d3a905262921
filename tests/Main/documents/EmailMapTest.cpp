/*
 * Checks how a value is chosen for an order from a table of rows, each with a field name, a check
 * value and the value to return. Match turns such rows into the parallel arrays MatchOrder takes,
 * and SampleOrder supplies the record they are tested against. The first tests fix the list of
 * names and which record text each name reads, the next the choice between rows. The comparisons
 * and the splitting of paired conditions are then tested directly, without a record.
 */
#include "Main/documents/EmailMap.h"

#include "Main/documents/OrderSubstRecord.h"
#include "support/AfxText.h"
#include "support/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace {

using vqtest::kEuro;
using vqtest::kPound;

// Amounts in a record carry their currency sign, which is why a plain "25" does not equal one as
// text.
std::string Pound(const char* amount) {
    return std::string(kPound) + amount;
}

using EmailMapRow = std::array<std::string, 3>; // check field, check value, value

// The arrays are filled in step, so one index stands for the same row in all three.
CString Match(const std::vector<EmailMapRow>& rows, const OrderSubstRecord& record) {
    CStringArray fields, checks, values;
    for (const EmailMapRow& row : rows) {
        fields.Add(row[0].c_str());
        checks.Add(row[1].c_str());
        values.Add(row[2].c_str());
    }
    return CEmailMap().MatchOrder(fields, checks, values, record);
}

// Delivery and invoice country differ, so a condition that reads the wrong address gives a
// different result. Index 6 is the text that goes by the name "Custom Value 7", since the names
// count from 1.
OrderSubstRecord SampleOrder() {
    OrderSubstRecord r;
    r.PostalService = "Royal Mail";
    r.ListedOn = "eBay";
    r.Delivery.sCountry = "United Kingdom";
    r.Invoice.sCountry = "Lithuania";
    r.GrandTotal = Pound("25.00").c_str();
    r.Weight = "1.50";
    r.CustomValues[6] = "Gift";
    return r;
}

TEST(EmailMapTest, ListHoldsTheFieldNamesInTheirStoredOrder) {
    CEmailMap map;
    const CStringArray& names = map.GetFieldNames();
    // A shorter list has to stop the test here, because the indexes below go up to 109.
    ASSERT_EQ(names.GetSize(), 110);
    // The list runs in blocks: single texts at 0 to 4, the two pair fields at 5 and 6, the invoice
    // address from 7, the delivery address from 19, the order's own texts from 31 and the custom
    // values from 60. Most of the spots lie at the edges of these blocks, where an added or
    // dropped name would show.
    const std::vector<std::pair<int, const char*>> spots = {
        {0, "Postal Service"},
        {5, "Postal Service AND Delivery Country"},
        {6, "Postal Service AND Listed On"},
        {18, "Invoice Buyer ID"},
        {29, "Delivery PostCode"},
        {41, "Grand Total"},
        {47, "Payment Status"},
        {58, "Purchase OrderNum"},
        {59, "Weight"},
        {60, "Custom Value 1"},
        {109, "Custom Value 50"},
    };
    for (const auto& [index, name] : spots)
        EXPECT_STREQ(names[index], name) << index;
}

// Each name must test the record text it stands for: every field gets a text of its own, and a
// row naming the field with exactly that text must match while a row with another field's text
// must not.
TEST(EmailMapTest, EveryNameTestsItsOwnRecordText) {
    using Customer = OrderSubstRecord::Customer;
    // The order of the names within both address blocks. The country is not among them; it has the
    // names at 1 and 2.
    const std::vector<CString Customer::*> customerColumns = {
        &Customer::sName,     &Customer::sCompany,  &Customer::sTel,      &Customer::sFax,
        &Customer::sEmail,    &Customer::sAddress1, &Customer::sAddress2, &Customer::sAddress3,
        &Customer::sAddress4, &Customer::sCounty,   &Customer::sPostCode, &Customer::sBuyerID,
    };
    // For each index in the name list, the record text that name must read. Entries 5 and 6 stay
    // empty because a pair field has no single text.
    std::vector<std::function<CString&(OrderSubstRecord&)>> text(110);
    // The functions have to return a reference, since the texts are written through them below.
    // The member pointer is captured by value because the function outlives this call.
    auto member = [](CString OrderSubstRecord::*m) {
        return [m](OrderSubstRecord& r) -> CString& { return r.*m; };
    };
    text[0] = member(&OrderSubstRecord::PostalService);
    text[1] = [](OrderSubstRecord& r) -> CString& { return r.Delivery.sCountry; };
    text[2] = [](OrderSubstRecord& r) -> CString& { return r.Invoice.sCountry; };
    text[3] = member(&OrderSubstRecord::PaymentMethod);
    text[4] = member(&OrderSubstRecord::ShippingInstructions);
    for (int c = 0; c < 12; ++c) {
        // A pointer of its own for each round, copied into both functions, so an entry keeps its
        // column after the loop has moved on.
        CString Customer::*column = customerColumns[c];
        text[7 + c] = [column](OrderSubstRecord& r) -> CString& { return r.Invoice.*column; };
        text[19 + c] = [column](OrderSubstRecord& r) -> CString& { return r.Delivery.*column; };
    }
    // The order has to follow the names from index 31 on: GrandTotal is entry 10 here and so
    // belongs to name 41, Weight is entry 28 and belongs to name 59.
    const std::vector<CString OrderSubstRecord::*> orderTexts = {
        &OrderSubstRecord::SalesSource,   &OrderSubstRecord::SalesName,
        &OrderSubstRecord::SalesNum,      &OrderSubstRecord::SubTotal,
        &OrderSubstRecord::SubTotalTax,   &OrderSubstRecord::TotalPnP,
        &OrderSubstRecord::TotalPnPTax,   &OrderSubstRecord::Insurance,
        &OrderSubstRecord::InsuranceTax,  &OrderSubstRecord::TotalTax,
        &OrderSubstRecord::GrandTotal,    &OrderSubstRecord::OrderDate,
        &OrderSubstRecord::CheckoutDate,  &OrderSubstRecord::PaymentDate,
        &OrderSubstRecord::DispatchDate,  &OrderSubstRecord::InvoiceDate,
        &OrderSubstRecord::PaymentStatus, &OrderSubstRecord::InvoiceNumber,
        &OrderSubstRecord::FeedbackLeft,  &OrderSubstRecord::FeedbackReceived,
        &OrderSubstRecord::Notes,         &OrderSubstRecord::ListedOn,
        &OrderSubstRecord::TransactionID, &OrderSubstRecord::OrderID,
        &OrderSubstRecord::Currency,      &OrderSubstRecord::VATNumber,
        &OrderSubstRecord::PaypalID,      &OrderSubstRecord::PurchaseOrderNum,
        &OrderSubstRecord::Weight,
    };
    for (size_t k = 0; k < orderTexts.size(); ++k)
        text[31 + k] = member(orderTexts[k]);
    for (int n = 0; n < 50; ++n)
        text[60 + n] = [n](OrderSubstRecord& r) -> CString& {
            return r.CustomValues[static_cast<size_t>(n)];
        };

    // Texts every field has apart from the one under test, so a wrong field never matches.
    OrderSubstRecord record;
    // Each text holds its own index, such as "t41" in GrandTotal. The empty entries 5 and 6 are
    // passed over, as calling them would throw.
    for (int i = 0; i < 110; ++i)
        if (text[i])
            text[i](record).Format("t%d", i);
    const CEmailMap map;
    const CStringArray& names = map.GetFieldNames();
    for (int i = 0; i < 110; ++i) {
        // A pair field needs a condition of two parts, so these two are tested after the loop.
        if (i == 5 || i == 6)
            continue;
        const std::string name = names[i].GetString();
        CString own;
        own.Format("t%d", i);
        // A check value without an operator compares as text for number fields too, so "t41" works
        // for the grand total as well.
        EXPECT_STREQ(Match({{name, own.GetString(), "hit"}}, record), "hit") << name;
        // "t1" is taken by "Delivery Country"; any other field holding it is the wrong text.
        const char* other = i == 1 ? "t2" : "t1";
        EXPECT_STREQ(Match({{name, other, "hit"}}, record), "") << name;
    }
    // The pair fields test the postal service first, then delivery country or listed-on.
    EXPECT_STREQ(Match({{"Postal Service AND Delivery Country", "t0 AND t1", "hit"}}, record), "hit");
    // "t52" is the listed-on text: entry 21 of the order's texts, which start at 31. It is right
    // as the second part for one pair field and wrong for the other, so swapped fields would be
    // noticed.
    EXPECT_STREQ(Match({{"Postal Service AND Delivery Country", "t0 AND t52", "hit"}}, record), "");
    EXPECT_STREQ(Match({{"Postal Service AND Listed On", "t0 AND t52", "hit"}}, record), "hit");
    EXPECT_STREQ(Match({{"Postal Service AND Listed On", "t0 AND t1", "hit"}}, record), "");
    // Here the second part holds and the first does not, so a test of the second part alone would
    // be caught.
    EXPECT_STREQ(Match({{"Postal Service AND Listed On", "t1 AND t52", "hit"}}, record), "");
}

TEST(EmailMapTest, MatchOrderPicksTheFirstRowThatHoldsThenTheFirstDefault) {
    struct Case {
        const char* what;
        std::vector<EmailMapRow> rows;
        std::string expected;
        // Changes the sample order for this case; a case that leaves it out uses the order as it
        // stands.
        std::function<void(OrderSubstRecord&)> change = nullptr;
    };
    // A default is a row with an empty field name, and it counts when no named row holds, wherever
    // it stands. The operators include equality: ">25" holds for an amount of 25.00 and ">25.01"
    // does not. In a pair "||" is just another separator, so "DHL||eBay" fails on the postal
    // service although the order was listed on eBay.
    const std::vector<Case> cases = {
        {"no rows", {}, ""},
        {"only unknown names", {{"Postcode", "", "a"}, {"Courier", "x", "b"}}, ""},
        {"both hold: first wins",
         {{"Postal Service", "Royal Mail", "first"}, {"Delivery Country", "United Kingdom", "second"}},
         "first"},
        {"none holds: first default",
         {{"", "", "default 1"}, {"Postal Service", "DHL", "dhl"}, {"", "ignored", "default 2"}},
         "default 1"},
        {"a holding row wins over an earlier default",
         {{"", "", "default"}, {"Postal Service", "Royal Mail", "royal"}},
         "royal"},
        {"known field, empty check value always holds",
         {{"", "", "default"}, {"Sales Num", "", "any"}},
         "any"},
        {"pair field, empty check value never holds",
         {{"Postal Service AND Delivery Country", "", "pair"}, {"", "", "default"}},
         "default"},
        {"names are case-sensitive and no default", {{"postal service", "", "lower"}}, ""},
        {"an unknown name is not a default",
         {{"postal service", "", "lower"}, {"", "", "default"}},
         "default"},
        {"a check value on a default row is ignored", {{"", "DHL", "default"}}, "default"},
        {"number without operator compares text", {{"Grand Total", "25", "hit"}}, ""},
        {"number equal as text", {{"Grand Total", Pound("25.00"), "hit"}}, "hit"},
        {"number at least, equal counts", {{"Grand Total", ">25", "hit"}}, "hit"},
        {"number at least, above", {{"Grand Total", ">25.01", "hit"}}, ""},
        {"text at most, below", {{"Invoice Country", "<M", "hit"}}, "hit"},
        {"text at most, equal counts",
         {{"Invoice Country", "<M", "hit"}},
         "hit",
         [](OrderSubstRecord& r) { r.Invoice.sCountry = "M"; }},
        {"text at most, above",
         {{"Invoice Country", "<M", "hit"}},
         "",
         [](OrderSubstRecord& r) { r.Invoice.sCountry = "Malta"; }},
        {"text not equal, another country", {{"Invoice Country", "#United Kingdom", "hit"}}, "hit"},
        {"text not equal, empty country",
         {{"Invoice Country", "#United Kingdom", "hit"}},
         "hit",
         [](OrderSubstRecord& r) { r.Invoice.sCountry = ""; }},
        {"text not equal, same country", {{"Delivery Country", "#United Kingdom", "hit"}}, ""},
        {"custom value by name", {{"Custom Value 7", "Gift", "gift"}}, "gift"},
        {"pair with AND",
         {{"Postal Service AND Delivery Country", "Royal Mail AND United Kingdom", "hit"}},
         "hit"},
        {"pair with && and no blanks",
         {{"Postal Service AND Delivery Country", "Royal Mail&&UK", "hit"}},
         "hit",
         [](OrderSubstRecord& r) { r.Delivery.sCountry = "UK"; }},
        {"pair with +", {{"Postal Service AND Listed On", "Royal Mail + eBay", "hit"}}, "hit"},
        {"pair with || means both", {{"Postal Service AND Listed On", "DHL||eBay", "hit"}}, ""},
        {"pair without separator never holds",
         {{"Postal Service AND Delivery Country", "Royal Mail", "hit"}, {"", "", "default"}},
         "default"},
        {"pair parts carry their own operators",
         {{"Postal Service AND Delivery Country", ">Royal AND #France", "hit"}},
         "hit"},
        {"pair splits at AND before &&",
         {{"Postal Service AND Delivery Country", "Royal Mail AND B && C", "hit"}},
         "hit",
         [](OrderSubstRecord& r) { r.Delivery.sCountry = "B && C"; }},
    };
    // Has to exist before the first match, so that the check at the end covers the cases and the
    // uneven lists: none of them, unknown names included, may show a message.
    vqtest::ScriptedMessageBoxes boxes;
    for (const Case& c : cases) {
        // A new record per case, so that one case's change does not reach the next.
        OrderSubstRecord record = SampleOrder();
        if (c.change)
            c.change(record);
        EXPECT_STREQ(Match(c.rows, record), c.expected.c_str()) << c.what;
    }
    // Lists of unequal length end with the shortest: a row without its value is never read.
    CStringArray fields, checks, values;
    fields.Add("Postal Service");
    checks.Add("Royal Mail");
    EXPECT_STREQ(CEmailMap().MatchOrder(fields, checks, values, SampleOrder()), "");
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST(EmailMapTest, ComparisonsOfTextsAndNumbers) {
    struct Case {
        // Chooses the function under test: CompareNumber when true, CompareText when false.
        bool number;
        std::string recordText;
        std::string condition;
        bool holds;
    };
    // ">" means at least, "<" at most, "=" equal and "#" not equal. For numbers the sign is
    // dropped and the leading number read, so ">1.5kg" compares with 1.5, and an operand without a
    // number counts as 0. As texts "5" is above " 5" because the digit's byte 35 hex is above the
    // blank's 20. The literals with "cru" are in two pieces because a hex escape would otherwise
    // take in the c as another digit.
    const std::vector<Case> cases = {
        {false, "anything", "", true},
        {false, "Royal Mail", "Royal Mail", true},
        {false, "Royal Mail", "royal mail", false},
        {false, "5", " >5", false}, // an operator after a blank is text
        {false, " >5", " >5", true},
        {false, "5", "> 5", true}, // the operand keeps its blank: "5" sorts after " 5"
        {false, " 5", "= 5", true},
        {false, "5", "=5", true},
        {false, "5", "#5", false},
        {false, "", "#5", true},
        {false, "", ">", true},
        {false, "", "<", true},
        {false, "a", "<B", false}, // lower case sorts after upper case
        {false, "B", "<a", true},
        // Bytes compare unsigned: a UTF-8 letter sorts after every ASCII one.
        {false,
         "\xC3\xA9"
         "cru",
         ">z", true},
        {false,
         "\xC3\xA9"
         "cru",
         "<z", false},
        {false, "Zurich", "<\xC3\x9C", true},
        {true, "anything", "", true},
        {true, Pound("25.00"), "25", false},
        {true, "25", "25", true},
        {true, Pound("25.00"), ">25", true},
        {true, Pound("25.00"), "<25", true},
        {true, Pound("25.00"), "=25", true},
        {true, Pound("25.00"), "#25", false},
        {true, Pound("25.00"), "#25.5", true},
        {true, Pound("25.00"), "<24.99", false},
        {true, std::string(kEuro) + "25.00", ">25", true},
        {true, "1.50", ">1.5", true},
        {true, "1.50", "> 1.5", true}, // numbers skip leading blanks
        {true, "1.50", ">1.5kg", true},
        {true, Pound("0.00"), ">", true}, // the operand reads as 0
        {true, Pound("3.00"), ">", true},
        {true, Pound("-1.00"), ">", false},
        {true, Pound("-1.00"), "<-0.5", true},
        {true, "abc", "=0", true},   // no number reads as 0
        {true, "  $7 ", "=7", true}, // trimmed before the sign is dropped
    };
    for (const Case& c : cases) {
        const bool holds = c.number ? CEmailMap::CompareNumber(c.recordText.c_str(), c.condition.c_str())
                                    : CEmailMap::CompareText(c.recordText.c_str(), c.condition.c_str());
        // The quotes in the message make leading and trailing blanks visible, which decide several
        // of these cases.
        EXPECT_EQ(holds, c.holds) << (c.number ? "number '" : "text '") << c.recordText << "' '"
                                  << c.condition << "'";
    }
}

TEST(EmailMapTest, SplittingConditions) {
    struct Case {
        std::string condition;
        bool split;
        const char* first;
        const char* second;
    };
    // A separator that is tried earlier wins even when another stands further left: "A + B&&C"
    // splits at "&&" into "A + B" and "C". Within one separator the leftmost counts, so "A&&B&&C"
    // leaves "B&&C" as the second part. Both parts are trimmed, and either may be empty and still
    // count as a split.
    const std::vector<Case> cases = {
        {"Royal Mail AND United Kingdom", true, "Royal Mail", "United Kingdom"},
        {"Royal Mail&&UK", true, "Royal Mail", "UK"},
        {"Royal Mail + UK", true, "Royal Mail", "UK"},
        {"Royal Mail||UK", true, "Royal Mail", "UK"},
        {"A AND B && C", true, "A", "B && C"},
        {"A || B AND C", true, "A || B", "C"}, // " AND " is tried before "||"
        {"A + B&&C", true, "A + B", "C"},      // "&&" before " + "
        {"A+B", false, "", ""},                // "+" only counts between blanks
        {"A and B", false, "", ""},            // and " AND " only in capitals
        {"Royal Mail", false, "", ""},
        {"", false, "", ""},
        {"  A  &&  B  ", true, "A", "B"},
        {"&&B", true, "", "B"},
        {"A&&", true, "A", ""},
        {"A&&B&&C", true, "A", "B&&C"},
    };
    for (const Case& c : cases) {
        // The texts start out filled because a failed SplitCondition has to empty both, unlike
        // SplitAt below.
        CString first = "old", second = "old";
        EXPECT_EQ(CEmailMap::SplitCondition(c.condition.c_str(), first, second), c.split) << c.condition;
        EXPECT_STREQ(first, c.first) << c.condition;
        EXPECT_STREQ(second, c.second) << c.condition;
    }

    // Without the separator the two texts keep what they held.
    CString first = "old", second = "older";
    EXPECT_FALSE(CEmailMap::SplitAt("A B", "&&", first, second));
    // An empty separator counts as not found; it does not split at the start of the text.
    EXPECT_FALSE(CEmailMap::SplitAt("A B", "", first, second));
    EXPECT_STREQ(first, "old");
    EXPECT_STREQ(second, "older");
    // Trimming takes tabs as well as blanks, and the second "--" stays in the second part.
    EXPECT_TRUE(CEmailMap::SplitAt(" A \t-- B -- C ", "--", first, second));
    EXPECT_STREQ(first, "A");
    EXPECT_STREQ(second, "B -- C");
}

} // namespace
