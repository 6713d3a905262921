/*
 * Runs mappings over a sandbox site and checks the rows, the lines in the list and the result of
 * the run. A catalogue file is written and loaded, COrderRulesRun takes each mapping's rule and
 * action from it by position, selects the orders, asks the delivery checker where the mapping
 * wants it, and applies the action. A table-driven checker stands in for the courier, except in
 * the tests that connect to a local server. The site's rows, the loaded catalogue and the list box
 * last for a whole test, so cases that share a test reset them before the next run.
 */
#include "OrderProcessor/OrderRulesRun.h"

#include "Common/Settings/LogFile.h"
#include "Common/Settings/MemoryListBox.h"
#include "OrderProcessor/DeliveryChecker.h"
#include "OrderProcessor/OrdersSet.h"
#include "support/FakeClock.h"
#include "support/LoopbackServer.h"
#include "support/SiteDatabase.h"
#include "support/TestCertificates.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

// Builds one catalogue section with CRLF line ends. The IDs used here count from 1, while a
// mapping names its rule or action by position from 0: the section with ID=3 is number 2 for a
// mapping.
std::string RunSection(const std::string& name, int id, const std::string& title, const std::string& sql,
                       int type) {
    return "[" + name + "]\r\nID=" + std::to_string(id) + "\r\nName=" + title + "\r\nSQL=" + sql +
           "\r\nType=" + std::to_string(type) + "\r\n";
}

// Answers from a table by order key; a note for each delivered order goes through the run's writer.
class FakeDeliveryChecker : public CDeliveryChecker {
public:
    DeliveryOutcome CheckDelivery(CDBAccess&, COrderNoteWriter& notes, long nOrderSeq, const CString&,
                                  bool memo, bool) override {
        // Noted before the failure is thrown, so that asked also holds the order at which the
        // check broke off.
        asked.push_back(nOrderSeq);
        if (nOrderSeq == failingOrder)
            throw CDBException(SQL_ERROR, "disk I/O error");
        const auto found = outcomes.find(nOrderSeq);
        // An order missing from the table counts as not delivered, so a test lists only the
        // outcomes that matter to it.
        const DeliveryOutcome outcome =
            found == outcomes.end() ? DeliveryOutcome::NotDelivered : found->second;
        // The note depends on the mapping's memo flag as well as on the outcome; an order not
        // delivered gets none.
        if (memo && outcome == DeliveryOutcome::Delivered)
            notes.AppendOrderNote(nOrderSeq, "Delivered");
        return outcome;
    }
    std::map<long, DeliveryOutcome> outcomes;
    std::vector<long> asked;
    // Its custom values cannot be written.
    long failingOrder = 0;
};

// Fields not named here keep the defaults of MappingRecord. Among them is the memo flag, which is
// on, so a delivered order gets its note without the test asking for it.
MappingRecord Mapping(const char* name, int rule, const char* value, int action, const char* actionValue,
                      bool deliveryCheck = false) {
    MappingRecord m;
    m.Name = name;
    m.TestType = rule;
    m.TestValue = value;
    m.DeliveredAction = action;
    m.DeliveredValue = actionValue;
    m.DeliveryCheck = deliveryCheck;
    return m;
}

// Rules and actions by position, as the tests' mappings name them.
enum { kRuleColour, kRuleOrderId, kRuleSeqList, kRuleCourierStatement, kRuleCourierLike };
// These values, and those of the rules above, count from 0 and must follow the order of the
// sections written in SetUp: kActionCustomValue is 3 and means the fourth action. A section put in
// between shifts all that come after it.
enum { kActionColour, kActionCourier, kActionDispatchToday, kActionCustomValue, kActionNone };

