/*
 * Moves stock when orders are deleted, undeleted, paid, unpaid or edited, and keeps each order's
 * record in TOrderStock in step with it. Follow, FollowPayment and MarkLeaving run through
 * EachInOneWrite, which lends one CStockControl to all the orders and commits once at the end.
 * Orders with a record move what the record says; older ones move what their lines say. In
 * bGivenBack, 0 is stock held, 1 is stock given back and 2 is the order's mark. ChangeLine and
 * Arrive open no transaction, so their caller must hold one. For a move between sites, MarkLeaving
 * comes before the copy and Arrive runs within it.
 */
#include "Main/orders/OrderStock.h"

#include "Common/Database/DBAccess.h"
#include "Common/Database/WriteLockScope.h"
#include "Common/Settings/ErrorReport.h"
#include "Main/catalog/ProductList.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <utility>

namespace {

const ErrorTitle kOrderStockTitle("Fennick Order Processing Error");

using Cell = CRecordset::Cell;

// Widens to long long, the integer type the bound cells are built from here.
Cell Whole(long value) {
    return Cell(static_cast<long long>(value));
}

// A refund's line names a product but holds no stock.
constexpr char kOrderStockLinesSql[] =
    "SELECT TOrderLine.nProductSeq, TOrderLine.nQty, TOrder.nPaymentStatus "
    "FROM TOrderLine INNER JOIN TOrder ON TOrder.nOrderSeq = TOrderLine.nOrderSeq "
    "WHERE TOrderLine.nOrderSeq = ? AND TOrderLine.nProductSeq > 0 AND "
    "(TOrder.nOrderType IS NULL OR TOrder.nOrderType <> ?) ORDER BY TOrderLine.nOrderLineSeq";

// Positions in the SELECT list of kOrderStockLinesSql; the two must keep the same order.
enum OrderStockColumn { kStockLineProduct, kStockLineQty, kStockLinePaymentStatus };

// What the order's record holds (or gave back) of each product row.
constexpr char kRecordSql[] =
    "SELECT nProductSeq, nSubID, SUM(nQty) FROM TOrderStock WHERE nOrderSeq = ? AND "
    "bGivenBack = ? GROUP BY nProductSeq, nSubID ORDER BY nProductSeq, nSubID";

// The row of TOrderStock that holds the order's mark (in nQty) rather than stock.
constexpr long kMarkRow = 2;

// Product and sub id are 0 because the row stands for no stock. Reads of the record ask for
// bGivenBack 0 or 1, so the mark is not counted as units.
bool InsertMark(CDBAccess& database, long order, long long mark) {
    return database.ExecuteBound("INSERT INTO TOrderStock (nOrderSeq, nProductSeq, nSubID, nQty, bGivenBack) "
                                 "VALUES (?, 0, 0, ?, ?)",
                                 {Whole(order), Cell(mark), Whole(kMarkRow)});
}

constexpr long kStockPaidStatus = 10;
// The order type whose selling platform an order's stock comes from, as for payments.
constexpr long kOrderStockChannel = 4;

} // namespace

COrderStock::COrderStock(CDBAccess& database, bool stockFollowsPayment)
    : m_db(database), m_bFollowsPayment(stockFollowsPayment) {}

bool COrderStock::IsRecorded(CDBAccess& database, long order) {
    std::vector<CStringArray> rows;
    if (!database.QueryRowsBound("SELECT bStockNotRecorded FROM TOrder WHERE nOrderSeq = ?", {Whole(order)},
                                 rows))
        return false;
    // An order not stored yet (a new order's first save) is kept with its record.
    return rows.empty() || std::atol(rows.front()[0]) != 1;
}

bool COrderStock::Record(CDBAccess& database, long order, const std::vector<StockMove>& moves) {
    // Rows are added, not merged, and the reads sum them: taking 5 and later giving back 2 stores
    // 5 and -2, which kRecordSql returns as 3 held.
    for (const StockMove& move : moves) {
        if (move.amount == 0)
            continue;
        if (!database.ExecuteBound(
                "INSERT INTO TOrderStock (nOrderSeq, nProductSeq, nSubID, nQty, bGivenBack) "
                "VALUES (?, ?, ?, ?, 0)",
                {Whole(order), Whole(move.productId), Whole(move.subId), Whole(move.amount)}))
            return false;
    }
    return true;
}

