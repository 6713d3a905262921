// The storefront import against storefront catalogues made here in the storefront's own table
// layout, one per storefront version, reached through the storefront's data source.
#include "Main/import/CorvexImport.h"

#include "Common/Orders/OrderCodeTables.h"
#include "Common/Orders/OrderTypeNames.h"
#include "Common/Sites/Sites.h"
#include "Main/import/CorvexData.h"
#include "Main/import/ImportOrdersDlg.h"
#include "NativeImportFixture.h"
#include "Platform/Db/AccessSql.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <set>

namespace {

using vqtest::ExportRow;

// Column definitions of the storefront's tables; first the version from which a column exists.
struct ColumnDef {
    // Definitions are gathered under this name, so it has to match the table name passed to Insert
    // exactly. It is put in brackets when the table is created, which is what lets a reserved word
    // such as Order be a table name.
    const char* table;
    const char* name;
    const char* type;
    // Compared with the catalogue's version: the column is left out when this number is the
    // greater. A column with 11 here is missing from a version 9 catalogue and present in 11 and
    // 2013.
    long since;
};

// Zero is not greater than the number of any version used here, so a column marked with it is in
// each catalogue.
constexpr long kAll = 0;
constexpr long kMobileAndBarcode = 9;
constexpr long kStatus = 11;

// Within a table the columns are created in the order of these rows. A name the import selects
// must be here with the right first version, or reading that version's catalogue fails. A name
// that stands here too early would hide a select list that asks an old version for too much.
const ColumnDef kCorvexColumns[] = {
    {"Order", "Order Sequence Number", "INTEGER", kAll},
    {"Order", "Order Number", "TEXT", kAll},
    {"Order", "Currency", "TEXT", kAll},
    {"Order", "How Find Site", "TEXT", kAll},
    {"Order", "Reason For Purchase", "TEXT", kAll},
    {"Order", "sUserDefinedGeneral", "TEXT", kAll},
    {"Order", "Total Cost", "REAL", kAll},
    {"Order", "Shipping Total Cost", "REAL", kAll},
    {"Order", "Shipping Tax Cost 1", "REAL", kAll},
    {"Order", "sUserDefinedShipping", "TEXT", kAll},
    {"Order", "Tax Total Cost 1", "REAL", kAll},
    {"Order", "Order Total Cost", "REAL", kAll},
    {"Order", "Date Ordered", "TEXT", kAll},
    {"Order", "Date Received", "TEXT", kAll},
    {"Order", "PO Number", "TEXT", kAll},
    {"Order", "Date Order Finished", "TEXT", kAll},
    {"Order", "sShippingDescription", "TEXT", kAll},
    {"Order", "nPaymentStatus", "INTEGER", kAll},
    {"Order", "Payment Option", "INTEGER", kAll},
    {"Order", "dHandlingCost", "REAL", kAll},
    {"Order", "dHandlingTax1", "REAL", kAll},
    {"Order", "sTax1ExemptionData", "TEXT", kAll},
    {"Order", "nColor", "INTEGER", 7},
    {"Order", "sJournal", "TEXT", 7},
    {"Order", "bTaxInclusiveMode", "INTEGER", kMobileAndBarcode},
    {"Order", "Discount Cost", "REAL", kAll},
    {"Order", "nCustomMessageStatusID", "INTEGER", kStatus},
    {"Order", "sTrackingCode", "TEXT", kStatus},
    {"Order", "InvoiceContactID", "INTEGER", kAll},
    {"Order", "DeliverContactID", "INTEGER", kAll},
    {"Order", "bOrderIsDeleted", "INTEGER", kAll},
    {"OrderDetail", "OrderDetailID", "INTEGER", kAll},
    {"OrderDetail", "OrderSequenceNumber", "INTEGER", kAll},
    {"OrderDetail", "nSequenceNumber", "INTEGER", 6},
    {"OrderDetail", "nLineType", "INTEGER", 6},
    {"OrderDetail", "bNoOrderLineForMainProduct", "INTEGER", 6},
    {"OrderDetail", "ProductReference", "TEXT", kAll},
    {"OrderDetail", "QuantityOrdered", "INTEGER", kAll},
    {"OrderDetail", "Price", "REAL", kAll},
    {"OrderDetail", "TotalCost", "REAL", kAll},
    {"OrderDetail", "InformationInput", "TEXT", kAll},
    {"OrderDetail", "DateInput", "TEXT", kAll},
    {"OrderDetail", "QuantityShipped", "INTEGER", kAll},
    {"OrderDetail", "Tax 1", "REAL", kAll},
    {"OrderDetail", "sProductDescription", "TEXT", kAll},
    {"OrderDetail", "sReportDescription", "TEXT", kAll},
    {"OrderDetail", "dTax1Rate", "REAL", kAll},
    {"OrderDetail", "sBarcode", "TEXT", kMobileAndBarcode},
    {"OrderDetail", "sTax1OpaqueData", "TEXT", kAll},
    {"OrderDetail", "bComponentsAsSepOrderLines", "INTEGER", 7},
    {"OrderDetail", "bIsComponent", "INTEGER", kAll},
    {"OrderDetail", "QuantityCancelled", "INTEGER", kAll},
    {"Person", "ContactID", "INTEGER", kAll},
    {"Person", "Name", "TEXT", kAll},
    {"Person", "Salutation", "TEXT", kAll},
    {"Person", "Title", "TEXT", kAll},
    {"Person", "Company", "TEXT", kAll},
    {"Person", "Address Line 1", "TEXT", kAll},
    {"Person", "Address Line 2", "TEXT", kAll},
    {"Person", "Address Line 3", "TEXT", kAll},
    {"Person", "Address Line 4", "TEXT", kAll},
    {"Person", "Postal Code", "TEXT", kAll},
    {"Person", "Phone Number", "TEXT", kAll},
    {"Person", "FAX Number", "TEXT", kAll},
    {"Person", "Address Country", "TEXT", kAll},
    {"Person", "Email Address", "TEXT", kAll},
    {"Person", "sMobileNumber", "TEXT", kMobileAndBarcode},
    {"Person", "sUserDefined", "TEXT", kAll},
    {"PaymentHistory", "OrderNumber", "INTEGER", kAll},
    {"PaymentHistory", "DateTimeCreated", "TEXT", kAll},
    {"OrderStatusMessage", "StatusID", "INTEGER", kAll},
    {"OrderStatusMessage", "CustomStatusMessage", "TEXT", kAll},
    {"Product", "Product Reference", "TEXT", kAll},
    {"Product", "nCostPrice", "INTEGER", kAll},
    {"PaymentMethods", "nID", "INTEGER", kAll},
    {"PaymentMethods", "bInBuilt", "INTEGER", kAll},
    {"PaymentMethods", "bEnabled", "INTEGER", kAll},
    {"PaymentMethods", "bDefault", "INTEGER", kAll},
    {"PaymentMethods", "bAllLocations", "INTEGER", kAll},
    {"PaymentMethods", "nSort", "INTEGER", kAll},
    {"PaymentMethods", "bDescriptionInPrompts", "INTEGER", kAll},
    {"PaymentMethods", "nPromptPhase", "INTEGER", kAll},
    {"PaymentMethods", "nPromptID", "INTEGER", kAll},
    {"PaymentMethods", "sDescription", "TEXT", kAll},
    {"PaymentMethods", "bCustomerUseOnly", "INTEGER", kAll},
    {"PaymentMethods", "sPreprocessedMethodName", "TEXT", kAll},
};

// Makes an SQL text literal by doubling each single quote inside the text: O'1 becomes 'O''1'.
// Without the doubling, the names with apostrophes that the quote test inserts would end the
// literal early.
std::string SqlQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return quoted + "'";
}

