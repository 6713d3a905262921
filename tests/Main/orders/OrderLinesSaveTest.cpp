// The order lines page's save on a real site database: the exact rows and stock it leaves, the
// part-paid rule, the P&P spread, mark paid, codes with quotes, and a failure that writes nothing.
#include "Main/orders/OrderLinesEditor.h"

#include "Common/Database/DBAccess.h"
#include "support/ChildProcess.h"
#include "support/SiteDatabase.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

// If this were pasted unescaped into a statement, its quote would close the SQL text and the rest
// would run. Read back unchanged, and with the other rows still there, it shows that the save
// handles it as data.
constexpr char kSaveEvilSku[] = "'; DELETE FROM TOrderLine; --";

// Each test stores an order with raw inserts, loads it into an editor, changes the editor and
// saves, then reads the tables back as text. Expected values are therefore written the way the
// database prints them, such as "24.0" for a real number.
class OrderLinesSaveTest : public vqtest::SiteDatabaseTest {
protected:
    // The base set-up comes first, since Exec needs the site database. Lines and products are then
    // cleared, because the tests count whole tables and expect exact keys, such as 1 for the first
    // line ever stored.
    void SetUp() override {
        SiteDatabaseTest::SetUp();
        Exec("delete from TOrderLine");
        Exec("delete from TProductMain");
        Exec("delete from TProductMinor");
        // The order's derived columns are worked out over orders with their customers.
        Exec("insert into TCustomer (nCustSeq, nType, sName) values (900, 0, 'Buyer')");
    }

    // Status 6 reads as "Pending" in the editor, 10 as "Full Payment Received", and 9 is what a
    // part-paid order is stored with. Both customer references are 900, the customer put in by
    // SetUp, so that row must exist for the derived columns.
    void Order(long seq, long status = 6, double grandTotal = 0, double paid = 0) {
        CString sql;
        sql.Format(
            "insert into TOrder (nOrderSeq, sSalesNum, nPaymentStatus, dGrandTotal, dTotalPaid, sCurrency, "
            "sOrderDate, nColourSeq, sPurchaseOrderNum, dWeight, nInvoiceSeq, nDeliverySeq) values (%ld, "
            "'S%ld', "
            "%ld, %.2f, %.2f, '$', '2026/03/14 09:30', -1, 'PO-%ld', 0, 900, 900)",
            seq, seq, status, grandTotal, paid, seq);
        Exec(sql);
    }
    // The total is net and the tax is 20% on top: 3 at 10.00 give dTotal 30.00 and dTax 6.00. The
    // product link is 0, so the line counts as stored without taking stock. The SKU goes between
    // quotes as it stands, so pass only texts without a quote.
    void StoredLine(long key, long order, const char* sku, long qty, double price = 10.0) {
        CString sql;
        sql.Format(
            "insert into TOrderLine (nOrderLineSeq, nOrderSeq, sItemID, sItemTitle, sSKU, nQty, nShipped, "
            "dPrice, dVAT, dTax, dPnP, dPnPTax, dTotal, dWeight, nProductSeq) values (%ld, %ld, '%s', '%s', "
            "'%s', %ld, 0, %.2f, 20, %.2f, 0, 0, %.2f, 1, 0)",
            key, order, sku, sku, sku, qty, price, qty * price * 0.2, qty * price);
        Exec(sql);
    }
    // A stock-controlled product with its default platform row.
    void Product(long id, const CString& sku, long stock) {
        // Bound values let a SKU with quotes be stored, which the formatted text in StoredLine
        // could not do. The out-of-stock level of -1000 lies far below any stock these tests
        // reach.
        Db().ExecuteBound("insert into TProductMain (nID, sSKU, sEAN, bUseStockControl, nCurrentStock, "
                          "nOutOfStockLvl, sComponentID, sComponentQty, sSupplier, nState) "
                          "values (?, ?, '', 1, ?, -1000, '', '', '', 0)",
                          {static_cast<long long>(id), sku.str(), static_cast<long long>(stock)});
        // The sub key is ten times the product's key, so product 3 gets 30 and different products
        // never clash here.
        Db().ExecuteBound(
            "insert into TProductMinor (nSubID, nID, nSellingPlatform, nSiteStock, sTitle, dPrice, "
            "dVATRate) values (?, ?, 0, 0, ?, 10.0, 20.0)",
            {static_cast<long long>(id * 10), static_cast<long long>(id), sku.str()});
    }
    // Returns the stock as text, so tests compare it with "98" and not with a number.
    CString Stock(long id) {
        CString sql;
        sql.Format("select nCurrentStock from TProductMain where nID = %ld", id);
        return Value(sql);
    }
    // "<key> <sku> <qty>" of the order's lines in key order.
    std::vector<std::string> Lines(long order) {
        std::vector<CStringArray> rows;
        // The order by fixes the sequence, so whole vectors can be compared and a wrong key shows
        // up as well as a wrong quantity.
        Db().QueryRowsBound("select nOrderLineSeq, sSKU, nQty from TOrderLine where nOrderSeq = ? order by "
                            "nOrderLineSeq",
                            {static_cast<long long>(order)}, rows);
        std::vector<std::string> lines;
        for (const CStringArray& row : rows)
            lines.push_back(std::string(row[0].GetString()) + " " + row[1].GetString() + " " +
                            row[2].GetString());
        return lines;
    }
    // The line's key is not set here: it stays 0 until a save gives it one. Amounts follow the
    // same rule as StoredLine, so 1 at 10.00 carries 2.00 tax and a total of 10.00, which adds
    // 12.00 to the order's grand total.
    static OrderLineSlot NewLine(const CString& sku, long qty, double price = 10.0) {
        OrderLineSlot line;
        line.sItemID = line.sSKU = sku;
        line.sItemTitle = "Title of " + sku;
        line.nQty = qty;
        line.dPrice = price;
        line.dVAT = 20;
        line.dTax = qty * price * 0.2;
        line.dTotal = qty * price;
        line.dWeight = 1;
        return line;
    }
    // A failed load is recorded with EXPECT, which lets the function go on and return the editor;
    // ASSERT cannot be used in a function that returns a value.
    COrderLinesEditor Loaded(long order) {
        COrderLinesEditor editor("");
        CString condition;
        condition.Format(" [TOrder].[nOrderSeq] = %ld", order);
        EXPECT_TRUE(editor.Load(Db(), condition, order));
        return editor;
    }
    // The out-of-stock text is required by the call but dropped, so tests judge a save by its
    // result, the rows and the message boxes.
    bool Save(COrderLinesEditor& editor) {
        CString outOfStock;
        return editor.Save(Db(), -1, outOfStock);
    }
};

