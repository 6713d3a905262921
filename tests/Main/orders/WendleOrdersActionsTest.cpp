#include "Main/orders/WendleOrdersDlg.h"

#include "Common/Database/DBAccess.h"
#include "Common/Files/MessageFile.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/MemoryListBox.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/orders/OrderServices.h"
#include "Main/orders/OrdersWindowSide.h"
#include "WendleOrdersTestSupport.h"
#include "support/FakeClock.h"
#include "support/SiteDatabase.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// The time the fixture's clock is set to, as the actions store it: 09:30:15 loses its seconds.
constexpr char kActionsNow[] = "2026/03/14 09:30";

// Records each engine run with the object's document choice at that moment, and takes the orders
// through the object as the engine does.
class RecordingDocumentRuns : public COrderDocumentService {
public:
    // Holds copies of the choice, because the next print command changes the window's own.
    struct Run {
        int mode;
        long invoice, packingList, purchaseOrder, report, batchSize;
        bool gotIds;
        std::string ids, condition;
    };
    void ProcessDocuments(CWendleOrdersDlg& window, int mode, const CString& condition,
                          const CString& orderIds, long focused) override {
        // The window passes no condition, no ids and -1 here, so the orders have to come from
        // GetDocumentOrderIds, as below.
        EXPECT_TRUE(condition.IsEmpty());
        EXPECT_TRUE(orderIds.IsEmpty());
        EXPECT_EQ(focused, -1);
        CString ids, where;
        const bool got = window.GetDocumentOrderIds("", where, ids, mode);
        const COrderDocumentChoice& choice = window.GetDocumentChoice();
        // The run is recorded even when no ids were got, so a test can see that the engine was
        // reached but its list was refused.
        runs.push_back({mode, choice.bDocInvoice, choice.bDocPackingList, choice.bDocPurchaseOrder,
                        choice.bDocReport, choice.nPrintBatchSize, got, ids.str(), where.str()});
    }
    void LoadMacros(CWendleOrdersDlg&) override {}
    std::vector<Run> runs;
};

class RecordingTracking : public COrderTrackingService {
public:
    void SendTrackingDetails(const CString& site, const CString& orderIds, const CString&, long tickedCount,
                             const std::vector<CViewField*>&, bool, int, COrdersWindowSide* window) override {
        // Puts the ids, the ticked count and the site into one text, such as "2,4 of 2 for My
        // Shop", so a single comparison covers all three.
        calls.push_back(orderIds.str() + " of " + std::to_string(tickedCount) + " for " + site.str());
        windows.push_back(window);
    }
    std::vector<std::string> calls;
    // The window each run was to show its progress in.
    std::vector<COrdersWindowSide*> windows;
};

// Records each marketplace call with the order's shipped status at that moment.
class RecordingMarketplace : public COrderMarketplaceService {
public:
    bool MarkOrdersShipped(CWendleOrdersDlg&, CDBAccess& database, CString& orderIds) override {
        calls.push_back(orderIds.str());
        // Reads through the caller's own connection, so a change already made there would show. A
        // "0" therefore proves that the marketplace was told before order 1 was marked.
        shippedAtCall.push_back(
            QueryValueText(database, "select nShippedStatus from TOrder where nOrderSeq = 1").str());
        // The list is passed by reference, and what is left in it is what the window goes on to
        // ship. An empty text counts as set and empties the list, which is not the same as leaving
        // kept unset.
        if (kept)
            orderIds = kept->c_str();
        return true;
    }
    std::vector<std::string> calls;
    std::vector<std::string> shippedAtCall;
    // What the marketplace leaves of the list; unset keeps it whole.
    std::optional<std::string> kept;
};

// The order-list window: rows with ticks and keys, and the captions of the buttons.
class StandInWindow : public COrdersWindowSide {
public:
    // In the rows the tests add, the first key is the order, the second its line, or -1 for a row
    // that stands for a whole order, and the third goes with its payment status.
    struct Row {
        OrderRowKeys keys;
        bool ticked = false;
    };
    int GetRowCount() const override { return static_cast<int>(rows.size()); }
    // The row must lie between 0 and GetRowCount() - 1, as it is used as an index without a check.
    // This tick is separate from the window's m_setCheckedRows, which the tests fill themselves
    // where a count of ticked rows matters.
    bool IsRowTicked(int row) const override { return rows[static_cast<size_t>(row)].ticked; }
    void SetRowTicked(int row, bool ticked) override { rows[static_cast<size_t>(row)].ticked = ticked; }
    bool GetRowKeys(int row, OrderRowKeys& keys) const override {
        keys = rows[static_cast<size_t>(row)].keys;
        return true;
    }
    int GetFirstSelectedRow() const override { return selected; }
    void TakeDialogData() override { ++dialogDataTaken; }
    // Captions steer the actions: MarkOrdersPaid takes payments back when button 1008 reads "&Mark
    // as UnPaid". A test therefore sets the caption before the call; an id without one reads as
    // empty.
    CString GetControlText(int id) const override {
        auto it = captions.find(id);
        return it == captions.end() ? CString() : CString(it->second);
    }
    void SetControlText(int id, const CString& text) override { captions[id] = text.str(); }
    void EnableControl(int id, bool enable) override { enabled[id] = enable; }
    void ShowControl(int, bool) override {}
    void UpdateFilterPanel() override {}
    // Ids start at 1, so they differ from 0, the value the tests give g_nAutoRefreshTimer for no
    // timer.
    unsigned StartTimer(unsigned, unsigned) override { return ++timersStarted; }
    void KillTimer(unsigned) override { ++timersKilled; }
    void RefillList() override { ++refills; }
    void ShowAssistantMessage(const CString&) override {}
    void ShowMessage(const CString& text) override { messages.push_back(text.str()); }