// One storefront's catalogue file, with exactly the columns of its version.
class Catalogue {
public:
    // Opening creates the file at this path. The columns are first gathered per table, then each
    // table is created with one statement, and each column is also noted in m_columns, which
    // Insert consults later. The path must not hold an earlier catalogue, because CREATE TABLE
    // fails on a table that is already there.
    Catalogue(const std::string& path, long version, bool customTable) : m_version(version) {
        EXPECT_EQ(sqlite3_open(path.c_str(), &m_db), SQLITE_OK);
        std::map<std::string, std::string> tables;
        for (const ColumnDef& column : kCorvexColumns) {
            // "7 MU" (75) has the columns of 7 and 8.
            const long effective = version == 75 ? 8 : version;
            // The mapped number matters for "7 MU": 75 compared as it stands would be above 11 and
            // bring in the barcode, mobile and status columns, while as 8 it gets nColor (7) but
            // not sBarcode (9).
            if (column.since > effective)
                continue;
            std::string& definition = tables[column.table];
            definition +=
                (definition.empty() ? "" : ", ") + std::string("[") + column.name + "] " + column.type;
            // The table name is part of the key because a column name alone would not say which
            // table has it.
            m_columns.insert(std::string(column.table) + "." + column.name);
        }
        if (customTable) {
            // The custom table has a number column that links it to an order and fifty text
            // columns, C1 to C50. They are noted in m_columns like the others, or Insert would
            // drop their values.
            std::string& definition = tables["ZV_YHX_OrderDetail"];
            definition = "[ZV_OrderSequenceNumber] INTEGER";
            for (int i = 1; i <= 50; ++i) {
                definition += ", [C" + std::to_string(i) + "] TEXT";
                m_columns.insert("ZV_YHX_OrderDetail.C" + std::to_string(i));
            }
            m_columns.insert("ZV_YHX_OrderDetail.ZV_OrderSequenceNumber");
        }
        // This runs only after both steps above have filled the map, so that each definition is
        // complete when its table is made.
        for (const auto& [table, definition] : tables)
            Run("CREATE TABLE [" + table + "] (" + definition + ")");
        // The id 3 is the "Payment Option" that AddOrder gives an order by default. An import of
        // such an order is expected to store "Credit Card", the preprocessed name, and not the
        // description "Card".
        Insert("PaymentMethods",
               {{"nID", "3"}, {"sDescription", "Card"}, {"sPreprocessedMethodName", "Credit Card"}});
    }
    // The object owns the connection. The fixture keeps catalogues behind unique_ptr and never
    // copies them, so each connection is closed once.
    ~Catalogue() { sqlite3_close(m_db); }

    // Columns the version lacks are left out, so one order description serves every version.
    void Insert(const std::string& table, const ExportRow& row) {
        // The two lists grow side by side, so the nth name belongs to the nth value. Values are
        // written as quoted text, and SQLite turns '1000' into a number in an INTEGER or REAL
        // column. At least one column of the row must exist in this version: with none, the
        // statement has empty lists and Run reports a failure.
        std::string names, values;
        for (const auto& [name, value] : row) {
            // A skipped column is silent, so a misspelt name in a test's row vanishes here without
            // an error, and the test then sees the column's empty value.
            if (!m_columns.count(table + "." + name))
                continue;
            names += (names.empty() ? "[" : ", [") + name + "]";
            values += (values.empty() ? "" : ", ") + SqlQuoted(value);
        }
        Run("INSERT INTO [" + table + "] (" + names + ") VALUES (" + values + ")");
    }
    // Runs one statement outside any transaction, so SQLite commits it at once and the import,
    // which reads through its own connection, can see the row. A failure marks the test as failed
    // with the SQL and SQLite's message, but the test goes on.
    void Run(const std::string& sql) {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
            << sql << ": " << (error ? error : "");
        // SQLite allocates the message, so it has to be released with SQLite's own function, and
        // only after the check above has used it. On success the pointer is still null, which this
        // call accepts.
        sqlite3_free(error);
    }
    long Version() const { return m_version; }

private:
    sqlite3* m_db = nullptr;
    long m_version;
    // Keys have the form "table.column", for example "Person.Name". They are filled in by the
    // constructor and only read afterwards.
    std::set<std::string> m_columns;
};

// An order of the storefront: the order row, its two persons and its lines; the values a test
// does not name are those of a plain paid order.
struct StoreOrder {
    long seq = 1;
    // The number the site stores as sSalesNum and by which the tests look an order up. It is text,
    // and is separate from seq, which links the storefront's own tables.
    std::string number = "1001";
    // These maps hold only what differs from the defaults in AddOrder. A value given here replaces
    // the default of the same column, and a column without a default is added.
    ExportRow order;
    ExportRow invoice;
    ExportRow delivery;
    // One empty row stands for one line made wholly of default values. A test that sets lines
    // replaces this entry, so it has to list each line it wants, with an empty row for a plain
    // one.
    std::vector<ExportRow> lines = {ExportRow{}};
};

class CorvexImportTest : public vqtest::NativeImportFileTest {
protected:
    // The base set-up comes first, then the types file is written to the program folder. The type
    // names and the code map are emptied last, so that what an earlier test left in these shared
    // tables does not hide the names just written.
    void SetUp() override {
        NativeImportFileTest::SetUp();
        std::string ini = "[Import]\r\n";
        for (int i = 1; i <= 9; ++i)
            ini += "Type" + std::to_string(i) + "=Type " + std::to_string(i) + "\r\n";
        ini += "Type10=Corvex\r\n";
        vqtest::WriteWholeFile(ProgramFolder() + "/VQ_Types.ini", ini);
        // This list is global and outlives a single test, which is why it is cleared both here and
        // in TearDown.
        g_OrderTypeNameList.RemoveAll();
        ClearCodeMap();
    }
    void TearDown() override {
        // Emptied again so that later tests in the same process, perhaps of another fixture, do
        // not find this fixture's type names.
        g_OrderTypeNameList.RemoveAll();
        ClearCodeMap();
        NativeImportFileTest::TearDown();
    }

    // The catalogue of a storefront site under the test's Sites folder.
    Catalogue& MakeCatalogue(const std::string& version, bool customTable = false,
                             const std::string& site = "Shop1") {
        // Each site has its own folder below Sites with a file of a fixed name. IncludeRow stores
        // the Sites folder and the site name apart, and the import has to join them to find this
        // file. Despite its ending the file is an SQLite database.
        const std::string folder = Path("Sites/" + site);
        std::filesystem::create_directories(folder);
        // The vector holds pointers, so a Catalogue stays where it is when the vector grows. A
        // reference returned earlier stays usable after further calls, until m_catalogues is
        // cleared.
        m_catalogues.push_back(std::make_unique<Catalogue>(
            folder + "/CorvexCatalog.mdb", StorefrontVersionNumber(version.c_str()), customTable));
        return *m_catalogues.back();
    }

    // Row 0 (or the row given) of the import type takes the storefront site.
    void IncludeRow(const std::string& version, long row = 0, const std::string& site = "Shop1",
                    long settingsNumber = 0) {
        // The settings go where the import reads them, under names built by the same
        // CorvexSettingName. Calling this again for a row replaces its values, as the test for a
        // broken catalogue does with row 0.
        CRegistryKey key;
        auto name = [&](const char* base) { return CorvexSettingName(base, row, settingsNumber); };
        key.WriteBool(RegKeyOrderProcessing, "\\FNKD", name("CorvexOptionsInclude"), true);
        key.WriteString(RegKeyOrderProcessing, "\\FNKD", name("CorvexOptionsVersion"), version.c_str());
        // This is the folder above the site folders, not the site's own.
        key.WriteString(RegKeyOrderProcessing, "\\FNKD", name("CorvexOptionsFolder"), Path("Sites").c_str());
        key.WriteString(RegKeyOrderProcessing, "\\FNKD", name("CorvexOptionsSite"), site.c_str());
        // Every date: the tests that look at the window set their own.
        Switch("CorvexOrdersToImport", 11);
    }
    // Row -1 leaves the row number out of the name, as these values hold for the whole import
    // type. IncludeRow itself sets "CorvexOrdersToImport" to 11, so a test that wants another date
    // window has to call Switch after IncludeRow.
    void Switch(const char* base, long value, long settingsNumber = 0) {
        CRegistryKey().WriteLong(RegKeyOrderProcessing, "\\FNKD", CorvexSettingName(base, -1, settingsNumber),
                                 value);
    }

