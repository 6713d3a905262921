/*
 * Checks address formatting at three levels: the casing and spacing of a single text, the storing
 * of the rules in the registry, and the rewriting of the customers that a list of orders refers
 * to. The first two share a fixture that loads the rules from a sandboxed store before each test.
 * The third uses a fixture that also fills customer and order rows in a site database and reads
 * the columns back. Flags are held by field and by role, and the delivery pass over all the orders
 * comes before the invoice pass, so a customer used in both roles ends with what the invoice rules
 * make of the delivery result.
 */
#include "Main/catalog/AddressRules.h"

#include "Common/Helpers/TextHelpers.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/MemoryListBox.h"
#include "Common/Settings/RegistryKey.h"
#include "Platform/Db/AccessSql.h"
#include "support/AfxText.h"
#include "support/SiteDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

const CString kAddressRulesSubkey = "\\Format Address";

using vqtest::Items;

// Reads a saved number straight from the registry, past CAddressRules. The default 12345 differs
// from the 0 and 1 the tests expect, so a value that was not written fails instead of passing as
// 0.
long StoredLong(const char* name) {
    return CRegistryKey().ReadLong(RegKeyOrderProcessing, kAddressRulesSubkey, name, 12345);
}

class AddressRulesTest : public vqtest::SandboxTest {
protected:
    // The sandbox has to be in place before LoadRules reads the store; the tests of the default
    // values rely on it being empty then.
    void SetUp() override {
        SandboxTest::SetUp();
        rules.LoadRules();
    }
    CAddressRules rules;
};

TEST_F(AddressRulesTest, FormatTextCasesWordsByTheDefaultExceptions) {
    // Both asks for capitalising and upper case at once; upper case wins, as "HIGH STREET" shows.
    enum Mode { Plain, Cap, Upper, Both };
    struct Row {
        std::string input;
        Mode mode;
        // With the name flag, part exceptions apply, a letter after a hyphen gets a capital and a
        // full stop gets a space after it. Without it "SMITH-JONES" gives "Smith-jones" and
        // "mcdonald road" gives "Mcdonald Road". The whole-word exception "UK" works either way
        // but only in its exact case, so "uk" gives "Uk".
        bool name;
        std::string expected;
    };
    const std::string longName = "j.smith" + std::string(33, 'x'); // 40 characters
    // The limit counts the spaces already inserted: the first one brings 39 characters to 40, so
    // the second full stop gets none and the result starts "A. B.C".
    const std::string nearLimit = "a.b." + std::string(35, 'c');   // 39 characters
    // Nineteen letters of two bytes and ".x" make 40 bytes, so a limit counted in bytes would
    // refuse the space. In the expected text substr(2, 36) is the 18 letters left after the first
    // has become a capital.
    std::string wideName;                                          // 21 characters, 40 bytes
    for (int i = 0; i < 19; ++i)
        wideName += "\xC3\xA9"; // é
    wideName += ".x";
    // Some literals are split after a hex escape because the next character, such as E, d or a, is
    // itself a hex digit and would be read as part of the escape.
    const std::vector<Row> rows = {
        {"high street", Cap, false, "High Street"},
        {"mcdonald", Cap, true, "McDonald"},
        {"o'brien", Cap, true, "O'Brien"},
        {"macdonald", Cap, true, "MacDonald"},
        {"SMITH-JONES", Cap, true, "Smith-Jones"},
        {"SMITH-JONES", Cap, false, "Smith-jones"},
        {"j.smith", Cap, true, "J. Smith"},
        {"VAN DER BERG", Cap, false, "Van Der Berg"},
        {"UK", Cap, false, "UK"},
        {"uk", Cap, false, "Uk"},
        {"iPhone", Cap, false, "Iphone"},
        {"mcdonald road", Cap, false, "Mcdonald Road"},
        {"mack", Cap, true, "MacK"},
        {"mc", Cap, true, "Mc"},
        {"mcdonald", Upper, true, "MCDONALD"},
        {"high street", Both, false, "HIGH STREET"},
        {"UK road", Upper, false, "UK ROAD"},
        // Both flags off: letters stay, white space is still tidied.
        {"  high   street  ", Plain, false, "high street "},
        {"j.smith", Plain, true, "j. smith"},
        {"\t Smith", Cap, false, "Smith"},
        {"", Cap, true, ""},
        {"   ", Cap, true, ""},
        // A name of 40 characters or more gets no inserted spaces; one of 39 gets one.
        {longName, Cap, true, "J.Smith" + std::string(33, 'x')},
        {nearLimit, Cap, true, "A. B.C" + std::string(34, 'c')},
        // Letters of every script change case; ß (whose capital is two letters) stays.
        {"\xC3\xA9lodie \xC3\xA0lvarez", Cap, false, "\xC3\x89lodie \xC3\x80lvarez"},
        {"M\xC3\x9CLLER STRA\xC3\x9F"
         "E",
         Cap, false,
         "M\xC3\xBCller Stra\xC3\x9F"
         "e"},
        {"stra\xC3\x9F"
         "e",
         Upper, false,
         "STRA\xC3\x9F"
         "E"},
        {"MC\xC3\x89LROY", Cap, true, "Mc\xC3\x89lroy"},
        {"\xC5\x82\xC3\xB3"
         "d\xC5\xBA street",
         Cap, false,
         "\xC5\x81\xC3\xB3"
         "d\xC5\xBA Street"},
        {"\xC3\xBF\xC3\xA7"
         "a",
         Upper, false,
         "\xC5\xB8\xC3\x87"
         "A"},
        {"\xC5\x81UKASZ \xC5\xBB\xC3\x93\xC5\x81\xC4\x86", Cap, false,
         "\xC5\x81ukasz \xC5\xBB\xC3\xB3\xC5\x82\xC4\x87"},
        // Lengths count characters: 40 bytes but 21 characters still gets its space.
        {wideName, Cap, true, "\xC3\x89" + wideName.substr(2, 36) + ". X"},
    };
    for (const Row& row : rows) {
        CString text(row.input);
        // FormatText works on the text in place. The last argument, postcode spacing, is off for
        // all these rows.
        const bool changed = rules.FormatText(text, row.mode == Cap || row.mode == Both,
                                              row.mode == Upper || row.mode == Both, row.name, false);
        EXPECT_EQ(std::string(text.GetString()), row.expected) << "input <" << row.input << ">";
        // The result must tell whether the text differs at all, so tidied white space counts as a
        // change, while "UK" or an empty text gives false.
        EXPECT_EQ(changed, row.input != row.expected) << "input <" << row.input << ">";
    }
}

