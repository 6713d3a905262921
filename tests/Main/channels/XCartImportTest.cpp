/*
 * Runs whole X-Cart imports against a test database and compares what was stored, read back as
 * columns joined by "|". Rows are given as changes to the default row of XCartRow, written out by
 * XCartFile and handed to CXCartImport through Import, or through Run where a test edits the
 * file's text itself. Settings have to be stored before the import that should see them, and a
 * test that imports an order number again clears the tables first. The joining of broken lines is
 * also tested alone, on plain lists of lines.
 */
#include "Main/channels/XCartImport.h"

#include "ChannelImportFixture.h"
#include "Common/Settings/RegistryKey.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using vqtest::XCartFile;
using vqtest::XCartRow;

constexpr const char* kXcOrder =
    "sSalesNum|sListedOn|dSubTotal|dSubTotalTax|dTotalPnP|dTotalPnPTax|dTotalTax|"
    "dGrandTotal|nTotalItems|nPaymentStatus|nShippedStatus|sPaymentDate|sDispatchDate";
constexpr const char* kXcLine = "sItemID|sItemTitle|sSKU|nQty|dPrice|dVAT|dTax|dPnP|dPnPTax|dTotal|nShipped";
constexpr const char* kXcCustomer =
    "sName|sTel|sEmail|sBuyerID|sCompany|sAddress1|sAddress2|sAddress3|sCounty|sPostCode|sCountry";

class XCartImportTest : public vqtest::ChannelImportTest {
protected:
    static void Store(const CString& name, long value) {
        CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\FNKD", name, value);
    }
    static void StoreText(const CString& name, const CString& value) {
        CRegistryKey().WriteString(RegKeyOrderProcessing, "\\FNKD", name, value);
    }
    // The layout is the number of columns written per row. The file name matters because an import
    // with mapping switched on chooses the order prefix by it.
    vqtest::ChannelRunResult Import(const std::vector<vqtest::ExportRow>& rows,
                                    const vqtest::ChannelRunOptions& o = {}, int layout = 54,
                                    const std::string& name = "xcart.csv") {
        return Run<CXCartImport>(WriteFile(name, XCartFile(rows, layout)), o);
    }
    // Customers are left in place, so a test that compares them after importing the same orders
    // again has to empty TCustomer itself.
    void Clear() {
        Exec("delete from TOrder");
        Exec("delete from TOrderLine");
        Exec("delete from TCustomValues");
    }
};

