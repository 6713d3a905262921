// Marketplace order reports into a real site database: adjacent lines of one order-id make one
// order, each line's total price decides its tax, and every order is marked paid.
#include "Main/channels/AmazonMPImport.h"

#include "AmazonReportFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vqtest::AmazonMPFile;
using vqtest::AmazonMPRow;
using vqtest::ExportRow;

// These column lists fix the order of the values in the expected strings, which are joined with
// the same bar. A column added or moved here means changing each expected row that uses the list.
constexpr const char* kMpOrder =
    "dSubTotal|dSubTotalTax|dTotalPnP|dTotalPnPTax|dGrandTotal|dTotalTax|nTotalItems|nPaymentStatus";
constexpr const char* kMpLine = "sItemID|sItemTitle|sSKU|nQty|dPrice|dVAT|dTax|dPnP|dPnPTax|dTotal|nShipped";
constexpr const char* kMpCustomer =
    "sName|sBuyerID|sEmail|sAddress1|sAddress2|sAddress3|sAddress4|sCounty|sPostCode|sCountry";

class AmazonMPImportTest : public vqtest::ChannelImportTest {
protected:
    // Each import writes its text to the same file name, which also appears in the expected log.
    vqtest::ChannelRunResult Import(const std::string& text, const vqtest::ChannelRunOptions& o = {}) {
        return Run<CAmazonMPImport>(WriteFile("amazon-mp.txt", text), o);
    }
    // The cases reuse order number M1 in one database, so without this the rows of an earlier case
    // would still be there when the next one is compared.
    void ClearOrders() {
        for (const char* table : {"TOrder", "TOrderLine", "TCustomer"})
            Exec(CString("delete from ") + table);
    }
};

