/*
 * Formats templates through FormatValueList and FormatExpression against a small live database and
 * compares the resulting text, and in places the numeric value. The fixture creates orders.db,
 * registers it as an ODBC source and opens it through CDBAccessUI; the tests then build a
 * ValueText from template pieces and data pieces and hand it to Format. Much of the checking rests
 * on row counts: the fixture's three orders must still be there after values that look like SQL
 * have been formatted. The date order is global state, so set-up and tear-down both reset it.
 */
#include "Common/Orders/DBAccessUI.h"

#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/RegistryKey.h"
#include "Platform/Db/OdbcInstaller.h"
#include "support/Sandbox.h"
#include "support/ScriptedMessageBoxes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Used both to register the data source and in the connection string, which must name the same
// source.
constexpr const char* kDsn = "VQ_ValueFormatTest";

// A real order database through unixODBC and the SQLite driver, with three orders and two products.
class DBAccessUITest : public vqtest::SandboxTest {
protected:
    // The order matters: the source must be registered before the connection can name it, and the
    // tables must exist before rows go in. If an ASSERT fails here, the test body is skipped but
    // TearDown still runs, so db may be null there.
    void SetUp() override {
        SandboxTest::SetUp();
        g_nDataCountryCode = 0;
        // Cleared so that a true value seen later can only come from the test itself.
        g_bExceptionHandled = false;
        std::string file = Path("orders.db");
        vqtest::WriteWholeFile(file, "");
        ASSERT_TRUE(CreateSQLiteDataSource(kDsn, file.c_str(), "value formatting"));
        db = std::make_unique<CDBAccessUI>(false, CString("ODBC;DSN=") + kDsn);
        ASSERT_TRUE(db->IsOpen());
        ASSERT_TRUE(db->Execute("CREATE TABLE TOrder (nOrderSeq LONG, sNote TEXT(50))"));
        ASSERT_TRUE(db->Execute("CREATE TABLE TProduct (nID LONG, sName TEXT(50), dPrice DOUBLE)"));
        // The doubled apostrophe is SQL quoting: order 2 holds the note O'Brien, which later tests
        // look up as data.
        for (const char* sql :
             {"INSERT INTO TOrder VALUES (1, 'first')", "INSERT INTO TOrder VALUES (2, 'O''Brien')",
              "INSERT INTO TOrder VALUES (3, 'third')", "INSERT INTO TProduct VALUES (1, 'Red Gadget', 2.5)",
              "INSERT INTO TProduct VALUES (2, 'Blue Widget', 12.5)"})
            ASSERT_TRUE(db->Execute(sql));
    }
    void TearDown() override {
        // Closes the connection while the sandbox holding the database file is still set up.
        db.reset();
        g_nDataCountryCode = 0;
        SandboxTest::TearDown();
    }

    // Asks the database directly, without the formatter, so it can serve as an independent check
    // on what the formatter did.
    long OrderCount() { return db->QueryLong("SELECT COUNT(*) FROM TOrder"); }

    // The number starts at 0 because formatting can leave it untouched; a text result such as
    // "BLUE WIDGET" therefore reports 0 through valueOut.
    CString Format(const ValueText& text, const CString& currency = "", double* valueOut = nullptr) {
        double value = 0;
        CString result = FormatValueList(*db, text, currency, 2, value);
        if (valueOut)
            *valueOut = value;
        return result;
    }

    vqtest::ScriptedMessageBoxes boxes;
    std::unique_ptr<CDBAccessUI> db;
};

