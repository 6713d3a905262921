/*
 * Runs CRecordset over a real connection, from the SELECT it builds to the rows it writes back.
 * Small recordset classes tie their members to columns in DoFieldExchange, while the fixture opens
 * the connection, creates the tables and offers helpers to add and read rows. A typical test adds
 * rows, sets filter, sort or source on a set, opens it, then moves or changes members and calls
 * Update. What was stored is then read by a separate text query or a second set, so an error in
 * the set's own copy of a row cannot hide itself. Filter, sort and bound columns must be set
 * before Open or Requery, which is when they take effect.
 */
#include "Platform/Db/Recordset.h"

#include "SiteDataSource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The fixture and a set opened without a connection both use this string, so they reach the same
// tables.
constexpr const char* kShopConnect = "ODBC;DSN=ZV_MyShop30";

// Items over a table with a one-column key.
class CItemSet : public CRecordset {
public:
    // Without a database the set has to open its own through GetDefaultConnect. The name length
    // caps the text read into m_sName, counted in bytes.
    explicit CItemSet(CDatabase* db = nullptr, int nameLength = 255)
        : CRecordset(db), m_nNameLength(nameLength) {}
    CString GetDefaultConnect() override { return kShopConnect; }
    // The source is a member rather than a fixed text so that a test can put a join, a table list
    // or a whole SELECT in its place before Open.
    CString GetDefaultSQL() override { return m_strSource; }
    // The order of these calls is the order of the columns in the SELECT, which
    // FilterAndSortShapeTheSelect compares letter by letter. Adding or moving a column means
    // changing that text and its length there.
    void DoFieldExchange(CFieldExchange* pFX) override {
        pFX->SetFieldType(CFieldExchange::outputColumn);
        RFX_Long(pFX, "[ID]", m_ID);
        RFX_Text(pFX, "[sName]", m_sName, m_nNameLength);
        RFX_Long(pFX, "[nQty]", m_nQty);
        RFX_Double(pFX, "[dPrice]", m_dPrice);
        RFX_Bool(pFX, "[bFlag]", m_bFlag);
        RFX_Int(pFX, "[nSmall]", m_nSmall);
        RFX_Date(pFX, "[dtWhen]", m_dtWhen);
    }
    int m_nNameLength;
    CString m_strSource = "[TItem]";
    long m_ID = 0;
    CString m_sName;
    long m_nQty = 0;
    double m_dPrice = 0;
    BOOL m_bFlag = FALSE;
    int m_nSmall = 0;
    COleDateTime m_dtWhen;
};

// Two or three columns, chosen by a flag that GetDefaultSQL reads.
class CVaryingSet : public CRecordset {
public:
    using CRecordset::CRecordset;
    CString GetDefaultSQL() override { return "[TItem]"; }
    void DoFieldExchange(CFieldExchange* pFX) override {
        pFX->SetFieldType(CFieldExchange::outputColumn);
        RFX_Long(pFX, "[TItem].[ID]", m_ID);
        RFX_Text(pFX, "[TItem].[sName]", m_sName);
        // The flag is read during the exchange itself, so a change to it on an open set counts
        // only once the columns are bound again, as by Requery.
        if (m_bWide)
            RFX_Long(pFX, "[nQty]", m_nQty);
    }
    bool m_bWide = false;
    long m_ID = 0;
    CString m_sName;
    // Starts at a value that the test rows do not hold, so a narrow open can be seen to leave it
    // alone.
    long m_nQty = -1;
};

// Texts keyed by two columns, or by nothing (then by the rowid); the name column bound twice.
class CPairSet : public CRecordset {
public:
    CPairSet(CDatabase* db, const char* table) : CRecordset(db), m_strTable(table) {}
    CString GetDefaultSQL() override { return m_strTable; }
    void DoFieldExchange(CFieldExchange* pFX) override {
        pFX->SetFieldType(CFieldExchange::outputColumn);
        RFX_Long(pFX, "[a]", m_a);
        RFX_Text(pFX, "[b]", m_b);
        // The tests assign only the second binding of this column. Update must therefore write the
        // changed member although its twin still holds the old text, and then bring the twin up to
        // date.
        RFX_Text(pFX, "[sVal]", m_sValShown);
        RFX_Text(pFX, "[sVal]", m_sVal);
    }
    CString m_strTable;
    long m_a = 0;
    CString m_b, m_sValShown, m_sVal;
};

// Each test gets its own connection and newly created tables; the rows are the test's own
// business.
class RecordsetTest : public SiteDataSourceTest {
protected:
    void SetUp() override {
        SiteDataSourceTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the code would go on to open a connection on a site that was not set up.
        if (HasFatalFailure())
            return;
        m_db.OpenEx(kShopConnect);
        m_db.ExecuteSQL("CREATE TABLE TItem (ID LONG PRIMARY KEY, sName TEXT(255), nQty LONG, dPrice DOUBLE, "
                        "bFlag YESNO, nSmall SHORT, dtWhen DATETIME)");
        // TPair and TLoose have the same columns and differ only in the key, so one test body can
        // run over both ways of finding a row again.
        m_db.ExecuteSQL(
            "CREATE TABLE TPair (a LONG, b TEXT(10), sVal MEMO, CONSTRAINT pk PRIMARY KEY (a, b))");
        m_db.ExecuteSQL("CREATE TABLE TLoose (a LONG, b TEXT(10), sVal MEMO)");
        m_db.ExecuteSQL("CREATE TABLE TOther (nItem LONG, sNote TEXT(50))");
    }