// Gives each test a site with four orders, a catalogue of five rules and five actions, a fixed
// clock, and a list box that takes the lines of the global log. The clock and the sleep are
// replaced for the fixture's lifetime, so stamps can be compared as exact text and pauses are
// recorded.
class OrderRulesRunTest : public vqtest::SiteDatabaseTest {
protected:
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        // g_Log outlives the test, so the box it had is kept here for TearDown.
        previousBox = g_Log.SetListBox(&box);
        // The SQL texts are formats: %s takes the mapping's value and %% gives one percent sign,
        // so the courier rule with the value DPD reads LIKE '%DPD%'.
        vqtest::WriteWholeFile(
            ProgramFolder() + "/VQ_OrderStatus.ini",
            RunSection("Rule1", 1, "Colour is ", "[TOrder].[nColourSeq] = %s", 1) +
                RunSection("Rule2", 2, "Order ID is ", "[TOrder].[sOrderID] = '%s'", 2) +
                RunSection("Rule3", 3, "Order key in ", "[TOrder].[nOrderSeq] in (%s)", 2) +
                RunSection("Rule4", 4, "Courier set to ",
                           "UPDATE [TOrder] SET [sCourier] = '%s' WHERE [nOrderSeq] = 1", 2) +
                RunSection("Rule5", 5, "Courier like ", "[TOrder].[sCourier] LIKE '%%%s%%'", 2) +
                RunSection("Action1", 1, "Set colour to ", "[nColourSeq] = %s", 1) +
                RunSection("Action2", 2, "Set courier to ", "[sCourier] = '%s'", 2) +
                RunSection("Action3", 3, "Dispatched ",
                           "[sDispatchDate] = '{{TODAY}}', [sCheckoutDate] = '{{TOMORROW}}'", 3) +
                RunSection("Action4", 4, "Custom 5 is ", "[TCustomValues].[C5] = '%s'", 2) +
                RunSection("Action5", 5, "Nothing", "", 3));
        // Load takes in the file as it is now. A test that rewrites the catalogue has to load it
        // again, or its runs go on with the old rules.
        catalogue.Load();
        // The colours the mappings set are the site's own; the lines name one that has a name.
        for (const char* rgb : {"1", "2", "5", "6", "7", "255"})
            Exec(CString("INSERT INTO TColour (nColourSeq, nRGB, sName) VALUES (0, ") + rgb + ", '')");
        Exec("INSERT INTO TColour (nColourSeq, nRGB, sName) VALUES (3, 65535, 'Yellow')");
        // Order 1 has three lines; 2 is deleted; 3 and 4 share an empty order ID.
        AddOrder(1, "A-1", "2026/03/01 09:00", 3);
        AddOrder(2, "A-2", "2026/03/02 09:00", 1, 1);
        AddOrder(3, "", "2026/03/03 09:00", 1);
        AddOrder(4, "", "2026/03/04 09:00", 2);
    }
    void TearDown() override {
        // The log must let go of box before the fixture destroys it; otherwise the next line
        // logged would go to a dead object.
        g_Log.SetListBox(previousBox);
        SiteDatabaseTest::TearDown();
    }
    // Every order starts with colour 0, courier 'none' and the note 'old', the values that the
    // tests look for in orders a run must leave alone. State 0 is a live order.
    void AddOrder(long seq, const char* id, const char* date, int lines, int state = 0) {
        CString sql;
        sql.Format(
            "INSERT INTO TOrder (nOrderSeq, sOrderID, sOrderDate, nState, nColourSeq, sCourier, mNotes) "
            "VALUES (%ld, '%s', '%s', %d, 0, 'none', 'old')",
            seq, id, date, state);
        Exec(sql);
        // Order 1 gets the line keys 11, 12 and 13. Keys stay apart for up to ten lines an order:
        // an eleventh line of order 1 would have 21, the first key of order 2. With lines at 0 the
        // order has none.
        for (int i = 1; i <= lines; ++i) {
            sql.Format("INSERT INTO TOrderLine (nOrderSeq, nOrderLineSeq, nQty) VALUES (%ld, %ld, 1)", seq,
                       seq * 10 + i);
            Exec(sql);
        }
    }
    // Each call makes a new run, but over the same site, catalogue and checker: changed colours
    // and the checker's list of asked orders carry over from one call to the next.
    long Run(const std::vector<MappingRecord>& mappings, const OrderRunOptions& options = {}) {
        COrderRulesRun run(Site(), mappings, catalogue, checker, options);
        return run.Run();
    }
    // The colour of orders 1 to 4.
    std::string Colours() {
        // Deleted order 2 is the second figure and stays 0 whenever the run leaves it out, as in
        // "65535,0,65535,65535".
        std::string colours;
        for (int seq = 1; seq <= 4; ++seq)
            colours += std::string(seq > 1 ? "," : "") +
                       Value(CString("SELECT nColourSeq FROM TOrder WHERE nOrderSeq = ") +
                             std::to_string(seq).c_str())
                           .GetString();
        return colours;
    }
    // The lines as they stand in the list, the time after the three blanks taken out.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        // Takes out "   10:20:30 " and leaves the five blanks per level that follow, so the tests
        // compare the indent too. Lines written without a time, such as "Starting run...", do not
        // match and stay whole.
        static const std::regex time("^   \\d\\d:\\d\\d:\\d\\d ");
        for (int i = 0; i < box.GetCount(); ++i)
            lines.push_back(std::regex_replace(std::string(box.GetText(i).GetString()), time, ""));
        return lines;
    }

    // The stamps of the run come from this time: {{TODAY}} becomes 2026/03/04 10:20, and a note
    // begins with 2026/03/04-10:20.30.
    vqtest::FakeClock clock{2026, 3, 4, 10, 20, 30};
    std::vector<DWORD> pauses;
    // Records each pause in place of waiting. It is declared after pauses, which its function
    // fills, so the vector is destroyed after it.
    vqtest::FakeSleep sleep{[this](DWORD ms) { pauses.push_back(ms); }};
    CRuleCatalogue catalogue;
    FakeDeliveryChecker checker;
    CMemoryListBox box;
    CRunListBox* previousBox = nullptr;
};

// Order 1 has three order lines and so three rows in the run's join, yet it must be processed
// once. Orders 3 and 4 share an empty order ID and must still count as two, so rows cannot be told
// apart by the ID.
TEST_F(OrderRulesRunTest, ARuleSelectsLiveOrdersAndTheActionChangesEachOnceAtItsIndent) {
    EXPECT_EQ(Run({Mapping("Yellow", kRuleColour, "0", kActionColour, "65535")}), 0);
    EXPECT_EQ(Colours(), "65535,0,65535,65535");
    const std::vector<std::string> expected = {
        "Starting run...",
        "     Checking orders for Yellow",
        "          Retrieving orders where Colour is 0",
        "          Processing : A-1 [Set colour to Yellow (65535)]",
        "          Processed successfully: A-1",
        // Two orders with an empty order ID are two orders.
        "          Processing :  [Set colour to Yellow (65535)]",
        "          Processed successfully: ",
        "          Processing :  [Set colour to Yellow (65535)]",
        "          Processed successfully: ",
        "Run Complete!",
    };
    EXPECT_EQ(Lines(), expected);
}

