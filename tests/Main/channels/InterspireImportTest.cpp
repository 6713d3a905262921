/*
 * Runs the Interspire importer on generated export files and compares the stored orders, lines and
 * customers with expected text. Each test changes a few columns of a default row, writes the file,
 * runs the import and reads the chosen database columns back joined by "|". The cases fix how tax,
 * postage and any remainder are shared out, which customer columns stand in for blank ones, how
 * columns are found by their headers and which orders a paid-only run takes. Tests that import
 * several files clear the order tables before each, because they reuse order number 101.
 */
#include "Main/channels/InterspireImport.h"

#include "ChannelImportFixture.h"
#include "support/AfxText.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using vqtest::InterspireFile;
using vqtest::InterspireProduct;
using vqtest::InterspireRow;

// The order of the names here is the order of the fields in the expected strings, so a change to
// one needs the same change in the others. "10.00|0.00|3.00|0.00|0.00|13.00|1" is goods, their
// tax, postage, its tax, all tax, grand total and item count.
constexpr const char* kIsOrder =
    "dSubTotal|dSubTotalTax|dTotalPnP|dTotalPnPTax|dTotalTax|dGrandTotal|nTotalItems|"
    "nPaymentStatus|nShippedStatus|sPaymentDate|sDispatchDate|sCurrency";
// dTotal is quantity times price without tax: two at 5.00 give 10.00, and a line of 10.00 with
// 2.00 tax still shows 10.00. dPnP is the line's share of the postage.
constexpr const char* kIsLine =
    "sItemID|sItemTitle|sSKU|nQty|dPrice|dVAT|dTax|dPnP|dPnPTax|dTotal|nShipped|dWeight";
// Read for customer 0, the billing side, and customer 1, the delivery side. An empty field keeps
// its place between the bars.
constexpr const char* kIsCustomer =
    "sName|sTel|sEmail|sBuyerID|sCompany|sAddress1|sAddress2|sAddress3|sCounty|sPostCode|sCountry";

class InterspireImportTest : public vqtest::ChannelImportTest {};