    // Price, flag and small number are the same for every row, and dtWhen stays NULL. The name is
    // pasted between quotes, so it must not contain an apostrophe.
    void AddItem(long id, const char* name, long qty) {
        CString sql;
        sql.Format(
            "INSERT INTO TItem (ID, sName, nQty, dPrice, bFlag, nSmall) VALUES (%ld, '%s', %ld, 1.5, 1, 7)",
            id, name, qty);
        m_db.ExecuteSQL(sql);
    }

    // Items A (quantity 1) and B (2), the recordset over them in that order.
    void OpenTwoItems(CItemSet& rs) {
        AddItem(1, "A", 1);
        AddItem(2, "B", 2);
        // The sort must be in place before Open builds the SELECT. The set is left standing on A.
        rs.m_strSort = "ID";
        rs.Open();
    }

    // Reads through the connection and not through a recordset, so it shows what is stored rather
    // than what a snapshot remembers.
    CString Query(const char* sql) { return QueryText(m_db, sql); }

    // Collects from the current row onward and leaves the set at its end. It does not rewind, so a
    // set that has moved gives only the rest, and a second call needs a Requery or MoveFirst
    // before it.
    std::vector<std::string> Names(CItemSet& rs) {
        std::vector<std::string> names;
        for (; !rs.IsEOF(); rs.MoveNext())
            names.push_back(rs.m_sName.GetString());
        return names;
    }

    CDatabase m_db;
};

TEST_F(RecordsetTest, FilterAndSortShapeTheSelect) {
    AddItem(1, "Pear", 3);
    AddItem(2, "apple", 1);
    AddItem(3, "Fig", 2);
    struct Case {
        const char* filter;
        const char* sort;
        std::vector<std::string> names;
    };
    // The fourth case keeps quantities 1 and 2, apple and Fig. A comparison by byte would put Fig
    // first, as F is 70 and a is 97, so the expected order proves that case is ignored.
    const std::vector<Case> cases{
        {"", "", {"Pear", "apple", "Fig"}},
        {"nQty >= 2", "", {"Pear", "Fig"}},
        {"", "nQty DESC", {"Pear", "Fig", "apple"}},
        {"[nQty] < 3", "sName", {"apple", "Fig"}}, // text sorts without regard to case
        {"nQty > 5", "sName", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.filter) + " / " + c.sort);
        CItemSet rs(&m_db);
        rs.m_strFilter = c.filter;
        rs.m_strSort = c.sort;
        rs.Open();
        // Each clause may appear only when its text is not empty, and the filter and sort must
        // arrive in the SELECT unchanged, brackets included.
        CString expectedTail = " FROM [TItem]";
        if (*c.filter)
            expectedTail += CString(" WHERE ") + c.filter;
        if (*c.sort)
            expectedTail += CString(" ORDER BY ") + c.sort;
        // 61 is the length of the expected text, so the comparison covers the column list and
        // stops right before FROM.
        EXPECT_EQ(rs.GetSQL().Left(61), "SELECT [ID],[sName],[nQty],[dPrice],[bFlag],[nSmall],[dtWhen]");
        EXPECT_EQ(rs.GetSQL().Right(expectedTail.GetLength()), expectedTail);
        // The count is checked before any move: a snapshot must know all its rows at once.
        EXPECT_EQ(rs.GetRecordCount(), static_cast<long>(c.names.size()));
        // An empty set is at both ends at the same time; one with rows is at neither right after
        // Open.
        EXPECT_EQ(rs.IsBOF() && rs.IsEOF(), c.names.empty());
        EXPECT_EQ(Names(rs), c.names);
    }
}

TEST_F(RecordsetTest, RequeryTakesTheFilterAsItIsNow) {
    AddItem(1, "Pear", 3);
    AddItem(2, "Fig", 1);
    CItemSet rs(&m_db);
    rs.m_strFilter = "nQty = 3";
    rs.Open();
    EXPECT_EQ(Names(rs), std::vector<std::string>{"Pear"});
    rs.m_strFilter = "nQty = 1";
    // The first Names call left the set at its end, so Requery must also go back to the first row
    // or the second list would be empty.
    rs.Requery();
    EXPECT_EQ(Names(rs), std::vector<std::string>{"Fig"});
}

