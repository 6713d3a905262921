#pragma once
// The stock an order stands for. Each order keeps a record (TOrderStock) of what its lines took
// from each product row: when it was imported by a type that updates stock, paid where stock
// follows payment, undeleted, or its lines were added or edited. Deleting, undeleting, unpaying and
// editing give back or take exactly that record, so stock that never left never comes back. A
// refund order gives money back, not goods: it holds no stock. An order stored before the record
// was kept (TOrder.bStockNotRecorded 1) moves stock by its lines, as it always did.
//
// The record is the site's own stock and never leaves the site. An order that holds one is marked
// before a move copies it: a number of its own (a row of bGivenBack 2 holding it in nQty) that goes
// with the order to every site it is moved to. When it leaves, its record stays behind under the
// mark (nOrderSeq the mark, negated: no order's number); when it arrives where a record waits under
// its mark, it holds that record again. So a delete gives back only the stock of the site the order
// took it from, and only while the order is there.
#include "Main/catalog/StockControl.h"
#include "Platform/Afx/String.h"

#include <functional>
#include <vector>

class CDBAccess;

// The order type of refund orders (TOrder.nOrderType).
inline constexpr long kRefundOrderType = 1;

class COrderStock {
public:
    enum State { kStanding, kGone };

    // stockFollowsPayment: "OtherOptionsUpdateStockOnPaid", under which an unpaid order of before
    // the record holds no stock.
    COrderStock(CDBAccess& database, bool stockFollowsPayment);

    // The stock of the orders follows them into their new state: a delete gives back what each
    // holds, an undelete takes again what its delete gave back. Inside the caller's transaction
    // when one is open, else one of its own: every line or none. False when a change failed
    // (reported already); the caller's transaction must then be rolled back.
    bool Follow(const std::vector<long>& orders, State now);

    // Payment: a paid order whose stock follows payment takes its lines' products, unless it holds
    // stock already; unpaying gives back what it holds. Same transaction rules as Follow.
    bool FollowPayment(const std::vector<long>& orders, bool paid);

    // A line of the order changed by `change` units (negative: fewer, or the line removed): more
    // units take from stock, fewer give back at most what the order holds of those products. Run
    // inside the caller's transaction. Returns the products that reached their out-of-stock level;
    // Failed() tells a failure (reported already).
    CString ChangeLine(long order, const CString& sku, const CString& title, long channel, long change);
    bool Failed() const { return m_bFailed; }

    // Adds what the order's lines just took to its record. False when the statement failed.
    static bool Record(CDBAccess& database, long order, const std::vector<StockMove>& moves);
    // False for an order stored before the record was kept (or when the look-up failed).
    static bool IsRecorded(CDBAccess& database, long order);

    // Before a move copies the orders: each that holds a record and has no mark yet is given one, in
    // one transaction. False when that failed (reported already); then none is copied.
    bool MarkLeaving(const std::vector<long>& orders);
    // Inside the transaction that copies sourceOrder to targetOrder: the copy takes the source's
    // mark, and the record the target kept under it. False when a statement failed.
    static bool Arrive(CDBAccess& source, long sourceOrder, CDBAccess& target, long targetOrder);
    // The statement, by the order's number, that leaves a marked order's record behind as the order
    // is removed from the site it was moved from: run before the order's rows of TOrderStock go.
    static constexpr const char* kLeaveRecordSql =
        "UPDATE TOrderStock SET nOrderSeq = -(SELECT MAX(m.nQty) FROM TOrderStock m WHERE m.nOrderSeq = "
        "TOrderStock.nOrderSeq AND m.bGivenBack = 2) WHERE nOrderSeq = ? AND bGivenBack IN (0, 1) AND "
        "EXISTS (SELECT 1 FROM TOrderStock m WHERE m.nOrderSeq = TOrderStock.nOrderSeq AND m.bGivenBack = 2) "
        "AND NOT EXISTS (SELECT 1 FROM TOrderStock m WHERE m.nOrderSeq = TOrderStock.nOrderSeq AND "
        "m.bGivenBack = 2 AND m.nQty <= 0)";

private:
    // Runs move for each order in one transaction, reported in the common way; false (and nothing
    // kept) at the first order that fails.
    bool EachInOneWrite(const std::vector<long>& orders,
                        const std::function<bool(long, CStockControl&)>& move);
    bool FollowLines(long order, State now, CStockControl& stock);
    bool MoveRecord(long order, bool givenBack, bool giveBack, bool dropRecord, CStockControl& stock);
    bool TakePaidLines(long order, CStockControl& stock);

    CDBAccess& m_db;
    bool m_bFollowsPayment;
    bool m_bFailed = false;
};