// A catalogue saved by an editor here has LF line ends: its rules are read all the same. One that
// holds no rule leaves every mapping without its rule, and the run says why first.
TEST_F(OrderRulesRunTest, ACatalogueWithLineFeedsRunsItsRulesAndAnEmptyOneIsNamed) {
    const std::string catalogueFile = ProgramFolder() + "/VQ_OrderStatus.ini";
    std::string lineFeeds = vqtest::ReadWholeFile(catalogueFile);
    // After the erase, at stands on the line feed that moved up, so the search can go on from the
    // same place.
    for (size_t at = lineFeeds.find("\r\n"); at != std::string::npos; at = lineFeeds.find("\r\n", at))
        lineFeeds.erase(at, 1);
    struct Case {
        const char* what;
        std::string text;
        const char* colours;
        bool named;
    };
    const Case cases[] = {
        {"LF line ends", lineFeeds, "65535,0,65535,65535", false},
        {"no rule, only actions", RunSection("Action1", 1, "Set colour to ", "[nColourSeq] = %s", 1),
         "0,0,0,0", true},
        {"an empty file", "", "0,0,0,0", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first case turns the colours to 65535, and the rule looks for colour 0: without this
        // reset the cases after it would find no orders for the wrong reason.
        Exec("UPDATE TOrder SET nColourSeq = 0");
        box.ResetContent();
        vqtest::WriteWholeFile(catalogueFile, c.text);
        catalogue.Load();
        // A catalogue without rules is reported in a line but is not a failure: the result is 0 in
        // all three cases.
        EXPECT_EQ(Run({Mapping("Yellow", kRuleColour, "0", kActionColour, "65535")}), 0);
        EXPECT_EQ(Colours(), c.colours);
        const std::vector<std::string> lines = Lines();
        ASSERT_GE(lines.size(), 2u);
        // The line must come directly after "Starting run...", before the first mapping is
        // checked.
        EXPECT_EQ(lines[1] == "     The rule catalogue VQ_OrderStatus.ini holds no rules", c.named)
            << lines[1];
    }
}

// The orders are dated 1 to 4 March at 09:00. A from date without a time takes in its whole day,
// while the to dates carry 23:59 so that the order of that morning is included.
TEST_F(OrderRulesRunTest, DatesAndOrderKeysNarrowTheSelection) {
    struct Case {
        const char* from;
        const char* to;
        const char* ids;
        const char* colours;
    } cases[] = {
        {"2026/03/03", "", "", "0,0,1,1"},
        {"", "2026/03/01 23:59", "", "1,0,0,0"},
        {"2026/03/01", "2026/03/03 23:59", "", "1,0,1,0"},
        {"", "", "1,2,4", "1,0,0,1"},
        {"2026/03/02", "", "1,3", "0,0,1,0"},
    };
    // The conditions add up: from 2 March with the keys 1 and 3 leaves only order 3. Naming a
    // deleted order does not bring it back, so the keys 1, 2 and 4 change orders 1 and 4.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + "|" + c.to + "|" + c.ids);
        Exec("UPDATE TOrder SET nColourSeq = 0");
        OrderRunOptions options;
        options.sFromDate = c.from;
        options.sToDate = c.to;
        options.sOrderIds = c.ids;
        EXPECT_EQ(Run({Mapping("Mark", kRuleColour, "0", kActionColour, "1")}, options), 0);
        EXPECT_EQ(Colours(), c.colours);
    }
}

// A list of order keys longer than the engine takes in one statement (a million bytes) selects as a
// short one does: the same orders, lines and order of lines.
TEST_F(OrderRulesRunTest, AnOrderListLongerThanAStatementMayBeSelectsAsAShortOne) {
    OrderRunOptions shortList;
    shortList.sOrderIds = "3,1";
    EXPECT_EQ(Run({Mapping("Mark", kRuleColour, "0", kActionColour, "1")}, shortList), 0);
    EXPECT_EQ(Colours(), "1,0,1,0");
    // Kept to compare with the lines of the long list, since the orders must also be processed in
    // the same sequence.
    const std::vector<std::string> shortLines = Lines();

    Exec("UPDATE TOrder SET nColourSeq = 0");
    box.ResetContent();
    OrderRunOptions longList;
    // The two keys that exist stand at the far ends of the list, in falling order. A list cut
    // short would lose order 1, and one worked through piece by piece would take order 3 first and
    // give other lines.
    longList.sOrderIds = "3";
    // 150,000 keys of seven digits, each with its comma, make 1,200,000 characters, which is over
    // the limit; none of them belongs to an order of the site.
    for (long seq = 1000000; seq < 1150000; ++seq)
        longList.sOrderIds += "," + CString(std::to_string(seq).c_str());
    longList.sOrderIds += ",1";
    ASSERT_GT(longList.sOrderIds.GetLength(), 1000000);
    EXPECT_EQ(Run({Mapping("Mark", kRuleColour, "0", kActionColour, "1")}, longList), 0);
    EXPECT_EQ(Colours(), "1,0,1,0");
    EXPECT_EQ(Lines(), shortLines);

    // The list serves every mapping of the run.
    EXPECT_EQ(Run({Mapping("Mark", kRuleColour, "0", kActionColour, "1"),
                   Mapping("Again", kRuleColour, "1", kActionColour, "2")},
                  longList),
              0);
    // Orders 1 and 3 still hold 1 from the run before, so "Again" turns them to 2. Order 4 has
    // colour 0 and is not in the list: had "Mark" lost the list, order 4 would have changed as
    // well.
    EXPECT_EQ(Colours(), "2,0,2,0");
}

// A rule whose SQL is a whole UPDATE is executed as it stands instead of filtering orders. Its own
// WHERE decides what changes, here order 1 alone, and no "Retrieving" line is written.
TEST_F(OrderRulesRunTest, AStatementRuleRunsItsOwnStatementWithTheValueQuoted) {
    EXPECT_EQ(Run({Mapping("Courier", kRuleCourierStatement, "O'Brien; DROP TABLE TOrder", kActionNone, "")}),
              0);
    EXPECT_EQ(Value("SELECT sCourier FROM TOrder WHERE nOrderSeq = 1"), "O'Brien; DROP TABLE TOrder");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM TOrder WHERE sCourier = 'none'"), "3");
    for (const std::string& line : Lines())
        EXPECT_EQ(line.find("Retrieving"), std::string::npos) << line;
}

