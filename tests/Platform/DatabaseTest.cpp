/*
 * Exercises the database layer against a real SQLite file reached through ODBC: opening and
 * closing, error records, connection settings, transactions, statement rewriting and writers in
 * several processes. Most tests open the site file under the data source name ZV_MyShop30, change
 * it through one CDatabase and look at the result through QueryText. Where visibility matters, a
 * second connection does the looking, since a connection sees its own uncommitted rows. The store
 * failure test needs no database and feeds CDBException with written records.
 */
#include "Platform/Db/Database.h"
#include "Platform/Db/DBException.h"
#include "Platform/Db/OdbcInstaller.h"
#include "Platform/Db/Recordset.h"

#include "SiteDataSource.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Adds nothing to its base, from which m_file, the path of the site file, comes. The class gives
// these tests a suite name of their own.
class DatabaseTest : public SiteDataSourceTest {};

TEST_F(DatabaseTest, EveryConnectStringFormReachesTheSiteFile) {
    // Each row sets exactly one of the two strings, and the loop picks OpenEx or Open by which one
    // is there.
    struct Case {
        const char* connect; // for OpenEx; nullptr: Open with the dsn below
        const char* dsn;
    };
    const std::vector<Case> cases{
        {"ODBC;DSN=ZV_MyShop30", nullptr},
        {"DSN=ZV_MyShop30", nullptr},
        {"odbc;DSN=ZV_MyShop30;UID=admin;PWD=secret;", nullptr},
        {nullptr, "ZV_MyShop30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.connect ? c.connect : c.dsn);
        CDatabase db;
        if (c.connect)
            EXPECT_TRUE(db.OpenEx(c.connect, CDatabase::noOdbcDialog));
        else
            EXPECT_TRUE(db.Open(c.dsn, FALSE, FALSE, "ODBC;", TRUE));
        ASSERT_TRUE(db.IsOpen());
        EXPECT_TRUE(db.IsSQLite());
        EXPECT_EQ(db.GetDatabaseName(), m_file.c_str());
        // The kept connect string starts with "ODBC;" in capitals, whether the caller wrote it so,
        // in small letters or not at all.
        EXPECT_EQ(db.GetConnect().Left(5), "ODBC;");
        EXPECT_GE(db.GetConnect().Find("DSN=ZV_MyShop30"), 0);
        db.Close();
        EXPECT_FALSE(db.IsOpen());
    }
}

TEST_F(DatabaseTest, OpenWithoutTheOdbcPrefixFailsWithoutConnecting) {
    CDatabase db;
    // Open insists on the prefix and reports its lack by returning FALSE, not by an exception.
    // OpenEx, in the test above, takes the same string without it.
    EXPECT_FALSE(db.Open(nullptr, FALSE, FALSE, "DSN=ZV_MyShop30"));
    EXPECT_FALSE(db.IsOpen());
}

TEST_F(DatabaseTest, FailuresCarryTheDriversDiagnosticsInMfcLayout) {
    CDatabase db;
    try {
        db.OpenEx("ODBC;DSN=ZV_NoSuchSite30");
        FAIL() << "opened a missing data source";
    } catch (const CDBException& e) {
        EXPECT_EQ(e.m_nRetCode, SQL_ERROR);
        // Each record is one line with state, native code and origin, closed by a line end. The
        // message goes to m_strError without these parts.
        EXPECT_EQ(e.m_strStateNativeOrigin, "State:IM002,Native:0,Origin:[unixODBC][Driver Manager]\n");
        EXPECT_EQ(e.m_strError, "Data source name not found and no default driver specified\n");
    }
    EXPECT_FALSE(db.IsOpen());

    // The same object is used again, so a failed open must leave it fit for another try.
    db.OpenEx("ODBC;DSN=ZV_MyShop30");
    try {
        db.ExecuteSQL("SELECT nOrderSeq FROM TMissing");
        FAIL() << "a missing table went unnoticed";
    } catch (const CDBException& e) {
        EXPECT_EQ(e.m_nRetCode, SQL_ERROR);
        EXPECT_EQ(e.m_strStateNativeOrigin, "State:HY000,Native:1,Origin:[SQLite]\n");
        EXPECT_EQ(e.m_strError, "no such table: TMissing (1)\n");
        // Ten bytes hold nine characters and the terminator, so the message is cut to "no such t"
        // and the call still returns TRUE.
        char text[10];
        EXPECT_TRUE(e.GetErrorMessage(text, sizeof text));
        EXPECT_STREQ(text, "no such t");
    }
    // A failed statement does not cost the connection.
    EXPECT_TRUE(db.IsOpen());
}

// A failure of the database itself (read-only, locked, full, its disk) is told apart from one of
// the statement or its values, by SQLite's primary code in any of the records.
TEST(DBExceptionTest, StoreFailuresAreToldBySqlitesCode) {
    struct Case {
        const char* records;
        bool store;
    };
    // Native 261 is 256 + 5, so its low byte is the 5 of the second row. The row with two records
    // has its store failure in the second one, so looking at the first alone would miss it. No
    // records at all count as no store failure.
    const Case cases[] = {
        {"State:HY000,Native:8,Origin:[SQLite]\n", true},
        {"State:HY000,Native:5,Origin:[SQLite]\n", true},
        {"State:HY000,Native:6,Origin:[SQLite]\n", true},
        {"State:HY000,Native:13,Origin:[SQLite]\n", true},
        {"State:HY000,Native:10,Origin:[SQLite]\n", true},
        {"State:HY000,Native:14,Origin:[SQLite]\n", true},
        // An extended code keeps its primary code in the low byte (SQLITE_BUSY_RECOVERY).
        {"State:HY000,Native:261,Origin:[SQLite]\n", true},
        // "cannot rollback - no transaction is active", a constraint, a syntax error.
        {"State:HY000,Native:1,Origin:[SQLite]\n", false},
        {"State:23000,Native:19,Origin:[SQLite]\n", false},
        {"State:42000,Native:1,Origin:[SQLite]\n", false},
        // Another driver's numbers mean other things.
        {"State:42000,Native:8,Origin:[FreeTDS][SQL Server]\n", false},
        {"State:HY000,Native:1,Origin:[SQLite]\nState:HY000,Native:13,Origin:[SQLite]\n", true},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CDBException(SQL_ERROR, "x", c.records).IsStoreFailure(), c.store) << c.records;
    }
}

