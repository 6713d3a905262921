#include "Common/Database/OrderDatabaseUpgrade.h"

#include "Common/Database/DBAccess.h"
#include "Common/Database/OrderDatabaseSchema.h"
#include "Common/Database/ProductVersionTable.h"
#include "Common/Database/SqlDialect.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/MemoryListBox.h"
#include "Common/Settings/RegistryKey.h"
#include "Platform/Db/OdbcInstaller.h"
#include "support/FakeClock.h"
#include "support/SiteDatabase.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// ---- reading the SQLite file as it is, past the code under test --------------------------------

class SqliteFile {
public:
    explicit SqliteFile(const std::string& path) {
        sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
    }
    ~SqliteFile() { sqlite3_close(m_db); }
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    // Every row as "value|value|...", NULL shown as <null>; "<error> ..." when the query fails.
    std::vector<std::string> Rows(const std::string& sql) const {
        std::vector<std::string> rows;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
            return {"<error> " + std::string(sqlite3_errmsg(m_db))};
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            std::string row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                if (i)
                    row += "|";
                const unsigned char* text = sqlite3_column_text(stmt, i);
                row += sqlite3_column_type(stmt, i) == SQLITE_NULL ? "<null>"
                                                                   : reinterpret_cast<const char*>(text);
            }
            rows.push_back(row);
        }
        sqlite3_finalize(stmt);
        return rows;
    }
    std::string Value(const std::string& sql) const {
        std::vector<std::string> rows = Rows(sql);
        return rows.empty() ? "<none>" : rows.front();
    }
    std::vector<std::string> Tables() const {
        return Rows(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name");
    }
    // Every table's definition and rows: two databases with the same dump hold the same data.
    std::map<std::string, std::vector<std::string>> Dump() const {
        std::map<std::string, std::vector<std::string>> dump;
        for (const std::string& table : Tables()) {
            std::vector<std::string>& lines = dump[table];
            lines.push_back(Value("SELECT sql FROM sqlite_master WHERE name = '" + table + "'"));
            for (const std::string& row : Rows("SELECT * FROM \"" + table + "\" ORDER BY rowid"))
                lines.push_back(row);
        }
        return dump;
    }

private:
    sqlite3* m_db = nullptr;
};

// SQLite's rule for the kind of value a declared column type keeps.
std::string Affinity(std::string declared) {
    for (char& c : declared)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (declared.find("INT") != std::string::npos)
        return "INTEGER";
    for (const char* text : {"CHAR", "CLOB", "TEXT"})
        if (declared.find(text) != std::string::npos)
            return "TEXT";
    for (const char* real : {"REAL", "FLOA", "DOUB"})
        if (declared.find(real) != std::string::npos)
            return "REAL";
    return "OTHER";
}

// The kind of value an Access type of the schema of record stands for.
std::string ExpectedAffinity(std::string type) {
    for (char& c : type)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (type.rfind("varchar", 0) == 0 || type.rfind("text", 0) == 0 || type == "memo")
        return "TEXT";
    if (type == "long" || type == "int" || type == "short" || type == "bit" || type == "counter")
        return "INTEGER";
    if (type == "double")
        return "REAL";
    return "unknown type " + type;
}

// The tables and columns of the schema of record that exist at a level (0: the base tables).
std::map<std::string, std::set<std::string>> SchemaAt(int level) {
    std::map<std::string, std::set<std::string>> tables;
    for (const OrderSchemaColumn& column : GetOrderSchemaColumns())
        if (column.level <= level)
            tables[column.table].insert(column.column);
    return tables;
}