TEST_F(OrderRulesRunTest, ActionsOnTheOrderAndItsCustomValuesWithTodayAndTomorrow) {
    Exec("INSERT INTO TCustomValues (nOrderSeq, C5, C6) VALUES (1, 'was', 'kept')");
    EXPECT_EQ(Run({Mapping("Dispatch", kRuleOrderId, "A-1", kActionDispatchToday, ""),
                   Mapping("Custom", kRuleSeqList, "1,3", kActionCustomValue, "it's set")}),
              0);
    EXPECT_EQ(Value("SELECT sDispatchDate FROM TOrder WHERE nOrderSeq = 1"), "2026/03/04 10:20");
    // Tomorrow keeps the time of day and moves only the date; neither stamp carries the clock's
    // seconds.
    EXPECT_EQ(Value("SELECT sCheckoutDate FROM TOrder WHERE nOrderSeq = 1"), "2026/03/05 10:20");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM TOrder WHERE sDispatchDate IS NOT NULL"), "1");
    // Order 3 had no custom-values row: it gets one first.
    EXPECT_EQ(Value("SELECT C5 || '|' || C6 FROM TCustomValues WHERE nOrderSeq = 1"), "it's set|kept");
    EXPECT_EQ(Value("SELECT C5 FROM TCustomValues WHERE nOrderSeq = 3"), "it's set");
    // Order 1 had its row already and keeps it, with C6 untouched; only order 3 gains one.
    EXPECT_EQ(Value("SELECT COUNT(*) FROM TCustomValues"), "2");
    // The new row is there for the update at once: no pause an order.
    EXPECT_TRUE(pauses.empty());
}

TEST_F(OrderRulesRunTest, HostileValuesChangeNoStatement) {
    const std::string file = ProgramFolder() + "/ids.txt";
    // The line ends are mixed and the last line has none, yet each line must become an item of its
    // own. The "!!" before the path, in the case below, makes the run take the values from this
    // file.
    vqtest::WriteWholeFile(file, "1') OR 1=1 --\r\n'; DELETE FROM TOrder; --\n3");
    struct Case {
        MappingRecord mapping;
        const char* colours;
        const char* courier;
    } cases[] = {
        {Mapping("Quote", kRuleOrderId, "A-1' OR '1'='1", kActionColour, "7"), "0,0,0,0", "none"},
        {Mapping("Delete", kRuleOrderId, "'; DELETE FROM TOrder; --", kActionColour, "7"), "0,0,0,0", "none"},
        {Mapping("Unquoted", kRuleColour, "0 OR 1=1", kActionColour, "7"), "0,0,0,0", "none"},
        {Mapping("Unquoted delete", kRuleColour, "0; DELETE FROM TOrder", kActionColour, "7"), "0,0,0,0",
         "none"},
        {Mapping("List", kRuleSeqList, "1) OR (1=1", kActionColour, "7"), "0,0,0,0", "none"},
        // Each line is one quoted item: only the plain "3" finds an order.
        {Mapping("File", kRuleSeqList, ("!!" + file).c_str(), kActionColour, "7"), "0,0,7,0", "none"},
        {Mapping("Like", kRuleCourierLike, "%' OR '1'='1", kActionColour, "7"), "0,0,0,0", "none"},
        {Mapping("Action value", kRuleOrderId, "A-1", kActionCourier, "x'; DELETE FROM TOrder; --"),
         "0,0,0,0", "x'; DELETE FROM TOrder; --"},
        {Mapping("Colour", kRuleOrderId, "A-1", kActionColour, "7, nState = 1"), "0,0,0,0", "none"},
    };
    // Text for a rule without quotes is not taken as it is: "0 OR 1=1" is no number, so
    // FormatWithValue puts it in quotes, and no order has a colour equal to that text. The run's
    // result is not compared here, because the rows show whether a value became part of a
    // statement.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mapping.Name.GetString());
        Exec("UPDATE TOrder SET nColourSeq = 0, sCourier = 'none'");
        Run({c.mapping});
        EXPECT_EQ(Value("SELECT COUNT(*) FROM TOrder"), "4");
        // Only deleted order 2 has another state than 0. The last case would raise this count if
        // its text after the comma were taken as a second assignment.
        EXPECT_EQ(Value("SELECT COUNT(*) FROM TOrder WHERE nState <> 0"), "1");
        EXPECT_EQ(Colours(), c.colours);
        EXPECT_EQ(Value("SELECT sCourier FROM TOrder WHERE nOrderSeq = 1"), c.courier);
        // The courier of the other three orders shows that an action stays with the order its rule
        // found.
        EXPECT_EQ(Value("SELECT COUNT(*) FROM TOrder WHERE sCourier = 'none' AND nOrderSeq > 1"), "3");
    }
    // A quoted value is still a value: the quote finds the order whose ID holds one.
    Exec("UPDATE TOrder SET sOrderID = 'O''Neil' WHERE nOrderSeq = 1");
    Run({Mapping("Quote", kRuleOrderId, "O'Neil", kActionCourier, "x'y")});
    EXPECT_EQ(Value("SELECT sCourier FROM TOrder WHERE nOrderSeq = 1"), "x'y");
}

