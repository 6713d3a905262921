/*
 * Runs the eDirectory importer on small osCommerce-style files written by the test, and checks the
 * rows it stores in the order, order line and customer tables together with its run log. The
 * emphasis is on where eDirectory differs from osCommerce: the columns it ignores, how it cuts
 * amounts to pence, where a left-over amount goes and which orders it skips. Tests that import
 * order 2001 repeatedly empty the tables in between, so that each pass sees only its own rows.
 */
#include "Main/channels/EdirectoryImport.h"

#include "ChannelImportFixture.h"

#include <gtest/gtest.h>

namespace {

using vqtest::OsCommerceFile;
using vqtest::OsCommerceRow;

// Column lists for OrderRow and LineRows; the expected strings below give their values in this
// order, separated by the same bar.
constexpr const char* kEdirectoryTotals =
    "dSubTotal|dSubTotalTax|dTotalPnP|dTotalPnPTax|dGrandTotal|dTotalTax|nTotalItems";
constexpr const char* kEdirectoryLine =
    "sItemID|sSKU|sItemTitle|nQty|dPrice|dVAT|dTax|dPnP|dPnPTax|dTotal|nShipped";

class EdirectoryImportTest : public vqtest::ChannelImportTest {};

// Its own 35 columns, and an osCommerce export of 38 whose three extra columns are not read.
TEST_F(EdirectoryImportTest, ReadsItsOwnExportAndAnOsCommerceOne) {
    for (int columns : {35, 38}) {
        SCOPED_TRACE(columns);
        Exec("delete from TOrder");
        Exec("delete from TOrderLine");
        Exec("delete from TCustomer");
        // Two rows with the same order number make one order with two lines, which is why the
        // count below is 1.
        const std::string file = OsCommerceFile(
            {OsCommerceRow("2001", {{"Attributes", "Size: L"}}),
             OsCommerceRow("2001",
                           {{"ProductRef", "P2"}, {"ProductModel", "HAT-2"}, {"ProductName", "Hat"}})},
            columns);
        const vqtest::ChannelRunResult result = Run<CEdirectoryImport>(WriteFile("ed.csv", file));
        EXPECT_TRUE(result.ok) << result.Log();
        EXPECT_EQ(result.count, 1);
        std::vector<std::string> expected = {"Processing <tmp>/ed.csv...", "     Removing blank lines",
                                             "          0 blank lines removed"};
        // The note belongs between the blank-line count and the format search, since the log is
        // compared whole and in order.
        if (columns == 38)
            expected.push_back("     The following fields appear in the file but are not read in: "
                               "[DeliveryTelephone,Attributes,Dummy]");
        // Both files are reported as having 35 fields, because the three extra columns do not
        // count towards the format.
        for (const char* line :
             {"     Find file format", "          35 fields per item found (eDirectory format)",
              "     Checking each line conforms to format found", "          Order added for: Dee Lane",
              "     1 items successfully processed. 0 lines removed",
              "Validating orderlines against main orders"})
            expected.push_back(line);
        EXPECT_EQ(result.log, expected);
        // No telephone and no attributes, whatever the file holds.
        EXPECT_EQ(LineRows("2001", "sItemTitle"), (std::vector<std::string>{"Shirt", "Hat"}));
        // Customer 0 is the one who pays and customer 1 the one who gets the goods; the log names
        // the second.
        EXPECT_EQ(CustomerRow("2001", 0, "sName|sTel"), "Bill Payer|");
        EXPECT_EQ(CustomerRow("2001", 1, "sName|sTel"), "Dee Lane|");
        // The two bytes are the pound sign in UTF-8.
        EXPECT_EQ(OrderRow("2001", "sSalesSource|sCurrency"), "eDirectory|\xC2\xA3");
    }
}

// Its amounts and quantities are checked as osCommerce's are: one that is not a number refuses its
// order by name.
TEST_F(EdirectoryImportTest, AValueThatIsNotANumberRefusesItsOrder) {
    const std::pair<const char*, const char*> cases[] = {
        {"Total", "thirteen"}, {"Shipping", "3,00"}, {"ProductPrice", "ten"}, {"ProductQty", "three"}};
    // Each case spoils one value of order 2002 and leaves good orders on both sides of it, so the
    // refusal can be tied to that order and not to the file. "3,00" shows that a decimal comma is
    // not accepted.
    for (const auto& [column, text] : cases) {
        SCOPED_TRACE(column);
        const std::string good = WriteFile(
            "good.csv",
            OsCommerceFile({OsCommerceRow("2001"), OsCommerceRow("2002"), OsCommerceRow("2003")}, 35));
        const std::string bad = WriteFile(
            "bad.csv",
            OsCommerceFile(
                {OsCommerceRow("2001"), OsCommerceRow("2002", {{column, text}}), OsCommerceRow("2003")}, 35));
        ExpectNumberRefused<CEdirectoryImport>(good, bad, "2002", 3,
                                               "Order 2002 not imported - " + std::string(column) + " \"" +
                                                   text + "\" is not a number");
    }
}

// The osCommerce rules that eDirectory departs from: whole pence cut off, the remainder by the
// import type's tax model, a status without a paid status to compare with.
TEST_F(EdirectoryImportTest, WhereItDepartsFromOsCommerce) {
    struct Case {
        const char* what;
        vqtest::ExportRow row;
        long taxModel;
        double vat;
        std::string totals;
        std::vector<std::string> lines;
    };
    // 10.009 is cut to 10.00: the penny of 13.01 left over goes by the tax model.
    const vqtest::ExportRow cut = {{"ProductPrice", "10.009"}, {"Total", "13.01"}};
    // In the first two cases 10.00 + 3.00 leaves 0.01 of 13.01: model 0 raises the goods to 10.01,
    // model 1 puts it in the tax columns. In the third, 10.00 at 20% splits into 8.33 and 1.67,
    // and the discount takes off 5.00 and 1.00. The goods line ends at 11.67, so the subtotal is
    // 11.67 - 5.00 = 6.67 with tax of 1.67 - 1.00 = 0.67; a further 0.66 of tax goes to postage,
    // and 6.67 + 0.67 + 0.66 gives 8.00. The discount counts as an item, hence 2.
    const Case cases[] = {
        {"the remainder to the goods with tax model 0",
         cut,
         0,
         0,
         "10.01|0.00|3.00|0.00|13.01|0.00|1",
         {"P1|SHIRT-1|Shirt|1|10.01|0.00|0.00|3.00|0.00|10.01|0"}},
        {"the remainder to the VAT with another tax model",
         cut,
         1,
         0,
         "10.00|0.01|3.00|0.00|13.01|0.01|1",
         {"P1|SHIRT-1|Shirt|1|10.00|0.00|0.01|3.00|0.00|10.00|0"}},
        // 5.009 off is 5.00 off, its VAT on top at 20%; the 10.00 price loses its VAT at 20%.
        {"the discount cut to pence",
         {{"Discount", "5.009"}, {"Subtotal", "6.67"}, {"Tax", "1.33"}, {"Shipping", "0"}, {"Total", "8.00"}},
         0,
         20,
         "6.67|0.67|0.00|0.66|8.00|1.33|2",
         {"DSCNT|DSCNT|Discount|1|-5.00|20.00|-1.00|0.00|0.00|-5.00|0",
          "P1|SHIRT-1|Shirt|1|11.67|20.00|1.67|0.00|0.66|11.67|0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case uses order 2001 again, so the rows of the previous case have to go first.
        Exec("delete from TOrder");
        Exec("delete from TOrderLine");
        vqtest::ChannelRunOptions options;
        options.taxModel = c.taxModel;
        options.vatPercentage = c.vat;
        ASSERT_TRUE(Run<CEdirectoryImport>(
                        WriteFile("ed.csv", OsCommerceFile({OsCommerceRow("2001", c.row)}, 35)), options)
                        .ok);
        EXPECT_EQ(OrderRow("2001", kEdirectoryTotals), c.totals);
        EXPECT_EQ(LineRows("2001", kEdirectoryLine), c.lines);
    }
}

TEST_F(EdirectoryImportTest, PendingIsSkippedWhateverTheOsCommerceOptionsSay) {
    OsCommerceSettings settings;
    // Names Pending as the paid status and saves it, so an importer that followed the osCommerce
    // options would let order 2001 through.
    settings.paidStatus = "Pending";
    settings.Save(0);
    vqtest::ChannelRunOptions paidOnly;
    paidOnly.paidOnly = true;
    const vqtest::ChannelRunResult result = Run<CEdirectoryImport>(
        WriteFile("ed.csv", OsCommerceFile({OsCommerceRow("2001", {{"OrderStatus", "Pending"}}),
                                            OsCommerceRow("2002", {{"OrderStatus", "Complete"}})},
                                           35)),
        paidOnly);
    // Skipping an order is not a failure: the run still succeeds and the completed order is
    // stored.
    EXPECT_TRUE(result.ok) << result.Log();
    EXPECT_EQ(StoredOrders(), "2002");
}

} // namespace