// The file holds exactly the tables and columns of the schema of record at the current level, each
// column keeping the kind of value and the width its type gives, plus the version table.
void ExpectSchemaOfRecord(const std::string& path) {
    SqliteFile file(path);
    std::map<std::string, std::set<std::string>> expected = SchemaAt(kOrderDatabaseLevel);
    std::vector<std::string> tables;
    for (const auto& [table, columns] : expected)
        tables.push_back(table);
    tables.push_back(CProductVersionTable::kTableName);
    std::sort(tables.begin(), tables.end());
    EXPECT_EQ(file.Tables(), tables);

    for (const auto& [table, columns] : expected) {
        SCOPED_TRACE(table);
        std::map<std::string, std::vector<std::string>> actual; // name -> type, default, pk
        for (const std::string& row :
             file.Rows("SELECT name, type, dflt_value, pk FROM pragma_table_info('" + table + "')")) {
            std::vector<std::string> fields;
            size_t start = 0;
            for (size_t bar = row.find('|'); bar != std::string::npos; bar = row.find('|', start)) {
                fields.push_back(row.substr(start, bar - start));
                start = bar + 1;
            }
            fields.push_back(row.substr(start));
            actual[fields[0]] = {fields[1], fields[2], fields[3]};
        }
        std::set<std::string> names;
        for (const auto& [name, info] : actual)
            names.insert(name);
        EXPECT_EQ(names, columns);
        for (const OrderSchemaColumn& column : GetOrderSchemaColumns()) {
            if (table != column.table || !actual.count(column.column))
                continue;
            SCOPED_TRACE(column.column);
            const std::vector<std::string>& info = actual[column.column];
            EXPECT_EQ(Affinity(info[0]), ExpectedAffinity(column.type)) << info[0];
            std::string type = column.type;
            size_t width = type.find('(');
            if (width != std::string::npos && ExpectedAffinity(type) == "TEXT") {
                EXPECT_NE(info[0].find(type.substr(width)), std::string::npos) << info[0];
            }
            if (std::string(column.type) == "counter") {
                EXPECT_EQ(info[2], "1") << "the database numbers the rows";
            }
            if (std::string(column.type) == "Bit") {
                EXPECT_EQ(info[1], "0") << "existing orders read False";
            }
        }
    }
}

bool IsSelfContained(const std::string& path) {
    std::string bytes = vqtest::ReadWholeFile(path);
    return bytes.size() > 19 && bytes[18] == 1 && bytes[19] == 1 && !fs::exists(path + "-wal");
}

// ---- the fixture: the current site "My Shop" on a SQLite file in the sandbox ----------------------

class OrderDatabaseUpgradeTest : public vqtest::SiteDatabaseTest {
protected:
    OrderDatabaseUpgradeTest() : SiteDatabaseTest(Start::EmptyFile) {}

    void SetUp() override {
        SiteDatabaseTest::SetUp();
        g_Log.SetListBox(nullptr);
    }
    void TearDown() override {
        g_Log.SetSilent(false);
        g_Log.SetListBox(nullptr);
        SiteDatabaseTest::TearDown();
    }

    // The site's file replaced, with nothing of the old database left beside it.
    void ReplaceSiteFile(const std::string& source = std::string()) {
        for (const char* suffix : {"", "-wal", "-shm"})
            fs::remove(SiteFile() + suffix);
        if (source.empty())
            vqtest::WriteWholeFile(SiteFile(), "");
        else
            fs::copy_file(source, SiteFile());
    }

    void Run(const std::vector<std::string>& statements) {
        CDBAccess db;
        for (const std::string& sql : statements)
            ASSERT_TRUE(db.Execute(sql.c_str())) << sql;
    }

    // A database as an older program left it at a level: the base tables with the columns and
    // tables the levels up to it add, made from the schema of record rather than by the upgrade.
    void MakeDatabaseAtLevel(int level) {
        CDBAccess db;
        ASSERT_TRUE(CreateBaseOrderTables(db));
        std::map<std::string, std::vector<const OrderSchemaColumn*>> added;
        std::vector<std::string> order;
        for (const OrderSchemaColumn& column : GetOrderSchemaColumns()) {
            if (column.level == 0 || column.level > level)
                continue;
            if (!added.count(column.table))
                order.push_back(column.table);
            added[column.table].push_back(&column);
        }
        std::map<std::string, std::set<std::string>> base = SchemaAt(0);
        for (const std::string& table : order) {
            if (!base.count(table)) {
                std::string sql = "CREATE TABLE " + table + " (";
                for (const OrderSchemaColumn* column : added[table])
                    sql += std::string(column == added[table].front() ? "" : ", ") + column->column + " " +
                           column->type;
                ASSERT_TRUE(db.Execute((sql + ")").c_str())) << sql;
                continue;
            }
            for (const OrderSchemaColumn* column : added[table]) {
                std::string sql = "ALTER TABLE " + table + " ADD " + column->column + " " + column->type;
                ASSERT_TRUE(db.Execute(sql.c_str())) << sql;
            }
        }
        if (level > 0)
            CProductVersionTable().SetVersion(CProductVersionTable::kOrderSchemaProduct, level);
    }