// A position beyond the catalogue or below 0 skips the mapping and the run goes on with a result
// of 0. Each mapping writes two lines, which with the first and last line makes eight, and the
// skips stand at 2, 4 and 6.
TEST_F(OrderRulesRunTest, MappingsNamingNoCatalogueEntryAreSkippedWithALine) {
    EXPECT_EQ(Run({Mapping("No rule", 99999, "", kActionColour, "7"),
                   Mapping("No action", kRuleColour, "0", 499, "7"),
                   Mapping("Negative", -1, "", kActionColour, "7")}),
              0);
    EXPECT_EQ(Colours(), "0,0,0,0");
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[2], "          Skipped: rule 99999 is not in the catalogue");
    EXPECT_EQ(lines[4], "          Skipped: action 499 is not in the catalogue");
    EXPECT_EQ(lines[6], "          Skipped: rule -1 is not in the catalogue");
}

// A colour picked outside the site's named colours is set all the same; the line shows its value.
TEST_F(OrderRulesRunTest, AColourTheSiteHasNoNameForIsSetAndShownAsItsValue) {
    EXPECT_EQ(Run({Mapping("Picked", kRuleOrderId, "A-1", kActionColour, "4227072")}), 0);
    EXPECT_EQ(Colours(), "4227072,0,0,0");
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[3], "          Processing : A-1 [Set colour to 4227072]");
}

TEST_F(OrderRulesRunTest, DeliveredOrdersGetTheActionAndANoteOnTheirWholeMemo) {
    // Long enough to show a memo cut off while it is read or written back: all 30,000 characters
    // must still stand before the new note.
    const std::string memo(30000, 'm');
    Exec(CString("UPDATE TOrder SET mNotes = '") + memo.c_str() + "' WHERE nOrderSeq = 1");
    checker.outcomes = {{1, DeliveryOutcome::Delivered}, {3, DeliveryOutcome::NotDelivered}};
    EXPECT_EQ(Run({Mapping("Courier", kRuleColour, "0", kActionColour, "255", true)}), 0);
    // One question an order, although order 1 has three rows, and none for deleted order 2.
    EXPECT_EQ(checker.asked, (std::vector<long>{1, 3, 4}));
    // Order 3 is listed as not delivered and order 4 is not listed, which comes to the same:
    // neither gets the action.
    EXPECT_EQ(Colours(), "255,0,0,0");
    EXPECT_EQ(std::string(Value("SELECT mNotes FROM TOrder WHERE nOrderSeq = 1").GetString()),
              memo + "2026/03/04-10:20.30 :Delivered\r\n");
    EXPECT_EQ(Value("SELECT mNotes FROM TOrder WHERE nOrderSeq = 3"), "old");
}

TEST_F(OrderRulesRunTest, DeliveryAndOtherRulesChooseWhichMappingsAct) {
    checker.outcomes = {
        {1, DeliveryOutcome::Delivered}, {3, DeliveryOutcome::Delivered}, {4, DeliveryOutcome::Delivered}};
    // DeliveryCheck decides the kind of a mapping: the first runs under bDeliveryRules, the second
    // under bOtherRules. Their orders do not overlap, A-1 being order 1 and the empty ID orders 3
    // and 4, so each colour shows which mapping acted.
    const std::vector<MappingRecord> mappings = {
        Mapping("Courier", kRuleOrderId, "A-1", kActionColour, "1", true),
        Mapping("Other", kRuleOrderId, "", kActionColour, "2")};
    struct Case {
        bool delivery;
        bool other;
        const char* colours;
    } cases[] = {{true, false, "1,0,0,0"}, {false, true, "0,0,2,2"}, {true, true, "1,0,2,2"}};
    for (const Case& c : cases) {
        Exec("UPDATE TOrder SET nColourSeq = 0");
        OrderRunOptions options;
        options.bDeliveryRules = c.delivery;
        options.bOtherRules = c.other;
        Run(mappings, options);
        EXPECT_EQ(Colours(), c.colours) << c.delivery << c.other;
    }
}

TEST_F(OrderRulesRunTest, AnUnreachableCourierStopsTheRunAsAFailure) {
    checker.outcomes = {{1, DeliveryOutcome::CourierUnreachable}};
    OrderRunOptions options;
    options.bBatch = true;
    EXPECT_EQ(Run({Mapping("Courier", kRuleColour, "0", kActionColour, "1", true),
                   Mapping("Later", kRuleColour, "0", kActionColour, "2")},
                  options),
              COrderRulesRun::kCourierUnreachable);
    // The run stops at the first order the courier cannot be asked about: orders 3 and 4 are not
    // checked, and "Later", which needs no courier, does not run either.
    EXPECT_EQ(checker.asked, (std::vector<long>{1}));
    EXPECT_EQ(Colours(), "0,0,0,0");
    const std::vector<std::string> lines = Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "Run Failed! (1)");
    // A batch run writes this line after the usual "Run Failed!" line, which is why that one is
    // second to last here.
    EXPECT_EQ(lines.back(), "Order processor: Run Failed.");
}

// The courier check as the program connects it: a courier that takes the connection and never
// answers stops the run as a failure.
TEST_F(OrderRulesRunTest, TheCourierCheckThatNeverHearsBackFailsTheRun) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The system completes connections to a listening socket by itself. Nothing here calls accept
    // or sends an answer, so the checker connects and then waits until its time is up.
    ASSERT_EQ(listen(listener, 4), 0);
    // The port was left at 0 in the bind, so the system chose a free one; this reads it back for
    // the address.
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    CString site;
    // Format turns each %% into one percent sign, so the address ends in [%ORD_NUM%], the mark for
    // the order number.
    site.Format("http://127.0.0.1:%d/track?order=[%%ORD_NUM%%]", ntohs(address.sin_port));
    CourierSettings settings;
    settings.sWebsite = site;
    // The courier never answers, so the test lasts at least as long as this limit.
    settings.nTimeoutSeconds = 1;
    settings.nDelaySeconds = 0;
    CCourierDeliveryChecker courier(settings);
    COrderRulesRun run(Site(), {Mapping("Courier", kRuleColour, "0", kActionColour, "1", true)}, catalogue,
                       courier, {});
    EXPECT_EQ(run.Run(), COrderRulesRun::kCourierUnreachable);
    // Closed only after the run: without the listener the connection would be refused at once,
    // which is another failure than silence.
    close(listener);
    EXPECT_EQ(Colours(), "0,0,0,0");
    const std::vector<std::string> lines = Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "          Error contacting courier site."), lines.end());
}

