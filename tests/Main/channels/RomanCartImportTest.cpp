/*
 * Builds RomanCart export zips from an orders, a lines and a custom fields table, imports them and
 * compares the stored rows and the run log with literal text. The first fixture hands the zip
 * straight to the importer. The second puts it on a local FTP server and lets the import dialog
 * fetch it unattended, so the test also sees whether the zip stays on the server. The database
 * lives through a whole test, and an order already stored is skipped, so a test that reuses order
 * numbers clears the tables first unless the skipping is its subject.
 */
#include "Main/channels/RomanCartImport.h"

#include "ChannelImportFixture.h"
#include "Common/Helpers/TextScrambler.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Sites/Sites.h"
#include "Main/channels/EBidImport.h"
#include "Main/channels/EbayImport.h"
#include "Main/channels/EdirectoryImport.h"
#include "Main/channels/InstallChannels.h"
#include "Main/channels/OsCommerceImport.h"
#include "Main/documents/OrderDocumentEngine.h"
#include "Main/import/ImportOrdersDlg.h"
#include "Main/import/MarketplaceClients.h"
#include "Main/mail/EbayShippingClient.h"
#include "RomanCartExportFiles.h"
#include "support/FakeClock.h"
#include "support/LoopbackServer.h"
#include "support/RunProgram.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

using vqtest::CustomFile;
using vqtest::Export;
using vqtest::ExportField;
using vqtest::ExportLine;
using vqtest::ExportOrder;
using vqtest::ExportRow;
using vqtest::LinesFile;
using vqtest::MakeZip;
using vqtest::OrdersFile;
using vqtest::ZipEntry;

// OrderRow gives the values in this order, joined by the same bar, so each expected string is read
// against this list by position. In "20.00|0.00|3.00|0.00|23.00|0.00|10|0|2|..." the goods are
// 20.00, the postage 3.00, the total 23.00, the payment status 10, the shipped status 0 and the
// item count 2. A column added or moved here shifts every expected order string.
constexpr const char* kRcOrder =
    "dSubTotal|dSubTotalTax|dTotalPnP|dTotalPnPTax|dGrandTotal|dTotalTax|nPaymentStatus|nShippedStatus|"
    "nTotalItems|sPaymentDate|sDispatchDate|sCurrency";
constexpr const char* kRcLine = "sItemID|sItemTitle|sSKU|nQty|dPrice|dVAT|dTax|dPnP|dPnPTax|dTotal|nShipped";
// Used for both customers of an order: CustomerRow takes 0 for the invoice customer and 1 for the
// delivery customer.
constexpr const char* kRcCustomer =
    "sName|sBuyerID|sEmail|sAddress1|sAddress2|sAddress3|sCounty|sPostCode|sCountry|sCompany|sTel";

class RomanCartImportTest : public vqtest::ChannelImportTest {
protected:
    // The default name is why the expected log lines speak of export.zip. A test that needs two
    // archives at once has to pass a name for each, or both would share one path.
    std::string Zip(const std::vector<ZipEntry>& entries, const std::string& name = "export.zip") {
        const std::string path = Path(name);
        MakeZip(path, entries);
        return path;
    }
    vqtest::ChannelRunResult Import(const std::vector<ZipEntry>& entries,
                                    const vqtest::ChannelRunOptions& options = vqtest::ChannelRunOptions()) {
        return Run<CRomanCartImport>(Zip(entries), options);
    }
    // The cases of a loop reuse the same order numbers, and a stored order would be skipped and
    // not counted. TRomanCartV is not emptied, so an extra field name keeps its column number from
    // one case to the next.
    void ClearOrders() {
        for (const char* table : {"TOrder", "TOrderLine", "TCustomValues", "TCustomer"})
            Exec(CString("delete from ") + table);
    }
    // The custom values of the order as "C<n>=value" for each one that is not empty.
    std::string CustomValues(const std::string& salesNum) {
        std::string values;
        // Asks for one column at a time in ascending order, so the result is sorted by column
        // number and not by the order of the rows in the custom fields file. The inner select
        // needs the sales number to belong to a single order.
        for (int i = 1; i <= 50; ++i) {
            const std::string value = Value(("select C" + std::to_string(i) +
                                             " from TCustomValues where nOrderSeq = (select nOrderSeq from "
                                             "TOrder where sSalesNum = " +
                                             Literal(salesNum) + ")")
                                                .c_str())
                                          .GetString();
            if (!value.empty())
                values += (values.empty() ? "" : ",") + ("C" + std::to_string(i) + "=" + value);
        }
        return values;
    }
    // The program folder holds nothing the import made, the folders it unpacked in included.
    std::vector<std::string> LeftInProgramFolder() {
        std::vector<std::string> left;
        // Only entries at the top level whose name begins with an underscore count. rfind with
        // position 0 is a test for the prefix, and a path with a slash lies inside a folder that
        // is itself listed.
        for (const std::string& entry : vqtest::ListTree(ProgramFolder()))
            if (entry.find('/') == std::string::npos && entry.rfind("_", 0) == 0)
                left.push_back(entry);
        return left;
    }
};

// The three dates are in the form the database holds. No case sets a date itself, so they have to
// agree with those ExportOrder gives a row by default. kSent is expected only where the shipping
// status is written exactly "Sent".
const std::string kCreated = "2026/12/25 14:30";
const std::string kPaid = "2026/12/25 14:35";
const std::string kSent = "2026/12/27 09:15";
// The one line of a plain order.
ExportRow Mug(const std::string& order) {
    // Two at 10.00 make the 20.00 of goods that a default order is expected to store, so this line
    // fits such an order without any changes.
    return ExportLine(order, "MUG-1", "Blue Mug", "10.00", "2");
}

// Follows kRcCustomer. The e-mail appears twice because it also serves as the buyer ID; an order
// without one gets its order number there instead. The empty field before the telephone is the
// company.
const std::string kInvoiceCustomer = "Mrs Ann Smith|ann@example.com|ann@example.com|1 High St|Northgate|"
                                     "Canterbury|Kent|CT1 1AB|United Kingdom||01227 000000";