    // Three orders (paid, unpaid, payment date null), three lines, a product when the level has the
    // table, and optionally the company row.
    void AddOrders(int level, bool companyRow) {
        Run({
            "INSERT INTO TOrder (nOrderSeq, sSalesSource, dGrandTotal, sPaymentDate, sTransactionID) "
            "VALUES (1, 'eBay', 10.5, '2009/03/31 14:05', 'T1')",
            "INSERT INTO TOrder (nOrderSeq, sSalesSource, dGrandTotal, sPaymentDate, sTransactionID) "
            "VALUES (2, 'Amazon', 20, '', 'T2')",
            "INSERT INTO TOrder (nOrderSeq, sSalesSource, dGrandTotal, sPaymentDate, sTransactionID) "
            "VALUES (3, 'eBay', 30, NULL, 'T3')",
            "INSERT INTO TOrderLine (nOrderLineSeq, nOrderSeq, sSKU) VALUES (11, 1, 'SKU-1')",
            "INSERT INTO TOrderLine (nOrderLineSeq, nOrderSeq, sSKU) VALUES (12, 1, 'SKU-2')",
            "INSERT INTO TOrderLine (nOrderLineSeq, nOrderSeq, sSKU) VALUES (21, 2, 'SKU-1')",
        });
        if (level >= 4)
            Run({"INSERT INTO TProductMain (nID, sSKU) VALUES (1, 'SKU-1')"});
        if (companyRow)
            Run({"INSERT INTO TCompany (sCompany) VALUES ('Shop')"});
    }

    int StoredLevel() {
        return CProductVersionTable().GetVersion(CProductVersionTable::kOrderSchemaProduct, 0);
    }
    CStringArray Missing() {
        CDBAccess db;
        return FindMissingOrderColumns(db, 0, kOrderDatabaseLevel);
    }

    std::vector<DWORD> pauses;
    vqtest::FakeSleep sleeps{[this](DWORD ms) { pauses.push_back(ms); }};
};

// ---- a fresh database ----------------------------------------------------------------------------

TEST_F(OrderDatabaseUpgradeTest, BaseTablesUpgradedFromNothingHoldTheSchemaOfRecord) {
    {
        CDBAccess db;
        ASSERT_TRUE(CreateBaseOrderTables(db));
        EXPECT_FALSE(CreateBaseOrderTables(db)) << "the tables are there already";
    }
    {
        SqliteFile file(SiteFile());
        std::vector<std::string> baseTables;
        for (const auto& [table, columns] : SchemaAt(0)) {
            baseTables.push_back(table);
            EXPECT_EQ(file.Rows("SELECT count(*) FROM pragma_table_info('" + table + "')").front(),
                      std::to_string(columns.size()))
                << table;
        }
        EXPECT_EQ(file.Tables(), baseTables) << "no version table, no product tables yet";
    }
    {
        CDBAccess db;
        long added = std::count_if(GetOrderSchemaColumns().begin(), GetOrderSchemaColumns().end(),
                                   [](const OrderSchemaColumn& column) { return column.level > 0; });
        EXPECT_EQ(FindMissingOrderColumns(db, 1, kOrderDatabaseLevel).GetSize(), added)
            << "every added column is missing, and only those";
        EXPECT_EQ(FindMissingOrderColumns(db, 0, 0).GetSize(), 0);
    }

    UpgradeOrderDatabase();

    ExpectSchemaOfRecord(SiteFile());
    EXPECT_EQ(StoredLevel(), kOrderDatabaseLevel);
    EXPECT_EQ(Missing().GetSize(), 0);
    EXPECT_EQ(pauses, std::vector<DWORD>{2000});
    EXPECT_TRUE(boxes.Shown().empty());
    SqliteFile file(SiteFile());
    // The code itself is pinned: the main program reads this row.
    EXPECT_EQ(file.Rows("SELECT ZVProduct, ZVVersion FROM ZV_PROD_VER"), std::vector<std::string>{"FNKD|28"});
    EXPECT_EQ(file.Rows("SELECT sInvoiceID, sProductID FROM TCompany"),
              std::vector<std::string>{"00000001|SKU000001"});
}

