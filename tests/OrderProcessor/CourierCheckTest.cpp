/*
 * Runs the courier delivery check from end to end: small builders compose courier pages, the
 * fixture serves them over HTTPS and supplies a site database, and CheckDelivery fetches, reads
 * and stores them. Each check is judged by its outcome, the run-log lines it left, the
 * custom-values row C21 to C25 and the order notes it appended. Pages must be in place before the
 * check that asks for them. Reading the log also empties it, so every check must have its lines
 * taken before the next one is judged. Further tests call the address filling, the marker cutting,
 * the storing and the settings directly.
 */
#include "OrderProcessor/CourierCheck.h"
#include "CourierServer.h"
#include "OrderProcessor/DeliveryCustomSet.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

// The date and the item count sit in spans with the same id, so only their order tells them apart:
// date first, items second. The status ends in a non-breaking space and the signatory in a blank,
// and neither may show up in the stored values: "J SMITH " in the page is expected as "J SMITH".
std::string TablePage(const std::string& consignment, const std::string& status, const std::string& date,
                      const std::string& signatory, const std::string& items) {
    return "<html><table><tr><td><a href=\"more\">More Info</a></td>\r\n"
           "<td align=\"left\">" +
           consignment +
           "</td><td align=\"left\">Parcel</td>\r\n"
           "<td align=\"left\">" +
           status +
           "&nbsp;</td>\r\n"
           "<td><span id=\"lblDeliveryDate_0\">" +
           date +
           "</span></td>\r\n"
           "<td align=\"left\">Depot</td><td align=\"left\">" +
           signatory +
           " </td>\r\n"
           "<td><span id=\"lblDeliveryDate_0\">" +
           items + "</span></td></tr></table></html>";
}

// The text lies between SIZE=2> and /FONT, the markers that the font-cell rows of
// CellsAreCutAtTheirMarkers use as well.
std::string FontCell(const std::string& text) {
    return "<TD><FONT FACE=Arial SIZE=2>" + text + "</FONT></TD>";
}

// extraCell: the page of the second address, with a cell before the date. padding: bytes of
// blanks after the consignment number.
std::string FontCellPage(const std::string& consignment, bool extraCell,
                         const std::vector<std::string>& cells, size_t padding = 0) {
    // The consignment number ends at a <BR> inside its cell, unlike the delivery cells, which hold
    // their text alone.
    std::string page =
        "<HTML><TABLE><TR><TD>Con Items</TD></TR><TR><TD><FONT SIZE=2>" + consignment + "<BR></FONT></TD>";
    if (extraCell)
        page += FontCell("Ref 4471");
    // The padding comes after the number and before the delivery cells. A cut page therefore still
    // gives its number but no date, time, items or signatory.
    page += std::string(padding, ' ');
    for (const std::string& cell : cells)
        page += FontCell(cell);
    return page + "</TR></TABLE></HTML>";
}

// The statuses become messages in the order given, and with two of them the last is the one
// expected in C25. Each message has its own time, 08:00, so that a stored 09:15 can only have come
// from the podtime passed in pod.
std::string Feed(const std::string& pod, const std::vector<std::string>& statuses) {
    std::string feed = "<?xml version=\"1.0\"?><consignment>" + pod + "<messages>";
    for (const std::string& status : statuses)
        feed += "<message><messtime>08:00</messtime><messdate>06/03/2024</messdate><status code=\"S1\">" +
                status + "</status></message>";
    return feed + "</messages></consignment>";
}

// Stands in for the order's notes: it keeps each note with its order number, in the order of the
// calls, so that a test can check both the text and that nothing was appended.
struct RecordedNotes : COrderNoteWriter {
    std::vector<std::pair<long, std::string>> notes;
    void AppendOrderNote(long nOrderSeq, const CString& note) override {
        notes.emplace_back(nOrderSeq, note.str());
    }
};