TEST_F(DatabaseTest, SqliteConnectionsGetTheJournalSyncAndWaitSettingsUnlessTheCallerNamesThem) {
    struct Case {
        std::string connect;
        const char* journal;
        const char* sync;
    };
    // The second row names driver and file instead of a data source and must get the same
    // defaults. The third sets both values itself and must keep them. The journal mode WAL is
    // stored in the SQLite file, so the third row also has to switch it back from what the earlier
    // rows left behind.
    const std::vector<Case> cases{
        {"ODBC;DSN=ZV_MyShop30", "wal", "1"},
        {"ODBC;DRIVER=SQLite3;Database=" + m_file, "wal", "1"},
        {"ODBC;DSN=ZV_MyShop30;JournalMode=DELETE;SyncPragma=FULL", "delete", "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.connect);
        CDatabase db;
        db.OpenEx(c.connect.c_str());
        EXPECT_EQ(QueryText(db, "PRAGMA journal_mode"), c.journal);
        EXPECT_EQ(QueryText(db, "PRAGMA synchronous"), c.sync);
    }
    CDatabase db;
    db.OpenEx("ODBC;DSN=ZV_MyShop30");
    // The default wait can be seen in the connect string that the object keeps.
    EXPECT_GE(db.GetConnect().Find("Timeout=15000"), 0);
}

TEST_F(DatabaseTest, TransactionsCommitOrLeaveNoTrace) {
    // This connection stays outside the transactions under test, so it sees what has been
    // committed and nothing else.
    CDatabase setup;
    setup.OpenEx("ODBC;DSN=ZV_MyShop30");
    setup.ExecuteSQL("CREATE TABLE TOrder (nOrderSeq LONG, sSalesNum TEXT(50))");

    struct Case {
        bool commit;
        const char* expectedCount;
    };
    for (const Case& c : std::vector<Case>{{false, "0"}, {true, "2"}}) {
        SCOPED_TRACE(c.commit ? "commit" : "rollback");
        // The second pass would otherwise find row 3 of the first one and count three rows instead
        // of two.
        setup.ExecuteSQL("DELETE FROM TOrder");
        CDatabase db;
        db.OpenEx("ODBC;DSN=ZV_MyShop30");
        ASSERT_TRUE(db.CanTransact());
        ASSERT_TRUE(db.BeginTrans());
        // The refused call must also leave the running transaction alone: the two inserts after it
        // still have to end together.
        EXPECT_FALSE(db.BeginTrans()) << "a second transaction cannot start inside the first";
        db.ExecuteSQL("INSERT INTO TOrder (nOrderSeq, sSalesNum) VALUES (1, 'A')");
        db.ExecuteSQL("INSERT INTO TOrder (nOrderSeq, sSalesNum) VALUES (2, 'B')");
        EXPECT_EQ(QueryText(setup, "SELECT COUNT(*) FROM TOrder"), "0") << "visible before the end";
        EXPECT_TRUE(c.commit ? db.CommitTrans() : db.Rollback());
        EXPECT_EQ(QueryText(setup, "SELECT COUNT(*) FROM TOrder"), c.expectedCount);
        // Back in autocommit: the next statement stands on its own.
        db.ExecuteSQL("INSERT INTO TOrder (nOrderSeq, sSalesNum) VALUES (3, 'C')");
        EXPECT_EQ(QueryText(setup, "SELECT COUNT(*) FROM TOrder WHERE nOrderSeq = 3"), "1");
    }
}

TEST_F(DatabaseTest, AWriteTransactionHoldsTheWriteLockFromItsStart) {
    CDatabase setup;
    setup.OpenEx("ODBC;DSN=ZV_MyShop30");
    setup.ExecuteSQL("CREATE TABLE TOrder (nOrderSeq LONG)");
    for (bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "commit" : "rollback");
        setup.ExecuteSQL("DELETE FROM TOrder");
        CDatabase db;
        db.OpenEx("ODBC;DSN=ZV_MyShop30");
        // BeginWriteTrans takes the lock at once, whereas a plain SQLite transaction takes it with
        // its first write. A caller that reads first and then writes therefore cannot be overtaken
        // between the two.
        ASSERT_TRUE(db.BeginWriteTrans());
        EXPECT_TRUE(db.IsTransactionPending());
        EXPECT_FALSE(db.BeginWriteTrans());
        EXPECT_FALSE(db.BeginTrans());
        // Before any write of its own, another connection can already not write.
        CDatabase other;
        // The short time-out lets the blocked insert fail after 100 ms instead of the default
        // 15000.
        other.OpenEx("ODBC;DSN=ZV_MyShop30;Timeout=100");
        EXPECT_THROW(other.ExecuteSQL("INSERT INTO TOrder (nOrderSeq) VALUES (9)"), CDBException);
        EXPECT_EQ(QueryText(other, "SELECT COUNT(*) FROM TOrder"), "0") << "readers go on";
        db.ExecuteSQL("INSERT INTO TOrder (nOrderSeq) VALUES (1)");
        EXPECT_TRUE(commit ? db.CommitTrans() : db.Rollback());
        EXPECT_FALSE(db.IsTransactionPending());
        // A commit leaves one row, as the insert of row 9 was refused. The same insert succeeds
        // next, which shows that the end of the transaction has freed the lock.
        EXPECT_EQ(QueryText(setup, "SELECT COUNT(*) FROM TOrder"), commit ? "1" : "0");
        other.ExecuteSQL("INSERT INTO TOrder (nOrderSeq) VALUES (9)");
        db.ExecuteSQL("INSERT INTO TOrder (nOrderSeq) VALUES (3)");
        EXPECT_EQ(QueryText(setup, "SELECT COUNT(*) FROM TOrder WHERE nOrderSeq = 3"), "1")
            << "autocommit again";
    }
    CDatabase db;
    db.OpenEx("ODBC;DSN=ZV_MyShop30");
    ASSERT_TRUE(db.BeginWriteTrans());
    db.ExecuteSQL("INSERT INTO TOrder (nOrderSeq) VALUES (5)");
    // Close is called with neither commit nor rollback, and must not let the insert through.
    db.Close();
    EXPECT_EQ(QueryText(setup, "SELECT COUNT(*) FROM TOrder WHERE nOrderSeq = 5"), "0")
        << "closing rolls back";
}