TEST_F(RecordsetTest, SnapshotScrollsAndForwardOnlyOnlyGoesOn) {
    AddItem(1, "A", 1);
    AddItem(2, "B", 2);
    AddItem(3, "C", 3);

    CItemSet snap(&m_db);
    snap.m_strSort = "ID";
    snap.Open(CRecordset::snapshot);
    EXPECT_EQ(snap.GetRecordCount(), 3);
    EXPECT_TRUE(snap.CanUpdate());
    snap.MoveLast();
    EXPECT_EQ(snap.m_sName, "C");
    snap.MovePrev();
    EXPECT_EQ(snap.m_sName, "B");
    // From B this goes to A, and the MovePrev after it steps in front of the first row. That step
    // is allowed; only a further one from there throws.
    snap.Move(-1);
    snap.MovePrev();
    EXPECT_TRUE(snap.IsBOF());
    EXPECT_THROW(snap.MovePrev(), CDBException);
    snap.MoveFirst();
    EXPECT_EQ(snap.m_sName, "A");
    // Five steps from the first of three rows overshoot, which ends at EOF without an error. Only
    // a move that starts at EOF throws.
    snap.Move(5);
    EXPECT_TRUE(snap.IsEOF());
    try {
        snap.MoveNext();
        FAIL() << "moved past the end";
    } catch (const CDBException& e) {
        EXPECT_EQ(e.m_nRetCode, AFX_SQL_ERROR_NO_DATA_FOUND);
    }
    // The snapshot holds its rows: a change made meanwhile shows only after Requery.
    m_db.ExecuteSQL("DELETE FROM TItem WHERE ID = 1");
    snap.MoveFirst();
    EXPECT_EQ(snap.m_sName, "A");
    snap.Requery();
    EXPECT_EQ(snap.m_sName, "B");

    CItemSet forward(&m_db);
    forward.m_strSort = "ID";
    forward.Open(CRecordset::forwardOnly);
    EXPECT_FALSE(forward.CanUpdate());
    EXPECT_FALSE(forward.CanScroll());
    // A forward-only set counts the rows reached so far: 1 on opening and 2 after the next move,
    // although both B and C are already in the table.
    EXPECT_EQ(forward.GetRecordCount(), 1);
    forward.MoveFirst(); // still on the first row: nothing to do
    forward.MoveNext();
    EXPECT_EQ(forward.m_sName, "C");
    EXPECT_EQ(forward.GetRecordCount(), 2);
    // The return code is checked, not just the exception, because a refused direction must be told
    // apart from running out of rows.
    for (auto move : {&CRecordset::MovePrev, &CRecordset::MoveFirst, &CRecordset::MoveLast}) {
        try {
            (forward.*move)();
            FAIL() << "a forward-only recordset moved back";
        } catch (const CDBException& e) {
            EXPECT_EQ(e.m_nRetCode, AFX_SQL_ERROR_RECORDSET_FORWARD_ONLY);
        }
    }
    EXPECT_THROW(forward.AddNew(), CDBException);
    // The refused calls must not have moved the set: it still stands on C, the last row, so a
    // single step reaches the end.
    forward.MoveNext();
    EXPECT_TRUE(forward.IsEOF());
}

// A connection that reads row by row (the driver steps a forward-only read instead of reading it
// whole at execute) must still give every row, whatever goes on beside it: reads on the same
// connection, a second forward-only read there, and writes and transactions on another connection.
TEST_F(RecordsetTest, ARowByRowConnectionReadsEveryRowWhileOtherWorkGoesOn) {
    constexpr long kRows = 300;
    for (long id = 1; id <= kRows; ++id)
        AddItem(id, "N", id);
    // Find gives -1 when the text is absent, so 0 or more means found. This guards the check on
    // the reader's string below, which looks for the same key with a value.
    ASSERT_GE(m_db.GetConnect().Find("StepAPI="), 0) << "the driver's own string names it, empty";
    CDatabase rowReader;
    // The call hands back the database it was given once that is open as a row reader. Everything
    // below depends on it, hence the fatal assertion.
    ASSERT_EQ(m_db.OpenRowReader(rowReader), &rowReader);
    EXPECT_GE(rowReader.GetConnect().Find("StepAPI=1"), 0) << rowReader.GetConnect().GetString();
    CItemSet reader(&rowReader);
    reader.m_strSort = "ID";
    reader.Open(CRecordset::forwardOnly, nullptr, CRecordset::readOnly);
    long expected = 1;
    // The IDs run from 1 without gaps and the set is sorted by them, so a skipped or repeated row
    // shows up at the row where it happens. The disturbances come at different rows so that each
    // hits a read still under way.
    for (; !reader.IsEOF(); reader.MoveNext(), ++expected) {
        ASSERT_EQ(reader.m_ID, expected);
        if (reader.m_ID == 10) {
            EXPECT_EQ(QueryText(rowReader, "SELECT COUNT(*) FROM TItem"), "300");
        }
        if (reader.m_ID == 20) {
            ASSERT_TRUE(m_db.BeginTrans());
            m_db.ExecuteSQL("INSERT INTO TOther (nItem, sNote) VALUES (20, 'in a transaction')");
            ASSERT_TRUE(m_db.CommitTrans());
        }
        // Row 299 is still ahead of the reader. The update changes the name and not the sort
        // column, so the expected order of IDs holds.
        if (reader.m_ID == 30) {
            m_db.ExecuteSQL("UPDATE TItem SET sName = 'M' WHERE ID = 299");
        }
        // The second read runs on the same connection while the outer one is open. IDs 296 to 300
        // give its five rows.
        if (reader.m_ID == 40) {
            CItemSet inner(&rowReader);
            inner.m_strFilter = "ID > 295";
            inner.Open(CRecordset::forwardOnly, nullptr, CRecordset::readOnly);
            EXPECT_EQ(Names(inner).size(), 5u);
        }
    }
    // The counter is raised once more after row 300, so a complete read ends at 301.
    EXPECT_EQ(expected, kRows + 1) << "the read ended early";
    EXPECT_EQ(Query("SELECT COUNT(*) FROM TOther"), "1");
}

