/*
 * Runs the ODBC installer functions on real files in the fixture's sandbox: data sources are
 * written, looked up, opened through CDatabase and removed, and SQLite files are compacted and
 * repaired. The installer calls answer with a bool, and the reason for a failure is fetched
 * afterwards with GetOdbcInstallerErrors, so the records have to be read before the next installer
 * call replaces them. MakeDatabase and Count name the driver and file in the connection string, so
 * the compact and repair tests need no data source.
 */
#include "Platform/Db/OdbcInstaller.h"

#include "Platform/Db/Database.h"
#include "Platform/Db/Recordset.h"

#include "support/Sandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

class OdbcInstallerTest : public vqtest::SandboxTest {
protected:
    // The count comes back as text, which is why callers compare with "50" and not 50. The table
    // name is pasted into the SQL, so it must be a plain identifier. The recordset is declared
    // after the connection it points to and is therefore destroyed first.
    CString Count(const std::string& file, const char* table) {
        CDatabase db;
        db.OpenEx(("ODBC;DRIVER=SQLite3;Database=" + file).c_str());
        CRecordset rs(&db);
        rs.Open(CRecordset::forwardOnly, CString("SELECT COUNT(*) FROM ") + table, CRecordset::readOnly);
        CString value;
        rs.GetFieldValue(short(0), value);
        return value;
    }

    // Rows count from 0, so rows = 3 stores (0, 'S0'), (1, 'S1') and (2, 'S2'). Each call needs a
    // file without a TOrder table. The repair test depends on the index being called ixSales.
    void MakeDatabase(const std::string& file, int rows) {
        CDatabase db;
        db.OpenEx(("ODBC;DRIVER=SQLite3;Database=" + file).c_str());
        db.ExecuteSQL("CREATE TABLE TOrder (nOrderSeq LONG, sSalesNum TEXT(50))");
        db.ExecuteSQL("CREATE INDEX ixSales ON TOrder (sSalesNum)");
        for (int i = 0; i < rows; ++i) {
            CString sql;
            sql.Format("INSERT INTO TOrder VALUES (%d, 'S%d')", i, i);
            db.ExecuteSQL(sql);
        }
    }
};

TEST_F(OdbcInstallerTest, ASiteDataSourceIsWrittenIntoTheUsersOwnIniAndWorks) {
    std::string file = Path("VQ_Orders.db");
    ASSERT_TRUE(CreateSQLiteDataSource("ZV_MyShop30", file.c_str(), "Database Connection for My Shop ()"));
    EXPECT_TRUE(DataSourceExists("ZV_MyShop30"));
    // The lookup ignores case but wants the whole name: the lower-case spelling is found, the name
    // short of its last digit is not.
    EXPECT_TRUE(DataSourceExists("zv_myshop30"));
    EXPECT_FALSE(DataSourceExists("ZV_MyShop3"));
    EXPECT_EQ(GetDataSourceAttribute("ZV_MyShop30", "Driver"), "SQLite3");
    EXPECT_EQ(GetDataSourceAttribute("ZV_MyShop30", "Database"), file.c_str());
    EXPECT_EQ(GetDataSourceAttribute("ZV_MyShop30", "Description"), "Database Connection for My Shop ()");
    EXPECT_EQ(GetDataSourceAttribute("ZV_MyShop30", "Missing"), "");
    // Reading the ini itself shows which file took the entry; the lookups above would pass
    // wherever it was stored.
    EXPECT_NE(vqtest::ReadWholeFile(Path("odbc/odbc.ini")).find("[ZV_MyShop30]"), std::string::npos);

    CDatabase db;
    // Neither driver nor file is given here, so the connection can only open if the entry just
    // written is resolved.
    db.OpenEx("ODBC;DSN=ZV_MyShop30");
    EXPECT_EQ(db.GetDatabaseName(), file.c_str());
    db.Close();

    // Written again, a data source points at its new file only.
    ASSERT_TRUE(CreateSQLiteDataSource("ZV_MyShop30", Path("Other.db").c_str(), "again"));
    EXPECT_EQ(GetDataSourceAttribute("ZV_MyShop30", "Database"), Path("Other.db").c_str());

    EXPECT_TRUE(RemoveUserDataSource("ZV_MyShop30"));
    EXPECT_FALSE(DataSourceExists("ZV_MyShop30"));
    EXPECT_TRUE(RemoveUserDataSource("ZV_MyShop30")) << "nothing left to remove is no failure";
    EXPECT_THROW(db.OpenEx("ODBC;DSN=ZV_MyShop30"), CDBException);
}

// The settings follow $HOME; without ODBCINI the data sources go there too, not to the home the
// password file names.
TEST_F(OdbcInstallerTest, WithoutOdbciniTheDataSourcesFollowHome) {
    vqtest::ScopedEnv env;
    env.Unset("ODBCINI");
    env.Set("HOME", Path("other home"));
    // The blank in the folder name is deliberate, so the path has to survive it both when writing
    // and when opening.
    std::filesystem::create_directories(Path("other home"));
    std::string file = Path("VQ_Orders.db");
    ASSERT_TRUE(CreateSQLiteDataSource("ZV_HomeShop30", file.c_str(), "Database Connection for Home Shop ()"));
    EXPECT_NE(vqtest::ReadWholeFile(Path("other home/.odbc.ini")).find("[ZV_HomeShop30]"), std::string::npos);
    EXPECT_TRUE(DataSourceExists("ZV_HomeShop30"));
    CDatabase db;
    db.OpenEx("ODBC;DSN=ZV_HomeShop30");
    EXPECT_EQ(db.GetDatabaseName(), file.c_str());
    db.Close();
    EXPECT_TRUE(RemoveUserDataSource("ZV_HomeShop30"));
    // Removal has to act on the same file that creation wrote to, so the ini under the changed
    // HOME is read once more.
    EXPECT_EQ(vqtest::ReadWholeFile(Path("other home/.odbc.ini")).find("[ZV_HomeShop30]"), std::string::npos);
}