TEST_F(AddressRulesTest, FormatTextSpacesOnlyPostcodesOfLettersAndDigits) {
    struct Row {
        const char* input;
        bool upper;
        bool spacing;
        const char* expected;
    };
    // The space goes before the last three characters: "m11ae" becomes "M1 1AE". A text that
    // already has its space gets no second one, and "w1a" has nothing to put in front. Digits
    // alone, punctuation or a letter outside ASCII rule the spacing out, though upper case still
    // applies.
    const std::vector<Row> rows = {
        {"sw1a1aa", true, true, "SW1A 1AA"},
        {"sw1a 1aa", true, true, "SW1A 1AA"},
        {"sw1a1aa", true, false, "SW1A1AA"},
        {"sw1a1aa", false, true, "sw1a1aa"}, // neither flag: no spacing either
        {"90210", true, true, "90210"},
        {"90210-1234", true, true, "90210-1234"},
        {"12.345", true, true, "12.345"},
        {"w1a", true, true, "W1A"},
        {"m11ae", true, true, "M1 1AE"},
        {"\xC3\xA9"
         "1a1aa",
         true, true,
         "\xC3\x89"
         "1A1AA"},
    };
    for (const Row& row : rows) {
        CString text = row.input;
        rules.FormatText(text, false, row.upper, false, row.spacing);
        EXPECT_EQ(std::string(text.GetString()), row.expected) << "input <" << row.input << ">";
    }
}

TEST_F(AddressRulesTest, EmptyPartExceptionEndsTheSearch) {
    rules.m_arrPartExceptions.RemoveAll();
    // The search stops at the empty entry and does not reach "Mc", so the word is cased as if
    // there were no exceptions. With "Mc" found it would be "McDonald". A stored "[]" loads as
    // such an empty entry.
    rules.m_arrPartExceptions.Add("");
    rules.m_arrPartExceptions.Add("Mc");
    CString text = "mcdonald";
    EXPECT_TRUE(rules.FormatText(text, true, false, true, false));
    EXPECT_EQ(text, "Mcdonald");
}