    std::vector<Row> rows;
    int selected = -1;
    int dialogDataTaken = 0;
    std::map<int, std::string> captions;
    // Holds just the controls that were set, so an empty map shows that an action left the buttons
    // alone.
    std::map<int, bool> enabled;
    unsigned timersStarted = 0;
    int timersKilled = 0;
    int refills = 0;
    std::vector<std::string> messages;
};

class WendleOrdersActionsTest : public vqtest::SiteDatabaseTest {
protected:
    // The base class goes first because it provides the database that the inserts below need.
    // Clock, sleep and log box are in place before the window is built, so nothing it does can
    // reach the real ones.
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        clock.emplace(2026, 3, 14, 9, 30, 15);
        // Collects the requested pauses in milliseconds, so a test can check whether an action
        // waited and for how long.
        sleep.emplace([this](DWORD ms) { pauses.push_back(ms); });
        listBox.emplace(g_Log, &list);
        dlg = std::make_unique<CWendleOrdersDlg>();
        dlg->SetSiteSettings({"My Shop", "Far Shop", true});
        // Order 4 is left out on purpose: a statement that reaches beyond the list shows up as a
        // change to it.
        dlg->SetOrderIdsToProcess("1,2,3");

        // Payment 6, 9 and 10; the third came in paid and shipped. Order 4 is never listed.
        Exec("insert into TOrder (nOrderSeq, nPaymentStatus, nShippedStatus, dGrandTotal, dTotalPaid, "
             "sPaymentDate, "
             "sDispatchDate, nColourSeq, sOrderChangeDate) values (1, 6, 0, 12.5, 0, '', '', -1, '')");
        Exec("insert into TOrder (nOrderSeq, nPaymentStatus, nShippedStatus, dGrandTotal, dTotalPaid, "
             "sPaymentDate, "
             "sDispatchDate, nColourSeq, sOrderChangeDate) values (2, 9, 0, 20, 4, '', '', -1, '')");
        Exec("insert into TOrder (nOrderSeq, nPaymentStatus, nShippedStatus, dGrandTotal, dTotalPaid, "
             "sPaymentDate, "
             "sDispatchDate, nColourSeq, sOrderChangeDate) values (3, 10, 1, 30, 5, '2026/01/01 10:00', "
             "'2026/01/02 08:00', 77, '')");
        Exec("insert into TOrder (nOrderSeq, nPaymentStatus, nShippedStatus, dGrandTotal, dTotalPaid, "
             "sPaymentDate, "
             "sDispatchDate, nColourSeq, sOrderChangeDate) values (4, 6, 0, 40, 0, '', '', -1, '')");
        // A line of nQty 0 keeps whatever it says it shipped.
        Line(11, 1, 1, 2, 0);
        Line(12, 1, 2, 0, 7);
        Line(21, 2, 1, 3, 0);
        Line(31, 3, 2, 1, 0);
        Line(41, 4, 1, 5, 0);
        Product(1, 100);
        Product(2, 50);
    }
    void TearDown() override {
        SetOrderDocumentService(nullptr);
        SetOrderMarketplaceService(nullptr);
        SetOrderTrackingService(nullptr);
        dlg.reset();
        g_nAutoRefreshTimer = 0;
        listBox.reset();
        sleep.reset();
        clock.reset();
        SiteDatabaseTest::TearDown();
    }

    void Line(long line, long order, long product, long qty, long shipped) {
        CString sql;
        sql.Format(
            "insert into TOrderLine (nOrderLineSeq, nOrderSeq, nProductSeq, nQty, nShipped, sSKU) values "
            "(%ld, %ld, %ld, %ld, %ld, 'SKU%ld')",
            line, order, product, qty, shipped, product);
        Exec(sql);
    }
    // Adds the product to both tables, with stock control on so that its stock can move. The row
    // in TProductMinor gets ten times the id, so product 2 has nSubID 20.
    void Product(long id, long stock) {
        CString sql;
        sql.Format(
            "insert into TProductMain (nID, sSKU, sEAN, bUseStockControl, nCurrentStock, nOutOfStockLvl, "
            "sComponentID, sComponentQty, sSupplier) values (%ld, 'SKU%ld', 'EAN%ld', 1, %ld, 0, '', '', '')",
            id, id, id, stock);
        Exec(sql);
        sql.Format(
            "insert into TProductMinor (nSubID, nID, nSellingPlatform, nSiteStock, sTitle, dPrice, dVATRate) "
            "values (%ld, %ld, 0, 0, 'Widget', 10.0, 20.0)",
            id * 10, id);
        Exec(sql);
    }

    // nPaymentStatus, sPaymentDate, dTotalPaid, nColourSeq, nShippedStatus, sDispatchDate, sOrderChangeDate
    std::string OrderRow(long order) {
        CString sql;
        // The doubled percent sign gets through Format as a single one, so the database's printf
        // receives %.2f and 12.5 reads as 12.50. One null column would turn the whole joined text
        // into null, which is why the orders are inserted with empty texts for their dates.
        sql.Format(
            "select nPaymentStatus || '|' || sPaymentDate || '|' || printf('%%.2f', dTotalPaid) || '|' || "
            "nColourSeq || '|' || nShippedStatus || '|' || sDispatchDate || '|' || sOrderChangeDate from "
            "TOrder where nOrderSeq = %ld",
            order);
        return Value(sql).str();
    }
    std::string Shipped() {
        return Value("select group_concat(nShipped, ',') from (select nShipped from TOrderLine order by "
                     "nOrderLineSeq)")
            .str();
    }
    std::string Stock(long id) {
        CString sql;
        sql.Format("select nCurrentStock from TProductMain where nID = %ld", id);
        return Value(sql).str();
    }
    // The change count of the site in the notice file.
    std::string ChangeNotice() {
        // Opens the notice file anew, so the text comes from what the actions wrote to disk and
        // not from anything the window holds. With no notice the result is empty.
        CMessageFile notices("LDNBK", 30, 20);
        notices.SetFolder(GetDataFolder(dlg.get(), true));
        notices.SyncSlot(GetDataFolder(dlg.get(), true), "", false, false, true);
        std::string texts;
        for (int i = 0; i < notices.GetOwnerList().GetSize(); ++i)
            texts += notices.GetOwnerList()[i].str();
        return texts;
    }
    // The notice expected after the given number of announced actions: the count goes up, and no
    // second entry appears. The number is joined on separately because a digit typed straight
    // after \xA7 would be read as part of that escape.
    std::string Count(int count) { return "!FNCN!||My Shop\xA7" + std::to_string(count) + "\xAC"; }
    // Looks for the text anywhere in a line, so whatever else the log puts in the line does not
    // matter.
    bool Logged(const std::string& text) const {
        for (const CString& line : list.Lines())
            if (line.str().find(text) != std::string::npos)
                return true;
        return false;
    }

    std::optional<vqtest::FakeClock> clock;
    std::optional<vqtest::FakeSleep> sleep;
    std::vector<DWORD> pauses;
    CMemoryListBox list;
    // Points at list, so it has to stay declared after it: members are destroyed in reverse order.
    std::optional<CLogFile::ScopedListBox> listBox;
    std::unique_ptr<CWendleOrdersDlg> dlg;
};