TEST_F(OrderLinesSaveTest, EditedRemovedAndAddedLinesLeaveExactRowsAndStock) {
    Order(1);
    StoredLine(11, 1, "MUG", 3);
    StoredLine(12, 1, "CUP", 2);
    Product(1, "MUG", 100);
    Product(2, "CUP", 50);
    Product(3, "O'Neil's", 10);
    Product(4, kSaveEvilSku, 10);
    Product(5, "GONE", 10);

    COrderLinesEditor editor = Loaded(1);
    ASSERT_EQ(editor.GetLineCount(), 2);
    EXPECT_EQ(editor.m_sPurchaseOrderNum, "PO-1");
    // 3 mugs and 2 cups at 10.00 each, without tax.
    EXPECT_EQ(editor.m_sSubTotalText, "$50.00");
    // The line is copied, changed and handed back through EditLine, so that the editor can bring
    // its sums up to date with the change.
    OrderLineSlot moreMugs = editor.Line(0);
    moreMugs.nQty = 5;
    editor.EditLine(0, moreMugs);
    editor.RemoveLine(1);
    editor.AddLine(NewLine("O'Neil's", 1), "$");
    editor.AddLine(NewLine(kSaveEvilSku, 2), "$");
    // AddLine returns the new slot's index, which RemoveLine takes. This line comes and goes
    // before any save, so it must leave no row and GONE must keep its stock of 10.
    editor.RemoveLine(editor.AddLine(NewLine("GONE", 4), "$"));
    editor.m_sPurchaseOrderNum = "Bob's order";
    ASSERT_TRUE(Save(editor));
    EXPECT_TRUE(boxes.Shown().empty());

    // Slots are written in order: the removed line's key is free again when the new lines take theirs.
    EXPECT_EQ(Lines(1), (std::vector<std::string>{"11 MUG 5", "12 O'Neil's 1",
                                                  std::string("13 ") + kSaveEvilSku + " 2"}));
    EXPECT_EQ(Value("select count(*) from TOrderLine"), "3");
    // Only the difference is taken: the line went from 3 to 5, so 100 becomes 98, not 95.
    EXPECT_EQ(Stock(1), "98");
    // The order was stored without taking stock: its removed line gives none back.
    EXPECT_EQ(Stock(2), "50");
    EXPECT_EQ(Stock(3), "9");
    EXPECT_EQ(Stock(4), "8");
    EXPECT_EQ(Stock(5), "10");
    EXPECT_EQ(Value("select sPurchaseOrderNum from TOrder where nOrderSeq = 1"), "Bob's order");
    // 5 mugs, 1 O'Neil's and 2 of the SQL-like SKU make 8; the removed lines no longer count.
    EXPECT_EQ(Value("select nTotalItems from TOrder where nOrderSeq = 1"), "8");
    // The lines are linked to their products again.
    EXPECT_EQ(Value("select nProductSeq from TOrderLine where nOrderLineSeq = 12"), "3");

    // The editor now stands for what is stored: a second save moves no stock.
    ASSERT_EQ(editor.GetLineCount(), 3);
    // The save also writes the new key back into the slot. Without it, the next save would take
    // the line for a new one and insert it again.
    EXPECT_EQ(editor.Line(2).nOrderLineSeq, 13);
    editor.m_sPurchaseOrderNum = "again";
    // If the editor still compared with the loaded quantity of 3, this save would take 2 more mugs
    // and leave 96.
    ASSERT_TRUE(Save(editor));
    EXPECT_EQ(Stock(1), "98");
    EXPECT_EQ(Stock(4), "8");
}