TEST_F(RecordsetTest, TheFieldCountFollowsTheColumnsBoundAtEachOpen) {
    AddItem(1, "A", 4);
    // The narrow open comes again after the wide one, to show that no column count is carried over
    // from it.
    for (bool wide : {false, true, false}) {
        SCOPED_TRACE(wide);
        CVaryingSet rs(&m_db);
        rs.m_bWide = wide;
        // A deliberately wrong count: Open must replace it with the number of columns really
        // bound.
        rs.m_nFields = 99;
        rs.Open();
        EXPECT_EQ(rs.m_nFields, wide ? 3u : 2u);
        EXPECT_EQ(rs.GetODBCFieldCount(), wide ? 3 : 2);
        EXPECT_EQ(rs.m_sName, "A");
        EXPECT_EQ(rs.m_nQty, wide ? 4 : -1);
    }
}

TEST_F(RecordsetTest, ChangesRoundTripWithAnyTextThroughEachKindOfRowKey) {
    // Each text would break a different shortcut: the apostrophe would end a quoted SQL literal,
    // the question mark could pass for a parameter mark, and the brackets, wildcards and backslash
    // have meanings of their own in names and patterns.
    const std::vector<std::string> texts{
        "O'Brien'); DROP TABLE TPair; --",
        "Zoë \"Ünïcödé\" 日本 ?",
        "[b]racket % _ \\ ;",
    };
    // TPair is named in brackets and has a two-column key. TLoose is named bare and has no key, so
    // its rows must be found by rowid.
    for (const char* table : {"[TPair]", "TLoose"}) {
        SCOPED_TRACE(table);
        CPairSet rs(&m_db, table);
        rs.Open();
        ASSERT_TRUE(rs.CanUpdate());
        for (size_t i = 0; i < texts.size(); ++i) {
            rs.AddNew();
            rs.m_a = static_cast<long>(i);
            rs.m_b = texts[i].substr(0, 3).c_str(); // part of the key of TPair
            rs.m_sVal = texts[i].c_str();
            EXPECT_TRUE(rs.Update());
        }
        EXPECT_TRUE(rs.IsEOF()) << "the new rows show only after Requery";
        rs.m_strSort = "a";
        rs.Requery();
        for (size_t i = 0; i < texts.size(); ++i, rs.MoveNext()) {
            EXPECT_EQ(rs.m_sVal, texts[i].c_str());
            EXPECT_EQ(rs.m_sValShown, texts[i].c_str()) << "both bindings of one column read it";
            // The row must be found again by its key while sVal changes, and it is the values as
            // last read that identify it.
            rs.Edit();
            rs.m_sVal = ("edited " + texts[i]).c_str();
            EXPECT_TRUE(rs.Update());
            EXPECT_EQ(rs.m_sValShown, ("edited " + texts[i]).c_str()) << "the snapshot keeps the change";
        }
        // A second set reads the table anew, since the first one would show its own edits even if
        // they had never been stored.
        CPairSet check(&m_db, table);
        check.m_strSort = "a";
        check.Open();
        for (size_t i = 0; i < texts.size(); ++i, check.MoveNext())
            EXPECT_EQ(check.m_sVal, ("edited " + texts[i]).c_str());
        // Delete the middle row; the next move lands on the row after it.
        check.MoveFirst();
        check.MoveNext();
        check.Delete();
        EXPECT_TRUE(check.IsDeleted());
        // A deleted row stays the current one until the next move, but it can no longer be edited.
        EXPECT_THROW(check.Edit(), CDBException);
        check.MoveNext();
        EXPECT_EQ(check.m_a, 2);
        EXPECT_EQ(check.GetRecordCount(), 2);
        // The rows left are a = 0 and a = 2. Counting both the deleted value and the whole table
        // shows that exactly the one row went.
        EXPECT_EQ(Query(CString("SELECT COUNT(*) FROM ") + table + " WHERE a = 1"), "0");
        EXPECT_EQ(Query(CString("SELECT COUNT(*) FROM ") + table), "2");
    }
}

TEST_F(RecordsetTest, AnEditTouchesOnlyItsOwnRowAndOnlyTheChangedColumns) {
    CItemSet rs(&m_db);
    OpenTwoItems(rs);
    rs.Edit();
    // An Edit without a change is not an error: Update returns false and the set can be edited
    // again.
    EXPECT_FALSE(rs.Update()) << "nothing changed";
    // Another program changes the quantity; our edit of the name must not put the old one back.
    m_db.ExecuteSQL("UPDATE TItem SET nQty = 50 WHERE ID = 1");
    // The snapshot still holds quantity 1 here. Writing all columns would give A2/1, so A2/50
    // proves that only the name was sent.
    rs.Edit();
    rs.m_sName = "A2";
    EXPECT_TRUE(rs.Update());
    EXPECT_EQ(Query("SELECT sName || '/' || nQty FROM TItem WHERE ID = 1"), "A2/50");
    EXPECT_EQ(Query("SELECT sName || '/' || nQty FROM TItem WHERE ID = 2"), "B/2");

    // A row deleted meanwhile cannot be updated, and says so.
    m_db.ExecuteSQL("DELETE FROM TItem WHERE ID = 1");
    // Edit works on the snapshot's copy, so the missing row is noticed only when Update changes no
    // row at all.
    rs.Edit();
    rs.m_sName = "gone";
    try {
        rs.Update();
        FAIL() << "updated a row that is not there";
    } catch (const CDBException& e) {
        EXPECT_EQ(e.m_nRetCode, AFX_SQL_ERROR_NO_ROWS_AFFECTED);
    }
}

