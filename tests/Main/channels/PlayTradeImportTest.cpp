/*
 * Runs the PlayTrade import over small tab-separated reports made in code and checks what reaches
 * the order, line and customer tables. In each test PlayTradeRow gives a good row with a few
 * columns overridden, PlayTradeFile turns rows into text, WriteFile puts it on disk, and Run
 * imports it and hands back ok, count and log. Stored rows are read back as one string of values
 * joined by "|", so an expected string has to follow the column lists below value for value.
 * Settings and stored orders outlive a single import, so tests that loop over cases set the
 * switches or empty the tables again before each run.
 */
#include "Main/channels/PlayTradeImport.h"

#include "ChannelImportFixture.h"
#include "Common/Settings/RegistryKey.h"
#include "support/AfxText.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using vqtest::PlayTradeFile;
using vqtest::PlayTradeRow;

// Expected order strings list their values in this order, so a column added here needs a value in
// the same place in each of them. The last item is an SQL expression rather than a column: it
// fixes the fee at two decimals, so 1.25 is compared as text.
constexpr const char* kPtOrder =
    "dGrandTotal|dSubTotal|dSubTotalTax|dTotalTax|dTotalPnP|dTotalPnPTax|sCurrency|nPaymentStatus|"
    "nShippedStatus|sPaymentDate|sDispatchDate|nTotalItems|printf('%.2f', nFees)";
// dVAT holds the rate and dTax the amount. For a gross of 10.00 at 20 the row reads price 8.33,
// dVAT 20.00, dTax 1.67 and dTotal 8.33, so the line total is net.
constexpr const char* kPtLine = "sItemID|sItemTitle|sSKU|nQty|dPrice|dVAT|dTax|dPnP|dPnPTax|dTotal|nShipped";
// In the expected rows the town lands in sAddress3, while sAddress4, sCounty, sCompany and sTel
// stay empty; hence the runs of bare separators.
constexpr const char* kPtCustomer =
    "sName|sBuyerID|sEmail|sAddress1|sAddress2|sAddress3|sAddress4|sCounty|sPostCode|sCountry|sCompany|sTel";

using vqtest::kEuro;

class PlayTradeImportTest : public vqtest::ChannelImportTest {
protected:
    // Writes a switch to the order processing key, where it stays until it is written again. A
    // case that wants a switch off must therefore store 0 rather than leave it out.
    static void Store(const char* name, long value) {
        CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\FNKD", name, value);
    }
};