class CourierCheckTest : public vqtest::CourierServerTest {
protected:
    // Points the check at the test server. The table/ and consign/ addresses are the ones named as
    // the two special couriers; font/ and font2/ match neither, and their pages are read as
    // font-cell pages. A test that moves its table pages to another server has to move
    // sTableCourier too.
    CourierSettings Settings(const std::string& website, const std::string& website2 = "") {
        CourierSettings settings;
        settings.sWebsite = website.c_str();
        settings.sWebsite2 = website2.c_str();
        settings.sTableCourier = (Base() + "table/").c_str();
        settings.sConsignmentCourier = (Base() + "consign/").c_str();
        settings.nTimeoutSeconds = 10;
        settings.nDelaySeconds = 0;
        return settings;
    }
    // The order's custom-values row: "C21|C22|C23|C24|C25", or "no row".
    std::string Stored(long nOrderSeq) {
        // The count comes first because a missing row and a row without delivery values mean
        // different things: the first gives "no row", the second "||||".
        CString sql;
        sql.Format("SELECT COUNT(*) FROM TCustomValues WHERE nOrderSeq = %ld", nOrderSeq);
        if (Value(sql) == "0")
            return "no row";
        std::string row;
        for (int c = 21; c <= 25; ++c) {
            sql.Format("SELECT C%d FROM TCustomValues WHERE nOrderSeq = %ld", c, nOrderSeq);
            // The bar goes before every column but the first, so a row always shows four bars and
            // an empty column keeps its place, as in "CX1||||".
            row += (c > 21 ? "|" : "") + Value(sql).str();
        }
        return row;
    }
    // Reads columns outside the delivery values, in the order asked for, to show that storing left
    // them alone. The order must have a row already.
    std::string Others(long nOrderSeq, const std::vector<int>& columns) {
        std::string row;
        for (size_t i = 0; i < columns.size(); ++i) {
            CString sql;
            sql.Format("SELECT C%d FROM TCustomValues WHERE nOrderSeq = %ld", columns[i], nOrderSeq);
            row += (i > 0 ? "|" : "") + Value(sql).str();
        }
        return row;
    }
    // Counts every write to TCustomValues from here on.
    void CountWrites() {
        // Call this once in a test and after the rows it sets up, or their inserts are counted
        // too. The trigger fires for each updated row even when the new values equal the old ones,
        // so a needless update shows in the count.
        Db().GetDatabase().ExecuteSQL("CREATE TABLE TWrites (n INTEGER)");
        Db().GetDatabase().ExecuteSQL(
            "CREATE TRIGGER written AFTER UPDATE ON TCustomValues BEGIN INSERT INTO TWrites VALUES (1); END");
        // Storing for an order without a row inserts one, which the update trigger would not see.
        Db().GetDatabase().ExecuteSQL(
            "CREATE TRIGGER added AFTER INSERT ON TCustomValues BEGIN INSERT INTO TWrites VALUES (1); END");
    }
    std::string Writes() { return Value("SELECT COUNT(*) FROM TWrites").str(); }

    // Lives as long as the fixture, so notes from several checks in one test add up unless they
    // are cleared.
    RecordedNotes notes;
};