// With no rows there is no highest key to count on from, so the numbering has to start by itself
// at 1.
TEST_F(OrderLinesSaveTest, TheFirstLineOfAnEmptyTableGetsKeyOne) {
    Order(2);
    COrderLinesEditor editor = Loaded(2);
    EXPECT_EQ(editor.GetLineCount(), 0);
    EXPECT_EQ(editor.m_sPaymentStatusText, "Pending");
    editor.AddLine(NewLine("MUG", 1), "$");
    ASSERT_TRUE(Save(editor));
    EXPECT_EQ(Lines(2), std::vector<std::string>{"1 MUG 1"});
}

TEST_F(OrderLinesSaveTest, APaidOrderGainingALineIsPaidOnlyInPart) {
    // Grand total and paid amount are both 12.00, which is the one line's 10.00 plus 2.00 tax, so
    // the order starts out exactly paid.
    Order(3, 10, 12.0, 12.0);
    StoredLine(31, 3, "MUG", 1);
    {
        COrderLinesEditor unchanged = Loaded(3);
        // Only a text changes, so the total still equals what was paid and the status must stay at
        // 10.
        unchanged.m_sPurchaseOrderNum = "only words";
        ASSERT_TRUE(Save(unchanged));
        EXPECT_EQ(Value("select nPaymentStatus from TOrder where nOrderSeq = 3"), "10");
    }
    COrderLinesEditor editor = Loaded(3);
    editor.AddLine(NewLine("CUP", 1), "$");
    ASSERT_TRUE(Save(editor));
    // The added line brings the total to 24.00 against 12.00 paid, so the status drops from 10 to
    // 9.
    EXPECT_EQ(Value("select nPaymentStatus from TOrder where nOrderSeq = 3"), "9");
    EXPECT_EQ(Value("select dGrandTotal from TOrder where nOrderSeq = 3"), "24.0");
}

TEST_F(OrderLinesSaveTest, TheOrdersPnPIsSpreadOverItsLines) {
    Order(4);
    StoredLine(41, 4, "MUG", 1);
    StoredLine(42, 4, "CUP", 1);
    COrderLinesEditor editor = Loaded(4);
    editor.m_sPnPText = "$6.00";
    // Typing into the text field changes no sums by itself: ApplyAmountEdits takes the amount over
    // and must run before the save.
    ASSERT_TRUE(editor.ApplyAmountEdits());
    ASSERT_TRUE(Save(editor));
    EXPECT_EQ(Value("select dTotalPnP from TOrder where nOrderSeq = 4"), "6.0");
    // The inner query sorts the rows before group_concat joins them. Two lines of equal value
    // share 6.00 as 3.0 each.
    EXPECT_EQ(Value("select group_concat(dPnP, ' ') from (select dPnP from TOrderLine where nOrderSeq = 4 "
                    "order by nOrderLineSeq)"),
              "3.0 3.0");
}

