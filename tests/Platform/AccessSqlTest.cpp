/*
 * Checks the path that turns Access SQL into SQLite SQL, from single tokens up to statements run
 * on a database. The first tests pin the tokenizer, the unquoting of tokens and the statement
 * splitter by exact text; one table of statement pairs then drives both the rewrite test and the
 * test that a second rewrite changes nothing. The database tests build a small order database
 * through SqliteDatabase, which rewrites a statement, splits it and runs the parts, and compare
 * what queries return. There the base tables must exist before the upgrade list runs, and that
 * list must keep its order, because later statements fill columns that earlier ones add.
 */
#include "Platform/Db/AccessSql.h"
#include "Platform/Db/SqlTokenizer.h"
#include "support/SqliteWithAccess.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// ---- tokenizer ---------------------------------------------------------------------------------

using K = SqlTokenKind;

// One input and the exact token sequence it must give. Spaces and comments are tokens too, so a
// new row has to list them as well, or the count check ends the test.
struct TokenizeCase {
    const char* sql;
    std::vector<std::pair<SqlTokenKind, const char*>> tokens;
};

// The dot is the least obvious case: after ">=" it opens the number .5, but straight after the
// word t it is an operator and only the 5 is a number. A doubled closing mark, as in 'it''s' or
// [a]]b], stays inside its token instead of ending it. A line comment stops before the newline,
// which then becomes a space token of its own.
TEST(SqlTokenizerTest, SplitsQuotesBracketsCommentsAndDates) {
    const std::vector<TokenizeCase> cases = {
        {"SELECT [a b].x FROM t WHERE s = 'it''s' -- TOP 'x\n;",
         {{K::Word, "SELECT"},  {K::Space, " "}, {K::BracketName, "[a b]"}, {K::Operator, "."},
          {K::Word, "x"},       {K::Space, " "}, {K::Word, "FROM"},         {K::Space, " "},
          {K::Word, "t"},       {K::Space, " "}, {K::Word, "WHERE"},        {K::Space, " "},
          {K::Word, "s"},       {K::Space, " "}, {K::Operator, "="},        {K::Space, " "},
          {K::Text, "'it''s'"}, {K::Space, " "}, {K::Comment, "-- TOP 'x"}, {K::Space, "\n"},
          {K::Operator, ";"}}},
        {"a<>b/*c;'d*/#1/2/2009 10:00#>=.5",
         {{K::Word, "a"},
          {K::Operator, "<>"},
          {K::Word, "b"},
          {K::Comment, "/*c;'d*/"},
          {K::Date, "#1/2/2009 10:00#"},
          {K::Operator, ">="},
          {K::Number, ".5"}}},
        {"\"x\"\"y\"&1.5e3 t.5 [a]]b]",
         {{K::DoubleText, "\"x\"\"y\""},
          {K::Operator, "&"},
          {K::Number, "1.5e3"},
          {K::Space, " "},
          {K::Word, "t"},
          {K::Operator, "."},
          {K::Number, "5"},
          {K::Space, " "},
          {K::BracketName, "[a]]b]"}}},
        // Unclosed texts, names, dates and comments run to the end.
        {"x = 'abc",
         {{K::Word, "x"}, {K::Space, " "}, {K::Operator, "="}, {K::Space, " "}, {K::Text, "'abc"}}},
        {"[ab", {{K::BracketName, "[ab"}}},
        {"#2009", {{K::Date, "#2009"}}},
        {"/* open", {{K::Comment, "/* open"}}},
        {"a||b", {{K::Word, "a"}, {K::Operator, "||"}, {K::Word, "b"}}},
        {"sür_1$", {{K::Word, "sür_1$"}}},
    };
    for (const TokenizeCase& c : cases) {
        std::vector<SqlToken> tokens = TokenizeSql(c.sql);
        // ASSERT, not EXPECT, because the loop below reads both lists with the same index: with
        // more tokens than expected it would run past the end of the expected list.
        ASSERT_EQ(tokens.size(), c.tokens.size()) << c.sql;
        // Running sum of the token lengths, which is where the next token has to start. For "a||b"
        // the starts are 0, 1 and 3; a gap or an overlap between two tokens would show up as a
        // wrong start.
        int position = 0;
        for (size_t i = 0; i < tokens.size(); ++i) {
            EXPECT_EQ(tokens[i].kind, c.tokens[i].first) << c.sql << " token " << i;
            // The text is compared with its delimiters still on. Wrapping it in std::string makes
            // the comparison go by characters, not by pointer.
            EXPECT_EQ(std::string(tokens[i].text), c.tokens[i].second) << c.sql << " token " << i;
            EXPECT_EQ(tokens[i].position, position) << c.sql << " token " << i;
            position += tokens[i].text.GetLength();
        }
        // The round trip must lose nothing, spaces and comments included. Only then can a caller
        // change a few tokens, join the list again and keep the rest of the statement as it was
        // written.
        EXPECT_EQ(std::string(JoinSqlTokens(tokens)), c.sql);
    }
}

// Undoubling follows the token's own delimiter: '' becomes ' in a text, "" becomes " in a
// double-quoted text and ]] becomes ] in a bracketed name. An unclosed text loses just its opening
// quote, and a plain word comes back unchanged.
TEST(SqlTokenizerTest, ValuesLoseTheirDelimiters) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"'it''s'", "it's"}, {"\"say \"\"hi\"\"\"", "say \"hi\""},
        {"[a]]b]", "a]b"},   {"'open", "open"},
        {"''", ""},          {"nState", "nState"},
    };
    // front() needs at least one token, and each input here gives one: even '' is a text token of
    // two characters. The token list is a temporary that lives to the end of the whole expression,
    // long enough for the value to be copied into the std::string.
    for (const auto& [sql, value] : cases)
        EXPECT_EQ(std::string(SqlTokenValue(TokenizeSql(sql).front())), value) << sql;
}

// Shows what becomes of the pieces between semicolons: they are trimmed, and a piece that is blank
// or holds nothing but a comment is dropped. A comment that stands beside real SQL stays with it.
TEST(SqlTokenizerTest, StatementsSplitOnlyAtSemicolonsOutsideQuotes) {
    CStringArray parts = SplitSqlStatements("A 1;  'x;y' ;; [c;d] -- e;f\n; /* only; */ ;\"g;h\"\n");
    // Copied into standard strings so that one comparison covers count, order and text, and a
    // failure prints the whole list.
    std::vector<std::string> got;
    for (int i = 0; i < parts.GetSize(); ++i)
        got.emplace_back(parts[i]);
    EXPECT_EQ(got, (std::vector<std::string>{"A 1", "'x;y'", "[c;d] -- e;f", "\"g;h\""}));
    // Blank input gives no parts at all rather than one empty part, so a caller looping over the
    // result has nothing to run.
    EXPECT_EQ(SplitSqlStatements("  ").GetSize(), 0);
}

// ---- rewrite -----------------------------------------------------------------------------------