// The products, the tax basis, the postage, the remainder and the status of one order.
TEST_F(InterspireImportTest, AnOrderGetsItsLinesAndTotalsFromItsProducts) {
    // The changes hold just the columns that differ from the default row, which is one mug at
    // 10.00 with 3.00 postage and a total of 13.00. An empty lines list means the order must have
    // no lines.
    struct Case {
        const char* what;
        vqtest::ExportRow changes;
        vqtest::ChannelRunOptions options;
        std::string order;
        std::vector<std::string> lines;
    };
    // Serves as the order, payment and dispatch date. An unpaid order has no payment date and an
    // unshipped one no dispatch date, so those fields are then empty.
    const std::string date = "2008/12/25 12:00";
    // The tail of a paid, unshipped order: status 10, shipped 0, the payment date, no dispatch
    // date and the pound sign. With an exchange rate of 1.25 a EUR order ends this way too, and
    // its amounts are stored unconverted.
    const std::string paid = "|10|0|" + date + "||" + vqtest::kPound;
    // The VAT percentage counts when the file gives no Tax Rate: 11.75 at 17.5 is 10.00 plus 1.75.
    // The tax model says where a remainder goes, and the postage flag whether tax is taken out of
    // the postage: 3.60 at 20 becomes 3.00 plus 0.60.
    auto options = [](double vat, long taxModel, bool postageVat) {
        vqtest::ChannelRunOptions o;
        o.vatPercentage = vat;
        o.taxModel = taxModel;
        o.postageVat = postageVat;
        return o;
    };
    // A price with its tax in it: at a rate of 20, 12.00 / 1.2 gives 10.00 and leaves 2.00 tax.
    const std::string mugAt12 = InterspireProduct("12", "1", "MUG-1", "Mug", "", "12.00");
    // What the total holds beyond goods, postage and tax is the remainder. With a total of 16.00,
    // 16.00 - 10.00 - 3.00 leaves 3.00: tax model 0 raises the goods and the line to 13.00, while
    // model 1 books it as tax and leaves the line's rate at 0.00. Postage is split evenly by line,
    // not by quantity, so 3.00 over two lines is 1.50 each even where one has two items. With no
    // products at all the goods are 13.00 - 3.00 = 10.00.
    const Case cases[] = {
        {"one product without tax",
         {},
         {},
         "10.00|0.00|3.00|0.00|0.00|13.00|1" + paid,
         {"12|Mug|MUG-1|1|10.00|0.00|0.00|3.00|0.00|10.00|0|0.50"}},
        {"two products, one with a variation holding commas",
         {{"Product Details", InterspireProduct("12", "2", "AB-1", "Mug", "Colour: Red, Size: L", "5.00") +
                                  "|" + InterspireProduct("13", "1", "CUP-1", "Cup", "", "3.00")},
          {"Subtotal", "13.00"},
          {"Order Total", "16.00"}},
         {},
         "13.00|0.00|3.00|0.00|0.00|16.00|3" + paid,
         {"12|Mug - Colour: Red, Size: L|AB-1|2|5.00|0.00|0.00|1.50|0.00|10.00|0|0.50",
          "13|Cup|CUP-1|1|3.00|0.00|0.00|1.50|0.00|3.00|0|0.50"}},
        {"no products: the goods take the whole remainder",
         {{"Product Details", ""}},
         {},
         "10.00|0.00|3.00|0.00|0.00|13.00|0" + paid,
         {}},
        {"a product without an id ends the lines",
         {{"Product Details", InterspireProduct("12", "1", "MUG-1", "Mug", "", "10.00") + "|" +
                                  InterspireProduct("", "1", "CUP-1", "Cup", "", "3.00") + "|" +
                                  InterspireProduct("14", "1", "PEN-1", "Pen", "", "1.00")}},
         {},
         "10.00|0.00|3.00|0.00|0.00|13.00|1" + paid,
         {"12|Mug|MUG-1|1|10.00|0.00|0.00|3.00|0.00|10.00|0|0.50"}},
        {"Awaiting Payment is unpaid",
         {{"Order Status", "Awaiting Payment"}},
         {},
         std::string("10.00|0.00|3.00|0.00|0.00|13.00|1|6|0|||") + vqtest::kPound,
         {"12|Mug|MUG-1|1|10.00|0.00|0.00|3.00|0.00|10.00|0|0.50"}},
        {"Partially Shipped is shipped",
         {{"Order Status", "Partially Shipped"}},
         {},
         "10.00|0.00|3.00|0.00|0.00|13.00|1|10|1|" + date + "|" + date + "|" + vqtest::kPound,
         {"12|Mug|MUG-1|1|10.00|0.00|0.00|3.00|0.00|10.00|1|0.50"}},
        {"prices with tax at a Tax Rate of 20, told by the subtotal without tax",
         {{"Product Details", mugAt12},
          {"Subtotal", "12.00"},
          {"Subtotal (ex tax)", "10.00"},
          {"Tax Rate", "20"},
          {"Order Total", "15.00"}},
         {},
         "10.00|2.00|3.00|0.00|2.00|15.00|1" + paid,
         {"12|Mug|MUG-1|1|10.00|20.00|2.00|3.00|0.00|10.00|0|0.50"}},
        {"prices with tax told by Total Includes Tax, the postage split with the postage-VAT flag",
         {{"Product Details", mugAt12},
          {"Total Includes Tax", "1"},
          {"Tax Rate", "20"},
          {"Shipping Cost", "3.60"},
          {"Order Total", "15.60"}},
         options(0, 0, true),
         "10.00|2.00|3.00|0.60|2.60|15.60|1" + paid,
         {"12|Mug|MUG-1|1|10.00|20.00|2.00|3.00|0.60|10.00|0|0.50"}},
        {"prices without tax at a Tax Rate of 20",
         {{"Total Includes Tax", "0"}, {"Tax Rate", "20"}, {"Order Total", "15.00"}},
         options(0, 0, true),
         "10.00|2.00|3.00|0.00|2.00|15.00|1" + paid,
         {"12|Mug|MUG-1|1|10.00|20.00|2.00|3.00|0.00|10.00|0|0.50"}},
        // Equal subtotals say the prices are without tax, whatever Total Includes Tax says.
        {"equal subtotals are prices without tax",
         {{"Subtotal (ex tax)", "10.00"},
          {"Total Includes Tax", "1"},
          {"Tax Rate", "20"},
          {"Order Total", "15.00"}},
         {},
         "10.00|2.00|3.00|0.00|2.00|15.00|1" + paid,
         {"12|Mug|MUG-1|1|10.00|20.00|2.00|3.00|0.00|10.00|0|0.50"}},
        {"no Tax Rate: the import's VAT percentage",
         {{"Product Details", InterspireProduct("12", "1", "MUG-1", "Mug", "", "11.75")},
          {"Total Includes Tax", "1"},
          {"Order Total", "14.75"}},
         options(17.5, 0, false),
         "10.00|1.75|3.00|0.00|1.75|14.75|1" + paid,
         {"12|Mug|MUG-1|1|10.00|17.50|1.75|3.00|0.00|10.00|0|0.50"}},
        {"a handling cost goes to the goods with tax model 0",
         {{"Order Total", "16.00"}},
         options(0, 0, false),
         "13.00|0.00|3.00|0.00|0.00|16.00|1" + paid,
         {"12|Mug|MUG-1|1|13.00|0.00|0.00|3.00|0.00|13.00|0|0.50"}},
        {"a handling cost goes to the VAT with tax model 1",
         {{"Order Total", "16.00"}},
         options(0, 1, false),
         "10.00|3.00|3.00|0.00|3.00|16.00|1" + paid,
         {"12|Mug|MUG-1|1|10.00|0.00|3.00|3.00|0.00|10.00|0|0.50"}},
        {"an exchange rate of 1 keeps the code's sign",
         {{"Order Currency Code", "EUR"}},
         {},
         "10.00|0.00|3.00|0.00|0.00|13.00|1|10|0|" + date + "||\xE2\x82\xAC",
         {"12|Mug|MUG-1|1|10.00|0.00|0.00|3.00|0.00|10.00|0|0.50"}},
        {"another exchange rate gives the import's currency",
         {{"Order Currency Code", "EUR"}, {"Exchange Rate", "1.25"}},
         {},
         "10.00|0.00|3.00|0.00|0.00|13.00|1" + paid,
         {"12|Mug|MUG-1|1|10.00|0.00|0.00|3.00|0.00|10.00|0|0.50"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case imports order 101 again, and an order that is already stored would be skipped.
        Exec("delete from TOrder");
        Exec("delete from TOrderLine");
        const vqtest::ChannelRunResult result = Run<CInterspireImport>(
            WriteFile("interspire.csv", InterspireFile({InterspireRow("101", c.changes)})), c.options);
        EXPECT_TRUE(result.ok) << result.Log();
        EXPECT_EQ(result.count, 1);
        EXPECT_EQ(OrderRow("101", kIsOrder), c.order);
        // The rows are compared as a whole list, so a missing, extra or reordered line fails as
        // well as a wrong value.
        EXPECT_EQ(LineRows("101", kIsLine), c.lines);
    }
}

// Order 102 blanks the billing name, phone and email, and the customer's own columns fill them in.
// Its billing company and address are not blank and stay as they are, so the fallback does not
// replace the whole billing customer.
TEST_F(InterspireImportTest, TheCustomersComeFromTheirColumnsOrTheCustomersOwn) {
    const vqtest::ChannelRunResult result = Run<CInterspireImport>(WriteFile(
        "interspire.csv",
        InterspireFile({InterspireRow("101"), InterspireRow("102", {{"Billing First Name", ""},
                                                                    {"Billing Last Name", ""},
                                                                    {"Billing Phone", ""},
                                                                    {"Billing Email", ""},
                                                                    {"Shipping First Name", ""},
                                                                    {"Shipping Company", "Lane & Co"}})})));
    ASSERT_TRUE(result.ok) << result.Log();
    EXPECT_EQ(CustomerRow("101", 0, kIsCustomer),
              "Bill Payer|01227 000001|bill@example.com|bill@example.com|Payer "
              "Ltd|1 High St|Northgate|Canterbury|Kent|CT1 1AB|United Kingdom");
    // The delivery customer has neither a company nor a second address line here; the billing
    // company "Payer Ltd" is not carried over to it.
    EXPECT_EQ(CustomerRow("101", 1, kIsCustomer),
              "Dee Lane|01227 000009|dee@example.com|dee@example.com||2 Low "
              "Rd||Sandwich|Kent|CT13 0AA|United Kingdom");
    EXPECT_EQ(CustomerRow("102", 0, kIsCustomer),
              "Cust Omer|01227 000009|cust@example.com|cust@example.com|Payer "
              "Ltd|1 High St|Northgate|Canterbury|Kent|CT1 1AB|United Kingdom");
    // With no shipping first name the name is "Lane" alone, without a leading blank and without
    // the customer's own first name.
    EXPECT_EQ(CustomerRow("102", 1, kIsCustomer),
              "Lane|01227 000009|dee@example.com|dee@example.com|Lane & Co|2 Low "
              "Rd||Sandwich|Kent|CT13 0AA|United Kingdom");
    // One order number fills four columns: sales number, transaction, order and invoice. The text
    // "Thanks" is stored twice, as feedback received and as the notes.
    EXPECT_EQ(
        OrderRow("101", "sSalesNum|sTransactionID|sOrderID|sInvoiceNumber|sSalesSource|sListedOn|"
                        "sPaymentMethod|sPostalService|sFeedbackLeft|sFeedbackReceived|mNotes|sOrderDate"),
        "101|101|101|101|Interspire|Interspire|PayPal|Courier|Leave at door|Thanks|Thanks|2008/12/25 12:00");
}

// A quote inside a quoted field, doubled by the export, is stored as one; an apostrophe as one;
// "&nbsp;" as a blank.
TEST_F(InterspireImportTest, QuotesApostrophesAndBlanksAreStoredAsWritten) {
    const vqtest::ChannelRunResult result = Run<CInterspireImport>(
        WriteFile("interspire.csv",
                  InterspireFile({InterspireRow(
                      "101", {{"Shipping First Name", "Dee \"DJ\""},
                              {"Shipping Last Name", "O'Lane"},
                              {"Product Details",
                               InterspireProduct("12", "1", "MUG-1", "Mug&nbsp;\"Big\"", "", "10.00")}})})));
    ASSERT_TRUE(result.ok) << result.Log();
    // The first and last names are joined by a single blank; the quotes and the apostrophe come
    // through the database unchanged.
    EXPECT_EQ(CustomerRow("101", 1, "sName"), "Dee \"DJ\" O'Lane");
    // The title comes from inside the Product Details field, so its quotes must survive both the
    // field's own quoting and the splitting into products.
    EXPECT_EQ(LineRows("101", "sItemTitle"), std::vector<std::string>{"Mug \"Big\""});
}

// Both header spellings, the columns in another order with one added: the same rows.
TEST_F(InterspireImportTest, EveryHeaderSpellingImportsTheSameOrder) {
    std::vector<std::string> incTax = vqtest::kInterspireColumns;
    // The total of 16.00 leaves a remainder of 3.00, so the expected figures depend on the total,
    // subtotal and postage all being found under their other spelling.
    vqtest::ExportRow row = InterspireRow("101", {{"Order Total", "16.00"}});
    // Each name must be present in kInterspireColumns, because the result of the search is written
    // through without a check.
    for (const char* name : {"Subtotal", "Shipping Cost", "Handling Cost", "Order Total"}) {
        const std::string spelled = std::string(name) + " (inc tax)";
        *std::find(incTax.begin(), incTax.end(), name) = spelled;
        // The row's values are looked up by column name, so a value has to move to the new
        // spelling along with its header. It is copied before the old entry is erased.
        if (row.count(name)) {
            row[spelled] = row[name];
            row.erase(name);
        }
    }
    // Reversing the columns shows that they are found by name and not by position. The added
    // column is one the importer must pass over.
    std::vector<std::string> reordered = vqtest::kInterspireColumns;
    std::reverse(reordered.begin(), reordered.end());
    reordered.push_back("Gift Wrapping");
    vqtest::ExportRow extra = InterspireRow("101", {{"Order Total", "16.00"}, {"Gift Wrapping", "Yes"}});
    // The plain header, the "(inc tax)" header and the reversed one with its extra column, in that
    // order; all three must give the same result.
    const std::string files[] = {InterspireFile({InterspireRow("101", {{"Order Total", "16.00"}})}),
                                 InterspireFile({row}, incTax), InterspireFile({extra}, reordered)};
    for (const std::string& file : files) {
        Exec("delete from TOrder");
        Exec("delete from TOrderLine");
        const vqtest::ChannelRunResult result = Run<CInterspireImport>(WriteFile("interspire.csv", file));
        EXPECT_TRUE(result.ok) << result.Log();
        EXPECT_EQ(OrderRow("101", kIsOrder),
                  "13.00|0.00|3.00|0.00|0.00|16.00|1|10|0|2008/12/25 12:00||" + std::string(vqtest::kPound));
        // The 3.00 remainder has gone to the goods, 10.00 + 3.00 = 13.00, as in the tax model 0
        // case above.
        EXPECT_EQ(LineRows("101", kIsLine),
                  std::vector<std::string>{"12|Mug|MUG-1|1|13.00|0.00|0.00|3.00|0.00|13.00|0|0.50"});
    }
}

// Order 104 alone keeps the default status and is taken. Both spellings, "Canceled" and
// "Cancelled", have to be recognised, and so does "Declined".
TEST_F(InterspireImportTest, PaidOnlySkipsUnpaidOrders) {
    vqtest::ChannelRunOptions paidOnly;
    paidOnly.paidOnly = true;
    const vqtest::ChannelRunResult result = Run<CInterspireImport>(
        WriteFile("interspire.csv",
                  InterspireFile({InterspireRow("101", {{"Order Status", "Awaiting Payment"}}),
                                  InterspireRow("102", {{"Order Status", "Declined"}}),
                                  InterspireRow("103", {{"Order Status", "Canceled"}}), InterspireRow("104"),
                                  InterspireRow("105", {{"Order Status", "Cancelled"}})})),
        paidOnly);
    // Skipping unpaid orders is not a failure: the run still succeeds, and its count is of the
    // orders stored, not of the rows read.
    EXPECT_TRUE(result.ok) << result.Log();
    EXPECT_EQ(result.count, 1);
    EXPECT_EQ(StoredOrders(), "104") << result.Log();
}

} // namespace