    // Inserts two persons, the order and its lines, each built from defaults with the spec's
    // values laid over them. Columns that the catalogue's version lacks are dropped by Insert, so
    // one spec can serve several versions.
    void AddOrder(Catalogue& catalogue, const StoreOrder& spec) {
        const std::string seq = std::to_string(spec.seq);
        // The buyer and the receiver have different names and addresses, so a test can tell which
        // of the two persons ended up in a customer record.
        ExportRow invoice = {{"ContactID", std::to_string(spec.seq * 10)},
                             {"Name", "Ann Buyer"},
                             {"Email Address", "ann@example.com"},
                             {"Address Line 1", "1 High Street"},
                             {"Postal Code", "AB1 2CD"},
                             {"Phone Number", "0123"}};
        ExportRow delivery = {{"ContactID", std::to_string(spec.seq * 10 + 1)},
                              {"Name", "Bob Receiver"},
                              {"Email Address", "bob@example.com"},
                              {"Address Line 1", "2 Low Road"}};
        // Merged before the order row is built, because that row takes its contact ids from the
        // merged maps. A test that changes a ContactID still gets an order linked to the right
        // person.
        for (const auto& [k, v] : spec.invoice)
            invoice[k] = v;
        for (const auto& [k, v] : spec.delivery)
            delivery[k] = v;
        catalogue.Insert("Person", invoice);
        catalogue.Insert("Person", delivery);
        // Amounts are in hundredths and add up: goods 1000, tax 200, postage 300 and no postage
        // tax make the total 1500, or 15.00. A test that changes one of them should look at the
        // others too.
        ExportRow order = {{"Order Sequence Number", seq},
                           {"Order Number", spec.number},
                           {"Currency", "GBP"},
                           {"Total Cost", "1000"},
                           {"Tax Total Cost 1", "200"},
                           {"Shipping Total Cost", "300"},
                           {"Shipping Tax Cost 1", "0"},
                           {"Order Total Cost", "1500"},
                           {"Date Ordered", "2026/12/14 10:00"},
                           {"nPaymentStatus", "10"},
                           {"Payment Option", "3"},
                           {"nColor", "4"},
                           {"InvoiceContactID", invoice["ContactID"]},
                           {"DeliverContactID", delivery["ContactID"]},
                           {"bOrderIsDeleted", "0"}};
        for (const auto& [k, v] : spec.order)
            order[k] = v;
        catalogue.Insert("Order", order);
        int lineNumber = 0;
        for (const ExportRow& line : spec.lines) {
            // Counted up before use, so the first line is 1: reference SKU1, title "Product 1"
            // and, for order 1, line id 101. The number follows the position in the list even when
            // another line sets its own reference.
            ++lineNumber;
            // A plain line is two items at 500, total 1000, with 200 tax. The "2000" in the tax
            // data is what the tests expect back as a rate of 20.00.
            ExportRow row = {{"OrderDetailID", std::to_string(spec.seq * 100 + lineNumber)},
                             {"OrderSequenceNumber", seq},
                             {"nSequenceNumber", std::to_string(lineNumber)},
                             {"ProductReference", "SKU" + std::to_string(lineNumber)},
                             {"sProductDescription", "Product " + std::to_string(lineNumber)},
                             {"QuantityOrdered", "2"},
                             {"Price", "500"},
                             {"TotalCost", "1000"},
                             {"Tax 1", "200"},
                             {"QuantityShipped", "0"},
                             {"sTax1OpaqueData", "1=2000=200"},
                             {"nLineType", "0"}};
            // Applied last so that a test's values win. A default cannot be taken away here, only
            // replaced, for example by "0" or an empty text.
            for (const auto& [k, v] : line)
                row[k] = v;
            catalogue.Insert("OrderDetail", row);
        }
    }

    // Starts as a failed run with nothing imported, so an import that left the values untouched
    // would not pass for a success.
    struct Outcome {
        bool ok = false;
        long count = 0;
        CString imported;
    };
    // Builds a new importer for each run, so what one run hands to the next is only what is in the
    // site database and the registry. That is what lets the tests run Import twice to see how
    // orders already present are treated.
    Outcome Import(bool overwrite = false, bool confirmEachOrder = false, long settingsNumber = 0) {
        Outcome outcome;
        // The importer is given this variable's address. Being declared before the importer, it is
        // destroyed after it and stays valid for as long as the importer exists.
        CString lastInvoice;
        CCorvexImport importer(false, CString(), 0, settingsNumber, "My Shop", false, false, "Section",
                               nullptr, confirmEachOrder, overwrite, 0.0, true, &lastInvoice, nullptr, false);
        // The count is filled through a reference. It can be above zero even when the result is
        // false, as orders taken before a failure stay.
        outcome.ok = importer.Import(outcome.count);
        outcome.imported = importer.GetImportedOrders();
        return outcome;
    }

    // Keeps the catalogues and their connections alive until the fixture goes or a test clears the
    // list.
    std::vector<std::unique_ptr<Catalogue>> m_catalogues;
};