TEST_F(XCartImportTest, RowsOfOneOrderMakeOneOrderWithALineEach) {
    // Order 17 adds up from its lines: 1 x 10.00 + 2 x 5.00 + 1 x 1.00 = 21.00, with 4 items. The
    // rate is 4.60 / (27.60 - 4.60) = 20%, so the goods carry 4.20 of VAT and 4.60 - 4.20 = 0.40
    // is left for the postage; 21.00 + 4.20 + 2.00 + 0.40 gives the 27.60 again. The 99.00, the
    // other name and the other email on its second row must leave no trace in the order or the
    // customer.
    const vqtest::ChannelRunResult result = Import(
        {XCartRow("17", {{"product_options", "Red"}, {"total", "27.60"}, {"tax", "4.60"}}),
         XCartRow("17", {{"productid", "P2"},
                         {"product", "Cap"},
                         {"price", "5.00"},
                         {"amount", "2"},
                         {"total", "99.00"},
                         {"b_firstname", "Other"},
                         {"email", "other@example.com"}}),
         XCartRow("17", {{"productid", "P3"}, {"product", "Pen"}, {"price", "1.00"}}), XCartRow("18")});
    ASSERT_TRUE(result.ok) << result.Log();
    // The count is of orders, not rows: four rows were read, three of them for order 17.
    EXPECT_EQ(result.count, 2);
    // The order's columns are its first row's; the VAT the lines leave is the postage's.
    EXPECT_EQ(OrderRow("17", kXcOrder), "17|X-Cart|21.00|4.20|2.00|0.40|4.60|27.60|4|10|0|2008/12/25 14:30|");
    EXPECT_EQ(LineRows("17", "sItemID|sItemTitle|nQty|dPrice|dVAT|dTotal"),
              (std::vector<std::string>{"P1|Shirt-Red|1|10.00|20.00|10.00", "P2|Cap|2|5.00|20.00|10.00",
                                        "P3|Pen|1|1.00|20.00|1.00"}));
    EXPECT_EQ(CustomerRow("17", 0, kXcCustomer),
              "Mrs Ann Smith|01227 000000|ann@example.com|ann@example.com|Smith "
              "Ltd|1 High St|Northgate|Canterbury|Kent|CT1 1AB|United Kingdom");
    // The second address has a name and street of its own but the telephone, email and buyer ID of
    // the first, and no company.
    EXPECT_EQ(CustomerRow("17", 1, kXcCustomer),
              "Dee Lane|01227 000000|ann@example.com|ann@example.com||2 Low "
              "Rd||Sandwich|Kent|CT13 0AA|United Kingdom");
    EXPECT_EQ(OrderRow("18", kXcOrder), "18|X-Cart|10.00|2.00|2.00|0.40|2.40|14.40|1|10|0|2008/12/25 14:30|");
    // As the order's sole line it carries the whole postage, 2.00 and 0.40 of VAT.
    EXPECT_EQ(LineRows("18", kXcLine),
              std::vector<std::string>{"P1|Shirt|SHIRT-1|1|10.00|20.00|2.00|2.00|0.40|10.00|0"});
    EXPECT_EQ(OrderRow("18", "sInvoiceNumber|sPaymentMethod|sPostalService|mNotes|sShippingInstructions|"
                             "sFeedbackReceived|sFeedbackLeft|sCurrency"),
              "18|PayPal|Royal Mail|Call first|Side door|Thanks|Left|\xC2\xA3");
}