// Each row is one order of one line; what the prices, the conversion, the status, the dispatch
// mark and the VAT give.
TEST_F(PlayTradeImportTest, ARowBecomesOneOrderOfOneLine) {
    // One variation of the good row, with the settings it is imported under and the two stored
    // rows it must give.
    struct Case {
        const char* what;
        // Columns that replace those of the good row; an empty list imports it unchanged.
        vqtest::ExportRow changes;
        bool convert;
        double vat;
        // The VAT split on, for the United Kingdom only.
        bool splitForUkOnly;
        // Expected values in the order of kPtOrder and, in the next field, of kPtLine.
        std::string order;
        std::string line;
    };
    const std::string date = "2008/12/25 14:30";
    // Common tail of a paid, undispatched order in pounds: currency, payment status 10, shipped 0,
    // payment date, an empty dispatch date, one item and the fee. Unpaid rows differ from it by
    // status 6 and an empty payment date.
    const std::string paid = std::string(vqtest::kPound) + "|10|0|" + date + "||1|1.25";
    // The good row carries 10.00 in pounds, 12.50 in euros and a rate of 0.8. Converting gives
    // 12.50 x 0.8 = 10.00, the same as the pound price, so the case at 0.9 is the one that proves
    // the pound price is replaced: 12.50 x 0.9 = 11.25. VAT is taken out of the gross: 10.00 / 1.2
    // = 8.33 and 10.00 - 8.33 = 1.67, while the grand total stays 10.00. For Norway with the split
    // limited, the whole 10.00 stays net and the line's rate is 0.00.
    const Case cases[] = {
        {"a paid sale in pounds",
         {},
         false,
         0,
         false,
         "10.00|10.00|0.00|0.00|0.00|0.00|" + paid,
         "L-77|Space Game|GAME-1|1|10.00|0.00|0.00|0.00|0.00|10.00|0"},
        {"Authorised in any letter case is unpaid",
         {{"payments-status", "authorised"}},
         false,
         0,
         false,
         std::string("10.00|10.00|0.00|0.00|0.00|0.00|") + vqtest::kPound + "|6|0|||1|1.25",
         "L-77|Space Game|GAME-1|1|10.00|0.00|0.00|0.00|0.00|10.00|0"},
        {"Refunded is unpaid",
         {{"payments-status", "Refunded"}},
         false,
         0,
         false,
         std::string("10.00|10.00|0.00|0.00|0.00|0.00|") + vqtest::kPound + "|6|0|||1|1.25",
         "L-77|Space Game|GAME-1|1|10.00|0.00|0.00|0.00|0.00|10.00|0"},
        {"a euro price alone, conversion off",
         {{"delivered-price-gbp", ""}},
         false,
         0,
         false,
         std::string("12.50|12.50|0.00|0.00|0.00|0.00|") + kEuro + "|10|0|" + date + "||1|1.25",
         "L-77|Space Game|GAME-1|1|12.50|0.00|0.00|0.00|0.00|12.50|0"},
        {"a euro price alone, conversion on at 0.8",
         {{"delivered-price-gbp", ""}},
         true,
         0,
         false,
         "10.00|10.00|0.00|0.00|0.00|0.00|" + paid,
         "L-77|Space Game|GAME-1|1|10.00|0.00|0.00|0.00|0.00|10.00|0"},
        {"conversion replaces a pound price too",
         {{"exchange-rate", "0.9"}},
         true,
         0,
         false,
         "11.25|11.25|0.00|0.00|0.00|0.00|" + paid,
         "L-77|Space Game|GAME-1|1|11.25|0.00|0.00|0.00|0.00|11.25|0"},
        {"an empty rate converts nothing",
         {{"delivered-price-gbp", ""}, {"exchange-rate", ""}},
         true,
         0,
         false,
         std::string("12.50|12.50|0.00|0.00|0.00|0.00|") + kEuro + "|10|0|" + date + "||1|1.25",
         "L-77|Space Game|GAME-1|1|12.50|0.00|0.00|0.00|0.00|12.50|0"},
        {"a rate of 0 converts nothing",
         {{"exchange-rate", "0"}},
         true,
         0,
         false,
         "10.00|10.00|0.00|0.00|0.00|0.00|" + paid,
         "L-77|Space Game|GAME-1|1|10.00|0.00|0.00|0.00|0.00|10.00|0"},
        {"a lower-case y is not dispatched",
         {{"dispatched", "y"}},
         false,
         0,
         false,
         "10.00|10.00|0.00|0.00|0.00|0.00|" + paid,
         "L-77|Space Game|GAME-1|1|10.00|0.00|0.00|0.00|0.00|10.00|0"},
        {"Y is dispatched",
         {{"dispatched", "Y"}},
         false,
         0,
         false,
         std::string("10.00|10.00|0.00|0.00|0.00|0.00|") + vqtest::kPound + "|10|1|" + date + "|" + date +
             "|1|1.25",
         "L-77|Space Game|GAME-1|1|10.00|0.00|0.00|0.00|0.00|10.00|1"},
        {"VAT at 20 taken out",
         {},
         false,
         20,
         false,
         "10.00|8.33|1.67|1.67|0.00|0.00|" + paid,
         "L-77|Space Game|GAME-1|1|8.33|20.00|1.67|0.00|0.00|8.33|0"},
        {"VAT at 20 on a customer outside the split list",
         {{"ship-country", "Norway"}},
         false,
         20,
         true,
         "10.00|10.00|0.00|0.00|0.00|0.00|" + paid,
         "L-77|Space Game|GAME-1|1|10.00|0.00|0.00|0.00|0.00|10.00|0"},
        {"VAT at 20 on a customer inside the split list",
         {},
         false,
         20,
         true,
         "10.00|8.33|1.67|1.67|0.00|0.00|" + paid,
         "L-77|Space Game|GAME-1|1|8.33|20.00|1.67|0.00|0.00|8.33|0"},
        {"a large gross keeps its pence",
         {{"delivered-price-gbp", "3000.00"}},
         false,
         20,
         false,
         "3000.00|2500.00|500.00|500.00|0.00|0.00|" + paid,
         "L-77|Space Game|GAME-1|1|2500.00|20.00|500.00|0.00|0.00|2500.00|0"},
        // With a sku the price is taken to two places first; without one it is truncated.
        {"a price of three places with a sku",
         {{"delivered-price-gbp", "9.999"}},
         false,
         0,
         false,
         "10.00|10.00|0.00|0.00|0.00|0.00|" + paid,
         "L-77|Space Game|GAME-1|1|10.00|0.00|0.00|0.00|0.00|10.00|0"},
        {"a price of three places without a sku",
         {{"delivered-price-gbp", "9.999"}, {"sku", ""}},
         false,
         0,
         false,
         "9.99|9.99|0.00|0.00|0.00|0.00|" + paid,
         "L-77|Space Game||1|9.99|0.00|0.00|0.00|0.00|9.99|0"},
    };
    for (const Case& c : cases) {
        // Puts the case's description into any failure below, since all cases share the same
        // checks.
        SCOPED_TRACE(c.what);
        // Each case imports the id P1 again, and an order already stored is passed over, so
        // without this later cases would be checked against the first one's row. The lines go as
        // well because LineRows is compared as a whole list, where a leftover line would be one
        // too many.
        Exec("delete from TOrder");
        Exec("delete from TOrderLine");
        // Both switches are written for each case, on or off, so that nothing carries over from
        // the case before.
        Store("PlayTradeConvertToGBP", c.convert ? 1 : 0);
        Store("PlaytradeSplitVAT", c.splitForUkOnly ? 1 : 0);
        vqtest::ChannelRunOptions options;
        options.vatPercentage = c.vat;
        const vqtest::ChannelRunResult result = Run<CPlayTradeImport>(
            WriteFile("playtrade.txt", PlayTradeFile({PlayTradeRow("P1", c.changes)})), options);
        // EXPECT rather than ASSERT, so that one failing case does not keep the remaining ones
        // from running.
        EXPECT_TRUE(result.ok) << result.Log();
        EXPECT_EQ(result.count, 1);
        EXPECT_EQ(OrderRow("P1", kPtOrder), c.order);
        EXPECT_EQ(LineRows("P1", kPtLine), std::vector<std::string>{c.line});
    }
}