struct Rewrite {
    // The input as Access would take it. Dates are read month first, so #1/2/2009# means
    // 2009/01/02, and a two-digit year 30 becomes 1930. A missing time is written as 00:00, and
    // seconds stay only when they are not zero: 10:00:07 keeps them, 10:00:00 becomes 10:00. Dates
    // are stored as texts and compared as texts, so literals need this one fixed form to sort
    // correctly beside them.
    const char* access;
    // Compared character by character, so spacing and letter case count. For TOP 10 PERCENT the
    // expected LIMIT rounds up: 25 rows give 2.5, the cast gives 2, and the comparison 2.5 > 2
    // adds 1, making 3; 20 rows give exactly 2 and nothing is added.
    const char* sqlite; // nullptr: the statement is fine as it stands and must come back unchanged
};

// One row per statement; add the SQL of new code here.
const std::vector<Rewrite> kRewrites = {
    // Fine as they are.
    {"SELECT ZVVersion from ZV_PROD_VER WHERE ZVProduct = 'FNKD'", nullptr},
    {"UPDATE [TOrder] SET [sCurrency] = 'GBP' where [nOrderSeq] = 5", nullptr},
    {"SELECT sValue from TText where sField = '[%LABEL_LOGO%]'", nullptr},
    {"UPDATE TOrderLine SET nShipped = nQty WHERE nOrderSeq In (1,2) AND nQty<>0", nullptr},
    {"SELECT [nCostPrice] FROM Product WHERE [Product Reference] = 'A&B #1# TOP 2 True'", nullptr},
    {"SELECT [a & b], [True] FROM t", nullptr},
    {"SELECT x FROM t WHERE s LIKE '%a*b?%'", nullptr},
    {"SELECT ISNULL(a, 'x') FROM t", nullptr},
    {"SELECT iif(a > 1, 'big', 'small') FROM t", nullptr},
    {"SELECT a FROM t WHERE b = 'True' AND c = 'No'", nullptr},
    {"SELECT t.Yes, No, t.Len FROM t", nullptr},
    {"SELECT a -- TOP 5 & True\nFROM t", nullptr},
    {"SELECT TOrder.nOrderSeq FROM (TOrder INNER JOIN TCustomer AS Invoice ON TOrder.nInvoiceSeq = "
     "Invoice.nCustSeq) "
     "INNER JOIN TCustomer AS Delivery ON TOrder.nDeliverySeq = Delivery.nCustSeq WHERE (Invoice.ID = 1 OR "
     "Delivery.ID = 1)",
     nullptr},
    {"ALTER TABLE TOrder ADD dTotalPaid double", nullptr},
    {"ALTER TABLE TOrder ADD nOrderType int", nullptr},
    {"ALTER TABLE t ALTER COLUMN n long", nullptr},
    {"CREATE TABLE t (s TEXT(20) COLLATE BINARY, n INTEGER)", nullptr},
    {"UPDATE a LEFT JOIN b ON a.id = b.id SET a.x = 1", nullptr},
    {"DELETE FROM TOrder where nState = 1", nullptr},
    {"INSERT INTO TCompany (sInvoiceID, sProductID) VALUES ('00000001', 'SKU000001') ", nullptr},

    // Texts and dates alone change in place; any other Access word or "&" beside them still gets
    // its own rewrite, wherever it stands.
    {"INSERT INTO t (a, d) VALUES (\"x\", #2026/05/01 10:00#)",
     "INSERT INTO t (a, d) VALUES ('x', '2026/05/01 10:00')"},
    {"SELECT \"it's\"'s' FROM t WHERE d = #2026/05/01 10:00:00# OR d = #2026/05/01 10:00:07#",
     "SELECT 'it''s''s' FROM t WHERE d = '2026/05/01 10:00' OR d = '2026/05/01 10:00:07'"},
    {"INSERT INTO t (d, f) VALUES (#2026/05/01#, True)",
     "INSERT INTO t (d, f) VALUES ('2026/05/01 00:00', 1)"},
    {"INSERT INTO t (s) VALUES (\"a\" & #2026/05/01#)",
     "INSERT INTO t (s) VALUES ('a' || '2026/05/01 00:00')"},
    {"SELECT a FROM t WHERE f = yEs AND d > #1/2/2009#",
     "SELECT a FROM t WHERE f = 1 AND d > '2009/01/02 00:00'"},
    {"SELECT 1Len(\"ab\") FROM t", "SELECT 1length('ab') FROM t"},
    {"UPDATE t SET t.d = #2026/05/01 10:00#", "UPDATE t SET d = '2026/05/01 10:00'"},
    {"DELETE * FROM t WHERE d < #2026/05/01#", "DELETE FROM t WHERE d < '2026/05/01 00:00'"},
    {"SELECT a FROM t WHERE s LIKE \"a*\"", "SELECT a FROM t WHERE s LIKE 'a%'"},
    // Leap days, the end of the day and the oldest years read exactly as the general reader does.
    {"SELECT #2024/02/29#, #0999/01/02 23:59:59#", "SELECT '2024/02/29 00:00', '0999/01/02 23:59:59'"},
    {"SELECT #2023/02/29#, #2026/05/01 24:00#, #2026/13/01#, #2026/05/01 10:60#", nullptr},

    // TOP n: LIMIT at the end of its own query.
    {"SELECT TOP 1 C1 FROM ZV_YHX_OrderDetail", "SELECT C1 FROM ZV_YHX_OrderDetail LIMIT 1"},
    {"select top 1 nConnectID from TConnect order by nConnectID desc",
     "select nConnectID from TConnect order by nConnectID desc LIMIT 1"},
    {"SELECT DISTINCT TOP 5 sSKU FROM TOrderLine;", "SELECT DISTINCT sSKU FROM TOrderLine LIMIT 5;"},
    {"SELECT a FROM t WHERE id IN (SELECT TOP 2 id FROM u ORDER BY id) ORDER BY a",
     "SELECT a FROM t WHERE id IN (SELECT id FROM u ORDER BY id LIMIT 2) ORDER BY a"},
    {"SELECT TOP 10 PERCENT a FROM t ORDER BY a", "SELECT a FROM t ORDER BY a LIMIT (SELECT CAST(c AS "
                                                  "INTEGER) + (c > CAST(c AS INTEGER)) FROM (SELECT COUNT(*) "
                                                  "* 10 / 100.0 AS c FROM (SELECT a FROM t ORDER BY a)))"},
    {"SELECT DISTINCTROW a FROM t", "SELECT a FROM t"},

    // IsNull with one argument.
    {"UPDATE TOrder SET dTotalPaid = 0.0 WHERE sPaymentDate = '' OR IsNull(sPaymentDate)",
     "UPDATE TOrder SET dTotalPaid = 0.0 WHERE sPaymentDate = '' OR (sPaymentDate IS NULL)"},
    {"SELECT a FROM t ORDER BY Val(iif(isnull(sBinLocation), '',sBinLocation)),[TOrderLine].[sSKU]",
     "SELECT a FROM t ORDER BY Val(iif((sBinLocation IS NULL), '',sBinLocation)),[TOrderLine].[sSKU]"},
    {"SELECT a FROM t WHERE NOT IsNull([TProductMain].[sSupplier2])",
     "SELECT a FROM t WHERE NOT ([TProductMain].[sSupplier2] IS NULL)"},

    // Dates in the stored form; an impossible date stays as written, for SQLite to refuse.
    {"SELECT * FROM TOrder WHERE sOrderDate >= #3/31/2009# AND sOrderDate < #2009-04-01 14:05:30#",
     "SELECT * FROM TOrder WHERE sOrderDate >= '2009/03/31 00:00' AND sOrderDate < '2009/04/01 14:05:30'"},
    {"SELECT #31-Mar-09 2:05 PM#, #2009/03/31 12:00 AM#, #1/2/30#",
     "SELECT '2009/03/31 14:05', '2009/03/31 00:00', '1930/01/02 00:00'"},
    {"SELECT #13/45/2009#", nullptr},

    // Texts joined, literals, quotes, LIKE patterns, functions.
    {"SELECT sName & ' ' & sCompany FROM TCustomer", "SELECT sName || ' ' || sCompany FROM TCustomer"},
    {"SELECT x from t where TRUE = FALSE", "SELECT x from t where 1 = 0"},
    {"SELECT [nID] FROM [PaymentMethods] WHERE bEnabled = TRUE OR bCustomerUseOnly = true",
     "SELECT [nID] FROM [PaymentMethods] WHERE bEnabled = 1 OR bCustomerUseOnly = 1"},
    {"UPDATE t SET b = Yes WHERE c <> No", "UPDATE t SET b = 1 WHERE c <> 0"},
    {"SELECT \"it's\" FROM t", "SELECT 'it''s' FROM t"},
    {"SELECT x FROM t WHERE s LIKE 'A*' AND u NOT LIKE \"?b[*]\"",
     "SELECT x FROM t WHERE s LIKE 'A%' AND u NOT LIKE '_b*'"},
    {"SELECT Len(sName), Mid(sName, 2, 3), Left(sSKU, 3), Right (sSKU, 2), Chr(65) FROM t",
     "SELECT length(sName), substr(sName, 2, 3), AccessLeft(sSKU, 3), AccessRight (sSKU, 2), char(65) FROM "
     "t"},

    // DELETE names its table once.
    {"Delete * from TColour", "Delete from TColour"},
    {"DELETE TOrder.* FROM TOrder WHERE nState = 1", "DELETE FROM TOrder WHERE nState = 1"},

    // UPDATE: no qualified column on the left of SET; joins become UPDATE ... FROM.
    {"UPDATE [TOrder] SET [TOrder].nPaymentStatus = 10, [TOrder].[sPaymentDate] = '2009/04/01 10:00', "
     "[TOrder].[dTotalPaid] = [TOrder].[dGrandTotal] WHERE ((TOrder.nPaymentStatus <> 10) AND "
     "((TOrder.[nOrderSeq]) "
     "In (1,2)))",
     "UPDATE [TOrder] SET nPaymentStatus = 10, [sPaymentDate] = '2009/04/01 10:00', [dTotalPaid] = "
     "[TOrder].[dGrandTotal] WHERE ((TOrder.nPaymentStatus <> 10) AND ((TOrder.[nOrderSeq]) In (1,2)))"},
    {"UPDATE TOrder INNER JOIN TOrderLine ON TOrder.nOrderSeq = TOrderLine.nOrderSeq SET TOrderLine.sTransID "
     "= "
     "TOrder.sTransactionID",
     "UPDATE TOrderLine SET sTransID = TOrder.sTransactionID FROM TOrder WHERE (TOrder.nOrderSeq = "
     "TOrderLine.nOrderSeq)"},
    {"UPDATE [TCustomValues] INNER JOIN [TOrder] ON [TCustomValues].[nOrderSeq] = [TOrder].[nOrderSeq] Set "
     "C21 = "
     "'x', C22 = 'y' where [TOrder].[nOrderSeq] = 7",
     "UPDATE [TCustomValues] SET C21 = 'x', C22 = 'y' FROM [TOrder] WHERE ([TCustomValues].[nOrderSeq] = "
     "[TOrder].[nOrderSeq]) AND ([TOrder].[nOrderSeq] = 7)"},
    {"UPDATE [TOrder] INNER JOIN TCustomer ON TOrder.nInvoiceSeq = TCustomer.nCustSeq SET TCustomer.sName = "
     "'O''Neil; Ltd', TCustomer.sTel = '1' where TOrder.nOrderSeq = 3;",
     "UPDATE TCustomer SET sName = 'O''Neil; Ltd', sTel = '1' FROM [TOrder] WHERE (TOrder.nInvoiceSeq = "
     "TCustomer.nCustSeq) AND (TOrder.nOrderSeq = 3);"},
    {"UPDATE (TOrder INNER JOIN TCustomer AS Invoice ON TOrder.nInvoiceSeq = Invoice.nCustSeq) INNER JOIN "
     "TCustomer AS Delivery ON TOrder.nDeliverySeq = Delivery.nCustSeq SET Delivery.sName = Invoice.sName "
     "WHERE "
     "TOrder.nOrderSeq = 1",
     "UPDATE TCustomer AS Delivery SET sName = Invoice.sName FROM TOrder, TCustomer AS Invoice WHERE "
     "(TOrder.nInvoiceSeq = Invoice.nCustSeq) AND (TOrder.nDeliverySeq = Delivery.nCustSeq) AND "
     "(TOrder.nOrderSeq = "
     "1)"},

    // Column types; several columns in one ALTER become one statement each.
    {"ALTER TABLE TOrder ADD bEmailSent Bit", "ALTER TABLE TOrder ADD bEmailSent INTEGER DEFAULT 0"},
    {"ALTER TABLE t ADD COLUMN b YESNO DEFAULT 1", "ALTER TABLE t ADD COLUMN b INTEGER DEFAULT 1"},
    {"ALTER TABLE TCustomer ADD sFax varchar(50)",
     "ALTER TABLE TCustomer ADD sFax varchar(50) COLLATE NOCASE"},
    {"ALTER TABLE TColour Add Column  sName TEXT(255) ",
     "ALTER TABLE TColour Add Column  sName TEXT(255) COLLATE NOCASE "},
    {"ALTER TABLE TCustomer ADD sCode varchar(50),sNotes memo",
     "ALTER TABLE TCustomer ADD sCode varchar(50) COLLATE NOCASE; ALTER TABLE TCustomer ADD sNotes TEXT "
     "COLLATE "
     "NOCASE"},
    {"ALTER TABLE TProductMain ADD sCorvex varchar(30) ,sAmazon_mp varchar(30)",
     "ALTER TABLE TProductMain ADD sCorvex varchar(30) COLLATE NOCASE; ALTER TABLE TProductMain ADD "
     "sAmazon_mp "
     "varchar(30) COLLATE NOCASE"},
    {"ALTER TABLE TOrder ADD COLUMN sPurchaseOrderPrintDate varchar(50), nPurchaseOrderStatus long;",
     "ALTER TABLE TOrder ADD COLUMN sPurchaseOrderPrintDate varchar(50) COLLATE NOCASE; ALTER TABLE TOrder "
     "ADD "
     "COLUMN nPurchaseOrderStatus INTEGER;"},
    {"ALTER TABLE TOrder ALTER COLUMN sShippingInstructions TEXT(255)",
     "UPDATE TOrder SET sShippingInstructions = sShippingInstructions WHERE 0"},
    {"CREATE TABLE TConnect (nID long, nConnectID long, sConnect memo)",
     "CREATE TABLE TConnect (nID INTEGER, nConnectID INTEGER, sConnect TEXT COLLATE NOCASE)"},
    {"CREATE TABLE ZV_PROD_VER (ZVProduct char(10), ZVVersion short)",
     "CREATE TABLE ZV_PROD_VER (ZVProduct char(10) COLLATE NOCASE, ZVVersion INTEGER)"},
    {"CREATE TABLE t (ID COUNTER PRIMARY KEY, d DATETIME, c CURRENCY, f SINGLE, b BYTE, o LONGBINARY, n "
     "AUTOINCREMENT(1,1), CONSTRAINT u UNIQUE (d))",
     "CREATE TABLE t (ID INTEGER PRIMARY KEY AUTOINCREMENT, d TEXT COLLATE NOCASE, c REAL, f REAL, b "
     "INTEGER, o BLOB, n "
     "INTEGER "
     "PRIMARY KEY AUTOINCREMENT, CONSTRAINT u UNIQUE (d))"},
};