// One orders row, its lines and both its customers: what the columns, the VAT and the states give.
TEST_F(RomanCartImportTest, AnOrdersRowBecomesOneOrderWithItsLines) {
    // The cases are filled by position, so the order of these members matters. An entry in changes
    // replaces one column of the default order, and an empty map leaves the order as it is.
    struct Case {
        const char* what;
        ExportRow changes;
        std::vector<ExportRow> lines;
        vqtest::ChannelRunOptions options;
        std::string order;
        std::vector<std::string> lineRows;
        // Stands for a delivery customer equal to the invoice customer; only cases that change a
        // delivery field or drop the e-mail spell out another one.
        std::string delivery = kInvoiceCustomer;
    };
    // The import's own VAT settings. They are given to two cases, one whose order was charged VAT
    // and one whose order was charged none, to show that the order's own figures set the rate.
    vqtest::ChannelRunOptions vat;
    vat.vatPercentage = 20;
    vat.postageVat = true;
    const std::vector<ExportRow> oneMug = {ExportLine("R1", "MUG-1", "Blue Mug", "10.00", "2")};
    // Payment status 10 is paid and 6 unpaid, and an unpaid order has no payment date. A sent
    // order has shipped status 1 while its lines have 2, the quantity shipped. For the discounts,
    // 30.00 - 4.00 - 6.00 gives the 20.00 of goods. The bytes at the end of the order strings are
    // the pound or euro sign in UTF-8. A delivery name without a title starts with a blank, and
    // without a last name it also ends with one.
    const Case cases[] = {
        // The order's postage is on no line: the reconciliation puts it on the last one.
        {"a paid order without VAT",
         {},
         oneMug,
         {},
         "20.00|0.00|3.00|0.00|23.00|0.00|10|0|2|" + kPaid + "||\xC2\xA3",
         {"MUG-1|Blue Mug|MUG-1|2|10.00|0.00|0.00|3.00|0.00|20.00|0"}},
        // 120.00 with 20.00 VAT: the rate 20.0; postage VAT 20 x 12 / 120 = 2.00, goods VAT 18.00,
        // goods 108.00 - 18.00 and postage 10.00; the line's 54.00 loses its VAT at that rate.
        {"the VAT example",
         {{"priceincludestax", "true"},
          {"totalprice", "120.00"},
          {"totaltax", "20.00"},
          {"totalshipping", "12.00"},
          {"subtotal", "108.00"}},
         {ExportLine("R1", "MUG-1", "Blue Mug", "54.00", "2")},
         vat,
         "90.00|18.00|10.00|2.00|120.00|20.00|10|0|2|" + kPaid + "||\xC2\xA3",
         {"MUG-1|Blue Mug|MUG-1|2|45.00|20.00|18.00|10.00|2.00|90.00|0"}},
        {"prices with VAT in an import without VAT",
         {{"priceincludestax", "TRUE"}, {"totalprice", "23.00"}, {"totaltax", "3.83"}},
         oneMug,
         {},
         "20.00|0.00|3.00|0.00|23.00|0.00|10|0|2|" + kPaid + "||\xC2\xA3",
         {"MUG-1|Blue Mug|MUG-1|2|10.00|0.00|0.00|3.00|0.00|20.00|0"}},
        // Its own rate is none, whatever the import's is.
        {"prices with VAT but none charged",
         {{"priceincludestax", "True"}, {"totaltax", "0"}},
         oneMug,
         vat,
         "20.00|0.00|3.00|0.00|23.00|0.00|10|0|2|" + kPaid + "||\xC2\xA3",
         {"MUG-1|Blue Mug|MUG-1|2|10.00|0.00|0.00|3.00|0.00|20.00|0"}},
        {"discounts come off the goods",
         {{"subtotal", "30.00"}, {"discount", "4.00"}, {"promdiscount", "6.00"}},
         oneMug,
         {},
         "20.00|0.00|3.00|0.00|23.00|0.00|10|0|2|" + kPaid + "||\xC2\xA3",
         {"MUG-1|Blue Mug|MUG-1|2|10.00|0.00|0.00|3.00|0.00|20.00|0"}},
        {"SENT marks it and its lines shipped without a dispatch date",
         {{"shippingstatus", "SENT"}},
         oneMug,
         {},
         "20.00|0.00|3.00|0.00|23.00|0.00|10|1|2|" + kPaid + "||\xC2\xA3",
         {"MUG-1|Blue Mug|MUG-1|2|10.00|0.00|0.00|3.00|0.00|20.00|2"}},
        {"Sent as written also dates the dispatch",
         {{"shippingstatus", "Sent"}},
         oneMug,
         {},
         "20.00|0.00|3.00|0.00|23.00|0.00|10|1|2|" + kPaid + "|" + kSent + "|\xC2\xA3",
         {"MUG-1|Blue Mug|MUG-1|2|10.00|0.00|0.00|3.00|0.00|20.00|2"}},
        {"Not Paid in any letter case is unpaid",
         {{"status", "payment not paid yet"}},
         oneMug,
         {},
         "20.00|0.00|3.00|0.00|23.00|0.00|6|0|2|||\xC2\xA3",
         {"MUG-1|Blue Mug|MUG-1|2|10.00|0.00|0.00|3.00|0.00|20.00|0"}},
        {"Declined is unpaid",
         {{"status", "DECLINED"}},
         oneMug,
         {},
         "20.00|0.00|3.00|0.00|23.00|0.00|6|0|2|||\xC2\xA3",
         {"MUG-1|Blue Mug|MUG-1|2|10.00|0.00|0.00|3.00|0.00|20.00|0"}},
        {"two lines of 2 and 3 make 5 items; an apostrophe is stored once",
         {{"subtotal", "35.00"}, {"totalprice", "38.00"}, {"currencycode", "EUR"}},
         {ExportLine("R1", "MUG-1", "Blue Mug", "10.00", "2"),
          ExportLine("R1", "JUG-1", "Ann's Jug", "5.00", "3")},
         {},
         "35.00|0.00|3.00|0.00|38.00|0.00|10|0|5|" + kPaid + "||\xE2\x82\xAC",
         {"MUG-1|Blue Mug|MUG-1|2|10.00|0.00|0.00|0.00|0.00|20.00|0",
          "JUG-1|Ann's Jug|JUG-1|3|5.00|0.00|0.00|3.00|0.00|15.00|0"}},
        {"an order in dollars",
         {{"currencycode", "USD"}},
         oneMug,
         {},
         "20.00|0.00|3.00|0.00|23.00|0.00|10|0|2|" + kPaid + "||$",
         {"MUG-1|Blue Mug|MUG-1|2|10.00|0.00|0.00|3.00|0.00|20.00|0"}},
        {"a delivery address of its own",
         {{"dcompanyname", "Lane Ltd"},
          {"dfirstname", "Dee"},
          {"dlastname", "Lane"},
          {"daddress1", "2 Low Rd"},
          {"dtown", "Sandwich"},
          {"dstate", "KT"},
          {"dpostcode", "CT13 0AA"},
          {"dcountry", "England"},
          {"dphone", "01304 000000"}},
         oneMug,
         {},
         "20.00|0.00|3.00|0.00|23.00|0.00|10|0|2|" + kPaid + "||\xC2\xA3",
         {"MUG-1|Blue Mug|MUG-1|2|10.00|0.00|0.00|3.00|0.00|20.00|0"},
         " Dee Lane|ann@example.com|ann@example.com|2 Low Rd||Sandwich|KT|CT13 0AA|England|Lane Ltd|01304 "
         "000000"},
        // Without a county or state of its own the delivery customer takes the invoice's.
        {"no e-mail, a state, and a delivery name for the invoice address",
         {{"email", ""}, {"county", ""}, {"state", "Kent State"}, {"dfirstname", "Dee"}},
         oneMug,
         {},
         "20.00|0.00|3.00|0.00|23.00|0.00|10|0|2|" + kPaid + "||\xC2\xA3",
         {"MUG-1|Blue Mug|MUG-1|2|10.00|0.00|0.00|3.00|0.00|20.00|0"},
         " Dee |R1||1 High St|Northgate|Canterbury|Kent State|CT1 1AB|United Kingdom||01227 000000"},
    };
    // The order of the last case is not cleared away, and the check after the loop reads that one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearOrders();
        // The options leave paidOnly alone, so the unpaid orders are written and counted like the
        // others.
        const vqtest::ChannelRunResult result =
            Import(Export(OrdersFile({ExportOrder("R1", c.changes)}), LinesFile(c.lines), CustomFile({})),
                   c.options);
        EXPECT_TRUE(result.ok) << result.Log();
        EXPECT_EQ(result.count, 1);
        EXPECT_EQ(OrderRow("R1", kRcOrder), c.order);
        EXPECT_EQ(LineRows("R1", kRcLine), c.lineRows);
        // The one case that changes the e-mail also replaces the county with a state, so its
        // invoice customer differs from kInvoiceCustomer and is not compared. Its delivery row
        // still is, and shows the same fallbacks.
        const bool noEmail = c.changes.count("email") > 0;
        if (!noEmail) {
            EXPECT_EQ(CustomerRow("R1", 0, kRcCustomer), kInvoiceCustomer);
        }
        EXPECT_EQ(CustomerRow("R1", 1, kRcCustomer), c.delivery);
    }
    // What every order carries.
    EXPECT_EQ(OrderRow("R1", "sSalesNum|sTransactionID|sOrderID|sInvoiceNumber|sSalesSource|sListedOn|"
                             "sPaymentMethod|sPostalService|sFeedbackReceived|sOrderDate|sCheckoutDate|"
                             "sInvoiceDate|dInsurance|dInsuranceTax|sSalesName"),
              "R1|R1|R1|R1|RomanCart|RomanCart|PayPal|Royal Mail|Google|" + kCreated + "|" + kCreated + "|" +
                  kCreated + "|0.00|0.00|Orders");
}