// Takes one order through each kind of page and each way a check can end short of an unreachable
// courier. All cases share one database and one server, and each has its own order number.
TEST_F(CourierCheckTest, ThePagesOfTheThreeKindsTellDeliveredNotYetAndNotDelivered) {
    Page("table/T1.html", TablePage("CN1001", "Delivered", "2024/03/05", "J SMITH", "2"));
    Page("table/T2.html", TablePage("CN1002", "In transit", "", "", ""));
    Page("table/T3.html", TablePage("CN1003", "Left at depot", "2024/03/06", "", "1"));
    Page("table/T4.html", "<html>No such consignment</html>");
    Page("table/T5.html", TablePage("CN1005", "Delivered", "2024/03/07", "K LEE", "4"));
    // The blank and the # must be encoded in the address. A bare # would start a fragment, and the
    // server would be asked for another page.
    Page("table/T6 #1.html", TablePage("CN1006", "Delivered", "2024/03/08", "M OWEN", "1"));
    const std::vector<std::string> delivered = {"05/03/2024", "14:20", "3", "A JONES", "Delivered"};
    Page("font/F1.html", FontCellPage("FC200", false, delivered));
    // This file is named after the consignment number, not the order ID, because the second
    // address is filled from C21.
    Page("font2/FC300.html",
         FontCellPage("FC300", true, {"09/03/2024", "10:05", "2", "P WARD", "Delivered"}));
    Page("font/F3.html", "<HTML>Please try later</HTML>");
    // The delivery cells lie beyond the first 32,767 bytes, which are all that is read.
    Page("font/F4.html", FontCellPage("FC400", false, delivered, 40000));
    Page("font/K&5 x.html", FontCellPage("FC500", false, delivered));
    // The number in this heading leads to the next request: CX77 is put into the feed address and
    // so picks feed/CX77.xml.
    Page("consign/C1.html", "<html><h1>Consignment CX77</h1></html>");
    Page("feed/CX77.xml",
         Feed("<poddate>06/03/2024</poddate><podtime>09:15</podtime><signature>B BROWN</signature>",
              {"Out for delivery", "Delivered"}));
    // C2's number is stored: its first page is never asked for (the server has none).
    Page("feed/CX88.xml",
         Feed("<poddate></poddate><podtime></podtime><signature></signature>", {"In transit"}));
    Page("consign/C3.html", "<html><h1>Track a parcel</h1></html>");

    const std::string table = Base() + "table/[%ORD_NUM%].html";
    const std::string font = Base() + "font/[%ORD_NUM%].html";
    const std::string consign = Base() + "consign/[%ORD_NUM%].html";
    const std::string feed = Base() + "feed/[%CONSIGN_NUM%].xml";
    // One order with what is there before the check and everything it should leave behind. A note
    // is expected only where the order is delivered and memo is set. Its text is the two log lines
    // joined as they stand, which is why the second line starts with a blank.
    struct Case {
        const char* what;
        std::string website, website2, orderId;
        std::string customBefore; // "C21|C23|C5" of a row there before, "" for none
        bool memo, store;
        DeliveryOutcome outcome;
        std::vector<std::string> lines;
        std::string stored;
        std::string note;
    };
    // C22 is the date, a blank and the time. Table pages have no time, so it ends in a blank, and
    // a page without either leaves a single blank: "CN1002| |||In transit". That blank also shows
    // whether storing took place: the C2 case keeps "CX88||||" because store is off. The feed has
    // no item count, so the C1 line stops at "signed for" and C23 keeps its 7. A missing page is
    // logged and counts as not delivered; it does not stop the run.
    const std::vector<Case> cases = {
        {"table page, delivered",
         table,
         "",
         "T1",
         "",
         true,
         true,
         DeliveryOutcome::Delivered,
         {"T1 (CN1001) has been delivered on 2024/03/05", " J SMITH signed for 2 items"},
         "CN1001|2024/03/05 |2|J SMITH|Delivered",
         "T1 (CN1001) has been delivered on 2024/03/05 J SMITH signed for 2 items"},
        {"table page, on its way",
         table,
         "",
         "T2",
         "",
         true,
         true,
         DeliveryOutcome::NotDelivered,
         {"In Courier system but not delivered [T2]"},
         "CN1002| |||In transit",
         ""},
        {"table page, items but nobody signed",
         table,
         "",
         "T3",
         "",
         true,
         true,
         DeliveryOutcome::NotDelivered,
         {},
         "CN1003|2024/03/06 |1||Left at depot",
         ""},
        {"table page without the marker",
         table,
         "",
         "T4",
         "",
         true,
         true,
         DeliveryOutcome::NotDelivered,
         {"Not on Courier system (yet) [T4]"},
         "no row",
         ""},
        {"table page with the number stored: fetched all the same",
         table,
         "",
         "T5",
         "CN1005||",
         false,
         true,
         DeliveryOutcome::Delivered,
         {"T5 (CN1005) has been delivered on 2024/03/07", " K LEE signed for 4 items"},
         "CN1005|2024/03/07 |4|K LEE|Delivered",
         ""},
        {"table page, the order ID encoded",
         table,
         "",
         "T6 #1",
         "",
         true,
         false,
         DeliveryOutcome::Delivered,
         {"T6 #1 (CN1006) has been delivered on 2024/03/08", " M OWEN signed for 1 items"},
         "no row",
         "T6 #1 (CN1006) has been delivered on 2024/03/08 M OWEN signed for 1 items"},
        {"font-cell page, delivered",
         font,
         "",
         "F1",
         "",
         false,
         true,
         DeliveryOutcome::Delivered,
         {"F1 (FC200) has been delivered on 05/03/2024:14:20", " A JONES signed for 3 items"},
         "FC200|05/03/2024 14:20|3|A JONES|Delivered",
         ""},
        {"font-cell page of the second address, one more cell",
         font,
         Base() + "font2/[%CUSTOM_ENTERED21].html",
         "F2",
         "FC300||",
         true,
         true,
         DeliveryOutcome::Delivered,
         {"F2 (FC300) has been delivered on 09/03/2024:10:05", " P WARD signed for 2 items"},
         "FC300|09/03/2024 10:05|2|P WARD|Delivered",
         "F2 (FC300) has been delivered on 09/03/2024:10:05 P WARD signed for 2 items"},
        {"font-cell page without the marker",
         font,
         "",
         "F3",
         "",
         true,
         true,
         DeliveryOutcome::NotDelivered,
         {"Not on Courier system (yet) [F3]"},
         "no row",
         ""},
        {"a 40,000-byte page, cut",
         font,
         "",
         "F4",
         "",
         true,
         true,
         DeliveryOutcome::NotDelivered,
         {"In Courier system but not delivered [F4]"},
         "FC400| |||",
         ""},
        {"custom value 5 in the address, encoded",
         Base() + "font/[%CUSTOM_ENTERED05%].html",
         "",
         "F5",
         "||K&5 x",
         false,
         true,
         DeliveryOutcome::Delivered,
         {"F5 (FC500) has been delivered on 05/03/2024:14:20", " A JONES signed for 3 items"},
         "FC500|05/03/2024 14:20|3|A JONES|Delivered",
         ""},
        {"consignment page and feed, delivered; items left alone",
         consign,
         feed,
         "C1",
         "|7|",
         true,
         true,
         DeliveryOutcome::Delivered,
         {"C1 (CX77) has been delivered on 06/03/2024:09:15", " B BROWN signed for"},
         "CX77|06/03/2024 09:15|7|B BROWN|Delivered",
         "C1 (CX77) has been delivered on 06/03/2024:09:15 B BROWN signed for"},
        {"consignment number stored: the feed alone; not delivered, said without storing",
         consign,
         feed,
         "C2",
         "CX88||",
         true,
         false,
         DeliveryOutcome::NotDelivered,
         {"In Courier system but not delivered [C2]"},
         "CX88||||",
         ""},
        {"consignment page without a number",
         consign,
         feed,
         "C3",
         "",
         true,
         true,
         DeliveryOutcome::NotDelivered,
         {"Not on Courier system (yet) [C3]"},
         "no row",
         ""},
        {"no such page",
         table,
         "",
         "T404",
         "",
         true,
         true,
         DeliveryOutcome::NotDelivered,
         {"     Can't find file : " + Base() + "table/T404.html", "Not on Courier system (yet) [T404]"},
         "no row",
         ""},
    };

    long nOrderSeq = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh number for every case keeps the row of one case out of the next, so "no row"
        // really means that this check stored nothing.
        ++nOrderSeq;
        if (!c.customBefore.empty()) {
            const std::string& before = c.customBefore;
            // The two bars split the text into C21, C23 and C5. For "|7|" they are at 0 and 2,
            // which gives an empty C21, a C23 of 7 and an empty C5. For "||K&5 x" they are at 0
            // and 1, and C5 is "K&5 x".
            const size_t first = before.find('|'), second = before.find('|', first + 1);
            CString sql;
            // C1 and C50 get fixed texts in every prepared row. They are the first and last custom
            // values and are compared again after the check.
            sql.Format(
                "INSERT INTO TCustomValues (nOrderSeq, C21, C23, C5, C1, C50) VALUES (%ld, '%s', '%s', '%s', "
                "'one', 'fifty')",
                nOrderSeq, before.substr(0, first).c_str(),
                before.substr(first + 1, second - first - 1).c_str(), before.substr(second + 1).c_str());
            Exec(sql);
        }
        // The recorder is shared by all cases, so a note left from the case before would fail this
        // one.
        notes.notes.clear();
        CCourierCheck check(Settings(c.website, c.website2), Db(), notes);
        EXPECT_EQ(check.CheckDelivery(nOrderSeq, c.orderId.c_str(), c.memo, c.store), c.outcome);
        // The lines are compared as a whole, so a line too many fails as well as a missing one. T3
        // expects none at all.
        EXPECT_EQ(TakeLines(), c.lines);
        EXPECT_EQ(Stored(nOrderSeq), c.stored);
        if (c.note.empty())
            EXPECT_TRUE(notes.notes.empty());
        else
            EXPECT_EQ(notes.notes, (std::vector<std::pair<long, std::string>>{{nOrderSeq, c.note}}));
        if (!c.customBefore.empty()) {
            // The text after the last bar is the C5 the row started with; for "|7|" it is empty
            // and the expected text is "one||fifty".
            EXPECT_EQ(Others(nOrderSeq, {1, 5, 50}),
                      "one|" + c.customBefore.substr(c.customBefore.rfind('|') + 1) + "|fifty")
                << "the other custom values stay";
        }
    }
}