// Each version's catalogue holds only the columns of that version: the import reads it whole
// only when its select list names exactly what the version has.
TEST_F(CorvexImportTest, ReadsTheColumnsOfEachVersion) {
    // One case pairs a version and the presence of the custom table with the values expected on
    // the site's side. They are texts, since the query helpers' results are compared as text.
    struct Case {
        const char* version;
        bool customTable;
        const char* colour;    // -1 where the version has no colour column
        const char* telephone; // the mobile number joins it from version 9 on
        const char* custom11;  // the status text replaces C11 from version 11 on
        const char* custom13;  // the tracking code replaces C13 from version 11 on
    };
    // The versions lie on both sides of the steps at which columns appear: 6, 7, 9 and 11. The two
    // rows for 11 expect the same C11 and C13, as there the values come from the order's status
    // and tracking columns even without a custom table.
    const Case cases[] = {
        {"5", false, "-1", "0123", "", ""},
        {"5", true, "-1", "0123", "c11", "c13"},
        {"6", true, "-1", "0123", "c11", "c13"},
        {"7", false, "4", "0123", "", ""},
        {"7 MU", true, "4", "0123", "c11", "c13"},
        {"9", true, "4", "0123 / 07700", "c11", "c13"},
        {"11", false, "4", "0123 / 07700", "Packed", "TRK1"},
        {"11", true, "4", "0123 / 07700", "Packed", "TRK1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.version) + (c.customTable ? " with custom table" : ""));
        // The order number is the same in each case, and an order already on the site would be
        // ignored, so the previous one has to go first.
        Exec("delete from TOrder");
        ClearCodeMap();
        // The next catalogue is made at the same path and needs a file without tables. On the
        // first pass there is nothing to remove, which remove_all accepts.
        std::filesystem::remove_all(Path("Sites"));
        m_catalogues.clear();
        Catalogue& catalogue = MakeCatalogue(c.version, c.customTable);
        StoreOrder order;
        // Given for each version alike. Below 11 the catalogue has neither column, Insert leaves
        // both out, and C11 and C13 have to come from the custom table or stay empty.
        order.order = {{"nCustomMessageStatusID", "7"}, {"sTrackingCode", "TRK1"}};
        order.invoice = {{"sMobileNumber", "07700"}};
        AddOrder(catalogue, order);
        catalogue.Insert("OrderStatusMessage", {{"StatusID", "7"}, {"CustomStatusMessage", "Packed"}});
        if (c.customTable) {
            // The sequence number 1 ties this row to the default order. Each value names its own
            // column, c1 in C1 and so on, so a select list that slipped by one column would show
            // up.
            ExportRow custom = {{"ZV_OrderSequenceNumber", "1"}};
            for (int i = 1; i <= 50; ++i)
                custom["C" + std::to_string(i)] = "c" + std::to_string(i);
            catalogue.Insert("ZV_YHX_OrderDetail", custom);
        }
        IncludeRow(c.version);
        const Outcome outcome = Import();
        // Ends the test at the first version that cannot be read, because the checks below would
        // then only repeat the same failure.
        ASSERT_TRUE(outcome.ok);
        EXPECT_EQ(outcome.count, 1);
        EXPECT_EQ(Order("1001", "sSalesSource"), "Corvex");
        EXPECT_EQ(Order("1001", "nColourSeq"), c.colour);
        EXPECT_EQ(Order("1001", "sPaymentMethod"), "Credit Card");
        // Person 0 is the buyer and person 1 the receiver. The mobile number was added to the
        // buyer only.
        EXPECT_EQ(Customer("1001", 0, "sTel"), c.telephone);
        const CString where = "nOrderSeq = (select nOrderSeq from TOrder where sSalesNum = '1001')";
        EXPECT_EQ(Value("select C11 from TCustomValues where " + where), c.custom11);
        EXPECT_EQ(Value("select C13 from TCustomValues where " + where), c.custom13);
        if (c.customTable) {
            // C50 is the last custom column, so its value shows that the columns were read in step
            // to the very end.
            EXPECT_EQ(Value("select C50 from TCustomValues where " + where), "c50");
        }
    }
}

TEST_F(CorvexImportTest, FieldCountsByVersion) {
    struct Case {
        long version;
        UINT without;
        UINT with;
    };
    // The count rises by 2 at version 6, by 3 at 7, by 4 at 9 and by 2 at 11. The custom table
    // adds 50 each time, one for each C column: 76 + 50 = 126. Version 75 counts like 7 and 8, and
    // 4 like 5. A column added to the import's select list needs these numbers changed with it.
    const Case cases[] = {{4, 65, 115},  {5, 65, 115}, {6, 67, 117},  {7, 70, 120},  {8, 70, 120},
                          {75, 70, 120}, {9, 74, 124}, {10, 74, 124}, {11, 76, 126}, {2013, 76, 126}};
    for (const Case& c : cases) {
        EXPECT_EQ(CCorvexData::FieldCount(c.version, false), c.without) << c.version;
        EXPECT_EQ(CCorvexData::FieldCount(c.version, true), c.with) << c.version;
    }
}

TEST_F(CorvexImportTest, MapsAnOrderWithAmountsInHundredths) {
    Catalogue& catalogue = MakeCatalogue("9");
    StoreOrder order;
    // Handling is joined to postage on the site: 300 + 50 gives 3.50, and the taxes 60 + 10 give
    // 0.70. What remains of the order's tax of 200 belongs to the goods: 200 - 60 - 10 = 130, or
    // 1.30.
    order.order = {{"dHandlingCost", "50"},
                   {"dHandlingTax1", "10"},
                   {"Shipping Tax Cost 1", "60"},
                   {"Date Order Finished", "2026/12/15 09:00"},
                   {"Date Received", "2026/12/14 11:00"},
                   {"How Find Site", "Friend's tip"},
                   {"Reason For Purchase", "Gift"},
                   {"sJournal", "Leave at door"}};
    // The three lines cover an ordinary quantity, a quantity of zero that still counts as one, and
    // a fully cancelled line. Together they give 2 + 1 + 0 = 3 items. The third has tax data
    // without a rate, so the rate is worked out: 150 of 600 is 25.00.
    order.lines = {{{"sBarcode", "5012345"}, {"InformationInput", "Red"}, {"DateInput", "2026/12/24"}},
                   {{"QuantityOrdered", "0"}, {"QuantityCancelled", "0"}, {"Price", "300"}},
                   {{"QuantityOrdered", "3"},
                    {"QuantityCancelled", "3"},
                    {"sTax1OpaqueData", "5==150"},
                    {"TotalCost", "600"}}};
    AddOrder(catalogue, order);
    // The payments refer to the order by its sequence number 1, not by its order number 1001.
    // There are two, and the later one, 10:30, is expected as the payment date.
    catalogue.Insert("PaymentHistory", {{"OrderNumber", "1"}, {"DateTimeCreated", "2026/12/14 10:05"}});
    catalogue.Insert("PaymentHistory", {{"OrderNumber", "1"}, {"DateTimeCreated", "2026/12/14 10:30"}});
    IncludeRow("9");

    ASSERT_TRUE(Import().ok);
    EXPECT_EQ(Money(Order("1001", "dSubTotalTax")), 1.30);
    EXPECT_EQ(Money(Order("1001", "dTotalPnP")), 3.50);
    EXPECT_EQ(Money(Order("1001", "dTotalPnPTax")), 0.70);
    EXPECT_EQ(Money(Order("1001", "dGrandTotal")), 15.00);
    EXPECT_EQ(Order("1001", "sPaymentDate"), "2026/12/14 10:30");
    EXPECT_EQ(Order("1001", "nShippedStatus"), "1");
    // The two texts are joined with a blank, and the apostrophe of "Friend's" is dropped in this
    // field. Other fields keep theirs, as the test on quotes shows.
    EXPECT_EQ(Order("1001", "sFeedbackReceived"), "Friends tip Gift");
    EXPECT_EQ(Order("1001", "mNotes"), "Leave at door");
    EXPECT_EQ(Order("1001", "sListedOn"), "Shop1");
    EXPECT_EQ(Order("1001", "nTotalItems"), "3");
    // The receiver's record carries the buyer's e-mail address as its buyer id, although the
    // receiver has an address of its own.
    EXPECT_EQ(Customer("1001", 1, "sBuyerID"), "ann@example.com");
    EXPECT_EQ(Line("1001", "SKU1", "sItemID"), "5012345");
    // The line's input text and date follow the title, each after " : ", and the date is turned
    // round to day, month, year.
    EXPECT_EQ(Line("1001", "SKU1", "sItemTitle"), "Product 1 : Red : 24-12-2026");
    EXPECT_EQ(Money(Line("1001", "SKU1", "dPrice")), 5.00);
    EXPECT_EQ(Money(Line("1001", "SKU1", "dVAT")), 20.00);
    // No quantity, nothing cancelled and a price: one.
    EXPECT_EQ(Line("1001", "SKU2", "nQty"), "1");
    // All cancelled: none; its rate comes from its tax amount and total.
    EXPECT_EQ(Line("1001", "SKU3", "nQty"), "0");
    EXPECT_EQ(Money(Line("1001", "SKU3", "dVAT")), 25.00);
    EXPECT_TRUE(Logged("Order added for: [Shop1]Bob Receiver"));
}

TEST_F(CorvexImportTest, DateWindows) {
    struct Case {
        long index;
        CTime now;
        const char* label;
        const char* condition;
    };
    // Dates are compared as text, which works because they run from year to minute with leading
    // zeros. Windows of whole days end at 23:59, the last minute such a text can show. Weeks,
    // months and years end before the first day of the next. "Last 7 days" counts today, so from
    // 14 December it starts on the 8th. An index past the list gives an empty label and no
    // condition.
    const Case cases[] = {
        {0, CTime(2026, 12, 14, 15, 30, 0), "Today's",
         " AND [Date Ordered] >= '2026/12/14 00:00' AND [Date Ordered] <= '2026/12/14 23:59'"},
        {1, CTime(2027, 1, 1, 8, 0, 0), "Yesterday's",
         " AND [Date Ordered] >= '2026/12/31 00:00' AND [Date Ordered] <= '2026/12/31 23:59'"},
        // A Sunday starts its own week.
        {2, CTime(2026, 12, 13, 10, 0, 0), "this Week's",
         " AND [Date Ordered] >= '2026/12/13 00:00' AND [Date Ordered] < '2026/12/20 00:00'"},
        // On a Saturday last week began 13 days before.
        {3, CTime(2026, 12, 19, 10, 0, 0), "last Week's",
         " AND [Date Ordered] >= '2026/12/06 00:00' AND [Date Ordered] < '2026/12/13 00:00'"},
        {4, CTime(2026, 12, 14, 10, 0, 0), "last 7 Day's",
         " AND [Date Ordered] >= '2026/12/08 00:00' AND [Date Ordered] <= '2026/12/14 23:59'"},
        {5, CTime(2026, 12, 5, 10, 0, 0), "last 10 Day's",
         " AND [Date Ordered] >= '2026/11/26 00:00' AND [Date Ordered] <= '2026/12/05 23:59'"},
        {6, CTime(2026, 12, 31, 23, 0, 0), "this Month's",
         " AND [Date Ordered] >= '2026/12/01 00:00' AND [Date Ordered] < '2027/01/01 00:00'"},
        {7, CTime(2026, 3, 1, 10, 0, 0), "last 30 Day's",
         " AND [Date Ordered] >= '2026/01/31 00:00' AND [Date Ordered] <= '2026/03/01 23:59'"},
        {8, CTime(2027, 1, 15, 10, 0, 0), "last Month's",
         " AND [Date Ordered] >= '2026/12/01 00:00' AND [Date Ordered] < '2027/01/01 00:00'"},
        {9, CTime(2026, 6, 1, 10, 0, 0), "this Year's",
         " AND [Date Ordered] >= '2026/01/01 00:00' AND [Date Ordered] < '2027/01/01 00:00'"},
        {10, CTime(2026, 6, 1, 10, 0, 0), "last Year's",
         " AND [Date Ordered] >= '2025/01/01 00:00' AND [Date Ordered] < '2026/01/01 00:00'"},
        {11, CTime(2026, 6, 1, 10, 0, 0), "All", ""},
        {12, CTime(2026, 6, 1, 10, 0, 0), "", ""},
    };
    for (const Case& c : cases) {
        // The time is passed in, so these cases need neither a catalogue nor a changed clock. The
        // choice of dates puts month ends, year ends and a February of 28 days inside the windows.
        const CorvexDateWindow window = GetCorvexDateWindow(c.index, c.now);
        EXPECT_EQ(window.label, c.label) << c.index;
        EXPECT_EQ(window.condition, c.condition) << c.index;
    }
}

TEST_F(CorvexImportTest, TakesOnlyTheOrdersOfTheDateWindow) {
    // Fixes today as 14 December 2026, so "yesterday" is the 13th whenever the test runs.
    vqtest::FakeClock clock(2026, 12, 14, 12, 0);
    Catalogue& catalogue = MakeCatalogue("9");
    // The first and last minute of the 13th and their neighbours on either side. Only the middle
    // two, numbered 502 and 503, lie in the window.
    const char* dates[] = {"2026/12/12 23:59", "2026/12/13 00:00", "2026/12/13 23:59", "2026/12/14 00:00"};
    long seq = 0;
    for (const char* date : dates) {
        StoreOrder order;
        order.seq = ++seq;
        order.number = std::to_string(500 + seq);
        order.order = {{"Date Ordered", date}};
        AddOrder(catalogue, order);
    }
    IncludeRow("9");
    // Has to follow IncludeRow, which sets the window to 11, every date.
    Switch("CorvexOrdersToImport", 1);
    const Outcome outcome = Import();
    ASSERT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.count, 2);
    EXPECT_EQ(Count("TOrder"), "2");
    EXPECT_EQ(Count("TOrder", "sSalesNum in ('502', '503')"), "2");
    EXPECT_TRUE(Logged("Importing Yesterday's orders"));
}