TEST_F(DatabaseTest, ClosingWithAPendingTransactionRollsItBack) {
    CDatabase db;
    db.OpenEx("ODBC;DSN=ZV_MyShop30");
    // The table is created before the transaction starts, so it outlives the rollback and can be
    // counted after reopening.
    db.ExecuteSQL("CREATE TABLE TOrder (nOrderSeq LONG)");
    db.BeginTrans();
    db.ExecuteSQL("INSERT INTO TOrder (nOrderSeq) VALUES (1)");
    db.Close();
    db.OpenEx("ODBC;DSN=ZV_MyShop30");
    EXPECT_EQ(QueryText(db, "SELECT COUNT(*) FROM TOrder"), "0");
}

// A recordset over TOrder for the rewriter test.
class COrderNames : public CRecordset {
public:
    using CRecordset::CRecordset;
    CString GetDefaultSQL() override { return "[TOrder]"; }
    // The order of these calls is the order of the columns in the SELECT and INSERT texts that the
    // rewriter test compares.
    void DoFieldExchange(CFieldExchange* pFX) override {
        pFX->SetFieldType(CFieldExchange::outputColumn);
        RFX_Long(pFX, "[nOrderSeq]", m_nOrderSeq);
        RFX_Text(pFX, "[sSalesNum]", m_sSalesNum);
    }
    long m_nOrderSeq = 0;
    CString m_sSalesNum;
};