// In the rows where an UPDATE joins tables, the table whose columns stand on the left of SET
// becomes the target and the others move to FROM. Where those columns carry no table name, as with
// C21, the first table named is the target. The ON conditions and the old WHERE are each put in
// parentheses before they are joined with AND, so an OR inside one of them cannot swallow the
// others.
TEST(AccessSqlTest, StatementsBecomeSqliteStatements) {
    for (const Rewrite& row : kRewrites) {
        // A null second column stands for the input itself, so a row that must not change needs
        // its text written just once.
        std::string expected = row.sqlite ? row.sqlite : row.access;
        EXPECT_EQ(std::string(RewriteAccessSql(row.access)), expected) << row.access;
    }
}

// Runs the output through the rewrite again, which matters wherever the output still looks like
// Access SQL. The pattern '_b*' is such a case: a second pass that took its star for a wildcard
// would turn a literal star into "match anything". A column that already has COLLATE NOCASE or
// DEFAULT 0 must likewise not get it twice.
TEST(AccessSqlTest, RewritingTwiceChangesNothingMore) {
    for (const Rewrite& row : kRewrites) {
        // Kept as a whole, even when one ALTER has become several statements joined by semicolons,
        // so the second pass must also cope with a list of statements.
        CString once = RewriteAccessSql(row.access);
        EXPECT_EQ(std::string(RewriteAccessSql(once)), std::string(once)) << row.access;
    }
}