// The status letters, and the rate told by the order's total and tax, snapped to the fixed rates.
TEST_F(XCartImportTest, StatusLettersAndTheRateTable) {
    struct Case {
        const char* what;
        vqtest::ExportRow changes;
        // The import's VAT percentage. It is 0 where the rate must come from the file, and 17.5
        // where the fallback is tested, so that a fallback cannot be mistaken for the usual 20.
        double vat;
        std::string order;
        // dVAT, dTax and nShipped; dTax after the lines are made to add up to the order's VAT.
        std::string line;
    };
    // The rate is the tax over the total without tax: 17.50 / (117.50 - 17.50) = 17.5%. Postage is
    // zero so that the goods alone make up the net 100.00. A total equal to its tax leaves a net
    // of zero, from which no rate can be worked out.
    auto taxed = [](const char* tax, const char* total) {
        return vqtest::ExportRow{{"price", "100.00"}, {"tax", tax}, {"total", total}, {"shipping_cost", "0"}};
    };
    const std::string date = "2008/12/25 14:30";
    // One item, payment status 10, not shipped, with a payment date and an empty dispatch date.
    const std::string paid = "1|10|0|" + date + "|";
    // Payment and shipping are set apart from each other: "Declined" gives payment status 6 with
    // shipped 1, hence a dispatch date without a payment date. Snapping changes the rate but not
    // the tax: 30.00 on a net 100.00 is stored at rate 20.00 and keeps its 30.00.
    const Case cases[] = {
        {"C is paid and shipped", {{"status", "C"}}, 0, "1|10|1|" + date + "|" + date, "20.00|2.00|1"},
        {"Q is unpaid", {{"status", "Q"}}, 0, "1|6|0||", "20.00|2.00|0"},
        {"P is paid, not shipped", {{"status", "P"}}, 0, paid, "20.00|2.00|0"},
        {"a word is read letter by letter",
         {{"status", "Complete"}},
         0,
         "1|10|1|" + date + "|" + date,
         "20.00|2.00|1"},
        {"a word with a D is unpaid", {{"status", "Declined"}}, 0, "1|6|1||" + date, "20.00|2.00|1"},
        {"20.00 on 120.00 is 20", taxed("20.00", "120.00"), 0, paid, "20.00|20.00|0"},
        {"17.50 on 117.50 is 17.5", taxed("17.50", "117.50"), 0, paid, "17.50|17.50|0"},
        {"15.00 on 115.00 is 15", taxed("15.00", "115.00"), 0, paid, "15.00|15.00|0"},
        {"5.00 on 105.00 is 5", taxed("5.00", "105.00"), 0, paid, "5.00|5.00|0"},
        {"30.00 on 130.00 is 20", taxed("30.00", "130.00"), 0, paid, "20.00|30.00|0"},
        {"1.00 on 101.00 is the import's VAT percentage", taxed("1.00", "101.00"), 17.5, paid,
         "17.50|1.00|0"},
        {"a total that is all tax is the import's VAT percentage", taxed("5.00", "5.00"), 17.5, paid,
         "17.50|5.00|0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases all import order 18, so the rows of the case before have to go first.
        Clear();
        vqtest::ChannelRunOptions options;
        options.vatPercentage = c.vat;
        const vqtest::ChannelRunResult result = Import({XCartRow("18", c.changes)}, options);
        EXPECT_TRUE(result.ok) << result.Log();
        EXPECT_EQ(OrderRow("18", "nTotalItems|nPaymentStatus|nShippedStatus|sPaymentDate|sDispatchDate"),
                  c.order);
        EXPECT_EQ(LineRows("18", "dVAT|dTax|nShipped"), std::vector<std::string>{c.line});
    }
}

TEST_F(XCartImportTest, AnOrderWithoutTaxHasPricesWithVatAtTheImportsRate) {
    // The file's tax is left empty in both runs, so the 20 set here is what the rate of the lines
    // comes from.
    vqtest::ChannelRunOptions vat;
    vat.vatPercentage = 20;
    const vqtest::ChannelRunResult result = Import(
        {XCartRow("18", {{"price", "12.00"}, {"tax", ""}, {"shipping_cost", "0"}, {"total", "12.00"}})}, vat);
    ASSERT_TRUE(result.ok) << result.Log();
    EXPECT_EQ(LineRows("18", kXcLine),
              std::vector<std::string>{"P1|Shirt|SHIRT-1|1|12.00|20.00|0.00|0.00|0.00|12.00|0"})
        << "tax model 0 puts the VAT the file does not state on the goods";
    // Model 1 takes the VAT out of the price instead: 12.00 / 1.20 = 10.00 net and 2.00 of tax,
    // while the order still totals 12.00.
    vat.taxModel = 1;
    Clear();
    ASSERT_TRUE(
        Import(
            {XCartRow("18", {{"price", "12.00"}, {"tax", ""}, {"shipping_cost", "0"}, {"total", "12.00"}})},
            vat)
            .ok);
    EXPECT_EQ(LineRows("18", kXcLine),
              std::vector<std::string>{"P1|Shirt|SHIRT-1|1|10.00|20.00|2.00|0.00|0.00|10.00|0"});
    EXPECT_EQ(OrderRow("18", "dSubTotal|dSubTotalTax|dTotalTax|dGrandTotal"), "10.00|2.00|2.00|12.00");
}

TEST_F(XCartImportTest, TheFileNameChoosesTheOrderPrefix) {
    // The stored "shopb" has to be found in "ShopB_orders.csv" whatever the case of the letters.
    // The name and the prefix belong together by the number at the end of their keys, here 3.
    Store("XCartUseMapping", 1);
    StoreText("XCartOFilename3", "shopb");
    StoreText("XCartOPrefix3", "SB");
    vqtest::ChannelRunResult result = Import({XCartRow("1001")}, {}, 54, "ShopB_orders.csv");
    ASSERT_TRUE(result.ok) << result.Log();
    // The prefix goes in front of the number in each of the four number columns, and also marks
    // the source as "X-Cart:SB".
    EXPECT_EQ(OrderRow("SB1001", "sSalesNum|sTransactionID|sOrderID|sInvoiceNumber|sListedOn"),
              "SB1001|SB1001|SB1001|SB1001|X-Cart:SB");

    // With mapping on, a file name that fits no stored entry refuses the import: nothing is
    // counted, the log names the file, and the order stored before stays.
    result = Import({XCartRow("1002")}, {}, 54, "other.csv");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.count, 0);
    EXPECT_EQ(StoredOrders(), "SB1001");
    EXPECT_NE(result.Log().find("matches the file name other.csv"), std::string::npos) << result.Log();

    // With mapping off the stored entry is ignored, even for a file name that would fit it.
    Store("XCartUseMapping", 0);
    result = Import({XCartRow("1003")}, {}, 54, "ShopB_orders.csv");
    ASSERT_TRUE(result.ok) << result.Log();
    EXPECT_EQ(OrderRow("1003", "sListedOn"), "X-Cart");
}

