/*
 * Checks prepared statements with "?" marks against a SQLite table reached through the site's data
 * source. The tests build statements on the shared m_db, pass the values as a list of Cells, and
 * read the outcome from Execute's row count, QueryFirst or QueryRows, with Query running plain SQL
 * beside them as a cross-check. A statement keeps using m_db after it is built, so the connection
 * may be closed, reopened or given another rewriter between runs, and the statement catches up at
 * its next run.
 */
#include "Platform/Db/PreparedStatement.h"

#include "SiteDataSource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr const char* kConnect = "ODBC;DSN=ZV_MyShop30";
using Cell = CPreparedStatement::Cell;

class PreparedStatementTest : public SiteDataSourceTest {
protected:
    void SetUp() override {
        SiteDataSourceTest::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so without this check the
        // code would go on to open a data source that may not be there.
        if (HasFatalFailure())
            return;
        m_db.OpenEx(kConnect);
        // ID is the primary key, which the failed-run test needs: a second row with the same ID
        // must be refused.
        m_db.ExecuteSQL("CREATE TABLE TItem (ID LONG PRIMARY KEY, sName TEXT(255), nQty LONG, dPrice DOUBLE, "
                        "mNotes MEMO)");
    }
    CString Query(const char* sql) { return QueryText(m_db, sql); }
    CDatabase m_db;
};

// Each row is stored through one kept handle and read back exactly: a value is never SQL.
TEST_F(PreparedStatementTest, ValuesGoInAsTheyAreThroughOneHandle) {
    struct Row {
        const char* name;
        Cell quantity;
        Cell price;
    };
    // The texts hold quotes, an SQL fragment, Access delimiters, a question mark that is no
    // parameter, and letters outside ASCII. Cell() stands for NULL, unlike the empty string in the
    // fifth row. Numbers carry LL or a decimal point so that they pick the right type inside Cell.
    const std::vector<Row> rows{
        {"plain", 1LL, 2.5},
        {"O'Brien's \"best\"", 2LL, 0.1},
        {"x'); DROP TABLE TItem; --", -3LL, 1e9},
        {"#2026/05/01# & [bracket] ?", Cell(), Cell()},
        {"", 0LL, -0.25},
        {"£ 5 – ünïcode", 7LL, 3.0},
    };
    CPreparedStatement insert(&m_db, "INSERT INTO TItem (ID, sName, nQty, dPrice) VALUES (?, ?, ?, ?)");
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(insert.Execute({static_cast<long long>(i + 1), std::string(rows[i].name), rows[i].quantity,
                                  rows[i].price}),
                  1);
    CPreparedStatement name(&m_db, "SELECT sName FROM TItem WHERE ID = ?");
    CPreparedStatement quantity(&m_db, "SELECT nQty FROM TItem WHERE ID = ?");
    CPreparedStatement price(&m_db, "SELECT dPrice FROM TItem WHERE ID = ?");
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        const std::vector<Cell> id{static_cast<long long>(i + 1)};
        CString value;
        ASSERT_TRUE(name.QueryFirst(id, value));
        EXPECT_EQ(value, rows[i].name);
        ASSERT_TRUE(quantity.QueryFirst(id, value));
        // get_if gives null when the Cell holds no whole number, so the expected text is then
        // empty; a quantity of 7 is expected as "7".
        const long long* whole = std::get_if<long long>(&rows[i].quantity);
        EXPECT_EQ(value, whole ? CString(std::to_string(*whole).c_str()) : CString()) << "NULL reads empty";
        ASSERT_TRUE(price.QueryFirst(id, value));
        const double* real = std::get_if<double>(&rows[i].price);
        // Prices are compared as numbers, because 1e9 can be spelled in more than one way as text.
        if (real)
            EXPECT_DOUBLE_EQ(std::stod(value.str()), *real);
        else
            EXPECT_EQ(value, "");
    }
    // Six rows also show that the DROP TABLE text was stored as data and never run.
    EXPECT_EQ(Query("SELECT count(*) FROM TItem"), "6");
}

TEST_F(PreparedStatementTest, QueryFirstTellsNoRowAndReadsLongTextWhole) {
    const std::string memo(5000, 'm');
    CPreparedStatement insert(&m_db, "INSERT INTO TItem (ID, mNotes) VALUES (?, ?)");
    // The different ending makes a cut visible: a read that stopped early would lose "end".
    insert.Execute({1LL, memo + "end"});
    CPreparedStatement notes(&m_db, "SELECT mNotes FROM TItem WHERE ID = ?");
    // Filled beforehand, so that a value left alone can be told from one that was emptied.
    CString value = "kept";
    EXPECT_FALSE(notes.QueryFirst({2LL}, value));
    EXPECT_EQ(value, "kept") << "no row leaves the value";
    ASSERT_TRUE(notes.QueryFirst({1LL}, value));
    EXPECT_EQ(value.str(), memo + "end");
}