// P2 covers two edges at once: with no buyer name the e-mail address becomes the buyer id, and the
// apostrophe in O'Neill must come through storage unchanged.
TEST_F(PlayTradeImportTest, TheRecipientIsBothCustomersAndTheOrderIsNamedByItsId) {
    const vqtest::ChannelRunResult result = Run<CPlayTradeImport>(
        WriteFile("playtrade.txt",
                  PlayTradeFile({PlayTradeRow("P1"),
                                 PlayTradeRow("P2", {{"buyer-name", ""}, {"recipient-name", "O'Neill"}})})));
    ASSERT_TRUE(result.ok) << result.Log();
    EXPECT_EQ(result.count, 2);
    // Each order has a customer row of type 0 and one of type 1, and both must hold the same
    // recipient.
    for (int type : {0, 1}) {
        EXPECT_EQ(
            CustomerRow("P1", type, kPtCustomer),
            "Ann Smith|annplays|ann@example.com|1 High St|Northgate|Canterbury|||CT1 1AB|United Kingdom||");
        EXPECT_EQ(CustomerRow("P2", type, kPtCustomer),
                  "O'Neill|ann@example.com|ann@example.com|1 High St|Northgate|Canterbury|||CT1 1AB|United "
                  "Kingdom||");
    }
    // One report id fills four columns, one date fills three, and the channel's name serves as
    // source, payment method and listing place.
    EXPECT_EQ(OrderRow("P1", "sSalesNum|sTransactionID|sOrderID|sInvoiceNumber|sSalesSource|sPaymentMethod|"
                             "sListedOn|sOrderDate|sCheckoutDate|sInvoiceDate|sPostalService"),
              "P1|P1|P1|P1|PlayTrade|PlayTrade|PlayTrade|2008/12/25 14:30|2008/12/25 14:30|2008/12/25 "
              "14:30|Royal Mail");
}

