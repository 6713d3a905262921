/*
 * Runs the eBid and osCommerce importers over generated files and checks the ok flag, the count of
 * orders, the run log and the rows in the database. The larger tests are tables of cases: a loop
 * clears what the case before left behind, runs one case and compares. Within a test the database
 * lives on from one import to the next, and an order number already stored is skipped, so the
 * order of imports matters. The VAT decision is tested without a file, through a small importer
 * class that reads the settings and answers for one customer.
 */
#include "Main/channels/ChannelFileImport.h"

#include "ChannelImportFixture.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/channels/EBidImport.h"
#include "Main/channels/OsCommerceImport.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using vqtest::EBidFile;
using vqtest::EBidRow;
using vqtest::LogLines;

// The text with `with` in place of the first `what` after the line that holds `within`.
std::string ReplacedIn(std::string text, const std::string& within, const std::string& what,
                       const std::string& with) {
    // The search for `what` starts at the beginning of the line that holds `within`, so a match
    // earlier on that line counts too. In the first line rfind gives npos, and npos + 1 is 0, the
    // start of the text. A `within` that is not found also searches from the start.
    const size_t line = text.find(within);
    const size_t at = text.find(what, line == std::string::npos ? 0 : text.rfind('\n', line) + 1);
    // When `what` is not found, `at` is npos and replace throws std::out_of_range, so a case
    // cannot run by mistake on a file that was left unchanged.
    return text.replace(at, what.size(), with);
}

// Works on its own copy, so shared lists such as kEBidColumns stay whole. A name that is not in
// the list changes nothing.
std::vector<std::string> Without(std::vector<std::string> columns, const std::string& name) {
    std::erase(columns, name);
    return columns;
}

// The second order, E2, differs from the default row in title, name and postcode, which lets the
// log lines of the two orders be told apart by name (Ann Smith, Bob Jones). It keeps the default
// buyer, mugfan. Values in `changes` win over the ones set here.
vqtest::ExportRow Second(const vqtest::ExportRow& changes = {}) {
    vqtest::ExportRow all = {{"TITLE", "Red Mug"}, {"NAME", "Bob Jones"}, {"ZIP", "CT2 2BB"}};
    for (const auto& [column, value] : changes)
        all[column] = value;
    return EBidRow("E2", all);
}

// Writes the rows comma-separated with the columns in the given order, for files whose header
// differs from the usual one.
std::string OsCommerceFileIn(const std::vector<vqtest::ExportRow>& rows,
                             const std::vector<std::string>& columns) {
    return vqtest::DelimitedText(columns, rows, ',');
}

// Adds a choice of importer at run time: the tables of cases hold an order type as a number, while
// Run needs the importer class as a template argument.
class ChannelFileImportTest : public vqtest::ChannelImportTest {
protected:
    vqtest::ChannelRunResult RunOf(int orderType, const std::string& file,
                                   const vqtest::ChannelRunOptions& options) {
        switch (orderType) {
        case CEBidImport::kOrderType:
            return Run<CEBidImport>(file, options);
        case COsCommerceImport::kOrderType:
            return Run<COsCommerceImport>(file, options);
        }
        // ADD_FAILURE marks the test as failed but lets it go on, so the caller gets an empty
        // result and the remaining cases still run.
        ADD_FAILURE() << "no importer of type " << orderType;
        return {};
    }
};