// ---- the rewrite run on a real SQLite database ------------------------------------------------

// A site's order database on SQLite with the extension loaded, as the driver opens it, spoken to
// in the Access dialect.
class SqliteDatabase {
public:
    // Has to be checked before anything is run: the statements below use functions such as
    // AccessLeft, DateAdd and Val, which SQLite gets from the extension.
    bool Loaded() const { return m_db.Loaded(); }
    const std::string& LoadError() const { return m_db.LoadError(); }

    // Runs an Access statement the way the database layer does: rewritten, split, every part run.
    // Empty when all parts ran, else SQLite's message for the first failure.
    std::string Run(const CString& access) {
        // Holds the first failure only. Later parts still run after it, and their errors are not
        // added, so the message points at the part that went wrong first.
        std::string failure;
        // The rewrite must come before the split, because it can turn one statement into several.
        // An ALTER that adds two columns comes back as two ALTERs with a semicolon between them,
        // and each has to reach SQLite as its own part.
        CStringArray parts = SplitSqlStatements(RewriteAccessSql(access));
        for (int i = 0; i < parts.GetSize(); ++i) {
            // No early exit on an error: an ALTER adding several columns must still add the rest
            // when one of them exists already. Run opens no transaction of its own and undoes
            // nothing, so the parts that worked keep their effect.
            std::string error = m_db.Execute(std::string(parts[i]));
            // The message starts with the rewritten part, not with the Access text, which shows at
            // once whether the rewrite or the data is to blame.
            if (!error.empty() && failure.empty())
                failure = std::string(parts[i]) + ": " + error;
        }
        return failure;
    }

    // The first column of the first row of an Access SELECT as text, "<null>", "<none>" or "<error>".
    std::string Query(const CString& access) {
        // Not split, unlike in Run, so the text should hold a single SELECT. A query that fails
        // gives a marker text instead of a value, so it cannot pass for an empty or a zero result
        // in the comparisons below.
        return m_db.FirstValue(std::string(RewriteAccessSql(access)));
    }

private:
    // Held by value, so each SqliteDatabase has its own. Tests rely on a new one being empty,
    // since the CREATE TABLE statements of the base schema must succeed on it.
    vqtest::SqliteWithAccess m_db;
};

// The master database's base tables, written in the Access dialect, with a few orders: order 1 paid
// with two lines, order 2 unpaid with one, order 3 with a NULL payment date and no lines.
const char* kBaseSchema[] = {
    "CREATE TABLE TOrder (ID COUNTER, sSalesSource varchar(50), sSalesNum varchar(50), nInvoiceSeq long, "
    "nDeliverySeq long, dGrandTotal double, sPaymentMethod varchar(50), sOrderDate varchar(50), sPaymentDate "
    "varchar(50), sTransactionID varchar(50), nOrderSeq long, nState long, nPaymentStatus long, "
    "nShippedStatus long, "
    "sDispatchDate varchar(50), sShippingInstructions varchar(50), sFeedbackLeft varchar(50), "
    "sFeedbackReceived "
    "varchar(50), mNotes memo)",
    "CREATE TABLE TOrderLine (sItemID text, sItemTitle text, sSKU text, nQty long, dTotal double, nOrderSeq "
    "long, "
    "nOrderLineSeq long, nProductSeq long, nShipped long)",
    "CREATE TABLE TCustomer (ID COUNTER, sName varchar(255), sTel varchar(100), sCompany varchar(255), "
    "nCustSeq "
    "long, nState long, nType long)",
    "CREATE TABLE TCustomValues (nOrderSeq long, C1 text, C21 text, C22 text)",
    "CREATE TABLE TCompany (ID COUNTER, sCompany text)",
    "CREATE TABLE TText (ID COUNTER, sField text, sValue memo, sDesc text, nType long)",
    "CREATE TABLE TColour (nColourSeq long, nRGB long)",
    "CREATE TABLE ZV_PROD_VER (ZVProduct char(10), ZVVersion short)",
    "INSERT INTO TOrder (sSalesSource, sSalesNum, nInvoiceSeq, nDeliverySeq, dGrandTotal, sOrderDate, "
    "sPaymentDate, "
    "sTransactionID, nOrderSeq, nState, nPaymentStatus, nShippedStatus) VALUES ('eBay', 'A100', 1, 2, 10.5, "
    "'2009/03/30 09:00', '2009/03/31 14:05', 'T1', 1, 0, 10, 0)",
    "INSERT INTO TOrder (sSalesSource, sSalesNum, nInvoiceSeq, nDeliverySeq, dGrandTotal, sOrderDate, "
    "sPaymentDate, "
    "sTransactionID, nOrderSeq, nState, nPaymentStatus, nShippedStatus) VALUES ('Amazon', 'B200', 3, 4, 20, "
    "'2009/03/31 08:00', '', 'T2', 2, 0, 6, 0)",
    "INSERT INTO TOrder (sSalesSource, sSalesNum, nInvoiceSeq, nDeliverySeq, dGrandTotal, sOrderDate, "
    "sPaymentDate, "
    "sTransactionID, nOrderSeq, nState, nPaymentStatus, nShippedStatus) VALUES ('eBay', 'A300', 5, 6, 30, "
    "'2009/04/02 12:00', NULL, 'T3', 3, 1, 0, 0)",
    "INSERT INTO TOrderLine (sSKU, nQty, dTotal, nOrderSeq, nOrderLineSeq, nProductSeq, nShipped) VALUES "
    "('SKU-1', "
    "2, 5, 1, 11, 1, 0)",
    "INSERT INTO TOrderLine (sSKU, nQty, dTotal, nOrderSeq, nOrderLineSeq, nProductSeq, nShipped) VALUES "
    "('SKU-2', "
    "1, 5.5, 1, 12, 2, 0)",
    "INSERT INTO TOrderLine (sSKU, nQty, dTotal, nOrderSeq, nOrderLineSeq, nProductSeq, nShipped) VALUES "
    "('SKU-1', "
    "3, 20, 2, 21, 1, 0)",
    "INSERT INTO TCustomer (sName, nCustSeq, nState, nType) VALUES ('Ann Invoice', 1, 0, 0)",
    "INSERT INTO TCustomer (sName, nCustSeq, nState, nType) VALUES ('Ann Delivery', 2, 0, 1)",
    "INSERT INTO TCustomer (sName, nCustSeq, nState, nType) VALUES ('Bob Invoice', 3, 0, 0)",
    "INSERT INTO TCustomer (sName, nCustSeq, nState, nType) VALUES ('Bob Delivery', 4, 0, 1)",
    "INSERT INTO TCustomer (sName, nCustSeq, nState, nType) VALUES ('Cy Invoice', 5, 0, 0)",
    "INSERT INTO TCustomer (sName, nCustSeq, nState, nType) VALUES ('Cy Delivery', 6, 0, 1)",
    "INSERT INTO TCustomValues (nOrderSeq, C1) VALUES (1, 'one')",
    "INSERT INTO TCompany (sCompany) VALUES ('Shop')",
};