TEST_F(RecordsetTest, CancelAndMoveDropAPendingChange) {
    CItemSet rs(&m_db);
    OpenTwoItems(rs);
    rs.Edit();
    rs.m_sName = "changed";
    rs.CancelUpdate();
    EXPECT_EQ(rs.m_sName, "A");
    // AddNew does not give up the place in the set: the move drops the new row and goes on from A,
    // which is why B comes next.
    rs.AddNew();
    rs.m_sName = "new";
    rs.MoveNext();
    EXPECT_EQ(rs.m_sName, "B");
    // The move ended the pending AddNew, and Update without an AddNew or Edit before it throws.
    EXPECT_THROW(rs.Update(), CDBException);
    EXPECT_EQ(Query("SELECT COUNT(*) FROM TItem"), "2");
}

TEST_F(RecordsetTest, ReadTextIsCutToItsBufferWithoutSplittingACharacter) {
    // Each "Größe " takes 8 bytes and follows the 5 leading ones, so an ö starts at byte 8 and
    // then every 8 bytes. 20000 is 8 times 2500, so that byte is the first half of an ö. The loop
    // ends at 25005 bytes, which fits the limit of 30000 used below.
    std::string memo = "xxxxx"; // puts byte 20000 inside an ö
    while (memo.size() < 25000)
        memo += "Größe ";
    struct Case {
        std::string text;
        int maxLength;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"abcé", 4, "abc"}, // é is two bytes: the fourth byte would split it
        {"abcé", 5, "abcé"},
        {std::string(300, 'x'), 255, std::string(255, 'x')},
        {std::string(255, 'x'), 255, std::string(255, 'x')},
        {memo, 20000, CutText(CString(memo), 20000).GetString()},
        {memo, 30000, memo},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].maxLength);
        // The writer keeps the default limit of 255 and still stores the longer texts whole, so
        // the limit applies to reading only.
        CItemSet writer(&m_db);
        writer.Open();
        writer.AddNew();
        writer.m_ID = static_cast<long>(i + 1);
        writer.m_sName = cases[i].text.c_str();
        writer.Update();

        CItemSet rs(&m_db, cases[i].maxLength);
        // Rows of earlier cases stay in the table, so each case reads back the one with its own
        // ID.
        rs.m_strFilter.Format("ID = %d", static_cast<int>(i + 1));
        rs.Open();
        EXPECT_EQ(rs.m_sName.GetString(), cases[i].expected);
        CString whole;
        rs.GetFieldValue("sName", whole);
        EXPECT_EQ(whole.GetLength(), static_cast<int>(cases[i].text.size())) << "GetFieldValue is not cut";
    }
    // The expected text of the long case comes from CutText itself, so this fixed number is what
    // pins the result: 20000 less the one byte that would be half a letter.
    EXPECT_EQ(std::string(CutText(CString(memo), 20000)).size(), 19999u) << "the memo cut falls inside ö";
}

TEST_F(RecordsetTest, NullsReadAsEmptyAndZeroAndStayNullUnlessChanged) {
    // All columns but the key are left out, so they get NULL where the table allows it.
    m_db.ExecuteSQL("INSERT INTO TItem (ID) VALUES (1)");
    CItemSet rs(&m_db);
    rs.Open();
    // Old text is planted in the member so that the check after Requery proves a NULL overwrites
    // it rather than leaving it.
    rs.m_sName = "stale";
    rs.Requery();
    EXPECT_EQ(rs.m_sName, "");
    EXPECT_EQ(rs.m_nQty, 0);
    EXPECT_EQ(rs.m_dPrice, 0);
    EXPECT_EQ(rs.m_bFlag, FALSE);
    EXPECT_EQ(rs.m_dtWhen.GetStatus(), COleDateTime::null);
    // A yes/no column is never NULL, as in Access.
    EXPECT_FALSE(rs.IsFieldNull(&rs.m_bFlag));
    std::vector<void*> fields{&rs.m_sName, &rs.m_nQty, &rs.m_dPrice, &rs.m_dtWhen};
    for (size_t i = 0; i < fields.size(); ++i)
        EXPECT_TRUE(rs.IsFieldNull(fields[i])) << "field " << i;
    EXPECT_FALSE(rs.IsFieldNull(&rs.m_ID));

    rs.Edit();
    rs.m_nQty = 5;
    rs.Update();
    EXPECT_EQ(
        Query("SELECT COALESCE(sName, 'NULL') || '/' || nQty || '/' || COALESCE(dPrice, 'NULL') FROM TItem"),
        "NULL/5/NULL");
    EXPECT_FALSE(rs.IsFieldNull(&rs.m_nQty));

    rs.Edit();
    // Marks the field and also clears its member to 0; the column itself becomes NULL only with
    // Update.
    rs.SetFieldNull(&rs.m_nQty);
    EXPECT_EQ(rs.m_nQty, 0);
    rs.Update();
    EXPECT_EQ(Query("SELECT COUNT(*) FROM TItem WHERE nQty IS NULL"), "1");
    // A field is looked up by the address of its bound member, and the address of the set is not
    // one of them.
    EXPECT_THROW(rs.IsFieldNull(&rs), CDBException);
}