TEST_F(AmazonMPImportTest, LinesAndTotals) {
    struct Case {
        const char* what;
        std::vector<ExportRow> rows;
        vqtest::ChannelRunOptions options;
        std::string order;
        std::vector<std::string> lines;
    };
    vqtest::ChannelRunOptions vat;
    vat.vatPercentage = 20;
    // Starts as a copy of the options above, so the 20 % rate stays and only the tax on postage is
    // added.
    vqtest::ChannelRunOptions vatAndPostage = vat;
    vatAndPostage.postageVat = true;
    // The line of a default report row, shared by several cases. The line total of 10.00 is price
    // times quantity, without the 2.00 postage or any tax.
    const std::string mug = "I1|Blue Mug|MUG-1|1|10.00|0.00|0.00|2.00|0.00|10.00|0";
    // Postage in the report is per unit: three cups at 5.00 with 1.00 shipping give 15.00 and
    // 3.00, together the reported 18.00. With the mug, the order comes to 25.00 + 5.00 = 30.00 for
    // 4 items. With a VAT rate, tax is taken out of the price: 12.00 becomes 10.00 + 2.00, and
    // with postage tax 6.00 becomes 5.00 + 1.00. Without a rate, whatever the total holds beyond
    // goods and postage is tax: 25.00 - 2 * 10.00 - 2 * 2.00 = 1.00.
    const Case cases[] = {
        {"one line", {AmazonMPRow("M1", "I1")}, {}, "10.00|0.00|2.00|0.00|12.00|0.00|1|10", {mug}},
        {"two lines of one order",
         {AmazonMPRow("M1", "I1"), AmazonMPRow("M1", "I2",
                                               {{"item-name", "Cup"},
                                                {"sku", "CUP-2"},
                                                {"price", "5.00"},
                                                {"shipping-fee", "1.00"},
                                                {"quantity-purchased", "3"},
                                                {"total-price", "18.00"}})},
         {},
         "25.00|0.00|5.00|0.00|30.00|0.00|4|10",
         {mug, "I2|Cup|CUP-2|3|5.00|0.00|0.00|3.00|0.00|15.00|0"}},
        {"no total price: price and shipping times the quantity",
         {AmazonMPRow("M1", "I1", {{"quantity-purchased", "2"}, {"total-price", "0.00"}})},
         {},
         "20.00|0.00|4.00|0.00|24.00|0.00|2|10",
         {"I1|Blue Mug|MUG-1|2|10.00|0.00|0.00|4.00|0.00|20.00|0"}},
        {"VAT out of the price, not the shipping",
         {AmazonMPRow("M1", "I1",
                      {{"price", "12.00"},
                       {"shipping-fee", "0.00"},
                       {"quantity-purchased", "2"},
                       {"total-price", "24.00"}})},
         vat,
         "20.00|4.00|0.00|0.00|24.00|4.00|2|10",
         {"I1|Blue Mug|MUG-1|2|10.00|20.00|4.00|0.00|0.00|20.00|0"}},
        {"VAT out of the price and the shipping",
         {AmazonMPRow("M1", "I1", {{"price", "12.00"}, {"shipping-fee", "6.00"}, {"total-price", "18.00"}})},
         vatAndPostage,
         "10.00|2.00|5.00|1.00|18.00|3.00|1|10",
         {"I1|Blue Mug|MUG-1|1|10.00|20.00|2.00|5.00|1.00|10.00|0"}},
        {"a total above price and shipping: the rest is tax",
         {AmazonMPRow("M1", "I1", {{"total-price", "13.00"}})},
         {},
         "10.00|1.00|2.00|0.00|13.00|1.00|1|10",
         {"I1|Blue Mug|MUG-1|1|10.00|0.00|1.00|2.00|0.00|10.00|0"}},
        {"two units and a total of 25.00",
         {AmazonMPRow("M1", "I1", {{"quantity-purchased", "2"}, {"total-price", "25.00"}})},
         {},
         "20.00|1.00|4.00|0.00|25.00|1.00|2|10",
         {"I1|Blue Mug|MUG-1|2|10.00|0.00|1.00|4.00|0.00|20.00|0"}},
        // Neither moves the items that follow out of line.
        {"lines without an order-item-id give no item",
         {AmazonMPRow("M1", "", {{"sku", "NONE"}}), AmazonMPRow("M1", "I1"),
          AmazonMPRow("M1", "", {{"sku", "NONE"}}),
          AmazonMPRow("M1", "I2", {{"item-name", "Cup"}, {"sku", "CUP-2"}})},
         {},
         "20.00|0.00|4.00|0.00|24.00|0.00|2|10",
         {mug, "I2|Cup|CUP-2|1|10.00|0.00|0.00|2.00|0.00|10.00|0"}},
        {"any payment status is paid, also with the paid-only flag",
         {AmazonMPRow("M1", "I1", {{"payments-status", "Unpaid"}})},
         [] {
             // The options are filled in place by a lambda so that this case stays one entry of
             // the table. The flag must not cause the unpaid order to be skipped: it is still
             // imported, with the same payment status of 10 as the others.
             vqtest::ChannelRunOptions o;
             o.paidOnly = true;
             return o;
         }(),
         "10.00|0.00|2.00|0.00|12.00|0.00|1|10",
         {mug}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Has to come before the import, since the checks below look the order up by its number
        // alone.
        ClearOrders();
        const vqtest::ChannelRunResult result = Import(AmazonMPFile(c.rows), c.options);
        EXPECT_TRUE(result.ok) << result.Log();
        // Counts orders, not report lines: the case with four rows, two of them without an item
        // id, still gives 1.
        EXPECT_EQ(result.count, 1);
        EXPECT_EQ(OrderRow("M1", kMpOrder), c.order);
        // The whole list is compared, so an extra line, a missing one or a changed order fails,
        // not only a wrong value.
        EXPECT_EQ(LineRows("M1", kMpLine), c.lines);
    }
}

// Buyer and recipient: one person gets the address twice; two people, the buyer none.
TEST_F(AmazonMPImportTest, BuyerAndRecipient) {
    const std::string address = "1 High St|Northgate|Canterbury||Kent|CT1 1AB|United Kingdom";
    Import(AmazonMPFile({AmazonMPRow("M1", "I1"), AmazonMPRow("M2", "I1",
                                                              {{"buyer-name", "Bob O'Hara"},
                                                               {"buyer-email", "bob@example.com"},
                                                               {"recipient-name", "Ann O'Neil"}})}));
    // Index 0 is the buyer and 1 the recipient. The report has no buyer name of the site's own
    // kind, so the e-mail address also fills sBuyerID.
    EXPECT_EQ(CustomerRow("M1", 0, kMpCustomer), "Ann Smith|ann@example.com|ann@example.com|" + address);
    EXPECT_EQ(CustomerRow("M1", 1, kMpCustomer), "Ann Smith|ann@example.com|ann@example.com|" + address);
    // The seven empty columns are the address: it belongs to the recipient, and the buyer is a
    // different person.
    EXPECT_EQ(CustomerRow("M2", 0, kMpCustomer), "Bob O'Hara|bob@example.com|bob@example.com|||||||");
    // The recipient has no e-mail address in the report, so the name serves as sBuyerID and the
    // buyer's address fills sEmail. The apostrophes in both names must reach the database
    // unchanged.
    EXPECT_EQ(CustomerRow("M2", 1, kMpCustomer), "Ann O'Neil|Ann O'Neil|bob@example.com|" + address);
}

TEST_F(AmazonMPImportTest, OrderColumnsAndLog) {
    vqtest::ChannelRunOptions o;
    o.invoiceNumber = "INV-7";
    const auto result = Import(AmazonMPFile({AmazonMPRow("M1", "I1", {{"item-name", "Baker's Mug"}})}), o);
    EXPECT_TRUE(result.ok);
    // One order-id fills the sales, transaction and order numbers, and one date fills the order,
    // checkout, payment and invoice dates. The dispatch date stays empty because nothing has been
    // shipped. The currency is the pound sign as its two UTF-8 bytes.
    EXPECT_EQ(OrderRow("M1",
                       "sSalesSource|sSalesNum|sTransactionID|sOrderID|sInvoiceNumber|sPaymentMethod|"
                       "sOrderDate|sCheckoutDate|sPaymentDate|sInvoiceDate|sDispatchDate|sListedOn|sCurrency|"
                       "nShippedStatus|dInsurance|nFees"),
              "Amazon Marketplace|M1|M1|M1|INV-7|Amazon|2026/01/05 14:30|2026/01/05 14:30|2026/01/05 14:30|"
              "2026/01/05 14:30||amazon.co.uk|\xC2\xA3|0|0.00|0.0");
    EXPECT_EQ(LineRows("M1", "sItemTitle"), std::vector<std::string>{"Baker's Mug"});
    // The log is compared in full, so its wording, indentation and order are all fixed here; <tmp>
    // takes the place of the test's own folder.
    EXPECT_EQ(result.log, (vqtest::LogLines{"Processing <tmp>/amazon-mp.txt...", "     Removing blank lines",
                                            "          0 blank lines removed", "     Find file format",
                                            "          26 fields per item found (Amazon Marketplace format)",
                                            "     Checking each line conforms to format found",
                                            "          Order added for: Ann Smith",
                                            "     1 items successfully processed. 0 lines removed"}));
}

// Reports quote nothing: an inch mark in a name is a character of the name.
TEST_F(AmazonMPImportTest, AnInchMarkInANameIsPartOfIt) {
    // One mark falls inside a name and one at the start of a word. A reader that treated them as
    // quotes could run from the first to the second, across tabs and the line end, and merge the
    // two orders.
    std::string text = AmazonMPFile({AmazonMPRow("M1", "I1", {{"item-name", "Record 12INCH Vinyl"}}),
                                     AmazonMPRow("M2", "I1", {{"item-name", "Poster INCHBig"}})});
    // Puts the real marks in once the report text is built. The replacement does not contain the
    // placeholder, so the search runs out and the loop ends.
    for (size_t at; (at = text.find("INCH")) != std::string::npos;)
        text.replace(at, 4, "\"");
    const auto result = Import(text);
    EXPECT_TRUE(result.ok) << result.Log();
    EXPECT_EQ(LineRows("M1", "sItemTitle"), std::vector<std::string>{"Record 12\" Vinyl"});
    EXPECT_EQ(LineRows("M2", "sItemTitle"), std::vector<std::string>{"Poster \"Big"});
}

} // namespace