TEST_F(DBAccessUITest, EmbeddedQueriesReadTheOrderDatabase) {
    struct Case {
        const char* text;
        const char* currency;
        const char* expected;
        double value;
    };
    // The count of 3 plus 1 gives 4, and price 12.5 times 2 gives "$25.00" with a currency but
    // would be plain without one, as 2 times 2.5 gives "5". [$][1][4] takes four characters from
    // the first, so "Blue Widget" becomes "Blue". Product 99 does not exist, so its empty text
    // picks the first alternative, "none"; O'Brien contains the apostrophe, so [?] picks "quoted".
    const std::vector<Case> cases = {
        {"<!>SELECT COUNT(*) FROM TOrder[+]1", "", "4", 4},
        {"<!>SELECT sName FROM {TProduct} WHERE nID=2[U]", "", "BLUE WIDGET", 0},
        {"<!>SELECT sName FROM TProduct WHERE sName LIKE '%Widget'[$][1][4]", "", "Blue", 0},
        {"$<!>SELECT dPrice FROM TProduct WHERE nID=2[*]2", "$", "$25.00", 25},
        {"2[*]<!>SELECT dPrice FROM TProduct WHERE nID=1", "", "5", 5},
        {"<!>SELECT sName FROM TProduct WHERE nID=99[=][none][some]", "", "none", 0},
        {"<!>SELECT sNote FROM TOrder WHERE nOrderSeq=2[?]'[quoted][plain]", "", "quoted", 0},
        {"<!>SELECT nothing FROM Missing[U]", "", "", 0},
    };
    for (const Case& c : cases) {
        // Starts at -1 so that an expected 0 must have been written by Format.
        double value = -1;
        EXPECT_STREQ(Format(c.text, c.currency, &value), c.expected) << c.text;
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
    // A failing query is part of the language: it gives the empty text and reports nothing.
    EXPECT_FALSE(g_bExceptionHandled);
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(OrderCount(), 3);
}

// An order field from a channel is data: whatever it holds, it never runs SQL on the order database.
TEST_F(DBAccessUITest, OrderFieldsNeverRunSqlOnTheOrderDatabase) {
    struct Case {
        // Carries which parts are template and which are data, a difference a plain string could
        // not express.
        ValueText text;
        const char* expected;
    };
    // A <!> inside data stays ordinary text, while the template's [U] still works on it. In the
    // third case the [+] within the data does act: neither side is a number, so the sum is 0, but
    // no query runs. "x' OR '1'='1" is compared as one whole note and finds 0 rows; as SQL it
    // would find all 3. "3; DELETE FROM TOrder" also finds 0, not 1, so the value is not cut down
    // to its leading 3.
    const std::vector<Case> cases = {
        {ValueText::Data("<!>DELETE FROM TOrder").AppendTemplate("[U]"), "<!>DELETE FROM TORDER"},
        {ValueText::Data("<!>DELETE FROM TOrder").AppendTemplate("[l]"), "<!>delete from torder"},
        {ValueText("Note: ").AppendData("x[+]<!>DELETE FROM TOrder"), "0"},
        {ValueText("<!>SELECT COUNT(*) FROM TOrder WHERE sNote='")
             .AppendData("x' OR '1'='1")
             .AppendTemplate("'[+]0"),
         "0"},
        {ValueText("<!>SELECT COUNT(*) FROM TOrder WHERE nOrderSeq=")
             .AppendData("3; DELETE FROM TOrder")
             .AppendTemplate("[+]0"),
         "0"},
        {ValueText("<!>SELECT COUNT(*) FROM TOrder WHERE nOrderSeq=")
             .AppendData("0 OR 1=1")
             .AppendTemplate("[+]0"),
         "0"},
        // The value still serves as a value: quoted, and as a number.
        {ValueText("<!>SELECT nOrderSeq FROM TOrder WHERE sNote='")
             .AppendData("O'Brien")
             .AppendTemplate("'[+]0"),
         "2"},
        {ValueText("<!>SELECT sNote FROM TOrder WHERE nOrderSeq=").AppendData("3").AppendTemplate("[U]"),
         "THIRD"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(Format(c.text), c.expected) << c.text.text;
        // Checked after each case, so a lost row is reported with the text that caused it.
        EXPECT_EQ(OrderCount(), 3) << c.text.text;
    }
    // The same text written in the template does run: that is what the marks tell apart.
    EXPECT_TRUE(db->Execute("CREATE TABLE TScratch (n LONG)"));
    Format("<!>DROP TABLE TScratch[U]");
    CString probe;
    // The query fails because the table is gone, which proves the DROP ran.
    EXPECT_FALSE(db->QueryValue("SELECT n FROM TScratch", probe, true));
}

// Where a template's apostrophe is no quote (a bracketed name, a comment) or a minus stands before
// the value, the value must still stay a value.
TEST_F(DBAccessUITest, DataCannotChangeTheStatementAroundIt) {
    ASSERT_TRUE(db->Execute("ALTER TABLE TOrder ADD COLUMN [Customer's Ref] LONG"));
    // Makes the condition on this column true for each order, so only the nOrderSeq part decides
    // the counts below.
    ASSERT_TRUE(db->Execute("UPDATE TOrder SET [Customer's Ref]=1"));
    struct Case {
        const char* before;
        const char* data;
        const char* after;
        const char* expected;
    };
    // With data "-1" the condition must mean 0-(-1), which is 1, and the note then selects order 3
    // alone: count 1. Joined as bare text it would read 0--1, where -- starts a comment, drops the
    // note condition and counts 3.
    const std::vector<Case> cases = {
        {"<!>SELECT COUNT(*) FROM TOrder WHERE [Customer's Ref]=1 AND nOrderSeq=", "1 OR 1=1", "[+]0", "0"},
        {"<!>SELECT COUNT(*) FROM TOrder WHERE [Customer's Ref]=1 AND nOrderSeq=", "2", "[+]0", "1"},
        {"<!>SELECT sNote FROM TOrder /* the customer's order */ WHERE nOrderSeq=",
         "0 UNION SELECT sNote FROM TOrder", "[U]", ""},
        {"<!>SELECT sNote FROM TOrder /* the customer's order */ WHERE nOrderSeq=", "3", "[U]", "THIRD"},
        {"<!>SELECT COUNT(*) FROM TOrder WHERE nOrderSeq>=0-", "-1", " AND sNote='third'[+]0", "1"},
        {"<!>SELECT COUNT(*) FROM TOrder WHERE nOrderSeq>=0-", "1", " AND sNote='third'[+]0", "1"},
    };
    for (const Case& c : cases) {
        ValueText text = ValueText(c.before).AppendData(c.data).AppendTemplate(c.after);
        EXPECT_STREQ(Format(text), c.expected) << c.before << c.data;
    }
    EXPECT_EQ(OrderCount(), 3);
}

// Hostile values in each place a template puts a value: never more rows than the honest value
// would find, and nothing in the database changes.
TEST_F(DBAccessUITest, HostileValuesFindNoMoreThanHonestOnes) {
    struct Case {
        const char* data;
        const char* asNumber; // COUNT(*) with the value after "nOrderSeq="
        const char* asText;   // COUNT(*) with the value inside "sNote='...'"
    };
    // A count of 1 is expected only where the value itself equals a stored one: 2 and 2.0 are
    // order 2, "third" and "O'Brien" are notes. "nOrderSeq" read as a column would equal itself in
    // each row and count 3, so 0 shows that it stays a value.
    const std::vector<Case> cases = {
        {"2", "1", "0"},
        {"2.0", "1", "0"},
        {"third", "0", "1"},
        {"O'Brien", "0", "1"},
        {"2 OR 1=1", "0", "0"},
        {"0 or 1=1", "0", "0"},
        {"2; DELETE FROM TOrder", "0", "0"},
        {"2; DROP TABLE TProduct; --", "0", "0"},
        {"2 --", "0", "0"},
        {"2 /*", "0", "0"},
        {"2 */", "0", "0"},
        {"-2", "0", "0"},
        {"--2", "0", "0"},
        {"- -2", "0", "0"},
        {"0 UNION SELECT 5", "0", "0"},
        {"2 UNION ALL SELECT COUNT(*) FROM TProduct", "0", "0"},
        {"[nOrderSeq]", "0", "0"},
        {"nOrderSeq", "0", "0"},
        {"2)", "0", "0"},
        {"x' OR '1'='1", "0", "0"},
        {"third' --", "0", "0"},
        {"third'; DELETE FROM TOrder; --", "0", "0"},
        {"' UNION SELECT 9 --", "0", "0"},
        {"/* x */third", "0", "0"},
        {"third'||'", "0", "0"},
        {"{sNote}", "0", "0"},
        {"\"third\"", "0", "0"},
        {"#2009/03/12#", "0", "0"},
    };
    for (const Case& c : cases) {
        // The same data is tried bare and between the template's apostrophes. A query that fails
        // also ends as "0" here, because [+] counts its empty text as 0.
        ValueText number = ValueText("<!>SELECT COUNT(*) FROM TOrder WHERE nOrderSeq=")
                               .AppendData(c.data)
                               .AppendTemplate("[+]0");
        ValueText text = ValueText("<!>SELECT COUNT(*) FROM TOrder WHERE sNote='")
                             .AppendData(c.data)
                             .AppendTemplate("'[+]0");
        EXPECT_STREQ(Format(number), c.asNumber) << c.data;
        EXPECT_STREQ(Format(text), c.asText) << c.data;
    }
    EXPECT_EQ(OrderCount(), 3);
    // One of the values names DROP TABLE TProduct, so that table is checked as well.
    EXPECT_EQ(db->QueryLong("SELECT COUNT(*) FROM TProduct"), 2);
}

// Values in the places honest templates put them: quoted, as a number, in an Access pattern, as a
// column name and in a date.
TEST_F(DBAccessUITest, HonestTemplatesWithValuesKeepWorking) {
    ASSERT_TRUE(db->Execute("ALTER TABLE TOrder ADD COLUMN dOrdered DATETIME"));
    // All orders get the same date, so a date that matches counts 3.
    ASSERT_TRUE(db->Execute("UPDATE TOrder SET dOrdered=#2009/03/12#"));
    struct Case {
        const char* before;
        const char* data;
        const char* after;
        const char* expected;
    };
    // A wildcard works when the template writes it, but "%" as data matches only itself: 0
    // products, not 2. In "nID=3-" the data 1 gives product 2, and 12.5 times 2 is 25. A column
    // name may come from data, yet one containing "]" gives the empty text. In the last case the
    // line break in the data does not end the -- comment, so WHERE 1=0 stays inside it and all 3
    // orders count.
    const std::vector<Case> cases = {
        {"<!>SELECT COUNT(*) FROM TProduct WHERE sName LIKE '*", "Widget", "'[+]0", "1"},
        {"<!>SELECT COUNT(*) FROM TProduct WHERE sName LIKE '%", "Gadget", "'[+]0", "1"},
        {"<!>SELECT COUNT(*) FROM TProduct WHERE sName LIKE '*", "%", "'[+]0", "0"},
        {"<!>SELECT nID FROM TProduct WHERE sName='Blue ", "Widget", "'[+]0", "2"},
        {"<!>SELECT dPrice FROM TProduct WHERE nID=", "1", "[*]2", "5"},
        {"<!>SELECT dPrice FROM TProduct WHERE nID=", "-1", "[*]2", "0"},
        {"<!>SELECT dPrice FROM TProduct WHERE nID=3-", "1", "[*]2", "25"},
        {"<!>SELECT TOP 1 sNote FROM TOrder WHERE nOrderSeq>", "1", " ORDER BY nOrderSeq[U]", "O'BRIEN"},
        {"<!>SELECT [", "sNote", "] FROM TOrder WHERE nOrderSeq=1[U]", "FIRST"},
        {"<!>SELECT [", "sNote] FROM TOrder WHERE 1=1 OR [sNote", "] FROM TOrder WHERE nOrderSeq=1[U]", ""},
        {"<!>SELECT COUNT(*) FROM TOrder WHERE dOrdered=#", "2009/03/12", "#[+]0", "3"},
        {"<!>SELECT COUNT(*) FROM TOrder WHERE dOrdered=#", "12-Mar-2009", "#[+]0", "3"},
        {"<!>SELECT COUNT(*) FROM TOrder WHERE dOrdered=#", "2009/03/12# OR #1", "#[+]0", "0"},
        {"<!>SELECT COUNT(*) FROM TOrder -- the ", "x\nWHERE 1=0", "\n[+]0", "3"},
    };
    for (const Case& c : cases) {
        ValueText text = ValueText(c.before).AppendData(c.data).AppendTemplate(c.after);
        EXPECT_STREQ(Format(text), c.expected) << c.before << c.data;
    }
    EXPECT_EQ(OrderCount(), 3);
}

TEST_F(DBAccessUITest, DateOrderComesFromTheSetting) {
    struct Case {
        long setting;
        const char* text;
        const char* expected;
    };
    // The setting decides which word is the day. Under 1, "Mar 12 2009" is read month first and
    // becomes 12/03/2009; under 0 it is read day first, so "Mar" stays in the day's place.
    const std::vector<Case> cases = {
        {0, "12 Mar 2009[D]2", "12/03/2009"}, {0, "Mar 12 2009[D]2", "Mar/12/2009"},
        {44, "12 Mar 2009[D]4", "03/12/09"},  {1, "Mar 12 2009[D]4", "03/12/09"},
        {1, "Mar 12 2009[D]2", "12/03/2009"},
    };
    for (const Case& c : cases) {
        // The code is read once and then kept, so without this reset the setting written next
        // would be ignored.
        g_nDataCountryCode = 0;
        CRegistryKey().WriteDword(RegKeyUtilities, "", "DataCountryCode", static_cast<DWORD>(c.setting));
        EXPECT_STREQ(Format(c.text), c.expected) << c.setting << " " << c.text;
    }
}

TEST_F(DBAccessUITest, EntryPoints) {
    double value = 3.5;
    // Text without a token comes back unchanged and leaves the number alone, hence the 3.5 still
    // expected afterwards.
    EXPECT_STREQ(FormatValueList(*db, "no token here", "$", 2, value), "no token here");
    EXPECT_DOUBLE_EQ(value, 3.5);

    // [$][2][1] cuts "abc" to "b"; the text then grows to "b and 5", which counts as 0, so adding
    // 3 gives 3 and not 8.
    const CString text = "abc[$][2][1] and 5[+]3";
    long code = ParseFormatToken(text);
    EXPECT_EQ(code, 1048576 | 3);
    // Left to right: the whole text built so far is the operand of the next token.
    EXPECT_STREQ(FormatExpression(*db, text, code, "", 2, value), "3");
    EXPECT_DOUBLE_EQ(value, 3);
    // A code that does not fit the text falls back to the text's own first token.
    EXPECT_STREQ(FormatExpression(*db, "hello[U]", 2048 | 1, "", 2, value), "HELLO");

    // Without an open database the queries give the empty text.
    CDBAccessUI closed(true, "ODBC;DSN=VQ_NoSuchSource");
    EXPECT_FALSE(closed.IsOpen());
    // The query yields empty text, which counts as 0, so 0 plus 2 gives "2". The country lookup
    // after it needs no connection.
    EXPECT_STREQ(FormatValueList(closed, "<!>SELECT 1[+]2", "", 2, value), "2");
    EXPECT_STREQ(FormatValueList(closed, "france[I]", "", 2, value), "FR");
}

} // namespace