// Every row with every field: whole numbers as digits, NULL as empty text, long text whole.
TEST_F(PreparedStatementTest, QueryRowsGivesEveryRowAndField) {
    const std::string memo(3000, 'n');
    CPreparedStatement insert(&m_db, "INSERT INTO TItem (ID, sName, nQty, mNotes) VALUES (?, ?, ?, ?)");
    insert.Execute({1LL, std::string("O'Brien"), 2LL, memo});
    insert.Execute({2LL, std::string("Kim"), Cell(), std::string("x")});
    insert.Execute({3LL, std::string("other"), 5LL, std::string("y")});
    CPreparedStatement rows(&m_db, "SELECT ID, sName, nQty, mNotes FROM TItem WHERE ID < ? ORDER BY ID");
    std::vector<CStringArray> result;
    // The bound of 3 leaves rows 1 and 2, and ORDER BY fixes which of them is result[0].
    rows.QueryRows({3LL}, result);
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0][0], "1");
    EXPECT_EQ(result[0][1], "O'Brien");
    EXPECT_EQ(result[0][2], "2");
    EXPECT_EQ(result[0][3].str(), memo);
    EXPECT_EQ(result[1][2], "") << "NULL";
    // The vector still holds two rows here, so this also shows that results are replaced and not
    // appended.
    rows.QueryRows({0LL}, result);
    EXPECT_TRUE(result.empty()) << "no row empties what was there";
}

// The Access rewrite runs once, at the first run: TOP moves to the end, wildcards of a LIKE
// pattern given as a value are turned too, and each value still reaches its own mark.
TEST_F(PreparedStatementTest, TheAccessRewriteKeepsEachValueAtItsMark) {
    CPreparedStatement insert(&m_db, "INSERT INTO TItem (ID, sName, nQty) VALUES (?, ?, ?)");
    insert.Execute({1LL, std::string("apple"), 5LL});
    insert.Execute({2LL, std::string("apricot"), 9LL});
    insert.Execute({3LL, std::string("banana"), 7LL});
    CPreparedStatement top(
        &m_db, "SELECT TOP 1 sName FROM TItem WHERE nQty > ? AND sName LIKE ? ORDER BY nQty DESC");
    struct Case {
        long long above;
        const char* pattern;
        const char* expected;
    };
    // With above 0, apple (5) and apricot (9) both match "ap*" and the larger quantity wins. With
    // 6, apricot and banana (7) pass but only banana fits "*an*". With 8, apple fits "a?ple" but
    // has only 5, so no row is found and value stays empty.
    for (const Case& c : {Case{0, "ap*", "apricot"}, Case{6, "*an*", "banana"}, Case{8, "a?ple", ""}}) {
        SCOPED_TRACE(c.pattern);
        CString value;
        top.QueryFirst({c.above, std::string(c.pattern)}, value);
        EXPECT_EQ(value, c.expected);
    }
    CPreparedStatement update(&m_db, "UPDATE TItem SET nQty = nQty + ? WHERE sName LIKE ?");
    // Apple goes from 5 to 6 and apricot from 9 to 10; with banana's unchanged 7 the sum is 23.
    EXPECT_EQ(update.Execute({1LL, std::string("a*")}), 2) << "rows changed";
    EXPECT_EQ(Query("SELECT sum(nQty) FROM TItem"), "23");
}

TEST_F(PreparedStatementTest, AFailedRunThrowsAndTheNextRunWorks) {
    CPreparedStatement insert(&m_db, "INSERT INTO TItem (ID, sName) VALUES (?, ?)");
    insert.Execute({1LL, std::string("first")});
    EXPECT_THROW(insert.Execute({1LL, std::string("same key")}), CDBException);
    EXPECT_THROW(insert.Execute({2LL}), CDBException) << "too few values";
    EXPECT_THROW(insert.Execute({2LL, std::string("b"), 3LL}), CDBException) << "too many values";
    // ID 2 is still free because neither run with a wrong number of values stored anything.
    EXPECT_EQ(insert.Execute({2LL, std::string("second")}), 1);
    EXPECT_EQ(Query("SELECT count(*) FROM TItem"), "2");
    // Building the statement does not throw even though the table is missing; the error comes only
    // with the first run.
    CPreparedStatement broken(&m_db, "INSERT INTO TMissing (ID) VALUES (?)");
    EXPECT_THROW(broken.Execute({1LL}), CDBException);
}

// A handle lives across transactions and is made again for a new connection or rewriter.
TEST_F(PreparedStatementTest, ItOutlivesTransactionsAndFollowsTheConnection) {
    // Built before either transaction, so the same statement has to work after a rollback as well
    // as after a commit.
    CPreparedStatement insert(&m_db, "INSERT INTO TItem (ID, sName) VALUES (?, ?)");
    ASSERT_TRUE(m_db.BeginWriteTrans());
    insert.Execute({1LL, std::string("rolled back")});
    m_db.Rollback();
    ASSERT_TRUE(m_db.BeginWriteTrans());
    insert.Execute({2LL, std::string("kept")});
    m_db.CommitTrans();
    EXPECT_EQ(Query("SELECT group_concat(sName) FROM TItem"), "kept");

    m_db.Close();
    m_db.OpenEx(kConnect);
    insert.Execute({3LL, std::string("after reopen")});
    int rewrites = 0;
    // Returns the SQL unchanged and only counts its calls, so the count shows how often the
    // statement was prepared.
    m_db.SetStatementRewriter([&](const CString& sql) {
        ++rewrites;
        return sql;
    });
    insert.Execute({4LL, std::string("new rewriter")});
    insert.Execute({5LL, std::string("same handle")});
    EXPECT_EQ(rewrites, 1) << "prepared again once for the new rewriter";
    // IDs 2 to 5 remain; ID 1 went with the rollback.
    EXPECT_EQ(Query("SELECT count(*) FROM TItem"), "4");
}

} // namespace