TEST_F(RecordsetTest, AddNewWritesEveryFieldSetEvenToZeroAndLeavesTheOthersToTheirDefault) {
    // Columns with a default, without one and of yes/no type stand side by side, so that a field
    // left out can be told from one written as 0.
    m_db.ExecuteSQL("CREATE TABLE TDefaults (ID LONG PRIMARY KEY, nState LONG DEFAULT 7, sName TEXT(20), "
                    "dTotal DOUBLE DEFAULT 2.5, bDone YESNO, nSmall SHORT)");
    class CDefaultsSet : public CRecordset {
    public:
        using CRecordset::CRecordset;
        CString GetDefaultSQL() override { return "TDefaults"; }
        void DoFieldExchange(CFieldExchange* pFX) override {
            RFX_Long(pFX, "[ID]", m_ID);
            RFX_Long(pFX, "[nState]", m_nState);
            RFX_Text(pFX, "[sName]", m_sName);
            RFX_Double(pFX, "[dTotal]", m_dTotal);
            RFX_Bool(pFX, "[bDone]", m_bDone);
            RFX_Int(pFX, "[nSmall]", m_nSmall);
        }
        long m_ID = 0, m_nState = 0;
        CString m_sName;
        double m_dTotal = 0;
        BOOL m_bDone = FALSE;
        int m_nSmall = 0;
    } set(&m_db);
    set.Open();
    set.AddNew();
    set.m_ID = 1;
    set.m_nState = 0; // an explicit 0 must be written, not taken for "not set"
    set.m_bDone = FALSE;
    set.m_nSmall = 0;
    EXPECT_TRUE(set.Update());
    // This row swaps the roles: the total is set to 0 and the state is left alone, so the table
    // must show 0.0 for the first and the default 7 for the second.
    set.AddNew();
    set.m_ID = 2;
    set.m_bDone = TRUE;
    set.m_dTotal = 0;
    EXPECT_TRUE(set.Update());
    // State and small number were set to 0 and appear as 0. The name and the total were never set,
    // so they show NULL and the default 2.5.
    EXPECT_EQ(
        Query("SELECT nState || '/' || COALESCE(sName, 'NULL') || '/' || dTotal || '/' || bDone || '/' || "
              "nSmall FROM TDefaults WHERE ID = 1"),
        "0/NULL/2.5/0/0");
    EXPECT_EQ(Query("SELECT nState || '/' || dTotal || '/' || bDone || '/' || COALESCE(nSmall, 'NULL') FROM "
                    "TDefaults WHERE ID = 2"),
              "7/0.0/1/NULL");
    set.Requery();
    set.MoveLast();
    EXPECT_EQ(set.m_bDone, TRUE);
    EXPECT_EQ(set.m_nSmall, 0);
    // The member reads 0 just as in the row where 0 was stored; only IsFieldNull tells the two
    // apart.
    EXPECT_TRUE(set.IsFieldNull(&set.m_nSmall));
}

// Rows added one after another reuse one prepared INSERT; a failed row, a new rewriter, a reopened
// connection and another set of bound columns must each be seen by the next row.
TEST_F(RecordsetTest, TheKeptInsertFollowsFailuresTheRewriterTheConnectionAndTheColumns) {
    // Gives the rewritten INSERT a table of its own, so a row that ignored the rewriter would show
    // up in TItem instead.
    m_db.ExecuteSQL("CREATE TABLE TItemCopy (ID LONG PRIMARY KEY, sName TEXT(255), nQty LONG)");
    CVaryingSet rs(&m_db);
    rs.m_bWide = true;
    rs.Open();
    // The quantity is always assigned, but it reaches the table only while the wide columns are
    // bound.
    auto add = [&](long id, const char* name) {
        rs.AddNew();
        rs.m_ID = id;
        rs.m_sName = name;
        rs.m_nQty = id * 10;
        rs.Update();
    };
    add(1, "a");
    add(2, "b");
    // The key 2 is taken, so this insert fails. The next row goes through the same set and must
    // not be held up by the failure.
    EXPECT_THROW(add(2, "twice"), CDBException);
    add(3, "c");

    // The search text must match the start of the generated INSERT exactly, brackets included.
    // Only inserts are redirected.
    m_db.SetStatementRewriter([](const CString& sql) {
        CString rewritten = sql;
        rewritten.Replace("INSERT INTO [TItem]", "INSERT INTO [TItemCopy]");
        return rewritten;
    });
    add(4, "d");

    // The open recordset outlives its connection's close and reopen (the rewrite is the default again).
    m_db.Close();
    m_db.OpenEx(kShopConnect);
    add(5, "e");

    // The flag alone changes nothing yet; Requery binds the two columns, and the next INSERT must
    // be built for them. Row 6 therefore has a NULL quantity although its member was set to 60.
    rs.m_bWide = false;
    rs.Requery();
    add(6, "f");

    // The inner query sorts the rows before they are joined into one text. Row 4 is absent because
    // it went to the copy, and the second "twice" row never got in.
    EXPECT_EQ(Query("SELECT group_concat(ID || ':' || sName || ':' || COALESCE(nQty, 'NULL'), ' ') FROM "
                    "(SELECT * FROM TItem ORDER BY ID)"),
              "1:a:10 2:b:20 3:c:30 5:e:50 6:f:NULL");
    EXPECT_EQ(Query("SELECT ID || ':' || sName || ':' || nQty FROM TItemCopy"), "4:d:40");
}