TEST_F(AddressRulesTest, LoadRulesGivesTheDefaultsOnAnEmptyStore) {
    for (int field = 0; field < CAddressRules::kFieldCount; ++field) {
        // The postcode is the one field that defaults to upper case; the others default to
        // capitalised words, in both flag tables and for each role.
        const bool postcode = field == CAddressRules::Postcode;
        for (int role = 0; role < CAddressRules::kRoleCount; ++role) {
            EXPECT_EQ(rules.m_nCapitalise[field][role], postcode ? 0 : 1) << field << "/" << role;
            EXPECT_EQ(rules.m_nUpperCase[field][role], postcode ? 1 : 0) << field << "/" << role;
        }
    }
    EXPECT_EQ(Items(rules.m_arrPartExceptions), (std::vector<std::string>{"Mac", "Mc", "O'"}));
    EXPECT_EQ(Items(rules.m_arrWholeExceptions), (std::vector<std::string>{"UK"}));
    EXPECT_TRUE(rules.m_bIncludeAllDetails);
}

TEST_F(AddressRulesTest, LoadRulesReadsStoredValues) {
    CRegistryKey key;
    key.WriteLong(RegKeyOrderProcessing, kAddressRulesSubkey, "Name del cap", -99); // reads as the default
    key.WriteLong(RegKeyOrderProcessing, kAddressRulesSubkey, "Name inv cap", 0);
    key.WriteLong(RegKeyOrderProcessing, kAddressRulesSubkey, "city inv cap", 0);
    // The value names are uneven, "inv_upper" here and "inv upper" for Add2. They must stay as
    // spelled, or settings already stored under them would no longer be found.
    key.WriteLong(RegKeyOrderProcessing, kAddressRulesSubkey, "Company inv_upper", 7);
    key.WriteLong(RegKeyOrderProcessing, kAddressRulesSubkey, "Add2 inv upper", 1);
    key.WriteLong(RegKeyOrderProcessing, kAddressRulesSubkey, "Include all customer details", 2);
    rules.LoadRules();
    EXPECT_EQ(rules.m_nCapitalise[CAddressRules::Name][CAddressRules::Delivery], 1);
    EXPECT_EQ(rules.m_nCapitalise[CAddressRules::Name][CAddressRules::Invoice], 0);
    EXPECT_EQ(rules.m_nCapitalise[CAddressRules::City][CAddressRules::Invoice], 0);
    // A flag keeps the number that was stored, so code that uses it should test for non-zero, not
    // for 1.
    EXPECT_EQ(rules.m_nUpperCase[CAddressRules::Company][CAddressRules::Invoice], 7);
    // Add1 has no stored invoice upper-case value of its own here: it takes the one written under
    // "Add2 inv upper". Its delivery flag is not touched by that.
    EXPECT_EQ(rules.m_nUpperCase[CAddressRules::Add1][CAddressRules::Invoice], 1);
    EXPECT_EQ(rules.m_nUpperCase[CAddressRules::Add2][CAddressRules::Invoice], 1);
    EXPECT_EQ(rules.m_nUpperCase[CAddressRules::Add1][CAddressRules::Delivery], 0);
    EXPECT_FALSE(rules.m_bIncludeAllDetails); // on only when exactly 1
}

TEST_F(AddressRulesTest, ExceptionListsReadFromTheBracketedText) {
    struct Row {
        const char* stored;
        std::vector<std::string> items;
    };
    // An item counts only between "[" and its "]", so in "x[Van]y[De" the loose letters are
    // skipped and the unclosed item is dropped. "[]" is a list with one empty item, while text
    // without brackets gives a list with none.
    const std::vector<Row> rows = {
        {"", {"Mac", "Mc", "O'"}}, // an empty list reads as the default
        {"[]", {""}},
        {"[Van][De]", {"Van", "De"}},
        {"x[Van]y[De", {"Van"}},
        {"no brackets", {}},
    };
    for (const Row& row : rows) {
        CRegistryKey().WriteString(RegKeyOrderProcessing, kAddressRulesSubkey, "Part Exceptions", row.stored);
        // The same rules object is loaded for each row, so LoadRules must replace the list, not
        // add to it.
        rules.LoadRules();
        EXPECT_EQ(Items(rules.m_arrPartExceptions), row.items) << "stored <" << row.stored << ">";
    }
}