// The pair of product values of each line in two custom values from the first gift column on,
// the last pair held at C49 and C50; without gifts notes3 is the title's suffix.
TEST_F(XCartImportTest, GiftPairsGoIntoCustomValuesUpToC49AndC50) {
    std::vector<vqtest::ExportRow> rows;
    for (int i = 1; i <= 22; ++i)
        rows.push_back(XCartRow("17", {{"productid", "P" + std::to_string(i)},
                                       {"notes3", "N" + std::to_string(i)},
                                       {"wcode", "W" + std::to_string(i)}}));
    // A line without values still moves the pair on.
    rows[1].erase("notes3");
    rows[1].erase("wcode");
    Store("XCartUseGifts", 1);
    Store("XCartUseGiftsCustom", 10);
    vqtest::ChannelRunResult result = Import(rows);
    ASSERT_TRUE(result.ok) << result.Log();
    // C9 shows that nothing is written before the first gift column, and the empty C12 and C13 are
    // the pair of the line without values.
    EXPECT_EQ(Row("C9|C10|C11|C12|C13|C14|C15|C47|C48|C49|C50",
                  "TCustomValues where nOrderSeq = (select nOrderSeq from TOrder where sSalesNum = '17')"),
              "|N1|W1|||N3|W3|W19|N20|N22|W22");
    // With gifts on, notes3 must not show up in the title as well.
    EXPECT_EQ(LineRows("17", "sItemTitle")[0], "Shirt");

    Clear();
    Store("XCartUseGifts", 0);
    result = Import({rows[0], rows[1]});
    ASSERT_TRUE(result.ok) << result.Log();
    // The second row has no notes3, so its title gets no empty brackets.
    EXPECT_EQ(LineRows("17", "sItemTitle"), (std::vector<std::string>{"Shirt(N1)", "Shirt"}));
    EXPECT_EQ(CountOf("TCustomValues"), "0");
}

// The row with the empty product ID and the P3 row after it are both left out, yet the import
// still counts as successful.
TEST_F(XCartImportTest, AnEmptyProductIdEndsTheOrdersLines) {
    const vqtest::ChannelRunResult result =
        Import({XCartRow("17"), XCartRow("17", {{"productid", ""}}), XCartRow("17", {{"productid", "P3"}})});
    ASSERT_TRUE(result.ok) << result.Log();
    EXPECT_EQ(LineRows("17", "sItemID"), std::vector<std::string>{"P1"});
}

TEST_F(XCartImportTest, DetailsAreTheShippingInstructionsOnlyWhenAsked) {
    // The first test leaves this setting alone and gets "Side door" in the column that has to be
    // empty here.
    Store("XCartNotesAsShipping", 0);
    const vqtest::ChannelRunResult result = Import({XCartRow("18")});
    ASSERT_TRUE(result.ok) << result.Log();
    EXPECT_EQ(OrderRow("18", "sShippingInstructions|mNotes"), "|Call first");
}