TEST_F(DatabaseTest, EveryStatementOfTheConnectionPassesThroughItsRewriter) {
    CDatabase db;
    db.OpenEx("ODBC;DSN=ZV_MyShop30");
    // The default rewrite on SQLite takes Access statements.
    db.ExecuteSQL("CREATE TABLE TOrder (nOrderSeq LONG PRIMARY KEY, sSalesNum TEXT(50))");
    db.ExecuteSQL("INSERT INTO TOrder (nOrderSeq, sSalesNum) VALUES (1, 'A')");
    // "DELETE *" is Access syntax that SQLite itself refuses, so this passes only if the default
    // rewrite took place.
    db.ExecuteSQL("DELETE * FROM TOrder");

    std::vector<std::string> seen;
    // Notes the statement before changing it: seen holds TOrderAlias while the database gets
    // TOrder. As no table TOrderAlias exists, the insert below works only if the returned text is
    // what runs.
    db.SetStatementRewriter([&](const CString& sql) {
        seen.push_back(sql.GetString());
        CString rewritten = sql;
        rewritten.Replace("TOrderAlias", "TOrder");
        return rewritten;
    });
    db.ExecuteSQL("INSERT INTO TOrderAlias (nOrderSeq, sSalesNum) VALUES (1, 'A')");
    COrderNames rs(&db);
    rs.Open();
    rs.AddNew();
    rs.m_nOrderSeq = 2;
    rs.m_sSalesNum = "B";
    rs.Update();
    // Adding a record does not move the current one, which is still row 1. Edit and Delete
    // therefore act on row 1, and row 2 with "B" is what remains at the end.
    rs.Edit();
    rs.m_sSalesNum = "A2";
    rs.Update();
    rs.Delete();

    // Searching backwards from position 0 can match at the very start only, so this is a test for
    // a prefix.
    auto saw = [&](const char* start) {
        for (const std::string& sql : seen)
            if (sql.rfind(start, 0) == 0)
                return true;
        return false;
    };
    // The recordset asks for the key column a second time at the end of its SELECT. Its UPDATE
    // sets just the changed column and finds the row by the key.
    for (const char* start :
         {"INSERT INTO TOrderAlias", "SELECT [nOrderSeq],[sSalesNum],[nOrderSeq] FROM [TOrder]",
          "INSERT INTO [TOrder] ([nOrderSeq],[sSalesNum]) VALUES (?,?)",
          "UPDATE [TOrder] SET [sSalesNum] = ? WHERE [nOrderSeq] = ?",
          "DELETE FROM [TOrder] WHERE [nOrderSeq] = ?"})
        EXPECT_TRUE(saw(start)) << start;
    EXPECT_EQ(QueryText(db, "SELECT sSalesNum FROM TOrder ORDER BY nOrderSeq"), "B");

    // A statement that has had its rewrite runs as given, also after one that failed.
    seen.clear();
    // The unknown alias reaches SQLite unchanged, hence the exception. The next call shows that
    // the bypass still works after this failure, and the empty list that neither text went through
    // the rewriter.
    EXPECT_THROW(db.ExecuteSQLAsIs("INSERT INTO TOrderAlias (nOrderSeq, sSalesNum) VALUES (3, 'C')"),
                 CDBException);
    db.ExecuteSQLAsIs("INSERT INTO TOrder (nOrderSeq, sSalesNum) VALUES (3, 'C')");
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(QueryText(db, "SELECT COUNT(*) FROM TOrder WHERE nOrderSeq = 3"), "1");
}