// Column list with its parentheses, placed behind the table name when the CREATE statement is
// built. It must hold only what the table has at creation: nState, for example, is added by a
// later ALTER, and listing it here too would make that ALTER fail on a duplicate column.
const char* kProductMainColumns = "(nID long,sSKU varchar(255),sEAN varchar(50),dWeight double,sType "
                                  "varchar(100),dCostPrice double,sBinLocation "
                                  "varchar(100),bUseStockControl short,nCurrentStock long,nReorderStockLvl "
                                  "long,nOutOfStockLvl long,sSupplier "
                                  "varchar(255),sNotes memo)";
// The same kind of list for the second product table. Its nID, like the one of TProductMain, is
// the column that order lines are joined to through nProductSeq. nSiteStock and nState are left
// out because the upgrade adds them afterwards.
const char* kProductMinorColumns =
    "(sTitle varchar(255),sDescription memo,dPrice double,dShipCost double,dVATRate double,sCurrency "
    "varchar(10),nSellingPlatform short,sBrand varchar(100),sManufacturer varchar(100),sProductType "
    "varchar(100),sCondition varchar(50),sImage1 memo,sImage2 memo,sImage3 memo,sImage4 memo,sImage5 "
    "memo,sSearchTerms "
    "memo,sWebPage memo,sCategory varchar(200),sSellingFormat varchar(100),sDuration "
    "varchar(50),sAvailability "
    "varchar(100),dOriginalPrice double,sShippingDest varchar(100),ASIN varchar(100),sCustVal1 "
    "memo,sCustVal2 "
    "memo,sCustVal3 memo,sCustVal4 memo,sCustVal5 memo,sCustVal6 memo,sCustVal7 memo,sCustVal8 "
    "memo,sCustVal9 "
    "memo,sCustVal10 memo,sCustVal11 memo,sCustVal12 memo,sCustVal13 memo,sCustVal14 memo,sCustVal15 "
    "memo,sCustVal16 memo,sCustVal17 memo,sCustVal18 memo,sCustVal19 memo,sCustVal20 memo,nSubID long,nID "
    "long)";

