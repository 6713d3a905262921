// The native order file imported into a real site database: rows into orders, customers and
// lines, the run's counts and log, update-only imports, failures, and orders copied between sites.
#include "Main/import/NativeImport.h"

#include "Common/Database/DBAccess.h"
#include "Common/Orders/ConnectionRecords.h"
#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/MemoryListBox.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/import/DelimitedFileReader.h"
#include "Main/import/NativeOrderFile.h"
#include "NativeImportFixture.h"
#include "support/SiteDatabase.h"

#include <gtest/gtest.h>

#include <barrier>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Column positions of the native layout the tests fill.
enum : int {
    // Positions are zero-based and follow the layout's header, where 13 is "Grand total" and 76 is
    // "Discount". The 50 custom columns run from 77, so the fiftieth is 77 + 49 = 126. The item
    // columns start at 60, so a SKU is at offset 2 within an item.
    cOrderID = 0,
    cInvoiceNumber = 2,
    cOrderNumber = 5,
    cSubTotalTax = 7,
    cTotalPnP = 8,
    cTotalPnPTax = 9,
    cTotalTax = 12,
    cGrandTotal = 13,
    cPaymentMethod = 15,
    cOrderDate = 17,
    cPaymentDate = 20,
    cDispatchDate = 21,
    cTotalWeight = 26,
    cNotes = 30,
    cInvoiceCustomer = 32,
    cInvoiceEmail = 35,
    cInvoiceAddress1 = 36,
    cInvoicePostcode = 41,
    cInvoiceCountry = 42,
    cDeliveryCustomer = 46,
    cDeliveryAddress1 = 50,
    cItemID = 60,
    cItemTitle = 61,
    cSKU = 62,
    cItemQuantity = 63,
    cItemPrice = 64,
    cItemTotal = 68,
    cItemWeight = 70,
    cDiscount = 76,
    cCustom1 = 77,
    cPaymentStatus = 127,
    cInvoiceFirstname = 128,
    cInvoiceLastname = 129,
    cDeliveryFirstname = 130,
    cDeliveryLastname = 131,
    cItemTitle2 = 132,
    cItemTitle3 = 133,
};

using NativeRow = std::map<int, std::string>;