bool COrderStock::MarkLeaving(const std::vector<long>& orders) {
    std::random_device random;
    return EachInOneWrite(orders, [&](long order, CStockControl&) {
        // One query fetches two counts: the order's record rows, held or given back, and its mark
        // rows. A mark is drawn when the first is above 0 and the second is 0.
        std::vector<CStringArray> rows;
        if (!m_db.QueryRowsBound(
                "SELECT (SELECT count(*) FROM TOrderStock WHERE nOrderSeq = ? AND bGivenBack IN "
                "(0, 1)), (SELECT count(*) FROM TOrderStock WHERE nOrderSeq = ? AND bGivenBack = ?)",
                {Whole(order), Whole(order), Whole(kMarkRow)}, rows) ||
            rows.empty())
            return false;
        // Nothing of this site's stock to leave behind, or marked already (here or where it came from).
        if (std::atol(rows.front()[0]) == 0 || std::atol(rows.front()[1]) != 0)
            return true;
        // A mark no other order of any site is likely ever to draw, and none this site knows.
        for (;;) {
            // Two 32-bit draws make 64 bits, and the shift by 2 leaves 62. Adding 1 gives a range
            // of 1 to 2^62, so the mark is never 0, fits a signed value and can be negated, which
            // is how a record left behind is filed.
            const long long mark =
                static_cast<long long>(((static_cast<unsigned long long>(random()) << 32) | random()) >> 2) +
                1;
            const Cell cell(mark);
            std::vector<CStringArray> used;
            // A number counts as used if an order here carries it as its mark or if a record waits
            // under its negative. Either match sends the loop round for another draw; a failed
            // look-up ends it and fails the whole batch.
            if (!m_db.QueryRowsBound(
                    "SELECT count(*) FROM TOrderStock WHERE (bGivenBack = ? AND nQty = ?) OR "
                    "nOrderSeq = ?",
                    {Whole(kMarkRow), cell, Cell(-mark)}, used) ||
                used.empty())
                return false;
            if (std::atol(used.front()[0]) != 0)
                continue;
            return InsertMark(m_db, order, mark);
        }
    });
}

bool COrderStock::Arrive(CDBAccess& source, long sourceOrder, CDBAccess& target, long targetOrder) {
    std::vector<CStringArray> rows;
    if (!source.QueryRowsBound("SELECT nQty FROM TOrderStock WHERE nOrderSeq = ? AND bGivenBack = ?",
                               {Whole(sourceOrder), Whole(kMarkRow)}, rows))
        return false;
    // An order without a mark left no record anywhere; an order it overwrites keeps its own.
    const long long mark = rows.empty() ? 0 : std::atoll(rows.front()[0]);
    // Success without any change: the source has no mark to hand over, so the target's rows stay
    // as they are.
    if (mark <= 0)
        return true;
    // The order matters: the target's old mark must go before the new one is inserted, or the
    // DELETE would remove both. With mark 500, the rows waiting under nOrderSeq -500 then become
    // targetOrder's own again, keeping their held or given-back state.
    return target.ExecuteBound("DELETE FROM TOrderStock WHERE nOrderSeq = ? AND bGivenBack = ?",
                               {Whole(targetOrder), Whole(kMarkRow)}) &&
           InsertMark(target, targetOrder, mark) &&
           target.ExecuteBound("UPDATE TOrderStock SET nOrderSeq = ? WHERE nOrderSeq = ?",
                               {Whole(targetOrder), Cell(-mark)});
}

// Serves orders without a record, where the lines are the only guide to what was taken. Where
// stock follows payment, lines of an order that is not at the paid status are passed over, both on
// delete and on undelete.
bool COrderStock::FollowLines(long order, State now, CStockControl& stock) {
    std::vector<CStringArray> lines;
    if (!m_db.QueryRowsBound(kOrderStockLinesSql, {Whole(order), Whole(kRefundOrderType)}, lines))
        return false;
    for (const CStringArray& line : lines) {
        if (m_bFollowsPayment && std::atol(line[kStockLinePaymentStatus]) != kStockPaidStatus)
            continue;
        // A standing order takes its units from stock; going gives them back.
        const long taken = std::atol(line[kStockLineQty]) * (now == kStanding ? 1 : -1);
        // The product is named by its id, so the SKU and title stay empty. A line of 3 units
        // passes 3 when the order stands again and -3 when it goes.
        stock.UpdateStockForOrderLine(std::atol(line[kStockLineProduct]), "", "", 1, kOrderStockChannel,
                                      taken);
        if (stock.Failed())
            return false;
    }
    return true;
}