// The report's title before the header, quotes that mean nothing, columns in another order and
// added ones: the same order. The header is read from "payments-status" on, so the reordered
// columns all follow it.
TEST_F(PlayTradeImportTest, TheHeaderStartsAtPaymentsStatusAndQuotesAreDropped) {
    std::vector<std::string> columns = vqtest::kPlayTradeColumns;
    // The first column is left where it is because the header is looked for by that name; anything
    // moved in front of it would not be read as part of the header.
    std::reverse(columns.begin() + 1, columns.end());
    columns.push_back("extra-column");
    const std::string reordered = PlayTradeFile({PlayTradeRow("P1", {{"extra-column", "x"}})}, columns);
    // The generated text begins with "payments-status"; that name is cut off and put back behind
    // the title and a tab. The result is the whole report with the title on the same line as the
    // header, not on a line of its own.
    const std::string titled = "Order report 2008\tpayments-status" +
                               PlayTradeFile({PlayTradeRow("P1", {{"item-name", "\"Space\" Game"}})})
                                   .substr(std::string("payments-status").size());
    // Both variants must give the very line that the plain report gives, so "Space" in quotes is
    // stored as Space without them.
    for (const std::string& file : {reordered, titled}) {
        Exec("delete from TOrder");
        Exec("delete from TOrderLine");
        const vqtest::ChannelRunResult result = Run<CPlayTradeImport>(WriteFile("playtrade.txt", file));
        EXPECT_TRUE(result.ok) << result.Log();
        EXPECT_EQ(result.count, 1);
        EXPECT_EQ(LineRows("P1", kPtLine),
                  std::vector<std::string>{"L-77|Space Game|GAME-1|1|10.00|0.00|0.00|0.00|0.00|10.00|0"});
    }
}

// Two imports of the same three rows, with no clearing in between: the first stores only the paid
// P1, the second has to add the other two.
TEST_F(PlayTradeImportTest, PaidOnlySkipsUnpaidRowsAndAStoredOrderIsNotImportedAgain) {
    vqtest::ChannelRunOptions paidOnly;
    paidOnly.paidOnly = true;
    paidOnly.verbose = true;
    const std::string file =
        WriteFile("playtrade.txt",
                  PlayTradeFile({PlayTradeRow("P1"), PlayTradeRow("P2", {{"payments-status", "Pending"}}),
                                 PlayTradeRow("P3", {{"payments-status", "Cancelled"}})}));
    vqtest::ChannelRunResult result = Run<CPlayTradeImport>(file, paidOnly);
    EXPECT_TRUE(result.ok) << result.Log();
    EXPECT_EQ(result.count, 1);
    EXPECT_EQ(StoredOrders(), "P1");
    // One log line is expected for each skipped row, here the Pending and the Cancelled one. The
    // text is searched for within the line, so whatever stands around it does not matter.
    EXPECT_EQ(std::count_if(result.log.begin(), result.log.end(),
                            [](const std::string& line) {
                                return line.find("Order ignored, no payment received") != std::string::npos;
                            }),
              2)
        << result.Log();

    // Run without the paid-only option, the unpaid rows are now taken. P1 is already stored, so
    // the count is 2 and not 3, and three lines in total show that its line was not added twice.
    result = Run<CPlayTradeImport>(file);
    EXPECT_TRUE(result.ok) << result.Log();
    EXPECT_EQ(result.count, 2);
    EXPECT_EQ(StoredOrders(), "P1,P2,P3");
    EXPECT_EQ(CountOf("TOrderLine"), "3");
}