TEST_F(CourierCheckTest, DeliveryValuesAreWrittenOnlyWhenOneChanged) {
    Page("table/T1.html", TablePage("CN1001", "Delivered", "2024/03/05", "J SMITH", "2"));
    // C20 and C26 lie on either side of the delivery values, so a write that reaches one column
    // too far would show. The row exists already, which makes the first check an update.
    Exec("INSERT INTO TCustomValues (nOrderSeq, C1, C20, C26) VALUES (1, 'a', 'b', 'c')");
    CountWrites();
    CCourierCheck check(Settings(Base() + "table/[%ORD_NUM%].html"), Db(), notes);

    EXPECT_EQ(check.CheckDelivery(1, "T1", false, true), DeliveryOutcome::Delivered);
    EXPECT_EQ(Writes(), "1");
    EXPECT_EQ(check.CheckDelivery(1, "T1", false, true), DeliveryOutcome::Delivered);
    EXPECT_EQ(Writes(), "1") << "the same page again writes nothing";
    // Only the status differs from the page before. One changed value is enough for a write, and
    // the order still counts as delivered although the status is no longer the bare word.
    Page("table/T1.html", TablePage("CN1001", "Delivered to neighbour", "2024/03/05", "J SMITH", "2"));
    EXPECT_EQ(check.CheckDelivery(1, "T1", false, true), DeliveryOutcome::Delivered);
    EXPECT_EQ(Writes(), "2");
    EXPECT_EQ(Stored(1), "CN1001|2024/03/05 |2|J SMITH|Delivered to neighbour");
    EXPECT_EQ(Others(1, {1, 20, 26}), "a|b|c");

    // Storing by hand: a new row, then the feed's values, which leave C23 alone.
    EXPECT_TRUE(StoreDeliveryValues(Db(), 2, DeliveryValues{"X1", "d ", CString("3"), "S", "st"}));
    EXPECT_FALSE(StoreDeliveryValues(Db(), 2, DeliveryValues{"X1", "d ", CString("3"), "S", "st"}));
    EXPECT_FALSE(StoreDeliveryValues(Db(), 2, DeliveryValues{"X1", "d ", std::nullopt, "S", "st"}));
    EXPECT_TRUE(StoreDeliveryValues(Db(), 2, DeliveryValues{"X1", "d t", std::nullopt, "S", "st"}));
    EXPECT_EQ(Stored(2), "X1|d t|3|S|st");
    // Two writes came from the checks above, one from the new row and one from the changed date.
    // The new row therefore costs a single write, with no update after its insert.
    EXPECT_EQ(Writes(), "4");
}