// A courier whose certificate nobody vouches for, or whose redirections go round or out of the
// web, was not reached: the run fails as for a courier that never answers, and the order is not
// taken for one the courier does not know yet.
TEST_F(OrderRulesRunTest, AnUntrustedOrMisdirectingCourierFailsTheRunAsAnUnreachableOne) {
    std::filesystem::create_directories(Path("pages"));
    std::filesystem::create_directories(Path("tls"));
    // This authority is made for the test and is not passed to the courier settings, so the
    // checker has no ground to accept what it issues.
    const vqtest::TestCertificateAuthority unknown(Path("tls"));
    // The certificate names the very address that is asked, so a wrong host name cannot be the
    // cause of the refusal; only the unknown authority is left.
    const auto certificate = unknown.IssueServer("courier", {"IP:127.0.0.1"});
    const vqtest::LoopbackServer https("http_server.py", {"--root", Path("pages"), "--cert",
                                                          certificate.certificate, "--key", certificate.key});
    const vqtest::LoopbackServer http("http_server.py", {"--root", Path("pages")});
    vqtest::WriteWholeFile(Path("pages/track.html"), "<html>Nothing about this parcel yet</html>");
    const std::string secure = "https://127.0.0.1:" + std::to_string(https.Port());
    const std::string plain = "http://127.0.0.1:" + std::to_string(http.Port());
    struct Case {
        const char* what;
        std::string address;
        long result;
    };
    const Case cases[] = {
        {"untrusted certificate", secure + "/track.html?order=[%ORD_NUM%]",
         COrderRulesRun::kCourierUnreachable},
        {"redirect loop", plain + "/loop", COrderRulesRun::kCourierUnreachable},
        {"redirect to a file", plain + "/redirect?to=file:///etc/hostname",
         COrderRulesRun::kCourierUnreachable},
        // A redirection within the web is followed, and a missing page is still one the courier
        // has not put up yet.
        {"redirect to a page", plain + "/redirect?to=/track.html", 0},
        {"no such page", plain + "/none.html", 0},
    };
    // Result and lines must agree: a failed run has the contact error, and a run that ends with 0
    // has "Not on Courier system (yet)", never both. The order counts as delivered in no case, so
    // the colours stay at 0 throughout.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        box.ResetContent();
        CourierSettings settings;
        settings.sWebsite = c.address.c_str();
        settings.nTimeoutSeconds = 10;
        settings.nDelaySeconds = 0;
        CCourierDeliveryChecker courier(settings);
        COrderRulesRun run(Site(), {Mapping("Courier", kRuleColour, "0", kActionColour, "1", true)},
                           catalogue, courier, {});
        EXPECT_EQ(run.Run(), c.result);
        const std::vector<std::string> lines = Lines();
        const bool unreachable =
            std::find(lines.begin(), lines.end(), "          Error contacting courier site.") != lines.end();
        const bool notYet = std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("Not on Courier system (yet)") != std::string::npos;
        });
        EXPECT_EQ(unreachable, c.result != 0);
        EXPECT_EQ(notYet, c.result == 0);
        EXPECT_EQ(Colours(), "0,0,0,0");
    }
}

TEST_F(OrderRulesRunTest, ADatabaseFailureDuringTheChecksIsReportedAndFailsTheRun) {
    // Order 1 is checked and changed before order 3 fails. The run then stops: order 4 is not
    // asked, "Later" does not run, and the change to order 1 stays.
    checker.failingOrder = 3;
    checker.outcomes = {{1, DeliveryOutcome::Delivered}};
    EXPECT_EQ(Run({Mapping("Courier", kRuleColour, "0", kActionColour, "1", true),
                   Mapping("Later", kRuleColour, "0", kActionColour, "2")}),
              COrderRulesRun::kDatabaseFailure);
    EXPECT_EQ(checker.asked, (std::vector<long>{1, 3}));
    EXPECT_EQ(Colours(), "1,0,0,0");
    // This run is not a batch run, and the failure appears in one message box; the list ends with
    // the "Run Failed!" line, where 2 stands for a database failure and 1 for an unreachable
    // courier.
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].caption, "Delivery Checker Error");
    EXPECT_NE(boxes.Shown()[0].text.find("disk I/O error"), std::string::npos) << boxes.Shown()[0].text;
    EXPECT_EQ(Lines().back(), "Run Failed! (2)");
}

TEST_F(OrderRulesRunTest, ARunOnAnotherSiteChangesOnlyThatSite) {
    const CSiteSession other = AddSite("Other Shop");
    {
        CDBAccess otherDb(other);
        // The key is the same as that of an order on the fixture's site, so a run that wrote to
        // the wrong database would show up in Colours().
        ASSERT_TRUE(otherDb.Execute(
            "INSERT INTO TOrder (nOrderSeq, sOrderID, nState, nColourSeq) VALUES (1, 'B-1', 0, 0)"));
        ASSERT_TRUE(otherDb.Execute("INSERT INTO TColour (nColourSeq, nRGB, sName) VALUES (0, 65535, 'Yellow')"));
    }
    COrderRulesRun run(other, {Mapping("Yellow", kRuleColour, "0", kActionColour, "65535")}, catalogue,
                       checker, {});
    EXPECT_EQ(run.Run(), 0);
    EXPECT_EQ(Colours(), "0,0,0,0");
    CDBAccess otherDb(other);
    EXPECT_EQ(QueryValueText(otherDb, "SELECT nColourSeq FROM TOrder WHERE nOrderSeq = 1"), "65535");
    // The run works on the session it was given and leaves the current one as it was.
    EXPECT_EQ(CSiteSession::Current().GetSite(), Site().GetSite());
}