TEST_F(CorvexImportTest, PaymentStatusChoosesTheOrders) {
    Catalogue& catalogue = MakeCatalogue("9");
    const long statuses[] = {0, 5, 10};
    for (long status : statuses) {
        StoreOrder order;
        // Adding one keeps the sequence numbers above zero and apart: 1, 6 and 11.
        order.seq = status + 1;
        order.number = "P" + std::to_string(status);
        order.order = {{"nPaymentStatus", std::to_string(status)}};
        AddOrder(catalogue, order);
    }
    StoreOrder deleted;
    deleted.seq = 50;
    deleted.number = "DEL";
    // This order keeps the default payment status 10, which is accepted in each case below, so the
    // deleted mark alone keeps it out.
    deleted.order = {{"bOrderIsDeleted", "1"}};
    AddOrder(catalogue, deleted);
    IncludeRow("9");

    struct Case {
        bool confirmEachOrder;
        bool importPspOrders;
        const char* orders;
    };
    // Status 5 and 10 are taken by default, and the option adds status 0. When each order is to be
    // confirmed, only status 10 is taken, whatever the option says. The expected lists are sorted
    // as text, which puts P10 before P5.
    const Case cases[] = {
        {false, false, "P10,P5"},
        {false, true, "P0,P10,P5"},
        {true, false, "P10"},
        {true, true, "P10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.confirmEachOrder) + std::to_string(c.importPspOrders));
        // Orders left from the previous case would be skipped as present and would also show up in
        // the list, so each case starts with an empty table.
        Exec("delete from TOrder");
        Switch("CorvexImportPSPOrders", c.importPspOrders);
        ASSERT_TRUE(Import(false, c.confirmEachOrder).ok);
        // The inner query sorts the numbers before they are joined, so that the result does not
        // depend on the order of import.
        EXPECT_EQ(
            Value("select group_concat(sSalesNum) from (select sSalesNum from TOrder order by sSalesNum)"),
            c.orders);
    }
}

TEST_F(CorvexImportTest, TaxInclusiveOrderWithDiscountLine) {
    Catalogue& catalogue = MakeCatalogue("9");
    StoreOrder order;
    // Goods 12.00 and postage 3.00 with tax, a discount of 1.20 with tax; the tax 2.30 includes
    // the postage's 0.50.
    order.order = {{"bTaxInclusiveMode", "1"},     {"Total Cost", "1200"},        {"Tax Total Cost 1", "230"},
                   {"Shipping Total Cost", "300"}, {"Shipping Tax Cost 1", "50"}, {"Discount Cost", "-120"},
                   {"Order Total Cost", "1380"}};
    // Two items at 600 with 200 tax in all: the tax for one is 100, so the price without tax is
    // 500 and the total 1000. The order's tax checks out as 200 for the line, 50 for postage and
    // -20 for the discount, 230 in all.
    order.lines = {{{"Price", "600"}, {"TotalCost", "1200"}, {"Tax 1", "200"}}};
    AddOrder(catalogue, order);
    IncludeRow("9");

    ASSERT_TRUE(Import().ok);
    // The storefront has no row for the discount. The import makes the DSCNT line from the order's
    // "Discount Cost".
    EXPECT_EQ(Lines("1001"), (std::vector<std::string>{"DSCNT|Surcharge/Discount|1", "SKU1|Product 1|2"}));
    // The -120 includes tax at 20 per cent, so it splits into -100 and -20.
    EXPECT_EQ(Money(Line("1001", "DSCNT", "dPrice")), -1.00);
    EXPECT_EQ(Money(Line("1001", "DSCNT", "dTax")), -0.20);
    EXPECT_EQ(Money(Line("1001", "DSCNT", "dVAT")), 20.00);
    EXPECT_EQ(Money(Line("1001", "SKU1", "dPrice")), 5.00);
    EXPECT_EQ(Money(Line("1001", "SKU1", "dTotal")), 10.00);
    EXPECT_EQ(Money(Line("1001", "SKU1", "dTax")), 2.00);
    // The goods are the line's 10.00 less the discount's 1.00. Their tax is the order's 2.30 less
    // the 0.50 that belongs to postage.
    EXPECT_EQ(Money(Order("1001", "dSubTotal")), 9.00);
    EXPECT_EQ(Money(Order("1001", "dSubTotalTax")), 1.80);
    EXPECT_EQ(Money(Order("1001", "dTotalPnP")), 2.50);
    EXPECT_EQ(Money(Order("1001", "dTotalPnPTax")), 0.50);
}

TEST_F(CorvexImportTest, TaxInclusiveLineConversion) {
    struct Case {
        const char* name;
        bool inclusive;
        const char* reference;
        long ordered, cancelled;
        double price, total, tax;
        double wantPrice, wantTotal, wantTax;
    };
    // The tax for one item is taken off the price and the whole tax off the total: 600 - 200 / 2 =
    // 500. A refund's negative tax raises both, 600 + 100 = 700 and -1200 + 200 = -1000, and then
    // becomes 0. With 2 of 2 cancelled no quantity is left to divide by, so the price stays. The
    // reference ":::::" marks a folded line, where -50 is taken as 50.
    const Case cases[] = {
        {"plain line", true, "SKU", 2, 0, 600, 1200, 200, 500, 1000, 200},
        {"refund line: its negative tax is dropped", true, "SKU", 2, 0, 600, -1200, -200, 700, -1000, 0},
        {"all cancelled keeps its price", true, "SKU", 2, 2, 600, 0, 0, 600, 0, 0},
        {"nothing ordered counts as one", true, "SKU", 0, 0, 300, 300, 50, 250, 250, 50},
        {"folded line keeps its tax", true, ":::::", 1, 0, 300, 300, -50, 250, 250, 50},
        {"tax-exclusive row is left", false, "SKU", 2, 0, 600, 1200, 200, 600, 1200, 200},
    };
    for (const Case& c : cases) {
        // The row is made without a database and filled by hand, so the conversion is tested on
        // its own, with no catalogue or import run.
        CCorvexData row(nullptr);
        row.m_bTaxInclusiveMode = c.inclusive;
        row.m_ProductReference = c.reference;
        row.m_QuantityOrdered = c.ordered;
        row.m_QuantityCancelled = c.cancelled;
        row.m_Price = c.price;
        row.m_LineTotalCost = c.total;
        row.m_Tax1 = c.tax;
        // The order's tax of 250 includes 50 for postage and 10 for handling, so the goods lose
        // the remaining 190: 1200 - 190 = 1010.
        row.m_TotalCost = 1200;
        row.m_TaxTotalCost1 = 250;
        row.m_ShippingTotalCost = 300;
        row.m_ShippingTaxCost1 = 50;
        row.m_dHandlingCost = 60;
        row.m_dHandlingTax1 = 10;
        CCorvexImport::ConvertTaxInclusiveRow(row);
        EXPECT_DOUBLE_EQ(row.m_Price, c.wantPrice) << c.name;
        EXPECT_DOUBLE_EQ(row.m_LineTotalCost, c.wantTotal) << c.name;
        EXPECT_DOUBLE_EQ(row.m_Tax1, c.wantTax) << c.name;
        // Clearing the mark is what makes a second call harmless. Without it the tax would be
        // taken off again, and a price of 500 would drop to 400.
        EXPECT_FALSE(row.m_bTaxInclusiveMode) << c.name;
        // Goods, postage and handling lose their own taxes.
        EXPECT_DOUBLE_EQ(row.m_TotalCost, c.inclusive ? 1010 : 1200) << c.name;
        EXPECT_DOUBLE_EQ(row.m_ShippingTotalCost, c.inclusive ? 250 : 300) << c.name;
        EXPECT_DOUBLE_EQ(row.m_dHandlingCost, c.inclusive ? 50 : 60) << c.name;
        // Converted once only.
        CCorvexImport::ConvertTaxInclusiveRow(row);
        EXPECT_DOUBLE_EQ(row.m_Price, c.wantPrice) << c.name;
    }
}

TEST_F(CorvexImportTest, ComponentsFoldIntoTheirLine) {
    Catalogue& catalogue = MakeCatalogue("11");
    StoreOrder order;
    order.order = {{"Total Cost", "1800"}};
    // The option has a line type of 1 and is a component, so its amounts go into SKU1: price 500 +
    // 100, total 1000 + 200, tax 200 + 40. The quantity stays 2. SKU3 is a component too, but is
    // marked to be shown as its own line. SKU4 has no line and leaves no trace.
    order.lines = {
        {{"ProductReference", "SKU1"}},
        // Chosen options of the line above.
        {{"nLineType", "1"},
         {"bIsComponent", "1"},
         {"ProductReference", "OPT"},
         {"sProductDescription", "Colour: Red , Size:L"},
         {"Price", "100"},
         {"TotalCost", "200"},
         {"Tax 1", "40"}},
        // A component shown as a line of its own.
        {{"nLineType", "1"},
         {"bIsComponent", "1"},
         {"bComponentsAsSepOrderLines", "1"},
         {"ProductReference", "SKU3"}},
        // A main product without a line of its own.
        {{"bNoOrderLineForMainProduct", "1"}, {"ProductReference", "SKU4"}},
    };
    AddOrder(catalogue, order);
    IncludeRow("11");
    // With this option on, the chosen values become part of the reference. From "Colour: Red ,
    // Size:L" the parts after the colons are taken without their blanks, which gives SKU1-Red-L.
    Switch("CorvexImportCreateUniqueID", 1);

    ASSERT_TRUE(Import().ok);
    EXPECT_EQ(Lines("1001"), (std::vector<std::string>{"SKU1-Red-L|Product 1 - Colour: Red , Size:L|2",
                                                       "SKU3|Product 3|2"}));
    EXPECT_EQ(Money(Line("1001", "SKU1-Red-L", "dPrice")), 6.00);
    EXPECT_EQ(Money(Line("1001", "SKU1-Red-L", "dTotal")), 12.00);
    EXPECT_EQ(Money(Line("1001", "SKU1-Red-L", "dTax")), 2.40);
    // The same built reference is expected as item id, as the line has no barcode.
    EXPECT_EQ(Line("1001", "SKU1-Red-L", "sItemID"), "SKU1-Red-L");
}

TEST_F(CorvexImportTest, ReportDescriptionEndsEachTitle) {
    Catalogue& catalogue = MakeCatalogue("9");
    StoreOrder order;
    // Two lines with different texts show that each title gets its own text and that nothing is
    // carried over from the line before.
    order.lines = {{{"sReportDescription", "Blue edition"}}, {{"sReportDescription", "Green edition"}}};
    AddOrder(catalogue, order);
    IncludeRow("9");

    ASSERT_TRUE(Import().ok);
    EXPECT_EQ(Lines("1001"), (std::vector<std::string>{"SKU1|Product 1 - Blue edition|2",
                                                       "SKU2|Product 2 - Green edition|2"}));
}

// The site keeps order 1001: a storefront order 100 is new all the same.
TEST_F(CorvexImportTest, PresentOrdersAreComparedByWholeNumber) {
    Catalogue& catalogue = MakeCatalogue("9");
    AddOrder(catalogue, StoreOrder{});
    IncludeRow("9");
    ASSERT_EQ(Import().count, 1);

    StoreOrder shorter;
    shorter.seq = 2;
    // The digits 100 also begin 1001, so a plain text search through the numbers already present
    // would wrongly find this order.
    shorter.number = "100";
    AddOrder(catalogue, shorter);
    // Empties the log, so that the messages checked below can only come from the second run.
    list.ResetContent();
    const Outcome outcome = Import();
    ASSERT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.count, 1);
    EXPECT_EQ(Count("TOrder", "sSalesNum = '100'"), "1");
    EXPECT_EQ(Count("TOrder", "sSalesNum = '1001'"), "1");
    EXPECT_TRUE(Logged("1 existing Corvex/Tovrane orders found"));
    EXPECT_TRUE(Logged("1 items ignored."));

    // Overwriting reads the present order again.
    EXPECT_EQ(Import(true).count, 2);
    EXPECT_EQ(Count("TOrder"), "2");
}