// Tells apart the two ways of getting no answer: a silent courier page ends the run with
// CourierUnreachable, a silent feed only passes over its order.
TEST_F(CourierCheckTest, ACourierThatAnswersAfterTheLimitStopsTheRun) {
    Page("table/T1.html", TablePage("CN1001", "Delivered", "2024/03/05", "J SMITH", "2"));
    Page("feed/CX1.xml",
         Feed("<poddate>1</poddate><podtime>2</podtime><signature>S</signature>", {"Delivered"}));
    // Six seconds lies well beyond both the 2-second limit and the 4-second bound below, so a
    // check that waited for the answer could not pass.
    const std::unique_ptr<vqtest::LoopbackServer> slow = StartServer(6);
    CourierSettings settings = Settings(Base(*slow) + "table/[%ORD_NUM%].html");
    // The address now starts with the slow server's base. The courier's own address has to follow,
    // or the page would no longer count as a table page.
    settings.sTableCourier = (Base(*slow) + "table/").c_str();
    settings.nTimeoutSeconds = 2;
    CCourierCheck check(settings, Db(), notes);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(check.CheckDelivery(1, "T1", true, true), DeliveryOutcome::CourierUnreachable);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The lower bound shows that the check waited for its limit and did not fail at once for some
    // other reason; the tenth of a second is slack for the clocks.
    EXPECT_GE(seconds, 1.9);
    EXPECT_LT(seconds, 4.0) << "the limit is 2 seconds";
    EXPECT_EQ(TakeLines(), std::vector<std::string>{"Error contacting courier site."});
    EXPECT_EQ(Stored(1), "no row");

    // No courier page named at all (the default): nothing is asked of anybody and the run stops.
    CCourierCheck unnamed(Settings(""), Db(), notes);
    EXPECT_EQ(unnamed.CheckDelivery(1, "T1", true, true), DeliveryOutcome::CourierUnreachable);
    EXPECT_EQ(TakeLines(), std::vector<std::string>{"No website to check deliveries from is set (Options)."});
    EXPECT_EQ(Stored(1), "no row");

    // A feed that does not answer passes the order over without a word; the run goes on.
    Exec("INSERT INTO TCustomValues (nOrderSeq, C21) VALUES (2, 'CX1')");
    settings = Settings(Base() + "consign/[%ORD_NUM%].html", Base(*slow) + "feed/[%CONSIGN_NUM%].xml");
    // Settings was called anew and put the limit back to 10 seconds, within which the slow server
    // would answer.
    settings.nTimeoutSeconds = 2;
    CCourierCheck feedCheck(settings, Db(), notes);
    EXPECT_EQ(feedCheck.CheckDelivery(2, "C1", true, true), DeliveryOutcome::NotDelivered);
    EXPECT_EQ(TakeLines(), std::vector<std::string>{});
    // Storing was asked for, yet C22 is empty and not a single blank, so nothing was written for
    // the order.
    EXPECT_EQ(Stored(2), "CX1||||");
    // The notes are not cleared in this test, so this covers all three checks.
    EXPECT_TRUE(notes.notes.empty());
}