TEST_F(AddressRulesTest, SaveRulesWritesWhatLoadRulesReads) {
    // A separate object is changed and saved, so what the fixture's rules show after their own
    // LoadRules can only have come through the store.
    CAddressRules saved;
    saved.LoadRules();
    // Opposite values for two fields stored under one name show which of them is kept.
    saved.m_nUpperCase[CAddressRules::Add1][CAddressRules::Invoice] = 1;
    saved.m_nUpperCase[CAddressRules::Add2][CAddressRules::Invoice] = 0;
    saved.m_nUpperCase[CAddressRules::JobTitle][CAddressRules::Invoice] = 1;
    saved.m_nCapitalise[CAddressRules::Postcode][CAddressRules::Delivery] = 1;
    saved.m_bIncludeAllDetails = false;
    saved.m_arrPartExceptions.RemoveAll();
    saved.m_arrPartExceptions.Add("Fitz");
    saved.m_arrWholeExceptions.RemoveAll(); // an empty list cannot be stored: it reads as the default
    saved.SaveRules();

    EXPECT_EQ(StoredLong("Add2 inv upper"), 0); // Add2's flag is written last
    EXPECT_EQ(StoredLong("JobTitle inv_upper"), 1);
    EXPECT_EQ(StoredLong("Postcode del cap"), 1);
    EXPECT_EQ(StoredLong("Include all customer details"), 0);
    // The default "-" tells a missing value from an empty one.
    EXPECT_EQ(CRegistryKey().ReadString(RegKeyOrderProcessing, kAddressRulesSubkey, "Part Exceptions", "-"),
              "[Fitz]");

    rules.LoadRules();
    // Saved as 1, but Add2's 0 was written over it, so the 1 does not survive the round trip.
    EXPECT_EQ(rules.m_nUpperCase[CAddressRules::Add1][CAddressRules::Invoice], 0);
    EXPECT_EQ(rules.m_nUpperCase[CAddressRules::JobTitle][CAddressRules::Invoice], 1);
    EXPECT_EQ(rules.m_nCapitalise[CAddressRules::Postcode][CAddressRules::Delivery], 1);
    EXPECT_FALSE(rules.m_bIncludeAllDetails);
    EXPECT_EQ(Items(rules.m_arrPartExceptions), (std::vector<std::string>{"Fitz"}));
    EXPECT_EQ(Items(rules.m_arrWholeExceptions), (std::vector<std::string>{"UK"}));
}

// Adds a log list and helpers for customer and order rows to the site database. The scoped list
// box is ended before the base class is torn down, and it is declared after the list it points to,
// so it would also be destroyed first.
class FormatOrderAddressesTest : public vqtest::SiteDatabaseTest {
protected:
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        listBox.emplace(g_Log, &list);
        rules.LoadRules();
    }
    void TearDown() override {
        listBox.reset();
        SiteDatabaseTest::TearDown();
    }
    // The values are put between quotes in the SQL text, so they must not contain an apostrophe.
    // The address goes into sAddress2, which follows the rules of Add1, not Add2.
    void Customer(long custSeq, const char* name, const char* country = "", const char* postcode = "",
                  const char* address = "") {
        CString sql;
        sql.Format("insert into TCustomer (nCustSeq, nType, nState, sName, sCountry, sPostCode, sAddress2, "
                   "sBuyerID) values (%ld, 0, 0, '%s', '%s', '%s', '%s', 'buyer%ld')",
                   custSeq, name, country, postcode, address, custSeq);
        Exec(sql);
    }
    // Invoice comes before delivery in the arguments, the reverse of the order in which the roles
    // are formatted.
    void Order(long orderSeq, long invoiceSeq, long deliverySeq) {
        CString sql;
        sql.Format("insert into TOrder (nOrderSeq, sSalesNum, nState, nInvoiceSeq, nDeliverySeq) "
                   "values (%ld, 'S%ld', 0, %ld, %ld)",
                   orderSeq, orderSeq, invoiceSeq, deliverySeq);
        Exec(sql);
    }
    std::string Column(const char* column, long custSeq) {
        CString sql;
        sql.Format("select %s from TCustomer where nCustSeq = %ld", column, custSeq);
        return std::string(Value(sql).GetString());
    }

    CAddressRules rules;
    CMemoryListBox list;
    std::optional<CLogFile::ScopedListBox> listBox;
};