// The controller's maker: an unattended run does not overwrite from the type's option.
TEST_F(CorvexImportTest, MakerOverwritesOnlyWhenNotUnattended) {
    Catalogue& catalogue = MakeCatalogue("9");
    AddOrder(catalogue, StoreOrder{});
    IncludeRow("9");
    ASSERT_EQ(Import().count, 1);

    // The unattended run comes first and must leave the present order alone. The second run
    // differs only in that one value and takes the order again.
    for (bool unattended : {true, false}) {
        OrderImporterValues values;
        values.site = "My Shop";
        values.settingsNumber = 0;
        // Set for both runs, so the different counts can only come from the unattended value.
        values.overwriteExisting = true;
        values.unattended = unattended;
        std::unique_ptr<COrderImport> importer = MakeCorvexImport(values);
        ASSERT_TRUE(importer);
        long count = 0;
        EXPECT_TRUE(importer->Import(count));
        EXPECT_EQ(count, unattended ? 0 : 1) << unattended;
    }
    // The overwriting run replaced the order, so there is still just one.
    EXPECT_EQ(Count("TOrder"), "1");
}

// The storefront's type reads its orders from the storefront's database whatever its file field
// holds: a scheduled run waits for no file and fetches nothing.
TEST_F(CorvexImportTest, TheStorefrontTypeImportsWithoutAFileWhateverItsFileFieldHolds) {
    Catalogue& catalogue = MakeCatalogue("9");
    AddOrder(catalogue, StoreOrder{});
    IncludeRow("9");
    // An empty field, a path that does not exist and two other forms of entry. None of them may
    // change what is imported.
    for (const char* file : {"", "/no/such/orders.csv", "#[1][127.0.0.1][1][orders]", "!1,2"}) {
        SCOPED_TRACE(file);
        // Without this the order from the previous pass would be present already, and finding it
        // would prove nothing.
        Exec("delete from TOrder");
        list.ResetContent();
        CImportOrdersDlg dlg(false, nullptr, "My Shop", true, false, CString(ProgramFolder().c_str()));
        const int row = dlg.AddImportType(kCorvexOrderType, "Store", file, false);
        // The row is used as an index into the dialog's records just below, so a negative result
        // has to end the test here.
        ASSERT_GE(row, 0);
        dlg.SetUnattended(MakeSiteSession("My Shop"), ImportTypeKey(dlg.m_Types.records[row]), false);
        {
            // The inner block limits the replaced sleep to the run itself.
            vqtest::FakeSleep noWait;
            dlg.RunAutoImport();
        }
        EXPECT_EQ(Count("TOrder", "sSalesNum = '1001'"), "1");
        // The log has to show that orders were found and must hold neither the message about a
        // missing file nor that of a failed run.
        EXPECT_TRUE(Logged("There are orders to Process for [My Shop]"));
        EXPECT_FALSE(Logged("can't be found"));
        EXPECT_FALSE(Logged("Run Failed."));
    }
}