// Each order's lines take its own VAT rate; only orders written new are counted, and orders not
// written get neither lines nor custom values from the archive.
TEST_F(RomanCartImportTest, EachOrderHasItsOwnRateAndOnlyNewOrdersCount) {
    // Gives an order whose prices include VAT and whose total is goods only. With postage at 0 the
    // rate follows from the total and the tax alone: 20.00 of 120.00 is 20 / 100 = 20%, and 5.00
    // of 105.00 is 5 / 100 = 5%.
    auto withVat = [](const std::string& total, const std::string& tax, ExportRow extra = {}) {
        ExportRow changes = {{"priceincludestax", "TRUE"},
                             {"subtotal", total},
                             {"totalprice", total},
                             {"totaltax", tax},
                             {"totalshipping", "0"}};
        // A map's insert leaves keys that are already there untouched, so extra can add columns
        // such as status but cannot replace the five set above.
        changes.insert(extra.begin(), extra.end());
        return changes;
    };
    // A and B are whole and have different rates. U is cancelled, so it is left out when only paid
    // orders are wanted. Z stands in the lines and custom fields files but not among the orders.
    const std::vector<ZipEntry> archive = Export(
        OrdersFile({ExportOrder("A", withVat("120.00", "20.00")), ExportOrder("B", withVat("105.00", "5.00")),
                    ExportOrder("U", withVat("12.00", "2.00", {{"status", "Cancelled"}}))}),
        LinesFile({ExportLine("A", "MUG-1", "Blue Mug", "60.00", "2"),
                   ExportLine("B", "BOOK-1", "Book", "105.00", "1"),
                   ExportLine("U", "MUG-1", "Blue Mug", "12.00", "1"),
                   ExportLine("Z", "MUG-1", "Blue Mug", "1.00", "1")}),
        CustomFile({ExportField("A", "Gift Message", "Happy birthday"),
                    ExportField("U", "Gift Message", "Unpaid"),
                    ExportField("Z", "Gift Message", "No such order")}));
    // The 20 is A's rate but not B's, so a rate taken from the options instead of the order would
    // show up in B's line.
    vqtest::ChannelRunOptions options;
    options.vatPercentage = 20;
    options.paidOnly = true;
    // Order Z's line and custom value have no order: each is named and the file is not whole, while
    // the orders that are whole come in.
    const vqtest::ChannelRunResult first = Import(archive, options);
    // Z alone makes the result false. Leaving out the unpaid U is what the options asked for and
    // is no failure.
    EXPECT_FALSE(first.ok) << first.Log();
    EXPECT_NE(
        std::find(first.log.begin(), first.log.end(),
                  "          The lines of order Z are not imported: the orders file holds no such order"),
        first.log.end())
        << first.Log();
    EXPECT_EQ(first.count, 2) << "the unpaid order counts as nothing";
    EXPECT_EQ(StoredOrders(), "A,B");
    // 60.00 with 20% VAT is 50.00 without, so two of them make 100.00 of goods and 20.00 of tax.
    EXPECT_EQ(LineRows("A", kRcLine),
              std::vector<std::string>{"MUG-1|Blue Mug|MUG-1|2|50.00|20.00|20.00|0.00|0.00|100.00|0"});
    // 105.00 with 5% VAT is 100.00 and 5.00 of tax. At the 20% of the options the price would have
    // come out as 87.50.
    EXPECT_EQ(LineRows("B", kRcLine),
              std::vector<std::string>{"BOOK-1|Book|BOOK-1|1|100.00|5.00|5.00|0.00|0.00|100.00|0"});
    // The counts run over the whole table, so a row written for U or Z under any order would be
    // noticed too.
    EXPECT_EQ(CountOf("TOrderLine"), "2");
    EXPECT_EQ(CustomValues("A"), "C1=Happy birthday");
    EXPECT_EQ(CountOf("TCustomValues"), "1");

    // The same archive again: nothing new, nothing counted, nothing added to the stored orders.
    Exec("update TCustomValues set C1 = 'Changed by hand'");
    // The value changed by hand shows whether a stored order is touched again: if the archive's
    // custom values were written once more, "Happy birthday" would be back. The result is false
    // again because Z still has no order.
    const vqtest::ChannelRunResult again = Import(archive, options);
    EXPECT_FALSE(again.ok) << again.Log();
    EXPECT_EQ(again.count, 0);
    EXPECT_EQ(CountOf("TOrder"), "2");
    EXPECT_EQ(CountOf("TOrderLine"), "2");
    EXPECT_EQ(CustomValues("A"), "C1=Changed by hand");
    EXPECT_NE(std::find(again.log.begin(), again.log.end(),
                        "     2 orders were already in the database and were skipped"),
              again.log.end())
        << again.Log();
}

