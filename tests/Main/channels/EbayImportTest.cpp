/*
 * Runs small eBay sales-record files through CEbayImport and compares what lands in the database
 * and the log with fixed expectations. A test describes rows as column-to-value maps, File or
 * SalesFileOf turns them into delimited text, and Import empties the order tables, writes the text
 * to disk and runs the importer on it. The results are read back as pipe-joined strings, so an
 * expected string must follow the column list passed with it. Options travel with a single run,
 * while settings are written to the registry beforehand and stay there for later imports. Tests
 * that change unnumbered settings therefore save default ones once their imports are done.
 */
#include "Main/channels/EbayImport.h"

#include "ChannelImportFixture.h"
#include "Common/Settings/RegistryKey.h"
#include "Platform/Afx/CodePage.h"
#include "support/AfxText.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using vqtest::kEuro;
using vqtest::kPound;

// Column list for OrderRow; the expected order strings follow it position by position. In
// "5.00|0.00|1.00|0.00|0.00|6.00|0.00|10|0|1|" plus the sign, 5.00 is the goods, 1.00 the postage,
// 6.00 the grand total, 10 the payment status of a paid order and 1 the number of pieces. Moving
// or adding a name here means editing the strings in nearly all the tests below.
constexpr const char* kEbayOrder =
    "dSubTotal|dSubTotalTax|dTotalPnP|dTotalPnPTax|dInsurance|dGrandTotal|dTotalTax|nPaymentStatus|"
    "nShippedStatus|nTotalItems|sCurrency";
// Column list for LineRows. dPrice is for one piece and without tax, dVAT is the rate and dTax the
// amount, and dTotal leaves out postage: a mug sold for 12.00 with 20% included gives price 10.00,
// rate 20.00, tax 2.00 and total 10.00.
constexpr const char* kEbayLine = "sItemID|sItemTitle|sSKU|nQty|dPrice|dVAT|dTax|dPnP|dTotal|nShipped";

// The sales-record header's names, as EbayOrders.csv and the UK site write them.
const std::vector<std::string> kEbayColumns = {"Sales Record Number",
                                               "User Id",
                                               "Buyer Full name",
                                               "Buyer Phone Number",
                                               "Buyer Email",
                                               "Buyer Address 1",
                                               "Buyer Address 2",
                                               "Buyer Town/City",
                                               "Buyer County",
                                               "Buyer Postcode",
                                               "Buyer Country",
                                               "Item Number",
                                               "Item Title",
                                               "Custom Label",
                                               "Quantity",
                                               "Sale Price",
                                               "Included VAT Rate",
                                               "Postage and Packaging",
                                               "Insurance",
                                               "Total Price",
                                               "Payment Method",
                                               "Sale Date",
                                               "Checkout Date",
                                               "Paid on Date",
                                               "Dispatch Date",
                                               "Invoice date",
                                               "Invoice number",
                                               "Feedback left",
                                               "Feedback received",
                                               "Notes to yourself",
                                               "Listed On",
                                               "Sold On",
                                               "PayPal Transaction ID",
                                               "Postage Service",
                                               "Transaction ID",
                                               "Order ID",
                                               "Private Notes",
                                               "Variation Details",
                                               "Product Reference ID",
                                               "Dummy"};

// A paid UK line of one mug at 5.00 with 1.00 postage; changes override ("" empties one).
vqtest::ExportRow EbayExportLine(const std::string& record, const vqtest::ExportRow& changes = {}) {
    // The amounts agree with one another: 5.00 goods + 1.00 postage + 0.00 insurance = 6.00 total.
    // A case that changes the price or quantity of a single-line order has to change the total as
    // well, unless the mismatch is what it tests. Rows of the same record also share a transaction
    // id, such as T101, unless changed.
    vqtest::ExportRow row = {{"Sales Record Number", record},
                             {"User Id", "mugfan"},
                             {"Buyer Full name", "Ann Smith"},
                             {"Buyer Email", "ann@example.com"},
                             {"Buyer Address 1", "1 High St"},
                             {"Buyer Town/City", "Canterbury"},
                             {"Buyer County", "Kent"},
                             {"Buyer Postcode", "CT1 1AB"},
                             {"Buyer Country", "United Kingdom"},
                             {"Item Number", "1111"},
                             {"Item Title", "Mug"},
                             {"Custom Label", "MUG-1"},
                             {"Quantity", "1"},
                             {"Sale Price", std::string(kPound) + "5.00"},
                             {"Postage and Packaging", std::string(kPound) + "1.00"},
                             {"Insurance", std::string(kPound) + "0.00"},
                             {"Total Price", std::string(kPound) + "6.00"},
                             {"Payment Method", "PayPal"},
                             {"Sale Date", "05-Mar-12"},
                             {"Paid on Date", "06-Mar-12"},
                             {"Listed On", "eBay"},
                             {"Transaction ID", "T" + record}};
    // Indexing inserts a column that the defaults lack, so a case can also add fields such as
    // "Dispatch Date" or "Included VAT Rate".
    for (const auto& [column, value] : changes)
        row[column] = value;
    // erase returns the iterator after the removed entry, so the loop steps forward itself only
    // when it keeps one. Advancing after an erase as well would skip an entry or run past the end.
    for (auto it = row.begin(); it != row.end();)
        it = it->second.empty() ? row.erase(it) : std::next(it);
    // The row holds no empty values by now; a column emptied by a change is absent from the map
    // altogether.
    return row;
}

// The text in after is appended as it stands, behind the last row, so the caller supplies its own
// line breaks. The eBay trailer is added this way because it does not have the columns of a
// record.
std::string File(const std::vector<vqtest::ExportRow>& rows, const std::string& after = "") {
    return vqtest::DelimitedText(kEbayColumns, rows, ',') + after;
}

// Adds to the shared channel fixture what the eBay tests need: writing registry settings,
// importing into emptied tables and reading custom value columns.
class EbayImportTest : public vqtest::ChannelImportTest {
protected:
    // Writes straight to the registry under the unnumbered name, which is what an import with
    // default options reads. The value outlasts the import, so it has to be overwritten before a
    // later import that should not see it.
    void Setting(const char* name, long value) {
        CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\FNKD", name, value);
    }
    void Setting(const char* name, const char* value) {
        CRegistryKey().WriteString(RegKeyOrderProcessing, "\\FNKD", name, value);
    }
    // The deletes let the cases of a loop reuse the same record number, and make StoredOrders and
    // the row counts speak of this file alone. Settings are not reset here: whatever was written
    // to the registry before the call applies to this run. The import's own result is returned
    // unchecked, since some tests expect it to fail.
    vqtest::ChannelRunResult Import(const std::string& text, const vqtest::ChannelRunOptions& o = {}) {
        Exec("delete from TOrder");
        Exec("delete from TOrderLine");
        Exec("delete from TCustomValues");
        return Run<CEbayImport>(WriteFile("sales.csv", text), o);
    }
    // Finds the order by its stored number and reads column C<column> of its custom values row.
    // With EbayAddUserID on, the stored number carries a suffix, so the caller must pass the whole
    // key. The column number goes into the SQL as it is and must name a column that exists.
    std::string CustomValue(const std::string& salesNum, int column) {
        return Value(
                   ("select C" + std::to_string(column) +
                    " from TCustomValues where nOrderSeq = (select nOrderSeq from TOrder where sSalesNum = " +
                    Literal(salesNum) + ")")
                       .c_str())
            .GetString();
    }
};