TEST_F(CorvexImportTest, QuotesInEveryTextArriveOnce) {
    Catalogue& catalogue = MakeCatalogue("11", true);
    StoreOrder order;
    // The order number itself has a quote, so each query the import makes with that number has to
    // double it.
    order.number = "O'1";
    order.order = {{"sUserDefinedGeneral", "Don't"},
                   {"PO Number", "P'O"},
                   {"sShippingDescription", "Next 'day'"},
                   {"sTrackingCode", "T'1"}};
    order.invoice = {{"Name", "Ann O'Hara"}, {"Address Line 1", "St John's Road"}};
    order.delivery = {{"Name", "Bob O'Neil"}, {"Company", "O'Neil's"}};
    order.lines = {{{"ProductReference", "SK'U"},
                    {"sProductDescription", "Children's book"},
                    {"InformationInput", "It's a gift"}}};
    AddOrder(catalogue, order);
    // The product is looked up by a reference that contains a quote. A query that left it single
    // would be invalid SQL and bring up a message box, which the last check rules out.
    catalogue.Insert("Product", {{"Product Reference", "SK'U"}, {"nCostPrice", "250"}});
    catalogue.Insert("ZV_YHX_OrderDetail", {{"ZV_OrderSequenceNumber", "1"}, {"C1", "Mary's"}});
    IncludeRow("11");

    ASSERT_TRUE(Import().ok);
    // The number is passed with its quote doubled because it goes into the SQL as it is. The
    // expected values have single quotes: a doubled one there would mean the text was escaped
    // twice.
    EXPECT_EQ(Order("O''1", "sFeedbackLeft"), "Don't");
    EXPECT_EQ(Order("O''1", "sPurchaseOrderNum"), "P'O");
    EXPECT_EQ(Order("O''1", "sPostalService"), "Next 'day'");
    EXPECT_EQ(Customer("O''1", 0, "sName"), "Ann O'Hara");
    EXPECT_EQ(Customer("O''1", 0, "sAddress1"), "St John's Road");
    EXPECT_EQ(Customer("O''1", 1, "sCompany"), "O'Neil's");
    EXPECT_EQ(Line("O''1", "SK''U", "sItemTitle"), "Children's book : It's a gift");
    const CString where = "nOrderSeq = (select nOrderSeq from TOrder where sSalesNum = 'O''1')";
    EXPECT_EQ(Value("select C1 from TCustomValues where " + where), "Mary's");
    // From version 11 on the tracking code takes the place of C13, also when there is a custom
    // table, while C1 above still comes from that table.
    EXPECT_EQ(Value("select C13 from TCustomValues where " + where), "T'1");
    EXPECT_TRUE(Logged("Order added for: [Shop1]Bob O'Neil"));
    // The cost price query found the product: no database failure was shown.
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(CorvexImportTest, RowsThatDoNotTakePart) {
    // The three orders share the sequence number 1, which does no harm as each has its own
    // catalogue file. Two of the site folders differ in letter case only, so the test needs a file
    // system that tells them apart.
    MakeCatalogue("9", false, "Shop1");
    AddOrder(*m_catalogues.back(), StoreOrder{});
    MakeCatalogue("9", false, "my shop");
    StoreOrder other;
    other.number = "2001";
    AddOrder(*m_catalogues.back(), other);
    MakeCatalogue("9", false, "My Shop");
    StoreOrder same;
    same.number = "3001";
    AddOrder(*m_catalogues.back(), same);
    IncludeRow("9", 0, "Shop1");
    IncludeRow("9", 1, "my shop");
    IncludeRow("9", 2, "My Shop");
    // A row with no site is passed over.
    IncludeRow("9", 3, "");

    // Only the row whose site is the target site's, letter case and all.
    Switch("CorvexImportUseSameSite", 1);
    // All three rows with a site are switched on here, and only the third bears the target's exact
    // name, so 3001 is the one order taken.
    Outcome outcome = Import();
    ASSERT_TRUE(outcome.ok);
    EXPECT_EQ(Value("select group_concat(sSalesNum) from TOrder"), "3001");

    // Now the site name no longer limits the rows, but row 1 is switched off. Row 0 brings in
    // 1001, and 3001 from row 2 is already present and not counted. That makes a count of 1 and
    // two orders in the table.
    Switch("CorvexImportUseSameSite", 0);
    CRegistryKey().WriteBool(RegKeyOrderProcessing, "\\FNKD", CorvexSettingName("CorvexOptionsInclude", 1, 0),
                             false);
    outcome = Import();
    ASSERT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.count, 1);
    EXPECT_EQ(Count("TOrder"), "2");
    EXPECT_EQ(Count("TOrder", "sSalesNum = '2001'"), "0");
}

TEST_F(CorvexImportTest, MissingOrBrokenCatalogueFailsTheRun) {
    // The folder and file do not exist. Opening a missing SQLite file normally creates it, so the
    // check below makes sure that the failed run left no empty catalogue behind.
    IncludeRow("9", 0, "Nowhere");
    Outcome outcome = Import();
    EXPECT_FALSE(outcome.ok);
    EXPECT_FALSE(std::filesystem::exists(Path("Sites/Nowhere/CorvexCatalog.mdb")));

    // A catalogue without the storefront's tables: the run is reported and ends, the orders of
    // the rows before it stay.
    Catalogue& good = MakeCatalogue("9", false, "Shop1");
    AddOrder(good, StoreOrder{});
    std::filesystem::create_directories(Path("Sites/Empty"));
    // An empty file is a valid SQLite database without tables. It opens, and the failure only
    // comes when the import queries it, which is a different path from the missing file above.
    vqtest::WriteWholeFile(Path("Sites/Empty/CorvexCatalog.mdb"), "");
    // Replaces the row that pointed to the missing site, so that row 0 succeeds and row 1 is the
    // one to fail.
    IncludeRow("9", 0, "Shop1");
    IncludeRow("9", 1, "Empty");
    // The failure is shown in a message box, and the answer has to be ready before the run asks
    // for it.
    boxes.Answer(IDOK);
    outcome = Import();
    EXPECT_FALSE(outcome.ok);
    // The count includes the order taken from row 0, even though the run as a whole failed.
    EXPECT_EQ(outcome.count, 1);
    EXPECT_EQ(Count("TOrder"), "1");
    EXPECT_FALSE(boxes.Shown().empty());
}