// An amount of the orders file or a price or quantity of the lines file that is not a number
// refuses its order by name rather than reading as 0.
TEST_F(RomanCartImportTest, AValueThatIsNotANumberRefusesItsOrder) {
    // Each case spoils one column in one file; the line member says whether that is the row of the
    // orders file or that of the lines file.
    struct Case {
        const char* column;
        const char* text;
        // In the lines file; else in the orders file.
        bool line;
    };
    // Several texts begin with a valid number. A conversion that stops at the first character it
    // cannot use would take "23,00" as 23 and "10.00 GBP" as 10, so the whole text has to be
    // checked and not just its start.
    const Case cases[] = {
        {"subtotal", "ten", false},   {"discount", "none", false},  {"totalprice", "23,00", false},
        {"totaltax", "n/a", false},   {"promdiscount", "-", false}, {"totalshipping", "free", false},
        {"price", "10.00 GBP", true}, {"quantity", "three", true},
    };
    // Places the order to be spoiled between two good ones, so the rows before and after it are
    // tested as well. Empty maps give the same three orders unspoiled.
    const auto zip = [&](const std::string& name, const ExportRow& order, const ExportRow& line) {
        ExportRow r2 = ExportOrder("R2");
        ExportRow l2 = ExportLine("R2", "MUG-1", "Blue Mug", "10.00", "2");
        for (const auto& [column, value] : order)
            r2[column] = value;
        for (const auto& [column, value] : line)
            l2[column] = value;
        return Zip(Export(OrdersFile({ExportOrder("R1"), r2, ExportOrder("R3")}),
                          LinesFile({ExportLine("R1", "MUG-1", "Blue Mug", "10.00", "2"), l2,
                                     ExportLine("R3", "MUG-1", "Blue Mug", "10.00", "2")}),
                          CustomFile({})),
                   name);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        const ExportRow bad = {{c.column, c.text}};
        // Both archives are made before the call starts, which is why each has a name of its own.
        // The spoiled value goes into one of the two maps and the other stays empty, so the
        // message can only come from the column under test.
        ExpectNumberRefused<CRomanCartImport>(
            zip("good.zip", {}, {}), zip("bad.zip", c.line ? ExportRow{} : bad, c.line ? bad : ExportRow{}),
            "R2", 3,
            "Order R2 not imported - " + std::string(c.column) + " \"" + c.text + "\" is not a number");
    }
}