// The frame's steps as the run log shows them, over files that differ from a plain one in one way.
TEST_F(ChannelFileImportTest, EdgeCasesOfTheFrame) {
    struct Case {
        // Shown by SCOPED_TRACE with each failed check, to tell which row of the table it belongs
        // to.
        const char* what;
        // 7 runs the eBid importer and 8 the osCommerce one, through RunOf.
        int orderType;
        std::string file;
        vqtest::ChannelRunOptions options;
        bool ok;
        long count;
        // The orders stored afterwards, by sales number.
        std::string stored;
        // Compared as a whole, line by line and in order, so one log line more or less in the
        // importer changes the expected value of many cases.
        LogLines log;
        // A file imported before, without looking at its log.
        std::string before = "";
        // The lines of the first stored order as "SKU|price|total|postage"; not looked at when empty.
        std::vector<std::string> lines = {};
    };
    const std::string plain = EBidFile({EBidRow("E1"), Second()});
    // The first three lines of a run's log. The number is that of the blank lines dropped before
    // the format is looked for.
    auto head = [](long blanks) -> LogLines {
        return {"Processing <tmp>/in.txt...", "     Removing blank lines",
                "          " + std::to_string(blanks) + " blank lines removed"};
    };
    // The field count belongs to the format and not to the file: the cases with a column added and
    // with a column missing both expect the same 21 as the plain file.
    auto found = [](const char* columns, const char* name) -> LogLines {
        return {"     Find file format",
                std::string("          ") + columns + " fields per item found (" + name + " format)",
                "     Checking each line conforms to format found"};
    };
    // Strings the parts together in the order given, so each case reads as the sequence of steps
    // in its run.
    auto join = [](std::initializer_list<LogLines> parts) {
        LogLines all;
        for (const LogLines& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    // What the base's writers log with verbose logging, for an order written whole.
    auto written = [](const std::string& buyer, const std::string& order, const std::string& sku,
                      const std::string& name) -> LogLines {
        // The customer line comes twice because an order stores two customer rows, type 0 and type
        // 1. TextsAreStoredAsTheFileHoldsThem reads both of them back.
        return {
            "          New customer " + buyer + " added",     "          New customer " + buyer + " added",
            "          New Order line " + order + " added",   "          New orderline for " + sku + " added",
            "          Existing order " + order + " updated", "          Order added for: " + name};
    };
    // Verbose logging names the missing columns, with an empty list when none is missing.
    const std::string kNoneMissing = "     Information only (not required):Fields not found in file are []";
    const LogLines eBidFound = found("21", "eBid");
    const LogLines osFound = found("38", "osCommerce");
    // Both osCommerce orders have the same delivery name, and that is the name this log line
    // shows, so the two lines are equal. The buyer in the verbose log is the billing name, Bill
    // Payer.
    const LogLines osAdded = {"          Order added for: Dee Lane", "          Order added for: Dee Lane"};
    // Order 1001 of two rows, order 1002 of one; each 20.00 of goods.
    const vqtest::ExportRow twenty = {{"Subtotal", "20.00"}, {"Total", "23.00"}};
    // emplace leaves a column alone that is already there, so a Subtotal or Total given in
    // `changes` wins over the 20.00 and 23.00 added here.
    auto withTwenty = [&](const std::string& number, vqtest::ExportRow changes) {
        for (const auto& [column, value] : twenty)
            changes.emplace(column, value);
        return vqtest::OsCommerceRow(number, changes);
    };
    // The goods add up, so no line price has to be adjusted: order 1001 has two lines of 10.00 and
    // order 1002 one of 20.00, each with a subtotal of 20.00, and 3.00 of shipping makes the total
    // of 23.00. The cases that look at the lines of 1001 expect the postage on the last one,
    // HAT-2.
    const std::vector<vqtest::ExportRow> osRows = {
        withTwenty("1001", {}), withTwenty("1001", {{"ProductRef", "P2"}, {"ProductModel", "HAT-2"}}),
        withTwenty("1002", {{"ProductPrice", "20.00"}})};
    const std::string osPlain = vqtest::OsCommerceFile(osRows);
    // A row of order 1001 as the rewrite writes it.
    auto osRecord = [](const std::string& ref, const std::string& model) {
        // The values repeat the defaults of OsCommerceRow together with the totals from
        // withTwenty. A change to either has to be made here as well, or the case of the short row
        // fails on its log.
        return "1001,2009-12-25 10:30:00,GBP,PayPal,Royal Mail,Processing,Dee Lane,,2 Low "
               "Rd,Eastry,Sandwich,CT13 0AA,"
               "Kent,United Kingdom,dee@example.com,Bill Payer,Payer Ltd,1 High St,Northgate,Canterbury,CT1 "
               "1AB,Kent,"
               "United Kingdom,bill@example.com,20.00,0.00,3.00,23.00,0," +
               ref + "," + model + ",Shirt,10.00,0,1,01227 000000,,";
    };
    // Reversing the header moves the columns about while each value stays under its name, so the
    // import comes out right only if fields are found by column name.
    std::vector<std::string> osReordered = vqtest::OsCommerceColumns();
    std::reverse(osReordered.begin(), osReordered.end());
    const LogLines bothAdded = {"          Order added for: Ann Smith",
                                "          Order added for: Bob Jones"};
    // The last log line in each case of this table, also where rows were dropped and the run
    // fails.
    const LogLines validated = {"Validating orderlines against main orders"};
    vqtest::ChannelRunOptions verbose;
    verbose.verbose = true;
    // Copied from `verbose`, so the paid-only cases also expect the list of missing fields and the
    // detailed lines for each order written.
    vqtest::ChannelRunOptions paidOnly = verbose;
    paidOnly.paidOnly = true;
    std::vector<std::string> reordered = vqtest::kEBidColumns;
    std::reverse(reordered.begin(), reordered.end());
    std::vector<std::string> extra = vqtest::kEBidColumns;
    // NOTES becomes the fourth column and pushes the ones behind it one place to the right, which
    // would mix up the values if they were read by position.
    extra.insert(extra.begin() + 3, "NOTES");

    // The blank lines can be counted from the replacements. In the eBid case two line ends go in
    // before E2 and one after its row, which makes 3; in the grouped case one goes in before 1002
    // and one after the first row, which makes 2. The closing log line counts rows refused during
    // the import, so a row that the rewrite has already dropped leaves it at 0 lines removed
    // although the run fails.
    const Case cases[] = {
        {"a plain file",
         7,
         plain,
         {},
         true,
         2,
         "E1,E2",
         join({head(0),
               eBidFound,
               bothAdded,
               {"     2 items successfully processed. 0 lines removed"},
               validated})},
        {"blank lines between the records",
         7,
         ReplacedIn(ReplacedIn(plain, "E2", "E2", "\r\n\r\nE2"), "E2", "\r\n", "\r\n\r\n"),
         {},
         true,
         2,
         "E1,E2",
         join({head(3),
               eBidFound,
               bothAdded,
               {"     2 items successfully processed. 0 lines removed"},
               validated})},
        {"the columns in another order",
         7,
         EBidFile({EBidRow("E1"), Second()}, reordered),
         {},
         true,
         2,
         "E1,E2",
         join({head(0),
               eBidFound,
               bothAdded,
               {"     2 items successfully processed. 0 lines removed"},
               validated})},
        {"a column added",
         7,
         EBidFile({EBidRow("E1"), Second()}, extra),
         {},
         true,
         2,
         "E1,E2",
         join({head(0),
               {"     The following fields appear in the file but are not read in: [NOTES]"},
               eBidFound,
               bothAdded,
               {"     2 items successfully processed. 0 lines removed"},
               validated})},
        {"a column missing, named with verbose logging", 7,
         EBidFile({EBidRow("E1", {{"EMAIL", ""}}), Second({{"EMAIL", ""}})},
                  Without(vqtest::kEBidColumns, "EMAIL")),
         verbose, true, 2, "E1,E2",
         join({head(0),
               {"     Information only (not required):Fields not found in file are [EMAIL]"},
               eBidFound,
               written("mugfan", "E1", "MUG-1", "Ann Smith"),
               written("mugfan", "E2", "MUG-1", "Bob Jones"),
               {"     2 items successfully processed. 0 lines removed"},
               validated})},
        {"a row a field short",
         7,
         ReplacedIn(EBidFile({EBidRow("E1"), Second(), EBidRow("E3")}), "E2", "\tY\tN\t\t\r\n",
                    "\tY\tN\t\r\n"),
         {},
         false,
         2,
         "E1,E3",
         join(
             {head(0),
              eBidFound,
              {"          Order added for: Ann Smith",
               "          Line has been removed - [E2\tRed Mug\tmugfan\tMon 05 Jan 2026 "
               "14:30\t1\t10.00\t2.00\tMUG-1\t"
               "Bob Jones\t1 High St\tNorthgate\tCanterbury\tKent\tCT2 2BB\tUnited "
               "Kingdom\tann@example.com\tY\tY\tN\t\t]",
               "          Order added for: Ann Smith", "     2 items successfully processed. 1 line removed"},
              validated})},
        // The rewrite leaves out a row without an order number; the others are imported and the run
        // fails, so that the file is kept.
        {"a row without an order number",
         7,
         EBidFile({EBidRow("E1"), EBidRow(""), EBidRow("E3")}),
         {},
         false,
         2,
         "E1,E3",
         join({head(0),
               {"     Line removed - does not have a valid main field ID [,Blue Mug,mugfan,Mon 05 Jan 2026 "
                "14:30,1,10.00,"
                "2.00,MUG-1,Ann Smith,1 High St,Northgate,Canterbury,Kent,CT1 1AB,United "
                "Kingdom,ann@example.com,Y,Y,"
                "N,]"},
               eBidFound,
               {"          Order added for: Ann Smith", "          Order added for: Ann Smith",
                "     2 items successfully processed. 0 lines removed"},
               validated})},
        // The rewrite stops at the record: what follows it is never read, and the run fails.
        {"a quoted field that never closes",
         7,
         ReplacedIn(EBidFile({EBidRow("E1"), Second(), EBidRow("E3")}), "E2", "\tRed Mug", "\t\"Red Mug"),
         {},
         false,
         1,
         "E1",
         join({head(0),
               {"     Line removed - a quoted field in it never closes, nothing from it on is read [E2,Red "
                "Mug\tmugfan\t"
                "Mon 05 Jan 2026 14:30\t1\t10.00\t2.00\tMUG-1\tBob Jones\t1 High "
                "St\tNorthgate\tCanterbury\tKent\t"
                "CT2 2BB\tUnited Kingdom\tann@example.com\tY\tY\tN\t\tE3\tBlue Mug\tmugfan\tMon 05 Jan 2026 "
                "14:30\t1\t"
                "10.00\t]"},
               eBidFound,
               {"          Order added for: Ann Smith",
                "     1 items successfully processed. 0 lines removed"},
               validated})},
        {"unpaid orders taken without the paid-only flag",
         7,
         EBidFile({EBidRow("E1"), Second({{"P", "N"}})}),
         {},
         true,
         2,
         "E1,E2",
         join({head(0),
               eBidFound,
               bothAdded,
               {"     2 items successfully processed. 0 lines removed"},
               validated})},
        {"unpaid orders skipped with it, not removed", 7, EBidFile({EBidRow("E1"), Second({{"P", "N"}})}),
         paidOnly, true, 1, "E1",
         join({head(0),
               {kNoneMissing},
               eBidFound,
               written("mugfan", "E1", "MUG-1", "Ann Smith"),
               {"          Order ignored, no payment received",
                "     1 items successfully processed. 0 lines removed"},
               validated})},
        {"an order already present", 7, plain, verbose, true, 1, "E1,E2",
         join({head(0),
               {kNoneMissing},
               eBidFound,
               {"          New customer mugfan added", "          New customer mugfan added",
                "          Order E1 ignored as already exists"},
               written("mugfan", "E2", "MUG-1", "Bob Jones"),
               {"     1 items successfully processed. 0 lines removed",
                "     1 order was already in the database and was skipped"},
               validated}),
         EBidFile({EBidRow("E1")})},
        // Grouped rows: the frame over osCommerce files.
        {"grouped rows with blank lines between them",
         8,
         ReplacedIn(ReplacedIn(osPlain, "1002", "1002", "\r\n1002"), "Shirt", "\r\n", "\r\n\r\n"),
         {},
         true,
         2,
         "1001,1002",
         join({head(2),
               osFound,
               osAdded,
               {"     2 items successfully processed. 0 lines removed"},
               validated}),
         "",
         {"SHIRT-1|10.00|10.00|0.00", "HAT-2|10.00|10.00|3.00"}},
        {"grouped rows with their columns in another order",
         8,
         OsCommerceFileIn(osRows, osReordered),
         {},
         true,
         2,
         "1001,1002",
         join({head(0),
               osFound,
               osAdded,
               {"     2 items successfully processed. 0 lines removed"},
               validated}),
         "",
         {"SHIRT-1|10.00|10.00|0.00", "HAT-2|10.00|10.00|3.00"}},
        // Every row of the order goes, each logged as the rewrite padded it.
        {"a row of a group a field short",
         8,
         ReplacedIn(osPlain, "HAT-2", ",,\r\n", ",\r\n"),
         {},
         false,
         1,
         "1002",
         join(
             {head(0),
              osFound,
              {"          Line has been removed - [" + osRecord("P1", "SHIRT-1") + "]",
               "          Line has been removed - [" + osRecord("P2", "HAT-2") + "]",
               "          Order added for: Dee Lane", "     1 items successfully processed. 2 lines removed"},
              validated})},
        {"unpaid grouped orders skipped with the paid-only flag", 8,
         vqtest::OsCommerceFile(
             {vqtest::OsCommerceRow("1001", {{"OrderStatus", "Pending"}}),
              vqtest::OsCommerceRow("1001", {{"OrderStatus", "Pending"}, {"ProductRef", "P2"}}),
              vqtest::OsCommerceRow("1002")}),
         paidOnly, true, 1, "1002",
         join({head(0),
               {kNoneMissing},
               osFound,
               {"          Order ignored, no payment received"},
               written("Bill Payer", "1002", "SHIRT-1", "Dee Lane"),
               {"     1 items successfully processed. 0 lines removed"},
               validated})},
        // 25.00 of goods and one line of 10.00: the line takes the difference, and the postage.
        {"lines that do not add up to the goods total",
         8,
         vqtest::OsCommerceFile({vqtest::OsCommerceRow("1001", {{"Subtotal", "25.00"}, {"Total", "28.00"}})}),
         {},
         true,
         1,
         "1001",
         join(
             {head(0),
              osFound,
              {"          Order added for: Dee Lane", "     1 items successfully processed. 0 lines removed"},
              validated}),
         "",
         {"SHIRT-1|25.00|25.00|3.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An order number still stored would be skipped as already there, and StoredOrders is
        // compared whole, so a case has to start without orders. Customers are left in place; the
        // verbose cases expect new ones to be logged even though earlier cases stored the same
        // buyer.
        Exec("delete from TOrder");
        Exec("delete from TOrderLine");
        if (!c.before.empty()) {
            // The file imported first has a name of its own and must succeed, since otherwise the
            // case would not test an order already present. A failed ASSERT leaves the whole test,
            // so the cases after it do not run.
            ASSERT_TRUE(RunOf(c.orderType, WriteFile("before.txt", c.before), {}).ok);
        }
        // The file name is the same for each case because the expected logs start with "Processing
        // <tmp>/in.txt...".
        const vqtest::ChannelRunResult result = RunOf(c.orderType, WriteFile("in.txt", c.file), c.options);
        EXPECT_EQ(result.ok, c.ok) << result.Log();
        EXPECT_EQ(result.count, c.count);
        EXPECT_EQ(StoredOrders(), c.stored);
        if (!c.log.empty()) {
            EXPECT_EQ(result.log, c.log);
        }
        if (!c.lines.empty()) {
            // Takes the first order number out of the stored list: "1001,1002" gives "1001". With
            // a single order find returns npos and substr gives the whole text.
            EXPECT_EQ(LineRows(c.stored.substr(0, c.stored.find(',')), "sSKU|dPrice|dTotal|dPnP"), c.lines);
        }
        // No line of an order that was not stored.
        EXPECT_EQ(CountOf("TOrderLine", "nOrderSeq not in (select nOrderSeq from TOrder)"), "0");
        // Nothing of the import is left in the program folder.
        for (const auto& entry : std::filesystem::directory_iterator(ProgramFolder()))
            EXPECT_EQ(entry.path().filename().string().find("_dwd"), std::string::npos) << entry.path();
    }
}

// Texts reach the database as the file holds them: once, whatever quotes they hold.
TEST_F(ChannelFileImportTest, TextsAreStoredAsTheFileHoldsThem) {
    // Each text column set here holds an apostrophe, and the order number does too, so a quote
    // that is doubled, dropped or left unescaped on the way to any of these fields shows up in the
    // values read back.
    const vqtest::ExportRow apostrophes = {{"NAME", "Ann O'Brien"},
                                           {"BUYER", "o'brien"},
                                           {"ADDRESS", "1 Bishop's Way"},
                                           {"ADDRESS2", "St John's"},
                                           {"CITY", "King's Lynn"},
                                           {"STATE", "Queen's County"},
                                           {"ZIP", "CT1 'AB"},
                                           {"COUNTRY", "Cote d'Ivoire"},
                                           {"EMAIL", "o'brien@example.com"},
                                           {"TITLE", "Mug 'n' Saucer"},
                                           {"SKU", "MUG'1"},
                                           {"FL", "Buyer's note"}};
    ASSERT_TRUE(Run<CEBidImport>(WriteFile("e.txt", EBidFile({EBidRow("E'1", apostrophes)}))).ok);
    // An eBid row has one name and address, so both customer rows of the order must hold the same
    // values. This differs from osCommerce below, where type 0 is the billing side and type 1 the
    // delivery side.
    for (int type : {0, 1})
        EXPECT_EQ(
            CustomerRow("E'1", type,
                        "sName|sBuyerID|sAddress1|sAddress2|sAddress3|sCounty|sPostCode|sCountry|sEmail"),
            "Ann O'Brien|o'brien|1 Bishop's Way|St John's|King's Lynn|Queen's County|CT1 'AB|Cote d'Ivoire|"
            "o'brien@example.com");
    EXPECT_EQ(OrderRow("E'1", "sSalesNum|sOrderID|sFeedbackLeft"), "E'1|E'1|Buyer's note");
    EXPECT_EQ(LineRows("E'1", "sItemID|sItemTitle|sSKU"),
              std::vector<std::string>{"E'1|Mug 'n' Saucer|MUG'1"});

    // osCommerce keeps the quotes of its fields through the rewrite: they go when the row is read.
    const vqtest::ExportRow quoted = {{"DeliveryName", "Dee O'Lane"},
                                      {"BillingName", "Bill \"Nan\" O'Payer"},
                                      {"BillingCompany", "Payer's, Ltd"},
                                      {"ProductName", "Men's Shirt"},
                                      {"Attributes", "Colour: 'Red'"}};
    // The company name holds a comma and the billing name double quotes, so these fields have to
    // be quoted in the comma-separated file and read back without the quoting.
    ASSERT_TRUE(Run<COsCommerceImport>(
                    WriteFile("o.csv", vqtest::OsCommerceFile({vqtest::OsCommerceRow("1001", quoted)})))
                    .ok);
    // The expected buyer ID is the billing name itself, quotes included.
    EXPECT_EQ(CustomerRow("1001", 0, "sName|sCompany|sBuyerID"),
              "Bill \"Nan\" O'Payer|Payer's, Ltd|Bill \"Nan\" O'Payer");
    EXPECT_EQ(CustomerRow("1001", 1, "sName"), "Dee O'Lane");
    // The attributes are appended to the product name with a hyphen to make the title of the line.
    EXPECT_EQ(LineRows("1001", "sItemTitle"), std::vector<std::string>{"Men's Shirt-Colour: 'Red'"});

    // A UTF-8 file and a Windows-1252 one give the same name.
    for (const char* name : {"Zo\xC3\xAB Adams", "Zo\xEB Adams"}) {
        SCOPED_TRACE(name);
        // Both rounds import order Z1. Without the delete the second file would be skipped as an
        // order already present, and the check would read the name stored by the first one.
        Exec("delete from TOrder");
        Exec("delete from TCustomer");
        ASSERT_TRUE(Run<CEBidImport>(WriteFile("z.txt", EBidFile({EBidRow("Z1", {{"NAME", name}})}))).ok);
        // The bytes C3 AB are valid UTF-8 and stay as they are. A lone EB followed by a space is
        // not valid UTF-8, so it is read as Windows-1252, and the same letter is stored as C3 AB.
        EXPECT_EQ(CustomerRow("Z1", 0, "sName"), "Zo\xC3\xAB Adams");
    }

    // File text never becomes part of a statement.
    const std::string attack = "'; DELETE FROM TOrder; --";
    // One order, Z1, is left from the loop above, so the count must go from 1 to 2. Had the text
    // been run as a statement, Z1 would have been deleted and the count would not fit.
    const std::string before = CountOf("TOrder");
    ASSERT_TRUE(
        Run<CEBidImport>(
            WriteFile("a.txt",
                      EBidFile({EBidRow("A1", {{"NAME", attack}, {"BUYER", attack}, {"TITLE", attack}})})))
            .ok);
    EXPECT_EQ(CountOf("TOrder"), std::to_string(std::stol(before) + 1));
    EXPECT_EQ(CustomerRow("A1", 0, "sName|sBuyerID"), attack + "|" + attack);
    EXPECT_EQ(LineRows("A1", "sItemTitle"), std::vector<std::string>{attack});
}

// What cannot be imported gives Import false and says why, in a run nobody watches without a box.
TEST_F(ChannelFileImportTest, Failures) {
    // A plain file stands where a folder is needed, so a-file/program cannot be created whatever
    // rights the user has. Taking away write permission would not stop a test run as root.
    vqtest::WriteWholeFile(Path("a-file"), "not a folder");
    const std::string osFile =
        vqtest::OsCommerceFile({vqtest::OsCommerceRow("1001"), vqtest::OsCommerceRow("1002")});
    const std::string eBidFile = EBidFile({EBidRow("E1"), EBidRow("E2")});
    struct Case {
        const char* what;
        int orderType;
        std::string file; // empty: none
        bool programFolderUnwritable;
        bool ok;
        // Lines the log must hold, whole.
        LogLines lines;
    };
    // A file with a header and no rows is a success with nothing in it, while a file whose rows
    // all lack the channel's order number is a failure. Both end with a count of 0, so the ok flag
    // and the last log line tell them apart.
    const Case cases[] = {
        {"a missing file",
         7,
         "",
         false,
         false,
         {"Processing <tmp>/in.txt...",
          "     Can't copy <tmp>/in.txt to <tmp>/program/_dwd.<pid>.<n>.vq-scratch/_dwdXXXXXX (2), is "
          "the file to process location correct?"}},
        {"a program folder that cannot be written",
         7,
         eBidFile,
         true,
         false,
         {"Processing <tmp>/in.txt...", "     Can't make temporary file"}},
        {"a header without rows",
         7,
         EBidFile({}),
         false,
         true,
         {"     0 items successfully processed. 0 lines removed", "     The file holds no orders"}},
        {"an osCommerce file given to eBid",
         7,
         osFile,
         false,
         false,
         {"     0 items successfully processed. 0 lines removed",
          "     None of the 2 lines of the file is an order of eBid: no ID# value"}},
        {"an eBid file given to osCommerce",
         8,
         eBidFile,
         false,
         false,
         {"     0 items successfully processed. 0 lines removed",
          "     None of the 2 lines of the file is an order of osCommerce: no OrderNo value"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file of the case before must be gone, or the case of a missing file would depend on
        // its place in the table.
        std::filesystem::remove(Path("in.txt"));
        if (!c.file.empty())
            WriteFile("in.txt", c.file);
        std::optional<vqtest::ScopedEnv> env;
        if (c.programFolderUnwritable) {
            env.emplace();
            env->Set("VQ_PROGRAM_FOLDER", Path("a-file/program"));
        }
        // Passes the path and not the result of WriteFile, because in one case there is no file to
        // write.
        const vqtest::ChannelRunResult result = RunOf(c.orderType, Path("in.txt"), {});
        // The changed program folder has to last for the import and no longer: the cases that
        // follow need a folder they can write to.
        env.reset();
        EXPECT_EQ(result.ok, c.ok) << result.Log();
        EXPECT_EQ(result.count, 0);
        // Needs no delete between the cases, since none of them may store an order.
        EXPECT_EQ(CountOf("TOrder"), "0");
        // Unlike in EdgeCasesOfTheFrame, the log may hold other lines as well, and the order of
        // the lines is not checked.
        for (const std::string& line : c.lines)
            EXPECT_NE(std::find(result.log.begin(), result.log.end(), line), result.log.end()) << line;
        EXPECT_TRUE(boxes.Shown().empty());
    }
}

// With `silent` off the message goes to a box, and exactly one is expected. The text is the one
// the log gets in the Failures test, without the indent.
TEST_F(ChannelFileImportTest, AFailedCopyIsShownToAPersonOnce) {
    vqtest::ChannelRunOptions attended;
    attended.silent = false;
    const vqtest::ChannelRunResult result = Run<CEBidImport>(Path("missing.txt"), attended);
    EXPECT_FALSE(result.ok);
    // An ASSERT and not an EXPECT, because the next check reads the first box and there must be
    // one.
    ASSERT_EQ(boxes.Shown().size(), 1u);
    // Fixed puts placeholders in place of the parts that change from run to run, such as the
    // temporary folder and the process number.
    EXPECT_EQ(Fixed(boxes.Shown()[0].text),
              "Can't copy <tmp>/missing.txt to <tmp>/program/_dwd.<pid>.<n>.vq-scratch/_dwdXXXXXX (2), "
              "is the file to process location correct?");
}

// The item area grows as the order needs: an order of 2,000 rows is one order of 2,000 lines.
TEST_F(ChannelFileImportTest, AnOrderOfTwoThousandRowsImportsWhole) {
    // Each row repeats the totals of the order. 2,000 lines of 1.00 make the subtotal of 2000.00
    // and there is no shipping, so the sums agree and no line has to take up a difference.
    std::vector<vqtest::ExportRow> rows;
    for (int i = 1; i <= 2000; ++i)
        rows.push_back(vqtest::OsCommerceRow("3001", {{"ProductRef", "P" + std::to_string(i)},
                                                      {"ProductModel", "SKU-" + std::to_string(i)},
                                                      {"ProductPrice", "1.00"},
                                                      {"Subtotal", "2000.00"},
                                                      {"Shipping", "0"},
                                                      {"Total", "2000.00"}}));
    const vqtest::ChannelRunResult result =
        Run<COsCommerceImport>(WriteFile("big.csv", vqtest::OsCommerceFile(rows)));
    EXPECT_TRUE(result.ok) << result.Log();
    EXPECT_EQ(result.count, 1);
    EXPECT_EQ(CountOf("TOrderLine"), "2000");
    EXPECT_EQ(OrderRow("3001", "dSubTotal|nTotalItems"), "2000.00|2000");
    // The line with the highest sequence number must come from the last row of the file, which
    // shows that the end of the order was stored and not just the right number of lines.
    EXPECT_EQ(
        Value(
            "select sSKU from TOrderLine where nOrderLineSeq = (select max(nOrderLineSeq) from TOrderLine)"),
        "SKU-2000");
}

// A frame importer that reads the VAT-split family of a channel and decides for one customer.
class CVatSplitProbe : public CChannelFileImport {
public:
    // Takes the parameters of the eBid importer because the base needs a set of them. The VAT
    // settings do not depend on that choice: their names come from the prefix given to Splits.
    explicit CVatSplitProbe(const OrderImporterValues& values)
        : CChannelFileImport(CEBidImport::ImportParameters(), values) {}
    bool Splits(const char* prefix, const char* country, const char* county) {
        // The settings are read at each call, so what the test has just written to the registry
        // counts. The customer slots are cleared before country and county are set, so nothing
        // from an earlier call can sway the answer.
        ReadVatSplitSettings(VatSplitNames::OfPrefix(prefix));
        ClearCustomerSlots();
        m_arrCustomer[kCustCountry] = country;
        m_arrCustomer[kCustCounty] = county;
        return ShouldSplitVat(1);
    }

protected:
    // No file is ever run through this class, so the four overrides do nothing but satisfy the
    // base.
    bool IsPaid() override { return true; }
    void FillCustomer(long) override {}
    void FillOrder() override {}
    bool WriteLines(long) override { return true; }
};

TEST_F(ChannelFileImportTest, VatSplitSettingsAreReadPerImportType) {
    struct Case {
        const char* what;
        // Written on top of the cleared values: "1" is stored as a flag and other values as text,
        // so a text setting of "1" cannot be expressed here.
        std::vector<std::pair<const char*, const char*>> stored; // name, value ("1" a flag)
        long settingsNumber;
        bool upgraded;
        const char* country;
        const char* county;
        bool split;
    };
    // With both flags off VAT is split for the United States too. EbaySplitVAT limits the split to
    // the listed countries: the default list has France, in any case of letters, and not the
    // United States, and a list of Germany and Austria leaves France out. Settings number 2 reads
    // EbaySplitVAT2, but only once the upgrade flag is set; before that the plain name counts,
    // which is off here, so VAT is split.
    const Case cases[] = {
        {"nothing stored: always split", {}, 0, false, "United States", "", true},
        {"split for listed countries only", {{"EbaySplitVAT", "1"}}, 0, false, "United States", "", false},
        {"a listed country in another case", {{"EbaySplitVAT", "1"}}, 0, false, "france", "", true},
        {"a list of its own",
         {{"EbaySplitVAT", "1"}, {"EbayVatCountryCodes", "Germany,Austria"}},
         0,
         false,
         "France",
         "",
         false},
        {"not for the default locations",
         {{"EbayDontSplitVat", "1"}},
         0,
         false,
         "United Kingdom",
         "Jersey",
         false},
        {"another channel's values are not read",
         {{"PlaytradeSplitVAT", "1"}},
         0,
         false,
         "United States",
         "",
         true},
        // The numbered names once the channel's options were saved numbered; the plain ones before.
        {"numbered", {{"EbaySplitVAT2", "1"}}, 2, true, "United States", "", false},
        {"numbered but not yet upgraded", {{"EbaySplitVAT2", "1"}}, 2, false, "United States", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRegistryKey registry;
        // An empty list reads as the default.
        for (const char* flag : {"EbaySplitVAT", "EbaySplitVAT2", "EbayDontSplitVat", "PlaytradeSplitVAT"})
            registry.WriteBool(RegKeyOrderProcessing, "\\FNKD", flag, false);
        registry.WriteString(RegKeyOrderProcessing, "\\FNKD", "EbayVatCountryCodes", "");
        // Written in each case, true or false, like the flags above. The registry keeps its values
        // between cases, so the flag from "numbered" would otherwise still be set in the case
        // after it.
        registry.WriteBool(RegKeyOrderProcessing, "\\FNKD", "SettingsUpgraded6", c.upgraded);
        for (const auto& [name, value] : c.stored) {
            if (std::string(value) == "1")
                registry.WriteBool(RegKeyOrderProcessing, "\\FNKD", name, true);
            else
                registry.WriteString(RegKeyOrderProcessing, "\\FNKD", name, value);
        }
        OrderImporterValues values;
        values.settingsNumber = c.settingsNumber;
        CVatSplitProbe probe(values);
        EXPECT_EQ(probe.Splits("Ebay", c.country, c.county), c.split);
    }
}

// An order whose write fails leaves nothing of itself; the orders around it are stored whole and
// the import says it was not whole.
TEST_F(ChannelFileImportTest, AnOrderThatCannotBeWrittenLeavesNothingAndTheOthersStay) {
    // For an eBid order sItemID is the order number, so the trigger refuses the line of E2 alone.
    // In SQLite RAISE(ABORT) undoes the failing statement but not the earlier ones of the same
    // transaction. What was already written for E2 therefore goes away only if the importer takes
    // it back itself.
    Db().GetDatabase().ExecuteSQL("CREATE TRIGGER refuse BEFORE INSERT ON TOrderLine WHEN NEW.sItemID = 'E2' "
                                  "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const std::string customersBefore = CountOf("TCustomer");
    const vqtest::ChannelRunResult result =
        Run<CEBidImport>(WriteFile("in.txt", EBidFile({EBidRow("E1"), Second(), EBidRow("E3")})));
    EXPECT_FALSE(result.ok) << result.Log();
    EXPECT_EQ(result.count, 2);
    EXPECT_EQ(StoredOrders(), "E1,E3");
    EXPECT_EQ(CountOf("TOrderLine"), "2");
    // Two orders stored with two customers each make 4 more rows; customers left over from E2
    // would make it 6.
    EXPECT_EQ(CountOf("TCustomer"), std::to_string(std::stol(customersBefore) + 4))
        << "none of E2's customers";
    // The row of the refused order counts as a removed line, so the summary shows 2 orders and 1
    // line for a file of three rows.
    EXPECT_NE(std::find(result.log.begin(), result.log.end(),
                        "     2 items successfully processed. 1 line removed"),
              result.log.end())
        << result.Log();
    EXPECT_TRUE(boxes.Shown().empty()) << "a run nobody watches shows no box";
}

} // namespace