TEST_F(WendleOrdersActionsTest, SilentPaidMarksEveryListedOrderButKeepsAnEarlierPayment) {
    // A silent run must ignore the date chosen in the window; if it were used, 2025/05/05 would
    // show up in the rows below.
    dlg->GetControls().bUseSelectedPaidDate = 1;
    dlg->GetControls().dtFilterTo3 = COleDateTime(2025, 5, 5, 0, 0, 0);
    dlg->AutoMarkPaid(false);
    EXPECT_EQ(OrderRow(1), std::string("10|") + kActionsNow + "|12.50|-1|0||" + kActionsNow);
    EXPECT_EQ(OrderRow(2), std::string("10|") + kActionsNow + "|20.00|-1|0||" + kActionsNow);
    // Order 3 was already at status 10, so its payment date and its 5.00 stay and it does not rise
    // to the grand total of 30. It still gets a new change date, as every listed order does.
    EXPECT_EQ(OrderRow(3), std::string("10|2026/01/01 10:00|5.00|77|1|2026/01/02 08:00|") + kActionsNow);
    EXPECT_EQ(OrderRow(4), "6||0.00|-1|0||");
    // The action turns silent mode on for its own run and must leave it off again.
    EXPECT_FALSE(dlg->IsSilent());
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(ChangeNotice(), Count(1));
    // The actions hand their own connection on, so no pause is needed before the notice.
    EXPECT_TRUE(pauses.empty());
}

TEST_F(WendleOrdersActionsTest, StockMovesOnlyForOrdersThisCallChanged) {
    vqtest::ChangeOtherSettings(*dlg, [](COrderOtherSettings& other) { other.bUpdateStockOnPaid = true; });
    dlg->AutoMarkPaid(true);
    // Orders 1 and 2 were paid now: product 1 loses 2 + 3; order 3 was paid before; 0 moves nothing.
    EXPECT_EQ(Stock(1), "95");
    EXPECT_EQ(Stock(2), "50");
    // All three orders are at status 10 by now, so none changes and no stock may move.
    dlg->AutoMarkPaid(true);
    EXPECT_EQ(Stock(1), "95") << "paying again takes nothing";

    // Unpaying in the window gives back what the orders it changed hold.
    StandInWindow window;
    for (long order : {1, 3})
        window.rows.push_back({{order, -1, 10, 0}, true});
    // With this caption the same call takes the payment back.
    window.captions[1008] = "&Mark as UnPaid";
    dlg->SetWindowSide(&window);
    dlg->MarkOrdersPaid();
    EXPECT_EQ(OrderRow(1), std::string("6||0.00|-1|0||") + kActionsNow);
    EXPECT_EQ(OrderRow(3), std::string("6||0.00|77|1|2026/01/02 08:00|") + kActionsNow);
    // Order 1 gives back the 2 of its line, 95 + 2 = 97. The 3 of order 2 stay taken, as it has no
    // row in the window.
    EXPECT_EQ(Stock(1), "97");
    EXPECT_EQ(Stock(2), "50") << "order 3 was paid before stock followed payment: it took none";
    // Three actions ran, and the second counts too although it paid no order.
    EXPECT_EQ(ChangeNotice(), Count(3));
}

// A refund's line names a product, but the refund gave money back, not goods.
TEST_F(WendleOrdersActionsTest, PayingRefundsMovesNoStock) {
    vqtest::ChangeOtherSettings(*dlg, [](COrderOtherSettings& other) { other.bUpdateStockOnPaid = true; });
    Exec("update TOrder set nOrderType = 1");
    const std::string before = Stock(1) + " " + Stock(2);
    dlg->AutoMarkPaid(true);
    // Both orders must really have become paid, or the unchanged stock would prove nothing.
    EXPECT_EQ(Value("select nPaymentStatus from TOrder where nOrderSeq = 1"), "10");
    EXPECT_EQ(Value("select nPaymentStatus from TOrder where nOrderSeq = 2"), "10");
    EXPECT_EQ(Stock(1) + " " + Stock(2), before);
}

