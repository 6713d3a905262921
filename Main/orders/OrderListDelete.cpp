/*
 * Marks orders deleted or live, purges the marked ones, and removes moved orders outright. Both
 * database operations open a write transaction, run prepared statements in a fixed order and
 * commit, so a failure part way undoes the earlier statements. Throughout, `step` holds the SQL
 * being run, because the error report quotes it. Stock is adjusted only when marking, and only if
 * the caller passes a stock object.
 */
#include "Main/orders/OrderListDelete.h"

#include "Common/Database/DBAccess.h"
#include "Main/orders/OrderStock.h"
#include "Platform/Db/DBException.h"
#include "Platform/Db/PreparedStatement.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The tables whose rows belong to one order, emptied of the deleted orders' rows before the orders.
constexpr const char* kPurgeStatements[] = {
    "DELETE FROM TOrderLine WHERE nOrderSeq IN (SELECT nOrderSeq FROM TOrder WHERE nState = 1)",
    "DELETE FROM TCustomValues WHERE nOrderSeq IN (SELECT nOrderSeq FROM TOrder WHERE nState = 1)",
    "DELETE FROM TOrderStepsWaiting WHERE nOrderSeq IN (SELECT nOrderSeq FROM TOrder WHERE nState = 1)",
    "DELETE FROM TMovedOrders WHERE nOrderSeq IN (SELECT nOrderSeq FROM TOrder WHERE nState = 1)",
    "DELETE FROM TOrderStock WHERE nOrderSeq IN (SELECT nOrderSeq FROM TOrder WHERE nState = 1)",
    "DELETE FROM TOrder WHERE nState = 1",
};

// The same rows for orders moved to another site; the stock record of a marked order stays here.
constexpr const char* kRemoveStatements[] = {
    "DELETE FROM TOrderLine WHERE nOrderSeq = ?",
    "DELETE FROM TCustomValues WHERE nOrderSeq = ?",
    "DELETE FROM TOrderStepsWaiting WHERE nOrderSeq = ?",
    "DELETE FROM TMovedOrders WHERE nOrderSeq = ?",
    COrderStock::kLeaveRecordSql,
    "DELETE FROM TOrderStock WHERE nOrderSeq = ?",
    "DELETE FROM TOrder WHERE nOrderSeq = ?",
};

// BEGIN itself may have thrown, so a transaction is rolled back only if one is pending. A failing
// rollback is swallowed so that the first error still gets reported.
void RollBackAndReport(CDBAccess& database, const CString& step, const CDBException& e) {
    CDatabase& connection = database.GetDatabase();
    try {
        if (connection.IsTransactionPending())
            connection.Rollback();
    } catch (const CDBException&) {
        // The failure that matters is the statement's, reported below.
    }
    CString context;
    context.Format("Unable to run the SQL <%s>", step.GetString());
    database.ReportDbError(context, e);
}

} // namespace

// Cuts the text at commas and keeps an item only if the whole of it parses: "12, x7,,15" gives 12
// and 15. Repeated numbers are kept.
std::vector<long> COrderListDelete::ParseOrderIds(const CString& orderIds) {
    std::vector<long> orders;
    int start = 0;
    while (start < orderIds.GetLength()) {
        int comma = orderIds.Find(',', start);
        // The last item has no comma after it; using the length as its end also finishes the loop.
        if (comma < 0)
            comma = orderIds.GetLength();
        CString item = orderIds.Mid(start, comma - start);
        item.Trim();
        char* end = nullptr;
        const long id = std::strtol(item.GetString(), &end, 10);
        if (!item.IsEmpty() && end && *end == '\0')
            orders.push_back(id);
        start = comma + 1;
    }
    return orders;
}

bool COrderListDelete::SetDeleted(CDBAccess& database, const std::vector<long>& orders, bool deleted,
                                  bool purge, COrderStock* stock) {
    // An empty selection still goes on when purging, because orders marked by earlier deletes may
    // be waiting for removal.
    if (orders.empty() && !(deleted && purge))
        return true;
    CDatabase& connection = database.GetDatabase();
    CString step = "BEGIN";
    try {
        if (!connection.BeginWriteTrans())
            return false;
        // Read under the write lock: only the orders this call moves into the new state move stock,
        // each once however often the selection names it.
        std::vector<long> changing;
        // This must come before the UPDATE, after which every selected order would already show
        // the new state and none would count as changing.
        if (stock) {
            step = "SELECT nState FROM TOrder WHERE nOrderSeq = ?";
            CPreparedStatement current(&connection, step);
            for (long order : orders) {
                CString state;
                // A number with no order row moves no stock.
                if (!current.QueryFirst({CRecordset::Cell(static_cast<long long>(order))}, state))
                    continue;
                const bool wasDeleted = std::atol(state.GetString()) == 1;
                if (wasDeleted != deleted &&
                    std::find(changing.begin(), changing.end(), order) == changing.end())
                    changing.push_back(order);
            }
        }
        step = "UPDATE TOrder SET nState = ? WHERE nOrderSeq = ?";
        {
            // The braces end the prepared statement's life before the stock change and the commit.
            CPreparedStatement mark(&connection, step);
            const CRecordset::Cell state(static_cast<long long>(deleted ? 1 : 0));
            for (long order : orders)
                mark.Execute({state, CRecordset::Cell(static_cast<long long>(order))});
        }
        if (stock && !stock->Follow(changing, deleted ? COrderStock::kGone : COrderStock::kStanding)) {
            // The stock change reported its own failure.
            connection.Rollback();
            return false;
        }
        if (deleted && purge) {
            // TOrder has to come last, since the other statements find their rows through its
            // nState = 1. The purge covers all marked orders in the database, not just `orders`.
            for (const char* sql : kPurgeStatements) {
                step = sql;
                CPreparedStatement remove(&connection, step);
                remove.Execute({});
            }
        }
        // Inside the try, so a failing commit is rolled back and reported too, with `step` still
        // naming the last statement set.
        connection.CommitTrans();
    } catch (const CDBException& e) {
        RollBackAndReport(database, step, e);
        return false;
    }
    return true;
}

// Works on the given numbers whatever their nState, unlike the purge.
bool COrderListDelete::RemoveOrders(CDBAccess& database, const std::vector<long>& orders) {
    if (orders.empty())
        return true;
    CDatabase& connection = database.GetDatabase();
    CString step = "BEGIN";
    try {
        if (!connection.BeginWriteTrans())
            return false;
        // Each statement runs for all orders before the next one starts, and each gets the order
        // number as its single parameter, so an entry added to the list must take exactly one. The
        // stock record statement has to stay ahead of the deletes from TOrderStock and TOrder.
        for (const char* sql : kRemoveStatements) {
            step = sql;
            CPreparedStatement remove(&connection, step);
            for (long order : orders)
                remove.Execute({CRecordset::Cell(static_cast<long long>(order))});
        }
        connection.CommitTrans();
    } catch (const CDBException& e) {
        RollBackAndReport(database, step, e);
        return false;
    }
    return true;
}