TEST_F(OrderRulesRunTest, ASiteWithoutItsDatabaseFailsTheRun) {
    // The session names a database file that does not exist. The run must end with the open error
    // before it checks a single mapping, and must not turn to the fixture's site instead.
    const CSiteSession missing("Nowhere", CString(), "websites/Nowhere/VQ_Orders.mdb");
    COrderRulesRun run(missing, {Mapping("Yellow", kRuleColour, "0", kActionColour, "65535")}, catalogue,
                       checker, {});
    EXPECT_EQ(run.Run(), COrderRulesRun::kDatabaseFailure);
    const std::vector<std::string> expected = {
        "Starting run...", "          Error can't open orders database", "Run Failed! (2)"};
    EXPECT_EQ(Lines(), expected);
    EXPECT_EQ(Colours(), "0,0,0,0");
}

TEST_F(OrderRulesRunTest, ARuleTheDatabaseRefusesFailsTheRunAndTheNextMappingRuns) {
    vqtest::WriteWholeFile(ProgramFolder() + "/VQ_OrderStatus.ini",
                           RunSection("Rule1", 1, "Broken", "[NoSuchColumn] = %s", 2) +
                               RunSection("Rule2", 2, "Colour is ", "[TOrder].[nColourSeq] = %s", 1) +
                               RunSection("Action1", 1, "Set colour to ", "[nColourSeq] = %s", 1));
    catalogue.Load();
    // The catalogue was replaced, so plain positions are used: the names of the enums above belong
    // to the sections of SetUp.
    EXPECT_EQ(Run({Mapping("Broken", 0, "1", 0, "5"), Mapping("Works", 1, "0", 0, "6")}),
              COrderRulesRun::kDatabaseFailure);
    EXPECT_EQ(Colours(), "6,0,6,6");
    // A rule the database refuses is reported with the same line as a database that cannot be
    // opened. Unlike a missing database, it costs only its own mapping: "Works" still changes
    // orders 1, 3 and 4.
    EXPECT_EQ(Lines()[3], "          Error can't open orders database");
}

