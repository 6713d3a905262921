// Seller Central order reports into a real site database: lines grouped into orders, supplements,
// gift wrap and gift messages, the VAT worked out of the report's amounts or split at the type's
// rate, the fulfilment layout, and the seven values of the options window.
#include "Main/channels/AmazonSCImport.h"

#include "AmazonReportFiles.h"
#include "Common/Settings/RegistryKey.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vqtest::AmazonSCFile;
using vqtest::AmazonSCRow;
using vqtest::ExportRow;

constexpr const char* kScOrder =
    "dSubTotal|dSubTotalTax|dTotalPnP|dTotalPnPTax|dGrandTotal|dTotalTax|nTotalItems";
// dVAT is a rate in per cent while dTax is an amount of money. dPrice is for one unit and dTotal
// for the whole quantity, both without the tax.
constexpr const char* kScLine = "sItemID|sItemTitle|sSKU|nQty|dPrice|dVAT|dTax|dPnP|dPnPTax|dTotal|nShipped";
constexpr const char* kScCustomer =
    "sName|sBuyerID|sEmail|sTel|sAddress1|sAddress2|sAddress3|sAddress4|sCounty|sPostCode|sCountry";

// Each test writes a report to a file, runs the channel over it with Import, and reads the stored
// rows back as text joined by bars. Behaviour is steered in two ways: through the run options
// passed to Import, and through registry values set with Store and StoreText before the run.
class AmazonSCImportTest : public vqtest::ChannelImportTest {
protected:
    vqtest::ChannelRunResult Import(const std::string& text, const vqtest::ChannelRunOptions& o = {}) {
        return Run<CAmazonSCImport>(WriteFile("AmazonOrdersSC.txt", text), o);
    }
    static void Store(const char* name, long value) {
        CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\FNKD", name, value);
    }
    static void StoreText(const char* name, const char* value) {
        CRegistryKey().WriteString(RegKeyOrderProcessing, "\\FNKD", name, value);
    }
    // Cases in a loop reuse the order number S1, and an order already stored is not added a second
    // time, so the tables must be emptied between cases. Products and registry values are left as
    // they are, which is why the loops store their settings afresh for each case.
    void ClearOrders() {
        for (const char* table : {"TOrder", "TOrderLine", "TCustomer", "TCustomValues"})
            Exec(CString("delete from ") + table);
    }
    // Reads one numbered column of the order's custom values, finding the row through the order's
    // nOrderSeq. Literal makes the sales number fit for the SQL text; the column number is joined
    // in as it stands.
    std::string Custom(const std::string& salesNum, int column) {
        return Value(
                   ("select C" + std::to_string(column) +
                    " from TCustomValues where nOrderSeq = (select nOrderSeq from TOrder where sSalesNum = " +
                    Literal(salesNum) + ")")
                       .c_str())
            .GetString();
    }
};

