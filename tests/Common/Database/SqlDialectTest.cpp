/*
 * Checks that SQL is worded for the engine a connection is marked for. The two plain tests cover
 * the fixed texts and the rewriting of True and False for SQL Server. The fixture's test opens
 * several connections to one SQLite site file and marks one as SQL Server. The mark and the
 * statement rewriter belong to the connection, so changing one must leave the others alone,
 * whether they were opened before or after.
 */
#include "Common/Database/SqlDialect.h"

#include "Common/Database/DBAccess.h"
#include "Common/Database/ProductVersionTable.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Sites/Sites.h"
#include "Platform/Db/AccessSql.h"
#include "Platform/Db/OdbcInstaller.h"
#include "support/Sandbox.h"
#include "support/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

#include <optional>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Makes a site with an empty order file and keeps it current for the whole test, so that a
// CDBAccess opened with no arguments goes to that site.
class SqlDialectTest : public vqtest::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        SetStorefrontVersion(30, true);
        std::string file = ProgramFolder() + "/websites/My Shop/VQ_Orders.mdb";
        vqtest::WriteWholeFile(file, "");
        site = MakeSiteSession("My Shop");
        ASSERT_TRUE(site.EnsureSiteDSN());
        // An optional lets the scope start only once the site exists. If the assertion above stops
        // SetUp, it stays empty and TearDown's reset does nothing.
        current.emplace(site);
    }
    void TearDown() override {
        // The site stops being current before the base class takes the sandbox down.
        current.reset();
        SandboxTest::TearDown();
    }
    vqtest::ScriptedMessageBoxes boxes;
    CSiteSession site;
    std::optional<CSiteSession::ScopedCurrent> current;
};

TEST(SqlDialectTexts, EachEngineGetsItsOwnTexts) {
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
        EXPECT_STREQ(GetVersionTableCreateSql(c.sqlServer), c.versionTable);
        EXPECT_STREQ(GetAddColumnWords(c.sqlServer), c.addColumn);
    }
}

// The number comes with a space in front: "b=TRUE" becomes "b= 1", and "b = True" ends up with two
// spaces. Quoted texts, bracketed names, comments, longer words and names joined by a dot are left
// alone.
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

// A storefront kept on SQL Server is reached through a connection of its own; the site's
// connections, made before or after it, keep the SQL of the site's engine.
TEST_F(SqlDialectTest, EachConnectionSpeaksItsOwnDialect) {
    CDBAccess before;
    CDBAccess storefront;
    storefront.SetSqlServerDialect(true);
    CDBAccess after;
    ASSERT_TRUE(before.IsOpen() && storefront.IsOpen() && after.IsOpen());
    // This asks about the engine really behind the connection, while IsSqlServerDialect tells how
    // the connection has been marked. The two differ for the storefront connection here.
    EXPECT_FALSE(IsSqlServerConnection(after.GetDatabase())) << "the site's file is SQLite";
    EXPECT_TRUE(storefront.IsSqlServerDialect());

    // One query for both dialects: the marked connection only has its True turned into a number,
    // and the others must give just what RewriteAccessSql gives.
    const CString query = "SELECT sName FROM TCustomer WHERE bTrade = True";
    EXPECT_STREQ(storefront.GetDatabase().RewriteStatement(query),
                 "SELECT sName FROM TCustomer WHERE bTrade =  1");
    for (CDBAccess* site : {&before, &after}) {
        EXPECT_FALSE(site->IsSqlServerDialect());
        EXPECT_STREQ(site->GetDatabase().RewriteStatement(query), RewriteAccessSql(query));
    }

    ASSERT_TRUE(after.Execute("CREATE TABLE TCustomer (sName TEXT(50), bTrade YESNO)"));
    // Both names contain one of the two words, so a rewrite that reached into quoted texts would
    // change the stored rows and fail the comparisons below.
    ASSERT_TRUE(after.Execute("INSERT INTO TCustomer (sName, bTrade) VALUES ('Trueman', True)"));
    ASSERT_TRUE(after.Execute("INSERT INTO TCustomer (sName, bTrade) VALUES ('Falsetto True', False)"));
    EXPECT_STREQ(QueryValueText(after, query), "Trueman");
    EXPECT_STREQ(QueryValueText(before, "SELECT sName FROM TCustomer WHERE bTrade = False"), "Falsetto True");

    // The statements each connection makes of its own.
    ASSERT_TRUE(after.Execute("CREATE TABLE TValues (sText TEXT(50))"));
    struct Case {
        CDBAccess* db;
        const char* column;
        const char* alter;
    };
    // The engine's words end in a space and the statement brings another, hence two spaces before
    // the column name.
    const std::vector<Case> cases{
        {&storefront, "sOne", "ALTER TABLE TValues Add  sOne TEXT(50) "},
        {&after, "sTwo", "ALTER TABLE TValues Add Column  sTwo TEXT(50) "},
        {&before, "sThree", "ALTER TABLE TValues Add Column  sThree TEXT(50) "},
    };
    for (const Case& c : cases) {
        std::vector<std::string> seen;
        // This replaces the connection's rewriter with one that notes each statement as it was
        // before rewriting. It then applies the Access rewrite even for the storefront, whose file
        // is SQLite too and has to run the result.
        c.db->GetDatabase().SetStatementRewriter([&](const CString& sql) {
            seen.push_back(sql.GetString());
            return RewriteAccessSql(sql);
        });
        // Being given a column type, the call adds the missing column, and that ALTER statement is
        // the one looked for.
        c.db->ColumnExists("TValues", c.column, "TEXT(50)", "");
        EXPECT_NE(std::find(seen.begin(), seen.end(), c.alter), seen.end()) << c.column;
        // Setting the mark again, to the same value, is there to put the connection's own rewriter
        // back. The recording one refers to `seen`, which ends with this round.
        c.db->SetSqlServerDialect(c.db->IsSqlServerDialect());
    }
    { CProductVersionTable versions; }
    // The version table another part of the process makes: Access's column types, not SQL Server's.
    const CString created = QueryValueText(after, "SELECT sql FROM sqlite_master WHERE name = 'ZV_PROD_VER'");
    // SQLite keeps the text of the CREATE statement in sqlite_master. The column name is part of
    // the search because "char(10)" alone would also be found in "nvarchar(10)".
    EXPECT_NE(created.Find("ZVProduct char(10)"), -1) << created;

    // Marked back, a connection on SQLite has the site's rewrite again.
    storefront.SetSqlServerDialect(false);
    EXPECT_STREQ(storefront.GetDatabase().RewriteStatement(query), RewriteAccessSql(query));
    EXPECT_TRUE(boxes.Shown().empty());
}

} // namespace