// A storefront row kept on SQL Server is read through a connection of its own: the site's
// connections after it still write the site's SQL.
TEST_F(CorvexImportTest, AStorefrontOnSqlServerLeavesTheSiteItsOwnSql) {
    // A catalogue data source of an earlier test may still be in the driver manager's cache and
    // open the server's database name as a SQLite file: it lands in the sandbox.
    const std::filesystem::path folder = std::filesystem::current_path();
    // The sandbox becomes the current folder because a relative file name would be created there.
    // The old folder is put back right after the import, before any check can end the test.
    std::filesystem::current_path(Path(""));
    IncludeRow("2013 Enterprise");
    CRegistryKey().WriteString(RegKeyOrderProcessing, "\\FNKD", CorvexSettingName("CorvexSQLServer", 0, 0),
                               "127.0.0.1");
    boxes.Answer(IDOK);
    // The result is not looked at, since this test is only about what the attempt leaves behind
    // for later connections.
    Import();
    std::filesystem::current_path(folder);

    // Declared before the connection whose rewriter refers to it, so it is still there when the
    // connection is destroyed.
    std::vector<std::string> seen;
    CDBAccess site;
    // Notes each statement before it is rewritten, then passes it on to the usual rewriting so
    // that it still runs on the test database.
    site.GetDatabase().SetStatementRewriter([&](const CString& sql) {
        seen.push_back(sql.GetString());
        return RewriteAccessSql(sql);
    });
    // The column is not in the table, so the call has to add it, and the statement for that shows
    // which SQL dialect is in use.
    site.ColumnExists("TOrder", "sLaterColumn", "TEXT(10)", "");
    ASSERT_FALSE(seen.empty());
    // Compared character for character, blanks included. A change in how the statement is put
    // together needs a change here, even if the SQL means the same.
    EXPECT_EQ(seen.back(), "ALTER TABLE TOrder Add Column  sLaterColumn TEXT(10) ");
}

TEST_F(CorvexImportTest, ConnectTextOfARow) {
    struct Case {
        const char* version;
        const char* server;
        long auth;
        const char* connect;
    };
    // User and password belong in the text only when an Enterprise row names a server and its
    // authorisation is 0. With authorisation 1 the text stays without them, and so it does when no
    // server is given.
    const Case cases[] = {
        {"9", "", 0, "ODBC;DSN=VQOPCRV"},
        // Enterprise without a server is a catalogue file.
        {"2013 Enterprise", "", 0, "ODBC;DSN=VQOPCRV"},
        {"2013 Enterprise", "db.example", 0, "ODBC;DSN=VQOPCRV;UID=sa;PWD=********;"},
        {"11 Enterprise", "db.example", 1, "ODBC;DSN=VQOPCRV"},
    };
    for (const Case& c : cases) {
        CorvexSiteRow row;
        row.version = c.version;
        row.sqlServer = c.server;
        row.sqlUser = "sa";
        // The password contains a semicolon, which also separates the parts of a connect text. The
        // masking has to cover it to its end and not stop at that character.
        row.sqlPassword = "s3cret;pw";
        row.sqlAuth = c.auth;
        const CString connect = BuildCorvexConnect(row);
        EXPECT_EQ(MaskConnectPassword(connect), c.connect) << c.version << c.server;
        // The masked text alone would not show that the right password was put in, so the unmasked
        // one is searched for it wherever a login is expected.
        if (c.auth == 0 && *c.server) {
            EXPECT_GE(connect.Find("s3cret;pw"), 0);
        }
    }
}

TEST_F(CorvexImportTest, SettingNames) {
    struct Case {
        const char* base;
        long row;
        long settingsNumber;
        const char* name;
    };
    // The row comes first and the settings number after it, with nothing between them. Row -1 and
    // settings number 0 add no digits. Row 3 with number 2 ends in 32, and row 1 with number 12 in
    // 112. Stored settings depend on these names, so another scheme would no longer find them.
    const Case cases[] = {
        {"CorvexOptionsFolder", 3, 0, "CorvexOptionsFolder3"},
        {"CorvexOptionsFolder", 3, 2, "CorvexOptionsFolder32"},
        {"CorvexOptionsFolder", 1, 12, "CorvexOptionsFolder112"},
        {"CorvexOrdersToImport", -1, 0, "CorvexOrdersToImport"},
        {"CorvexOrdersToImport", -1, 2, "CorvexOrdersToImport2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CorvexSettingName(c.base, c.row, c.settingsNumber), c.name);
}

TEST_F(CorvexImportTest, SettingsSavedAreWhatTheImportReads) {
    // Only row 1 and the general values are filled in. The other rows keep their initial state,
    // which lets the check on row 0 show that nothing spilled over.
    CCorvexImportSettings saved;
    saved.rows[1].include = true;
    saved.rows[1].version = "11 Enterprise";
    saved.rows[1].folder = "db - SQL Server Authorisation (sa)";
    saved.rows[1].site = "Catalogue";
    saved.rows[1].sqlServer = "db";
    saved.rows[1].sqlUser = "sa";
    saved.rows[1].sqlPassword = "pa'ss";
    saved.rows[1].sqlAccess = 3;
    saved.ordersToImport = 4;
    saved.createUniqueId = true;
    saved.uniqueIdSeparator = "/";

    // Until the first save the window reads the unnumbered values.
    CRegistryKey key;
    // The name ends in 0 for the row and has no settings number, although settings 2 are loaded
    // below.
    key.WriteString(RegKeyOrderProcessing, "\\FNKD", "CorvexOptionsSite0", "Unnumbered");
    CCorvexImportSettings before;
    // The last two arguments are fallbacks. Row 0 finds the unnumbered value, while row 5 has
    // nothing stored and takes the site "Default" and version 9.
    before.LoadForWindow(2, "/sites", "Default");
    EXPECT_EQ(before.rows[0].site, "Unnumbered");
    EXPECT_EQ(before.rows[5].site, "Default");
    EXPECT_EQ(before.rows[5].version, "9");

    saved.Save(2);
    EXPECT_TRUE(key.ReadBool(RegKeyOrderProcessing, "\\FNKD", "SettingsUpgraded8", false));
    // The numbered mark records that settings 2 have been saved. From then on the window must read
    // their own values and no longer the unnumbered ones.
    EXPECT_TRUE(key.ReadBool(RegKeyOrderProcessing, "\\FNKD", "CorvexOptionsSetup2", false));
    // The name is made of row 1 and settings number 2. The value is read straight from the
    // registry to see it as it is stored.
    const CString stored = key.ReadString(RegKeyOrderProcessing, "\\FNKD", "CorvexSQLPassword12", "");
    // Checked first because a missing value would also pass the next check, which only asks that
    // the plain password does not appear in the stored text.
    EXPECT_FALSE(stored.IsEmpty());
    EXPECT_EQ(stored.Find("pa'ss"), -1);

    // A new object, so each value seen below must have come from the registry and not from the one
    // that was saved.
    CCorvexImportSettings read;
    read.LoadForImport(2);
    EXPECT_TRUE(read.rows[1].include);
    EXPECT_TRUE(read.rows[1].IsEnterprise());
    // The password comes back readable, quote included, so the stored form is turned back when it
    // is loaded.
    EXPECT_EQ(read.rows[1].sqlPassword, "pa'ss");
    EXPECT_EQ(read.rows[1].site, "Catalogue");
    EXPECT_EQ(read.ordersToImport, 4);
    EXPECT_TRUE(read.createUniqueId);
    EXPECT_EQ(read.uniqueIdSeparator, "/");
    EXPECT_FALSE(read.rows[0].include);

    CCorvexImportSettings window;
    // The same fallbacks as before the save, but row 1 now has stored values and these take
    // precedence.
    window.LoadForWindow(2, "/sites", "Default");
    EXPECT_EQ(window.rows[1].sqlAccess, 3);
    EXPECT_EQ(window.rows[1].sqlPassword, "pa'ss");
    EXPECT_EQ(window.rows[1].site, "Catalogue");
    EXPECT_EQ(window.rows[1].version, "11 Enterprise");

    // Row 11 of type 0 and row 1 of type 1 share their names: a value stored for one reads for both.
    key.WriteString(RegKeyOrderProcessing, "\\FNKD", "CorvexOptionsSite11", "Shared");
    CCorvexImportSettings typeZero, typeOne;
    // Type 0 adds no digit to row 11, and type 1 adds a 1 to row 1, so both names end in 11.
    // Settings already stored rely on this naming, and the test holds it in place.
    typeZero.LoadForImport(0);
    typeOne.LoadForImport(1);
    EXPECT_EQ(typeZero.rows[11].site, "Shared");
    EXPECT_EQ(typeOne.rows[1].site, "Shared");
}

} // namespace