// Quoted as a shop quotes a value: one holding the separator, a quote or a line break.
std::string CsvQuoted(const std::string& text) {
    // A text without a comma, quote or line break goes out bare, so ordinary values look just as a
    // test wrote them. Blanks at either end do not lead to quoting.
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    // A quote inside the value is doubled, which is how CSV tells it from the closing one: a"b
    // becomes "a""b".
    for (char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// A row of the native layout with `fields` fields, the given columns filled.
std::string NativeLine(const NativeRow& row, int fields = CNativeImport::kNativeColumns) {
    // Columns that the map lacks become empty fields: with three fields, {0: A1, 2: x} gives
    // A1,,x. A column at or past `fields` is left out without a word, so a test that shortens a
    // row must keep its filled columns below that count.
    std::string line;
    for (int i = 0; i < fields; ++i) {
        if (i > 0)
            line += ",";
        auto it = row.find(i);
        if (it != row.end())
            line += CsvQuoted(it->second);
    }
    return line;
}

// Builds a whole file: the layout's own header, then the rows, with CRLF before each row and one
// at the end. A text appended to the result therefore starts on a new line, which the blank-line
// test relies on.
std::string NativeFile(const std::vector<std::string>& lines) {
    std::string text = CNativeImport::NativeHeader(false, ',').GetString();
    for (const std::string& line : lines)
        text += "\r\n" + line;
    return text + "\r\n";
}

// An item row of an order: its id, the item's SKU, quantity and total.
NativeRow NativeItem(const std::string& orderID, const std::string& sku, const std::string& quantity = "1",
                     const std::string& total = "10.00") {
    // No order number is given, so the sales number falls back to the order ID, and that is why
    // the tests can look orders up by the ID they passed here. The unit price is left empty too,
    // so the price has to come from the total and the quantity.
    return {{cOrderID, orderID},
            {cInvoiceCustomer, "Alice Smith"},
            {cInvoiceAddress1, "1 High St"},
            {cInvoicePostcode, "AB1 2CD"},
            {cItemTitle, "Item " + sku},
            {cSKU, sku},
            {cItemQuantity, quantity},
            {cItemTotal, total}};
}

// The using-declarations republish inherited members as public, so tests can call ReadOrder and
// read the settings a constructor took in. No behaviour is overridden: what runs is the real
// importer, built through its inherited constructors.
class CNativeImportProbe : public CNativeImport {
public:
    using CNativeImport::CNativeImport;
    using CNativeImport::CubeCartQtyAdjust;
    using CNativeImport::FieldArray;
    using CNativeImport::ImportFormat;
    using CNativeImport::ReadOrder;
    using CNativeImport::RetailPrices;
    using CNativeImport::VATExclusive;
    using COrderImport::m_bDontSplitVat;
    using COrderImport::m_bSplitVat;
    using COrderImport::m_strDontSplitVatLocations;
    using COrderImport::m_strVatCountries;
};

// Stands outside the fixture on purpose of the language: default member initializers of a nested
// struct cannot be used in a default argument of the enclosing class, and Make and Run both
// default to Options().
struct ImportOptions {
    bool updateOnly = false;
    bool overwrite = false;
    bool cubeCart = false;
    bool splitPostage = false;
    // A percentage, not a factor: 20.0 turns a gross 12.00 into 10.00 net and 2.00 tax.
    double vat = 0.0;
    // Zero leaves the setting names without a number; 2 makes the importer read names ending in 2,
    // once the settings count as upgraded.
    long settingsNumber = 0;
    // The caller's next invoice number. The import takes it and moves it on in place, so the
    // string has to outlive the run. Null leaves the invoice number to come from the file or the
    // sales number.
    CString* lastInvoice = nullptr;
    // Null stands for the fixture's own site database, which Make fills in. The copy tests point
    // it at the second site to fill the source there.
    CDBAccess* database = nullptr;
};

// Sets the scene for an import: a temporary folder of its own, the order type names, and a list
// box that catches the log. Tests write their settings first, then call Run, or Make where they
// need the importer itself, and look at the tables and the log afterwards.
class NativeImportTest : public vqtest::SiteDatabaseTest {
protected:
    using Options = ImportOptions;

    void SetUp() override {
        SiteDatabaseTest::SetUp();
        // Work files land in a folder below the test's own path, so a test can list it after a run
        // and expect it empty.
        env.Set("TMPDIR", Path("tmp"));
        std::filesystem::create_directories(Path("tmp"));
        const char* names[] = {"Native File",
                               "eBay",
                               "Amazon Marketplace",
                               "Amazon Seller Central",
                               "PlayTrade",
                               "RomanCart",
                               "FTP Native",
                               "eBid",
                               "osCommerce",
                               "Corvex",
                               "CubeCart"};
        vqtest::WriteOrderTypeNames(ProgramFolder(), names);
        // The list of type names is global and outlives a test. It is emptied here and again in
        // TearDown, so that names loaded by one test do not reach the next.
        g_OrderTypeNameList.RemoveAll();
        listBox.emplace(g_Log, &list);
    }
    void TearDown() override {
        // The log lets go of the list box before the base class takes the site down.
        listBox.reset();
        g_OrderTypeNameList.RemoveAll();
        SiteDatabaseTest::TearDown();
    }

    // The importer reads its settings while it is constructed, so whatever a test sets with
    // Setting must be written before this call. A later change shows only in a newly made
    // importer. The file argument may also be a "!" list of orders, as the copy tests use it.
    std::unique_ptr<CNativeImportProbe> Make(const std::string& file, const Options& o = Options()) {
        // The arguments are positional and many are plain booleans, so a change of the
        // constructor's parameter order can still compile here and test something else. The two
        // bytes C2 A3 are the pound sign in UTF-8.
        auto importer = std::make_unique<CNativeImportProbe>(
            false, CString(), 0, o.settingsNumber, "My Shop", false, false, CString(), file.c_str(), false,
            o.overwrite, o.vat, false, o.lastInvoice, nullptr, o.updateOnly, CString("\xC2\xA3"), o.cubeCart,
            o.splitPostage, o.database ? o.database : &Db());
        importer->SetDateLayout(CNativeImport::DateLayoutFromSetting(3));
        return importer;
    }
    // Writes the file and imports it; the number of orders imported, -1 when Import said false.
    long Run(const std::string& text, const Options& o = Options()) {
        // Each run overwrites the same orders.csv, so runs in one test share the database and the
        // log but not the file.
        const std::string file = Path("orders.csv");
        vqtest::WriteWholeFile(file, text);
        long count = 0;
        // Import runs in the condition, so count is filled before it is read. A failed import
        // gives -1 and its count is lost; tests that want the count of a failed run call Make and
        // Import themselves.
        return Make(file, o)->Import(count) ? count : -1;
    }
    // With the text overload beside it, a literal 0 is ambiguous, since it converts equally well
    // to long and to a null pointer. Write 0L for zero; other integer literals pick this overload
    // by themselves.
    static void Setting(const char* name, long value) {
        CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\FNKD", name, value);
    }
    static void Setting(const char* name, const char* text) {
        CRegistryKey().WriteString(RegKeyOrderProcessing, "\\FNKD", name, text);
    }
    bool Logged(const std::string& text) const {
        // Looks for a part of a line among all lines caught since the list was last emptied. A
        // line from an earlier run in the same test matches as well, so tests that loop over cases
        // call ResetContent first.
        for (const CString& line : list.Lines())
            if (line.str().find(text) != std::string::npos)
                return true;
        return false;
    }
    // The SQL is a format with one %s for the sales number, so a percent sign meant for the
    // database has to be doubled, as in printf('%%.2f'). Value takes its text as it stands and
    // needs no doubling. The number is not escaped, so one with an apostrophe cannot be looked up
    // this way.
    std::string Of(const char* sql, const std::string& salesNum) {
        CString query;
        query.Format(sql, CString(salesNum.c_str()));
        return Value(query).GetString();
    }
    // The count comes back as text, so it is compared with "3" and not with 3.
    std::string Count(const char* table) {
        return Value(CString("select count(*) from ") + table).GetString();
    }

    vqtest::ScopedEnv env;
    CMemoryListBox list;
    // Declared after the list it refers to, so it is destroyed first even when TearDown has not
    // reset it.
    std::optional<CLogFile::ScopedListBox> listBox;
};

// The name is put together from a prefix, NA or CC by the CubeCart flag, the given name, and the
// settings number where that is above zero. Both 0 and -1 leave the name without a number.
TEST(NativeImportNames, ValueNamesTakePrefixAndSettingsNumber) {
    struct Case {
        const char* name;
        bool cubeCart;
        long number;
        const char* stored;
    };
    const Case cases[] = {
        {"NativeSplitVAT", false, 3, "NANativeSplitVAT3"},
        {"NativeSplitVAT", false, 0, "NANativeSplitVAT"},
        {"NativeImportFormat", true, 0, "CCNativeImportFormat"},
        {"NativeImportFormat", true, 2, "CCNativeImportFormat2"},
        {"NativeRetailPrices", false, -1, "NANativeRetailPrices"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NativeOptionValueName(c.name, c.cubeCart, c.number), c.stored) << c.name << " " << c.number;
}

TEST(NativeImportNames, DateLayoutFromSetting) {
    // Settings 0 to 4 have a layout each; values outside that range, here 5 and -1, take layout 8,
    // the same as setting 3.
    const std::pair<long, long> cases[] = {{0, 1}, {1, 0}, {2, 2}, {3, 8}, {4, 13}, {5, 8}, {-1, 8}};
    for (auto [setting, layout] : cases)
        EXPECT_EQ(CNativeImport::DateLayoutFromSetting(setting), layout) << setting;
}

TEST(NativeImportNames, HeaderNamesEveryLayoutColumnInOrder) {
    const CString header = CNativeImport::NativeHeader(false, ',');
    std::vector<std::string> names;
    // Splits at the commas. Without a further comma, `at` becomes the header's length, so the last
    // name is still taken and the next start lies past the end, which stops the loop. An empty
    // name after a trailing comma would be counted too.
    for (int start = 0, at; start <= header.GetLength(); start = at + 1) {
        at = header.Find(',', start);
        if (at < 0)
            at = header.GetLength();
        names.push_back(header.Mid(start, at - start).GetString());
    }
    // Must be an ASSERT: the spots below index up to 155 and would read past the end of a shorter
    // list.
    ASSERT_EQ(names.size(), 156u);
    // The spots lie at the edges where groups of columns meet, so a column added or dropped
    // anywhere before one shifts it and shows here. Titles 4 and 5 are at 134 and 137, not side by
    // side like titles 2 and 3.
    const std::pair<int, const char*> spots[] = {{0, "Order ID"},
                                                 {13, "Grand total"},
                                                 {43, "Invoice VAT number"},
                                                 {57, "Delivery VAT Number"},
                                                 {71, "Shipped Qty"},
                                                 {75, "Email Sent #4"},
                                                 {76, "Discount"},
                                                 {126, "Custom:Entered val. 50"},
                                                 {131, "Delivery Lastname"},
                                                 {134, "Item title4"},
                                                 {137, "Item title5"},
                                                 {155, "Tracking Info."}};
    for (auto [position, name] : spots)
        EXPECT_EQ(names[position], name) << position;
    // The Pinnacle header is the same 156 columns with ExtraField1 to ExtraField120 behind them.
    // The added 12 is the length of ";ExtraField1", and 14 that of ";ExtraField120".
    const CString pinnacle = CNativeImport::NativeHeader(true, ';');
    CString semicolons = header;
    semicolons.Replace(',', ';');
    EXPECT_EQ(pinnacle.Left(header.GetLength() + 12), semicolons + ";ExtraField1");
    EXPECT_EQ(pinnacle.Right(14), ";ExtraField120");
    // Also shows that no column name holds a comma, without which the Replace above would not give
    // a fair comparison.
    EXPECT_EQ(pinnacle.Find(','), -1);
}

TEST_F(NativeImportTest, ConstructionReadsItsSettingsByPrefixAndNumber) {
    // Switches the numbered setting names on. The end of the test turns it off again and sees the
    // same number ignored.
    Setting("SettingsUpgraded4", 1);
    // Native type 2.
    Setting("NANativeVatCountryCodes2", "France,germany");
    Setting("NANativeSplitVAT2", 1);
    Setting("NANativeDontSplitVat2", 2); // true only for 1
    Setting("NANativeRetailPrices2", 1);
    Setting("NANativeImportFormat2", 4);
    // CubeCart type 2: the VAT values under their own names, the rest under "CC".
    Setting("CubeCartVatCountryCodes2", "");
    Setting("CubeCartDontSplitVat2", 1);
    Setting("CubeCartDontSplitVatLocations2", "sark");
    Setting("CubeCartQtyAdjust2", 1);
    Setting("CCNativeImportFormat2", 3);
    Setting("CCNativeVATExclusive2", 1);
    Options native;
    native.settingsNumber = 2;
    auto a = Make("x", native);
    // The stored list comes out in capitals with a comma at both ends, so a country can be matched
    // whole as ",FRANCE,", at the start and the end of the list too.
    EXPECT_EQ(a->m_strVatCountries, ",FRANCE,GERMANY,");
    // No locations were set for the native type, so this is the built-in list.
    EXPECT_EQ(a->m_strDontSplitVatLocations, ",GUERNSEY,JERSEY,ALDERNEY,");
    EXPECT_TRUE(a->m_bSplitVat);
    EXPECT_FALSE(a->m_bDontSplitVat);
    EXPECT_TRUE(a->RetailPrices);
    EXPECT_FALSE(a->VATExclusive);
    EXPECT_EQ(a->ImportFormat, 4);
    // CubeCartQtyAdjust2 is 1 by now, but an importer outside CubeCart mode leaves that value
    // alone.
    EXPECT_FALSE(a->CubeCartQtyAdjust);

    Options cubeCart = native;
    cubeCart.cubeCart = true;
    auto c = Make("x", cubeCart);
    EXPECT_EQ(c->m_strVatCountries, "," + CString(kNativeDefaultVatCountries).MakeUpper() + ",");
    EXPECT_EQ(c->m_strDontSplitVatLocations, ",SARK,");
    EXPECT_TRUE(c->m_bDontSplitVat);
    // The native type's split and retail price values are 1 under the same number. That both read
    // false here shows that the two types do not share their settings.
    EXPECT_FALSE(c->m_bSplitVat);
    EXPECT_FALSE(c->RetailPrices);
    EXPECT_TRUE(c->VATExclusive);
    EXPECT_EQ(c->ImportFormat, 3);
    EXPECT_TRUE(c->CubeCartQtyAdjust);

    // Before the upgrade the numbered names are not in use.
    Setting("SettingsUpgraded4", 0L);
    // The importer falls back to the name without a number, which nobody has written, so the
    // format is 0 and not the 4 stored under number 2.
    EXPECT_EQ(Make("x", native)->ImportFormat, 0);
}

// The order processor imports for several sites at once, a thread each: an importer given no
// connection opens one on its thread's current site, and writes there only, each order with its
// own import's connection record.
TEST_F(NativeImportTest, TwoSitesImportingOnTwoThreadsAtOnceEachWriteOnlyTheirOwnDatabase) {
    const CSiteSession other = AddSite("Other Shop");
    ClearConnectionNameCache();
    // Each thread writes to its own Worker alone, so count and imported need no lock. The threads
    // hold references into the vector, so it must not grow once they have started.
    struct Worker {
        const CSiteSession* site;
        std::string prefix;
        int orders;
        CString connection;
        std::string file{};
        long count = 0;
        bool imported = false;
    };
    std::vector<Worker> workers{{&Site(), "M", 12, "#[0][mine.example][orders]"},
                                {&other, "O", 9, "#[0][other.example][orders]"}};
    // Two rows for each order, so a site's lines come to twice its orders: 24 and 18. The
    // different letters and numbers of orders make a row in the wrong database visible.
    for (Worker& worker : workers) {
        std::vector<std::string> lines;
        for (int n = 1; n <= worker.orders; ++n) {
            const std::string id = worker.prefix + std::to_string(n);
            lines.push_back(NativeLine(NativeItem(id, id + "-a")));
            lines.push_back(NativeLine(NativeItem(id, id + "-b")));
        }
        worker.file = Path(worker.prefix + ".csv");
        vqtest::WriteWholeFile(worker.file, NativeFile(lines));
    }
    std::barrier bothCurrent(static_cast<std::ptrdiff_t>(workers.size()));
    std::vector<std::thread> threads;
    for (Worker& worker : workers)
        threads.emplace_back([&worker, &bothCurrent] {
            // The current site belongs to the thread. It has to be set before the importer is
            // made, because the importer gets a null connection and finds its database through the
            // current site.
            CSiteSession::ScopedCurrent current(*worker.site);
            // Neither opens its database before both sites are current.
            bothCurrent.arrive_and_wait();
            CNativeImport importer(false, CString(), 0, 0, worker.site->GetSite(), false, false, CString(),
                                   worker.file.c_str(), false, false, 0.0, false, nullptr, nullptr, false,
                                   CString("\xC2\xA3"), false, false, nullptr);
            importer.SetDateLayout(CNativeImport::DateLayoutFromSetting(3));
            // Given before Import, so that the orders can be stored with it.
            importer.SetConnectionRecord(worker.connection);
            worker.imported = importer.Import(worker.count);
        });
    // The results in the workers may be read only after both joins; until then the threads may
    // still be writing them.
    for (std::thread& thread : threads)
        thread.join();

    for (const Worker& worker : workers) {
        EXPECT_TRUE(worker.imported) << worker.prefix;
        EXPECT_EQ(worker.count, worker.orders) << worker.prefix;
    }
    // Orders, those of the site's own file, and lines.
    auto counts = [](CDBAccess& db) {
        std::vector<std::string> found;
        for (const char* sql :
             {"select count(*) from TOrder", "select count(*) from TOrder where sSalesNum like 'M%'",
              "select count(*) from TOrderLine"})
            found.push_back(QueryValueText(db, sql).str());
        return found;
    };
    // All 12 orders here begin with M. In the other site the middle count is 0: none of this
    // file's orders went there.
    EXPECT_EQ(counts(Db()), (std::vector<std::string>{"12", "12", "24"}));
    CDBAccess otherDb(other);
    EXPECT_EQ(counts(otherDb), (std::vector<std::string>{"9", "0", "18"}));
    EXPECT_TRUE(boxes.Shown().empty());
    // One connection record in each site, and every order of the site stored with it; the names
    // are read back from the tables.
    ClearConnectionNameCache();
    for (const Worker& worker : workers) {
        // GetConnectionName is given just a number, so the site whose table it should consult has
        // to be the current one.
        CSiteSession::ScopedCurrent current(*worker.site);
        CDBAccess db(*worker.site);
        // One record for all orders of the import, not one for each order. The subquery below
        // relies on this, since it compares against a single number.
        EXPECT_STREQ(QueryValueText(db, "select count(*) from TConnect"), "1") << worker.prefix;
        const char* withTheRecord =
            "select count(*) from TOrder where nConnectID = (select nConnectID from TConnect)";
        EXPECT_EQ(AfxAtol(QueryValueText(db, withTheRecord)), worker.orders) << worker.prefix;
        const long number = AfxAtol(QueryValueText(db, "select nConnectID from TConnect"));
        EXPECT_EQ(GetConnectionName(number), worker.connection) << worker.prefix;
    }
}

TEST_F(NativeImportTest, RowsReadAsOrdersWithTheirFieldCounts) {
    const std::string file = Path("raw.csv");
    // The reader makes no field of a trailing separator: the last field of each row is filled.
    NativeRow first = NativeItem("A1", "S1");
    first[153] = "DHL";
    NativeRow tooShort = NativeItem("B2", "S9");
    tooShort[152] = "x";
    vqtest::WriteWholeFile(
        file, NativeFile({NativeLine(tooShort, 153), NativeLine(first, 154),
                          NativeLine(NativeItem("A1", "S2"), 80), NativeLine(NativeItem("C3", "S3"))}));
    auto importer = Make(file);
    // The test drives ReadOrder by hand with one reader over all calls. The reader keeps its place
    // between them, so each call goes on with the order after the last.
    CDelimitedFileReader reader('"', true, ',', true);
    ASSERT_TRUE(reader.Open(file.c_str(), 0, false));
    long removed = 0;
    // One call passes over the short B2 row and gathers both A1 rows. The second A1 row has just
    // 80 fields and is still accepted, since a further row gives no more than its item.
    ASSERT_TRUE(importer->ReadOrder(reader, removed));
    EXPECT_EQ(removed, 1);
    EXPECT_TRUE(Logged("Line has been removed - [B2,"));
    // A reference into the importer, not a copy: after the next ReadOrder the same name shows the
    // next order.
    const CStringArray& fields = importer->FieldArray;
    EXPECT_EQ(fields[0], "A1");
    EXPECT_EQ(fields[153], "DHL");
    // The row ended at field 153; the missing columns up to 155 are there as empty fields.
    EXPECT_EQ(fields[154], "");
    // Two items: the first row's and the 80-field continuation row's.
    EXPECT_EQ(fields[156 + 2], "S1");
    EXPECT_EQ(fields[156 + 12 + 2], "S2");
    EXPECT_EQ(fields[156 + 24 + 2], "");
    ASSERT_TRUE(importer->ReadOrder(reader, removed));
    EXPECT_EQ(fields[0], "C3");
    EXPECT_FALSE(importer->ReadOrder(reader, removed));
    // The count adds up over the calls, so the last two, which removed nothing, leave it at 1.
    EXPECT_EQ(removed, 1);
}

TEST_F(NativeImportTest, RowsOfOneOrderGiveOneOrderWithItsLinesAndCustomers) {
    NativeRow first = NativeItem("A1", "S1", "2", "12.00");
    first[cItemTitle] = "Shirt";
    first[cItemTitle2] = "Blue";
    first[cItemTitle3] = "Large";
    first[cInvoiceCustomer] = "O'Brien";
    first[cInvoiceFirstname] = "Pat";
    first[cNotes] = "Paid \xC2\xA3 5.00, thanks";
    first[cCustom1] = "gift";
    NativeRow second = NativeItem("A1", "S2");
    // The order's own values come from its first row. A further row adds an item, and a different
    // buyer in it changes nothing.
    second[cInvoiceCustomer] = "Ignored Name";
    NativeRow third = NativeItem("A1", "S3", "0");
    // Comes between rows of A1, so the last A1 row below no longer adjoins the first three.
    NativeRow parcel = NativeItem("D4", "S4");
    parcel[cDeliveryCustomer] = "Bob";
    parcel[cDeliveryAddress1] = "2 Low Rd";
    NativeRow again = NativeItem("A1", "S5");
    // Without an order number of its own this row would take the sales number A1 again, and an
    // order that the site already has is skipped.
    again[cOrderNumber] = "A1-second";
    // Five rows make three orders: A1 with three lines, D4, and A1-second.
    ASSERT_EQ(Run(NativeFile({NativeLine(first), NativeLine(second), NativeLine(third), NativeLine(parcel),
                              NativeLine(again)})),
              3);

    EXPECT_EQ(Count("TOrder"), "3");
    EXPECT_EQ(Of("select count(*) from TOrderLine l, TOrder o where l.nOrderSeq = o.nOrderSeq and "
                 "o.sSalesNum = '%s'",
                 "A1"),
              "3");
    // The title columns are joined with colons.
    EXPECT_EQ(Of("select sItemTitle from TOrderLine where sSKU = '%s'", "S1"), "Shirt:Blue:Large");
    // A quantity of 0 in the file is stored as 1.
    EXPECT_EQ(Of("select nQty from TOrderLine where sSKU = '%s'", "S3"), "1");
    // The blank after the pound sign is gone in the stored note. The literal is split in two
    // because a hex escape takes in all hex digits that follow, so the 5 would otherwise become
    // part of \xA3.
    EXPECT_EQ(Of("select mNotes from TOrder where sSalesNum = '%s'", "A1"), "Paid \xC2\xA3"
                                                                            "5.00, thanks");
    // The first name is put behind the customer column, and the apostrophe reaches the table
    // unchanged.
    EXPECT_EQ(Of("select c.sName from TCustomer c, TOrder o where c.nCustSeq = o.nInvoiceSeq and "
                 "o.sSalesNum = '%s'",
                 "A1"),
              "O'Brien Pat");
    // No delivery columns: the parcel goes to the buyer.
    EXPECT_EQ(Of("select c.sName from TCustomer c, TOrder o where c.nCustSeq = o.nDeliverySeq and "
                 "o.sSalesNum = '%s'",
                 "A1"),
              "O'Brien Pat");
    EXPECT_EQ(Of("select c.sName || '/' || c.sAddress1 from TCustomer c, TOrder o where c.nCustSeq = "
                 "o.nDeliverySeq and o.sSalesNum = '%s'",
                 "D4"),
              "Bob/2 Low Rd");
    EXPECT_EQ(Of("select C1 from TCustomValues v, TOrder o where v.nOrderSeq = o.nOrderSeq and o.sSalesNum = "
                 "'%s'",
                 "A1"),
              "gift");
    // The order not next to its first rows is an order of its own.
    EXPECT_EQ(Of("select sOrderID from TOrder where sSalesNum = '%s'", "A1-second"), "A1");
    EXPECT_EQ(Of("select sSalesSource from TOrder where sSalesNum = '%s'", "A1"), "FTP Native");
    EXPECT_TRUE(Logged("156 columns found in the file (read as the Fennick Order Processing format)"));
    EXPECT_TRUE(Logged("Order added for: O'Brien Pat"));
    // The items of this log line are orders: three of them, though five rows were read.
    EXPECT_TRUE(Logged("3 items successfully processed. 0 lines removed"));
}

// Every file is rewritten into the layout's 156 columns before it is read: the line names the
// columns the shop's file itself has, not the layout's.
TEST_F(NativeImportTest, FormatLineCountsTheColumnsOfTheFileAsItCame) {
    struct Case {
        const char* what;
        std::string text;
        const char* line;
    };
    const Case cases[] = {
        {"a file in the full layout", NativeFile({NativeLine(NativeItem("A1", "S1"))}),
         "156 columns found in the file (read as the Fennick Order Processing format)"},
        {"a shop's file of 33 columns", vqtest::FiveWrittenOrders(),
         "33 columns found in the file (read as the Fennick Order Processing format)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both cases look for nearly the same line, so what the first one logged must not be there
        // for the second.
        list.ResetContent();
        EXPECT_GT(Run(c.text), 0);
        EXPECT_TRUE(Logged(c.line));
        EXPECT_FALSE(Logged("fields per item found"));
    }
}

TEST_F(NativeImportTest, DeliveryNameTakesItsOwnFirstAndLastNames) {
    struct Case {
        std::string customer, first, last, expected;
    };
    // The parts that are filled are joined with blanks. Only when all three are empty does the
    // invoice name take over, and then with its own first and last names.
    const Case cases[] = {
        {"Bob", "", "", "Bob"},
        {"Bob", "Rob", "Jones", "Bob Rob Jones"},
        {"", "Rob", "Jones", "Rob Jones"},
        {"", "", "", "Alice Smith Ann Lee"},
    };
    std::vector<std::string> lines;
    for (size_t i = 0; i < std::size(cases); ++i) {
        NativeRow row = NativeItem("N" + std::to_string(i), "S");
        row[cInvoiceFirstname] = "Ann";
        row[cInvoiceLastname] = "Lee";
        row[cDeliveryCustomer] = cases[i].customer;
        row[cDeliveryFirstname] = cases[i].first;
        row[cDeliveryLastname] = cases[i].last;
        lines.push_back(NativeLine(row));
    }
    ASSERT_EQ(Run(NativeFile(lines)), 4);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(Of("select c.sName from TCustomer c, TOrder o where c.nCustSeq = o.nDeliverySeq and "
                     "o.sSalesNum = '%s'",
                     "N" + std::to_string(i)),
                  cases[i].expected)
            << i;
}

TEST_F(NativeImportTest, PaymentStatusAndNumbersFromTheirColumns) {
    struct Case {
        std::string status, paymentDate, method;
        const char* paymentStatus;
        const char* storedMethod;
    };
    // A status text decides first: paid and Payment Completed give 10, Declined 3, Received 1, and
    // a number is kept. Without one, a payment date or a method means 10, and nothing at all means
    // 6. "Paid" stands in for an empty method just where the status text itself says paid; a
    // payment date alone leaves it empty.
    const Case cases[] = {
        {"paid", "", "", "10", "Paid"}, {"Payment Completed", "", "", "10", "Paid"},
        {"Declined", "", "", "3", ""},  {"Received", "", "Card", "1", "Card"},
        {"7", "", "", "7", ""},         {"", "2024/05/01", "", "10", ""},
        {"", "", "Card", "10", "Card"}, {"", "", "", "6", ""},
    };
    std::vector<std::string> lines;
    for (size_t i = 0; i < std::size(cases); ++i) {
        NativeRow row = NativeItem("P" + std::to_string(i), "S");
        row[cPaymentStatus] = cases[i].status;
        row[cPaymentDate] = cases[i].paymentDate;
        row[cPaymentMethod] = cases[i].method;
        lines.push_back(NativeLine(row));
    }
    ASSERT_EQ(Run(NativeFile(lines)), static_cast<long>(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string number = "P" + std::to_string(i);
        EXPECT_EQ(Of("select nPaymentStatus from TOrder where sSalesNum = '%s'", number),
                  cases[i].paymentStatus)
            << cases[i].status;
        EXPECT_EQ(Of("select sPaymentMethod from TOrder where sSalesNum = '%s'", number),
                  cases[i].storedMethod)
            << cases[i].status;
    }
}

TEST_F(NativeImportTest, SalesAndInvoiceNumbersFallBack) {
    NativeRow own = NativeItem("O1", "S");
    own[cOrderNumber] = "1001";
    own[cInvoiceNumber] = "INV-9";
    NativeRow bare = NativeItem("O2", "S");
    ASSERT_EQ(Run(NativeFile({NativeLine(own), NativeLine(bare)})), 2);
    // With both columns filled, the order number becomes the sales number and the invoice number
    // is kept, while the order ID is stored beside them.
    EXPECT_EQ(Of("select sOrderID || '/' || sInvoiceNumber from TOrder where sSalesNum = '%s'", "1001"),
              "O1/INV-9");
    // With neither filled, the order ID serves as sales number, invoice number and transaction ID.
    EXPECT_EQ(Of("select sInvoiceNumber || '/' || sTransactionID from TOrder where sSalesNum = '%s'", "O2"),
              "O2/O2");

    // The caller's next invoice number, when it has one; the base moves it on.
    CString next = "500";
    Options o;
    // The test keeps the string alive over the run and then reads the moved number from it: 500
    // goes to the order, 501 is left for the next.
    o.lastInvoice = &next;
    ASSERT_EQ(Run(NativeFile({NativeLine(NativeItem("O3", "S"))}), o), 1);
    EXPECT_EQ(Of("select sInvoiceNumber from TOrder where sSalesNum = '%s'", "O3"), "500");
    EXPECT_EQ(next, "501");
}

TEST_F(NativeImportTest, EmptyItemEndsTheItemsAndLargeOrdersKeepEveryItem) {
    // This row still has a quantity and a total. Having neither title nor SKU is enough to make it
    // the end of the items, so S3 after it is not stored and G1 has one line.
    NativeRow gap = NativeItem("G1", "S2");
    gap[cItemTitle] = "";
    gap[cSKU] = "";
    std::vector<std::string> lines = {NativeLine(NativeItem("G1", "S1")), NativeLine(gap),
                                      NativeLine(NativeItem("G1", "S3"))};
    // A hundred rows need 156 + 100 × 12 = 1356 fields, so the field array has to grow with the
    // order and no item may fall away.
    for (int i = 0; i < 100; ++i)
        lines.push_back(NativeLine(NativeItem("BIG", "B" + std::to_string(i))));
    ASSERT_EQ(Run(NativeFile(lines)), 2);
    EXPECT_EQ(
        Of("select count(*) from TOrderLine l, TOrder o where l.nOrderSeq = o.nOrderSeq and o.sSalesNum = "
           "'%s'",
           "G1"),
        "1");
    EXPECT_EQ(
        Of("select count(*) from TOrderLine l, TOrder o where l.nOrderSeq = o.nOrderSeq and o.sSalesNum = "
           "'%s'",
           "BIG"),
        "100");
    EXPECT_EQ(Of("select nTotalItems from TOrder where sSalesNum = '%s'", "BIG"), "100");
}

TEST_F(NativeImportTest, AmountsOfANativeOrder) {
    Options o;
    o.vat = 20.0;
    NativeRow row = NativeItem("M1", "S1", "1", "12.00");
    row[cDiscount] = "5.00";
    // Gives a total but no price: 30.00 over 3 is 10.00 each, and without the 20 % that is 8.33.
    // The weight of 0.5 reaches the order as it is, not multiplied by the quantity.
    NativeRow priced = NativeItem("M1", "S2", "3", "30.00");
    priced[cItemWeight] = "0.5";
    // The other way round, a price without a total: 4.00 / 1.2 = 3.33.
    NativeRow each = NativeItem("M1", "S3", "2", "");
    each[cItemPrice] = "4.00";
    ASSERT_EQ(Run(NativeFile({NativeLine(row), NativeLine(priced), NativeLine(each)}), o), 1);
    // The column text goes in as an argument and is not read as a format again, so its printf
    // pattern has single percent signs, unlike the SQL passed to Of.
    auto line = [&](const char* sku, const char* column) {
        CString sql;
        sql.Format("select %s from TOrderLine where sSKU = '%s'", column, sku);
        return std::string(Value(sql).GetString());
    };
    // The total of 12.00 includes the VAT: 12.00 / 1.2 = 10.00, which leaves 2.00 of tax.
    EXPECT_EQ(line("S1", "printf('%.2f/%.2f/%.2f', dTotal, dTax, dVAT)"), "10.00/2.00/20.00");
    EXPECT_EQ(line("S2", "printf('%.2f', dPrice)"), "8.33");
    EXPECT_EQ(line("S3", "printf('%.2f', dPrice)"), "3.33");
    // The discount becomes an order line with negative amounts, split like any price: 5.00 / 1.2 =
    // 4.17 net and 0.83 tax.
    EXPECT_EQ(line("DSCNT", "printf('%.2f/%.2f/%.2f/%s', dPrice, dTax, dVAT, sItemTitle)"),
              "-4.17/-0.83/20.00/Discount");
    EXPECT_EQ(Of("select printf('%%.2f', dWeight) from TOrder where sSalesNum = '%s'", "M1"), "0.50");

    // The file's own total tax wins over the items' taxes.
    NativeRow taxed = NativeItem("T1", "S1", "1", "100.00");
    taxed[cTotalTax] = "5.00";
    taxed[cTotalPnP] = "6.00";
    taxed[cTotalPnPTax] = "1.00";
    // The item alone would carry 100.00 - 83.33 = 16.67 of tax. The order instead keeps the file's
    // 5.00, and its subtotal tax is that less the postage's share: 5.00 - 1.00 = 4.00.
    ASSERT_EQ(Run(NativeFile({NativeLine(taxed)}), o), 1);
    EXPECT_EQ(
        Of("select printf('%%.2f/%%.2f', dSubTotalTax, dTotalTax) from TOrder where sSalesNum = '%s'", "T1"),
        "4.00/5.00");
}

// A shop writes an address typed on two lines as one quoted value over two lines of the file: its
// lines are stored with a blank between them, so the label reads as the buyer wrote it.
TEST_F(NativeImportTest, AnAddressOfTwoLinesIsStoredWithABlankBetweenThem) {
    NativeRow twoLines = NativeItem("A1", "S1");
    // One address breaks with CRLF and the other with a bare line feed; both must come out as a
    // single blank, not two. The delivery name is filled as well, to give the parcel an address of
    // its own.
    twoLines[cInvoiceAddress1] = "Flat 3\r\nOld Mill";
    twoLines[cDeliveryCustomer] = "Bob";
    twoLines[cDeliveryAddress1] = "Unit 5\nMill Lane";
    ASSERT_EQ(Run(NativeFile({NativeLine(twoLines), NativeLine(NativeItem("A2", "S2"))})), 2);
    EXPECT_EQ(Of("select c.sAddress1 from TCustomer c, TOrder o where c.nCustSeq = o.nInvoiceSeq and "
                 "o.sSalesNum = '%s'",
                 "A1"),
              "Flat 3 Old Mill");
    EXPECT_EQ(Of("select c.sAddress1 from TCustomer c, TOrder o where c.nCustSeq = o.nDeliverySeq and "
                 "o.sSalesNum = '%s'",
                 "A1"),
              "Unit 5 Mill Lane");
    EXPECT_EQ(Of("select c.sAddress1 from TCustomer c, TOrder o where c.nCustSeq = o.nInvoiceSeq and "
                 "o.sSalesNum = '%s'",
                 "A2"),
              "1 High St")
        << "the next row is an order of its own";
}

TEST_F(NativeImportTest, BlankLinesAreCountedAndSkipped) {
    // NativeFile already ends its last row, so the three further line ends are three blank lines.
    std::string text = NativeFile({NativeLine(NativeItem("B1", "S"))}) + "\r\n\r\n\r\n" +
                       NativeLine(NativeItem("B2", "S")) + "\r\n";
    ASSERT_EQ(Run(text), 2);
    EXPECT_TRUE(Logged("3 blank lines removed"));
    // Every work file went with the run.
    EXPECT_TRUE(vqtest::ListTree(Path("tmp")).empty());
}

TEST_F(NativeImportTest, ConfiguredHeadingReplacesTheFilesOwnOutsideCubeCartMode) {
    const std::string file = "id,name,product\r\nH1,Kim Lee,Mug\r\n";
    Setting("NANativeImportNewHeading", "Order ID,Invoice Customer,SKU");
    // The CubeCart names are filled in as well, to show that the heading stays unused in that mode
    // even when it is switched on.
    Setting("CCNativeImportUseNewHeading", 1);
    Setting("CCNativeImportNewHeading", "Order ID,Invoice Customer,SKU");
    // Without the switch the rewrite finds no "Order ID": every line goes.
    EXPECT_EQ(Run(file), 0);
    Options cubeCart;
    cubeCart.cubeCart = true;
    EXPECT_EQ(Run(file, cubeCart), 0);
    EXPECT_EQ(Count("TOrder"), "0");

    Setting("NANativeImportUseNewHeading", 1);
    // The heading replaces the file's by position: id becomes the order ID, name the buyer and
    // product the SKU.
    ASSERT_EQ(Run(file), 1);
    EXPECT_EQ(
        Of("select l.sSKU from TOrderLine l, TOrder o where l.nOrderSeq = o.nOrderSeq and o.sSalesNum = "
           "'%s'",
           "H1"),
        "Mug");
}

TEST_F(NativeImportTest, MissingFileFailsAndCountsNothing) {
    // Starts at a number that no import would give here, so a count that was written on failure
    // would show.
    long count = 7;
    EXPECT_FALSE(Make(Path("absent.csv"))->Import(count));
    EXPECT_EQ(count, 7);
    EXPECT_TRUE(Logged("is the file to process location correct?"));
    // Must hold before the box is read by index below.
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].text.find("Can't copy"), std::string::npos);
    EXPECT_TRUE(vqtest::ListTree(Path("tmp")).empty());
}

TEST_F(NativeImportTest, ExistingOrderIsSkippedWithoutCountingIt) {
    const std::string text = NativeFile({NativeLine(NativeItem("E1", "S"))});
    ASSERT_EQ(Run(text), 1);
    // An order that is there already is no failure and no removed line either: the run gives 0 and
    // the log names 0 removed.
    EXPECT_EQ(Run(text), 0);
    EXPECT_TRUE(Logged("0 items successfully processed. 0 lines removed"));
    EXPECT_EQ(Count("TOrder"), "1");
    EXPECT_EQ(Count("TOrderLine"), "1");
    // One order stores two customers, the buyer and the recipient, even where both are the same
    // person. The second run added none.
    EXPECT_EQ(Count("TCustomer"), "2");
}

TEST_F(NativeImportTest, UpdateOnlyChangesOrdersAndReplacesTheDiscount) {
    NativeRow row = NativeItem("U1", "S");
    row[cDiscount] = "2.00";
    ASSERT_EQ(Run(NativeFile({NativeLine(row)})), 1);
    const std::string customers = Count("TCustomer");

    // Carries just the ID and what is to change, without a buyer. The SKU is there to show that an
    // update does not add the row's item.
    NativeRow update = {{cOrderID, "U1"}, {cNotes, "call first"}, {cDiscount, "3.00"}, {cSKU, "OTHER"}};
    Options o;
    o.updateOnly = true;
    // Runs twice on purpose: were the discount line added and not replaced, the second run would
    // leave two of them.
    for (int run = 0; run < 2; ++run)
        ASSERT_EQ(Run(NativeFile({NativeLine(update)}), o), 1);
    EXPECT_EQ(Of("select mNotes from TOrder where sSalesNum = '%s'", "U1"), "call first");
    EXPECT_EQ(Count("TCustomer"), customers);
    EXPECT_EQ(Value("select count(*) from TOrderLine where sSKU = 'OTHER'"), "0");
    // One discount line remains, of 3.00 and not 2.00 + 3.00. No VAT rate is set in this test, so
    // the amount is stored whole.
    EXPECT_EQ(
        Value(
            "select printf('%.2f', sum(dPrice)) || '/' || count(*) from TOrderLine where sItemID = 'DSCNT'"),
        "-3.00/1");
    EXPECT_TRUE(Logged("1 items successfully processed. 0 lines removed"));
}

TEST_F(NativeImportTest, ClosingLineCountsOrdersNotWritten) {
    Options o;
    o.updateOnly = true;
    // An update for an order the site does not have is counted as removed, but the import itself
    // succeeds: 0, not -1. The log says "line" for one and "lines" for none or several.
    EXPECT_EQ(Run(NativeFile({NativeLine({{cOrderID, "X1"}})}), o), 0);
    EXPECT_TRUE(Logged("0 items successfully processed. 1 line removed"));
    EXPECT_EQ(Run(NativeFile({NativeLine({{cOrderID, "X1"}}), NativeLine({{cOrderID, "X2"}})}), o), 0);
    EXPECT_TRUE(Logged("0 items successfully processed. 2 lines removed"));
}

TEST_F(NativeImportTest, FailingOrderWriteLeavesNothingOfItAndFailsTheImport) {
    // A second line of a SKU already written is refused by the database.
    Exec("create unique index uxTestSku on TOrderLine (sSKU)");
    NativeRow bad = NativeItem("F2", "S1");
    bad[cInvoiceCustomer] = "Refused Buyer";
    long count = 0;
    const std::string file = Path("orders.csv");
    // F1 takes SKU S1, so F2 fails at its second line, when its first line, S2, has already been
    // accepted. That is what puts the undoing of a half-written order to the test.
    vqtest::WriteWholeFile(file,
                           NativeFile({NativeLine(NativeItem("F1", "S1")), NativeLine(NativeItem("F2", "S2")),
                                       NativeLine(bad), NativeLine(NativeItem("F3", "S3"))}));
    EXPECT_FALSE(Make(file)->Import(count));
    // F1 and F3 are in: the failed order does not stop the ones after it, though the import as a
    // whole reports failure.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(Value("select count(*) from TOrder where sSalesNum = 'F2'"), "0");
    EXPECT_EQ(Value("select count(*) from TOrderLine where sSKU = 'S2'"), "0");
    EXPECT_EQ(Value("select count(*) from TCustomer where sName = 'Refused Buyer'"), "0");
    EXPECT_EQ(Count("TOrder"), "2");
    EXPECT_TRUE(Logged("2 items successfully processed. 1 line removed"));
}

// An order is stored whole or not at all: one whose rows cannot all be read stays out, names itself
// and fails the import, so that the file is kept; the file's whole orders go in as ever.
TEST_F(NativeImportTest, OrderWhoseRowsCannotAllBeReadIsNotStoredAndFailsTheImport) {
    const std::string file = vqtest::FiveWrittenOrders();
    auto unclosed = [&](const std::string& from, const std::string& to) {
        // Works on a copy, so the cases do not affect each other. If the wanted text is not in the
        // file, replace throws out_of_range, so a case cannot quietly run on an undamaged file.
        std::string text = file;
        return text.replace(text.find(from), from.size(), to);
    };
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> stored;
        std::string refusal;
    };
    // The damage reaches differently far. A row cut short costs its own order, and N4 and N5 still
    // go in. An open quote takes in the rest of the file, so no order after N3 can be read and
    // only N1 and N2 are stored.
    const std::vector<Case> cases = {
        {"an item row cut to 12 of 33 fields",
         vqtest::CutRow(file, ",N3-2,", 12),
         {"N1", "N2", "N4", "N5"},
         "Order N3 not imported - a line of it has 12 of 33 fields [N3,N3,PayPal,,01/05/2026 "
         "10:00,,GBP,21.00,"
         "0.00,21.00,Paid,Ann Buyer 3]"},
        {"the order's first row cut short",
         vqtest::CutRow(file, ",N3-1,", 30),
         {"N1", "N2", "N4", "N5"},
         "Order N3 not imported - a line of it has 30 of 33 fields ["},
        {"a quote that never closes in the customer of order 3",
         unclosed(",Ann Buyer 3,", ",\"Ann Buyer 3,"),
         {"N1", "N2"},
         "Order N3 not imported - a quoted field in one of its lines never closes"},
        {"a quote that never closes in the second row of order 3",
         unclosed(",N3-2,Widget 2,", ",N3-2,\"Widget 2,"),
         {"N1", "N2"},
         "Order N3 not imported - a quoted field in one of its lines never closes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases hold the same order numbers. Without clearing the tables, the orders of the
        // case before would be skipped as existing and the count would be 0.
        Exec("delete from TOrder");
        Exec("delete from TOrderLine");
        Exec("delete from TCustomer");
        list.ResetContent();
        const std::string path = Path("orders.csv");
        vqtest::WriteWholeFile(path, c.text);
        long count = 0;
        EXPECT_FALSE(Make(path)->Import(count));
        EXPECT_EQ(count, static_cast<long>(c.stored.size()));
        std::string stored;
        for (const std::string& salesNum : c.stored)
            stored += (stored.empty() ? "" : ",") + salesNum;
        // The inner select fixes the order of the rows, so the joined text also shows that the
        // orders were stored in the file's sequence.
        EXPECT_EQ(Value("select group_concat(sSalesNum, ',') from (select sSalesNum from TOrder order by "
                        "nOrderSeq)")
                      .str(),
                  stored);
        // The undamaged row of N3 must stay out as well, not just the damaged one.
        EXPECT_EQ(Value("select count(*) from TOrderLine where sSKU like 'N3-%'"), "0");
        EXPECT_EQ(Value("select count(*) from TCustomer where sName = 'Ann Buyer 3'"), "0");
        // The whole orders keep every line and their totals as the file gave them.
        EXPECT_EQ(Of("select count(*) || '/' || printf('%%.2f', o.dGrandTotal) from TOrderLine l, TOrder o "
                     "where l.nOrderSeq = o.nOrderSeq and o.sSalesNum = '%s'",
                     "N2"),
                  "2/10.50");
        EXPECT_TRUE(Logged(c.refusal));
        CString summary;
        summary.Format("%ld items successfully processed. 1 line removed",
                       static_cast<long>(c.stored.size()));
        EXPECT_TRUE(Logged(summary.str()));

        // A check of the site against the file expects what the import stored.
        std::vector<CNativeImport::FileOrder> orders;
        // Reading the orders succeeds where the import fails, and leaves the damaged order out in
        // the same way.
        ASSERT_TRUE(Make(path)->ReadFileOrders(orders));
        std::string read;
        for (const CNativeImport::FileOrder& order : orders)
            read += (read.empty() ? "" : ",") + order.salesNum.str();
        EXPECT_EQ(read, stored);
    }
}

// Every text our own writer can put in a file comes back as it was: quotes, apostrophes and the
// separators of every layout, also a text that is quoted itself.
TEST_F(NativeImportTest, WrittenFileWithQuotesAndSeparatorsInEveryTextIsStoredExactly) {
    // The text begins and ends with a quote, so a reader that strips a pair of quotes once too
    // often would damage it. The tag makes each value different, so two columns that were swapped
    // would show too.
    auto text = [](const std::string& tag) { return "\"" + tag + " O'Brien \"Q\" [x], a;b\tc ]'\""; };
    NativeFileOrder order;
    order.orderId = text("id");
    order.salesNumber = text("sn");
    order.paymentMethod = text("pm");
    order.shippingMethod = text("sm");
    order.orderDate = "01/05/2026 10:00";
    order.invoice = {text("in"), text("it"), text("ie"), text("i1"),
                     text("i2"), text("ic"), text("ip"), text("iy")};
    order.delivery = {text("dn"), "", "", text("d1"), text("d2"), text("dc"), text("dp"), text("dy")};
    for (const char* k : {"1", "2"}) {
        NativeFileLine line;
        line.itemId = text(std::string("li") + k);
        line.title = text(std::string("lt") + k);
        line.sku = text(std::string("ls") + k);
        line.price = 2;
        order.lines.push_back(line);
    }
    order.customValues = {text("c1"), text("c2"), text("c3")};
    // An ordinary order behind the difficult one: it can be read with its own single line only if
    // the quoting before it ended where it should.
    NativeFileOrder plain = vqtest::NumberedOrder(2, 1);
    std::ostringstream file;
    CNativeOrderFileWriter writer(file, 3);
    writer.WriteHeader();
    writer.WriteOrder(order);
    writer.WriteOrder(plain);
    ASSERT_EQ(Run(file.str()), 2);

    // The first order is found by its sequence number, since its sales number holds apostrophes
    // that would end the SQL text early.
    const CString seq = Value("select min(nOrderSeq) from TOrder");
    auto stored = [&](const char* sql) {
        CString query;
        query.Format(sql, seq.GetString());
        return Value(query).str();
    };
    const std::vector<std::pair<const char*, std::string>> columns = {
        {"select sOrderID from TOrder where nOrderSeq = %s", order.orderId},
        {"select sSalesNum from TOrder where nOrderSeq = %s", order.salesNumber},
        {"select sPaymentMethod from TOrder where nOrderSeq = %s", order.paymentMethod},
        {"select sPostalService from TOrder where nOrderSeq = %s", order.shippingMethod},
        {"select C1 from TCustomValues where nOrderSeq = %s", order.customValues[0]},
        {"select C2 from TCustomValues where nOrderSeq = %s", order.customValues[1]},
        {"select C3 from TCustomValues where nOrderSeq = %s", order.customValues[2]},
        {"select c.sName from TCustomer c, TOrder o where c.nCustSeq = o.nInvoiceSeq and o.nOrderSeq = %s",
         order.invoice.name},
        {"select c.sTel from TCustomer c, TOrder o where c.nCustSeq = o.nInvoiceSeq and o.nOrderSeq = %s",
         order.invoice.telephone},
        {"select c.sEmail from TCustomer c, TOrder o where c.nCustSeq = o.nInvoiceSeq and o.nOrderSeq = %s",
         order.invoice.email},
        {"select c.sAddress1 from TCustomer c, TOrder o where c.nCustSeq = o.nInvoiceSeq and o.nOrderSeq = "
         "%s",
         order.invoice.address1},
        {"select c.sAddress2 from TCustomer c, TOrder o where c.nCustSeq = o.nInvoiceSeq and o.nOrderSeq = "
         "%s",
         order.invoice.address2},
        {"select c.sCounty from TCustomer c, TOrder o where c.nCustSeq = o.nInvoiceSeq and o.nOrderSeq = %s",
         order.invoice.county},
        {"select c.sPostCode from TCustomer c, TOrder o where c.nCustSeq = o.nInvoiceSeq and o.nOrderSeq = "
         "%s",
         order.invoice.postCode},
        {"select c.sCountry from TCustomer c, TOrder o where c.nCustSeq = o.nInvoiceSeq and o.nOrderSeq = %s",
         order.invoice.country},
        {"select c.sName from TCustomer c, TOrder o where c.nCustSeq = o.nDeliverySeq and o.nOrderSeq = %s",
         order.delivery.name},
        {"select c.sAddress1 from TCustomer c, TOrder o where c.nCustSeq = o.nDeliverySeq and o.nOrderSeq = "
         "%s",
         order.delivery.address1},
        {"select c.sAddress2 from TCustomer c, TOrder o where c.nCustSeq = o.nDeliverySeq and o.nOrderSeq = "
         "%s",
         order.delivery.address2},
        {"select c.sCounty from TCustomer c, TOrder o where c.nCustSeq = o.nDeliverySeq and o.nOrderSeq = %s",
         order.delivery.county},
        {"select c.sPostCode from TCustomer c, TOrder o where c.nCustSeq = o.nDeliverySeq and o.nOrderSeq = "
         "%s",
         order.delivery.postCode},
        {"select c.sCountry from TCustomer c, TOrder o where c.nCustSeq = o.nDeliverySeq and o.nOrderSeq = "
         "%s",
         order.delivery.country},
        {"select group_concat(sItemID || '|' || sItemTitle || '|' || sSKU, '/') from (select * from "
         "TOrderLine "
         "where nOrderSeq = %s order by nOrderLineSeq)",
         order.lines[0].itemId + "|" + order.lines[0].title + "|" + order.lines[0].sku + "/" +
             order.lines[1].itemId + "|" + order.lines[1].title + "|" + order.lines[1].sku},
    };
    for (const auto& [sql, expected] : columns)
        EXPECT_EQ(stored(sql), expected) << sql;
    EXPECT_EQ(
        Of("select count(*) from TOrderLine l, TOrder o where l.nOrderSeq = o.nOrderSeq and o.sSalesNum "
           "= '%s'",
           "N2"),
        "1")
        << "the next order's row is its own";
}

// Rows without an order ID are passed over at a cost that does not grow with the file (the bench
// measures it), and they do not make the log a copy of the file.
TEST_F(NativeImportTest, RowsWithoutAnOrderIDAreLoggedUpToALimitThenCounted) {
    std::ostringstream file;
    CNativeOrderFileWriter writer(file, 3);
    writer.WriteHeader();
    writer.WriteOrder(vqtest::NumberedOrder(1, 1));
    NativeFileOrder junk = vqtest::NumberedOrder(9, 1);
    // Only the order ID is emptied. The sales number N9 stays, so the removed rows begin with
    // ",N9," and can be told apart in the log.
    junk.orderId.clear();
    for (int i = 0; i < 150; ++i)
        writer.WriteOrder(junk);
    writer.WriteOrder(vqtest::NumberedOrder(2, 2));
    ASSERT_EQ(Run(file.str()), 2);
    int removed = 0;
    // Each comparison adds 1 or 0. Of the 150 rows, 100 are logged one by one and the other 50
    // share the closing line.
    for (const CString& line : list.Lines())
        removed +=
            line.str().find("Line removed - does not have a valid main field ID [,N9,") != std::string::npos;
    EXPECT_EQ(removed, 100);
    EXPECT_TRUE(Logged("50 more lines removed - they do not have a valid main field ID (150 in all)"));
    // One line from the first order and two from the last: the rows between them neither got
    // stored nor kept the second order from being read.
    EXPECT_EQ(Count("TOrderLine"), "3");
}

// Adds a second site as the source of a copy. Tests fill it through Run with the source as the
// database, then call Copy, which writes to the fixture's own site.
class NativeCopyTest : public NativeImportTest {
protected:
    void SetUp() override {
        NativeImportTest::SetUp();
        source.emplace(AddSite("Other Shop"));
        // A failed ASSERT in SetUp keeps the test body from running, so no test works with a
        // closed source.
        ASSERT_TRUE(source->IsOpen());
    }
    void TearDown() override {
        // The connection goes before the base class takes the sites down.
        source.reset();
        NativeImportTest::TearDown();
    }
    // The list is passed where a file name would be: "!" alone for all orders, or "!" with
    // sequence numbers of the source. `copied` is filled even when the import fails, since a
    // partly failed copy still reports what it moved.
    long Copy(const std::string& list, CString& copied) {
        auto importer = Make(list);
        // The importer gets a bare pointer to the fixture's connection, which outlives it.
        importer->SourceDatabase = &*source;
        long count = 0;
        const bool result = importer->Import(count);
        copied = importer->CopiedOrderIds;
        return result ? count : -1;
    }
    std::string SourceSeq(const char* salesNum) {
        CString value;
        source->QueryValue(CString("select nOrderSeq from TOrder where sSalesNum = '") + salesNum + "'",
                           value);
        return value.GetString();
    }
    std::optional<CDBAccess> source;
};

TEST_F(NativeCopyTest, OrdersMoveBetweenSitesAndExistingOnesStay) {
    Options there;
    there.database = &*source;
    NativeRow two = NativeItem("C2", "S2");
    two[cInvoiceCustomer] = "Dee O'Neil";
    ASSERT_EQ(Run(NativeFile({NativeLine(NativeItem("C1", "S1")), NativeLine(NativeItem("C1", "S1b")),
                              NativeLine(two), NativeLine(NativeItem("C3", "S3"))}),
                  there),
              3);
    // The target has C3 already.
    ASSERT_EQ(Run(NativeFile({NativeLine(NativeItem("C3", "here"))})), 1);

    CString copied;
    // One order by its number. The list of copied orders gives the source's sequence numbers, not
    // those of the target.
    EXPECT_EQ(Copy("!" + SourceSeq("C1"), copied), 1);
    EXPECT_EQ(copied.GetString(), SourceSeq("C1"));
    EXPECT_EQ(
        Of("select count(*) from TOrderLine l, TOrder o where l.nOrderSeq = o.nOrderSeq and o.sSalesNum = "
           "'%s'",
           "C1"),
        "2");

    // "!" alone: every order; C1 again and C3 are there already and stay out of the list.
    EXPECT_EQ(Copy("!", copied), 1);
    EXPECT_EQ(copied.GetString(), SourceSeq("C2"));
    EXPECT_EQ(
        Of("select c.sName from TCustomer c, TOrder o where c.nCustSeq = o.nInvoiceSeq and o.sSalesNum = "
           "'%s'",
           "C2"),
        "Dee O'Neil");
    EXPECT_EQ(Value("select count(*) from TOrderLine where sSKU = 'S3'"), "0");
    // C3 from the start, then C1 and C2 by copying. Orders passed over because they exist are not
    // errors, as the log line below shows.
    EXPECT_EQ(Count("TOrder"), "3");
    EXPECT_TRUE(Logged("1 items successfully processed. 0 errors"));

    // One entry that is not a number refuses the whole list: nothing is copied and the import
    // fails.
    EXPECT_EQ(Copy("!1,x", copied), -1);
    EXPECT_TRUE(copied.IsEmpty());
}

} // namespace

namespace {

TEST_F(NativeCopyTest, FailedOrderIsPassedOverAndTheCopyGoesOn) {
    Options there;
    there.database = &*source;
    ASSERT_EQ(Run(NativeFile({NativeLine(NativeItem("K1", "S1")), NativeLine(NativeItem("K2", "S2")),
                              NativeLine(NativeItem("K2", "S2b")), NativeLine(NativeItem("K3", "S3"))}),
                  there),
              3);
    // A line of SKU S2 in the target: the copy of K2 is refused there.
    ASSERT_EQ(Run(NativeFile({NativeLine(NativeItem("Z9", "S2"))})), 1);
    Exec("create unique index uxTestSku on TOrderLine (sSKU)");

    CString copied;
    // The copy fails as a whole because of K2, yet K1 and K3 are in the target and in the list, so
    // a caller can tell which orders arrived.
    EXPECT_EQ(Copy("!", copied), -1);
    EXPECT_EQ(copied.GetString(), SourceSeq("K1") + "," + SourceSeq("K3"));
    EXPECT_EQ(Value("select count(*) from TOrder where sSalesNum = 'K2'"), "0");
    // S2b itself would have been allowed; it is missing because K2 goes in whole or not at all.
    EXPECT_EQ(Value("select count(*) from TOrderLine where sSKU = 'S2b'"), "0");
    EXPECT_TRUE(Logged("2 items successfully processed. 1 errors"));
}

// The source stores its texts scrambled already: the copy keeps them as they are, so the order is
// found again by its sales number and a second copy finds it there.
TEST_F(NativeCopyTest, ScrambledOrdersAreCopiedAsStoredNotScrambledAgain) {
    CRegistryKey().WriteBool(RegKeyOrderProcessing, "", "EncryptOnImport", true);
    Options there;
    there.database = &*source;
    ASSERT_EQ(Run(NativeFile({NativeLine(NativeItem("E1", "S1"))}), there), 1);
    CString stored;
    source->QueryValue("select sSalesNum from TOrder", stored);
    // Makes sure that the source really holds a scrambled text. Otherwise the comparisons below
    // would hold without proving anything.
    ASSERT_NE(std::string(stored.GetString()), "E1");

    CString copied;
    EXPECT_EQ(Copy("!", copied), 1);
    EXPECT_EQ(Value("select sSalesNum from TOrder"), stored.GetString());
    // 0 means the order was recognised by its stored number. Scrambled a second time, it would
    // have been copied again as a new one.
    EXPECT_EQ(Copy("!", copied), 0);
    EXPECT_EQ(Count("TOrder"), "1");
}

TEST_F(NativeImportTest, EkmPowershopOrderOfOnlyTaxTakesTheConfiguredRate) {
    const char* ekmColumns[] = {"CustomerID",
                                "OrderGateway",
                                "OrderNumber",
                                "OrderDate",
                                "TotalTax",
                                "TotalDelivery",
                                "TotalDiscounts",
                                "SubTotal",
                                "TotalCost",
                                "BillingEmailAddress",
                                "BillingFirstName",
                                "BillingLastName",
                                "BillingCompanyName",
                                "BillingAddress1",
                                "BillingAddress2",
                                "BillingTown",
                                "BillingCounty",
                                "BillingCountry",
                                "BillingPostCode",
                                "BillingTelephone",
                                "ShippingCompany",
                                "ShippingFirstName",
                                "ShippingLastName",
                                "ShippingAddress1",
                                "ShippingAddress2",
                                "ShippingTown",
                                "ShippingCounty",
                                "ShippingCountry",
                                "ShippingPostCode",
                                "DeliveryMethod",
                                "Discounts",
                                "CheckoutFields",
                                "Notes",
                                "Status",
                                "TransactionID",
                                "TransactionStatus",
                                "ProductID",
                                "ProductName",
                                "ProductCode",
                                "ProductOptions",
                                "ProductPrice",
                                "ProductDiscount",
                                "ProductDelivery",
                                "ProductQuantity",
                                "ProductRRP"};
    // Two native columns are borrowed for values the layout has no place for: the first name
    // travels as the fax number and the product options as the item weight. The import moves them
    // to the buyer's name and the item titles, which is why the fax is expected to be empty at the
    // end.
    const std::map<std::string, std::string> native = {{"OrderNumber", "Order ID"},
                                                       {"TotalTax", "Total Tax"},
                                                       {"TotalCost", "Grand total"},
                                                       {"BillingFirstName", "Invoice Fax"},
                                                       {"BillingLastName", "Invoice Customer"},
                                                       {"ProductName", "Item title"},
                                                       {"ProductOptions", "Item weight"},
                                                       {"ProductPrice", "Item price"},
                                                       {"ProductQuantity", "Item quantity"}};
    std::string heading;
    // The heading follows the list of 45 columns above, not the file's own shorter row, and has NA
    // for columns that are not wanted. It starts NA,NA,Order ID,NA,Total Tax.
    for (const char* column : ekmColumns) {
        auto it = native.find(column);
        heading += (heading.empty() ? "" : ",") + (it == native.end() ? std::string("NA") : it->second);
    }
    Setting("NANativeImportFormat", 2);
    Setting("NANativeRetailPrices", 1);
    Setting("NANativeImportUseNewHeading", 1);
    Setting("NANativeImportNewHeading", heading.c_str());
    Setting("VAT percentage", "17.5");
    // One row holds two products: a colon separates the names, prices and quantities, a bar the
    // options. Total tax and total cost are both 20.00, so nothing is left to work out a rate
    // from, and the configured one is used.
    const std::string file = "OrderNumber,BillingFirstName,BillingLastName,TotalTax,TotalCost,ProductName,"
                             "ProductPrice,ProductQuantity,ProductOptions,Unused\r\n"
                             "E100,Kim,Lee,20.00,20.00,Mug:Plate,11.75:23.50,2:1,Red|[No Options],x\r\n";
    ASSERT_EQ(Run(file), 1);
    // Prices net of the configured 17.5 %; the file's total tax is the order's, which the
    // reconciliation of the lines then follows.
    EXPECT_EQ(
        Value("select group_concat(sItemTitle || '/' || nQty || '/' || printf('%.2f', dPrice), ';') from "
              "(select * from TOrderLine order by nOrderLineSeq)"),
        "Mug Red/2/10.00;Plate/1/20.00");
    EXPECT_EQ(Value("select printf('%.2f', dSubTotalTax) from TOrder"), "20.00");
    EXPECT_EQ(
        Value("select c.sName || '/' || c.sFax from TCustomer c, TOrder o where c.nCustSeq = o.nInvoiceSeq"),
        "Kim Lee/");
}

TEST_F(NativeImportTest, PinnacleCartProductsRunFromTheCustomColumnsIntoTheExtraFields) {
    Setting("NANativeImportFormat", 3);
    // The first product, its options, then the run of seven-column groups.
    std::string header = "Order ID,Item ID,SKU,Item title,Item quantity,Item price,Custom:Entered val. 1";
    std::vector<std::string> run;
    // The run starts at custom value 2, because value 1 holds the options of the first product.
    // Its length is 47 + 120 = 167 columns.
    for (int i = 2; i <= 48; ++i)
        run.push_back("Custom:Entered val. " + std::to_string(i));
    for (int i = 1; i <= 120; ++i)
        run.push_back("ExtraField" + std::to_string(i));
    for (const std::string& name : run)
        header += "," + name;
    // Writes a row with the first product and then the given number of filled groups; the columns
    // after those stay empty. Asking for 99 just fills the whole run, as no more columns exist.
    auto order = [&](const std::string& id, int groups) {
        std::string line = id + ",P0,SKU0,First,1,5.00,Blue";
        for (size_t i = 0; i < run.size(); ++i) {
            // Seven columns make a group: column 45 of the run is in group 6 at place 3, the
            // quantity.
            const size_t group = i / 7;
            const size_t column = i % 7;
            std::string value;
            if (static_cast<int>(group) < groups) {
                const std::string g = std::to_string(group);
                const std::string values[] = {"SKU" + id + g, "ID" + g, "T" + g,  "2",
                                              "3.00",         "0.1",    "opt" + g};
                value = values[column];
            }
            line += "," + value;
        }
        return line;
    };
    // 167 run columns hold 23 whole groups and one without its options; there are never more than 24.
    ASSERT_EQ(Run(header + "\r\n" + order("P1", 7) + "\r\n" + order("P2", 99) + "\r\n"), 2);
    auto lines = [&](const char* salesNum) {
        return Of(
            "select count(*) from TOrderLine l, TOrder o where l.nOrderSeq = o.nOrderSeq and o.sSalesNum = "
            "'%s'",
            salesNum);
    };
    // The first product and seven groups make 8 lines; the empty groups behind them add none. A
    // full run gives 1 + 24 = 25.
    EXPECT_EQ(lines("P1"), "8");
    EXPECT_EQ(lines("P2"), "25");
    // The options follow the title after " : ". Both orders have a SKU0 line, hence the limit.
    EXPECT_EQ(Value("select sItemTitle from TOrderLine where sSKU = 'SKU0' limit 1"), "First : Blue");
    // Group 6 begins in "Custom:Entered val. 44" and ends in "ExtraField2".
    EXPECT_EQ(
        Value("select sItemTitle || '/' || sItemID || '/' || nQty from TOrderLine where sSKU = 'SKUP16'"),
        "T6 : opt6/ID6/2");
    // Group 23 starts at run column 161, and only six columns are left for it. Its options are
    // missing, so the title stands without the " : ".
    EXPECT_EQ(Value("select sItemTitle from TOrderLine where sSKU = 'SKUP223'"), "T23");
    // No custom values in this layout.
    EXPECT_EQ(Count("TCustomValues"), "0");
}

} // namespace