TEST_F(CourierCheckTest, OnlyTwoDigitsFrom01To50AreACustomValue) {
    Exec("INSERT INTO TCustomValues (nOrderSeq, C5, C50, C1) VALUES (1, 'five/5', 'fifty', 'one')");
    CCourierCheck check(Settings(""), Db(), notes);
    // The first valid token picks the column and every copy of that token is filled, with the
    // value encoded: "five/5" becomes "five%2F5" in both places. C7 was not set, and its token is
    // replaced by nothing. Anything other than two digits from 01 to 50 stays in the address as it
    // is.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"a[%CUSTOM_ENTERED05%]b[%CUSTOM_ENTERED05%]", "afive%2F5bfive%2F5"},
        {"[%CUSTOM_ENTERED50%]", "fifty"},
        {"[%CUSTOM_ENTERED01%]", "one"},
        {"[%CUSTOM_ENTERED07%]", ""},
        {"[%CUSTOM_ENTERED51%]", "[%CUSTOM_ENTERED51%]"},
        {"[%CUSTOM_ENTERED00%]", "[%CUSTOM_ENTERED00%]"},
        {"[%CUSTOM_ENTERED5%]", "[%CUSTOM_ENTERED5%]"},
        {"[%CUSTOM_ENTERED005%]", "[%CUSTOM_ENTERED005%]"},
        {"[%CUSTOM_ENTERED1] FROM TOrder; --%]", "[%CUSTOM_ENTERED1] FROM TOrder; --%]"},
        // The first token that is one counts; a later other one stays.
        {"[%CUSTOM_ENTEREDx%][%CUSTOM_ENTERED50%][%CUSTOM_ENTERED05%]",
         "[%CUSTOM_ENTEREDx%]fifty[%CUSTOM_ENTERED05%]"},
    };
    for (const auto& [address, filled] : rows)
        EXPECT_EQ(check.FillCustomValue(address.c_str(), 1).str(), filled) << address;
    EXPECT_TRUE(boxes.Shown().empty());
}