TEST_F(WendleOrdersActionsTest, AFailedPaidStatementMovesNoStock) {
    vqtest::ChangeOtherSettings(*dlg, [](COrderOtherSettings& other) { other.bUpdateStockOnPaid = true; });
    // The statement that pays needs dGrandTotal for the amount, so renaming the column makes it
    // fail while the rest of the table can still be read. The stock step has to depend on that
    // statement having worked.
    Exec("alter table TOrder rename column dGrandTotal to dGrandTotalGone");
    dlg->AutoMarkPaid(true);
    EXPECT_EQ(Stock(1), "100");
    EXPECT_EQ(Value("select nPaymentStatus from TOrder where nOrderSeq = 1"), "6");
    ASSERT_FALSE(boxes.Shown().empty());
    EXPECT_NE(boxes.Shown()[0].text.find("Unable to run the SQL"), std::string::npos)
        << boxes.Shown()[0].text;
}

TEST_F(WendleOrdersActionsTest, ColourAfterPaidReachesOnlyUnpaidOrders) {
    dlg->SetOrderIdsToProcess("1,2");
    dlg->AutoMarkPaid(true);
    // Orders 1 and 2 have just been paid and order 3 came in paid, which leaves order 4 as the one
    // that may take the colour. 0x00FF00 is stored as 65280, and order 3 keeps its 77.
    dlg->SetOrderIdsToProcess("1,2,3,4");
    dlg->AutoSetColour(0x00FF00);
    EXPECT_EQ(
        Value("select group_concat(nColourSeq, ',') from (select nColourSeq from TOrder order by nOrderSeq)"),
        "-1,-1,77,65280");
    // -1 is the value of an order without a colour, so this takes the colour off order 4 again.
    dlg->AutoSetColour(-1);
    EXPECT_EQ(Value("select nColourSeq from TOrder where nOrderSeq = 4"), "-1");
    // Order 3 is stamped although its colour was left alone: the stamp follows the list and not
    // the rows that changed.
    EXPECT_EQ(Value("select sOrderChangeDate from TOrder where nOrderSeq = 3"), kActionsNow);
    EXPECT_EQ(ChangeNotice(), Count(3));
}

TEST_F(WendleOrdersActionsTest, SilentShipAndUnshipSetOrdersAndLinesButNotEmptyLines) {
    // As with payments, the date chosen in the window must not reach a silent run.
    dlg->GetControls().bUseSelectedShipDate = 1;
    dlg->GetControls().dtFilterFrom3 = COleDateTime(2025, 5, 5, 0, 0, 0);
    // Order 3 stays marked as shipped while its line says nothing was, which shows that shipping
    // fills the lines of such an order too.
    Exec("update TOrderLine set nShipped = 0 where nOrderLineSeq = 31");
    dlg->AutoMarkShipped(true);
    EXPECT_EQ(OrderRow(1), std::string("6||0.00|-1|1|") + kActionsNow + "|" + kActionsNow);
    // Already shipped: the first dispatch date stays, its lines are shipped again.
    EXPECT_EQ(OrderRow(3), std::string("10|2026/01/01 10:00|5.00|77|1|2026/01/02 08:00|") + kActionsNow);
    EXPECT_EQ(Shipped(), "2,7,3,1,0");

    dlg->SetOrderIdsToProcess("1,3");
    dlg->AutoMarkShipped(false);
    EXPECT_EQ(OrderRow(1), std::string("6||0.00|-1|0||") + kActionsNow);
    EXPECT_EQ(OrderRow(3), std::string("10|2026/01/01 10:00|5.00|77|0||") + kActionsNow);
    EXPECT_EQ(Shipped(), "0,7,3,0,0");
    EXPECT_EQ(ChangeNotice(), Count(2));
}