// Every statement of the schema upgrade, levels 1 to 24 in order, exactly as the upgrade sends them;
// level 23 sends its INSERT or its UPDATE by what it finds, and both are here.
std::vector<CString> UpgradeStatements() {
    // The statements that come before the product tables are created. The order of the whole list
    // is part of the test: an UPDATE that fills a column stands behind the ALTER that adds it.
    std::vector<CString> statements = {
        "ALTER TABLE TOrder ADD bEmailSent Bit",          "ALTER TABLE TOrder ADD bEmailFeedback Bit",
        "ALTER TABLE TOrder ADD bEmailExtra1 Bit",        "ALTER TABLE TOrder ADD bEmailExtra2 Bit",
        "ALTER TABLE TCustomer ADD sFax varchar(50)",     "ALTER TABLE TCompany ADD sFax varchar(50)",
        "ALTER TABLE TOrder ADD sImportDate varchar(50)", "ALTER TABLE TOrder ADD nOrderType int",
    };
    // One buffer used for both CREATE statements. push_back stores a copy, so the second Format
    // does not touch the statement already in the list.
    CString create;
    create.Format("CREATE TABLE %s %s", "TProductMain", kProductMainColumns);
    statements.push_back(create);
    create.Format("CREATE TABLE %s %s", "TProductMinor", kProductMinorColumns);
    statements.push_back(create);
    // The two dTotalPaid updates belong together. "sPaymentDate <> ''" is not true for a NULL
    // date, so the first skips order 3, and the IsNull test in the second catches it. The INSERT
    // into TCompany and the UPDATE after it both run here: the table goes from one row to two, and
    // the UPDATE, having no WHERE, sets both.
    const char* rest[] = {
        "ALTER TABLE TProductMain ADD nState int",
        "ALTER TABLE TProductMinor ADD nSiteStock long",
        "ALTER TABLE TProductMinor ADD nState int",
        "ALTER TABLE TProductMain ADD dShipCostPrice double",
        "ALTER TABLE TText ADD sCheckField varchar(50)",
        "ALTER TABLE TText ADD sCheckValue varchar(255)",
        "ALTER TABLE TProductMain ADD sCorvex varchar(30) ,sAmazon_mp varchar(30),sAmazon_sc "
        "varchar(30),sCube_cart "
        "varchar(30),sEbay varchar(30),sEbid varchar(30),sFennick varchar(30),sOscommerce "
        "varchar(30),sPlaytrade "
        "varchar(30),sRoman_cart varchar(30)",
        "ALTER TABLE TProductMain ADD sEdirectory varchar(30),sInterspire varchar(30)",
        "ALTER TABLE TOrder ALTER COLUMN sShippingInstructions TEXT(255)",
        "ALTER TABLE TOrder ADD sOrderChangeDate varchar(50)",
        "ALTER TABLE TOrder ADD sInvoicePrintDate varchar(50)",
        "ALTER TABLE TOrder ADD sPackingListPrintDate varchar(50)",
        "ALTER TABLE TProductMain ADD sSupplier2 varchar(255), sSupplier3 varchar(255), sXCart varchar(30)",
        "ALTER TABLE TOrder ADD dTotalPaid double",
        "UPDATE TOrder SET dTotalPaid = dGrandTotal WHERE sPaymentDate <> ''",
        "UPDATE TOrder SET dTotalPaid = 0.0 WHERE sPaymentDate = '' OR IsNull(sPaymentDate)",
        "ALTER TABLE TCustomer ADD sCode varchar(50),sNotes memo",
        "ALTER TABLE TOrderLine ALTER COLUMN sItemTitle memo",
        "ALTER TABLE TOrder ADD sPurchaseOrderPrintDate varchar(50), nPurchaseOrderStatus long",
        "ALTER TABLE TOrder ADD dOriginalGrandTotal double",
        "UPDATE TOrder SET dOriginalGrandTotal = dGrandTotal",
        "ALTER TABLE TProductMain ADD bUseStockDays short, nLeadTimeDays long, nReorderDays long, "
        "nStockCalcMode long, "
        "nStockCalcDays long, nStockPackSize long, bAddLeadTime short, nMinimumLevel long",
        "UPDATE TProductMain SET bUseStockDays = 0, nLeadTimeDays = 0, nReorderDays = 0, nStockCalcMode = 0, "
        "nStockCalcDays = 0, nStockPackSize = 1, bAddLeadTime = 0, nMinimumLevel = 0",
        "ALTER TABLE TOrderLine ADD sTransID varchar(50)",
        "UPDATE TOrder INNER JOIN TOrderLine ON TOrder.nOrderSeq = TOrderLine.nOrderSeq SET "
        "TOrderLine.sTransID = "
        "TOrder.sTransactionID",
        "ALTER TABLE TProductMain ADD nSellPackSize long",
        "UPDATE TProductMain SET nSellPackSize = 1",
        "ALTER TABLE TOrder ALTER COLUMN sFeedbackLeft varchar(255)",
        "ALTER TABLE TOrder ALTER COLUMN sFeedbackReceived varchar(255)",
        "ALTER TABLE TOrder ADD sSalesName varchar(50)",
        "UPDATE TOrder SET sSalesName = sSalesSource",
        "ALTER TABLE TProductMain ADD sComponentID varchar(255), sComponentQty varchar(255), "
        "bComponentsOnOrder short",
        "ALTER TABLE TCompany ADD sInvoiceID varchar(50), sProductID varchar(50)",
        "SELECT ID from TCompany",
        "INSERT INTO TCompany (sInvoiceID, sProductID) VALUES ('00000001', 'SKU000001') ",
        "UPDATE TCompany SET sInvoiceID = '00000001', sProductID = ' SKU000001'",
        "ALTER TABLE TOrder ADD sCourier varchar(50), sTrackingID varchar(100), sTrackingInfo varchar(100), "
        "nConnectID "
        "long",
        "CREATE TABLE TConnect (nID long, nConnectID long, sConnect memo)",
    };
    // Appended after the CREATE statements, because many of these alter the product tables. Each C
    // string is converted to a CString as it is inserted.
    statements.insert(statements.end(), std::begin(rest), std::end(rest));
    return statements;
}

// Tells the statements that must fail on a second run from those that must succeed. The match is
// case sensitive and needs a space on both sides, so the column bAddLeadTime in an UPDATE does not
// count as adding. ALTER COLUMN does not count either: it is rewritten to an UPDATE with WHERE 0,
// which can run any number of times. A new statement in the list has to use the same capitals to
// be sorted correctly.
bool AddsToTheSchema(const CString& statement) {
    return statement.Find(" ADD ") >= 0 || statement.Left(6) == "CREATE";
}

// Google Test makes a new fixture object for each test, so each test starts with its own database,
// holding the base schema and its few orders. The upgrade is left to the test, since one of them
// needs the tables as they were before it.
class AccessSqlDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes first because a fatal failure in SetUp keeps the test body from running; a missing
        // extension is then reported once with its load error, not as a row of failed queries.
        ASSERT_TRUE(m_db.Loaded()) << m_db.LoadError();
        for (const char* statement : kBaseSchema)
            ASSERT_EQ(m_db.Run(statement), "");
    }

    // Brings the base tables to the last level and needs them fresh, as a second call would fail
    // at the first ALTER that adds a column. It returns void because the ASSERT macros leave the
    // function with a plain return.
    void Upgrade() {
        for (const CString& statement : UpgradeStatements())
            ASSERT_EQ(m_db.Run(statement), "") << statement;
    }

    SqliteDatabase m_db;
};

// Reads the data back after the upgrade, because a statement that runs without error can still
// have set the wrong rows.
TEST_F(AccessSqlDatabaseTest, EveryUpgradeStatementRunsAndDoesWhatAccessDid) {
    Upgrade();

    // The value is the text form of the result. A column of type double holds 20 as a real number
    // and gives "20.0", while a count gives a plain "2".
    struct Check {
        const char* query;
        const char* value;
    };
    const std::vector<Check> checks = {
        // Level 13: paid by the payment date; a NULL date counts as unpaid.
        {"SELECT dTotalPaid FROM TOrder WHERE nOrderSeq = 1", "10.5"},
        {"SELECT dTotalPaid FROM TOrder WHERE nOrderSeq = 2", "0.0"},
        {"SELECT dTotalPaid FROM TOrder WHERE nOrderSeq = 3", "0.0"},
        {"SELECT dOriginalGrandTotal FROM TOrder WHERE nOrderSeq = 2", "20.0"},
        // Level 18 copies each order's transaction id into its own lines only.
        {"SELECT sTransID FROM TOrderLine WHERE nOrderLineSeq = 12", "T1"},
        {"SELECT sTransID FROM TOrderLine WHERE nOrderLineSeq = 21", "T2"},
        {"SELECT sSalesName FROM TOrder WHERE nOrderSeq = 3", "eBay"},
        {"SELECT sProductID FROM TCompany WHERE ID = 1", " SKU000001"},
        {"SELECT count(*) FROM TCompany WHERE sInvoiceID = '00000001'", "2"},
        // A yes/no column added to existing orders reads False there, so "= false" finds them.
        {"SELECT count(*) FROM TOrder WHERE bEmailSent = false", "3"},
        {"SELECT sSalesSource FROM TOrder WHERE nOrderSeq = 2 AND bEmailFeedback = False", "Amazon"},
        // Texts compare without regard to case, in base and in added columns alike.
        {"SELECT count(*) FROM TOrder WHERE sSalesSource = 'EBAY'", "2"},
        {"SELECT count(*) FROM TOrder WHERE sSalesName = 'ebay'", "2"},
        {"SELECT count(*) FROM TProductMain", "0"},
        {"SELECT count(*) FROM ZV_PROD_VER", "0"},
        {"SELECT count(*) FROM TConnect", "0"},
    };
    for (const Check& check : checks)
        EXPECT_EQ(m_db.Query(check.query), check.value) << check.query;
}