// One record of one line; what its columns, the settings and the VAT make of the order and line.
TEST_F(EbayImportTest, OneLineRecords) {
    // The changes are laid over the default paid mug, so an empty map means that row untouched.
    // The order and line strings follow kEbayOrder and kEbayLine.
    struct Case {
        const char* what;
        vqtest::ExportRow changes;
        vqtest::ChannelRunOptions options;
        std::string order;
        std::string line;
    };
    // Prices in the file include the tax, so the rate is taken out of them: 12.00 / 1.20 = 10.00
    // goods and 2.00 tax, and the grand total stays 12.00. The case with "20%" in the file and no
    // rate in the options must reach the same figures.
    vqtest::ChannelRunOptions vat20;
    vat20.vatPercentage = 20;
    const std::string pound = kPound;
    // Whether insurance counts is seen from the total. With 2 x 5.00 + 1.50 = 11.50 the total is
    // reached without the 1.00 insurance, so 0.00 is stored; with 5.00 + 1.00 + 0.50 = 6.50 it is
    // needed, so 0.50 stays. A sale without a paid date gets status 6 instead of 10, and its total
    // of 0 is replaced by 8.00 + 2.00 = 10.00. A dispatch date sets the shipped status to 1 and
    // the line's shipped count to its quantity, here 3.
    const Case cases[] = {
        {"a paid sale",
         {},
         {},
         "5.00|0.00|1.00|0.00|0.00|6.00|0.00|10|0|1|" + pound,
         "1111|Mug|MUG-1|1|5.00|0.00|0.00|1.00|5.00|0"},
        // The total does not include the insurance: the buyer took none.
        {"quantity 2, insurance left out of the total",
         {{"Quantity", "2"},
          {"Postage and Packaging", "1.50"},
          {"Insurance", "1.00"},
          {"Total Price", "11.50"}},
         {},
         "10.00|0.00|1.50|0.00|0.00|11.50|0.00|10|0|2|" + pound,
         "1111|Mug|MUG-1|2|5.00|0.00|0.00|1.50|10.00|0"},
        {"insurance the total includes",
         {{"Insurance", "0.50"}, {"Total Price", "6.50"}},
         {},
         "5.00|0.00|1.00|0.00|0.50|6.50|0.00|10|0|1|" + pound,
         "1111|Mug|MUG-1|1|5.00|0.00|0.00|1.00|5.00|0"},
        // A currency the import has no sign for: its amount is read and the import's sign kept.
        {"a currency given by its code",
         {{"Sale Price", "CHF 12.50"}, {"Postage and Packaging", "CHF1.00"}, {"Total Price", "CHF13.50"}},
         {},
         "12.50|0.00|1.00|0.00|0.00|13.50|0.00|10|0|1|" + pound,
         "1111|Mug|MUG-1|1|12.50|0.00|0.00|1.00|12.50|0"},
        {"unpaid with a total of 0 takes goods and postage",
         {{"Paid on Date", ""},
          {"Sale Price", "8.00"},
          {"Postage and Packaging", "2.00"},
          {"Total Price", "0"}},
         {},
         "8.00|0.00|2.00|0.00|0.00|10.00|0.00|6|0|1|" + pound,
         "1111|Mug|MUG-1|1|8.00|0.00|0.00|2.00|8.00|0"},
        {"dispatched: shipped status and the line's quantity shipped",
         {{"Dispatch Date", "07-Mar-12"}, {"Quantity", "3"}, {"Total Price", "16.00"}},
         {},
         "15.00|0.00|1.00|0.00|0.00|16.00|0.00|10|1|3|" + pound,
         "1111|Mug|MUG-1|3|5.00|0.00|0.00|1.00|15.00|3"},
        {"US dollars with a thousands comma",
         {{"Sale Price", "US $1,234.50"},
          {"Postage and Packaging", "US $0.00"},
          {"Total Price", "US $1,234.50"}},
         {},
         "1234.50|0.00|0.00|0.00|0.00|1234.50|0.00|10|0|1|$",
         "1111|Mug|MUG-1|1|1234.50|0.00|0.00|0.00|1234.50|0"},
        {"the import's VAT rate",
         {{"Sale Price", "12.00"}, {"Postage and Packaging", "0"}, {"Total Price", "12.00"}},
         vat20,
         "10.00|2.00|0.00|0.00|0.00|12.00|2.00|10|0|1|" + pound,
         "1111|Mug|MUG-1|1|10.00|20.00|2.00|0.00|10.00|0"},
        {"the file's VAT rate when the import has none",
         {{"Sale Price", "12.00"},
          {"Postage and Packaging", "0"},
          {"Total Price", "12.00"},
          {"Included VAT Rate", "20%"}},
         {},
         "10.00|2.00|0.00|0.00|0.00|12.00|2.00|10|0|1|" + pound,
         "1111|Mug|MUG-1|1|10.00|20.00|2.00|0.00|10.00|0"},
        {"an entity and a bracketed size with variation details",
         {{"Item Title", "Cup &amp; Saucer [M]"}, {"Variation Details", "Colour: Red"}},
         {},
         "5.00|0.00|1.00|0.00|0.00|6.00|0.00|10|0|1|" + pound,
         "1111|Cup & Saucer  Colour: Red|MUG-1|1|5.00|0.00|0.00|1.00|5.00|0"},
        // Our choice: a quantity of 0 never divides; the line's price is its total, which the last
        // line's evening-out makes the order's goods.
        {"quantity 0",
         {{"Quantity", "0"}, {"Total Price", "6.00"}},
         {},
         "5.00|0.00|1.00|0.00|0.00|6.00|0.00|10|0|0|" + pound,
         "1111|Mug|MUG-1|0|5.00|0.00|0.00|1.00|5.00|0"},
    };
    for (const Case& c : cases) {
        // Names the case in a failure message; the cases share record 101, so the record number
        // would not tell them apart.
        SCOPED_TRACE(c.what);
        const vqtest::ChannelRunResult result = Import(File({EbayExportLine("101", c.changes)}), c.options);
        EXPECT_TRUE(result.ok) << result.Log();
        EXPECT_EQ(result.count, 1) << result.Log();
        EXPECT_EQ(OrderRow("101", kEbayOrder), c.order);
        // Comparing the whole list, not just its first entry, also fails the case if the record
        // produced a second line or none.
        EXPECT_EQ(LineRows("101", kEbayLine), std::vector<std::string>{c.line});
    }
}

