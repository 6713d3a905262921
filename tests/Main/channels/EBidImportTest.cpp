/*
 * Checks the eBid importer from file to database: a row with a few changed columns is written to a
 * file, the importer runs over it, and the stored order, line and customers are read back as text.
 * The column lists name what is read, and the expected strings hold the values in the same order,
 * joined by the same bar. One test goes through a table of cases for money, status, dates and VAT;
 * the other checks the order's names, source and invoice number. Both clear earlier orders before
 * each run, as the same order id is imported again.
 */
#include "Main/channels/EBidImport.h"

#include "ChannelImportFixture.h"

#include <gtest/gtest.h>

namespace {

using vqtest::EBidFile;
using vqtest::EBidRow;

constexpr const char* kEBidMoney =
    "dSubTotal|dSubTotalTax|dTotalPnP|dTotalPnPTax|dGrandTotal|dTotalTax|nPaymentStatus|"
    "nShippedStatus|nTotalItems|sPaymentDate|sDispatchDate|sInvoiceDate";
// dVAT is the rate and dTax the amount: the VAT example expects 17.50 and 3.50. dTotal leaves out
// both VAT and postage, so two units at 10.00 net give 20.00.
constexpr const char* kEBidLine =
    "sItemID|sItemTitle|sSKU|nQty|dPrice|dVAT|dTax|dPnP|dPnPTax|dTotal|nShipped";
// Empty values keep their place: the double bar after Canterbury is an empty sAddress4, and the
// two bars at the end are an empty sCompany and sTel.
constexpr const char* kEBidCustomer =
    "sName|sBuyerID|sEmail|sAddress1|sAddress2|sAddress3|sAddress4|sCounty|sPostCode|"
    "sCountry|sCompany|sTel";

class EBidImportTest : public vqtest::ChannelImportTest {};

// Each row of the file is one order of one line; what the columns and the VAT give.
TEST_F(EBidImportTest, ARowBecomesOneOrderOfOneLine) {
    // The cases are filled by position, so the order of these fields matters. Empty braces for
    // changes mean the default row, and for options the default run.
    struct Case {
        const char* what;
        vqtest::ExportRow changes;
        vqtest::ChannelRunOptions options;
        std::string order;
        std::string line;
        std::string customer;
    };
    // Shared by the cases that leave the buyer's columns alone; the empty BUYER case spells out
    // its own, where the name also stands as the buyer id.
    const std::string plainCustomer =
        "Ann Smith|mugfan|ann@example.com|1 High St|Northgate|Canterbury||Kent|CT1 1AB|United Kingdom||";
    // One moment serves as payment, dispatch and invoice date, so a case shows whether a date is
    // set by having this text or nothing in its place.
    const std::string date = "2026/01/05 14:30";
    vqtest::ChannelRunOptions vat;
    vat.vatPercentage = 17.5;
    // Copied after the percentage is set, so it has the 17.5% too. With the flag, the postage of
    // 2.35 splits into 2.00 and 0.35, and the total VAT goes from 3.50 to 3.85, while the grand
    // total stays 25.85.
    vqtest::ChannelRunOptions vatWithPostage = vat;
    vatWithPostage.postageVat = true;
    const Case cases[] = {
        {"a paid sale without VAT",
         {},
         {},
         "10.00|0.00|2.00|0.00|12.00|0.00|10|0|1|" + date + "||" + date,
         "E1|Blue Mug|MUG-1|1|10.00|0.00|0.00|2.00|0.00|10.00|0",
         plainCustomer},
        // P is upper-cased, S and I are not.
        {"a lower-case n in P is unpaid",
         {{"P", "n"}},
         {},
         "10.00|0.00|2.00|0.00|12.00|0.00|6|0|1|||" + date,
         "E1|Blue Mug|MUG-1|1|10.00|0.00|0.00|2.00|0.00|10.00|0",
         plainCustomer},
        {"a lower-case y in S is not shipped",
         {{"S", "y"}, {"QUANTITY", "3"}},
         {},
         "30.00|0.00|2.00|0.00|32.00|0.00|10|0|3|" + date + "||" + date,
         "E1|Blue Mug|MUG-1|3|10.00|0.00|0.00|2.00|0.00|30.00|0",
         plainCustomer},
        {"Y in S is shipped, the line's whole quantity",
         {{"S", "Y"}, {"QUANTITY", "3"}},
         {},
         "30.00|0.00|2.00|0.00|32.00|0.00|10|1|3|" + date + "|" + date + "|" + date,
         "E1|Blue Mug|MUG-1|3|10.00|0.00|0.00|2.00|0.00|30.00|3",
         plainCustomer},
        {"N in I is not invoiced",
         {{"I", "N"}},
         {},
         "10.00|0.00|2.00|0.00|12.00|0.00|10|0|1|" + date + "||",
         "E1|Blue Mug|MUG-1|1|10.00|0.00|0.00|2.00|0.00|10.00|0",
         plainCustomer},
        {"an empty BUYER takes NAME",
         {{"BUYER", ""}},
         {},
         "10.00|0.00|2.00|0.00|12.00|0.00|10|0|1|" + date + "||" + date,
         "E1|Blue Mug|MUG-1|1|10.00|0.00|0.00|2.00|0.00|10.00|0",
         "Ann Smith|Ann Smith|ann@example.com|1 High St|Northgate|Canterbury||Kent|CT1 1AB|United Kingdom||"},
        {"an empty SHIPPING PRICE is no postage; the SKU stays",
         {{"SHIPPING PRICE", ""}},
         {},
         "10.00|0.00|0.00|0.00|10.00|0.00|10|0|1|" + date + "||" + date,
         "E1|Blue Mug|MUG-1|1|10.00|0.00|0.00|0.00|0.00|10.00|0",
         plainCustomer},
        // 2 x 1175 = 2350 gross: 2000 net and 350 VAT at 17.5%; the order's postage stays whole
        // without the postage-VAT flag, the line's is split and the reconciliation evens it out.
        // The line's dTax is the VAT of one unit until the reconciliation gives it the order's.
        {"the VAT example",
         {{"QUANTITY", "2"},
          {"UNIT PRICE", "\xC2\xA3"
                         "11.75"},
          {"SHIPPING PRICE", "2.35"}},
         vat,
         "20.00|3.50|2.35|0.00|25.85|3.50|10|0|2|" + date + "||" + date,
         "E1|Blue Mug|MUG-1|2|10.00|17.50|3.50|2.35|0.00|20.00|0",
         plainCustomer},
        {"the VAT example with the postage-VAT flag",
         {{"QUANTITY", "2"},
          {"UNIT PRICE", "\xC2\xA3"
                         "11.75"},
          {"SHIPPING PRICE", "2.35"}},
         vatWithPostage,
         "20.00|3.50|2.00|0.35|25.85|3.85|10|0|2|" + date + "||" + date,
         "E1|Blue Mug|MUG-1|2|10.00|17.50|3.50|2.00|0.35|20.00|0",
         plainCustomer},
        // 3 x 999 = 2997 gross at 20%: 2497 net and 500 VAT. The unit's 833 and 166 move by the
        // whole differences (-2 and +2) to 831 and 168; the reconciliation then puts the 4 pence
        // left on the line's total.
        {"the rounding of the unit lands on the unit",
         {{"QUANTITY", "3"}, {"UNIT PRICE", "9.99"}, {"SHIPPING PRICE", "0"}},
         [] {
             vqtest::ChannelRunOptions o;
             // The result can be checked by hand: 24.97 net and 5.00 VAT make 29.97, which is
             // again three times 9.99, so no penny is lost in the rounding.
             o.vatPercentage = 20;
             return o;
         }(),
         "24.97|5.00|0.00|0.00|29.97|5.00|10|0|3|" + date + "||" + date,
         "E1|Blue Mug|MUG-1|3|8.31|20.00|5.00|0.00|0.00|24.97|0",
         plainCustomer},
        {"a quantity of 0 is one order of one line of 0",
         {{"QUANTITY", "0"}},
         {},
         "0.00|0.00|2.00|0.00|2.00|0.00|10|0|0|" + date + "||" + date,
         "E1|Blue Mug|MUG-1|0|10.00|0.00|0.00|2.00|0.00|0.00|0",
         plainCustomer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case imports order E1 again, so the order and line of the case before have to go
        // first, or the lookups by E1 could find them.
        Exec("delete from TOrder");
        Exec("delete from TOrderLine");
        const vqtest::ChannelRunResult result =
            Run<CEBidImport>(WriteFile("ebid.txt", EBidFile({EBidRow("E1", c.changes)})), c.options);
        // EXPECT rather than ASSERT, so a failed case still reports its other values and the
        // remaining cases run as well.
        EXPECT_TRUE(result.ok) << result.Log();
        EXPECT_EQ(result.count, 1);
        EXPECT_EQ(OrderRow("E1", kEBidMoney), c.order);
        // The whole list is compared, so a second line for the order fails here as well as a wrong
        // value.
        EXPECT_EQ(LineRows("E1", kEBidLine), std::vector<std::string>{c.line});
        // Both customer types are expected to hold the same details; the type is printed so that a
        // failure tells which one differs.
        for (int type : {0, 1})
            EXPECT_EQ(CustomerRow("E1", type, kEBidCustomer), c.customer) << type;
        EXPECT_EQ(CountOf("TCustomValues"), "0") << "eBid files carry no custom values";
    }
}

// Runs once without a given invoice number, where the order's own id 7731 takes its place, and
// once with INV-100, which the order must then carry.
TEST_F(EBidImportTest, TheOrderIsNamedByItsIdAndItsChannel) {
    for (const char* invoiceNumber : {"", "INV-100"}) {
        SCOPED_TRACE(invoiceNumber);
        Exec("delete from TOrder");
        vqtest::ChannelRunOptions options;
        options.invoiceNumber = invoiceNumber;
        const vqtest::ChannelRunResult result = Run<CEBidImport>(
            WriteFile("ebid.txt", EBidFile({EBidRow("7731", {{"FL", "Great buyer"}, {"FR", "Fast"}})})),
            options);
        // ASSERT leaves the whole test, so after a failed first run the second is not tried.
        ASSERT_TRUE(result.ok);
        // The std::string at the start makes the joins work, since two plain literals cannot be
        // added. FL is expected as the feedback left and FR as the feedback received.
        EXPECT_EQ(OrderRow("7731",
                           "sSalesNum|sTransactionID|sOrderID|sInvoiceNumber|sSalesSource|sPaymentMethod|"
                           "sListedOn|sOrderDate|sCheckoutDate|sCurrency|sFeedbackLeft|sFeedbackReceived|"
                           "dInsurance|dInsuranceTax|sSalesName"),
                  std::string("7731|7731|7731|") + (*invoiceNumber ? invoiceNumber : "7731") +
                      "|eBid|eBid|eBid|2026/01/05 14:30|2026/01/05 14:30|\xC2\xA3|Great "
                      "buyer|Fast|0.00|0.00|Orders");
        // Tests the first character, which is the terminator for the empty string, so the running
        // number is checked only when one was given.
        if (*invoiceNumber) {
            EXPECT_NE(m_lastInvoiceNumber, invoiceNumber) << "the running number moves on";
        }
    }
}

} // namespace
