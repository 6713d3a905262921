/*
 * Exercises CProductVersionTable, which keeps a version number per product in the table
 * ZV_PROD_VER of the current site's database. The fixture makes a site current before each test,
 * and the tests then go through GetVersion and SetVersion, while separate CDBAccess objects count
 * rows or plant awkward ones behind the table's back. Message boxes are captured, so that a test
 * can also check that nothing was shown.
 */
#include "Common/Database/ProductVersionTable.h"

#include "Common/Database/DBAccess.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Sites/Sites.h"
#include "support/Sandbox.h"
#include "support/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// The base SetUp runs first and the base TearDown last, so the site is made and released while the
// sandbox exists. If the DSN step fails, the test body is skipped and current stays empty, which
// reset accepts.
class ProductVersionTableTest : public vqtest::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        SetStorefrontVersion(30, true);
        g_Log.SetSilent(false);
        vqtest::WriteWholeFile(ProgramFolder() + "/websites/My Shop/VQ_Orders.mdb", "");
        site = MakeSiteSession("My Shop");
        ASSERT_TRUE(site.EnsureSiteDSN());
        current.emplace(site);
    }
    void TearDown() override {
        current.reset();
        SandboxTest::TearDown();
    }
    CSiteSession site;
    // Optional so that the scope can start in SetUp, once site is filled, and end in TearDown
    // before the sandbox goes.
    std::optional<CSiteSession::ScopedCurrent> current;

    // Counts in the table itself, since GetVersion returns one number and would not reveal
    // duplicate rows.
    long Rows(const char* product) {
        CDBAccess db;
        CString sql;
        sql.Format("SELECT COUNT(*) FROM ZV_PROD_VER WHERE ZVProduct = '%s'", product);
        return db.QueryLong(sql);
    }

    vqtest::ScriptedMessageBoxes boxes;
};

TEST_F(ProductVersionTableTest, AFreshDatabaseGetsTheTableAndOneRowPerProduct) {
    {
        CDBAccess db;
        CString value;
        EXPECT_FALSE(db.QueryValue("SELECT COUNT(*) FROM ZV_PROD_VER", value, true)) << "no table yet";
    }
    CProductVersionTable table;
    EXPECT_EQ(table.GetVersion(CProductVersionTable::kOrderSchemaProduct, 0), 0);
    // With no row stored the caller's default comes back, so 0 and then 7 from the same empty
    // table.
    EXPECT_EQ(table.GetVersion(CProductVersionTable::kOrderSchemaProduct, 7), 7);
    table.SetVersion(CProductVersionTable::kOrderSchemaProduct, 24);
    EXPECT_EQ(Rows(CProductVersionTable::kOrderSchemaProduct), 1);
    EXPECT_EQ(table.GetVersion(CProductVersionTable::kOrderSchemaProduct, 0), 24);
    // Writing the same level again must not add a second row.
    table.SetVersion(CProductVersionTable::kOrderSchemaProduct, 24);
    EXPECT_EQ(Rows(CProductVersionTable::kOrderSchemaProduct), 1);
    table.SetVersion("OTHER", 3);
    table.SetVersion(CProductVersionTable::kOrderSchemaProduct, 25);
    EXPECT_EQ(table.GetVersion(CProductVersionTable::kOrderSchemaProduct, 0), 25);
    EXPECT_EQ(table.GetVersion("OTHER", 0), 3);
    EXPECT_EQ(Rows("OTHER"), 1);

    // A second object on a database that has the table already creates nothing and says nothing.
    CProductVersionTable again;
    EXPECT_EQ(again.GetVersion(CProductVersionTable::kOrderSchemaProduct, 0), 25);
    EXPECT_TRUE(boxes.Shown().empty());
}

// Each case plants its rows directly, reads them, then writes 24 and expects a single row. NULL
// and 24 read as 24 in either order; a null alone counts as no row and gives the default.
TEST_F(ProductVersionTableTest, NullOrRepeatedRowsNeitherHideTheLevelNorSurviveTheNextWrite) {
    struct Case {
        const char* what;
        std::vector<const char*> rows; // ZVVersion values already stored for the schema
        int readBefore;                // with the default 0
    };
    const std::vector<Case> cases{
        {"only a null row", {"NULL"}, 0},
        {"a null row before a valid one", {"NULL", "24"}, 24},
        {"a valid row before a null one", {"24", "NULL"}, 24},
        {"an old and a new level", {"3", "24"}, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Must come before the DELETE: constructing it creates the table in the fresh database.
        CProductVersionTable table;
        {
            CDBAccess db;
            ASSERT_TRUE(db.Execute("DELETE FROM ZV_PROD_VER"));
            for (const char* version : c.rows) {
                CString sql;
                // The version goes in without quotes, so that NULL arrives as an SQL null and not
                // as text.
                sql.Format("INSERT INTO ZV_PROD_VER (ZVProduct, ZVVersion) VALUES ('%s', %s)",
                           CProductVersionTable::kOrderSchemaProduct, version);
                ASSERT_TRUE(db.Execute(sql));
            }
        }
        EXPECT_EQ(table.GetVersion(CProductVersionTable::kOrderSchemaProduct, 0), c.readBefore);
        // Three of the cases already read 24 here, so a SetVersion that skipped equal levels would
        // leave their two rows and fail the count.
        table.SetVersion(CProductVersionTable::kOrderSchemaProduct, 24);
        EXPECT_EQ(table.GetVersion(CProductVersionTable::kOrderSchemaProduct, 0), 24);
        EXPECT_EQ(Rows(CProductVersionTable::kOrderSchemaProduct), 1);
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(ProductVersionTableTest, AFailedWriteKeepsTheVersionThatWasThere) {
    CProductVersionTable table;
    // Stored before the trigger exists, as this write needs an insert too.
    table.SetVersion(CProductVersionTable::kOrderSchemaProduct, 12);
    CDBAccess db;
    // The database refuses every new row: the old one must not be gone afterwards. (SQLite's own
    // statement, with a ';' inside, straight to the connection.)
    db.GetDatabase().ExecuteSQL("CREATE TRIGGER refuse BEFORE INSERT ON ZV_PROD_VER "
                                "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    table.SetVersion(CProductVersionTable::kOrderSchemaProduct, 24);
    // Still 12 means that the old row outlives a refused insert. ABORT undoes only the failing
    // statement, so a delete done before it would stand unless it was rolled back.
    EXPECT_EQ(table.GetVersion(CProductVersionTable::kOrderSchemaProduct, 0), 12);
    EXPECT_EQ(Rows(CProductVersionTable::kOrderSchemaProduct), 1);
    EXPECT_TRUE(boxes.Shown().empty()) << "a failed write is not reported";

    ASSERT_TRUE(db.Execute("DROP TRIGGER refuse"));
    // Inserts work again once the trigger is gone. The quote in the name would end an SQL string
    // early if it were pasted in unescaped.
    table.SetVersion("O'Brien", 2);
    EXPECT_EQ(table.GetVersion("O'Brien", 0), 2);
    EXPECT_EQ(table.GetVersion(CProductVersionTable::kOrderSchemaProduct, 0), 12);
}

} // namespace