// A quantity or amount that is no number, on the order's first line or on an item line after a
// summary, refuses that order by name: read as 0 it changed the totals. The order after it is
// stored as it would be without it, and the import says it is not whole.
TEST_F(EbayImportTest, ANonNumberRefusesItsOrder) {
    // Each case breaks one field of order 101 and gives the part of the log message that names
    // that field and its text.
    struct Case {
        const char* what;
        // The row of the order's first line, or of its second item when a summary heads it.
        bool itemLine;
        vqtest::ExportRow changes;
        // The field goes by the import's own name for it, not by the heading in the file: the
        // column "Postage and Packaging" is reported as "Postage and Pack". The quoted text is the
        // whole field, including any sign or currency code before the letters.
        std::string refusal;
    };
    // The pound sign and "abc" are separate literals because a hex escape takes in all the hex
    // digits that follow, and a, b and c are hex digits. "CHF abc" is the counterpart of the
    // accepted "CHF 12.50": a currency code may come first, but a number has to follow it. "6.00x"
    // and "1.0.0" begin like numbers and must still be refused as a whole.
    const Case cases[] = {
        {"a quantity in words", false, {{"Quantity", "three"}}, "Quantity \"three\""},
        {"a price of letters", false, {{"Sale Price", "abc"}}, "Sale Price \"abc\""},
        {"a price with a sign and letters",
         false,
         {{"Sale Price", "\xC2\xA3"
                         "abc"}},
         "Sale Price \"\xC2\xA3"
         "abc\""},
        {"a currency code before letters", false, {{"Sale Price", "CHF abc"}}, "Sale Price \"CHF abc\""},
        {"a number with letters after it", false, {{"Total Price", "6.00x"}}, "Total Price \"6.00x\""},
        {"postage in words", false, {{"Postage and Packaging", "free"}}, "Postage and Pack \"free\""},
        {"insurance in words", false, {{"Insurance", "none"}}, "Insurance \"none\""},
        {"an item's quantity", true, {{"Quantity", "two"}}, "Quantity \"two\""},
        {"an item's price", true, {{"Sale Price", "1.0.0"}}, "Sale Price \"1.0.0\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<vqtest::ExportRow> rows;
        if (c.itemLine) {
            // The summary stands for two items at 5.00 with 1.00 postage, 11.00 in all. A good
            // item, 2001, comes before the broken one, so the refusal also has to discard a line
            // that was already read.
            rows = {EbayExportLine("101", {{"Item Number", ""},
                                           {"Quantity", "2"},
                                           {"Sale Price", "10.00"},
                                           {"Total Price", "11.00"}}),
                    EbayExportLine("101", {{"Item Number", "2001"}}), EbayExportLine("101", c.changes)};
        } else {
            rows = {EbayExportLine("101", c.changes)};
        }
        // A good order behind the refused one shows whether anything of 101 is carried over:
        // amounts, pieces or lines left behind would change the figures checked for 102.
        rows.push_back(EbayExportLine("102", {{"Buyer Full name", "Bob Jones"}}));
        const vqtest::ChannelRunResult result = Import(File(rows));
        // One refused order makes the run as a whole report failure, although the count still says
        // that one order was imported.
        EXPECT_FALSE(result.ok) << result.Log();
        EXPECT_EQ(result.count, 1) << result.Log();
        EXPECT_EQ(StoredOrders(), "102");
        EXPECT_EQ(OrderRow("102", kEbayOrder),
                  "5.00|0.00|1.00|0.00|0.00|6.00|0.00|10|0|1|" + std::string(kPound));
        // The single line belongs to 102. Where 101 had a summary, its good item 2001 must not
        // remain in the table without an order.
        EXPECT_EQ(CountOf("TOrderLine"), "1");
        EXPECT_NE(result.Log().find("Order 101 not imported - " + c.refusal + " is not a number"),
                  std::string::npos)
            << result.Log();
        // The refused order counts as one removed line, whether it took one row in the file or
        // three.
        EXPECT_NE(result.Log().find("1 items successfully processed. 1 line removed"), std::string::npos)
            << result.Log();
    }
}

// Lines joined into orders: by the record text, summary-headed purchases, custom labels into
// custom values, and the continuation line without an item number.
TEST_F(EbayImportTest, LinesJoinedIntoOrders) {
    // The purchase of the edge case: a summary line, then its two items.
    const std::vector<vqtest::ExportRow> purchase = {
        EbayExportLine("1001", {{"Item Number", ""},
                                {"Item Title", ""},
                                {"Custom Label", ""},
                                {"Quantity", "3"},
                                {"Sale Price", "30.00"},
                                {"Postage and Packaging", "3.00"},
                                {"Total Price", "33.00"},
                                {"Transaction ID", ""}}),
        EbayExportLine("1001", {{"Buyer Full name", ""},
                                {"Item Number", "2001"},
                                {"Item Title", "Cup"},
                                {"Custom Label", "CUP"},
                                {"Quantity", "1"},
                                {"Sale Price", "10.00"}}),
        EbayExportLine("1001", {{"Buyer Full name", ""},
                                {"Item Number", "2002"},
                                {"Item Title", "Bowl"},
                                {"Custom Label", "BOWL"},
                                {"Quantity", "2"},
                                {"Sale Price", "10.00"}}),
    };
    {
        SCOPED_TRACE("a summary-headed purchase");
        // The totals come from the summary row: 30.00 goods, 3.00 postage, 3 pieces. The item rows
        // still carry the default postage of 1.00 and total of 6.00, and neither may reach the
        // order. The items add up to it, 1 x 10.00 + 2 x 10.00 = 30.00, and the postage comes out
        // as 1.00 and 2.00.
        const vqtest::ChannelRunResult result = Import(File(purchase));
        EXPECT_EQ(result.count, 1) << result.Log();
        EXPECT_EQ(OrderRow("1001", kEbayOrder),
                  "30.00|0.00|3.00|0.00|0.00|33.00|0.00|10|0|3|" + std::string(kPound));
        EXPECT_EQ(LineRows("1001", kEbayLine),
                  (std::vector<std::string>{"2001|Cup|CUP|1|10.00|0.00|0.00|1.00|10.00|0",
                                            "2002|Bowl|BOWL|2|10.00|0.00|0.00|2.00|20.00|0"}));
    }
    {
        // Records that atol would read as 24 and as 0 are each an order of their own.
        SCOPED_TRACE("records told by their text");
        // If records were compared as numbers, the first two rows would share one order and the
        // last two another, giving a count of 2. The differing buyer names show that each order
        // also kept its own customer.
        const vqtest::ChannelRunResult result =
            Import(File({EbayExportLine("24-07558-27052"),
                         EbayExportLine("24-07558-27053", {{"Buyer Full name", "Bob Jones"}}),
                         EbayExportLine("X1"), EbayExportLine("X2", {{"Buyer Full name", "Cat Brown"}})}));
        EXPECT_EQ(result.count, 4) << result.Log();
        EXPECT_EQ(StoredOrders(), "24-07558-27052,24-07558-27053,X1,X2");
        EXPECT_EQ(CustomerRow("24-07558-27053", 0, "sName"), "Bob Jones");
        EXPECT_EQ(LineRows("X2", "sItemID|dTotal"), std::vector<std::string>{"1111|5.00"});
    }
    {
        // Our choice: such a line gives no item fields at all, so the items after it stay whole.
        SCOPED_TRACE("a continuation line without an item number");
        // The summary announces 3 pieces for 15.00, which the two real items fill: 2 x 5.00 + 1 x
        // 5.00. The row between them has a title and a label but no item number. If its fields
        // were kept, the plate after it would show "Stray" or "STRAY" instead of its own values.
        const vqtest::ChannelRunResult result = Import(File(
            {EbayExportLine(
                 "501",
                 {{"Item Number", ""}, {"Quantity", "3"}, {"Sale Price", "15.00"}, {"Total Price", "16.00"}}),
             EbayExportLine("501", {{"Quantity", "2"}}),
             EbayExportLine("501", {{"Item Number", ""}, {"Item Title", "Stray"}, {"Custom Label", "STRAY"}}),
             EbayExportLine("501",
                            {{"Item Number", "3333"}, {"Item Title", "Plate"}, {"Custom Label", "PLATE"}})}));
        EXPECT_EQ(result.count, 1) << result.Log();
        EXPECT_EQ(LineRows("501", "sItemID|sItemTitle|sSKU|nQty|dTotal"),
                  (std::vector<std::string>{"1111|Mug|MUG-1|2|10.00", "3333|Plate|PLATE|1|5.00"}));
    }
    {
        SCOPED_TRACE("custom labels into C5, C6, C7, each order from C5; the currency into C9");
        // The suffix in 0L is needed: a plain 0 converts equally well to long and to a null const
        // char*, so the call would be ambiguous between the two Setting overloads. The other
        // numbers passed are not null pointer constants and take the long one. With this value the
        // labels go to the custom columns and sSKU stays empty, as the last check of this block
        // shows.
        Setting("EbayCustomSKUHandling", 0L);
        // The column for an order's first label; later lines of the same order take the next ones,
        // so three lines fill C5, C6 and C7. Order 602 starts at C5 again, which is why its C6
        // must be empty.
        Setting("EbayCustomFieldValue", 5);
        Setting("EbayStoreCurrency", 1);
        // C9 lies beyond the three label columns, so the currency code does not overwrite a label.
        // What is stored is the code, not the sign: GBP for a pound amount and AUD for "AU $5.00".
        Setting("EbayStoreCurrencyID", 9);
        const vqtest::ChannelRunResult result =
            Import(File({EbayExportLine("601"), EbayExportLine("601", {{"Custom Label", "B"}}),
                         EbayExportLine("601", {{"Custom Label", "C"}}),
                         EbayExportLine("602", {{"Custom Label", "D"}, {"Sale Price", "AU $5.00"}})}));
        // Saves default settings over the values written above, so that later imports do not move
        // their labels into custom columns. The rows checked below are already stored and do not
        // change.
        EbayImportSettings().Save(0, {});
        EXPECT_EQ(result.count, 2) << result.Log();
        EXPECT_EQ(CustomValue("601", 5) + "|" + CustomValue("601", 6) + "|" + CustomValue("601", 7) + "|" +
                      CustomValue("601", 9),
                  "MUG-1|B|C|GBP");
        EXPECT_EQ(CustomValue("602", 5) + "|" + CustomValue("602", 6) + "|" + CustomValue("602", 9),
                  "D||AUD");
        EXPECT_EQ(LineRows("601", "sSKU"), (std::vector<std::string>{"", "", ""}));
    }
}

// The words of eBay's own lines in a buyer's fields, in the first record and in the last one next
// to the trailer: the order is imported with them, the layout stays the header's, and the trailer's
// lines still count.
TEST_F(EbayImportTest, TheFilesOwnLinesCountOnlyAsLinesOfTheirOwnAroundTheRecords) {
    // These are four lines to drop: the blank one made by the opening line break, the record
    // count, the 35 semicolons and the seller. The seller's name has a space inside and one after
    // it; the inner one must stay and the outer one must go.
    const std::string trailer = "\r\n2 record(s) downloaded,from 01-Mar-12 to 10-Mar-12\r\n" +
                                std::string(35, ';') + "\r\nSeller ID: shop seller \r\n";
    // column is the heading in the file and stored the customer column where the value must turn
    // up; the town, for instance, is kept in sAddress3.
    struct Case {
        const char* column;
        const char* stored;
        std::string value;
    };
    // The values copy the file's own lines: the seller line in English and German, the record
    // count, the first heading in English and German, and the row of semicolons. The one with
    // quotes and a comma also checks that such text comes through a quoted field unchanged.
    const Case cases[] = {
        {"Buyer Address 2", "sAddress2", "Seller ID: evil"},
        {"Buyer Address 2", "sAddress2", "Seller ID: \"evil\", really"},
        {"Buyer Town/City", "sAddress3", "3 record(s) downloaded"},
        {"Buyer Address 1", "sAddress1", "Verkaufsprotokollnummer 12"},
        {"Buyer Full name", "sName", "Mitgliedsname des Verk\xC3\xA4ufers: x"},
        {"Buyer Address 2", "sAddress2", "Sales Record Number"},
        {"Buyer Address 2", "sAddress2", std::string(35, ';')},
    };
    for (const Case& c : cases) {
        // Record 1 stands right after the header and record 2 right before the trailer, the two
        // places where a search for the file's own lines could take in a record.
        for (const char* record : {"1", "2"}) {
            SCOPED_TRACE(c.value + " in record " + record);
            std::vector<vqtest::ExportRow> rows = {EbayExportLine("1"), EbayExportLine("2")};
            // Turns the record's digit into an index, "1" into 0 and "2" into 1, so it relies on
            // one-digit records listed in order from 1.
            rows[record[0] - '1'][c.column] = c.value;
            const vqtest::ChannelRunResult result = Import(File(rows, trailer));
            EXPECT_EQ(result.count, 2) << result.Log();
            EXPECT_EQ(StoredOrders(), "1,2");
            // The count must remain the trailer's four lines. A fifth would mean that a buyer's
            // row was taken for one of them.
            EXPECT_NE(result.Log().find(" 4 blank lines removed\n"), std::string::npos) << result.Log();
            // The two records differ only in number and in the planted text, so their orders must
            // agree. This catches an import that reads the columns differently because of the
            // words in one record.
            EXPECT_EQ(OrderRow("1", "sListedOn|dGrandTotal"), OrderRow("2", "sListedOn|dGrandTotal"));
            // The seller has to come from the trailer, even when a buyer's address holds "Seller
            // ID: evil".
            EXPECT_EQ(OrderRow("1", "sListedOn"), "eBay : shop seller");
            EXPECT_EQ(CustomerRow(record, 0, c.stored), c.value);
        }
    }
}

// The file's other lines: the trailer and the seller line, the paid-only flag, the order key
// with the seller or the buyer.
TEST_F(EbayImportTest, TrailerSellerAndPayment) {
    const std::string trailer = "\r\n2 record(s) downloaded,from 01-Mar-12 to 10-Mar-12\r\n" +
                                std::string(35, ';') + "\r\nSeller ID: shop seller \r\n";
    // The second record has no paid date, which is what makes it unpaid; its total is still 6.00.
    const std::vector<vqtest::ExportRow> rows = {EbayExportLine("1"),
                                                 EbayExportLine("2", {{"Paid on Date", ""}})};
    {
        SCOPED_TRACE("trailer lines dropped and counted");
        const vqtest::ChannelRunResult result = Import(File(rows, trailer));
        EXPECT_EQ(result.count, 2) << result.Log();
        EXPECT_NE(result.Log().find(" 4 blank lines removed\n"), std::string::npos) << result.Log();
        // The seller in the trailer is added to the "Listed On" text of both orders, and the
        // payment status follows the paid date: 10 with one, 6 without.
        EXPECT_EQ(OrderRow("1", "sListedOn|nPaymentStatus"), "eBay : shop seller|10");
        EXPECT_EQ(OrderRow("2", "sListedOn|nPaymentStatus"), "eBay : shop seller|6");
    }
    {
        SCOPED_TRACE("paid only: the unpaid order skipped, not removed");
        // Uses the same file as the block above, so the one order fewer is due to the paid-only
        // option.
        vqtest::ChannelRunOptions paidOnly;
        paidOnly.paidOnly = true;
        paidOnly.verbose = true;
        const vqtest::ChannelRunResult result = Import(File(rows, trailer), paidOnly);
        EXPECT_EQ(result.count, 1) << result.Log();
        EXPECT_EQ(StoredOrders(), "1");
        EXPECT_NE(result.Log().find("Order ignored, no payment received"), std::string::npos);
        // An unpaid order passed over by choice is not counted as removed, whereas a refused order
        // gives "1 line removed".
        EXPECT_NE(result.Log().find("1 items successfully processed. 0 lines removed"), std::string::npos);
    }
    {
        SCOPED_TRACE("EbayAddUserID: the seller, else the buyer");
        Setting("EbayAddUserID", 1);
        // The seller is named only after the last record, yet the first order's key must already
        // include it, so the import has to know the trailer before it stores orders. With no
        // invoice number in the file, the order's whole key is used for it.
        Import(File(rows, trailer));
        EXPECT_EQ(StoredOrders(), "1-shop seller,2-shop seller");
        EXPECT_EQ(OrderRow("1-shop seller", "sInvoiceNumber"), "1-shop seller");
        // Without a trailer no seller is known: the key falls back to the buyer's user id, and
        // "eBay" stays without a name after it. An invoice number given in the file is kept and
        // gets no suffix.
        Import(File({EbayExportLine("3", {{"Invoice number", "INV-3"}})}));
        EbayImportSettings().Save(0, {});
        EXPECT_EQ(StoredOrders(), "3-mugfan");
        EXPECT_EQ(OrderRow("3-mugfan", "sInvoiceNumber|sListedOn"), "INV-3|eBay");
    }
}

// One site's file: its headings for the sales-record columns used, its separator and how it
// writes amounts and dates.
struct SiteLayout {
    // The sites in kSites are filled by position, so the order of these members matters there.
    const char* name;
    char separator;
    // Parallel to kSiteColumns: entry i is this site's heading for column i. A heading left out or
    // out of order would put values under the wrong column.
    std::vector<std::string> headings;
    // A plain function pointer, so a lambda given for it cannot capture anything.
    std::string (*money)(const std::string& amount);
    // The same day, 6 March 2012, in the site's own notation; it replaces whatever date the test
    // row holds.
    std::string paidOn;
    // The sign expected in the stored order, not the text written in the file: both "US $" and "AU
    // $" are stored as "$", and "EUR " as the euro sign.
    std::string currency;
};

// The names the test rows use, whatever the site. They serve only to look up a position and are
// not written to the file, so "Postage and Pack" need not match any site's heading. A name added
// here needs a heading at the same position in all the sites.
const std::vector<std::string> kSiteColumns = {
    "Sales Record Number", "User Id",        "Buyer Full name", "Buyer Email",      "Buyer Address 1",
    "Buyer Town/City",     "Buyer Postcode", "Buyer Country",   "Item Number",      "Item Title",
    "Custom Label",        "Quantity",       "Sale Price",      "Postage and Pack", "Insurance",
    "Total Price",         "Payment Method", "Sale Date",       "Paid on Date",     "Transaction ID"};

// Writes "30.00" as "EUR 30,00". In the French file the comma is also the field separator, so such
// an amount is read correctly only from a quoted field.
std::string Comma(const std::string& amount) {
    std::string text = amount;
    for (char& c : text)
        c = c == '.' ? ',' : c;
    return "EUR " + text;
}

// The sites differ in headings, separator, decimal mark and date form. Some literals are split
// after a hex escape, as in the German word for quantity, because the next character (c, d or 1)
// would otherwise be read as part of the escape. The French address heading has a no-break space
// before its 1, which the import has to match as well.
const SiteLayout kSites[] = {
    {"UK",
     ',',
     {"Sales Record Number", "User Id",        "Buyer Full name", "Buyer Email",         "Buyer Address 1",
      "Buyer Town/City",     "Buyer Postcode", "Buyer Country",   "Item Number",         "Item Title",
      "Custom Label",        "Quantity",       "Sale Price",      "Postage & Packaging", "Insurance",
      "Total Price",         "Payment Method", "Sale Date",       "Paid on Date",        "Transaction ID"},
     [](const std::string& a) { return std::string(kPound) + a; },
     "06-Mar-12",
     kPound},
    {"US",
     ',',
     {"Sales Record Number", "User ID",        "Buyer Fullname", "Buyer Email",           "Buyer Address 1",
      "Buyer City",          "Buyer Zip",      "Buyer Country",  "Item Number",           "Item Title",
      "Custom Label",        "Quantity",       "Sale Price",     "Shipping and Handling", "Insurance",
      "Total Price",         "Payment Method", "Sale Date",      "Paid on Date",          "Transaction ID"},
     [](const std::string& a) { return "US $" + a; },
     "06-Mar-12",
     "$"},
    {"AU",
     ',',
     {"Sales Record Number",
      "User Id",
      "Buyer Fullname",
      "Buyer Email",
      "Buyer Address 1",
      "Buyer City",
      "Buyer Postcode",
      "Buyer Country",
      "Item ID",
      "Item Title",
      "Custom Label",
      "Quantity",
      "Sale Price",
      "Shipping And Handling",
      "Insurance",
      "Total Price",
      "Payment Method",
      "Sale Date",
      "Paid on Date",
      "Transaction ID"},
     [](const std::string& a) { return "AU $" + a; },
     "06-Mar-12",
     "$"},
    {"DE",
     ';',
     {"Verkaufsprotokollnummer",
      "Mitgliedsname",
      "Name des K\xC3\xA4ufers",
      "E-Mail-Adresse",
      "Adresse 1",
      "Ort",
      "PLZ",
      "Land",
      "Artikelnummer",
      "Artikelbezeichnung",
      "Bestandseinheit",
      "St\xC3\xBC"
      "ckzahl",
      "Preis",
      "Verpackung und Versand",
      "Versicherung",
      "Gesamtpreis",
      "Zahlungsmethode",
      "Verkauft am",
      "Zahlungsdatum",
      "Transaktions-ID"},
     Comma,
     "06.03.2012",
     kEuro},
    {"FR",
     ',',
     {"Num\xC3\xA9ro de la fiche de vente",
      "Pseudo",
      "Nom complet de l'acheteur",
      "E-mail",
      "Adresse\xC2\xA0"
      "1",
      "Ville",
      "Code postal",
      "Pays",
      "Num\xC3\xA9ro de l'objet",
      "Titre de l'objet",
      "Libell\xC3\xA9 personnalis\xC3\xA9",
      "Quantit\xC3\xA9",
      "Prix de vente",
      "Livraison et exp\xC3\xA9"
      "dition",
      "Assurance",
      "Prix total",
      "Mode de paiement",
      "Date de vente",
      "Date de paiement",
      "Code de transaction"},
     Comma,
     "06-Mar-12",
     kEuro},
};

// Translates rows from the common column names into one site's file. A "Sale Price" of 30.00 is at
// position 12, so the German file gets "EUR 30,00" under "Preis". Columns a row does not name are
// left out of its map, and the record count line closes the file.
std::string SalesFileOf(const SiteLayout& site, const std::vector<std::map<std::string, std::string>>& rows) {
    std::vector<vqtest::ExportRow> local;
    for (const auto& row : rows) {
        vqtest::ExportRow line;
        for (const auto& [column, value] : row) {
            // An unknown column name gives a position one past the end; headings.at then throws,
            // so a misspelt name stops the test instead of going unnoticed.
            const size_t at =
                std::find(kSiteColumns.begin(), kSiteColumns.end(), column) - kSiteColumns.begin();
            const bool money = column == "Sale Price" || column == "Postage and Pack" ||
                               column == "Insurance" || column == "Total Price";
            // Amounts take the site's notation and the paid date is replaced altogether; other
            // values pass through, so the sale date has the same form in all the files.
            line[site.headings.at(at)] = money                      ? site.money(value)
                                         : column == "Paid on Date" ? site.paidOn
                                                                    : value;
        }
        local.push_back(line);
    }
    return vqtest::DelimitedText(site.headings, local, site.separator) + "3 record(s) downloaded\r\n";
}

// The same purchases from each site's file, in UTF-8 and in Windows-1252, give the same orders.
TEST_F(EbayImportTest, EverySiteLayoutInBothEncodings) {
    using Row = std::map<std::string, std::string>;
    // The accented letters exist in Windows-1252 too, so both encodings can carry the same text.
    // The "x" as paid date is never written; it only makes the row have that column, which
    // SalesFileOf then fills.
    const Row buyer = {{"User Id", "zoe1"},
                       {"Buyer Full name", "Zo\xC3\xAB O'Neill"},
                       {"Buyer Email", "zoe@example.com"},
                       {"Buyer Address 1", "2 Rue Cr\xC3\xA8me"},
                       {"Buyer Town/City", "Dover"},
                       {"Buyer Postcode", "CT16 1AA"},
                       {"Buyer Country", "United Kingdom"},
                       {"Payment Method", "PayPal"},
                       {"Sale Date", "05-Mar-12"},
                       {"Paid on Date", "x"}};
    // Takes the row by value, so the shared buyer stays unchanged for the next use.
    auto with = [](Row row, const Row& more) {
        for (const auto& [k, v] : more)
            row[k] = v;
        return row;
    };
    // A purchase headed by a summary, then an order of one line. The two item rows have no buyer,
    // postage or total, so those must come from the summary above them.
    const std::vector<Row> rows = {
        with(buyer, {{"Sales Record Number", "1001"},
                     {"Quantity", "3"},
                     {"Sale Price", "30.00"},
                     {"Postage and Pack", "3.00"},
                     {"Insurance", "0.00"},
                     {"Total Price", "33.00"}}),
        {{"Sales Record Number", "1001"},
         {"Item Number", "2001"},
         {"Item Title", "Cr\xC3\xA8me Cup"},
         {"Custom Label", "CUP"},
         {"Quantity", "1"},
         {"Sale Price", "10.00"},
         {"Transaction ID", "T1"}},
        {{"Sales Record Number", "1001"},
         {"Item Number", "2002"},
         {"Item Title", "Bowl"},
         {"Custom Label", "BOWL"},
         {"Quantity", "2"},
         {"Sale Price", "10.00"},
         {"Transaction ID", "T2"}},
        with(buyer, {{"Sales Record Number", "1002"},
                     {"Item Number", "2003"},
                     {"Item Title", "Plate"},
                     {"Custom Label", "PLATE"},
                     {"Quantity", "2"},
                     {"Sale Price", "4.50"},
                     {"Postage and Pack", "1.50"},
                     {"Insurance", "0.00"},
                     {"Total Price", "10.50"},
                     {"Transaction ID", "T3"}}),
    };
    for (const SiteLayout& site : kSites) {
        for (const bool windows1252 : {false, true}) {
            SCOPED_TRACE(std::string(site.name) + (windows1252 ? " Windows-1252" : " UTF-8"));
            std::string text = SalesFileOf(site, rows);
            // Converts the finished text, headings included, so the import has to recognise the
            // encoding before it can match the German or French column names.
            if (windows1252)
                text = Utf8ToCp1252(text);
            const vqtest::ChannelRunResult result = Import(text);
            EXPECT_TRUE(result.ok) << result.Log();
            EXPECT_EQ(result.count, 2) << result.Log();
            EXPECT_EQ(OrderRow("1001", kEbayOrder),
                      "30.00|0.00|3.00|0.00|0.00|33.00|0.00|10|0|3|" + site.currency);
            // The file gives postage only on the summary row; its 3.00 is divided as 1.00 for the
            // one cup and 2.00 for the two bowls. The title is expected in UTF-8 even when the
            // file was in Windows-1252.
            EXPECT_EQ(LineRows("1001", "sItemID|sItemTitle|sSKU|nQty|dPrice|dPnP|dTotal|sTransID"),
                      (std::vector<std::string>{"2001|Cr\xC3\xA8me Cup|CUP|1|10.00|1.00|10.00|T1",
                                                "2002|Bowl|BOWL|2|10.00|2.00|20.00|T2"}));
            // 2 x 4.50 = 9.00 goods, and 1.50 postage makes 10.50.
            EXPECT_EQ(OrderRow("1002", kEbayOrder),
                      "9.00|0.00|1.50|0.00|0.00|10.50|0.00|10|0|2|" + site.currency);
            EXPECT_EQ(LineRows("1002", "sItemID|sItemTitle|sSKU|nQty|dPrice|dPnP|dTotal"),
                      std::vector<std::string>{"2003|Plate|PLATE|2|4.50|1.50|9.00"});
            EXPECT_EQ(
                CustomerRow("1002", 0, "sName|sBuyerID|sEmail|sAddress1|sAddress3|sPostCode|sCountry"),
                "Zo\xC3\xAB O'Neill|zoe1|zoe@example.com|2 Rue Cr\xC3\xA8me|Dover|CT16 1AA|United Kingdom");
            // "06-Mar-12" and "06.03.2012" must give the same day; reading the German form month
            // first would give 2012/06/03. substr leaves off the time of day.
            EXPECT_EQ(OrderRow("1002", "substr(sPaymentDate, 1, 10)"), "2012/03/06");
        }
    }
}

// The files the Trading API client writes, read back into the site.
TEST_F(EbayImportTest, DownloadedOrdersFilesReadBack) {
    const std::string folder = std::string(VQ_FIXTURES_FOLDER) + "/ebay/";
    // Applies to both files read here, so the seller's name is part of each stored key.
    Setting("EbayAddUserID", 1);
    const vqtest::ChannelRunResult fetched = Import(vqtest::ReadWholeFile(folder + "EbayOrders-fetched.csv"));
    EXPECT_TRUE(fetched.ok) << fetched.Log();
    EXPECT_GT(fetched.count, 0) << fetched.Log();
    EXPECT_EQ(StoredOrders(), "1041-teashop_uk,1042-teashop_uk,140112233445-2612345678016-teashop_uk");
    // 12.50 gross at the file's 20% (Ireland is in the country list).
    EXPECT_EQ(OrderRow("1041-teashop_uk", kEbayOrder),
              "10.42|2.08|2.99|0.00|0.00|15.49|2.08|10|0|1|" + std::string(kPound));
    // The lines checked further down add up to this: 2 x 8.25 + 1 x 10.00 = 26.50 goods and 1.50 +
    // 3.00 = 4.50 postage, 31.00 in all.
    EXPECT_EQ(OrderRow("1042-teashop_uk", kEbayOrder),
              "26.50|0.00|4.50|0.00|0.00|31.00|0.00|10|0|3|" + std::string(kPound));
    EXPECT_EQ(OrderRow("140112233445-2612345678016-teashop_uk", kEbayOrder),
              "15.00|0.00|5.00|0.00|0.00|20.00|0.00|10|0|3|$");
    EXPECT_EQ(OrderRow("1042-teashop_uk", "sListedOn|sPostalService|sOrderID|sPaymentDate"),
              "teashop_uk|Hermes Parcelshop|865093024010|2013/03/06 12:00");
    // The rounded parts must still make the total: 10.42 net + 2.08 tax + 2.99 postage = 15.49.
    EXPECT_EQ(LineRows("1041-teashop_uk", kEbayLine),
              std::vector<std::string>{
                  "110112233445|Tea & Coffee Caddy  'Large'|CADDY-L|1|10.42|20.00|2.08|2.99|10.42|0"});
    EXPECT_EQ(
        LineRows("1042-teashop_uk", kEbayLine),
        (std::vector<std::string>{
            "120223344556|Loose Leaf Earl Grey 250g [Pack:Tin]|EG-250-TIN|2|8.25|0.00|0.00|1.50|16.50|0",
            "130334455667|Infuser  Steel|INF-1|1|10.00|0.00|0.00|3.00|10.00|0"}));
    EXPECT_EQ(CustomerRow("1041-teashop_uk", 1, "sName|sAddress1|sCountry"),
              "Se\xC3\xA1n O'Brien|12 Mill & Weir Lane|Ireland");
    EXPECT_EQ(CustomerRow("1042-teashop_uk", 0, "sName|sTel|sAddress1"),
              "Zo\xC3\xAB Bront\xC3\xAB|Invalid Request|Flat 2  7 Haworth Road");
    const vqtest::ChannelRunResult edge = Import(vqtest::ReadWholeFile(folder + "EbayOrders-edge.csv"));
    // Only now, because the second file also needs the seller in its keys.
    EbayImportSettings().Save(0, {});
    // Two orders without a sales record number, keyed by their order ids: two orders. The second
    // is priced in a currency the import has no sign for: its amounts are read after the code.
    EXPECT_TRUE(edge.ok) << edge.Log();
    EXPECT_EQ(StoredOrders(), "5550001-first seller,5550002-first seller") << edge.Log();
    EXPECT_EQ(OrderRow("5550002-first seller", kEbayOrder),
              "7.00|0.00|0.00|0.00|0.00|7.00|0.00|6|0|2|" + std::string(kPound));
    EXPECT_EQ(OrderRow("5550001-first seller", kEbayOrder),
              "7.00|0.00|0.00|0.00|0.00|7.00|0.00|6|0|2|" + std::string(kPound));
    EXPECT_EQ(CustomerRow("5550001-first seller", 0, "sName"), "A 'B'");
}

// The settings that guard a file: the quote protection and a custom value column that does not
// exist.
TEST_F(EbayImportTest, QuotesAndCustomValueColumns) {
    // eBay quotes every field; a quote inside a title that the file did not double ends the
    // title early unless protected, and the fields after it move one place: the order is refused
    // for the custom label standing where its quantity should.
    const vqtest::ExportRow line = EbayExportLine("101", {{"Item Title", "Mug 12\", blue"}});
    // Only the header comes from DelimitedText; the record is put together by hand below, so that
    // the quote inside the title stays undoubled.
    std::string text = vqtest::DelimitedText(kEbayColumns, {}, ',');
    for (size_t i = 0; i < kEbayColumns.size(); ++i) {
        const auto found = line.find(kEbayColumns[i]);
        // Quotes all the fields, empty ones too, so that the record has as many fields as the
        // header before the stray quote shifts them.
        text += (i ? ",\"" : "\"") + (found == line.end() ? std::string() : found->second) + "\"";
    }
    text += "\r\n";
    for (const bool protect : {false, true}) {
        SCOPED_TRACE(protect);
        Setting("EbayCheckQuotes", protect ? 1 : 0);
        // The same text is imported both times, so the setting alone decides the outcome. With
        // protection on, the inner quote is stored as a curly one (U+201C), the title keeps its
        // comma and MUG-1 stays the label.
        const vqtest::ChannelRunResult result = Import(text);
        EXPECT_EQ(result.count, protect ? 1 : 0) << result.Log();
        if (protect)
            EXPECT_EQ(LineRows("101", "sItemTitle|sSKU"),
                      std::vector<std::string>{"Mug 12\xE2\x80\x9C, blue|MUG-1"});
        else
            EXPECT_NE(result.Log().find("Order 101 not imported - Quantity \"MUG-1\" is not a number"),
                      std::string::npos)
                << result.Log();
    }
    // Turns the quote check off again before the next import, which tests something else.
    EbayImportSettings().Save(0, {});

    Setting("EbayStoreCurrency", 1);
    // There is no column C51 to write to. The order must still be imported; just the currency is
    // left out, and the log says which value was not stored and where it should have gone.
    Setting("EbayStoreCurrencyID", 51);
    vqtest::ChannelRunResult result = Import(File({EbayExportLine("102")}));
    EbayImportSettings().Save(0, {});
    EXPECT_EQ(result.count, 1) << result.Log();
    EXPECT_NE(result.Log().find("Custom value column C51 does not exist: GBP not stored"), std::string::npos)
        << result.Log();
}

// A purchase of many more lines than eBay's sellers usually see (a trade buyer's 500 items behind
// its summary line) is stored with every line, and the lines add up to the order.
TEST_F(EbayImportTest, AnOrderOfFiveHundredLinesKeepsEveryLine) {
    constexpr int kLines = 500;
    // The summary has to match the lines added below: 500 lines of 2 make 1000 pieces, at 1.50
    // each 1500.00, and 10.00 postage brings the total to 1510.00.
    std::vector<vqtest::ExportRow> rows = {EbayExportLine("103", {{"Item Number", ""},
                                                                  {"Quantity", std::to_string(2 * kLines)},
                                                                  {"Sale Price", "1500.00"},
                                                                  {"Postage and Packaging", "10.00"},
                                                                  {"Total Price", "1510.00"}})};
    // Each line two at 1.50.
    for (int i = 1; i <= kLines; ++i)
        rows.push_back(EbayExportLine("103", {{"Item Number", std::to_string(5000 + i)},
                                              {"Custom Label", "SKU-" + std::to_string(i)},
                                              {"Quantity", "2"},
                                              {"Sale Price", "1.50"}}));
    const vqtest::ChannelRunResult result = Import(File(rows));
    EXPECT_TRUE(result.ok) << result.Log();
    EXPECT_EQ(result.count, 1) << result.Log();
    EXPECT_EQ(OrderRow("103", kEbayOrder),
              "1500.00|0.00|10.00|0.00|0.00|1510.00|0.00|10|0|1000|" + std::string(kPound));
    EXPECT_EQ(CountOf("TOrderLine"), std::to_string(kLines));
    // The lines must share exactly the summary's 10.00 postage, 0.02 a line on average; their own
    // 1.00 each would give 500.00. Formatting to two decimals keeps tiny floating-point remainders
    // of the sums from failing the comparison.
    EXPECT_EQ(Value("select printf('%.2f|%.2f|%d', sum(dTotal), sum(dPnP), sum(nQty)) from TOrderLine"),
              "1500.00|10.00|1000");
    // The line stored last must be the file's last item, 2 x 1.50 = 3.00, which shows that the end
    // of the order was neither cut off nor overwritten.
    EXPECT_EQ(Value("select sItemID || '|' || sSKU || '|' || printf('%.2f', dTotal) from TOrderLine "
                    "order by nOrderLineSeq desc limit 1"),
              "5500|SKU-500|3.00");
}

// Each import type reads its own numbered values once the options were saved, the others the
// unnumbered ones; before the first save every type reads the unnumbered ones.
TEST_F(EbayImportTest, SettingsAreReadPerImportType) {
    // Switched on for type 2 alone. Its effect shows in the order key, so the three imports below
    // can be told apart by StoredOrders.
    EbayImportSettings added;
    added.addUserId = true;
    vqtest::ChannelRunOptions two;
    two.settingsNumber = 2;
    added.Save(2, {});
    // Set to false after the save, so that type 2's own value is already in the registry but must
    // not be used yet.
    CRegistryKey().WriteBool(RegKeyOrderProcessing, "\\FNKD", "SettingsUpgraded0", false);
    Import(File({EbayExportLine("1")}), two);
    EXPECT_EQ(StoredOrders(), "1") << "before the upgrade type 2 reads the unnumbered value";
    // Nothing but this flag changes before the next import, so the new key is due to the import
    // now reading type 2's own value. The file has no seller line, hence the buyer's id in the
    // key.
    CRegistryKey().WriteBool(RegKeyOrderProcessing, "\\FNKD", "SettingsUpgraded0", true);
    Import(File({EbayExportLine("1")}), two);
    EXPECT_EQ(StoredOrders(), "1-mugfan");
    // Default options again: type 2's setting must not leak into an import that reads the
    // unnumbered values.
    Import(File({EbayExportLine("1")}));
    EXPECT_EQ(StoredOrders(), "1");
}

} // namespace