// A level set back by hand runs everything again: what adds to the schema fails as it did on
// Access, where the upgrade ignores it; the data fixes and the type changes run again.
TEST_F(AccessSqlDatabaseTest, UpgradeRunTwiceFailsOnlyWhereItAddsWhatIsThere) {
    Upgrade();
    // The second pass over the same list. A failure is expected from a CREATE, whose table exists,
    // and from an ALTER whose columns are all there; an ALTER for several columns fails in each of
    // its parts.
    for (const CString& statement : UpgradeStatements()) {
        std::string failure = m_db.Run(statement);
        if (AddsToTheSchema(statement))
            EXPECT_NE(failure, "") << statement;
        else
            EXPECT_EQ(failure, "") << statement;
    }
    // The data fix ran twice and must give the same answer: order 1 still has its payment date, so
    // its total is copied again and not reset to 0.0.
    EXPECT_EQ(m_db.Query("SELECT dTotalPaid FROM TOrder WHERE nOrderSeq = 1"), "10.5");
}

// A partly upgraded database: the column that exists fails its part, the others are still added.
TEST_F(AccessSqlDatabaseTest, SeveralColumnsAreAddedPastOneThatExists) {
    // Works on the base tables without Upgrade, which would have added this column together with
    // its neighbours. Adding just one of the four sets up the half-finished state.
    ASSERT_EQ(m_db.Run("ALTER TABLE TOrder ADD sTrackingID varchar(100)"), "");
    // Becomes four ALTERs. The second, for sTrackingID, fails and is what Run reports; the third
    // and fourth are still carried out.
    EXPECT_NE(m_db.Run("ALTER TABLE TOrder ADD sCourier varchar(50), sTrackingID varchar(100), sTrackingInfo "
                       "varchar(100), nConnectID long"),
              "");
    // Proves two things at once: a missing column would make the query fail and give the error
    // marker, and the count of 3 shows that the new columns are NULL in the three existing orders.
    EXPECT_EQ(m_db.Query("SELECT count(*) FROM TOrder WHERE sCourier IS NULL AND nConnectID IS NULL AND "
                         "sTrackingInfo IS NULL"),
              "3");
}

// One row of the table below: an optional change, a query and its expected text. The members are
// bare pointers, so strings built at run time must outlive the rows that point to them.
struct StatementCase {
    const char* statement; // run first, unless empty
    const char* query;
    const char* value;
};

