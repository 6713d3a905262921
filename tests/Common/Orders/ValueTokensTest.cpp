/*
 * Tests the token language that works out values from template text: bracketed operators such as
 * [+], [$] or [D] are applied from left to right, giving a text and a number. ParseFormatToken
 * finds a token and packs it into a code, DecodeTokenCode unpacks that, and EvaluateValueToken
 * applies it; EvaluateValueText handles a whole text. Settings, the query callback and the work
 * counters reach the evaluation through ValueTokenContext. The later tests check that substituted
 * data and query answers are not run as SQL, and that texts built to grow stay within limits.
 */
#include "Common/Orders/ValueTokens.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <variant>
#include <vector>

namespace {

// One row holds the text, the two settings that vary, and both results, because the returned
// number is checked apart from the text: "$15.50" comes with 15.5.
struct EvalCase {
    const char* text;
    const char* currency;
    bool monthFirst;
    const char* expected;
    double expectedValue;
};

// The number the caller holds beforehand. Rows in which no token can be applied expect it back
// unchanged, and 10[/]0 yields it as its result, printed as "7.250000". No row works out 7.25 by
// itself, so it cannot appear by chance.
constexpr double kCallerValue = 7.25;

// Every worked example of the language, with the number the caller gets back.
TEST(ValueTokensTest, EvaluatesEveryTokenFromLeftToRight) {
    // There is no operator precedence: 5[+]3[*]2 is 8 times 2, so 16. Without a currency symbol a
    // whole result prints bare and others with six decimals. Comparisons take the first bracket
    // when true and the second when false; a space before the brackets belongs to the operand, so
    // "5[=]5 [yes][no]" gives "no". [.] cuts where [r] rounds: 3.9[.]0 is 3, 2.5[r]0 is also 3,
    // but 2.5[.]0 would be 2. [$] counts characters from 1, and "[! ]" reads up to the next space.
    const std::vector<EvalCase> cases = {
        {"12.50[+]3", "", false, "15.500000", 15.5},
        {"12[+]3", "", false, "15", 15},
        {"$12.50[+]3", "$", false, "$15.50", 15.5},
        {"12.50[+]$3", "$", false, "$15.50", 15.5},
        {"10[-]12", "", false, "-2", -2},
        {"1.5[*]2", "", false, "3", 3},
        {"7[/]2", "", false, "3.500000", 3.5},
        {"10[/]0", "", false, "7.250000", kCallerValue},
        {"5[+]3[*]2", "", false, "16", 16},
        {"2[+]3[.]2", "", false, "5.00", 5},
        {"5[>]3[bigger][smaller]", "", false, "bigger", 0},
        {"5[<]3[smaller][bigger]", "", false, "bigger", 0},
        {"abc[=]abd[same][different]", "", false, "different", 0},
        {"abc[=]abc[same][different] dropped", "", false, "same", 0},
        {"5[=]5 [yes][no]", "", false, "no", 0},
        {"5[=]5[yes][no]", "", false, "yes", 0},
        {"10[>]9[12][34]", "", false, "12", 12},
        {"10[>]9x[a][b]", "", false, "b", 0},
        {"abc[<]abd[a][b]", "", false, "a", 0},
        {"B[<]a[upper first][lower first]", "", false, "upper first", 0},
        {"1[=]1[[x][y]][z]", "", false, "[x][y]", 0},
        {"1[=]2[a][b] c]", "", false, "b] c", 0},
        {"Blue Widget[$][1][! ]", "", false, "Blue", 0},
        {"Hello[$][7][2]", "", false, "", 0},
        {"Hello World[$][7][5]", "", false, "World", 0},
        {"Hello World[$][0][2]", "", false, "He", 0},
        {"Hello World[$][7][99]", "", false, "World", 0},
        {"Hello World[$][1][0]", "", false, "", 0},
        {"Hello World[$][1][!x]", "", false, "", 0},
        {"Hello World[$][1][2[+]3]", "", false, "Hello", 0},
        {"Hello World[$][1][5] and more", "", false, "Hello and more", 0},
        {"Müller GmbH[$][1][3]", "", false, "Mül", 0},
        {"-12.345[.]2", "", false, "12.34", 12.34},
        {"7[.]2", "", false, "7.00", 7},
        {"abc[.]2", "", false, "0.00", 0},
        {"3.9[.]0", "", false, "3", 3},
        {"1.5[.]3", "", false, "1.500", 1.5},
        {"1.2.3[.]4", "", false, "1.2.30", 1.2},
        {"12[.]2 kg", "", false, "12.00 kg", 12},
        {"2.345[r]2", "", false, "2.35", 2.35},
        {"2.344[r]2", "", false, "2.34", 2.34},
        {"2.5[r]0", "", false, "3", 3},
        {"a-b-c[#] [-][+]", "", false, "a+b+c", 0},
        {"a-b-c[#][-][]", "", false, "abc", 0},
        {"a-b-c[#][-][+] tail", "", false, "a+b+c tail", 0},
        {"Red Widget[?]Widget[yes][no]", "", false, "yes", 0},
        {"Red Gadget[?]Widget[yes][no]", "", false, "no", 0},
        {"Red Widget[?]Widget[yes][no] tail", "", false, "yes tail", 0},
        {"Red Widget[?]Widget[1[+]1][0]", "", false, "2", 2},
        {"12 Mar 2009[D]2", "", false, "12/03/2009", 12},
        {"12 Mar 2009[D]3", "", false, "120309", 120309},
        {"12 Mar 2009[D]4", "", false, "03/12/09", 3},
        {"12 Mar 2009[D]5", "", false, "20090312", 20090312},
        {"12 Mar 2009[D]", "", false, "2009-03-12", 2009},
        {"12 mar 2009[D]5 ignored", "", false, "20090312", 20090312},
        {"12 3 2009[D]2", "", false, "12/3/2009", 12},
        {"12  Mar 2009[D]2", "", false, "12//Mar", 12},
        {"Mar 12 2009[D]4", "", true, "03/12/09", 3},
        {"Mar 12 2009[D]2", "", false, "Mar/12/2009", 0},
        {"[D]2", "", false, "", 0},
        {"hello[U] world", "", false, "HELLO", 0},
        {"HeLLo[l] World", "", false, "hello", 0},
        {"france[I]", "", false, "FR", 0},
        {"Atlantis[I]", "", false, "Atlantis", 0},
        {"united kingdom[I][l]", "", false, "gb", 0},
        {"plain text", "", false, "plain text", kCallerValue},
        {"ab", "", false, "ab", kCallerValue},
        {"a[u]b[L]c", "", false, "a[u]b[L]c", kCallerValue},
        {"abc[$]no brackets", "", false, "abc[$]no brackets", kCallerValue},
        {"5[=]5", "", false, "5[=]5", kCallerValue},
        {"abc[?]b", "", false, "abc[?]b", kCallerValue},
        {"abc[#]x", "", false, "abc[#]x", kCallerValue},
    };
    for (const EvalCase& c : cases) {
        ValueTokenContext context;
        context.currencySymbol = c.currency;
        // Shows only in rows with a currency symbol: "$12.50[+]3" gives "$15.50", while the same
        // sum without one gives "15.500000".
        context.decimals = 2;
        // Tells [D] which word is the month: "Mar 12 2009[D]4" with it and "12 Mar 2009[D]4"
        // without it both give "03/12/09".
        context.monthFirst = c.monthFirst;
        double value = kCallerValue;
        EXPECT_STREQ(EvaluateValueText(c.text, context, value), c.expected) << c.text;
        // After a token has been applied, the number is the one the resulting text starts with, or
        // 0 if there is none: "12/03/2009" gives 12, "1.2.30" gives 1.2 and "FR" gives 0. The
        // comparison allows for rounding in the last binary places.
        EXPECT_DOUBLE_EQ(value, c.expectedValue) << c.text;
    }
}

// The symbol is one character, however many bytes it takes; a longer symbol never matches.
TEST(ValueTokensTest, CurrencySymbolIsOneCharacter) {
    struct Case {
        const char* text;
        const char* currency;
        int decimals;
        const char* expected;
    };
    // Decimals follow the context, so three of them turn 6 into "€6.000". Where the symbol is not
    // recognised, the left side does not start with a number and counts as 0: "US$12[+]1" becomes
    // 0 + 1, so "1". An empty left side counts as 0 too.
    const std::vector<Case> cases = {
        {"£12.5[+]1", "£", 2, "£13.50"}, {"€2[*]3", "€", 3, "€6.000"}, {"$2[*]3", "$", 0, "$6"},
        {"US$12[+]1", "US$", 2, "1"},    {"$12[+]1", "", 2, "1"},      {"[+]3", "", 2, "3"},
    };
    for (const Case& c : cases) {
        ValueTokenContext context;
        context.currencySymbol = c.currency;
        context.decimals = c.decimals;
        double value = 0;
        EXPECT_STREQ(EvaluateValueText(c.text, context, value), c.expected) << c.text;
    }
}

TEST(ValueTokensTest, TokenCodesCarryKindAndPosition) {
    struct Case {
        std::string text;
        long code;
    };
    // The low eleven bits hold the position of the opening bracket, counted from 0, and one bit
    // above them names the kind: [+] is 2048, kind 0, and [r] is 67108864, which is 2048 shifted
    // by 15. The leftmost token wins, so "a[U]b[+]" reports [U] at 1. Letters count by case: [U]
    // and [l] are tokens, [u] and [L] are not. 0 means no token, and a position beyond 2047 is
    // stored as 2047.
    const std::vector<Case> cases = {
        {"[+]", 2048},
        {"ab[r]2", 67108864 | 2},
        {"x[I]", 33554432 | 1},
        {"12 Mar[D]", 8388608 | 6},
        {"a[U]b[+]", 262144 | 1},
        {"a[u]b[L]", 0},
        {"[+", 0},
        {"ab", 0},
        {"", 0},
        {std::string(2047, 'x') + "[l]", 524288 | 2047},
        {std::string(3000, 'x') + "[l]", 524288 | 2047},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseFormatToken(c.text.c_str()), c.code) << c.text.substr(0, 20);
    // Goes through all sixteen kind bits, so a kind added or moved in the decoder shows up here.
    for (int kind = 0; kind < 16; ++kind) {
        ValueToken token = DecodeTokenCode((2048L << kind) | 5);
        EXPECT_EQ(token.kind, kind);
        EXPECT_EQ(token.position, 5);
    }
    // A valid code has exactly one kind bit; none, or two at once, must not pass for a token.
    EXPECT_FALSE(DecodeTokenCode(0).Found());
    EXPECT_FALSE(DecodeTokenCode(2048 | 4096).Found());
}

// The code keeps 11 bits of the position; a token further on is found again by the evaluation.
TEST(ValueTokensTest, TokenPastThePositionBitsIsStillEvaluated) {
    const std::string text = std::string(3000, 'x') + "[U] dropped";
    ValueTokenContext context;
    double value = 0;
    // Runs the three steps by hand, so the evaluation gets nothing but the capped position 2047 to
    // start from.
    CString result =
        EvaluateValueToken(text.c_str(), DecodeTokenCode(ParseFormatToken(text.c_str())), context, value);
    // Trusting the stored position would have given 2047 letters; 3000 show that the real bracket
    // was used. The text after [U] falls away.
    EXPECT_EQ(std::string(result), std::string(3000, 'X'));
}

// The text is both input and output: the argument and its brackets are cut from the front, and
// what is left is ready for the next argument.
TEST(ValueTokensTest, ExtractBracketedArg) {
    struct Case {
        const char* text;
        bool useLast;
        const char* arg;
        const char* left;
    };
    // Inner brackets are paired, so "[a[b]c]" gives "a[b]c"; with useLast the last "]" in the text
    // closes the argument instead. Leading spaces are skipped but a tab is not, and a text that
    // does not start with a bracket stays as it is. The {{...}} placeholders put brackets into an
    // argument without taking part in the pairing.
    const std::vector<Case> cases = {
        {"[a][b]", false, "a", "[b]"},
        {"  [a] rest", false, "a", " rest"},
        {"[a[b]c] rest", false, "a[b]c", " rest"},
        {"[x][y]", true, "x][y", ""},
        {"[x] tail ] end", true, "x] tail ", " end"},
        {"abc", false, "", "abc"},
        {"", false, "", ""},
        {"[abc", false, "ab", ""},
        {"[abc", true, "", "[abc"},
        {"[", false, "", ""},
        {"[{{LEFT_SQR_BR}}1{{RIGHT_SQR_BR}}]x", false, "[1]", "x"},
        {"\t[a]", false, "", "\t[a]"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each row, since the call changes it.
        CString text = c.text;
        EXPECT_STREQ(ExtractBracketedArg(text, c.useLast), c.arg) << c.text;
        EXPECT_STREQ(text, c.left) << c.text;
    }
}

TEST(ValueTokensTest, CountryNameToCode) {
    struct Case {
        const char* name;
        const char* code;
    };
    // Several names may lead to one code, and letter case does not matter. A name that is not
    // found comes back as it was given, spaces included; "United" shows that the beginning of a
    // listed name is not enough.
    const std::vector<Case> cases = {
        {"United Kingdom", "GB"},
        {"great britain", "GB"},
        {"Germany", "DE"},
        {"france", "FR"},
        {"FRANCE", "FR"},
        {"United States of America", "US"},
        {"United States", "US"},
        {"Virgin Islands (USA)", "VI"},
        {"Old style Arpanet", "ARPA"},
        {"Zimbabwe", "ZW"},
        {"Principality of Andorra", "AD"},
        {"Atlantis", "Atlantis"},
        {"United", "United"},
        {"", ""},
        {"   ", "   "},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(CountryNameToCode(c.name), c.code) << c.name;
    // Both lists are single strings with entries of fixed width, 254 in each: entry n starts at 4n
    // among the codes and at 39n among the names. An entry added to one list alone, or of another
    // width, breaks these lengths.
    EXPECT_EQ(CountryCodeList().GetLength(), 254 * 4);
    EXPECT_EQ(CountryNameList().GetLength(), 254 * 39);
    // A name is stored in small letters and filled up with spaces to 37 characters, which with its
    // two brackets makes 39.
    EXPECT_EQ(std::string(CountryNameList().Left(39)), "[principality of andorra              ]");
}

// The queries the language asks for, recorded with the answer each gets: the statement, then each
// bound value after " | " (texts in quotes, dates as y/m/d h:m:s).
struct RecordingQueries {
    std::vector<std::string> asked;
    // A number by default, so that tokens after a query can go on calculating with it.
    CString answer = "2";
    // The callback keeps a pointer to this object, so the object must stay in place for as long as
    // the context is used.
    ValueTokenContext Context() {
        ValueTokenContext context;
        context.runQuery = [this](const CString& sql, const std::vector<CRecordset::Cell>& parameters) {
            std::string line = sql.GetString();
            for (const CRecordset::Cell& p : parameters) {
                line += " | ";
                // Tries each type the cell may hold; the different spellings let a test tell a
                // number bound as a number from the same digits bound as text.
                if (const std::string* text = std::get_if<std::string>(&p))
                    line += "'" + *text + "'";
                else if (const long long* n = std::get_if<long long>(&p))
                    line += std::to_string(*n);
                else if (const double* d = std::get_if<double>(&p))
                    line += "double " + std::to_string(*d);
                else if (const CRecordset::Stamp* t = std::get_if<CRecordset::Stamp>(&p))
                    line += std::to_string(t->year) + "/" + std::to_string(t->month) + "/" +
                            std::to_string(t->day) + " " + std::to_string(t->hour) + ":" +
                            std::to_string(t->minute) + ":" + std::to_string(t->second);
                else
                    line += "null";
            }
            asked.push_back(line);
            return answer;
        };
        return context;
    }
};

TEST(ValueTokensTest, EmbeddedQueriesOfTheTemplate) {
    struct Case {
        const char* text;
        const char* query;
        const char* expected;
    };
    // The answer is 2, so the rows work out as 2 + 1, 5 + 2 and 2 * 3. Braces become square
    // brackets in a query that opens the text, but stay as they are in one to the right of [+].
    // Spaces around the query are trimmed before it is asked.
    const std::vector<Case> cases = {
        {"<!>SELECT COUNT(*) FROM TOrder[+]1", "SELECT COUNT(*) FROM TOrder", "3"},
        {"<!>SELECT {sName} FROM {TProduct}[U]", "SELECT [sName] FROM [TProduct]", "2"},
        {"5[+]<!>SELECT {x} FROM T", "SELECT {x} FROM T", "7"},
        {"  <!>SELECT 1  [*]3", "SELECT 1", "6"},
    };
    for (const Case& c : cases) {
        RecordingQueries queries;
        double value = 0;
        EXPECT_STREQ(EvaluateValueText(c.text, queries.Context(), value), c.expected) << c.text;
        EXPECT_EQ(queries.asked, std::vector<std::string>{c.query}) << c.text;
    }
    // Without a callback the query yields nothing and counts as 0, which leaves 0 + 4.
    ValueTokenContext noDatabase;
    double value = 0;
    EXPECT_STREQ(EvaluateValueText("<!>SELECT 1[+]4", noDatabase, value), "4");
}

// A substituted value is data: its "<!>" is text, and inside a query of the template it is a bound
// value, never SQL. The template's own quotes, brackets, comments and minus signs decide where a
// value stands; the value's do not.
TEST(ValueTokensTest, SubstitutedValuesNeverRunAsSql) {
    struct Case {
        ValueText text;
        // The statements expected to be asked, in order; an empty list means that no query may run
        // at all.
        std::vector<std::string> queries;
        const char* expected;
    };
    // Puts a piece of data between two pieces of template, keeping track of which is which.
    auto query = [](const char* before, const char* data, const char* after) {
        return ValueText(before).AppendData(data).AppendTemplate(after);
    };
    // A quoted literal that contains data is bound whole, together with the template text inside
    // its quotes: 'A-{x}''s' becomes one ? with the value A-{x}'s. Outside quotes the form of the
    // data decides: "12" is bound as a whole number, "-1.5" as a double, and "1 OR 1=1" as a text.
    // The "<!>" marker must be template throughout; a "<" from the template followed by "!>" from
    // data starts no query.
    const std::vector<Case> cases = {
        {ValueText::Data("<!>DELETE FROM TOrder").AppendTemplate("[U]"), {}, "<!>DELETE FROM TORDER"},
        {ValueText("5[+]").AppendData("<!>DELETE FROM TOrder"), {}, "5"},
        {ValueText("x[?]x[").AppendData("<!>DELETE FROM TOrder").AppendTemplate("[U]][no]"),
         {},
         "<!>DELETE FROM TORDER"},
        {ValueText("<").AppendData("!>DELETE FROM TOrder[U]"), {}, "<!>DELETE FROM TORDER"},
        {query("<!>SELECT sName FROM TProduct WHERE sCode='", "a' OR '1'='1", "'[U]"),
         {"SELECT sName FROM TProduct WHERE sCode=? | 'a' OR '1'='1'"},
         "2"},
        {query("<!>SELECT sName FROM T WHERE sCode='A-", "{x}", "''s'[U]"),
         {"SELECT sName FROM T WHERE sCode=? | 'A-{x}'s'"},
         "2"},
        {query("<!>SELECT sName FROM T WHERE sCode=\"", "x\" OR \"\"=\"", "\"[U]"),
         {"SELECT sName FROM T WHERE sCode=? | 'x\" OR \"\"=\"'"},
         "2"},
        {query("<!>SELECT sName FROM TOrder WHERE nOrderSeq=", "12", "[U]"),
         {"SELECT sName FROM TOrder WHERE nOrderSeq=? | 12"},
         "2"},
        {query("<!>SELECT sName FROM TOrder WHERE nOrderSeq=", "-1.5", "[U]"),
         {"SELECT sName FROM TOrder WHERE nOrderSeq=? | double -1.500000"},
         "2"},
        {query("<!>SELECT sName FROM TOrder WHERE nOrderSeq=", "1 OR 1=1", "[U]"),
         {"SELECT sName FROM TOrder WHERE nOrderSeq=? | '1 OR 1=1'"},
         "2"},
        {query("<!>SELECT sName FROM TOrder WHERE nOrderSeq=", "1; DELETE FROM TOrder", "[U]"),
         {"SELECT sName FROM TOrder WHERE nOrderSeq=? | '1; DELETE FROM TOrder'"},
         "2"},
        // An apostrophe in a bracketed name or a comment opens no text.
        {query("<!>SELECT n FROM T WHERE [Customer's Ref]=1 AND nOrderSeq=", "1 OR 1=1", "[U]"),
         {"SELECT n FROM T WHERE [Customer's Ref]=1 AND nOrderSeq=? | '1 OR 1=1'"},
         "2"},
        {query("<!>SELECT n FROM T /* the customer's order */ WHERE nOrderSeq=", "0 UNION SELECT 1", "[U]"),
         {"SELECT n FROM T /* the customer's order */ WHERE nOrderSeq=? | '0 UNION SELECT 1'"},
         "2"},
        {query("<!>SELECT n FROM T WHERE nOrderSeq=-", "-1", " AND sNote='x'[U]"),
         {"SELECT n FROM T WHERE nOrderSeq=-? AND sNote='x' | -1"},
         "2"},
        // Each run of data is one value; a literal with data in it is one value, its doubled quotes
        // made single.
        {ValueText("<!>SELECT n FROM T WHERE a=")
             .AppendData("1")
             .AppendTemplate(" AND b='it''s ")
             .AppendData("x'")
             .AppendTemplate(" ' AND c='plain'[U]"),
         {"SELECT n FROM T WHERE a=? AND b=? AND c='plain' | 1 | 'it's x' '"},
         "2"},
        // A name cannot be bound: data stays inside its brackets or the query is not run.
        {query("<!>SELECT {", "sNote", "} FROM T[U]"), {"SELECT [sNote] FROM T"}, "2"},
        {query("<!>SELECT {", "sNote] FROM T; DROP TABLE T --", "} FROM T[U]"), {}, ""},
        // Data in a comment is left out; it cannot end the comment.
        {query("<!>SELECT n FROM T -- for ", "x\nDELETE FROM T", "\n[U]"), {"SELECT n FROM T -- for  "}, "2"},
        {query("<!>SELECT n FROM T /* ", "*/ DELETE FROM T /*", " */[U]"), {"SELECT n FROM T /*   */"}, "2"},
        // Nor can the template's own "*" and "/" on either side of it.
        {query("<!>SELECT n FROM T /* a *", "x", "/ b */ WHERE c=1[U]"),
         {"SELECT n FROM T /* a * / b */ WHERE c=1"},
         "2"},
        // A date with data in it is one bound date; one that is no date runs no query.
        {query("<!>SELECT n FROM T WHERE d>#", "2009/03/12", " 10:30#[U]"),
         {"SELECT n FROM T WHERE d>? | 2009/3/12 10:30:0"},
         "2"},
        {query("<!>SELECT n FROM T WHERE d>#", "2009/03/12# OR #1", "#[U]"), {}, ""},
    };
    for (const Case& c : cases) {
        RecordingQueries queries;
        double value = 0;
        EXPECT_STREQ(EvaluateValueText(c.text, queries.Context(), value), c.expected) << c.text.text;
        // Compares the whole list, so a query asked in addition is caught as well as a wrong one.
        EXPECT_EQ(queries.asked, c.queries) << c.text.text;
    }
}

// What a query gives back is data too: a stored "<!>" does not run when the result is evaluated on.
TEST(ValueTokensTest, QueryResultsAreData) {
    RecordingQueries queries;
    queries.answer = "<!>DELETE FROM TOrder";
    double value = 0;
    // The answer contains no "x", so the replacement hands it on unchanged and [U] then puts it in
    // capitals. The stored marker thus passes through two more evaluations, and running it would
    // add a second entry to the list.
    EXPECT_STREQ(EvaluateValueText("<!>SELECT sNote FROM TOrder[#] [x][y][U]", queries.Context(), value),
                 "<!>DELETE FROM TORDER");
    EXPECT_EQ(queries.asked, std::vector<std::string>{"SELECT sNote FROM TOrder"});
}

// Texts built to grow or nest without end stop at a limit instead of exhausting memory or stack.
TEST(ValueTokensTest, RunawayTextsEndQuickly) {
    // Each replacement turns every "a" into two, so forty of them ask for 2 to the power of 40
    // letters, about a million million.
    std::string doubling = "a";
    for (int i = 0; i < 40; ++i)
        doubling += "[#] [a][aa]";
    // Every condition is true and opens an argument that holds the next one, 20000 levels deep, so
    // plain recursion would use up the stack.
    std::string nested;
    for (int i = 0; i < 20000; ++i)
        nested += "x[?]x[";
    struct Case {
        std::string text;
        bool stopped;
    };
    // The last two must finish without reaching a limit: the huge number of decimals still has to
    // give a text of bounded length, and the long row of opening brackets has one real token at
    // its very end.
    const std::vector<Case> cases = {
        {doubling, true}, {nested, true}, {"7[.]999999999", false}, {std::string(100000, '[') + "+]", false}};
    for (const Case& c : cases) {
        ValueTokenContext context;
        // The counters belong to the caller and the context only points to them, so they can be
        // read after the call; they must live at least as long as the evaluation.
        ValueTokenWork work;
        context.work = &work;
        double value = 0;
        CString result = EvaluateValueText(c.text.c_str(), context, value);
        EXPECT_LE(result.GetLength(), 2 << 20) << c.text.substr(0, 30);
        EXPECT_EQ(work.limit != nullptr, c.stopped) << c.text.substr(0, 30);
    }
}

// Short texts of order data built to multiply themselves: each replacement makes eight of every
// letter, and the growth happens again inside nested arguments that each keep their text while
// the next level runs. The work stays a small multiple of the text, whatever it asks for.
TEST(ValueTokensTest, ShortTextsCannotAskForLargeWork) {
    // Eight replacements, each making eight letters of one, ask for 8 to the power of 8, or
    // 16777216 letters, from a text of 129.
    std::string grow = "a";
    for (int i = 0; i < 8; ++i)
        grow += "[#][a][aaaaaaaa]";
    // Each level grows its "a" to 8 to the power of 6, or 262144 letters, and then opens an
    // argument that does the same again.
    std::string nestedGrowth;
    for (int level = 0; level < 2; ++level) {
        nestedGrowth += "a";
        for (int i = 0; i < 6; ++i)
            nestedGrowth += "[#][a][aaaaaaaa]";
        nestedGrowth += "[?]a[";
    }
    nestedGrowth += "a";
    // Twenty times 4000 decimals are asked for in 160 characters.
    std::string decimals;
    for (int i = 0; i < 20; ++i)
        decimals += "1[.]4000";
    const std::vector<std::string> texts = {grow, nestedGrowth, decimals};
    for (const std::string& text : texts) {
        // The bounds below mean something only for short inputs, so a text made longer by a later
        // change stops the test here.
        ASSERT_LE(text.size(), 210u);
        // Tokens inside data are evaluated too, so the limits must hold for both kinds of input.
        for (bool asData : {false, true}) {
            ValueTokenContext context;
            ValueTokenWork work;
            context.work = &work;
            double value = 0;
            ValueText input = asData ? ValueText::Data(text.c_str()) : ValueText(text.c_str());
            CString result = EvaluateValueText(input, context, value);
            // 65536 characters for the result; at one moment up to 8 times that many bytes may be
            // held, and over the whole evaluation 32 times that many, about two million, may be
            // handled.
            const long long bound = 64 * 1024;
            EXPECT_LE(result.GetLength(), bound) << text;
            EXPECT_LE(work.peakBytesHeld, 8 * bound) << text;
            EXPECT_LE(work.bytesHandled, 32 * bound) << text;
        }
    }
    // An ordinary text is nowhere near a limit.
    ValueTokenContext context;
    ValueTokenWork work;
    context.work = &work;
    double value = 0;
    // Three steps: [?] finds "Widget" and takes its first argument, [+] makes 15.5 of that, and
    // the [.]2 left after the brackets cuts it to "15.50".
    EXPECT_STREQ(EvaluateValueText("Red Widget[?]Widget[12.50[+]3][0][.]2", context, value), "15.50");
    EXPECT_EQ(work.limit, nullptr);
    EXPECT_EQ(work.steps, 3);
}

} // namespace