TEST_F(FormatOrderAddressesTest, PostcodesAreSpacedByTheCountryRule) {
    struct Row {
        const char* country;
        const char* postcode;
        const char* expectedCountry;
        const char* expectedPostcode;
    };
    // Only the British names and Canada get the space. "cedex1a" has the right shape but is left
    // whole because of its country, and so is a postcode with no country. The country is cased
    // too: "USA" becomes "Usa", while "UK" is kept by its whole-word exception.
    const std::vector<Row> rows = {
        {"United Kingdom", "sw1a1aa", "United Kingdom", "SW1A 1AA"},
        {"UK", "sw1a 1aa", "UK", "SW1A 1AA"},
        {"great britain", "m11ae", "Great Britain", "M1 1AE"},
        {"USA", "90210", "Usa", "90210"},
        {"USA", "90210-1234", "Usa", "90210-1234"},
        {"canada", "k1a0b1", "Canada", "K1A 0B1"},
        {"Ukraine", "01001", "Ukraine", "01001"},
        {"France", "cedex1a", "France", "CEDEX1A"},
        {"", "sw1a1aa", "", "SW1A1AA"},
        {"UK", "w1a", "UK", "W1A"},
    };
    CString ids;
    for (size_t i = 0; i < rows.size(); ++i) {
        const long seq = static_cast<long>(i) + 1;
        Customer(seq, "someone", rows[i].country, rows[i].postcode);
        // One customer fills both roles, so its postcode is formatted twice and the second pass
        // must not add another space.
        Order(seq, seq, seq);
        ids += (i ? "," : "") + CString(std::to_string(seq));
    }
    EXPECT_TRUE(rules.FormatOrderAddresses(&Db(), ids));
    for (size_t i = 0; i < rows.size(); ++i) {
        const long seq = static_cast<long>(i) + 1;
        EXPECT_EQ(Column("sCountry", seq), rows[i].expectedCountry) << rows[i].country;
        EXPECT_EQ(Column("sPostCode", seq), rows[i].expectedPostcode) << rows[i].country;
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(FormatOrderAddressesTest, ACustomerInBothRolesEndsWithTheInvoiceRules) {
    // Customer 10 gets both passes. Delivery makes the name "JOHN MCDONALD" and the address "HIGH
    // STREET"; invoice then leaves the name, having neither flag, and turns the address into "High
    // Street".
    rules.m_nUpperCase[CAddressRules::Name][CAddressRules::Delivery] = 1;
    rules.m_nCapitalise[CAddressRules::Name][CAddressRules::Invoice] = 0;
    rules.m_nUpperCase[CAddressRules::Add1][CAddressRules::Delivery] = 1;
    Customer(10, "jOHN mcdonald", "uk", "", "high street"); // invoice and delivery of order 1
    Customer(11, "jane doe", "", "", "low road");           // delivery of order 2
    Customer(12, "mary smith", "", "", "mid lane");         // invoice of order 2
    Customer(13, "not in the list", "", "", "far away");    // order 3 is not formatted
    Order(1, 10, 10);
    Order(2, 12, 11);
    Order(3, 13, 13);

    // The default connection, as the orders window passes none.
    EXPECT_TRUE(rules.FormatOrderAddresses(nullptr, " 1, 2 "));

    EXPECT_EQ(Column("sName", 10), "JOHN MCDONALD"); // invoice: neither flag, delivery's upper case stays
    EXPECT_EQ(Column("sAddress2", 10), "High Street");
    EXPECT_EQ(Column("sCountry", 10), "Uk");
    EXPECT_EQ(Column("sBuyerID", 10), "Buyer10");
    EXPECT_EQ(Column("sName", 11), "JANE DOE");
    // Customers 11 and 12 have one role each, so they show the delivery and the invoice rules on
    // their own.
    EXPECT_EQ(Column("sAddress2", 11), "LOW ROAD");
    EXPECT_EQ(Column("sName", 12), "mary smith");
    EXPECT_EQ(Column("sAddress2", 12), "Mid Lane");
    EXPECT_EQ(Column("sName", 13), "not in the list");
    EXPECT_EQ(Column("sAddress2", 13), "far away");

    // Now the invoice rules decide letters the delivery rules also set.
    rules.m_nCapitalise[CAddressRules::Name][CAddressRules::Invoice] = 1;
    EXPECT_TRUE(rules.FormatOrderAddresses(&Db(), "1"));
    // The run starts from the stored "JOHN MCDONALD", which delivery leaves as it is; invoice then
    // recases it, and the "Mc" exception restores the inner capital.
    EXPECT_EQ(Column("sName", 10), "John McDonald");
    EXPECT_TRUE(boxes.Shown().empty());
}

// A long run's customers are read for a part of its orders at a time, never for all at once: each
// is still formatted, and one whose orders fall in several parts ends with the invoice rules.
TEST_F(FormatOrderAddressesTest, ALongRunIsReadAPartOfItsOrdersAtATime) {
    rules.m_nUpperCase[CAddressRules::Name][CAddressRules::Delivery] = 1;
    rules.m_nCapitalise[CAddressRules::Name][CAddressRules::Invoice] = 1;
    constexpr long kOrders = 1203;
    constexpr long kShared = 5000; // delivery of the first and last orders, invoice of order 700
    // One transaction holds all 2407 inserts; otherwise SQLite would commit each of them
    // separately.
    Db().GetDatabase().BeginTrans();
    Customer(kShared, "shared buyer");
    CString ids;
    // The numbers run downwards, so the parts are 1203 to 704, 703 to 204 and 203 to 1. The shared
    // customer is thus a delivery in the first and third parts and an invoice in the second.
    for (long seq = kOrders; seq >= 1; --seq) {
        Customer(seq, "john smith");
        Order(seq, seq == 700 ? kShared : seq, seq == 1 || seq == kOrders ? kShared : seq);
        ids.AppendFormat("%s%ld", seq < kOrders ? "," : "", seq);
    }
    Db().GetDatabase().CommitTrans();

    // The orders named by each read of the customers.
    std::vector<size_t> named;
    // The rewriter sees each statement before it runs, still with its square brackets. It must
    // return what RewriteAccessSql gives, or the database would get the untranslated text.
    Db().GetDatabase().SetStatementRewriter([&](const CString& sql) {
        const int list = sql.Find("[nOrderSeq] IN (");
        if (sql.Left(6).CompareNoCase("SELECT") == 0 && sql.Find("TCustomer") >= 0 && list >= 0) {
            // The text ends at the first closing bracket of the list, and n order numbers have n -
            // 1 commas between them.
            const std::string text = sql.Mid(list, sql.Find(')', list) - list).GetString();
            named.push_back(static_cast<size_t>(std::count(text.begin(), text.end(), ',')) + 1);
        }
        return RewriteAccessSql(sql);
    });
    EXPECT_TRUE(rules.FormatOrderAddresses(&Db(), ids));
    // The lambda refers to the local vector, so the usual rewriter is put back before the checks
    // below run their own queries.
    Db().GetDatabase().SetStatementRewriter(RewriteAccessSql);

    // 1203 orders make parts of 500, 500 and 203, read once for each role. All delivery parts must
    // be done before the first invoice part: with the roles alternating within each part, the
    // delivery of order 1 would come last and leave "SHARED BUYER".
    EXPECT_EQ(named, (std::vector<size_t>{500, 500, 203, 500, 500, 203}));
    EXPECT_EQ(Column("sName", kShared), "Shared Buyer");
    EXPECT_EQ(Column("sName", 700), "JOHN SMITH");
    // Customer 700 is a delivery only and stays in upper case, which leaves 1202 of the 1203.
    // Comparing hex makes case count, whatever collation the column has.
    EXPECT_EQ(Value("select count(*) from TCustomer where hex(sName) = hex('John Smith')"),
              FormatLongText(kOrders - 1));
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(FormatOrderAddressesTest, OnlyAListOfOrderNumbersFormatsAnything) {
    Customer(10, "john smith");
    Order(1, 10, 10);
    // Put into the condition unchecked, the third text would match all orders and the fourth would
    // add a statement of its own.
    for (const char* ids : {"", " , ", "1) or (1=1", "1; delete from TCustomer"}) {
        // The result is true even for a refused list, so the message box is the only sign of the
        // refusal here.
        EXPECT_TRUE(rules.FormatOrderAddresses(&Db(), ids)) << ids;
        EXPECT_EQ(Column("sName", 10), "john smith") << ids;
    }
    // The two lists that are not numbers are reported; the empty ones format nothing quietly.
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[0].caption, "Format Address Error");
    EXPECT_EQ(Value("select count(*) from TCustomer"), "1");
}

TEST_F(FormatOrderAddressesTest, ADatabaseFailureIsReportedOnce) {
    Order(1, 10, 10);
    Exec("drop table TCustomer");
    // Both roles need the dropped table, yet one box is expected for the whole run, and the result
    // is again true.
    EXPECT_TRUE(rules.FormatOrderAddresses(&Db(), "1"));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].caption, "Format Address Error");
    EXPECT_NE(boxes.Shown()[0].text.find("Error code: -1"), std::string::npos) << boxes.Shown()[0].text;
}

} // namespace