// A NUL in any of the three files refuses the order it belongs to, named once; its lines and custom
// values are not taken for those of an order the file lacks.
TEST_F(RomanCartImportTest, ANulInAnyFileRefusesItsOrder) {
    // Built from a count and a character because a literal "\0" would be read as an empty C
    // string. Adding std::string objects keeps the NUL inside the field.
    const std::string nul(1, '\0');
    struct Case {
        const char* column;
        ExportRow order;
        ExportRow line;
        ExportRow custom;
    };
    // One case for each of the three files; the two maps left empty keep R2's rows in the other
    // files good.
    const Case cases[] = {
        {"address1", {{"address1", "1 High" + nul + " St"}}, {}, {}},
        {"itemname", {}, {{"itemname", "Blue" + nul + "Mug"}}, {}},
        {"Extrafieldvalue", {}, {}, {{"Extrafieldvalue", "Hi" + nul + "there"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        // R1 and R3 come back in each case. The name "Gift Message" keeps its column number, so C1
        // is right for every round.
        ClearOrders();
        ExportRow r2 = ExportOrder("R2");
        ExportRow l2 = ExportLine("R2", "MUG-1", "Blue Mug", "10.00", "2");
        ExportRow f2 = ExportField("R2", "Gift Message", "Hello");
        for (const auto& [column, value] : c.order)
            r2[column] = value;
        for (const auto& [column, value] : c.line)
            l2[column] = value;
        for (const auto& [column, value] : c.custom)
            f2[column] = value;
        const vqtest::ChannelRunResult result =
            Import(Export(OrdersFile({ExportOrder("R1"), r2, ExportOrder("R3")}),
                          LinesFile({ExportLine("R1", "MUG-1", "Blue Mug", "10.00", "2"), l2,
                                     ExportLine("R3", "MUG-1", "Blue Mug", "10.00", "2")}),
                          CustomFile({ExportField("R1", "Gift Message", "Hi"), f2,
                                      ExportField("R3", "Gift Message", "Yo")})));
        EXPECT_FALSE(result.ok) << result.Log();
        EXPECT_EQ(result.count, 2);
        EXPECT_EQ(StoredOrders(), "R1,R3");
        // R3 comes after the refused order in every file, so its line and custom value show that
        // the reading did not lose its place.
        EXPECT_EQ(LineRows("R3", "sItemTitle|nQty"), std::vector<std::string>{"Blue Mug|2"});
        EXPECT_EQ(CustomValues("R3"), "C1=Yo");
        // Exactly one, although R2 has a row in all three files and is refused because of just one
        // of them.
        EXPECT_EQ(std::count(result.log.begin(), result.log.end(),
                             "          Order R2 not imported - its field " + std::string(c.column) +
                                 " holds a NUL character"),
                  1)
            << result.Log();
        // R2 does stand in the orders file, so its line and custom value must not be reported as
        // belonging to an unknown order.
        EXPECT_EQ(result.Log().find("the orders file holds no such order"), std::string::npos)
            << result.Log();
        // The refused order counts as one removed line, whichever file held the NUL, and its other
        // rows add nothing to the number.
        EXPECT_NE(std::find(result.log.begin(), result.log.end(),
                            "     2 items successfully processed. 1 line removed"),
                  result.log.end())
            << result.Log();
    }
}

// The extra field names keep their columns from one import to the next.
TEST_F(RomanCartImportTest, CustomFieldsKeepTheirColumnsOverImports) {
    // The number the first new name gets while TRomanCartV is still empty. Names that follow count
    // on from there: "Gift Message" 7, "Buyer's note" 8 and the long name 9.
    CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\FNKD", CRomanCartImport::kFirstColumnSetting, 7);
    // As long as the part of a name that is kept. The imports append 50 more characters, and only
    // these first 250 are stored and compared.
    const std::string longName(250, 'x');
    // The apostrophe has to survive the quoting both when the name is stored and when it is looked
    // up by the next import.
    const std::string first = "Buyer's note";
    const vqtest::ChannelRunResult one =
        Import(Export(OrdersFile({ExportOrder("R1"), ExportOrder("R2")}), LinesFile({Mug("R1"), Mug("R2")}),
                      CustomFile({ExportField("R1", "Gift Message", "Happy birthday"),
                                  ExportField("R1", first, "Ring twice"),
                                  ExportField("R2", longName + std::string(50, 'a'), std::string(300, 'v')),
                                  ExportField("R2", "Gift Message", "Love from Bob")})));
    EXPECT_TRUE(one.ok) << one.Log();
    EXPECT_EQ(CustomValues("R1"), "C7=Happy birthday,C8=Ring twice");
    // The value of 300 characters is cut to 254, a different limit from the 250 of the names.
    EXPECT_EQ(CustomValues("R2"), "C7=Love from Bob,C9=" + std::string(254, 'v'));
    EXPECT_EQ(Value("select sName from TRomanCartV where nValue = 9").GetString(), longName);

    // The apostrophe's name first, the 300-character name with another ending, and a new name.
    const vqtest::ChannelRunResult two =
        Import(Export(OrdersFile({ExportOrder("R3")}), LinesFile({Mug("R3")}),
                      CustomFile({ExportField("R3", first, "Leave at door"),
                                  ExportField("R3", longName + std::string(50, 'b'), "long"),
                                  ExportField("R3", "GIFT MESSAGE", "Case does not matter"),
                                  ExportField("R3", "Colour", "Red")})));
    EXPECT_TRUE(two.ok) << two.Log();
    EXPECT_EQ(CustomValues("R3"), "C7=Case does not matter,C8=Leave at door,C9=long,C10=Red");
    EXPECT_EQ(CountOf("TRomanCartV"), "4");

    // After 50 the numbering starts again at 1.
    Exec("update TRomanCartV set nValue = 50 where nValue = 10");
    // With 50 the highest number in use, the next would be 51, which has no column. "Size"
    // therefore gets 1, not the 7 of the setting, which mattered only for the first name.
    const vqtest::ChannelRunResult three =
        Import(Export(OrdersFile({ExportOrder("R4")}), LinesFile({Mug("R4")}),
                      CustomFile({ExportField("R4", "Size", "Large")})));
    EXPECT_TRUE(three.ok) << three.Log();
    EXPECT_EQ(CustomValues("R4"), "C1=Large");
    EXPECT_EQ(Value("select nValue from TRomanCartV where sName = 'Size'").GetString(), std::string("1"));
}

// A first column outside 1 to 50 is used as it is: its values are not stored, and the line says so.
TEST_F(RomanCartImportTest, AFirstColumnOutsideTheTableStoresNothing) {
    CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\FNKD", CRomanCartImport::kFirstColumnSetting, 0);
    const vqtest::ChannelRunResult result =
        Import(Export(OrdersFile({ExportOrder("R1")}), LinesFile({Mug("R1")}),
                      CustomFile({ExportField("R1", "Gift Message", "Hi")})));
    // A custom value that cannot be stored does not fail the import; the order itself is written
    // and counted.
    EXPECT_TRUE(result.ok) << result.Log();
    EXPECT_EQ(result.count, 1);
    EXPECT_EQ(CountOf("TCustomValues"), "0");
    EXPECT_NE(std::find(result.log.begin(), result.log.end(),
                        "          Custom value column C0 does not exist: Hi not stored"),
              result.log.end())
        << result.Log();
}

// Records split by a line break are joined; blank lines make no row; a row a field short is
// removed without taking the row after it along.
TEST_F(RomanCartImportTest, SplitRecordsAreJoinedAndShortRowsRemoved) {
    // The markers @@ and %% hold the places where line breaks go in once the file text is
    // complete: @@ becomes a bare break and %% one inside a quoted field.
    std::string orders =
        OrdersFile({ExportOrder("R1", {{"address1", "12 High St@@Flat 2"}}),
                    ExportOrder("R2", {{"address2", "Old%%Mill"}}), ExportOrder("R3"), ExportOrder("R4")});
    // The search goes on behind the inserted text. This matters for the blank lines put before R4:
    // that replacement itself ends in the text being searched for, and looking at it again would
    // never end.
    auto replace = [](std::string text, const std::string& from, const std::string& to) {
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
        return text;
    };
    orders = replace(orders, "@@", "\r\n");
    // A line break inside a quoted field.
    orders = replace(orders, "Old%%Mill", "\"Old\r\nMill\"");
    // R3 loses its last field; blank lines before R4.
    const size_t r3 = orders.find("R3|");
    const size_t r3End = orders.find("\r\n", r3);
    // Searching backwards from the row's end finds its last separator. Erasing from there up to
    // the line break removes that separator and the field behind it, so the row is one field short
    // but still ends where it did.
    orders.erase(orders.rfind('|', r3End), r3End - orders.rfind('|', r3End));
    // Mixes CRLF with a lone LF, so both kinds of empty line are passed over before R4.
    orders = replace(orders, "\r\nR4|", "\r\n\r\n\n\r\nR4|");
    // R3 gets no line here. Otherwise its line would be left without an order once the row is
    // removed, and the count of removed lines below would no longer be 1. The bare break in R1's
    // title is a lone LF, unlike the CRLF used in the orders file.
    const std::string lines =
        replace(replace(LinesFile({ExportLine("R1", "MUG-1", "Blue@@Mug", "10.00", "2"),
                                   ExportLine("R2", "MUG-2", "Green%%Mug", "10.00", "1"), Mug("R4")}),
                        "@@", "\n"),
                "Green%%Mug", "\"Green\r\nMug\"");
    const vqtest::ChannelRunResult result = Import(Export(orders, lines, CustomFile({})));
    EXPECT_FALSE(result.ok) << "a line was removed";
    EXPECT_EQ(result.count, 3);
    EXPECT_EQ(StoredOrders(), "R1,R2,R4");
    // Without quotes the two pieces are joined with nothing between them, so "12 High St" and
    // "Flat 2" run together.
    EXPECT_EQ(CustomerRow("R1", 0, "sAddress1|sAddress2"), "12 High StFlat 2|Northgate");
    // Inside quotes the line break reads as a blank between the address's two lines.
    EXPECT_EQ(CustomerRow("R2", 0, "sAddress1|sAddress2"), "1 High St|Old Mill");
    EXPECT_EQ(LineRows("R1", "sItemTitle|nQty"), std::vector<std::string>{"BlueMug|2"});
    EXPECT_EQ(LineRows("R2", "sItemTitle|nQty"), std::vector<std::string>{"Green Mug|1"});
    EXPECT_EQ(std::count_if(result.log.begin(), result.log.end(),
                            [](const std::string& line) {
                                return line.find("Line has been removed - [R3|") != std::string::npos;
                            }),
              1)
        << result.Log();
    // Three orders and one removed line account for all four rows, so neither the blank lines nor
    // the joined pieces were counted as rows of their own.
    EXPECT_NE(std::find(result.log.begin(), result.log.end(),
                        "     3 items successfully processed. 1 line removed"),
              result.log.end())
        << result.Log();
    EXPECT_EQ(LeftInProgramFolder(), std::vector<std::string>{});
}

// An archive that is not the three files of an export, or that would write outside its folder,
// writes nothing and says why.
TEST_F(RomanCartImportTest, ArchivesThatAreNotAnExportWriteNothing) {
    // What is stored already stays as it is, even with overwriting on.
    ASSERT_TRUE(Import(Export(OrdersFile({ExportOrder("R1")}), LinesFile({Mug("R1")}), CustomFile({}))).ok);
    // With overwriting on, anything taken from a refused archive would replace the stored order.
    // The archives below carry 99.00, a Jug and a gift message, against the stored 23.00, the Blue
    // Mug and no custom value.
    vqtest::ChannelRunOptions overwrite;
    overwrite.overwrite = true;
    const std::string orders = OrdersFile({ExportOrder("R1", {{"totalprice", "99.00"}})});
    const std::string lines = LinesFile({ExportLine("R1", "JUG-1", "Jug", "10.00", "2")});
    const std::string custom = CustomFile({ExportField("R1", "Gift Message", "Hi")});
    // Also the name of the entry in the absolute path case, so a file found here would mean that
    // an entry had been written where its name points.
    const std::string outside = Path("outside.txt");
    // A symbolic link entry, as Debian's zip stores one with -y.
    fs::create_directories(Path("src"));
    // The target does not exist and need not: creating a link does not check it, and -y makes zip
    // store the link itself instead of following it.
    fs::create_symlink(Path("elsewhere"), Path("src/link"));
    // Run inside the src folder so that the entry is called plain "link". An assert, because the
    // check near the end cannot work without this archive.
    ASSERT_EQ(vqtest::RunProgram({"zip", "-q", "-y", Path("link.zip"), "link"}, Path("src")).exitCode, 0);
    // The log member holds only the lines after "Processing ...", which is the same for every case
    // and is put in front in the loop.
    struct Case {
        const char* what;
        std::vector<ZipEntry> entries;
        std::vector<std::string> log;
    };
    const std::string invalid = "     The zip file is invalid. There should be 3 files in the zip file";
    const std::string refused = "     The zip file <tmp>/export.zip was not unpacked: ";
    // The number of entries is judged first, then what the first and second file hold; the name of
    // an entry plays no part in that. "a/orders.txt" and "b/orders.txt" collide because entries
    // are unpacked without their folders.
    const Case cases[] = {
        {"two entries",
         {{"orders.txt", orders}, {"lines.txt", lines}},
         {invalid, "     Can't make temporary file"}},
        {"four entries",
         {{"orders.txt", orders}, {"lines.txt", lines}, {"custom.txt", custom}, {"readme.txt", "hello"}},
         {invalid, "     Can't make temporary file"}},
        {"the custom fields first",
         {{"custom.txt", custom}, {"orders.txt", orders}, {"lines.txt", lines}},
         {"     The zip file is invalid. Its first file (custom.txt) is not the Orders file"}},
        {"the lines and custom fields swapped",
         {{"orders.txt", orders}, {"custom.txt", custom}, {"lines.txt", lines}},
         {"     The zip file is invalid. Its second file (custom.txt) is not the Order Lines file"}},
        {"an entry that climbs out",
         {{"orders.txt", orders}, {"lines.txt", lines}, {"../outside.txt", custom}},
         {"     ** Unsafe entry : ../outside.txt", refused + "an entry would be written outside its folder"}},
        {"an absolute path",
         {{"orders.txt", orders}, {"lines.txt", lines}, {outside, custom}},
         {"     ** Unsafe entry : <tmp>/outside.txt",
          refused + "an entry would be written outside its folder"}},
        {"two entries landing on one file",
         {{"a/orders.txt", orders}, {"b/orders.txt", lines}, {"custom.txt", custom}},
         {"     ** Duplicate name : b/orders.txt",
          refused + "two of its entries would be written to one file"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Nothing is cleared between the cases: the stored R1 must come through all of them
        // unchanged, so damage done by one case would show in the next as well.
        const vqtest::ChannelRunResult result = Import(c.entries, overwrite);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.count, 0);
        EXPECT_EQ(CountOf("TOrder"), "1");
        EXPECT_EQ(OrderRow("R1", "dGrandTotal"), "23.00");
        EXPECT_EQ(LineRows("R1", "sItemTitle"), std::vector<std::string>{"Blue Mug"});
        EXPECT_EQ(CountOf("TCustomValues"), "0");
        std::vector<std::string> expected = {"Processing <tmp>/export.zip..."};
        expected.insert(expected.end(), c.log.begin(), c.log.end());
        // The whole log is compared, so a refused archive may not get as far as a line about
        // reading one of its files.
        EXPECT_EQ(result.log, expected);
        EXPECT_FALSE(fs::exists(outside));
        EXPECT_EQ(LeftInProgramFolder(), std::vector<std::string>{});
    }
    SCOPED_TRACE("a link");
    // This archive has one entry, yet the log speaks of the unsafe entry and not of a wrong number
    // of files: the entries are looked at before they are counted.
    const vqtest::ChannelRunResult link = Run<CRomanCartImport>(Path("link.zip"));
    EXPECT_FALSE(link.ok);
    EXPECT_EQ(link.log,
              (vqtest::LogLines{"Processing <tmp>/link.zip...", "     ** Unsafe entry : link",
                                "     The zip file <tmp>/link.zip was not unpacked: an entry would be "
                                "written outside its folder"}));
    SCOPED_TRACE("no zip at all");
    // A plain orders file given in place of the archive. Its 99.00 must not reach the stored
    // order, although its text is in the right format.
    const vqtest::ChannelRunResult text = Run<CRomanCartImport>(WriteFile("orders.txt", orders), overwrite);
    EXPECT_FALSE(text.ok);
    EXPECT_EQ(OrderRow("R1", "dGrandTotal"), "23.00");
    EXPECT_EQ(LeftInProgramFolder(), std::vector<std::string>{});
}

// What an import says from the archive to the reconciliation.
TEST_F(RomanCartImportTest, TheRunLogFollowsTheFilesAndOrders) {
    vqtest::ChannelRunOptions options;
    options.paidOnly = true;
    // R2 has no row in the lines file. That would fail an order that is to be imported, but an
    // unpaid one is passed over without complaint, so the result is true and no line counts as
    // removed.
    const vqtest::ChannelRunResult result =
        Import(Export(OrdersFile({ExportOrder("R1"), ExportOrder("R2", {{"status", "Not Paid"}})}),
                      LinesFile({ExportLine("R1", "MUG-1", "Blue Mug", "10.00", "2")}),
                      CustomFile({ExportField("R1", "Gift Message", "Hi")})),
               options);
    EXPECT_TRUE(result.ok);
    const std::string one(5, ' ');
    const std::string two(10, ' ');
    // The lines and custom fields are read before the orders, although the orders file comes first
    // in the archive. The indent of 5 or 10 blanks is part of the text compared.
    EXPECT_EQ(result.log,
              (vqtest::LogLines{
                  "Processing <tmp>/export.zip...", one + "Reading Order Lines File (lines.txt)",
                  one + "Reading Custom fields File (custom.txt)", one + "Reading Orders File (orders.txt)",
                  one + "Find file format", two + "46 fields per item found (RomanCart format)",
                  one + "Checking each line conforms to format found", two + "Order added for: Mrs Ann Smith",
                  one + "1 items successfully processed. 0 lines removed",
                  "Validating orderlines against main orders"}))
        << result.Log();
}

} // namespace

namespace {

// A scheduled run of a RomanCart type: the zip fetched from an FTP server on 127.0.0.1, imported by
// the installed importer, its orders given their steps and the zip removed from the server.
class RomanCartScheduledRunTest : public RomanCartImportTest {
protected:
    // The check for the FTP server comes before any global or registry setting is changed, so a
    // skipped test has nothing of its own to undo. GTEST_SKIP returns from SetUp at once.
    void SetUp() override {
        RomanCartImportTest::SetUp();
        if (!vqtest::LoopbackServer::FtpAvailable())
            GTEST_SKIP() << "pyftpdlib is not installed";
        // A global that outlives the test. It is emptied here and again in TearDown, so that no
        // order numbers pass from one test to another.
        g_strImportedOrderIds.Empty();
        CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\FNKD", "ImportProductDetails", 0);
        CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\FNKD", "OrderProcessingPaid", 1);
        fs::create_directories(Path("root/in"));
        InstallChannels();
        InstallOrderDocumentEngine();
        // The folder "root" is what the client sees as "/", so the file root/in/orders.zip here is
        // /in/orders.zip in the import record and in the log.
        server = vqtest::StartFtpServer(Path("root"), Path("ftp.log"), "", 0);
    }
    void TearDown() override {
        // TearDown also runs after a skipped SetUp, when there is no server; resetting an empty
        // pointer does nothing.
        server.reset();
        // Importer makers are held globally and would stay in place for later tests in the same
        // program. A type that InstallChannels registers and this list lacks would remain
        // registered.
        for (int type :
             {CEBidImport::kOrderType, COsCommerceImport::kOrderType, CEdirectoryImport::kOrderType,
              CEbayImport::kOrderType, CRomanCartImport::kOrderType})
            SetOrderImporterMaker(type, {});
        SetEbayOrdersClientMaker({});
        SetEbayShippingClientFactory({});
        g_strImportedOrderIds.Empty();
        RomanCartImportTest::TearDown();
    }

    // One scheduled run of the type, its log lines without their indent.
    std::vector<std::string> RunScheduled() {
        // The import record carries the password in scrambled form, so it is scrambled here before
        // it is put in. The port is taken from the running server, which must therefore be started
        // before this method is called.
        CString scrambled;
        ScrambleTextReversed("secret", scrambled);
        CString record;
        record.Format("#[1][127.0.0.1][1][orders][%s][20][%d][/in/*.zip]", scrambled.GetString(),
                      server->Port());
        CImportOrdersDlg dlg(false, nullptr, "My Shop", true, false, CString(ProgramFolder().c_str()));
        // An expectation and not an assert, because GoogleTest's asserts can only be used in
        // functions that return void.
        EXPECT_GE(dlg.AddImportType(CRomanCartImport::kOrderType, "Remote", record, false), 0);
        CStringArray memory;
        {
            // The inner block ends the redirection of g_Log before the lines are read. The list
            // box is declared ahead of the object that points the log at it, so it is destroyed
            // after that object.
            vqtest::FakeSleep noWait;
            CMemoryListBox box;
            CLogFile::ScopedListBox toBox(g_Log, &box);
            CLogFile::ScopedToMemory toMemory(g_Log, memory);
            dlg.SetUnattended(MakeSiteSession("My Shop"), "Remote [RomanCart]", true);
            dlg.RunAutoImport();
        }
        std::vector<std::string> lines;
        for (int i = 0; i < memory.GetSize(); ++i) {
            std::string line = memory[i].GetString();
            // For a line of blanks only, find_first_not_of gives npos and the erase empties the
            // whole line, which is then kept as an empty string.
            line.erase(0, line.find_first_not_of(' '));
            lines.push_back(line);
        }
        return lines;
    }
    // Counts lines and not occurrences, and matches any part of a line, so the tests can pass just
    // the telling piece of a message.
    static size_t Holding(const std::vector<std::string>& lines, const std::string& text) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }
    static std::string Joined(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines)
            text += line + "\n";
        return text;
    }

    // Empty when the test was skipped; otherwise it runs from SetUp to TearDown, so one test can
    // make several scheduled runs against it.
    std::unique_ptr<vqtest::LoopbackServer> server;
};

// Three runs in a row share the server folder and the database: a new export, the same orders
// again, and a file that is no export. Each builds on what the run before left behind.
TEST_F(RomanCartScheduledRunTest, TheFetchedZipIsImportedOnceAndRemoved) {
    MakeZip(Path("root/in/orders.zip"), Export(OrdersFile({ExportOrder("R1"), ExportOrder("R2")}),
                                               LinesFile({ExportLine("R1", "MUG-1", "Blue Mug", "10.00", "2"),
                                                          ExportLine("R2", "JUG-1", "Jug", "20.00", "1")}),
                                               CustomFile({ExportField("R2", "Gift Message", "Hi")})));
    std::vector<std::string> lines = RunScheduled();
    EXPECT_EQ(Holding(lines, "Run Failed."), 0u) << Joined(lines);
    EXPECT_EQ(Holding(lines, "is not available"), 0u);
    EXPECT_EQ(StoredOrders(), "R1,R2");
    EXPECT_EQ(CountOf("TOrderLine"), "2");
    EXPECT_EQ(CustomValues("R2"), "C1=Hi");
    EXPECT_EQ(CountOf("TOrder", "nPaymentStatus = 10"), "2");
    // One message for the run, not one for each of the two orders.
    EXPECT_EQ(Holding(lines, "Marking orders as paid"), 1u);
    EXPECT_EQ(Holding(lines, "File /in/orders.zip has successfully been removed"), 1u) << Joined(lines);
    EXPECT_FALSE(fs::exists(Path("root/in/orders.zip")));

    // The same zip again: nothing is imported twice.
    MakeZip(Path("root/in/orders.zip"),
            Export(OrdersFile({ExportOrder("R1"), ExportOrder("R2")}),
                   LinesFile({ExportLine("R1", "MUG-1", "Blue Mug", "10.00", "2")}), CustomFile({})));
    // The second zip has no line for R2, which would fail a new order. R2 is already stored and is
    // skipped, so the run does not fail and the lines stay at two.
    lines = RunScheduled();
    EXPECT_EQ(Holding(lines, "Run Failed."), 0u) << Joined(lines);
    EXPECT_EQ(CountOf("TOrder"), "2");
    EXPECT_EQ(CountOf("TOrderLine"), "2");
    EXPECT_EQ(Holding(lines, "orders were already in the database and were skipped"), 1u);

    // A text file is no export: the run fails and the file is kept under its failed name.
    vqtest::WriteWholeFile(Path("root/in/orders.zip"), OrdersFile({ExportOrder("R3")}));
    // The text has to carry the name orders.zip, because the record fetches only what matches
    // *.zip.
    lines = RunScheduled();
    EXPECT_EQ(Holding(lines, "The file does not appear to be a RomanCart file"), 1u) << Joined(lines);
    EXPECT_EQ(Holding(lines, "Run Failed."), 1u);
    // The zip is removed from the server only after a run that succeeded, so this one is still
    // there.
    EXPECT_TRUE(fs::exists(Path("root/in/orders.zip")));
    EXPECT_EQ(CountOf("TOrder"), "2");
}

// Lines and custom values whose order the orders file does not hold are not dropped without a word:
// each such order is named, the orders that are whole come in, and the zip stays on the server for a
// person to see, the run failed.
TEST_F(RomanCartScheduledRunTest, LinesOfAnOrderTheZipDoesNotHoldFailTheRunAndKeepTheZip) {
    // R1 is whole. R9 has two lines and R8 one custom value, and neither has a row in the orders
    // file.
    MakeZip(Path("root/in/orders.zip"), Export(OrdersFile({ExportOrder("R1")}),
                                               LinesFile({ExportLine("R1", "MUG-1", "Blue Mug", "10.00", "2"),
                                                          ExportLine("R9", "JUG-1", "Jug", "20.00", "1"),
                                                          ExportLine("R9", "CUP-1", "Cup", "5.00", "1")}),
                                               CustomFile({ExportField("R8", "Gift Message", "Hi")})));
    const std::vector<std::string> lines = RunScheduled();
    // Named once for the order, although two of its lines are affected.
    EXPECT_EQ(Holding(lines, "The lines of order R9 are not imported: the orders file holds no such order"),
              1u)
        << Joined(lines);
    EXPECT_EQ(
        Holding(lines, "The custom values of order R8 are not imported: the orders file holds no such order"),
        1u);
    // The three are R9's two lines and R8's custom value: rows are counted here, not orders.
    EXPECT_EQ(Holding(lines, "1 items successfully processed. 3 lines removed"), 1u) << Joined(lines);
    EXPECT_GE(Holding(lines, "Run Failed."), 1u);
    EXPECT_EQ(StoredOrders(), "R1");
    EXPECT_EQ(CountOf("TOrderLine"), "1");
    EXPECT_TRUE(fs::exists(Path("root/in/orders.zip"))) << "kept on the server";
}

// An order the lines file has no line for is not stored as if whole: it is named and left out, the
// others come in, and the zip stays on the server, the run failed. Its custom values go with it.
TEST_F(RomanCartScheduledRunTest, AnOrderWithoutLinesIsLeftOutByNameAndFailsTheRun) {
    // R2 stands between two whole orders and has a custom value but no line.
    MakeZip(Path("root/in/orders.zip"),
            Export(OrdersFile({ExportOrder("R1"), ExportOrder("R2"), ExportOrder("R3")}),
                   LinesFile({ExportLine("R1", "MUG-1", "Blue Mug", "10.00", "2"),
                              ExportLine("R3", "JUG-1", "Jug", "20.00", "1")}),
                   CustomFile({ExportField("R2", "Gift Message", "Hi")})));
    const std::vector<std::string> lines = RunScheduled();
    EXPECT_EQ(Holding(lines, "Order R2 not imported - the Order Lines file holds no line of it"), 1u)
        << Joined(lines);
    // Only R2's row in the orders file counts as removed; its custom value does not add a second
    // one.
    EXPECT_EQ(Holding(lines, "2 items successfully processed. 1 line removed"), 1u) << Joined(lines);
    EXPECT_GE(Holding(lines, "Run Failed."), 1u);
    EXPECT_EQ(StoredOrders(), "R1,R3");
    EXPECT_EQ(CountOf("TOrderLine"), "2");
    // R2 owned the only custom value in the zip, so an empty table shows that it was left out
    // along with its order.
    EXPECT_EQ(CountOf("TCustomValues"), "0");
    EXPECT_TRUE(fs::exists(Path("root/in/orders.zip"))) << "kept on the server";
}

} // namespace