// Must stay at 1000 or less, because each writer has a range of 1000 keys to itself.
constexpr int kRowsPerWriter = 60;

// One program writing orders into the shared site file, half through statements, half through a
// recordset.
VQ_CHILD(SiteWriter) {
    // A failure inside the child becomes a line on stderr and exit code 1, which the parent sees
    // in the result of RunChildren.
    try {
        CDatabase db;
        db.OpenEx("ODBC;DSN=ZV_MyShop30");
        COrderNames rs(&db);
        rs.Open();
        for (int i = 0; i < kRowsPerWriter; ++i) {
            // Writer "2" uses the keys 2000 to 2059. The ranges do not meet, so a primary key
            // error would not come from two writers choosing the same number.
            long seq = std::stol(args.at(0)) * 1000 + i;
            // With 60 rows, each writer sends 30 as statements (odd i) and 30 through the
            // recordset (even i).
            if (i % 2) {
                CString sql;
                sql.Format("INSERT INTO TOrder (nOrderSeq, sSalesNum) VALUES (%ld, '%s')", seq, args.at(0));
                db.ExecuteSQL(sql);
            } else {
                rs.AddNew();
                rs.m_nOrderSeq = seq;
                rs.m_sSalesNum = args.at(0);
                rs.Update();
            }
        }
        return 0;
    } catch (const CDBException& e) {
        fprintf(stderr, "%s %s\n", e.m_strError.GetString(), e.m_strStateNativeOrigin.GetString());
        return 1;
    }
}

TEST_F(DatabaseTest, TwoProgramsWritingOneSiteFileLoseNothing) {
    CDatabase db;
    db.OpenEx("ODBC;DSN=ZV_MyShop30");
    db.ExecuteSQL("CREATE TABLE TOrder (nOrderSeq LONG PRIMARY KEY, sSalesNum TEXT(50))");
    // The table is committed and this connection closed before the writers start, so the parent
    // takes no part in their contest for the file.
    db.Close();

    // Three processes write at once. Each must wait for the lock when another holds it, as a
    // single refused insert would end its child with 1.
    ASSERT_EQ(vqtest::RunChildren({{"SiteWriter", {"1"}}, {"SiteWriter", {"2"}}, {"SiteWriter", {"3"}}}), 0);

    db.OpenEx("ODBC;DSN=ZV_MyShop30");
    for (const char* writer : {"1", "2", "3"}) {
        CString sql;
        sql.Format("SELECT COUNT(*) FROM TOrder WHERE sSalesNum = '%s'", writer);
        // Rows are counted by writer, so a shortfall names the process that lost them.
        EXPECT_EQ(QueryText(db, sql), std::to_string(kRowsPerWriter).c_str()) << "writer " << writer;
    }
}

} // namespace