// givenBack: which part of the record moves (0 held, 1 given back); giveBack: its units come back
// to stock, else they leave it again; dropRecord: the part is forgotten rather than flipped.
bool COrderStock::MoveRecord(long order, bool givenBack, bool giveBack, bool dropRecord,
                             CStockControl& stock) {
    std::vector<CStringArray> rows;
    if (!m_db.QueryRowsBound(kRecordSql, {Whole(order), Whole(givenBack ? 1 : 0)}, rows))
        return false;
    for (const CStringArray& row : rows) {
        const long units = std::atol(row[2]);
        // Takes and returns can cancel out, such as 2 and -2. Such a product needs no stock
        // change, but its rows are still flipped or deleted below.
        if (units == 0)
            continue;
        stock.MoveRowStock(std::atol(row[0]), std::atol(row[1]), giveBack ? -units : units);
        if (stock.Failed())
            return false;
    }
    if (dropRecord)
        return m_db.ExecuteBound("DELETE FROM TOrderStock WHERE nOrderSeq = ? AND bGivenBack = ?",
                                 {Whole(order), Whole(givenBack ? 1 : 0)});
    // Flipping the part keeps a repeated call harmless: a second delete finds no rows with
    // bGivenBack 0 and moves nothing, while an undelete finds the same units under 1.
    return m_db.ExecuteBound("UPDATE TOrderStock SET bGivenBack = ? WHERE nOrderSeq = ? AND bGivenBack = ?",
                             {Whole(givenBack ? 0 : 1), Whole(order), Whole(givenBack ? 1 : 0)});
}

// The callback returns false to stop the batch. That skips Commit, so kept stays false and the
// orders handled earlier are not kept either. An empty list succeeds without taking the write
// lock.
bool COrderStock::EachInOneWrite(const std::vector<long>& orders,
                                 const std::function<bool(long, CStockControl&)>& move) {
    if (orders.empty())
        return true;
    bool kept = false;
    RunReported(kOrderStockTitle, [&] {
        SetErrorStep(-1);
        CWriteLockScope lock(m_db.GetDatabase());
        CStockControl stock(m_db, false);
        for (long order : orders) {
            if (!move(order, stock))
                return;
        }
        kept = lock.Commit();
    });
    return kept;
}

bool COrderStock::Follow(const std::vector<long>& orders, State now) {
    return EachInOneWrite(orders, [&](long order, CStockControl& stock) {
        // For kGone the held part goes back to stock and turns into given back; for kStanding the
        // given-back part is taken and turns into held. The record is flipped rather than dropped
        // so that the change can be reversed.
        return IsRecorded(m_db, order) ? MoveRecord(order, now == kStanding, now == kGone, false, stock)
                                       : FollowLines(order, now, stock);
    });
}

// Takes the lines' products from stock and records what actually moved. The moves come from
// CStockControl, not from the line quantities, so a later return undoes the same product rows.
bool COrderStock::TakePaidLines(long order, CStockControl& stock) {
    std::vector<CStringArray> held;
    if (!m_db.QueryRowsBound(kRecordSql, {Whole(order), Whole(0)}, held))
        return false;
    // Stock taken already (by its import, or an edit) is not taken twice.
    if (std::any_of(held.begin(), held.end(), [](const CStringArray& row) { return std::atol(row[2]) != 0; }))
        return true;
    std::vector<CStringArray> lines;
    if (!m_db.QueryRowsBound(kOrderStockLinesSql, {Whole(order), Whole(kRefundOrderType)}, lines))
        return false;
    std::vector<StockMove> moves;
    stock.Collect(&moves);
    for (const CStringArray& line : lines) {
        stock.UpdateStockForOrderLine(std::atol(line[kStockLineProduct]), "", "", 1, kOrderStockChannel,
                                      std::atol(line[kStockLineQty]));
        // Leaves the loop instead of returning, because collecting must be switched off before
        // moves goes out of scope: stock lives on and serves the next order.
        if (stock.Failed())
            break;
    }
    stock.Collect(nullptr);
    return !stock.Failed() && Record(m_db, order, moves);
}