// The import puts an order's P&P on one of its lines: removing that line keeps the order's P&P,
// on the first line left; the window's question says where it went.
TEST_F(OrderLinesSaveTest, RemovingALineKeepsTheOrdersPnPOnALineThatIsLeft) {
    // removed is a slot index, while heirKey is the stored key of the line that takes over the
    // P&P, or -1 when there is none to hand on. linesPnP lists the two remaining lines in key
    // order.
    struct Case {
        const char* name;
        int removed;
        long heirKey;
        const char* linesPnP;
    };
    const Case cases[] = {
        {"the line with the import's P&P", 0, 52, "5.45 0.0"},
        {"a line with P&P of its own", 1, 51, "5.45 0.0"},
        {"a line without P&P", 2, -1, "3.95 1.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases reuse the same order and line keys, so both tables are emptied before each
        // one.
        Exec("delete from TOrderLine");
        Exec("delete from TOrder");
        Order(5);
        // 5.45 is the sum of the 3.95 and 1.50 set on the lines below, so order and lines agree
        // before the edit.
        Exec("update TOrder set dTotalPnP = 5.45 where nOrderSeq = 5");
        StoredLine(51, 5, "TT-01", 1);
        StoredLine(52, 5, "GD-106", 1);
        StoredLine(53, 5, "CUP", 1);
        Exec("update TOrderLine set dPnP = 3.95 where nOrderLineSeq = 51");
        Exec("update TOrderLine set dPnP = 1.50 where nOrderLineSeq = 52");
        COrderLinesEditor editor = Loaded(5);
        // The heir is asked for, and its key read, before the removal, because the returned index
        // counts the slots as they stand with the line still there.
        const int heir = editor.PostageHeir(c.removed);
        EXPECT_EQ(heir < 0 ? -1L : editor.Line(heir).nOrderLineSeq, c.heirKey);
        editor.RemoveLine(c.removed);
        EXPECT_EQ(editor.m_sPnPText, "$5.45");
        ASSERT_TRUE(Save(editor));
        EXPECT_EQ(Value("select dTotalPnP from TOrder where nOrderSeq = 5"), "5.45");
        EXPECT_EQ(
            Value("select group_concat(dPnP, ' ') from (select dPnP from TOrderLine where nOrderSeq = 5 "
                  "order by nOrderLineSeq)"),
            c.linesPnP);
    }
}

// The sums follow every edit: a paid order whose total changes shows what is still owed and is
// paid only in part, as the save will store it; back to what was paid, it is paid in full again.
TEST_F(OrderLinesSaveTest, OutstandingAndPaymentStatusFollowEveryEdit) {
    Order(6, 10, 36.95, 36.95);
    // Zero-rated, so that the line added below does not share its rate.
    StoredLine(61, 6, "MUG", 1, 36.95);
    // StoredLine wrote 7.39 tax; clearing it makes the grand total 36.95, the amount already paid.
    Exec("update TOrderLine set dVAT = 0, dTax = 0 where nOrderSeq = 6");
    COrderLinesEditor editor = Loaded(6);
    EXPECT_EQ(editor.m_sOutstandingText, "$0.00");
    EXPECT_EQ(editor.m_sPaymentStatusText, "Full Payment Received");
    editor.m_sPnPText = "$45.55";
    ASSERT_TRUE(editor.ApplyAmountEdits());
    // 36.95 plus 45.55 P&P, with no tax added on a zero-rated order; what is owed is then exactly
    // the P&P.
    EXPECT_EQ(editor.m_sGrandTotalText, "$82.50");
    EXPECT_EQ(editor.m_sOutstandingText, "$45.55");
    EXPECT_EQ(editor.m_sPaymentStatusText, "Partial Payment Received");
    editor.m_sPnPText = "$0.00";
    ASSERT_TRUE(editor.ApplyAmountEdits());
    EXPECT_EQ(editor.m_sOutstandingText, "$0.00");
    EXPECT_EQ(editor.m_sPaymentStatusText, "Full Payment Received");
    // 10.00 plus 2.00 tax raises the total to 48.95, and with 36.95 paid 12.00 is left to pay.
    editor.AddLine(NewLine("CUP", 1), "$");
    EXPECT_EQ(editor.m_sOutstandingText, "$12.00");
    EXPECT_EQ(editor.m_sPaymentStatusText, "Partial Payment Received");
    ASSERT_TRUE(Save(editor));
    // A fresh load works from the stored rows, so equal texts mean that the screen showed before
    // the save what the database holds after it.
    COrderLinesEditor reopened = Loaded(6);
    EXPECT_EQ(reopened.m_sOutstandingText, editor.m_sOutstandingText);
    EXPECT_EQ(reopened.m_sPaymentStatusText, editor.m_sPaymentStatusText);

    // A new order has nothing paid: all of it is outstanding.
    COrderLinesEditor added("$");
    ASSERT_TRUE(added.Load(Db(), COrderLinesEditor::kNewOrderCondition, -1));
    added.AddLine(NewLine("MUG", 2, 19.48), "$");
    // 2 at 19.48 are 38.96 net; with 20% tax that is 46.752, shown as $46.75.
    EXPECT_EQ(added.m_sGrandTotalText, "$46.75");
    EXPECT_EQ(added.m_sOutstandingText, added.m_sGrandTotalText);
    EXPECT_EQ(added.m_sPaymentStatusText, "Pending");
}

// Stock moves in the first case only: 3 mugs leave 100 at 97. The status becomes 10 in each case,
// whether or not goods are taken.
TEST_F(OrderLinesSaveTest, MarkPaidMovesStockOnlyWithTheOptionAndOnlyForAnUnpaidOrder) {
    struct Case {
        const char* name;
        long status;
        bool option;
        // The caller passes this amount in. It need not match the stored order, whose grand total
        // is 30.00 with nothing paid in each case.
        double outstanding;
        const char* statusAfter;
        const char* stockAfter;
        long orderType = 0;
    };
    const Case cases[] = {
        {"option on, unpaid", 6, true, 10.0, "10", "97"},
        {"option off", 6, false, 10.0, "10", "100"},
        {"already paid", 10, true, 10.0, "10", "100"},
        {"nothing outstanding", 6, true, 0.0, "10", "100"},
        // Its line names the product, but a refund gave money back, not goods.
        {"a refund", 6, true, 10.0, "10", "100", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exec("delete from TOrder");
        Exec("delete from TOrderLine");
        Exec("delete from TProductMain");
        Exec("delete from TProductMinor");
        Order(5, c.status, 30.0, 0);
        StoredLine(51, 5, "MUG", 3);
        Product(1, "MUG", 100);
        // StoredLine leaves the product link at 0; with the link set, an unchanged stock is due to
        // the rule under test and not to a missing product.
        Exec("update TOrderLine set nProductSeq = 1");
        Exec(("update TOrder set nOrderType = " + std::to_string(c.orderType)).c_str());
        ASSERT_TRUE(MarkOrderPaid(Db(), 5, "2026/03/14 10:00", c.option, c.outstanding));
        EXPECT_EQ(Value("select nPaymentStatus from TOrder where nOrderSeq = 5"), c.statusAfter);
        EXPECT_EQ(Stock(1), c.stockAfter);
    }
    // These are the values left by the last case. The paid amount is the order's grand total of
    // 30.00, not the outstanding 10.00 that was passed in.
    EXPECT_EQ(Value("select sPaymentDate || ' ' || dTotalPaid from TOrder where nOrderSeq = 5"),
              "2026/03/14 10:00 30.0");
}

TEST_F(OrderLinesSaveTest, ARefusedLineLeavesTheOrderItsLinesAndTheStockAsTheyWere) {
    Order(6);
    StoredLine(61, 6, "MUG", 3);
    Product(1, "MUG", 100);
    Product(2, "FIRST", 10);
    // SQLite raises an error for this one SKU. Slots are written in order, so the edited line,
    // FIRST and SECOND come before the refusal and have to be undone with it.
    Db().GetDatabase().ExecuteSQLAsIs("CREATE TRIGGER refuse_third BEFORE INSERT ON TOrderLine "
                                      "WHEN NEW.sSKU = 'THIRD' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    COrderLinesEditor editor = Loaded(6);
    OrderLineSlot more = editor.Line(0);
    more.nQty = 7;
    editor.EditLine(0, more);
    editor.AddLine(NewLine("FIRST", 1), "$");
    editor.AddLine(NewLine("SECOND", 1), "$");
    editor.AddLine(NewLine("THIRD", 1), "$");
    editor.m_sPurchaseOrderNum = "changed";
    EXPECT_FALSE(Save(editor));
    EXPECT_FALSE(boxes.Shown().empty());

    EXPECT_EQ(Lines(6), std::vector<std::string>{"61 MUG 3"});
    EXPECT_EQ(Value("select sPurchaseOrderNum from TOrder where nOrderSeq = 6"), "PO-6");
    EXPECT_EQ(Stock(1), "100");
    EXPECT_EQ(Stock(2), "10");
    // Nothing of the editor was taken as stored: once the refusal goes, the same save goes through.
    ASSERT_EQ(editor.GetLineCount(), 4);
    // A failed save must not leave a key in the slot, or the retry would take the line for one
    // already stored.
    EXPECT_EQ(editor.Line(3).nOrderLineSeq, 0);
    Db().GetDatabase().ExecuteSQLAsIs("DROP TRIGGER refuse_third");
    ASSERT_TRUE(Save(editor));
    EXPECT_EQ(Lines(6), (std::vector<std::string>{"61 MUG 7", "62 FIRST 1", "63 SECOND 1", "64 THIRD 1"}));
    // The retry takes 7 - 3 = 4 mugs, once; the refused attempt has left no trace in the stock.
    EXPECT_EQ(Stock(1), "96");
    EXPECT_EQ(Stock(2), "9");
}

TEST_F(OrderLinesSaveTest, AnOrderOf250LinesLoadsAndSavesWithoutLosingOne) {
    Order(7);
    // One transaction around the 250 inserts avoids a commit for each row.
    Db().GetDatabase().BeginTrans();
    for (long key = 1; key <= 250; ++key)
        StoredLine(key, 7, "BULK", 1);
    Db().GetDatabase().CommitTrans();
    COrderLinesEditor editor = Loaded(7);
    ASSERT_EQ(editor.GetLineCount(), 250);
    EXPECT_EQ(editor.Line(249).nOrderLineSeq, 250);
    // With 250 lines the editor is full, yet the lines already there can still be edited and
    // saved.
    EXPECT_FALSE(editor.CanAddLines());
    OrderLineSlot last = editor.Line(249);
    last.nQty = 2;
    editor.EditLine(249, last);
    ASSERT_TRUE(Save(editor));
    EXPECT_EQ(Value("select count(*) from TOrderLine where nOrderSeq = 7"), "250");
    // 249 lines of 1 and the last one of 2.
    EXPECT_EQ(Value("select sum(nQty) from TOrderLine where nOrderSeq = 7"), "251");
    EXPECT_EQ(Value("select nTotalItems from TOrder where nOrderSeq = 7"), "251");
}

// One of two PCs adding lines to order 8, one save each: args the number of saves and the code.
VQ_CHILD(OrderLinesSaveAddsLines) {
    vqtest::ChildSite site;
    CDBAccess db;
    // Each failure has its own exit code: 2 for no database, 3 for a failed load and 4 for a
    // failed save. 0 means that every save went through.
    if (!db.IsOpen())
        return 2;
    for (int save = 0; save < std::stoi(args.at(0)); ++save) {
        // A new editor is loaded for each save, so it starts from the lines stored so far, those
        // of the other process included.
        COrderLinesEditor editor("");
        if (!editor.Load(db, " [TOrder].[nOrderSeq] = 8", 8))
            return 3;
        OrderLineSlot line;
        line.sSKU = line.sItemID = args.at(1).c_str();
        line.nQty = 1;
        editor.AddLine(line, "$");
        CString outOfStock;
        if (!editor.Save(db, -1, outOfStock))
            return 4;
    }
    return 0;
}

TEST_F(OrderLinesSaveTest, TwoPcsAddingLinesAtOnceNeverShareAKey) {
    Order(8);
    StoredLine(81, 8, "FIRST", 1);
    ASSERT_EQ(vqtest::RunChildren(
                  {{"OrderLinesSaveAddsLines", {"25", "PC-A"}}, {"OrderLinesSaveAddsLines", {"25", "PC-B"}}}),
              0);
    // The first line and 25 from each process. Fewer would mean that one save had overwritten or
    // dropped the other's line.
    EXPECT_EQ(Value("select count(*) from TOrderLine where nOrderSeq = 8"), "51");
    EXPECT_EQ(Value("select count(distinct nOrderLineSeq) from TOrderLine"), "51");
    // 50 new keys follow 81 without a gap, so the highest is 131.
    EXPECT_EQ(Value("select max(nOrderLineSeq) from TOrderLine"), "131");
    // A save may start from lines loaded before the other process stored its own, so the total is
    // right only if it counts the stored rows.
    EXPECT_EQ(Value("select nTotalItems from TOrder where nOrderSeq = 8"), "51");
}

} // namespace