// The system's own statements on an upgraded database: each row starts from the same data.
TEST_F(AccessSqlDatabaseTest, SystemStatementsWorkOnTheUpgradedDatabase) {
    // The joins to lines and customers are inner joins, so an order without lines drops out. Only
    // TCustomValues is joined from the outside, which keeps orders that have no row there.
    const char* allDataInner =
        "TCustomValues RIGHT JOIN (TCustomer AS Delivery INNER JOIN (TCustomer AS Invoice INNER JOIN "
        "(TOrderLine INNER "
        "JOIN TOrder ON TOrderLine.nOrderSeq = TOrder.nOrderSeq) ON Invoice.nCustSeq = TOrder.nInvoiceSeq) "
        "ON "
        "Delivery.nCustSeq = TOrder.nDeliverySeq) ON TCustomValues.nOrderSeq = TOrder.nOrderSeq";
    // The same tables with a RIGHT JOIN at each level. TOrder is the innermost right side, so an
    // order survives even with no line, customer or custom values, and the missing columns read
    // NULL.
    const char* allDataOuter =
        "TCustomValues RIGHT JOIN (TCustomer AS Delivery RIGHT JOIN (TCustomer AS Invoice RIGHT JOIN "
        "(TOrderLine RIGHT "
        "JOIN TOrder ON TOrderLine.nOrderSeq = TOrder.nOrderSeq) ON Invoice.nCustSeq = TOrder.nInvoiceSeq) "
        "ON "
        "Delivery.nCustSeq = TOrder.nDeliverySeq) ON TCustomValues.nOrderSeq = TOrder.nOrderSeq";
    // Here the two product tables hang on by LEFT JOIN. They are empty in this test, yet the order
    // lines must still come through; inner joins would return nothing.
    const char* substData =
        "((TOrderLine INNER JOIN (TCustomValues RIGHT JOIN ((TCustomer AS Invoice INNER JOIN TOrder ON "
        "Invoice.nCustSeq = TOrder.nInvoiceSeq) INNER JOIN TCustomer AS Delivery ON TOrder.nDeliverySeq = "
        "Delivery.nCustSeq) ON TCustomValues.nOrderSeq = TOrder.nOrderSeq) ON TOrderLine.nOrderSeq = "
        "TOrder.nOrderSeq) LEFT JOIN TProductMain ON TOrderLine.nProductSeq = TProductMain.nID) LEFT JOIN "
        "TProductMinor ON TOrderLine.nProductSeq = TProductMinor.nID";
    // Builds a SELECT around one of the FROM clauses above, so the long join text is written once.
    // It returns a std::string that owns the result.
    auto from = [](const char* select, const char* clause, const char* rest) {
        return std::string(select) + " FROM " + clause + " " + rest;
    };
    // Order 3 has no lines, so the inner joins leave 0 rows.
    const std::string q1 = from("SELECT count(*)", allDataInner, "WHERE TOrder.nOrderSeq = 3");
    // The same order through the outer joins gives exactly one row, with a NULL sSKU for the line
    // that does not exist.
    const std::string q2 =
        from("SELECT count(*)", allDataOuter, "WHERE TOrder.nOrderSeq = 3 AND [sSKU] IS NULL");
    // Order 1 points to customers 1 and 2 and has 'one' in C1. Joining with || gives NULL as soon
    // as one side is NULL, so the expected text also shows that the three tables were matched.
    const std::string q3 =
        from("SELECT [Invoice].[sName] || '/' || [Delivery].[sName] || '/' || [C1]", allDataInner,
             "WHERE TOrder.nOrderSeq in (1) ORDER BY TOrder.nOrderSeq, TOrderLine.nOrderLineSeq");
    // Order 1 has two lines and no matching products, so the count is 2.
    const std::string q4 = from("SELECT count(*)", substData, "WHERE [TOrder].[nOrderSeq] = 1 ");
    // Expected values come from the three base orders. In the first action order 1 has status 10
    // already, so only order 2 is marked paid: 10.5 + 20 = 30.5, and the later date is the new
    // one. TOP 50 PERCENT of 3 rows is 1.5, rounded up to 2. DateAdd takes a day off 2009/04/01
    // 08:30, giving 2009/03/31 08:30; order 2 was placed at 08:00 that day, so only order 3 is
    // later.
    const std::vector<StatementCase> cases = {
        // The recordsets' FROM clauses: nested inner, right and left joins.
        {"", q1.c_str(), "0"},
        {"", q2.c_str(), "1"},
        {"", q3.c_str(), "Ann Invoice/Ann Delivery/one"},
        {"", q4.c_str(), "2"},
        // Order actions.
        {"UPDATE [TOrder] SET [TOrder].nPaymentStatus = 10, [TOrder].[sPaymentDate] = '2009/04/01 10:00', "
         "[TOrder].[dTotalPaid] = [TOrder].[dGrandTotal] WHERE ((TOrder.nPaymentStatus <> 10) AND "
         "((TOrder.[nOrderSeq]) In (1,2)))",
         "SELECT sum(dTotalPaid) || ' ' || max(sPaymentDate) FROM TOrder WHERE nPaymentStatus = 10",
         "30.5 2009/04/01 10:00"},
        {"UPDATE [TOrder] INNER JOIN TCustomer ON TOrder.nInvoiceSeq = TCustomer.nCustSeq SET "
         "TCustomer.sName = "
         "'O''Neil', TCustomer.sTel = '1' where TOrder.nOrderSeq = 2;",
         "SELECT group_concat(sName, ',') FROM TCustomer WHERE nCustSeq IN (1, 3, 4)",
         "Ann Invoice,O'Neil,Bob Delivery"},
        {"UPDATE (TOrder INNER JOIN TCustomer AS Invoice ON TOrder.nInvoiceSeq = Invoice.nCustSeq) INNER "
         "JOIN "
         "TCustomer AS Delivery ON TOrder.nDeliverySeq = Delivery.nCustSeq SET Delivery.sName = "
         "Invoice.sName WHERE "
         "TOrder.nOrderSeq = 1",
         "SELECT group_concat(sName, ',') FROM TCustomer WHERE nCustSeq IN (2, 4)",
         "Ann Invoice,Bob Delivery"},
        {"UPDATE [TCustomValues] INNER JOIN [TOrder] ON [TCustomValues].[nOrderSeq] = [TOrder].[nOrderSeq] "
         "Set C21 = "
         "'Delivered' where [TOrder].[nOrderSeq] = 1",
         "SELECT [C21] from [TCustomValues] where [nOrderSeq] = 1", "Delivered"},
        {"UPDATE [TOrderLine] INNER JOIN [TOrder] ON [TOrderLine].[nOrderSeq] = [TOrder].[nOrderSeq] Set "
         "nShipped = "
         "nQty where [TOrder].[nOrderSeq] = 1",
         "SELECT sum(nShipped) FROM TOrderLine", "3"},
        {"UPDATE [TOrder] SET [TOrder].[sOrderChangeDate] = '2009/04/01 10:00' WHERE [TOrder].[nOrderSeq] = "
         "2",
         "SELECT count(*) FROM TOrder WHERE sOrderChangeDate IS NOT NULL", "1"},
        {"Delete * from TColour", "SELECT count(*) FROM TColour", "0"},
        {"DELETE TOrder.* FROM TOrder WHERE nState = 1", "SELECT count(*) FROM TOrder", "2"},
        // Counters and lookups.
        {"INSERT INTO TConnect (nConnectID, sConnect) VALUES (4, '#a'), (9, '#b'), (2, '#c')",
         "select top 1 nConnectID from TConnect order by nConnectID desc", "9"},
        {"", "SELECT count(*) FROM (SELECT TOP 2 sSalesNum FROM TOrder ORDER BY sSalesNum DESC)", "2"},
        {"", "SELECT count(*) FROM (SELECT TOP 50 PERCENT nOrderSeq FROM TOrder)", "2"},
        {"",
         "SELECT sSalesNum FROM TOrder WHERE nOrderSeq IN (SELECT TOP 1 nOrderSeq FROM TOrder ORDER BY "
         "sOrderDate DESC)",
         "A300"},
        // Dates: literals and the extension's functions compare with the stored texts.
        {"", "SELECT count(*) FROM TOrder WHERE sOrderDate >= #3/31/2009#", "2"},
        {"",
         "SELECT count(*) FROM TOrder WHERE sPaymentDate > #2009-03-31 14:04# AND sPaymentDate < #3/31/2009 "
         "2:06 PM#",
         "1"},
        {"", "SELECT count(*) FROM TOrder WHERE sOrderDate > DateAdd('d', -1, '2009/04/01 08:30')", "1"},
        {"", "SELECT DateDiff('d', sOrderDate, #4/2/2009#) FROM TOrder WHERE nOrderSeq = 1", "3"},
        {"", "SELECT Format(sOrderDate, 'dd/mm/yyyy') FROM TOrder WHERE nOrderSeq = 2", "31/03/2009"},
        {"", "SELECT count(*) FROM TOrder WHERE sOrderDate < Now()", "3"},
        // Text functions, patterns and joined texts.
        {"", "SELECT sSalesNum FROM TOrder WHERE sSalesNum LIKE 'b*' AND sSalesSource LIKE '?mazon'", "B200"},
        {"", "SELECT count(*) FROM TOrderLine WHERE sSKU LIKE '%sku%'", "3"},
        {"",
         "SELECT UCase(Left(sSalesSource, 2)) & '-' & Right(sSalesNum, 3) & Mid(sSalesNum, 1, 1) FROM TOrder "
         "WHERE nOrderSeq = 1",
         "EB-100A"},
        {"UPDATE TOrderLine SET sItemTitle = '10' WHERE nOrderLineSeq = 11",
         "SELECT nOrderLineSeq FROM TOrderLine ORDER BY Val(iif(isnull(sItemTitle), '',sItemTitle)) DESC, "
         "nOrderLineSeq",
         "11"},
        {"UPDATE TOrder SET mNotes = 'x' WHERE nOrderSeq = 1",
         "SELECT count(*) FROM TOrder WHERE IsNull(mNotes) OR mNotes = ''", "2"},
        {"", "SELECT sSalesSource FROM TOrder WHERE nOrderSeq = 1 AND bEmailSent = false", "eBay"},
    };
    // A new database for each row, because rows delete orders and overwrite customers. If the
    // DELETE of order 3 carried over, the count of orders from 3/31/2009 on would be 1 instead of
    // 2, and rows could no longer be added or moved freely.
    for (const StatementCase& c : cases) {
        SqliteDatabase db;
        ASSERT_TRUE(db.Loaded()) << db.LoadError();
        for (const char* statement : kBaseSchema)
            ASSERT_EQ(db.Run(statement), "");
        // The full upgrade runs before the row's own statement, since rows use columns that only
        // the upgrade adds, such as sOrderChangeDate, nConnectID and bEmailSent.
        for (const CString& statement : UpgradeStatements())
            ASSERT_EQ(db.Run(statement), "") << statement;
        // Looks at the first character, so a row without a statement needs an empty string here,
        // not a null pointer.
        if (*c.statement) {
            // EXPECT, so that the query below still runs and shows what state a failed statement
            // left behind.
            EXPECT_EQ(db.Run(c.statement), "") << c.statement;
        }
        // Both texts are printed on failure, because many queries are alike and only the statement
        // before them tells the rows apart.
        EXPECT_EQ(db.Query(c.query), c.value) << c.statement << "\n" << c.query;
    }
}

// Looks only at the form of the path. Whether the module really loads is checked by the database
// tests through Loaded().
TEST(AccessSqlExtensionPathTest, FindsTheBuiltModule) {
    CString path = AccessSqlExtensionPath();
    ASSERT_FALSE(path.IsEmpty());
    // The path must be absolute, so that finding the module does not depend on the directory the
    // program was started from.
    EXPECT_EQ(path.Left(1), "/");
}

} // namespace