// The export breaks a field onto a line of its own that starts with two blanks, with or without
// "&quot;" around it; the field is joined back.
TEST_F(XCartImportTest, ContinuationLinesAreJoinedToTheirField) {
    std::string text = XCartFile({XCartRow("17"), XCartRow("18"), XCartRow("19")});
    // Replaces the field between its commas, which stay, and so leaves the rest of the row as it
    // was. The row is found by the line end before its order number, so the file's first row
    // cannot be broken this way; order 17 stands there and stays whole for comparison. The
    // position is looked up on each call because an earlier break has moved the text.
    auto breakDetails = [&](const std::string& order, const std::string& broken) {
        const size_t row = text.find("\r\n" + order + ",") + 2;
        const size_t at = text.find(",Side door,", row);
        text.replace(at + 1, std::string("Side door").size(), broken);
    };
    // The row now ends after a comma, the field follows on a line of its own, and the next line
    // starts with the comma before "Thanks". A wrong join would shift the feedback column, which
    // is why it is checked too.
    breakDetails("18", "\r\n  &quot;Side door&quot;\r\n");
    breakDetails("19", "\r\n  Side door\r\n");
    const vqtest::ChannelRunResult result = Run<CXCartImport>(WriteFile("xcart.csv", text));
    ASSERT_TRUE(result.ok) << result.Log();
    for (const char* order : {"17", "18", "19"})
        EXPECT_EQ(OrderRow(order, "sShippingInstructions|sFeedbackReceived"), "Side door|Thanks") << order;
}

// The joins of continuation lines one line at a time, as over the text of the whole file: the
// "&quot;" joins first, a continuation takes the line after it on, and the file's last piece
// keeps its blanks.
TEST(XCartRebuildLinesTest, ContinuationsJoinAsOverTheWholeText) {
    struct Case {
        std::vector<CString> lines;
        std::vector<CString> rebuilt;
    };
    // In "a", "  b", "  c", "d" the line "  b" is joined in quotes and takes "  c" on unchanged,
    // so "  c" does not count as a continuation itself and the result is a"b"  c. In "a&quot;", "
    // &quot;b" the line end with the blanks and "&quot;" becomes one quote first; the "&quot;"
    // after a then no longer stands at a line end and stays as it is.
    const Case cases[] = {
        {{"17,a", "  &quot;Side door&quot;", ",x"}, {"H", "17,a\"Side door\",x"}},
        {{"17,a", "  Side door", ",x"}, {"H", "17,a\"Side door\",x"}},
        {{"  a&quot;"}, {"H", "  a\""}},
        {{"  b", "c"}, {"H", "b", "c"}},
        {{"a", "  b"}, {"H", "a\"b\""}},
        {{"a", "  b", "  c", "d"}, {"H", "a\"b\"  c", "d"}},
        {{"a&quot;", "  &quot;b", "", "c"}, {"H", "a&quot;\"b", "", "c"}},
        {{"a", "", "  ", "b"}, {"H", "a", "\"\"b"}},
        {{}, {"H"}},
    };
    for (const Case& c : cases) {
        size_t at = 0;
        // Hands out one line per call and returns false once the list is used up, as a reader does
        // at the end of a file.
        const WorkLineSource next = [&](CString& line) {
            if (at >= c.lines.size())
                return false;
            line = c.lines[at++];
            return true;
        };
        // The "H" given here comes out as the first line, even when the source has none. It comes
        // out once although the calls below are alike, so an edit keeps its place between calls
        // and each case needs a new one.
        const WorkLineEdit edit = CXCartImport::RebuildLines("H");
        std::vector<CString> rebuilt;
        for (CString line; edit(next, line);)
            rebuilt.push_back(line);
        EXPECT_EQ(rebuilt, c.rebuilt) << (c.lines.empty() ? CString() : c.lines[0]);
    }
}