// These helpers are static and work on text alone, so no server or database is set up. The
// position is both input and output: it moves to the start of the end marker on success and stays
// where it was when a marker is missing.
TEST(CourierMarkersTest, CellsAreCutAtTheirMarkers) {
    struct Row {
        std::string page;
        int position;
        std::string result;
        int positionAfter;
    };
    // In the first row the end marker starts at 10, and the blanks and the stray < before it are
    // dropped from "a b  <". A &nbsp; is removed, not turned into a blank, so "a&nbsp;b" gives
    // "ab". The third row starts at 4, past the first <b>, and finds the second cell.
    const std::vector<Row> between = {
        {"x<b>a b  <</e>", 0, "a b", 10}, {"<b>a&nbsp;b&nbsp;</e>", 0, "ab", 17},
        {"<b>a</e><b>c</e>", 4, "c", 12}, {"<b>no end", 0, "", 0},
        {"no start</e>", 3, "", 3},
    };
    for (const Row& row : between) {
        int position = row.position;
        EXPECT_EQ(CCourierCheck::ExtractBetween("<b>", row.page.c_str(), position, "</e>").str(), row.result)
            << row.page;
        EXPECT_EQ(position, row.positionAfter) << row.page;
    }
    // Here the cut at /FONT leaves the < of the closing tag, which is dropped with the blank
    // before it, while &nbsp; is kept. In the third row the cell is empty but the position still
    // moves to 12; this is how an empty cell differs from one that was not found.
    const std::vector<Row> fontCells = {
        {"<TD><FONT SIZE=2>12:00 </FONT></TD>", 0, "12:00", 24},
        {"<TD><FONT SIZE=2>a&nbsp;</FONT>", 0, "a&nbsp;", 25},
        {"<TD>SIZE=2></FONT>", 0, "", 12},
        {"<TD><FONT>x</FONT>", 0, "", 0},
        {"<TD><FONT SIZE=2>x", 0, "", 0},
    };
    for (const Row& row : fontCells) {
        int position = row.position;
        EXPECT_EQ(CCourierCheck::ExtractFontCell(row.page.c_str(), position, "/FONT").str(), row.result)
            << row.page;
        EXPECT_EQ(position, row.positionAfter) << row.page;
    }
}

TEST_F(CourierCheckTest, TheCourierSettingsHaveOurDefaultsAndASaneLimit) {
    // Nothing has been stored yet, so all but the two addresses passed in must be defaults.
    CourierSettings settings = CourierSettings::Read("w1", "w2");
    EXPECT_EQ(settings.sWebsite.str(), "w1");
    EXPECT_EQ(settings.sWebsite2.str(), "w2");
    EXPECT_EQ(settings.sTableCourier.str(), kDefaultTableCourier);
    EXPECT_EQ(settings.sConsignmentCourier.str(), kDefaultConsignmentCourier);
    EXPECT_EQ(settings.nTimeoutSeconds, 30);
    CRegistryKey key;
    key.WriteString(RegKeyOrderProcessing, kCourierSubkey, kSettingTableCourier, "https://t.example/");
    // A limit out of range falls back to 30 and is not moved to the nearest bound: 99999 gives 30,
    // not 3600 or more. An hour, 3600, is still accepted.
    for (const auto& [stored, used] :
         std::vector<std::pair<long, int>>{{5, 5}, {0, 30}, {-4, 30}, {3600, 3600}, {99999, 30}}) {
        key.WriteLong(RegKeyOrderProcessing, kCourierSubkey, kSettingCourierTimeout, stored);
        settings = CourierSettings::Read("", "");
        EXPECT_EQ(settings.nTimeoutSeconds, used) << stored;
    }
    EXPECT_EQ(settings.sTableCourier.str(), "https://t.example/");
}

} // namespace