// A price, rate or fee that is not a number refuses its order by name rather than reading as 0;
// a price the order does not read is no fault.
TEST_F(PlayTradeImportTest, AValueThatIsNotANumberRefusesItsOrder) {
    // The convert switch decides which columns are read: on, the euro price and the rate; off, the
    // pound price, or the euro price where the pound one is empty.
    struct Case {
        const char* what;
        vqtest::ExportRow changes;
        bool convert;
        // The log text expected for P2, or empty where the odd value sits in a column that is not
        // read and the order must go through.
        std::string refusal;
    };
    // Several values start with a good number, such as "10.00 GBP", "12,50" and "0.8x". They are
    // refused all the same, so a value has to be a number to its very end.
    const Case cases[] = {
        {"a pound price in words",
         {{"delivered-price-gbp", "ten"}},
         false,
         "Order P2 not imported - delivered-price-gbp \"ten\" is not a number"},
        {"a pound price without a sku",
         {{"delivered-price-gbp", "10.00 GBP"}, {"sku", ""}},
         false,
         "Order P2 not imported - delivered-price-gbp \"10.00 GBP\" is not a number"},
        {"a euro price that is the price",
         {{"delivered-price-gbp", ""}, {"delivered-price-euro", "n/a"}},
         false,
         "Order P2 not imported - delivered-price-euro \"n/a\" is not a number"},
        {"a euro price to convert",
         {{"delivered-price-euro", "12,50"}},
         true,
         "Order P2 not imported - delivered-price-euro \"12,50\" is not a number"},
        {"a rate to convert at",
         {{"exchange-rate", "0.8x"}},
         true,
         "Order P2 not imported - exchange-rate \"0.8x\" is not a number"},
        {"a fee",
         {{"playtrade-fees-gbp", "-1,25"}},
         false,
         "Order P2 not imported - playtrade-fees-gbp \"-1,25\" is not a number"},
        {"a euro price beside a pound price, nothing converted",
         {{"delivered-price-euro", "n/a"}},
         false,
         ""},
        {"a rate with nothing converted", {{"exchange-rate", "n/a"}}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Store("PlayTradeConvertToGBP", c.convert ? 1 : 0);
        // The two files differ only in P2. P1 before it and P3 after it are there to show that a
        // refusal concerns the one order and not its neighbours.
        const std::string good = WriteFile(
            "good.txt", PlayTradeFile({PlayTradeRow("P1"), PlayTradeRow("P2"), PlayTradeRow("P3")}));
        const std::string bad =
            WriteFile("bad.txt",
                      PlayTradeFile({PlayTradeRow("P1"), PlayTradeRow("P2", c.changes), PlayTradeRow("P3")}));
        ExpectNumberRefused<CPlayTradeImport>(good, bad, "P2", 3, c.refusal);
    }
}

// A row a field short is the frame's removed line: Import false, the other rows stored.
TEST_F(PlayTradeImportTest, ARowAFieldShortIsRemovedAndTheImportFails) {
    std::string file = PlayTradeFile({PlayTradeRow("P1"), PlayTradeRow("P2")});
    // The last line break closes the row of P2, so the cut that follows touches that row alone.
    const size_t end = file.rfind("\r\n");
    // Removes the last tab and the field behind it but keeps the line break, leaving the row
    // exactly one field short. The search starts just before the break, so an empty last field,
    // where the tab is the final character, is handled too.
    file.erase(file.rfind('\t', end - 1), end - file.rfind('\t', end - 1));
    const vqtest::ChannelRunResult result = Run<CPlayTradeImport>(WriteFile("playtrade.txt", file));
    // A false result does not mean that nothing was stored: P1 stays in the database and is
    // counted.
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.count, 1);
    EXPECT_EQ(StoredOrders(), "P1");
}

} // namespace