// ---- databases left at older levels ----------------------------------------------------------------

TEST_F(OrderDatabaseUpgradeTest, DatabasesLeftAtOlderLevelsRunOnlyTheLevelsAboveThem) {
    struct Case {
        const char* what;
        int level;
        bool companyRow;
        std::vector<std::string> edits; // what the user changed while the database was at that level
        std::vector<std::pair<std::string, std::string>> checks;
    };
    const std::vector<Case> cases{
        {"level 12, a company row",
         12,
         true,
         {},
         {{"SELECT dTotalPaid FROM TOrder WHERE nOrderSeq = 1", "10.5"},
          {"SELECT dTotalPaid FROM TOrder WHERE nOrderSeq = 2", "0.0"},
          {"SELECT dTotalPaid FROM TOrder WHERE nOrderSeq = 3", "0.0"},
          {"SELECT dOriginalGrandTotal FROM TOrder WHERE nOrderSeq = 2", "20.0"},
          {"SELECT group_concat(sTransID) FROM TOrderLine WHERE nOrderSeq = 1", "T1,T1"},
          {"SELECT sTransID FROM TOrderLine WHERE nOrderLineSeq = 21", "T2"},
          {"SELECT sSalesName FROM TOrder WHERE nOrderSeq = 2", "Amazon"},
          {"SELECT nStockPackSize || ',' || nSellPackSize || ',' || nReorderDays FROM TProductMain", "1,1,0"},
          {"SELECT count(*) FROM TOrder WHERE bEmailSent = 0", "3"},
          {"SELECT sInvoiceID || '|' || sProductID || '|' || sCompany FROM TCompany",
           "00000001|SKU000001|Shop"},
          {"SELECT count(*) FROM TCompany", "1"}}},
        {"level 22, a company row, data changed since the older levels",
         22,
         true,
         {"UPDATE TOrder SET dTotalPaid = 3.5, dOriginalGrandTotal = 99, sSalesName = 'Mine' WHERE nOrderSeq "
          "= 2",
          "UPDATE TProductMain SET nSellPackSize = 6, nStockPackSize = 12",
          "UPDATE TOrderLine SET sTransID = 'kept'"},
         {{"SELECT dTotalPaid || ',' || dOriginalGrandTotal || ',' || sSalesName FROM TOrder WHERE nOrderSeq "
           "= 2",
           "3.5,99.0,Mine"},
          {"SELECT nSellPackSize || ',' || nStockPackSize FROM TProductMain", "6,12"},
          {"SELECT count(*) FROM TOrderLine WHERE sTransID = 'kept'", "3"},
          {"SELECT sInvoiceID || '|' || sProductID FROM TCompany", "00000001|SKU000001"}}},
        {"level 22, no company row",
         22,
         false,
         {},
         {{"SELECT sInvoiceID || '|' || sProductID || '|' || ifnull(sCompany, '<null>') FROM TCompany",
           "00000001|SKU000001|<null>"},
          {"SELECT count(*) FROM TCompany", "1"}}},
        {"level 24, orders and a company row",
         24,
         true,
         {"INSERT INTO TConnect (nID, nConnectID, sConnect) VALUES (1, 1, 'kept')"},
         {{"SELECT count(*) FROM TOrderStepsWaiting", "0"},
          {"SELECT count(*) FROM TOrder", "3"},
          {"SELECT sConnect FROM TConnect", "kept"},
          {"SELECT count(*) FROM sqlite_master WHERE name = 'IX_TOrderStepsWaiting_nOrderSeq'", "1"}}},
        {"level 26, orders",
         26,
         true,
         {},
         {{"SELECT count(*) FROM TMovedOrders", "0"},
          {"SELECT count(*) FROM TOrder", "3"},
          {"SELECT count(*) FROM sqlite_master WHERE name = 'IX_TMovedOrders_sMove'", "1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReplaceSiteFile();
        pauses.clear();
        MakeDatabaseAtLevel(c.level);
        AddOrders(c.level, c.companyRow);
        Run(c.edits);
        ASSERT_EQ(StoredLevel(), c.level);

        UpgradeOrderDatabase();

        EXPECT_EQ(StoredLevel(), kOrderDatabaseLevel);
        EXPECT_EQ(Missing().GetSize(), 0);
        EXPECT_EQ(pauses, std::vector<DWORD>{2000});
        SqliteFile file(SiteFile());
        for (const auto& [query, value] : c.checks)
            EXPECT_EQ(file.Value(query), value) << query;
        EXPECT_EQ(file.Value("SELECT count(*) FROM ZV_PROD_VER"), "1");
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

// The level-23 counters belong to the database once set: a level set back by hand (the repair
// window can) fills only the rows that have none, and runs every statement again without a word.
TEST_F(OrderDatabaseUpgradeTest, LevelSetBackByHandKeepsTheCountersADatabaseHas) {
    MakeDatabaseAtLevel(kOrderDatabaseLevel);
    Run({"INSERT INTO TCompany (sCompany, sInvoiceID, sProductID) VALUES ('Shop', '00000042', 'SKU000077')",
         "INSERT INTO TCompany (sCompany, sInvoiceID, sProductID) VALUES ('Second', '', NULL)"});
    for (int level : {22, 0}) {
        SCOPED_TRACE(level);
        CProductVersionTable().SetVersion(CProductVersionTable::kOrderSchemaProduct, level);
        UpgradeOrderDatabase();
        EXPECT_EQ(StoredLevel(), kOrderDatabaseLevel);
        SqliteFile file(SiteFile());
        EXPECT_EQ(file.Rows("SELECT sCompany, sInvoiceID, sProductID FROM TCompany ORDER BY ID"),
                  (std::vector<std::string>{"Shop|00000042|SKU000077", "Second|00000001|SKU000001"}));
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

// ---- a database at the current level or above ---------------------------------------------------

TEST_F(OrderDatabaseUpgradeTest, ADatabaseAtTheLevelOrAboveIsLeftExactlyAsItWas) {
    struct Case {
        const char* what;
        std::vector<std::string> versionRows; // ZVVersion values for the schema after the first upgrade
        bool firstUpgradeRuns;                // before the first upgrade the rows are already there
    };
    const std::vector<Case> cases{
        {"upgraded once already", {}, true},
        {"a newer program's level", {std::to_string(kOrderDatabaseLevel + 1)}, false},
        {"a null row beside the level", {"NULL", std::to_string(kOrderDatabaseLevel)}, false},
        {"only a null row, then upgraded", {"NULL"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReplaceSiteFile();
        MakeDatabaseAtLevel(0);
        AddOrders(0, true);
        if (!c.versionRows.empty()) {
            CProductVersionTable table;
            Run({"DELETE FROM ZV_PROD_VER"});
            for (const std::string& version : c.versionRows)
                Run({"INSERT INTO ZV_PROD_VER (ZVProduct, ZVVersion) VALUES ('" +
                     std::string(CProductVersionTable::kOrderSchemaProduct) + "', " + version + ")"});
        }
        if (c.firstUpgradeRuns) {
            UpgradeOrderDatabase();
            ASSERT_EQ(StoredLevel(), kOrderDatabaseLevel);
            ASSERT_EQ(Missing().GetSize(), 0);
            // What the user does afterwards: every data fix of the levels would undo some of it.
            Run({"UPDATE TOrder SET dTotalPaid = 1.25, dOriginalGrandTotal = 7, sSalesName = 'Mine'",
                 "UPDATE TOrderLine SET sTransID = 'kept'",
                 "INSERT INTO TProductMain (nID, sSKU, nSellPackSize, nStockPackSize, nReorderDays) "
                 "VALUES (5, 'P5', 6, 12, 9)",
                 "UPDATE TCompany SET sInvoiceID = '00000042', sProductID = 'SKU000077'"});
        }
        pauses.clear();
        auto before = SqliteFile(SiteFile()).Dump();

        UpgradeOrderDatabase();

        EXPECT_EQ(SqliteFile(SiteFile()).Dump(), before);
        EXPECT_TRUE(pauses.empty()) << "no wait when nothing ran";
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

// ---- orders coloured with a colour's key by an earlier build ---------------------------------------

// Orders hold the colour value. A number that is the key of one of the site's colours and no colour's
// value was written by an earlier build's colour step or order processor: the upgrade gives such an
// order that colour's value, once; a number that is some colour's value, or no colour's key, stays.
TEST_F(OrderDatabaseUpgradeTest, KeyColouredOrdersTakeTheirColourValueOnce) {
    // Below level 26, which mends the colours.
    MakeDatabaseAtLevel(25);
    Run({"INSERT INTO TColour (nColourSeq, nRGB, sName) VALUES (0, -1, 'None')",
         "INSERT INTO TColour (nColourSeq, nRGB, sName) VALUES (1, 255, 'Red')",
         "INSERT INTO TColour (nColourSeq, nRGB, sName) VALUES (2, 4227072, 'Green')",
         // A colour picked close to black: its value 2 is also Green's key.
         "INSERT INTO TColour (nColourSeq, nRGB, sName) VALUES (3, 2, 'Nearly black')"});
    struct Case {
        long order;
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {1, "0", "-1"},    // the key of "None"
        {2, "1", "255"},   // Red's key
        {3, "3", "2"},     // the near-black colour's key
        {4, "2", "2"},     // Green's key, but the near-black colour's value
        {5, "255", "255"}, // a value set from the order list
        {6, "4227072", "4227072"},
        {7, "7", "7"},         // no colour's key: a value picked outside the list
        {8, "-1", "-1"},       // no colour
        {9, "NULL", "<null>"}, // never set
    };
    for (const Case& c : cases)
        Run({"INSERT INTO TOrder (nOrderSeq, nColourSeq) VALUES (" + std::to_string(c.order) + ", " +
             c.before + ")"});
    auto colours = [&] {
        std::vector<std::string> rows;
        for (const Case& c : cases)
            rows.push_back(
                SqliteFile(SiteFile())
                    .Value("SELECT nColourSeq FROM TOrder WHERE nOrderSeq = " + std::to_string(c.order)));
        return rows;
    };

    UpgradeOrderDatabase();

    EXPECT_EQ(StoredLevel(), kOrderDatabaseLevel);
    std::vector<std::string> expected;
    for (const Case& c : cases)
        expected.push_back(c.after);
    EXPECT_EQ(colours(), expected);
    EXPECT_TRUE(boxes.Shown().empty());

    // Coloured afterwards with values that are also keys (from the order list, the processor): the
    // next open leaves them.
    Run({"UPDATE TOrder SET nColourSeq = 1 WHERE nOrderSeq = 1",
         "UPDATE TOrder SET nColourSeq = 0 WHERE nOrderSeq = 5"});
    expected[0] = "1";
    expected[4] = "0";
    pauses.clear();
    UpgradeOrderDatabase();
    EXPECT_EQ(colours(), expected);
    EXPECT_TRUE(pauses.empty()) << "nothing ran";
}

// ---- failures -----------------------------------------------------------------------------------

TEST_F(OrderDatabaseUpgradeTest, AFailedLevelIsReportedNotStoredAndTriedAgainNextTime) {
    struct Case {
        const char* what;
        int level;                       // the database's level before the upgrade
        std::vector<std::string> breaks; // SQLite's own statements, straight to the connection
        bool silent;
        int stopsAt; // the level that fails
        std::vector<const char*> reported;
        const char* notYetThere; // a column of a later level, not added while the upgrade is stopped
        std::vector<std::string> mends;
        std::pair<std::string, std::string> afterRetry;
    };
    const std::vector<Case> cases{
        {"a base table missing",
         0,
         {"DROP TABLE TCompany"},
         false,
         2,
         {"level 2", "TCompany.sFax"},
         "TOrder.sImportDate",
         {std::string(GetBaseOrderTableSql()[4])},
         {"SELECT sInvoiceID || '|' || sProductID FROM TCompany", "00000001|SKU000001"}},
        {"a reported data fix refused in an unattended run",
         12,
         {"CREATE TRIGGER refuse BEFORE UPDATE ON TOrder BEGIN SELECT RAISE(ABORT, 'refused'); END"},
         true,
         13,
         {"Unable to run the SQL <UPDATE TOrder SET dTotalPaid = dGrandTotal", "level 13"},
         "TCustomer.sCode",
         {"DROP TRIGGER refuse"},
         {"SELECT dTotalPaid FROM TOrder WHERE nOrderSeq = 1", "10.5"}},
    };
    ASSERT_STREQ(GetBaseOrderTableSql()[4].Left(21), "CREATE TABLE TCompany");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReplaceSiteFile();
        MakeDatabaseAtLevel(c.level);
        AddOrders(c.level, false);
        {
            CDBAccess db;
            for (const std::string& sql : c.breaks)
                db.GetDatabase().ExecuteSQL(sql.c_str());
        }
        CMemoryListBox list;
        g_Log.SetListBox(c.silent ? &list : nullptr);
        g_Log.SetSilent(c.silent);
        size_t boxesBefore = boxes.Shown().size();
        pauses.clear();

        UpgradeOrderDatabase();

        EXPECT_EQ(StoredLevel(), c.stopsAt - 1);
        EXPECT_EQ(pauses.size(), 1u);
        CStringArray missing = Missing();
        bool laterMissing = false;
        for (int i = 0; i < missing.GetSize(); ++i)
            laterMissing = laterMissing || missing[i] == c.notYetThere;
        EXPECT_TRUE(laterMissing) << "levels after the failed one wait for it";

        std::string reports;
        for (size_t i = boxesBefore; i < boxes.Shown().size(); ++i)
            reports += boxes.Shown()[i].caption + ": " + boxes.Shown()[i].text + "\n";
        for (const CString& line : list.Lines())
            reports += std::string(line) + "\n";
        for (const char* text : c.reported)
            EXPECT_NE(reports.find(text), std::string::npos) << text << " in\n" << reports;
        if (c.silent)
            EXPECT_EQ(boxes.Shown().size(), boxesBefore) << "an unattended run shows no box";
        else
            EXPECT_NE(reports.find("WendleHelper Error"), std::string::npos) << reports;
        g_Log.SetSilent(false);
        g_Log.SetListBox(nullptr);

        // The next start, with the cause gone, takes up the level again and goes on to the end.
        {
            CDBAccess db;
            for (const std::string& sql : c.mends)
                db.GetDatabase().ExecuteSQL(sql.c_str());
        }
        boxesBefore = boxes.Shown().size();
        UpgradeOrderDatabase();
        EXPECT_EQ(StoredLevel(), kOrderDatabaseLevel);
        EXPECT_EQ(Missing().GetSize(), 0);
        EXPECT_EQ(boxes.Shown().size(), boxesBefore);
        EXPECT_EQ(SqliteFile(SiteFile()).Value(c.afterRetry.first), c.afterRetry.second);
    }
}

// A stored level that cannot be read must not pass for level 0: every data fix would run again.
TEST_F(OrderDatabaseUpgradeTest, AnUnreadableLevelRunsNothing) {
    MakeDatabaseAtLevel(kOrderDatabaseLevel);
    AddOrders(kOrderDatabaseLevel, true);
    Run({"UPDATE TOrder SET dTotalPaid = 1.25", "UPDATE TCompany SET sInvoiceID = '00000042'"});
    {
        CDBAccess db;
        for (const char* sql :
             {"DROP TABLE ZV_PROD_VER", "CREATE TABLE gone (ZVProduct TEXT, ZVVersion INTEGER)",
              "CREATE VIEW ZV_PROD_VER AS SELECT ZVProduct, ZVVersion FROM gone", "DROP TABLE gone"})
            db.GetDatabase().ExecuteSQL(sql);
    }
    auto before = SqliteFile(SiteFile()).Dump();

    UpgradeOrderDatabase();

    EXPECT_EQ(SqliteFile(SiteFile()).Dump(), before);
    EXPECT_TRUE(pauses.empty());
    ASSERT_FALSE(boxes.Shown().empty()) << "the failed read is reported";
    EXPECT_NE(boxes.Shown().front().text.find("ZV_PROD_VER"), std::string::npos);
}

// ---- the master database -------------------------------------------------------------------------

// Where the build put the master: bin/Master beside the tests' folder of the build.
std::string BuiltMasterFile() {
    return (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" / "Master" /
            "VQ_Orders.mdb")
        .string();
}

TEST_F(OrderDatabaseUpgradeTest, ANewSiteCopiedFromTheMasterHoldsTheSchemaOfRecordAtTheLevel) {
    const std::string made = Path("made/VQ_Orders.mdb");
    ASSERT_TRUE(MakeMasterOrderDatabase(made.c_str()));
    EXPECT_STREQ(CDBAccess::BuildDefaultConnect(), "ODBC;DSN=ZV_MyShop30")
        << "the current site stays current";
    EXPECT_FALSE(DataSourceExists("ZV_Master30")) << "the master's own data source is gone";
    EXPECT_TRUE(pauses.empty()) << "making the master does not wait";
    EXPECT_FALSE(MakeMasterOrderDatabase(made.c_str())) << "an existing file is not made over";
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].text.find("exists already"), std::string::npos);

    struct Case {
        const char* what;
        std::string master;
    };
    const std::vector<Case> cases{{"made here", made}, {"made by the build", BuiltMasterFile()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(fs::exists(c.master)) << c.master;
        EXPECT_TRUE(IsSelfContained(c.master)) << "one file, no write-ahead journal";
        SqliteFile master(c.master);
        EXPECT_EQ(master.Value("SELECT count(*) FROM TOrder"), "0");
        // With the named highlight colours, so that colour actions have colours to set.
        EXPECT_EQ(master.Value("SELECT group_concat(nColourSeq || ':' || nRGB || ':' || sName, ' ') FROM "
                               "(SELECT * FROM TColour ORDER BY nColourSeq)"),
                  "0:-1:None 1:65280:Light green 2:52479:Butterscotch 3:65535:Yellow 4:16777215:White "
                  "5:16776960:Cyan 6:16750199:Violet 7:16751052:Purple 8:12632256:Grey");

        // A new site starts as a copy of the master.
        ReplaceSiteFile(c.master);
        ExpectSchemaOfRecord(SiteFile());
        EXPECT_EQ(StoredLevel(), kOrderDatabaseLevel);
        pauses.clear();
        auto before = SqliteFile(SiteFile()).Dump();
        UpgradeOrderDatabase();
        EXPECT_TRUE(pauses.empty()) << "the copy needs no upgrade";
        EXPECT_EQ(SqliteFile(SiteFile()).Dump(), before);
        Run({"INSERT INTO TOrder (nOrderSeq, sSalesSource, sCourier, nConnectID, bEmailSent) "
             "VALUES (1, 'eBay', 'Royal Mail', 2, True)"});
        EXPECT_EQ(SqliteFile(SiteFile()).Value("SELECT ID || '|' || bEmailSent FROM TOrder"), "1|1");
    }
    EXPECT_EQ(boxes.Shown().size(), 1u);
}

} // namespace