// A long run's steps name its orders through the run's table: each step still changes every listed
// order (the stock of each one paid now too, its lines shipped, every one stamped) and no other.
TEST_F(WendleOrdersActionsTest, ALongRunsStepsChangeEveryListedOrderAndNoOther) {
    vqtest::ChangeOtherSettings(*dlg, [](COrderOtherSettings& other) { other.bUpdateStockOnPaid = true; });
    constexpr long kFirst = 100;
    // Gives orders 100 to 1302, clear of the four from SetUp.
    constexpr long kOrders = 1203;
    // One transaction holds all 2406 inserts; otherwise the database would commit each one by
    // itself, which is slow.
    Db().GetDatabase().BeginTrans();
    CString ids;
    // Counts down, so the list runs from 1302 to 100 and no step can rely on ascending numbers.
    // The last order, 100, is the one inserted as paid.
    for (long seq = kFirst + kOrders - 1; seq >= kFirst; --seq) {
        CString sql;
        sql.Format("insert into TOrder (nOrderSeq, nPaymentStatus, nShippedStatus, dGrandTotal, dTotalPaid, "
                   "sPaymentDate, sDispatchDate, nColourSeq, sOrderChangeDate) values (%ld, %d, 0, 5, 0, '', "
                   "'', -1, '')",
                   seq, seq == kFirst ? 10 : 6);
        Exec(sql);
        Line(seq * 10, seq, 2, 1, 0);
        ids.AppendFormat("%s%ld", ids.IsEmpty() ? "" : ",", seq);
    }
    Db().GetDatabase().CommitTrans();
    const std::string untouched = OrderRow(4);
    dlg->SetOrderIdsToProcess(ids);

    // Colouring has to come before paying, since it passes over paid orders.
    dlg->AutoSetColour(0x00FF00);
    dlg->AutoMarkPaid(true);
    dlg->AutoMarkShipped(true);

    const std::string all = std::to_string(kOrders);
    auto count = [&](const char* condition) {
        return Value(CString("select count(*) from TOrder where nOrderSeq >= 100 and ") + condition).str();
    };
    // The order paid before it was listed kept its colour and gave no stock.
    EXPECT_EQ(count("nColourSeq = 65280"), std::to_string(kOrders - 1));
    EXPECT_EQ(count("nPaymentStatus = 10"), all);
    // Each of the 1202 orders paid now takes one of product 2, so the stock ends at 50 - 1202 =
    // -1152. Stock may go below zero.
    EXPECT_EQ(Stock(2), std::to_string(50 - (kOrders - 1)));
    EXPECT_EQ(count("nShippedStatus = 1"), all);
    EXPECT_EQ(Value("select count(*) from TOrderLine where nOrderSeq >= 100 and nShipped = 1").str(), all);
    EXPECT_EQ(count(CString("sOrderChangeDate = '") + kActionsNow + "'"), all);
    EXPECT_EQ(OrderRow(4), untouched);
    // The first ten characters cover the five lines from SetUp, which belong to unlisted orders
    // and must read as before.
    EXPECT_EQ(Shipped().substr(0, 10), "0,7,0,0,0,");
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(WendleOrdersActionsTest, TheMarketplaceIsToldFirstAndOnlyWhenShipping) {
    vqtest::ChangeShippingOptions(
        *dlg, [](CShippingOptionValues& shipping) { shipping.bShippingRemoteEnabled = true; });
    RecordingMarketplace marketplace;
    SetOrderMarketplaceService(&marketplace);
    dlg->AutoMarkShipped(true);
    ASSERT_EQ(marketplace.calls, std::vector<std::string>{"1,2,3"});
    // Order 1 was still unshipped at the time of the call, so the marketplace came before the
    // database.
    EXPECT_EQ(marketplace.shippedAtCall, std::vector<std::string>{"0"});
    EXPECT_EQ(Value("select nShippedStatus from TOrder where nOrderSeq = 1"), "1");

    // Taking the shipping back makes no further call, so the count stays at 1 although the option
    // is still on.
    dlg->AutoMarkShipped(false);
    EXPECT_EQ(marketplace.calls.size(), 1u);

    // Switched off: never asked.
    vqtest::ChangeShippingOptions(
        *dlg, [](CShippingOptionValues& shipping) { shipping.bShippingRemoteEnabled = false; });
    dlg->AutoMarkShipped(true);
    EXPECT_EQ(marketplace.calls.size(), 1u);
}

TEST_F(WendleOrdersActionsTest, OnlyTheOrdersTheMarketplaceKeepsAreMarkedShipped) {
    vqtest::ChangeShippingOptions(
        *dlg, [](CShippingOptionValues& shipping) { shipping.bShippingRemoteEnabled = true; });
    RecordingMarketplace marketplace;
    SetOrderMarketplaceService(&marketplace);
    const std::string none = "0,0,1,0";
    struct Row {
        const char* kept;
        std::string shipped; // nShippedStatus of orders 1 to 4
    };
    // With "2,2" the repeated order is shipped like any other, and orders 1 and 4 stay at 0. With
    // an empty text no order changes. Order 3 reads 1 in both rows because it came in shipped.
    for (const Row& row : {Row{"2,2", "0,1,1,0"}, Row{"", none}}) {
        SCOPED_TRACE(row.kept);
        // Undoes the round before, so that each row starts from the same state; order 3 is left
        // out as it came in shipped.
        Exec("update TOrder set nShippedStatus = 0 where nOrderSeq <> 3");
        Exec("update TOrderLine set nShipped = 0 where nOrderSeq <> 3");
        marketplace.kept = row.kept;
        dlg->AutoMarkShipped(true);
        EXPECT_EQ(Value("select group_concat(nShippedStatus) from (select nShippedStatus from TOrder "
                        "order by nOrderSeq)"),
                  row.shipped);
        // An empty list ships nothing at all, not every order.
        EXPECT_EQ(Value("select count(*) from TOrderLine where nShipped <> 0 and nOrderSeq in (1, 4)"), "0");
    }
}

TEST_F(WendleOrdersActionsTest, EachMissingServiceIsLoggedAndItsStepChangesNothing) {
    vqtest::ChangeShippingOptions(
        *dlg, [](CShippingOptionValues& shipping) { shipping.bShippingRemoteEnabled = true; });
    // No recorder is installed in this test, so the window finds no service. Shipping logs that
    // and goes on to its own statements, while printing has nothing else to do and ends there.
    dlg->AutoMarkShipped(true);
    EXPECT_TRUE(Logged("Marking orders shipped on the marketplace is not available. Run Failed."));
    // The statements still run without the marketplace.
    EXPECT_EQ(Value("select nShippedStatus from TOrder where nOrderSeq = 1"), "1");

    dlg->AutoPrintInvoices();
    EXPECT_TRUE(Logged("Printing documents is not available. Run Failed."));
    EXPECT_EQ(OrderRow(4), "6||0.00|-1|0||");
}

TEST_F(WendleOrdersActionsTest, PrintCommandsChooseTheKindAndTheBatchAndTheEngineMode) {
    RecordingDocumentRuns documents;
    SetOrderDocumentService(&documents);
    // Inside the function the name documents means the options and not the recorder above.
    // Invoices should therefore print in batches of 25 and packing lists with a batch size of 0.
    vqtest::ChangeDocumentOptions(*dlg, [](COrderDocumentOptions& documents) {
        documents.InvoiceOptions.m_bOutputToPrinterEnabled = true;
        documents.InvoiceOptions.m_nOutputToPrinter = 25;
        // Not enabled: the number does not count.
        documents.PackingListOptions.m_bOutputToPrinterEnabled = false;
        documents.PackingListOptions.m_nOutputToPrinter = 40;
    });
    // Both kinds are switched on beforehand, so the zeros checked below show that each command
    // clears the choice left in the window.
    vqtest::ChangeDocumentChoice(*dlg, [](COrderDocumentChoice& choice) {
        choice.bDocReport = true;
        choice.bDocPurchaseOrder = true;
    });

    dlg->AutoPrintPackingLists();
    dlg->AutoPrintInvoices();
    // The Mode2 commands are given silent mode by the caller, so they too work on the stored list.
    // They hand the engine mode 2, where the Auto commands hand it mode 1.
    dlg->SetSilent(true);
    dlg->PrintPackingListsMode2();
    dlg->PrintInvoicesMode2();
    dlg->SetSilent(false);

    using Run = RecordingDocumentRuns::Run;
    const char* where = " [TOrder].[nOrderSeq] IN (1,2,3)";
    const std::vector<Run> expected = {
        {1, 0, 1, 0, 0, 0, true, "1,2,3", where},
        {1, 1, 0, 0, 0, 25, true, "1,2,3", where},
        {2, 0, 1, 0, 0, 0, true, "1,2,3", where},
        {2, 1, 0, 0, 0, 25, true, "1,2,3", where},
    };
    // Stops the test on a wrong number of runs, because the loop below uses the same index for
    // both lists.
    ASSERT_EQ(documents.runs.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const Run& run = documents.runs[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(run.mode, expected[i].mode);
        EXPECT_EQ(run.invoice, expected[i].invoice);
        EXPECT_EQ(run.packingList, expected[i].packingList);
        EXPECT_EQ(run.purchaseOrder, 0);
        EXPECT_EQ(run.report, 0);
        EXPECT_EQ(run.batchSize, expected[i].batchSize);
        EXPECT_TRUE(run.gotIds);
        EXPECT_EQ(run.ids, expected[i].ids);
        EXPECT_EQ(run.condition, expected[i].condition);
    }
}

TEST_F(WendleOrdersActionsTest, AStoredListThatIsNotOrderNumbersIsReportedAndChangesNothing) {
    RecordingDocumentRuns documents;
    SetOrderDocumentService(&documents);
    RecordingMarketplace marketplace;
    SetOrderMarketplaceService(&marketplace);
    vqtest::ChangeShippingOptions(
        *dlg, [](CShippingOptionValues& shipping) { shipping.bShippingRemoteEnabled = true; });
    vqtest::ChangeOtherSettings(*dlg, [](COrderOtherSettings& other) { other.bUpdateStockOnPaid = true; });
    const std::string before = Value("select group_concat(nOrderSeq || nPaymentStatus || nColourSeq || "
                                     "nShippedStatus || sOrderChangeDate, ';') from TOrder")
                                   .str();
    // Each text breaks the form of plain numbers parted by single commas in its own way: a stray
    // word or sign, a blank, or an empty place at the start, middle or end. The empty list is
    // refused as well and does not stand for all orders.
    for (const char* ids :
         {"1;DELETE FROM TOrder", "1,,2", ",1", "1,", "", "1, 2", "1 OR 1=1", "1,2)--", "--1", "x"}) {
        SCOPED_TRACE(ids);
        dlg->SetOrderIdsToProcess(ids);
        // Counted anew in each round, so that the four boxes expected below belong to the four
        // actions of this list alone.
        const size_t boxesBefore = boxes.Shown().size();
        dlg->AutoMarkPaid(true);
        dlg->AutoSetColour(5);
        dlg->AutoMarkShipped(true);
        dlg->AutoFormatAddresses();
        EXPECT_EQ(boxes.Shown().size(), boxesBefore + 4);
        EXPECT_NE(boxes.Shown().back().text.find("not a list of order numbers"), std::string::npos);
        dlg->AutoPrintInvoices();
        ASSERT_FALSE(documents.runs.empty());
        // Printing does reach the engine, but asking for the ids fails there.
        EXPECT_FALSE(documents.runs.back().gotIds);
    }
    EXPECT_EQ(Value("select group_concat(nOrderSeq || nPaymentStatus || nColourSeq || nShippedStatus || "
                    "sOrderChangeDate, ';') from TOrder"),
              before);
    EXPECT_EQ(Stock(1), "100");
    // Shipping checks the list before it tells the marketplace, even with that option switched on.
    EXPECT_TRUE(marketplace.calls.empty());
    EXPECT_EQ(ChangeNotice(), "");
}

TEST_F(WendleOrdersActionsTest, FormatAddressesRecasesTheCustomersAndStampsTheirOrders) {
    Exec("insert into TCustomer (nCustSeq, sName, sAddress1, nType) values (501, 'ann lee', 'high street', "
         "0)");
    Exec("insert into TCustomer (nCustSeq, sName, sAddress1, nType) values (502, 'bob ray', 'low road', 0)");
    // Customer 501 becomes the invoice address of order 1 and 502 its delivery address. The rules
    // are kept per field and per kind of address, so each customer shows the effect of a different
    // rule.
    Exec("update TOrder set nInvoiceSeq = 501, nDeliverySeq = 502 where nOrderSeq = 1");
    // Starts from the rules in force and changes two entries; the changes count once
    // SetAddressRules hands them back.
    CAddressRules rules = dlg->GetAddressRules();
    rules.m_nUpperCase[CAddressRules::Name][CAddressRules::Invoice] = 1;
    rules.m_nCapitalise[CAddressRules::Add1][CAddressRules::Delivery] = 1;
    dlg->SetAddressRules(rules);
    dlg->SetOrderIdsToProcess("1");
    dlg->AutoFormatAddresses();
    EXPECT_EQ(Value("select sName from TCustomer where nCustSeq = 501"), "ANN LEE");
    EXPECT_EQ(Value("select sAddress1 from TCustomer where nCustSeq = 502"), "Low Road");
    EXPECT_EQ(Value("select sOrderChangeDate from TOrder where nOrderSeq = 1"), kActionsNow);
    EXPECT_EQ(Value("select sOrderChangeDate from TOrder where nOrderSeq = 2"), "");
    EXPECT_EQ(ChangeNotice(), Count(1));
}

TEST_F(WendleOrdersActionsTest,
       TheFrameStampsWaitsWithoutASecondConnectionAndLeavesTheWindowAloneWhenSilent) {
    StandInWindow window;
    window.rows.push_back({{1, -1, 6, 0}, true});
    dlg->SetWindowSide(&window);
    dlg->SetSilent(true);
    g_nAutoRefreshTimer = 0;
    CDBAccess db;
    dlg->BeginOrderUpdate();
    EXPECT_FALSE(g_bOrderUpdateIdle);
    // The last argument is the connection for the notice. With none given, the frame waits once
    // for 500 milliseconds before it. The condition picks the orders to stamp, here order 2,
    // although the ticked row is that of order 1.
    dlg->EndOrderUpdate(true, " [TOrder].[nOrderSeq] IN (2)", &db, false, false, nullptr);
    EXPECT_EQ(pauses, std::vector<DWORD>{500});
    EXPECT_EQ(Value("select sOrderChangeDate from TOrder where nOrderSeq = 2"), kActionsNow);
    EXPECT_EQ(window.refills, 0);
    EXPECT_EQ(window.timersStarted, 0u);
    EXPECT_TRUE(window.enabled.empty());
    EXPECT_TRUE(window.captions.empty());
    EXPECT_EQ(ChangeNotice(), Count(1));

    // Nothing changed: no stamp, no notice.
    dlg->EndOrderUpdate(false, "", nullptr, false, false, nullptr);
    EXPECT_EQ(ChangeNotice(), Count(1));

    // With the window: the buttons come back, the list is refilled and the timer restarted.
    dlg->SetSilent(false);
    // Replaces the first set of features and passes the second back as it was.
    vqtest::ChangeFeatures(*dlg, 0x8, dlg->GetFeatures().nFeaturesAvailable2);
    dlg->EndOrderUpdate(true, " [TOrder].[nOrderSeq] IN (2)", &db, false, false, &db);
    EXPECT_EQ(window.refills, 1);
    EXPECT_EQ(window.timersStarted, 1u);
    // BeginOrderUpdate cleared this flag, and it has to be set again once the update has ended.
    EXPECT_TRUE(g_bOrderUpdateIdle);
    // A button needs a ticked row and its feature.
    EXPECT_TRUE(window.enabled[1008]);
    EXPECT_FALSE(window.enabled[1009]);
    EXPECT_EQ(window.captions[1008], "&Mark as Paid");
    dlg->SetWindowSide(nullptr);
    g_nAutoRefreshTimer = 0;
}

TEST_F(WendleOrdersActionsTest, WindowSelectionListsEachOrderOnceAndLineModeShipsOnlyFullOrders) {
    StandInWindow window;
    // Two lines of order 1 ticked, one of order 2 (which has one line), order 4 unticked.
    window.rows.push_back({{1, 11, 6, 0}, true});
    window.rows.push_back({{1, 12, 6, 0}, true});
    window.rows.push_back({{2, 21, 9, 0}, true});
    window.rows.push_back({{4, 41, 6, 0}, false});
    dlg->SetWindowSide(&window);
    CString ids;
    EXPECT_TRUE(dlg->GetSelectedOrderIds(&ids, false, false));
    // Order 1 has two ticked rows but is listed once, and the unticked order 4 is left out.
    EXPECT_EQ(ids, "1,2");
    CString lines;
    // The last argument asks for line numbers in place of order numbers, so both rows of order 1
    // count.
    EXPECT_TRUE(dlg->GetSelectedOrderIds(&lines, false, true));
    EXPECT_EQ(lines, "11,12,21");

    // Line mode: order 1 has every line with a quantity ticked, so it ships; add an unticked line to
    // order 2 and it stays unshipped.
    Line(22, 2, 2, 1, 0);
    // Line mode is set up in two places: the view has to show order lines, and the document option
    // has to limit the work to the selected ones.
    dlg->GetOrderList().m_bViewShowsOrderLines = true;
    vqtest::ChangeDocumentOptions(
        *dlg, [](COrderDocumentOptions& documents) { documents.bDisplayOnlyIncludeSelectedLines = true; });
    window.captions[1009] = "&Ship Orders";
    dlg->ShipOrders();
    EXPECT_EQ(Value("select nShippedStatus from TOrder where nOrderSeq = 1"), "1");
    EXPECT_EQ(Value("select nShippedStatus from TOrder where nOrderSeq = 2"), "0");
    EXPECT_EQ(Value("select nShippedStatus from TOrder where nOrderSeq = 4"), "0");
    dlg->SetWindowSide(nullptr);
    g_nAutoRefreshTimer = 0;
}

TEST_F(WendleOrdersActionsTest, TooManyTickedOrdersStopTheWindowActionBeforeAnyChange) {
    StandInWindow window;
    window.rows.push_back({{4, -1, 6, 0}, true});
    window.captions[1008] = "&Mark as Paid";
    dlg->SetWindowSide(&window);
    // Rows 0 to 10000 make 10001 entries, one over the limit. The count is taken from this set,
    // not from the window, which has a single row.
    for (int row = 0; row < 10001; ++row)
        dlg->GetOrderList().m_setCheckedRows.insert(row);
    dlg->MarkOrdersPaid();
    EXPECT_EQ(OrderRow(4), "6||0.00|-1|0||");
    EXPECT_EQ(window.messages,
              std::vector<std::string>{
                  "You have too many orders selected. The maximum that can be processed at once is 10000"});

    // Leaves exactly 10000 entries, which is still allowed. The order to pay comes from the
    // window's one ticked row.
    dlg->GetOrderList().m_setCheckedRows.erase(0);
    dlg->MarkOrdersPaid();
    EXPECT_EQ(OrderRow(4), std::string("10|") + kActionsNow + "|40.00|-1|0||" + kActionsNow);

    // A silent run takes its stored list whatever the window has ticked.
    dlg->GetOrderList().m_setCheckedRows.insert(0);
    dlg->SetOrderIdsToProcess("1");
    dlg->AutoMarkPaid(true);
    EXPECT_EQ(Value("select nPaymentStatus from TOrder where nOrderSeq = 1"), "10");
    dlg->SetWindowSide(nullptr);
}

TEST_F(WendleOrdersActionsTest, TrackingDetailsAreSentOnlyWhenAnsweredYesAndThenStampTheOrders) {
    StandInWindow window;
    window.rows.push_back({{2, -1, 9, 0}, true});
    window.rows.push_back({{4, -1, 6, 0}, true});
    dlg->SetWindowSide(&window);
    // The number of customers in the question and the count handed to the service come from this
    // set, so it has to match the two ticked rows.
    dlg->GetOrderList().m_setCheckedRows = {0, 1};
    RecordingTracking tracking;
    SetOrderTrackingService(&tracking);

    // The reply for the next message box has to be set before the call that shows it. After No the
    // service is not called and no order is stamped.
    boxes.Answer(IDNO);
    dlg->CreateTrackingDetails();
    EXPECT_TRUE(tracking.calls.empty());
    EXPECT_EQ(Value("select sOrderChangeDate from TOrder where nOrderSeq = 2"), "");

    boxes.Answer(IDYES);
    dlg->CreateTrackingDetails();
    EXPECT_EQ(tracking.calls, std::vector<std::string>{"2,4 of 2 for My Shop"});
    EXPECT_EQ(tracking.windows, std::vector<COrdersWindowSide*>{&window});
    EXPECT_EQ(Value("select sOrderChangeDate from TOrder where nOrderSeq = 4"), kActionsNow);
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[0].text, "Do you want to create tracking details for 2 selected customer(s)?");

    // Without the tracking service: logged, nothing stamped.
    SetOrderTrackingService(nullptr);
    // Clears the stamps of the run before, so that a new one would show.
    Exec("update TOrder set sOrderChangeDate = ''");
    boxes.Answer(IDYES);
    dlg->CreateTrackingDetails();
    EXPECT_TRUE(Logged("Sending tracking details is not available. Run Failed."));
    EXPECT_EQ(Value("select sOrderChangeDate from TOrder where nOrderSeq = 4"), "");
    dlg->SetWindowSide(nullptr);
}

TEST_F(WendleOrdersActionsTest, ColourListNamesUnnamedColoursByPositionAndHoldsAtMost255) {
    Exec("delete from TColour");
    // 300 colours go beyond the limit of 255. The RGB value is 16 times the number, so a row in
    // the wrong place is easy to spot, and the third is the only one with a name of its own.
    for (int seq = 1; seq <= 300; ++seq) {
        CString sql;
        sql.Format("insert into TColour (nColourSeq, nRGB, sName) values (%d, %d, '%s')", seq, seq * 16,
                   seq == 3 ? "Mine" : "");
        Exec(sql);
    }
    dlg->LoadColourList();
    const std::vector<ColourEntry>& colours = dlg->GetColours();
    ASSERT_EQ(colours.size(), 255u);
    // The third place shows the stored name, and the others are named by their position. The
    // supply of names ends after the ninth, so the tenth stays empty.
    const char* names[] = {"None", "Light green", "Mine",   "Yellow", "White",
                           "Cyan", "Violet",      "Purple", "Grey",   ""};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(colours[static_cast<size_t>(i)].strName, names[i]) << i;
        EXPECT_EQ(colours[static_cast<size_t>(i)].nRGB, (i + 1) * 16) << i;
    }
    // Index 254 holds colour 255, so the list keeps the first 255 colours and drops 256 to 300.
    EXPECT_EQ(colours[254].nColourSeq, 255);

    Exec("delete from TColour");
    // Loading replaces the list and does not add to it, so an empty table leaves no colours.
    dlg->LoadColourList();
    EXPECT_TRUE(dlg->GetColours().empty());
}

} // namespace
