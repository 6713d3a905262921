/*
 * Checks how CEbayTradingApi turns the XML of an eBay GetOrders reply into order, line and address
 * records. A fixture reply goes through OrdersOf, which cuts out the Order elements in turn and
 * parses them; ParseOrder, ParseTransactions and ParseShippingAddress then get small hand-written
 * fragments with the expected outcome beside them. Two habits of the parsers run through the rows.
 * A repeated element that is present but empty ends the reading of its kind, and a missing section
 * leaves the fields of later steps at their defaults.
 */
#include "EbayGetOrdersReplies.h"
#include "Main/channels/EbayTradingApi.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

namespace {

std::string EbayReplyFixture(const std::string& name) {
    return vqtest::ReadWholeFile(std::string(VQ_FIXTURES_FOLDER) + "/ebay/" + name);
}

// The orders of a reply as GetOrders reads them.
std::vector<EbayOrderRecord> OrdersOf(std::string reply) {
    std::vector<EbayOrderRecord> orders;
    // ReadElement takes the element it returns out of the string it is given, so the same call
    // yields the next order on each pass and the loop ends once nothing is left. That is why reply
    // is passed by value: the caller's text stays whole.
    for (std::string order; !(order = CEbayHttpClient::ReadElement(reply, "Order")).empty();)
        orders.push_back(CEbayTradingApi::ParseOrderElement(order));
    return orders;
}

TEST(EbayOrderRecordsTest, AServiceReplyFillsOrdersAddressesAndLines) {
    const std::vector<EbayOrderRecord> orders = OrdersOf(EbayReplyFixture("GetOrders-page1-more.xml"));
    // A wrong count has to end the test here, because orders[0] and orders[1] are indexed below.
    ASSERT_EQ(orders.size(), 2u);
    const EbayOrderRecord& first = orders[0];
    EXPECT_EQ(first.OrderID, "110112233445-1002003004005");
    EXPECT_EQ(first.OrderStatus, "Completed");
    // The amounts hang together: subtotal 12.50 plus postage 2.99 gives 15.49, which is both the
    // total and the sum paid.
    EXPECT_DOUBLE_EQ(first.AmountPaid, 15.49);
    EXPECT_EQ(first.CurrencyID, "GBP");
    EXPECT_EQ(first.CheckoutStatus, "Complete");
    EXPECT_EQ(first.eBayPaymentStatus, "NoPaymentFailure");
    // Times are seconds since 1970 in UTC. The creation time 1362526200 is 2013-03-05 23:30:00,
    // the payment comes 341 seconds later at 23:35:41 and the last change at 23:40:12.
    EXPECT_EQ(first.LastModifiedTime, 1362526812);
    EXPECT_EQ(first.PaymentMethod, "PayPal");
    // Repeated PaymentMethods elements are joined with a comma and a space, while PaymentMethod
    // holds the single method named in CheckoutStatus.
    EXPECT_EQ(first.PaymentMethods, "PayPal, MoneyXferAcceptedInCheckout");
    EXPECT_EQ(first.PaidTime, 1362526541);
    EXPECT_EQ(first.CreatedTime, 1362526200);
    EXPECT_EQ(first.ShippingService, "UK_RoyalMailFirstClassStandard");
    EXPECT_DOUBLE_EQ(first.ShippingServiceCost, 2.99);
    // The selected option is the second of two.
    EXPECT_EQ(first.ShippingServicePriority, 2);
    // Flags are numbers, -1 for true and 0 for false, so code that compares one with 1 would miss
    // a set flag.
    EXPECT_EQ(first.ExpeditedService, -1);
    EXPECT_EQ(first.ShippingTimeMin, 1);
    EXPECT_EQ(first.ShippingTimeMax, 2);
    EXPECT_DOUBLE_EQ(first.ShippingServiceAdditionalCost, 0.5);
    EXPECT_EQ(first.SellingManagerSalesRecordNumber, 1041);
    EXPECT_FLOAT_EQ(first.SalesTaxPercent, 20.0f);
    EXPECT_EQ(first.InsuranceOption, "NotOffered");
    EXPECT_EQ(first.InsuranceCurrencyID, "GBP");
    EXPECT_DOUBLE_EQ(first.Subtotal, 12.5);
    EXPECT_DOUBLE_EQ(first.Total, 15.49);
    EXPECT_EQ(first.PayPalReferenceID, "4RX12345AB678901C");
    EXPECT_EQ(first.SellerUserID, "teashop_uk");
    EXPECT_EQ(first.BuyerUserID, "sean_ob");
    EXPECT_EQ(first.ShippingAddressID, "5551212");
    // Text stays in UTF-8, where C3 A1 is one accented letter. The ampersand in Street1 and in the
    // title below must be plain characters, since XML entities are decoded during parsing.
    EXPECT_EQ(first.ShippingAddress.Name, "Se\xC3\xA1n O'Brien");
    EXPECT_EQ(first.ShippingAddress.Street1, "12 Mill & Weir Lane");
    EXPECT_EQ(first.ShippingAddress.CountryName, "Ireland");
    EXPECT_EQ(first.ShippingAddress.PostalCode, "T12 X2Y3");
    ASSERT_EQ(first.Transactions.size(), 1u);
    const EbayTransactionRecord& line = first.Transactions[0];
    EXPECT_EQ(line.Title, "Tea & Coffee Caddy, \"Large\"");
    EXPECT_EQ(line.SKU, "CADDY-L");
    EXPECT_EQ(line.BuyerEmail, "sean@example.ie");
    EXPECT_EQ(line.ConditionID, 1000);
    EXPECT_EQ(line.QuantityPurchased, 1);
    EXPECT_DOUBLE_EQ(line.TransactionPrice, 12.5);
    EXPECT_EQ(line.CurrencyID, "GBP");
    // ParseTransactions is handed the order's ID and copies it to the lines, so a line can be
    // matched to its order without the enclosing record.
    EXPECT_EQ(line.OrderID, first.OrderID);
    EXPECT_EQ(line.SellingManagerSalesRecordNumber, 1041);
    EXPECT_EQ(line.PaymentHoldStatus, "None");
    EXPECT_EQ(line.OrderLineItemID, "110112233445-1002003004005");

    const EbayOrderRecord& second = orders[1];
    ASSERT_EQ(second.Transactions.size(), 2u);
    EXPECT_EQ(second.ShippingAddress.Name, "Zo\xC3\xAB Bront\xC3\xAB");
    // A variation is flattened to a bracketed name and value; LineEdgeCases shows how several are
    // joined and which are dropped.
    EXPECT_EQ(second.Transactions[0].VariationDetails, "[Pack:Tin]");
    EXPECT_EQ(second.Transactions[0].SKU, "EG-250-TIN");
    EXPECT_EQ(second.Transactions[0].ShippingCarrierUsed, "Hermes");
    EXPECT_EQ(second.Transactions[1].SKU, "INF-1");
    EXPECT_EQ(second.Transactions[1].OrderID, "865093024010");
    EXPECT_EQ(second.PaymentMethods, "PayPal");
    // A PayPal order without monetary details has no reference.
    EXPECT_EQ(second.PayPalReferenceID, "");
}

// Shows which sections ParseOrder depends on. The first fields, such as AmountPaid, need no other
// section; without CheckoutStatus the reading ends after them, and without ShippingDetails it ends
// after the checkout fields.
TEST(EbayOrderRecordsTest, OrderEdgeCases) {
    struct Row {
        const char* what;
        std::string order;
        // Rows look at different fields, so each brings its own check instead of a list of
        // expected values.
        std::function<void(const EbayOrderRecord&)> check;
    };
    // Rows about shipping, tax or payment methods need a CheckoutStatus in the fragment; without
    // one ParseOrder would stop early and the fields under test would keep their defaults.
    const std::string checkout =
        "<CheckoutStatus><Status>Complete</Status><PaymentMethod>PayPal</PaymentMethod>"
        "</CheckoutStatus>";
    // B alone has a ShippingTimeMax, so reading 5 proves that the values came from B's block and
    // not from a neighbour.
    const std::string options =
        "<ShippingServiceOptions><ShippingService>A</ShippingService>"
        "<ShippingServicePriority>1</ShippingServicePriority></ShippingServiceOptions>"
        "<ShippingServiceOptions><ShippingService>B</ShippingService>"
        "<ShippingServicePriority>2</ShippingServicePriority>"
        "<ShippingTimeMax>5</ShippingTimeMax></ShippingServiceOptions>"
        "<ShippingServiceOptions><ShippingService>C</ShippingService>"
        "<ShippingServicePriority>3</ShippingServicePriority></ShippingServiceOptions>";
    const Row rows[] = {
        {"no ShippingDetails: fields of the later steps stay empty",
         "<OrderID>1</OrderID>" + checkout +
             "<Subtotal>5</Subtotal><Total>6</Total><CreatedTime>"
             "2013-03-05T23:30:00.000Z</CreatedTime><SellerUserID>s</SellerUserID>",
         [](const EbayOrderRecord& r) {
             EXPECT_EQ(r.OrderID, "1");
             EXPECT_EQ(r.CheckoutStatus, "Complete");
             // Subtotal 5, Total 6, a creation time and a seller are all in the fragment, yet they
             // stay at their defaults because the missing ShippingDetails ends the reading before
             // them.
             EXPECT_EQ(r.Subtotal, 0.0);
             EXPECT_EQ(r.Total, 0.0);
             EXPECT_EQ(r.CreatedTime, 0);
             EXPECT_EQ(r.SellerUserID, "");
         }},
        {"no CheckoutStatus: only the first fields",
         "<OrderID>2</OrderID><AmountPaid currencyID=\"EUR\">1</AmountPaid><PaidTime>2013-03-05T23:30:00Z"
         "</PaidTime><ShippingDetails><GetItFast>true</GetItFast></ShippingDetails>",
         [](const EbayOrderRecord& r) {
             EXPECT_EQ(r.CurrencyID, "EUR");
             // The payment time and GetItFast are present but are read after CheckoutStatus, so
             // they stay 0; the amount and its currency come earlier and are kept.
             EXPECT_EQ(r.PaidTime, 0);
             EXPECT_EQ(r.GetItFast, 0);
         }},
        {"the selected option of three",
         checkout +
             "<ShippingServiceSelected><ShippingService>B</ShippingService></ShippingServiceSelected>"
             "<ShippingDetails>" +
             options + "</ShippingDetails>",
         [](const EbayOrderRecord& r) {
             // The option is found by comparing its ShippingService with the selected one: B is
             // second, so its priority 2 is taken. In the next row D matches nothing and the
             // priority stays 0. In the row after that an empty option stands before A, the search
             // ends there, and B is not reached although it is present.
             EXPECT_EQ(r.ShippingServicePriority, 2);
             EXPECT_EQ(r.ShippingTimeMax, 5);
         }},
        {"no option matches",
         checkout +
             "<ShippingServiceSelected><ShippingService>D</ShippingService>"
             "</ShippingServiceSelected><ShippingDetails>" +
             options + "</ShippingDetails>",
         [](const EbayOrderRecord& r) { EXPECT_EQ(r.ShippingServicePriority, 0); }},
        {"an empty option hides the ones after it",
         checkout +
             "<ShippingServiceSelected><ShippingService>B</ShippingService></ShippingServiceSelected>"
             "<ShippingDetails><ShippingServiceOptions></ShippingServiceOptions>" +
             options + "</ShippingDetails>",
         [](const EbayOrderRecord& r) { EXPECT_EQ(r.ShippingServicePriority, 0); }},
        {"flags are true only for \"true\"",
         checkout +
             "<ShippingDetails><GetItFast>True</GetItFast><InsuranceWanted>true</InsuranceWanted>"
             "<InternationalShippingServiceOption>x</InternationalShippingServiceOption></ShippingDetails>",
         [](const EbayOrderRecord& r) {
             // The comparison is case-sensitive, so True counts as false.
             // HasInternationalShippingOption goes by the element having content instead, which is
             // why a plain x sets it.
             EXPECT_EQ(r.GetItFast, 0);
             EXPECT_EQ(r.InsuranceWanted, -1);
             EXPECT_EQ(r.HasInternationalShippingOption, -1);
         }},
        {"payment methods up to the first empty one",
         checkout + "<ShippingDetails>x</ShippingDetails><PaymentMethods>A</PaymentMethods><PaymentMethods>B"
                    "</PaymentMethods><PaymentMethods></PaymentMethods><PaymentMethods>C</PaymentMethods>",
         [](const EbayOrderRecord& r) { EXPECT_EQ(r.PaymentMethods, "A, B"); }},
        {"no PayPal reference unless the method is exactly PayPal",
         "<CheckoutStatus><PaymentMethod>paypal</PaymentMethod></CheckoutStatus><ShippingDetails>x"
         "</ShippingDetails><MonetaryDetails><ReferenceID type=\"t\">R</ReferenceID></MonetaryDetails>",
         [](const EbayOrderRecord& r) { EXPECT_EQ(r.PayPalReferenceID, ""); }},
        {"the seller's tax table is no tax of the order",
         checkout + "<ShippingDetails><SalesTax>" + vqtest::EbaySalesTax("") + "</SalesTax><TaxTable>" +
             vqtest::EbayTaxJurisdiction("TX", "8.25") + "</TaxTable></ShippingDetails>",
         [](const EbayOrderRecord& r) {
             // The 8.25 for TX stands in the seller's TaxTable and must not be taken for the rate
             // charged on this order.
             EXPECT_EQ(r.SalesTaxPercent, 0.0f);
             EXPECT_EQ(r.ShippingIncludedInTax, 0);
         }},
        {"the order's own tax behind the seller's table",
         checkout + "<ShippingDetails><TaxTable>" + vqtest::EbayTaxJurisdiction("TX", "8.25") +
             "</TaxTable><SalesTax>" + vqtest::EbaySalesTax("20.0", "GB") + "</SalesTax></ShippingDetails>",
         [](const EbayOrderRecord& r) {
             // The table now comes ahead of the order's SalesTax, so taking the first rate found
             // would give 8.25 and TX in place of 20 and GB.
             EXPECT_FLOAT_EQ(r.SalesTaxPercent, 20.0f);
             EXPECT_EQ(r.SalesTaxState, "GB");
         }},
        {"the dispatch time on the order when the shipping details have none",
         checkout + "<ShippingDetails><GetItFast>false</GetItFast></ShippingDetails>"
                    "<ShippedTime>2013-03-06T09:00:00.000Z</ShippedTime>",
         [](const EbayOrderRecord& r) {
             // ShippedTime may stand in two places; the one directly on the order is the fallback.
             EXPECT_EQ(r.ShippedTime, CEbayTradingApi::ParseEbayTime("2013-03-06T09:00:00.000Z"));
         }},
        {"the shipping details' dispatch time first",
         checkout + "<ShippingDetails><ShippedTime>2013-03-06T09:00:00.000Z</ShippedTime></ShippingDetails>"
                    "<ShippedTime>2013-03-07T09:00:00.000Z</ShippedTime>",
         [](const EbayOrderRecord& r) {
             // With both present, 6 March from the shipping details wins over 7 March on the
             // order.
             EXPECT_EQ(r.ShippedTime, CEbayTradingApi::ParseEbayTime("2013-03-06T09:00:00.000Z"));
         }},
        {"amounts read as far as they are numbers",
         "<AmountPaid currencyID=\"GBP\">12.50abc</AmountPaid><AmountSaved>n/a</AmountSaved>",
         [](const EbayOrderRecord& r) {
             // A number is read up to the first character that does not fit: 12.50abc gives 12.5,
             // and n/a gives 0 without an error.
             EXPECT_DOUBLE_EQ(r.AmountPaid, 12.5);
             EXPECT_EQ(r.AmountSaved, 0.0);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The record must be new for each row: many checks expect untouched defaults, which values
        // left by an earlier row would spoil.
        EbayOrderRecord record;
        CEbayTradingApi::ParseOrder(row.order, record);
        row.check(record);
    }
}

// Runs ParseTransactions on its own and compares the SKU and variation text of the lines it
// returns.
TEST(EbayOrderRecordsTest, LineEdgeCases) {
    struct Row {
        const char* what;
        std::string transactions;
        // One pair per expected line, in order. The whole list is compared, so a line lost or
        // added fails the row as well as a wrong value.
        std::vector<std::pair<std::string, std::string>> skuAndVariation;
    };
    // In the row with joined pairs, Size has the values L and XL and keeps the first, while Fit
    // has an empty value and is left out, giving [Colour:Red][Size:L]. In the last row the SKU
    // A&amp;amp;B must become A&amp;B; decoding twice would give A&B.
    const Row rows[] = {
        {"two lines in document order",
         "<Transaction><Item><SKU>a</SKU></Item></Transaction><Transaction><Item><SKU>b</SKU></Item></"
         "Transaction>",
         {{"a", ""}, {"b", ""}}},
        {"an empty transaction hides the lines after it",
         "<Transaction><Item><SKU>a</SKU></Item></Transaction><Transaction></Transaction>"
         "<Transaction><Item><SKU>b</SKU></Item></Transaction>",
         {{"a", ""}}},
        {"pairs joined, an empty value skipped",
         "<Transaction><Variation><VariationSpecifics><NameValueList><Name>Colour</Name><Value>Red</Value>"
         "</NameValueList><NameValueList><Name>Size</Name><Value>L</Value><Value>XL</Value></NameValueList>"
         "<NameValueList><Name>Fit</Name><Value></Value></NameValueList></VariationSpecifics></Variation>"
         "<QuantityPurchased>1</QuantityPurchased></Transaction>",
         {{"", "[Colour:Red][Size:L]"}}},
        {"an empty pair hides the pairs after it",
         "<Transaction><Variation><VariationSpecifics><NameValueList></NameValueList><NameValueList><Name>A"
         "</Name><Value>1</Value></NameValueList></VariationSpecifics></Variation><Platform>eBay</Platform>"
         "</Transaction>",
         {{"", ""}}},
        {"no specifics: the variation's title",
         "<Transaction><Variation><VariationTitle>Tea [Tin]</VariationTitle><SKU>null</SKU></Variation>"
         "<Platform>eBay</Platform></Transaction>",
         {{"", "Tea [Tin]"}}},
        {"the item's SKU wins over the variation's",
         "<Transaction><Item><SKU>item</SKU></Item><Variation><SKU>var</SKU><VariationTitle>t</"
         "VariationTitle>"
         "</Variation></Transaction>",
         {{"item", "t"}}},
        {"the variation's SKU when the item has none",
         "<Transaction><Item><Title>x</Title></Item><Variation><SKU>var</SKU></Variation></Transaction>",
         {{"var", ""}}},
        {"entities decoded once",
         "<Transaction><Item><SKU>A&amp;amp;B</SKU></Item><Variation><VariationSpecifics><NameValueList>"
         "<Name>Blend</Name><Value>Earl &amp; Lady</Value></NameValueList></VariationSpecifics></Variation>"
         "</Transaction>",
         {{"A&amp;B", "[Blend:Earl & Lady]"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<EbayTransactionRecord> lines;
        CEbayTradingApi::ParseTransactions(row.transactions, lines, "order-7");
        std::vector<std::pair<std::string, std::string>> got;
        for (const EbayTransactionRecord& line : lines) {
            got.emplace_back(line.SKU, line.VariationDetails);
            EXPECT_EQ(line.OrderID, "order-7");
        }
        EXPECT_EQ(got, row.skuAndVariation);
    }

    EbayShippingAddress address;
    // Empty input is allowed and leaves the fields empty.
    CEbayTradingApi::ParseShippingAddress("", address);
    EXPECT_EQ(address.Name, "");
    CEbayTradingApi::ParseShippingAddress("<Name>A &lt;B&gt;</Name><Street1>1 Rd</Street1><Phone>0</Phone>",
                                          address);
    EXPECT_EQ(address.Name, "A <B>");
    EXPECT_EQ(address.Street1, "1 Rd");
    EXPECT_EQ(address.Phone, "0");

    // A reply laid out with line breaks and tabs around its values: the values come without them;
    // white space inside a value stays.
    CEbayTradingApi::ParseShippingAddress(
        "<Name>\n\t\t\tJo  Bloggs\n\t\t</Name><PostalCode>\r\n  AB1 2CD\t</PostalCode>"
        "<CountryName>\n United Kingdom \n</CountryName><Street1> \t </Street1>",
        address);
    EXPECT_EQ(address.Name, "Jo  Bloggs");
    EXPECT_EQ(address.PostalCode, "AB1 2CD");
    EXPECT_EQ(address.CountryName, "United Kingdom");
    // Street1 still held 1 Rd from the call before, so the empty result shows that a value of
    // white space alone overwrites the old one and does not leave it standing.
    EXPECT_EQ(address.Street1, "");
}

} // namespace
