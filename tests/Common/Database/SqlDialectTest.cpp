#include "Common/Database/SqlDialect.h"

#include "Common/Database/DBAccess.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Sites/Sites.h"
#include "Platform/Db/OdbcInstaller.h"
#include "support/Sandbox.h"
#include "support/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class SqlDialectTest : public vqtest::SandboxTest {
protected:
    void TearDown() override {
        SetSqlServerDialect(false);
        SandboxTest::TearDown();
    }
};

TEST_F(SqlDialectTest, TheFlagChoosesTheTextsThatDifferBetweenTheEngines) {
    EXPECT_TRUE(IsAccessDialect()) << "Access until the storefront import says otherwise";
    struct Case {
        bool sqlServer;
        const char* versionTable;
        const char* addColumn;
    };
    const std::vector<Case> cases{
        {true, "CREATE TABLE %s (ZVProduct nvarchar(10), ZVVersion smallint)", "Add "},
        {false, "CREATE TABLE %s (ZVProduct char(10), ZVVersion short)", "Add Column "},
    };
    for (const Case& c : cases) {
        SetSqlServerDialect(c.sqlServer);
        EXPECT_EQ(IsAccessDialect(), !c.sqlServer);
        EXPECT_STREQ(GetVersionTableCreateSql(), c.versionTable);
        EXPECT_STREQ(GetAddColumnWords(), c.addColumn);
    }
}

TEST(SqlDialectRewrite, OnlyTheBareWordsTrueAndFalseBecomeNumbers) {
    struct Case {
        const char* sql;
        const char* sqlServer;
    };
    const std::vector<Case> cases{
        {"SELECT x FROM t WHERE b = True AND c = false", "SELECT x FROM t WHERE b =  1 AND c =  0"},
        {"UPDATE t SET a=TRUE, b=FALSE, c=true, d=False", "UPDATE t SET a= 1, b= 0, c= 1, d= 0"},
        {"SELECT x FROM t WHERE (b=True)", "SELECT x FROM t WHERE (b= 1)"},
        // Stored texts and names stay as they are written.
        {"INSERT INTO t (s) VALUES ('Trueman')", "INSERT INTO t (s) VALUES ('Trueman')"},
        {"INSERT INTO t (s, b) VALUES ('True', True)", "INSERT INTO t (s, b) VALUES ('True',  1)"},
        {"SELECT [True], \"False\" FROM t", "SELECT [True], \"False\" FROM t"},
        {"SELECT TrueColour, bFalse, True_1 FROM t", "SELECT TrueColour, bFalse, True_1 FROM t"},
        {"SELECT t.True, True.x FROM t", "SELECT t.True, True.x FROM t"},
        {"SELECT a FROM t -- where True\n", "SELECT a FROM t -- where True\n"},
        {"SELECT 'it''s true' FROM t WHERE b = true", "SELECT 'it''s true' FROM t WHERE b =  1"},
        // Other mixtures of capitals are not the words.
        {"SELECT x FROM t WHERE b = tRUE OR c = fAlSe", "SELECT x FROM t WHERE b = tRUE OR c = fAlSe"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(ConvertBooleansForSqlServer(c.sql), c.sqlServer) << c.sql;
}

// The storefront import may set the flag for a storefront on SQL Server; the site's own database is
// never rewritten because of it.
TEST_F(SqlDialectTest, TheSitesOwnDatabaseKeepsItsStatementsWhateverTheFlagSays) {
    SetStorefrontVersion(30, true);
    std::string file = ProgramFolder() + "/websites/My Shop/VQ_Orders.mdb";
    vqtest::WriteWholeFile(file, "");
    CSiteSession site = MakeSiteSession("My Shop");
    ASSERT_TRUE(site.EnsureSiteDSN());
    CSiteSession::ScopedCurrent current(site);
    vqtest::ScriptedMessageBoxes boxes;

    SetSqlServerDialect(true);
    CDBAccess db;
    ASSERT_TRUE(db.IsOpen());
    EXPECT_FALSE(IsSqlServerConnection(db.GetDatabase()));
    ASSERT_TRUE(db.Execute("CREATE TABLE TCustomer (sName TEXT(50), bTrade YESNO)"));
    ASSERT_TRUE(db.Execute("INSERT INTO TCustomer (sName, bTrade) VALUES ('Trueman', True)"));
    ASSERT_TRUE(db.Execute("INSERT INTO TCustomer (sName, bTrade) VALUES ('Falsetto True', False)"));
    EXPECT_STREQ(QueryValueText(db, "SELECT sName FROM TCustomer WHERE bTrade = True"), "Trueman");
    EXPECT_STREQ(QueryValueText(db, "SELECT sName FROM TCustomer WHERE bTrade = False"), "Falsetto True");
    EXPECT_TRUE(boxes.Shown().empty());
}

} // namespace