TEST_F(RecordsetTest, NumbersAndDatesRoundTrip) {
    CItemSet rs(&m_db);
    rs.Open();
    rs.AddNew();
    rs.m_ID = 9;
    // The smallest 32-bit number is written as a subtraction because 2147483648 is a literal of
    // its own, too big for a 32-bit long before the minus sign applies.
    rs.m_nQty = -2147483647L - 1;
    rs.m_dPrice = 1234567.89012345; // the driver keeps 15 significant digits
    rs.m_bFlag = -1;                // Access's true
    rs.m_nSmall = -32768;
    rs.m_dtWhen = COleDateTime(2024, 2, 29, 13, 45, 7);
    rs.Update();
    rs.Requery();
    EXPECT_EQ(rs.m_nQty, -2147483647L - 1);
    EXPECT_EQ(rs.m_dPrice, 1234567.89012345);
    // Any nonzero flag counts as true and comes back as 1, so the -1 does not survive the round
    // trip.
    EXPECT_EQ(rs.m_bFlag, TRUE);
    EXPECT_EQ(rs.m_nSmall, -32768);
    EXPECT_EQ(rs.m_dtWhen, COleDateTime(2024, 2, 29, 13, 45, 7));

    // Binds one date column to two other date types, to check that both are filled from the same
    // stored value.
    class CWhenSet : public CRecordset {
    public:
        using CRecordset::CRecordset;
        CString GetDefaultSQL() override { return "TItem"; }
        void DoFieldExchange(CFieldExchange* pFX) override {
            RFX_Date(pFX, "dtWhen", m_time);
            RFX_Date(pFX, "dtWhen", m_stamp);
        }
        CTime m_time;
        TIMESTAMP_STRUCT m_stamp{};
    } when(&m_db);
    when.Open();
    EXPECT_EQ(when.m_time, CTime(2024, 2, 29, 13, 45, 7));
    EXPECT_EQ(when.m_stamp.year, 2024);
    EXPECT_EQ(when.m_stamp.second, 7);
    // Only the stamp is changed, from 29 February to 1 March. The time member follows after Update
    // because it is bound to the same column.
    when.Edit();
    when.m_stamp.day = 1;
    when.m_stamp.month = 3;
    when.Update();
    EXPECT_EQ(when.m_time, CTime(2024, 3, 1, 13, 45, 7));
    // Stored as the order database's date text, so #date# literals compare with it.
    EXPECT_STREQ(Query("SELECT dtWhen FROM TItem"), "2024/03/01 13:45:07");
    // The second literal is month first, 2 March. Read as 3 February it would lie before the lower
    // bound and the count would be 0. The stored time is 7 seconds past the lower bound.
    EXPECT_STREQ(
        Query("SELECT COUNT(*) FROM TItem WHERE dtWhen > #2024/03/01 13:45# AND dtWhen < #3/2/2024#"), "1");
}

TEST_F(RecordsetTest, JoinsListsAndWholeSelectsAreReadOnly) {
    AddItem(1, "A", 1);
    m_db.ExecuteSQL("INSERT INTO TOther (nItem, sNote) VALUES (1, 'note')");
    // A join, a comma list and a full SELECT: reading works for all three, but none of them is a
    // plain table name that a change could be written to.
    for (const char* source : {"TItem INNER JOIN TOther ON TOther.nItem = TItem.ID", "[TItem],[TOther]",
                               "SELECT TItem.ID, sName, nQty, dPrice, bFlag, nSmall, dtWhen FROM TItem"}) {
        SCOPED_TRACE(source);
        CItemSet rs(&m_db);
        rs.m_strSource = source;
        rs.Open();
        EXPECT_EQ(rs.m_sName, "A");
        EXPECT_FALSE(rs.CanUpdate());
        EXPECT_FALSE(rs.CanAppend());
        for (auto change : {&CRecordset::AddNew, &CRecordset::Edit, &CRecordset::Delete}) {
            try {
                (rs.*change)();
                FAIL() << "a change was allowed";
            } catch (const CDBException& e) {
                EXPECT_EQ(e.m_nRetCode, AFX_SQL_ERROR_RECORDSET_READONLY);
                // The message must name the reason, since the same return code could also stand
                // for a set opened read-only by option.
                EXPECT_GE(e.m_strError.Find("one table"), 0) << e.m_strError;
            }
        }
    }
    // The options narrow a single-table recordset the same way.
    CItemSet readOnly(&m_db);
    readOnly.Open(CRecordset::snapshot, nullptr, CRecordset::readOnly);
    EXPECT_FALSE(readOnly.CanAppend());
    CItemSet appendOnly(&m_db);
    appendOnly.Open(CRecordset::snapshot, nullptr, CRecordset::appendOnly);
    EXPECT_TRUE(appendOnly.CanAppend());
    // Append-only allows new rows but no change to existing ones, so CanAppend and CanUpdate must
    // differ here.
    EXPECT_FALSE(appendOnly.CanUpdate());
    EXPECT_THROW(appendOnly.Edit(), CDBException);
}

TEST_F(RecordsetTest, WithoutAConnectionItOpensItsOwnOnTheDefaultConnect) {
    AddItem(1, "A", 1);
    CItemSet rs;
    rs.Open();
    // Open made this connection for the set and keeps it in m_pDatabase; Close gives it up again,
    // which is why the pointer is null afterwards.
    ASSERT_NE(rs.m_pDatabase, nullptr);
    EXPECT_TRUE(rs.m_pDatabase->IsOpen());
    EXPECT_EQ(rs.m_sName, "A");
    rs.Close();
    EXPECT_EQ(rs.m_pDatabase, nullptr);

    class CMissingSite : public CItemSet {
    public:
        CString GetDefaultConnect() override { return "ODBC;DSN=ZV_Gone30"; }
    } missing;
    // A failed open must leave the set closed, not half open with a connection of its own.
    EXPECT_THROW(missing.Open(), CDBException);
    EXPECT_FALSE(missing.IsOpen());
}