TEST_F(OdbcInstallerTest, NamesThatWouldBreakTheIniAreRefusedWithAnErrorRecord) {
    // In an ini file brackets enclose a section name, "=" parts key from value and ";" starts a
    // comment; an empty name would give a section without a name.
    for (const char* name : {"", "ZV[1]", "A=B", "A;B"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(CreateSQLiteDataSource(name, Path("x.db").c_str(), ""));
        auto errors = GetOdbcInstallerErrors();
        // Still one record on the fourth pass: a failing call replaces the earlier records and
        // does not add to them. Record numbers start at 1 although the vector starts at 0.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].record, 1);
        EXPECT_EQ(errors[0].errorCode, static_cast<DWORD>(ODBC_ERROR_GENERAL_ERR));
    }
    EXPECT_TRUE(CreateSQLiteDataSource("ZV_Fine30", Path("x.db").c_str(), ""));
    EXPECT_TRUE(GetOdbcInstallerErrors().empty()) << "a success clears the records";
}

TEST_F(OdbcInstallerTest, DriversAndTheSqlServerChoice) {
    std::vector<CString> drivers = GetInstalledOdbcDrivers();
    EXPECT_NE(std::find(drivers.begin(), drivers.end(), CString("SQLite3")), drivers.end());
    // The expected driver depends on the machine: FreeTDS when it is installed, otherwise "SQL
    // Server".
    bool freeTds = std::find(drivers.begin(), drivers.end(), CString("FreeTDS")) != drivers.end();
    EXPECT_EQ(SqlServerOdbcDriver(), freeTds ? "FreeTDS" : "SQL Server");

    // Only the stored entry is checked and no connection is opened, so the server need not exist.
    // The final FALSE is what becomes Trusted_Connection "No".
    ASSERT_TRUE(CreateSqlServerDataSource("SQLDBL", "db.example.test", "master", FALSE));
    EXPECT_EQ(GetDataSourceAttribute("SQLDBL", "Driver"), SqlServerOdbcDriver());
    EXPECT_EQ(GetDataSourceAttribute("SQLDBL", "Server"), "db.example.test");
    EXPECT_EQ(GetDataSourceAttribute("SQLDBL", "Database"), "master");
    EXPECT_EQ(GetDataSourceAttribute("SQLDBL", "Trusted_Connection"), "No");
}

TEST_F(OdbcInstallerTest, CompactWritesAWorkingCopyAndNeverCreatesOrOverwrites) {
    std::string source = Path("VQ_Orders.db");
    MakeDatabase(source, 50);
    std::string target = Path("backup/VQ_Orders_20090331140502.db");
    std::filesystem::create_directories(Path("backup"));

    ASSERT_TRUE(CompactDatabaseFile(source.c_str(), target.c_str()));
    EXPECT_EQ(Count(target, "TOrder"), "50");

    struct Case {
        std::string source, target;
    };
    // The first pair fails because the target is already there from the compaction above, the
    // second because its source is missing.
    for (const Case& c : std::vector<Case>{{source, target}, {Path("missing.db"), Path("out.db")}}) {
        SCOPED_TRACE(c.source + " -> " + c.target);
        // Size 0 stands for no file. The finished backup must keep its size, and out.db gives 0
        // before and after.
        auto before = std::filesystem::exists(c.target) ? std::filesystem::file_size(c.target) : 0;
        EXPECT_FALSE(CompactDatabaseFile(c.source.c_str(), c.target.c_str()));
        EXPECT_FALSE(GetOdbcInstallerErrors().empty());
        EXPECT_EQ(std::filesystem::exists(c.target) ? std::filesystem::file_size(c.target) : 0, before);
    }
    // SQLite by default creates a missing file when it is opened, so merely opening the source
    // would leave an empty database behind.
    EXPECT_FALSE(std::filesystem::exists(Path("missing.db")));
}

TEST_F(OdbcInstallerTest, RepairMendsABrokenIndexAndReportsWhatItCannotMend) {
    std::string file = Path("VQ_Orders.db");
    MakeDatabase(file, 20);
    EXPECT_TRUE(RepairDatabaseFile(file.c_str()));
    EXPECT_TRUE(GetOdbcInstallerErrors().empty());

    // Point the index at another column behind SQLite's back: its entries no longer match the table.
    {
        // The inner block closes this connection before the repair opens the same file.
        CDatabase db;
        db.OpenEx(("ODBC;DRIVER=SQLite3;Database=" + file).c_str());
        // Without a rewriter the next statements reach SQLite just as they are written.
        db.SetStatementRewriter(nullptr);
        db.ExecuteSQL("PRAGMA writable_schema = ON");
        db.ExecuteSQL("UPDATE sqlite_master SET sql = 'CREATE INDEX ixSales ON TOrder (nOrderSeq)' "
                      "WHERE name = 'ixSales'");
    }
    EXPECT_TRUE(RepairDatabaseFile(file.c_str()));
    EXPECT_EQ(Count(file, "TOrder"), "20");

    std::string junk = Path("junk.db");
    // A run of one letter has no SQLite header, so there is no database in it to mend.
    vqtest::WriteWholeFile(junk, std::string(8192, 'J'));
    EXPECT_FALSE(RepairDatabaseFile(junk.c_str()));
    auto errors = GetOdbcInstallerErrors();
    ASSERT_FALSE(errors.empty());
    EXPECT_LE(errors.size(), 8u);
    EXPECT_EQ(errors[0].record, 1);
    EXPECT_FALSE(errors[0].message.IsEmpty());
}

} // namespace