// The first line is data: a header row the export did not write is read as an order too, and
// refused, since its date is no date; the orders after it go in.
TEST_F(XCartImportTest, AFileStartingWithAHeaderRowImportsItAsAnOrder) {
    // The column names become an ordinary row: "orderid" lands in the order number and "date" in
    // the date, which is what the log message shows.
    std::string header;
    for (const std::string& name : vqtest::XCartColumns())
        header += (header.empty() ? "" : ",") + name;
    const vqtest::ChannelRunResult result =
        Run<CXCartImport>(WriteFile("xcart.csv", header + "\r\n" + XCartFile({XCartRow("18")})));
    // One refused order makes the whole run report failure, although order 18 is stored.
    EXPECT_FALSE(result.ok) << result.Log();
    EXPECT_NE(result.Log().find("Order orderid not imported - date \"date\" is not a date"),
              std::string::npos)
        << result.Log();
    EXPECT_EQ(StoredOrders(), "18");
}

// The same orders in the three layouts: the same rows. The layout is told by the first row's own
// field count, also when that row's last column (the cost) is empty and the line ends in a comma.
TEST_F(XCartImportTest, EveryLayoutImportsTheSameRows) {
    const vqtest::ExportRow common = {
        {"b_title", ""}, {"blank", ""}, {"s_firstname", ""}, {"s_lastname", ""}};
    // The changes are taken by value so that they can be filled up here; emplace leaves a column
    // alone that the row has set itself.
    auto row = [&](const std::string& order, vqtest::ExportRow changes) {
        for (const auto& [column, value] : common)
            changes.emplace(column, value);
        return XCartRow(order, changes);
    };
    for (const char* cost : {"4.00", ""}) {
        SCOPED_TRACE(std::string("first cost [") + cost + "]");
        const std::vector<vqtest::ExportRow> rows = {
            row("17", {{"product_options", "Red"}, {"costp", cost}, {"total", "26.40"}, {"tax", "4.40"}}),
            row("17", {{"productid", "P2"}, {"notes3", "Gift"}, {"wcode", "W1"}}),
            row("18", {{"status", "C"}, {"b_country", "FR"}})};
        // What the 54-column run stored; the runs with 53 and 47 columns are compared with it. It
        // starts empty for each cost, so the two costs are not compared with each other.
        std::vector<std::string> first;
        for (int layout : {54, 53, 47}) {
            SCOPED_TRACE(layout);
            Clear();
            // Clear does not touch the customers, and their rows are compared below.
            Exec("delete from TCustomer");
            const vqtest::ChannelRunResult result = Import(rows, {}, layout);
            ASSERT_TRUE(result.ok) << result.Log();
            EXPECT_EQ(result.count, 2);
            std::vector<std::string> stored;
            for (const char* order : {"17", "18"}) {
                stored.push_back(OrderRow(order, kXcOrder));
                stored.push_back(
                    OrderRow(order, "sFeedbackLeft|sFeedbackReceived|mNotes|sShippingInstructions"));
                for (const std::string& line : LineRows(order, kXcLine))
                    stored.push_back(line);
                for (int type : {0, 1})
                    stored.push_back(CustomerRow(order, type, kXcCustomer));
            }
            if (first.empty())
                first = stored;
            else
                EXPECT_EQ(stored, first);
        }
        // For order 17 the list holds the order's columns, its texts, two lines and two customers,
        // so the lines are at 2 and 3 and the first customer at 4. The order's postage of 2.00 and
        // its VAT of 0.40 are shared by the two lines: 1.00 and 0.20 each.
        EXPECT_EQ(first[2], "P1|Shirt-Red|SHIRT-1|1|10.00|20.00|2.00|1.00|0.20|10.00|0");
        EXPECT_EQ(first[3], "P2|Shirt(Gift)|SHIRT-1|1|10.00|20.00|2.00|1.00|0.20|10.00|0");
        EXPECT_EQ(first[4],
                  "Ann Smith|01227 000000|ann@example.com|ann@example.com|Smith Ltd|1 High St|Northgate|"
                  "Canterbury|Kent|CT1 1AB|United Kingdom");
    }
}

} // namespace