// A statement the database refuses, a rule's own or an action's, is reported; the run goes on with
// the next order and mapping and ends failed.
TEST_F(OrderRulesRunTest, AStatementTheDatabaseRefusesFailsTheRunAndTheRestRuns) {
    struct Case {
        const char* what;
        std::string catalogue;
        const char* colours;
        std::vector<std::string> errors;
    };
    // In both catalogues the working rule and action come second, so "Works" can name position 1
    // for each of them, whichever of the first entries is the broken one.
    const std::string colourAction = RunSection("Action2", 2, "Set colour to ", "[nColourSeq] = %s", 1);
    const std::string colourRule = RunSection("Rule2", 2, "Colour is ", "[TOrder].[nColourSeq] = %s", 1);
    const Case cases[] = {
        {"a statement rule",
         RunSection("Rule1", 1, "Courier ", "UPDATE [TOrder] SET [NoSuchColumn] = '%s'", 2) + colourRule +
             RunSection("Action1", 1, "Nothing", "", 3) + colourAction,
         "6,0,6,6", {}},
        {"an action",
         RunSection("Rule1", 1, "Colour is ", "[TOrder].[nColourSeq] = %s", 1) + colourRule +
             RunSection("Action1", 1, "Broken ", "[NoSuchColumn] = %s", 1) + colourAction,
         "6,0,6,6",
         {"          Error processing : A-1", "          Error processing : ", "          Error processing : "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Exec("UPDATE TOrder SET nColourSeq = 0");
        box.ResetContent();
        vqtest::WriteWholeFile(ProgramFolder() + "/VQ_OrderStatus.ini", c.catalogue);
        catalogue.Load();
        EXPECT_EQ(Run({Mapping("Broken", 0, "0", 0, "5"), Mapping("Works", 1, "0", 1, "6")}),
                  COrderRulesRun::kDatabaseFailure);
        EXPECT_EQ(Colours(), c.colours);
        // A refused action gives one error for each of the three live orders, since the run goes
        // on after each. A refused statement rule selects no orders, so that case expects none of
        // these lines and shows only in the result and the last line.
        std::vector<std::string> errors;
        for (const std::string& line : Lines())
            if (line.find("Error processing") != std::string::npos)
                errors.push_back(line);
        EXPECT_EQ(errors, c.errors);
        EXPECT_EQ(Lines().back(), "Run Failed! (2)");
    }
}

// The place of %s decides the form. Within in (...) the value is split at commas and each item is
// quoted, numbers too. Between quotes it stays one text with its quotes doubled, so "a,b" is not
// split. Standing bare, a number such as 1.5 goes in as it is and anything else is quoted.
TEST(OrderRulesRunValueTest, ValuesGoIntoSqlOnlyAsQuotedTextOrNumbers) {
    struct Case {
        const char* format;
        const char* value;
        const char* sql;
    } cases[] = {
        {"[n] in (%s)", "12,13,14", "[n] in ('12','13','14')"},
        {"[s] in (%s)", "a,b'c", "[s] in ('a','b''c')"},
        {"[s] in (%s)", "a,,b", "[s] in ('a','','b')"},
        {"[n] = %s", "65535", "[n] = 65535"},
        {"[n] = %s", "1.5", "[n] = 1.5"},
        {"[n] = %s", "0 OR 1=1", "[n] = '0 OR 1=1'"},
        {"[s] = '%s'", "O'Neil", "[s] = 'O''Neil'"},
        {"[s] = '%s'", "a,b", "[s] = 'a,b'"},
        {"[s] LIKE '%%%s%%'", "x'y", "[s] LIKE '%x''y%'"},
        {"[s] = 'it''s' AND [t] = %s", "x", "[s] = 'it''s' AND [t] = 'x'"},
        {"[s] = '%s' AND [t] = %s", "'", "[s] = '''' AND [t] = ''''"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(COrderRulesRun::FormatWithValue(c.format, c.value), c.sql) << c.format << " " << c.value;
    // The outer quotes are not part of what this returns; only the quote within the value is
    // doubled.
    EXPECT_EQ(COrderRulesRun::QuoteValueList("it's"), "it''s");
    EXPECT_EQ(COrderRulesRun::QuoteValueList(""), "");
}

TEST_F(OrderRulesRunTest, OrdersSetReadsFromTheOrdersAloneUntilGivenTheJoin) {
    COrdersSet orders(&Db().GetDatabase());
    orders.m_strSort = "[TOrder].[nOrderSeq]";
    orders.Open();
    std::vector<long> keys;
    for (; !orders.IsEOF(); orders.MoveNext())
        keys.push_back(orders.m_nOrderSeq);
    orders.Close();
    // Deleted order 2 is among them: the set itself leaves no state out, so whoever opens it has
    // to filter.
    EXPECT_EQ(keys, (std::vector<long>{1, 2, 3, 4}));
    // The join gives a row per order line.
    orders.SetSource(COrderRulesRun::kOrdersJoin);
    orders.m_strFilter = "[TOrder].[nOrderSeq] = 1";
    orders.Open();
    int rows = 0;
    for (; !orders.IsEOF(); orders.MoveNext(), ++rows)
        EXPECT_EQ(orders.m_sOrderID, "A-1");
    // Three rows for a single order: code that reads through the join has to reduce them to one
    // itself, as the run does.
    EXPECT_EQ(rows, 3);
}

// The run's join against the orders-last form it replaced: the same rows for orders with and
// without lines, customers and custom values, whatever the filter names.
TEST_F(OrderRulesRunTest, OrdersJoinGivesTheRowsOfTheNestedForm) {
    // Kept here only to compare with: every join holds on to TOrder, so an order without lines,
    // customers or custom values still gives a row.
    constexpr const char* kNested =
        "TCustomValues RIGHT JOIN (TCustomer AS Delivery RIGHT JOIN (TCustomer AS Invoice RIGHT JOIN "
        "(TOrderLine RIGHT JOIN TOrder ON TOrderLine.nOrderSeq = TOrder.nOrderSeq) ON Invoice.nCustSeq = "
        "TOrder.nInvoiceSeq) ON Delivery.nCustSeq = TOrder.nDeliverySeq) ON TCustomValues.nOrderSeq = "
        "TOrder.nOrderSeq";
    Exec("INSERT INTO TCustomer (nCustSeq, sName) VALUES (1, 'Hale')");
    Exec("INSERT INTO TCustomer (nCustSeq, sName) VALUES (2, 'Moss')");
    Exec("UPDATE TOrder SET nInvoiceSeq = 1, nDeliverySeq = 2 WHERE nOrderSeq = 1");
    // No customer has the key 99, so the delivery side of order 3 is empty although the order
    // names one.
    Exec("UPDATE TOrder SET nInvoiceSeq = 2, nDeliverySeq = 99 WHERE nOrderSeq = 3");
    Exec("INSERT INTO TCustomValues (nOrderSeq, C5) VALUES (3, 'x')");
    // An order without lines must still give one row, with the line columns null; the filter on a
    // null nOrderLineSeq finds just this one.
    AddOrder(5, "A-5", "2026/03/05 09:00", 0);
    // Rows are compared by order key and ID. The sort is by key alone, which is enough, as the
    // rows of one order read the same: order 1 gives "1:A-1" three times.
    const auto rows = [&](const char* source, const char* filter) {
        COrdersSet orders(&Db().GetDatabase());
        orders.SetSource(source);
        orders.m_strFilter = filter;
        orders.m_strSort = "[TOrder].[nOrderSeq]";
        orders.Open();
        std::vector<std::string> found;
        for (; !orders.IsEOF(); orders.MoveNext())
            found.push_back(std::to_string(orders.m_nOrderSeq) + ":" + orders.m_sOrderID.GetString());
        orders.Close();
        return found;
    };
    // The filters name each table of the join, so both forms must offer the names Invoice and
    // Delivery. The filter on an empty Delivery, for instance, gives the rows of orders 2, 3, 4, 4
    // and 5.
    for (const char* filter : {"", "[TOrder].[nState] = 0", "[Invoice].[sName] = 'Hale'",
                               "[Delivery].[nCustSeq] IS NULL", "[TCustomValues].[C5] = 'x'",
                               "[TOrderLine].[nOrderLineSeq] IS NULL", "[TOrder].[nOrderSeq] in (1,3,5)"}) {
        const auto expected = rows(kNested, filter);
        // Two empty results would be equal and prove nothing, so each filter has to find rows.
        EXPECT_FALSE(expected.empty()) << filter;
        EXPECT_EQ(rows(COrderRulesRun::kOrdersJoin, filter), expected) << filter;
    }
}

} // namespace