bool COrderStock::FollowPayment(const std::vector<long>& orders, bool paid) {
    return EachInOneWrite(orders, [&](long order, CStockControl& stock) {
        if (!IsRecorded(m_db, order)) {
            // Paying takes the goods from stock; unpaying gives them back.
            std::vector<CStringArray> lines;
            bool moved =
                m_db.QueryRowsBound(kOrderStockLinesSql, {Whole(order), Whole(kRefundOrderType)}, lines);
            // The caller's flag decides here, not the stored payment status as in FollowLines, so
            // the result does not depend on whether the new status has been written yet.
            for (size_t i = 0; moved && i < lines.size(); ++i) {
                const long quantity = std::atol(lines[i][kStockLineQty]);
                stock.UpdateStockForOrderLine(std::atol(lines[i][kStockLineProduct]), "", "", 1,
                                              kOrderStockChannel, paid ? quantity : -quantity);
                moved = !stock.Failed();
            }
            return moved;
        }
        if (paid)
            return TakePaidLines(order, stock);
        // An unpaid order holds nothing where stock follows payment.
        return MoveRecord(order, false, true, true, stock);
    });
}

CString COrderStock::ChangeLine(long order, const CString& sku, const CString& title, long channel,
                                long change) {
    // Reset on each call, so Failed() speaks of the latest ChangeLine alone. A change of 0
    // therefore also clears an earlier failure.
    m_bFailed = false;
    CString outOfStock;
    if (change == 0)
        return outOfStock;
    CStockControl stock(m_db, false);
    if (!IsRecorded(m_db, order)) {
        // The product id is -1, so the line is identified by its SKU and title. Without a record
        // there is no limit on what comes back: the full change is passed on.
        outOfStock = stock.UpdateStockForOrderLine(-1, sku, title, 1, channel, change);
        m_bFailed = stock.Failed();
        return outOfStock;
    }
    std::vector<StockMove> moves;
    if (change > 0) {
        // Extra units go out in full, and the moves gathered on the way are added to the record,
        // so that a later delete returns them too.
        stock.Collect(&moves);
        outOfStock = stock.UpdateStockForOrderLine(-1, sku, title, 1, channel, change);
        m_bFailed = stock.Failed() || !Record(m_db, order, moves);
        return outOfStock;
    }
    // Fewer units: what the line would give back, product by product, up to what the order holds.
    stock.Collect(&moves, true);
    stock.UpdateStockForOrderLine(-1, sku, title, 1, channel, change);
    stock.Collect(nullptr);
    if (stock.Failed()) {
        m_bFailed = true;
        return outOfStock;
    }
    // Held units are summed per product over all its sub ids: 4 under one sub id and 1 under
    // another make 5. The sub ids of the new moves need not match the recorded ones.
    std::map<long, long> held;
    std::vector<CStringArray> rows;
    if (!m_db.QueryRowsBound(kRecordSql, {Whole(order), Whole(0)}, rows)) {
        m_bFailed = true;
        return outOfStock;
    }
    for (const CStringArray& row : rows)
        held[std::atol(row[0])] += std::atol(row[2]);
    std::vector<StockMove> given;
    for (const StockMove& move : moves) {
        long& left = held[move.productId];
        // Moves that give back are negative. With a move of -5 and 3 held, back is min(5, 3) = 3
        // and left falls to 0, so a further move of the same product gives back nothing. A product
        // the order does not hold starts at 0 and is skipped, as is one whose sum is negative.
        const long back = std::min(-move.amount, std::max(left, 0L));
        if (back <= 0)
            continue;
        left -= back;
        outOfStock = MergeProductList(outOfStock, stock.MoveRowStock(move.productId, move.subId, -back));
        if (stock.Failed()) {
            m_bFailed = true;
            return outOfStock;
        }
        // Stored as a negative row, which lowers the held sum, so a later delete does not return
        // these units a second time.
        given.push_back({move.productId, move.subId, -back});
    }
    m_bFailed = !Record(m_db, order, given);
    return outOfStock;
}