// What the lines of one report give as the order S1 and its lines, in pence worked as the
// channel does.
TEST_F(AmazonSCImportTest, LinesItemsAndAmounts) {
    // The order field is laid out as kScOrder and each entry of lines as kScLine, so a column
    // added to either constant has to be added to all the expected texts too.
    struct Case {
        const char* what;
        std::vector<ExportRow> rows;
        vqtest::ChannelRunOptions options;
        std::string order;
        std::vector<std::string> lines;
    };
    // Three settings of the type: a rate of 20 for the goods alone, the same rate for goods and
    // postage, and postage splitting with no rate on the type. With the last, the rate for the
    // postage has to come from the report's own tax.
    vqtest::ChannelRunOptions vat;
    vat.vatPercentage = 20;
    vqtest::ChannelRunOptions vatAndPostage = vat;
    vatAndPostage.postageVat = true;
    vqtest::ChannelRunOptions postageOnly;
    postageOnly.postageVat = true;
    // The line that an unchanged AmazonSCRow gives: one unit at 10.00 with 2.00 postage. Cases
    // with further rows reuse it to show that the first item was left alone.
    const std::string mug = "I1|Blue Mug|MUG-1|1|10.00|0.00|0.00|2.00|0.00|10.00|0";
    // With tax 5.00 on 30.00 the rate is 16.67 per cent, so postage of 2.00 splits into 1.71 and
    // 0.29. At 20 per cent, 30.00 for three units becomes 25.00 and 5.00; the unit price rounds to
    // 8.33 but the total stays 25.00, not 3 x 8.33 = 24.99. A row with an empty purchase-date is a
    // supplement: its promotions of -1.00 and -0.50 turn 10.00 and 2.00 into 9.00 and 1.50, while
    // its own sku and price are ignored. Gift wrap becomes a line of its own and counts as an
    // item.
    const Case cases[] = {
        {"one item without VAT", {AmazonSCRow("S1", "I1")}, {}, "10.00|0.00|2.00|0.00|12.00|0.00|1", {mug}},
        {"three lines of one order",
         {AmazonSCRow("S1", "I1"),
          AmazonSCRow("S1", "I2",
                      {{"sku", "CUP-2"},
                       {"product-name", "Cup"},
                       {"quantity-purchased", "2"},
                       {"item-price", "7.00"},
                       {"shipping-price", "1.00"}}),
          AmazonSCRow("S1", "I3", {{"sku", "PLATE-3"}, {"product-name", "Plate"}, {"shipping-price", ""}})},
         {},
         "27.00|0.00|3.00|0.00|30.00|0.00|4",
         {mug, "I2|Cup|CUP-2|2|3.50|0.00|0.00|1.00|0.00|7.00|0",
          "I3|Plate|PLATE-3|1|10.00|0.00|0.00|0.00|0.00|10.00|0"}},
        // The report's tax stays as given; the order's rate is the first line's.
        {"tax in the report, no VAT on the type",
         {AmazonSCRow("S1", "I1", {{"item-price", "30.00"}, {"item-tax", "5.00"}})},
         postageOnly,
         "30.00|5.00|1.71|0.29|37.00|5.29|1",
         {"I1|Blue Mug|MUG-1|1|30.00|16.67|5.00|1.71|0.29|30.00|0"}},
        {"tax in the report is not split again at the type's rate",
         {AmazonSCRow("S1", "I1", {{"item-price", "30.00"}, {"item-tax", "5.00"}})},
         vat,
         "30.00|5.00|2.00|0.00|37.00|5.00|1",
         {"I1|Blue Mug|MUG-1|1|30.00|20.00|5.00|2.00|0.00|30.00|0"}},
        {"split at 20 per cent, three units",
         {AmazonSCRow("S1", "I1", {{"item-price", "30.00"}, {"quantity-purchased", "3"}})},
         vat,
         "25.00|5.00|2.00|0.00|32.00|5.00|3",
         {"I1|Blue Mug|MUG-1|3|8.33|20.00|5.00|2.00|0.00|25.00|0"}},
        {"postage VAT split too",
         {AmazonSCRow("S1", "I1", {{"item-price", "12.00"}, {"shipping-price", "6.00"}})},
         vatAndPostage,
         "10.00|2.00|5.00|1.00|18.00|3.00|1",
         {"I1|Blue Mug|MUG-1|1|10.00|20.00|2.00|5.00|1.00|10.00|0"}},
        {"shipping tax in the report is kept",
         {AmazonSCRow("S1", "I1",
                      {{"item-price", "12.00"}, {"shipping-price", "5.00"}, {"shipping-tax", "1.00"}})},
         vatAndPostage,
         "10.00|2.00|5.00|1.00|18.00|3.00|1",
         {"I1|Blue Mug|MUG-1|1|10.00|20.00|2.00|5.00|1.00|10.00|0"}},
        {"a supplement line lowers the item before by its promotions and adds no line",
         {AmazonSCRow("S1", "I1"), AmazonSCRow("S1", "I1",
                                               {{"purchase-date", ""},
                                                {"item-promotion-discount", "-1.00"},
                                                {"item-promotion-id", "P1"},
                                                {"ship-promotion-discount", "-0.50"},
                                                {"sku", "OTHER"},
                                                {"item-price", "99.00"}})},
         {},
         "9.00|0.00|1.50|0.00|10.50|0.00|1",
         {"I1|Blue Mug|MUG-1|1|9.00|0.00|0.00|1.50|0.00|9.00|0"}},
        {"a supplement belongs to the item just before it",
         {AmazonSCRow("S1", "I1"), AmazonSCRow("S1", "I2", {{"sku", "CUP-2"}, {"product-name", "Cup"}}),
          AmazonSCRow("S1", "I2", {{"purchase-date", ""}, {"item-promotion-discount", "-3.00"}})},
         {},
         "17.00|0.00|4.00|0.00|21.00|0.00|2",
         {mug, "I2|Cup|CUP-2|1|7.00|0.00|0.00|2.00|0.00|7.00|0"}},
        {"an item's own promotion is not replaced by a supplement's",
         {AmazonSCRow("S1", "I1", {{"item-promotion-discount", "-2.00"}}),
          AmazonSCRow("S1", "I1", {{"purchase-date", ""}, {"item-promotion-discount", "-1.00"}})},
         {},
         "8.00|0.00|2.00|0.00|10.00|0.00|1",
         {"I1|Blue Mug|MUG-1|1|8.00|0.00|0.00|2.00|0.00|8.00|0"}},
        {"a supplement as an order's first line gives it no item",
         {AmazonSCRow("S1", "I1", {{"purchase-date", ""}, {"item-promotion-discount", "-1.00"}}),
          AmazonSCRow("S1", "I2", {{"sku", "CUP-2"}, {"product-name", "Cup"}})},
         {},
         "10.00|0.00|2.00|0.00|12.00|0.00|1",
         {"I2|Cup|CUP-2|1|10.00|0.00|0.00|2.00|0.00|10.00|0"}},
        // Neither moves the items that follow out of line.
        {"a line without an order-item-id gives no item",
         {AmazonSCRow("S1", "", {{"sku", "NONE"}}), AmazonSCRow("S1", "I1"),
          AmazonSCRow("S1", "", {{"purchase-date", ""}, {"item-promotion-discount", "-1.00"}}),
          AmazonSCRow("S1", "I2", {{"sku", "CUP-2"}, {"product-name", "Cup"}})},
         {},
         "20.00|0.00|4.00|0.00|24.00|0.00|2",
         {mug, "I2|Cup|CUP-2|1|10.00|0.00|0.00|2.00|0.00|10.00|0"}},
        {"shipping added into the item",
         {AmazonSCRow("S1", "I1", {{"shipping-tax", "0.40"}})},
         {},
         "12.00|0.40|0.00|0.00|12.40|0.40|1",
         {"I1|Blue Mug|MUG-1|1|12.00|0.00|0.40|0.00|0.00|12.00|0"}},
        {"a quantity of 0 never divides",
         {AmazonSCRow("S1", "I1", {{"quantity-purchased", "0"}})},
         {},
         "10.00|0.00|2.00|0.00|12.00|0.00|0",
         {"I1|Blue Mug|MUG-1|0|10.00|0.00|0.00|2.00|0.00|10.00|0"}},
        {"gift wrap without VAT",
         {AmazonSCRow("S1", "I1", {{"gift-wrap-price", "2.50"}, {"gift-wrap-type", "Red Paper"}})},
         {},
         "12.50|0.00|2.00|0.00|14.50|0.00|2",
         {mug, "I1-GW|Gift Wrap : [Red Paper] for MUG-1|MUG-1-GW|1|2.50|0.00|0.00|0.00|0.00|2.50|0"}},
        {"gift wrap split at 20 per cent",
         {AmazonSCRow(
             "S1", "I1",
             {{"item-price", "12.00"}, {"gift-wrap-price", "2.50"}, {"gift-wrap-type", "Red Paper"}})},
         vat,
         "12.08|2.42|2.00|0.00|16.50|2.42|2",
         {"I1|Blue Mug|MUG-1|1|10.00|20.00|2.00|2.00|0.00|10.00|0",
          "I1-GW|Gift Wrap : [Red Paper] for MUG-1|MUG-1-GW|1|2.08|20.00|0.42|0.00|0.00|2.08|0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearOrders();
        // The setting is switched on by comparing the case's description, so the text here and the
        // one in the table must be changed together. Every other case stores 0, which also clears
        // the value left by the one before.
        Store("AmazonSCAddInShipping", std::string(c.what) == "shipping added into the item" ? 1 : 0);
        const vqtest::ChannelRunResult result = Import(AmazonSCFile(c.rows), c.options);
        EXPECT_TRUE(result.ok) << result.Log();
        // The count is of orders, not of report rows: three rows of S1 still give 1.
        EXPECT_EQ(result.count, 1);
        EXPECT_EQ(OrderRow("S1", kScOrder), c.order);
        EXPECT_EQ(LineRows("S1", kScLine), c.lines);
        // Supplements, gift wrap and rows without an item id must not open an order of their own.
        EXPECT_EQ(CountOf("TOrder"), "1");
    }
}

// The product's own rate splits the item; the order's rate splits the postage.
TEST_F(AmazonSCImportTest, ProductRateSplitsTheItemAndTheOrderRateThePostage) {
    // The product is found by the sku of the report's row, and the two tables are tied together by
    // nID 7. The rate of 5.0 sits in TProductMinor.
    Exec("insert into TProductMain (nID, sSKU) values (7, 'BOOK-5')");
    Exec("insert into TProductMinor (nSubID, nID, nSellingPlatform, sTitle, dPrice, dVATRate) "
         "values (70, 7, 0, 'Book', 21.0, 5.0)");
    vqtest::ChannelRunOptions o;
    o.vatPercentage = 20;
    o.postageVat = true;
    // Turns on the use of the product's own rate; the 20 above remains the order's rate.
    o.productVat = true;
    const auto result = Import(AmazonSCFile({AmazonSCRow("S1", "I1",
                                                         {{"sku", "BOOK-5"},
                                                          {"product-name", "Book"},
                                                          {"item-price", "21.00"},
                                                          {"shipping-price", "6.00"},
                                                          {"gift-wrap-price", "1.20"},
                                                          {"gift-wrap-type", "Blue"}})}),
                               o);
    EXPECT_TRUE(result.ok) << result.Log();
    // The book is split at 5 per cent, 21.00 / 1.05 = 20.00 with 1.00 tax. Its postage goes at the
    // order's 20 per cent, 6.00 into 5.00 and 1.00, and so does the gift wrap, 1.20 into 1.00 and
    // 0.20, although it belongs to a product with a lower rate.
    EXPECT_EQ(LineRows("S1", kScLine),
              (std::vector<std::string>{
                  "I1|Book|BOOK-5|1|20.00|5.00|1.00|5.00|1.00|20.00|0",
                  "I1-GW|Gift Wrap : [Blue] for BOOK-5|BOOK-5-GW|1|1.00|20.00|0.20|0.00|0.00|1.00|0"}));
    // Goods 20.00 + 1.00 and their tax 1.00 + 0.20, then the postage of 5.00 and 1.00, come to
    // 28.20. That equals the report's 21.00 + 6.00 + 1.20, so splitting moves money between
    // columns without changing what was paid.
    EXPECT_EQ(OrderRow("S1", kScOrder), "21.00|1.20|5.00|1.00|28.20|2.20|2");
}

// Whether the VAT is split is judged on the delivery address: its town, county and country.
TEST_F(AmazonSCImportTest, VatSplitJudgedOnTheDeliveryAddress) {
    // The first three settings go to the registry: whether the country list applies, the list
    // itself, and whether the location list applies. The split field is the expected outcome.
    struct Case {
        const char* what;
        long splitVat;
        const char* countries;
        long noSplit;
        ExportRow changes;
        bool split;
    };
    // The two lists work in opposite directions. With the country list on, a country has to be
    // named for the VAT to be split; with the location list on, a town or county named there stops
    // the split. The default country list covers the United Kingdom but not the US, and a stored
    // list of names replaces it, so "France,Germany" leaves a UK order unsplit.
    const Case cases[] = {
        {"no settings", 0, nullptr, 0, {}, true},
        {"a listed country", 1, nullptr, 0, {}, true},
        {"a country not listed", 1, nullptr, 0, {{"ship-country", "US"}}, false},
        // The list of codes of an older version reads as the default list of names.
        {"a stored list of codes", 1, "BE,BG,CZ,DK,DE", 0, {}, true},
        {"a list of names without the UK", 1, "France,Germany", 0, {}, false},
        {"a county on the location list", 0, nullptr, 1, {{"ship-state", "Jersey"}}, false},
        {"a town on the location list", 0, nullptr, 1, {{"ship-city", "Alderney"}}, false},
        {"address line 3 is not looked at", 0, nullptr, 1, {{"ship-address-3", "Guernsey"}}, true},
        {"the invoice address is not looked at",
         0,
         nullptr,
         1,
         {{"bill-address-1", "1 Rue"}, {"bill-state", "Jersey"}},
         true},
        {"the location list off", 0, nullptr, 0, {{"ship-state", "Jersey"}}, true},
    };
    vqtest::ChannelRunOptions o;
    o.vatPercentage = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearOrders();
        Store("AmazonSCSplitVAT", c.splitVat);
        // Stored for every case, so that a list written by one case does not carry over to the
        // next.
        StoreText("AmazonSCSplitCountryCodes", c.countries ? c.countries : "");
        Store("AmazonSCNoSplitVAT", c.noSplit);
        ExportRow changes = c.changes;
        // Set after the case's own changes, on a copy because the table is const. The round price
        // makes the two outcomes easy to tell apart: 12.00 / 1.2 = 10.00 with 2.00 tax.
        changes["item-price"] = "12.00";
        const auto result = Import(AmazonSCFile({AmazonSCRow("S1", "I1", changes)}), o);
        EXPECT_TRUE(result.ok) << result.Log();
        // An unsplit line keeps the full 12.00 with no tax, yet dVAT still holds the type's rate
        // of 20.00. The rate column therefore says nothing about whether the split took place;
        // dTax does.
        EXPECT_EQ(LineRows("S1", "dTotal|dTax|dVAT"),
                  std::vector<std::string>{c.split ? "10.00|2.00|20.00" : "12.00|0.00|20.00"});
    }
}

// Each item's gift message goes to the next custom value column from AmazonSCCustomNum on, the
// column stopping at C50, where the last message stays.
TEST_F(AmazonSCImportTest, GiftMessagesFillCustomValueColumns) {
    // Builds rows I1, I2 and so on for the one order S1, with a message on the items whose numbers
    // are listed. The apostrophe in the message also checks that it survives being written to the
    // database.
    auto items = [](int count, const std::vector<int>& withMessage) {
        std::vector<ExportRow> rows;
        for (int i = 1; i <= count; ++i) {
            ExportRow changes = {{"sku", "SKU-" + std::to_string(i)}};
            for (int m : withMessage)
                if (m == i)
                    changes["gift-message-text"] = "Happy birthday " + std::to_string(i) + " from Jo's";
            rows.push_back(AmazonSCRow("S1", "I" + std::to_string(i), changes));
        }
        return rows;
    };
    struct Case {
        const char* what;
        long first;
        std::vector<ExportRow> rows;
        std::vector<std::pair<int, std::string>> columns;
    };
    // From C49 the first message goes to C49 and the second to C50. The column then moves no
    // further, so messages 3, 4 and 5 each replace the one before and the fifth remains. In the
    // second case item 2 has no message but still uses up C2, which puts the third item's text in
    // C3.
    const Case cases[] = {
        {"five messages from C49",
         49,
         items(5, {1, 2, 3, 4, 5}),
         {{48, ""}, {49, "Happy birthday 1 from Jo's"}, {50, "Happy birthday 5 from Jo's"}}},
        {"an item without a message still moves the column",
         1,
         items(3, {1, 3}),
         {{1, "Happy birthday 1 from Jo's"}, {2, ""}, {3, "Happy birthday 3 from Jo's"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearOrders();
        Store("AmazonSCCustomNum", c.first);
        const auto result = Import(AmazonSCFile(c.rows));
        EXPECT_TRUE(result.ok) << result.Log();
        // However many messages an order has, they share a single row of custom values.
        EXPECT_EQ(CountOf("TCustomValues"), "1");
        for (const auto& [column, text] : c.columns)
            EXPECT_EQ(Custom("S1", column), text) << "C" << column;
    }

    // A message is cut to 250 characters; a column the table does not have stores nothing.
    ClearOrders();
    Store("AmazonSCCustomNum", 2);
    const std::string longMessage(300, 'x');
    Import(AmazonSCFile({AmazonSCRow("S1", "I1", {{"gift-message-text", longMessage}})}));
    EXPECT_EQ(Custom("S1", 2), std::string(250, 'x'));
    ClearOrders();
    // The stop at C50 applies to moving on from one item to the next. A first column of 51 is not
    // brought back to 50, so the message has nowhere to go.
    Store("AmazonSCCustomNum", 51);
    const auto result = Import(AmazonSCFile({AmazonSCRow("S1", "I1", {{"gift-message-text", "Hi"}})}));
    // The message is lost but the order is not: no custom values row is written, the order is
    // stored as usual, and the log gives both the column and the text that was dropped.
    EXPECT_EQ(CountOf("TCustomValues"), "0");
    EXPECT_EQ(CountOf("TOrder"), "1");
    EXPECT_NE(result.Log().find("Custom value column C51 does not exist: Hi not stored"), std::string::npos)
        << result.Log();
}

// Customers: the invoice customer at the billing address, or at the delivery address when the
// report has none; the town copied into an empty address line 3 unless the setting is off.
TEST_F(AmazonSCImportTest, InvoiceAndDeliveryCustomers) {
    struct Case {
        const char* what;
        long defaultLine3;
        ExportRow changes;
        std::string invoice;
        std::string delivery;
    };
    // Changes the buyer's name as well as the address, since the invoice customer is named after
    // the buyer and the delivery customer after the recipient. The apostrophe in the name has to
    // come back unchanged.
    const ExportRow billing = {{"bill-address-1", "9 Bank St"},  {"bill-address-2", "Old Town"},
                               {"bill-city", "Dover"},           {"bill-state", "Kent"},
                               {"bill-postal-code", "CT16 1AA"}, {"bill-country", "FR"},
                               {"buyer-name", "Bob O'Hara"}};
    const Case cases[] = {
        {"no billing address",
         1,
         {},
         "Ann Smith|ann@marketplace.amazon.co.uk|ann@marketplace.amazon.co.uk|01227 000000|1 High "
         "St|Northgate|"
         "Canterbury|Canterbury|Kent|CT1 1AB|United Kingdom",
         "Ann Smith|ann@marketplace.amazon.co.uk|ann@marketplace.amazon.co.uk|01227 111111|1 High "
         "St|Northgate|"
         "Canterbury|Canterbury|Kent|CT1 1AB|United Kingdom"},
        {"a billing address", 1, billing,
         "Bob O'Hara|ann@marketplace.amazon.co.uk|ann@marketplace.amazon.co.uk|01227 000000|9 Bank St|Old "
         "Town|"
         "Dover|Dover|Kent|CT16 1AA|France",
         "Ann Smith|ann@marketplace.amazon.co.uk|ann@marketplace.amazon.co.uk|01227 111111|1 High "
         "St|Northgate|"
         "Canterbury|Canterbury|Kent|CT1 1AB|United Kingdom"},
        {"address line 3 given, default off",
         0,
         {{"ship-address-3", "Hales Place"}},
         "Ann Smith|ann@marketplace.amazon.co.uk|ann@marketplace.amazon.co.uk|01227 000000|1 High "
         "St|Northgate|"
         "Hales Place|Canterbury|Kent|CT1 1AB|United Kingdom",
         "Ann Smith|ann@marketplace.amazon.co.uk|ann@marketplace.amazon.co.uk|01227 111111|1 High "
         "St|Northgate|"
         "Hales Place|Canterbury|Kent|CT1 1AB|United Kingdom"},
        {"default off",
         0,
         {},
         "Ann Smith|ann@marketplace.amazon.co.uk|ann@marketplace.amazon.co.uk|01227 000000|1 High "
         "St|Northgate||"
         "Canterbury|Kent|CT1 1AB|United Kingdom",
         "Ann Smith|ann@marketplace.amazon.co.uk|ann@marketplace.amazon.co.uk|01227 111111|1 High "
         "St|Northgate||"
         "Canterbury|Kent|CT1 1AB|United Kingdom"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearOrders();
        Store("AmazonDefaultAddressLine3", c.defaultLine3);
        Import(AmazonSCFile({AmazonSCRow("S1", "I1", c.changes)}));
        // The second argument picks the customer: 0 for the invoice, 1 for the delivery.
        EXPECT_EQ(CustomerRow("S1", 0, kScCustomer), c.invoice);
        EXPECT_EQ(CustomerRow("S1", 1, kScCustomer), c.delivery);
    }
}

// The order's own columns in the ordinary layout: dates, channel text, currency, service level.
TEST_F(AmazonSCImportTest, OrderColumns) {
    // The sales number, transaction, order and invoice number are all expected to be the report's
    // order id, so S1 appears four times in the result.
    const char* columns =
        "sSalesSource|sSalesNum|sTransactionID|sOrderID|sInvoiceNumber|sPaymentMethod|sOrderDate|"
        "sCheckoutDate|sPaymentDate|sInvoiceDate|sDispatchDate|sListedOn|sPostalService|sCurrency|"
        "nPaymentStatus|nShippedStatus|sShippingInstructions|dInsurance|nFees";
    struct Case {
        const char* what;
        ExportRow changes;
        std::string listedOn;
        std::string currency;
    };
    const Case cases[] = {
        {"the sales channel names the site",
         {{"sales-channel", "Amazon.de"}, {"currency", "EUR"}},
         "amazon.de",
         "\xE2\x82\xAC"},
        {"no sales channel: the buyer's address",
         {{"sales-channel", ""}, {"buyer-email", "x@Marketplace.Amazon.FR"}},
         "amazon.fr",
         "\xC2\xA3"},
        {"neither names Amazon",
         {{"sales-channel", ""}, {"buyer-email", "x@example.com"}, {"currency", "USD"}},
         "amazon.co.uk",
         "$"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearOrders();
        Import(AmazonSCFile({AmazonSCRow("S1", "I1", c.changes)}));
        // The checkout, payment and invoice dates are the same moment, later than the order date
        // and earlier than the dispatch date. An order in this layout is stored as not yet
        // shipped, with nShippedStatus at 0.
        EXPECT_EQ(
            OrderRow("S1", columns),
            "Amazon Seller Central|S1|S1|S1|S1|Amazon|2026/01/05 10:00|2026/01/06 11:30|2026/01/06 11:30|"
            "2026/01/06 11:30|2026/01/08 09:00|" +
                c.listedOn + "|Standard|" + c.currency + "|10|0|Leave at the door|0.00|0.0");
    }
}

// The fulfilment layout: shipped quantities, the merchant's order number, orders marked shipped,
// and with the paid-only flag only completed orders (or paid ones without a status).
TEST_F(AmazonSCImportTest, FulfilmentLayout) {
    // Builds a row for the fulfilment layout. The item id is left empty so that the fallbacks for
    // it are exercised, and the caller's changes are laid over the defaults last, so a test can
    // blank a default or supply an order-item-id.
    auto row = [](const std::string& order, const std::string& merchant, const ExportRow& changes) {
        ExportRow r = AmazonSCRow(order, "",
                                  {{"quantity-purchased", ""},
                                   {"quantity-shipped", "2"},
                                   {"fulfillment-channel", "AFN"},
                                   {"amazon-order-id", order},
                                   {"merchant-order-id", merchant},
                                   {"order-status", "Completed"},
                                   {"amazon-order-item-id", "AI-" + order}});
        for (const auto& [column, value] : changes)
            r[column] = value;
        // Fields left empty are taken out of the row altogether. The iterator returned by erase
        // already points to the next field, so it is advanced by hand just when a field is kept.
        for (auto it = r.begin(); it != r.end();)
            it = it->second.empty() ? r.erase(it) : std::next(it);
        return r;
    };
    // A1 is completed, A2 is shipped with no payment date, A3 has no status but keeps its payment
    // date, and A4 is pending with two rows that share one merchant number. Together they cover
    // each way through the paid-only choice.
    const std::string file = AmazonSCFile(
        {row("A1", "M-1", {}), row("A2", "", {{"order-status", "Shipped"}, {"payments-date", ""}}),
         row("A3", "", {{"order-status", ""}}), row("A4", "M-4", {{"order-status", "Pending"}}),
         row("A4", "M-4", {{"order-item-id", "I2"}, {"sku", "CUP-2"}, {"gift-wrap-price", "1.00"}})},
        vqtest::AmazonSCFulfilmentColumns());
    for (bool paidOnly : {false, true}) {
        SCOPED_TRACE(paidOnly ? "paid only" : "every order");
        ClearOrders();
        vqtest::ChannelRunOptions o;
        o.paidOnly = paidOnly;
        o.verbose = true;
        const auto result = Import(file, o);
        EXPECT_TRUE(result.ok) << result.Log();
        // An order is stored under the merchant's number when there is one and under Amazon's
        // otherwise, hence M-1 but A3. With the flag on, A2 and M-4 drop out because their status
        // is not Completed, while A3 passes on its payment date.
        EXPECT_EQ(StoredOrders(), paidOnly ? "M-1,A3" : "M-1,A2,A3,M-4");
        // The payment and dispatch dates repeat the order date here, unlike in the ordinary
        // layout. The site name keeps its capitals and has the fulfilment channel added, and the
        // order is already marked as shipped.
        EXPECT_EQ(OrderRow("M-1",
                           "sTransactionID|sOrderDate|sPaymentDate|sDispatchDate|sListedOn|nShippedStatus|"
                           "nTotalItems|dSubTotal"),
                  "M-1|2026/01/05 10:00|2026/01/05 10:00|2026/01/05 10:00|Amazon.co.uk-AFN|1|2|10.00");
        // Without an item id the line takes the merchant's order number, or the Amazon item id.
        EXPECT_EQ(LineRows("M-1", "sItemID|nQty|nShipped|dPrice"), std::vector<std::string>{"M-1|2|2|5.00"});
        // This order has no merchant number, so the line falls back to the amazon-order-item-id.
        EXPECT_EQ(LineRows("A3", "sItemID|nQty|nShipped"), std::vector<std::string>{"AI-A3|2|2"});
        if (!paidOnly) {
            // The first row takes the merchant's number as its item id, and the second has an id
            // of its own. The wrap line is one unit whatever the item's quantity, and it counts as
            // shipped as well.
            EXPECT_EQ(LineRows("M-4", "sItemID|sSKU|nQty|nShipped"),
                      (std::vector<std::string>{"M-4|MUG-1|2|2", "I2|CUP-2|2|2", "I2-GW|CUP-2-GW|1|1"}));
        } else {
            long ignored = 0;
            for (const std::string& line : result.log)
                ignored += line.find("Order ignored, no payment received") != std::string::npos;
            // One message for A2 and one for A4: an order is reported once even when it has
            // several rows.
            EXPECT_EQ(ignored, 2);
        }
    }
}

// The report as the retrieval saves it: a byte-order mark, a header only, several reports joined.
TEST_F(AmazonSCImportTest, ReportFilesAsDownloaded) {
    const std::string bom = "\xEF\xBB\xBF";
    // S2 ends this report and begins the next one, so joining them repeats an order across the
    // seam.
    const std::string a = AmazonSCFile({AmazonSCRow("S1", "I1"), AmazonSCRow("S2", "I1")});
    const std::string b = AmazonSCFile({AmazonSCRow("S2", "I1"), AmazonSCRow("S3", "I1")});
    // The whole field is the expected result of the run, false where an order had to be refused;
    // lines is the number of rows in TOrderLine.
    struct Case {
        const char* what;
        std::string text;
        std::string orders;
        int lines;
        std::string log;
        bool whole = true;
    };
    // Joining a and b gives four data rows but three order lines, because the repeated S2 adds
    // nothing. When S1's rows are parted by S2, neither of its rows is stored, S2 still goes in,
    // and the run as a whole counts as failed.
    const Case cases[] = {
        {"a byte-order mark before the header", bom + a, "S1,S2", 2,
         "2 items successfully processed. 0 lines removed"},
        {"the header only", AmazonSCFile({}), "", 0, "0 items successfully processed. 0 lines removed"},
        // The second report's first order was the first one's last: it is there already.
        {"two reports joined", bom + a + bom + b, "S1,S2,S3", 3,
         "3 items successfully processed. 0 lines removed"},
        // Lines of one order apart: it is refused rather than stored without its later lines.
        {"an order's lines apart",
         AmazonSCFile({AmazonSCRow("S1", "I1"), AmazonSCRow("S2", "I1"), AmazonSCRow("S1", "I3")}), "S2", 1,
         "Order S1 not imported - its rows are not together in the file", false},
        {"two reports joined without marks", a + b, "S1,S2,S3", 3,
         "3 items successfully processed. 0 lines removed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearOrders();
        const auto result = Import(c.text);
        EXPECT_EQ(result.ok, c.whole) << result.Log();
        EXPECT_EQ(StoredOrders(), c.orders);
        EXPECT_EQ(CountOf("TOrderLine"), std::to_string(c.lines));
        EXPECT_NE(result.Log().find(c.log), std::string::npos) << result.Log();
        // A header from the middle of a joined file, if read as data, would show up as an order
        // whose number contains order-id.
        EXPECT_EQ(CountOf("TOrder", "sSalesNum like '%order-id%'"), "0");
    }
}

// A name with an apostrophe is stored with one, in the customer, the order and the line.
TEST_F(AmazonSCImportTest, ApostrophesStoredOnce) {
    // The apostrophe is in the order number too, so looking the order up again is tested along
    // with storing it. Text escaped twice on its way to the database would come back with two
    // apostrophes.
    Import(AmazonSCFile({AmazonSCRow("O'1", "I1",
                                     {{"buyer-name", "Ann O'Neil"},
                                      {"recipient-name", "Ann O'Neil"},
                                      {"product-name", "Baker's Mug"},
                                      {"ship-address-1", "1 King's Rd"}})}));
    EXPECT_EQ(CustomerRow("O'1", 0, "sName|sAddress1"), "Ann O'Neil|1 King's Rd");
    EXPECT_EQ(CustomerRow("O'1", 1, "sName"), "Ann O'Neil");
    EXPECT_EQ(LineRows("O'1", "sItemTitle"), std::vector<std::string>{"Baker's Mug"});
}

// Reports quote nothing: an inch mark in a name is a character of the name, and the lines after it
// are read as they stand.
TEST_F(AmazonSCImportTest, AnInchMarkInANameIsPartOfIt) {
    std::string text = AmazonSCFile({AmazonSCRow("S1", "I1", {{"product-name", "Record 12INCH Vinyl"}}),
                                     AmazonSCRow("S2", "I1", {{"product-name", "Poster INCHBig"}})});
    // The marker is exchanged for the quote after the report text has been built, so the character
    // reaches the import exactly as placed here. Each pass removes one marker and adds none, so
    // the loop comes to an end.
    for (size_t at; (at = text.find("INCH")) != std::string::npos;)
        text.replace(at, 4, "\"");
    const auto result = Import(text);
    EXPECT_TRUE(result.ok) << result.Log();
    EXPECT_EQ(LineRows("S1", "sItemTitle"), std::vector<std::string>{"Record 12\" Vinyl"});
    // A reader that took the lone quote in S1 as the start of a quoted field would run on past the
    // line end and swallow this row. The second name has its quote at the start of a word, where
    // such a mistake is also likely.
    EXPECT_EQ(LineRows("S2", "sItemTitle"), std::vector<std::string>{"Poster \"Big"});
}

// The seven values are read per import type once the options were saved for one.
TEST_F(AmazonSCImportTest, SettingsReadPerImportType) {
    Store("AmazonSCCustomNum", 4);
    // The same setting with the import type's number added to its name. The two values differ so
    // that the column holding the message shows which name was read.
    Store("AmazonSCCustomNum3", 9);
    const std::string file = AmazonSCFile({AmazonSCRow("S1", "I1", {{"gift-message-text", "Hi"}})});
    vqtest::ChannelRunOptions three;
    three.settingsNumber = 3;
    Import(file, three);
    EXPECT_EQ(Custom("S1", 4), "Hi") << "the unnumbered names until the options are saved";
    ClearOrders();
    // This flag makes the import read the numbered names. The same file and options now put the
    // message in C9 instead of C4.
    Store("SettingsUpgraded2", 1);
    Import(file, three);
    EXPECT_EQ(Custom("S1", 9), "Hi");
    // The unnumbered value is still in the registry but must no longer have any effect on this
    // type.
    EXPECT_EQ(Custom("S1", 4), "");
}

// An order of more items than the frame's item area held imports whole; the log of a plain import.
TEST_F(AmazonSCImportTest, ALargeOrderAndTheLog) {
    std::vector<ExportRow> rows;
    for (int i = 1; i <= 60; ++i)
        rows.push_back(AmazonSCRow("S1", "I" + std::to_string(i), {{"sku", "SKU-" + std::to_string(i)}}));
    const auto result = Import(AmazonSCFile(rows));
    EXPECT_TRUE(result.ok);
    // Sixty items at 10.00 and sixty postages of 2.00: 600.00 + 120.00 = 720.00.
    EXPECT_EQ(OrderRow("S1", kScOrder), "600.00|0.00|120.00|0.00|720.00|0.00|60");
    const std::vector<std::string> lines = LineRows("S1", "sItemID|sSKU");
    ASSERT_EQ(lines.size(), 60u);
    // The last line read back must be the last row of the report, so an order cut short fails here
    // as well as in the count.
    EXPECT_EQ(lines.back(), "I60|SKU-60");
    // The whole log is compared, so a line added, dropped or reworded anywhere in a plain import
    // fails this test. The closing figure counts orders: sixty rows of S1 are reported as 1.
    EXPECT_EQ(result.log,
              (vqtest::LogLines{"Processing <tmp>/AmazonOrdersSC.txt...", "     Removing blank lines",
                                "          0 blank lines removed", "     Find file format",
                                "          104 fields per item found (Amazon Seller Central format)",
                                "     Checking each line conforms to format found",
                                "          Order added for: Ann Smith",
                                "     1 items successfully processed. 0 lines removed"}));
}

} // namespace