TEST_F(RecordsetTest, WholeStatementsGiveTheirColumnsAsText) {
    AddItem(1, "A", 1);
    AddItem(2, "B", 41);
    CRecordset rs(&m_db);
    rs.Open(CRecordset::forwardOnly,
            "SELECT SUM(nQty) AS nTotal, MAX(sName) AS sLast, NULL AS sNone FROM TItem",
            CRecordset::readOnly);
    EXPECT_EQ(rs.GetODBCFieldCount(), 3);
    CString value;
    // The cast selects the overload that takes a column index. Indexes start at 0, so with three
    // columns short(3) below is the first one out of range.
    rs.GetFieldValue(short(0), value);
    EXPECT_EQ(value, "42");
    rs.GetFieldValue("sLast", value);
    EXPECT_EQ(value, "B");
    // A name may come in brackets, and a NULL column reads as empty text.
    rs.GetFieldValue("[sNone]", value);
    EXPECT_EQ(value, "");
    EXPECT_THROW(rs.GetFieldValue("sMissing", value), CDBException);
    EXPECT_THROW(rs.GetFieldValue(short(3), value), CDBException);
}

// Values for the "?" of a query keep their place through the connection's rewrite, which writes a
// query out twice for TOP n PERCENT; a pattern that is a value gets Access's wildcards turned as a quoted one
// does.
TEST_F(RecordsetTest, ParametersFollowTheirMarksThroughTheRewrite) {
    AddItem(1, "Red Gadget", 5);
    AddItem(2, "Blue Widget", 2);
    AddItem(3, "Green Widget", 9);
    using Cell = CRecordset::Cell;
    struct Case {
        const char* sql;
        std::vector<Cell> values;
        std::vector<std::string> rows;
    };
    // In the percent case all three rows pass the filter, and half of 3 is 1.5, rounded up to 2:
    // quantities 2 and 5. A question mark inside quotes or after the comment dashes is no mark, so
    // that query takes one value. In the last case the quotes are part of the value, which matches
    // no name.
    const std::vector<Case> cases = {
        {"SELECT sName FROM TItem WHERE nQty > ? AND sName <> ? ORDER BY ID",
         {Cell(1LL), Cell(std::string("x"))},
         {"Red Gadget", "Blue Widget", "Green Widget"}},
        {"SELECT TOP 1 sName FROM TItem WHERE nQty > ? AND sName <> ? ORDER BY nQty",
         {Cell(2LL), Cell(std::string("x"))},
         {"Red Gadget"}},
        // The share of rows is counted over the query written out a second time, its marks too.
        {"SELECT TOP 50 PERCENT sName FROM TItem WHERE nQty > ? ORDER BY nQty",
         {Cell(1LL)},
         {"Blue Widget", "Red Gadget"}},
        {"SELECT sName FROM TItem WHERE sName LIKE ? ORDER BY ID",
         {Cell(std::string("*widget"))},
         {"Blue Widget", "Green Widget"}},
        {"SELECT sName FROM TItem WHERE sName LIKE ? ORDER BY ID",
         {Cell(std::string("%Gad%"))},
         {"Red Gadget"}},
        {"SELECT sName FROM TItem WHERE sName = '?' OR [sName] = ? -- ?",
         {Cell(std::string("Blue Widget"))},
         {"Blue Widget"}},
        {"SELECT sName FROM TItem WHERE sName = ?", {Cell(std::string("x' OR '1'='1"))}, {}},
    };
    for (const Case& c : cases) {
        CRecordset rs(&m_db);
        // The values must be set before Open, which binds them when it runs the query.
        rs.SetParameters(c.values);
        std::vector<std::string> rows;
        // An exception is turned into a recorded failure with the query's text, so the remaining
        // cases still run.
        try {
            rs.Open(CRecordset::forwardOnly, c.sql, CRecordset::readOnly);
            for (CString value; !rs.IsEOF(); rs.MoveNext()) {
                rs.GetFieldValue(short(0), value);
                rows.push_back(value.GetString());
            }
        } catch (const CDBException& e) {
            ADD_FAILURE() << c.sql << ": " << e.m_strError;
        }
        EXPECT_EQ(rows, c.rows) << c.sql;
    }
    // A count of values that does not fit the marks, or a name that looks like one of the rewrite's
    // own, fails instead of binding a value where another was meant.
    const std::vector<std::pair<const char*, size_t>> misfits = {
        {"SELECT sName FROM TItem WHERE ID = ? OR ID = ?", 1},
        {"SELECT sName FROM TItem WHERE ID = ?", 2},
        {"SELECT vq$parameter$0 FROM TItem WHERE ID = ?", 1},
    };
    for (const auto& [sql, count] : misfits) {
        CRecordset rs(&m_db);
        rs.SetParameters(std::vector<Cell>(count, Cell(1LL)));
        EXPECT_THROW(rs.Open(CRecordset::forwardOnly, sql, CRecordset::readOnly), CDBException) << sql;
    }
}

} // namespace
