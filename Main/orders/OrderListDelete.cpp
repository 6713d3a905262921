#include "Main/orders/OrderListDelete.h"

#include "Common/Database/DBAccess.h"
#include "Platform/Db/DBException.h"
#include "Platform/Db/PreparedStatement.h"

#include <cstdlib>

namespace {

// The tables whose rows belong to one order, emptied of the deleted orders' rows before the orders.
constexpr const char* kPurgeStatements[] = {
    "DELETE FROM TOrderLine WHERE nOrderSeq IN (SELECT nOrderSeq FROM TOrder WHERE nState = 1)",
    "DELETE FROM TCustomValues WHERE nOrderSeq IN (SELECT nOrderSeq FROM TOrder WHERE nState = 1)",
    "DELETE FROM TOrderStepsWaiting WHERE nOrderSeq IN (SELECT nOrderSeq FROM TOrder WHERE nState = 1)",
    "DELETE FROM TOrder WHERE nState = 1",
};

} // namespace

std::vector<long> COrderListDelete::ParseOrderIds(const CString& orderIds) {
    std::vector<long> orders;
    int start = 0;
    while (start < orderIds.GetLength()) {
        int comma = orderIds.Find(',', start);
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
                                  bool purge) {
    if (orders.empty() && !(deleted && purge))
        return true;
    CDatabase& connection = database.GetDatabase();
    CString step = "BEGIN";
    try {
        if (!connection.BeginWriteTrans())
            return false;
        step = "UPDATE TOrder SET nState = ? WHERE nOrderSeq = ?";
        {
            CPreparedStatement mark(&connection, step);
            const CRecordset::Cell state(static_cast<long long>(deleted ? 1 : 0));
            for (long order : orders)
                mark.Execute({state, CRecordset::Cell(static_cast<long long>(order))});
        }
        if (deleted && purge) {
            for (const char* sql : kPurgeStatements) {
                step = sql;
                CPreparedStatement remove(&connection, step);
                remove.Execute({});
            }
        }
        connection.CommitTrans();
    } catch (const CDBException& e) {
        try {
            if (connection.IsTransactionPending())
                connection.Rollback();
        } catch (const CDBException&) {
            // The failure that matters is the statement's, reported below.
        }
        CString context;
        context.Format("Unable to run the SQL <%s>", step.GetString());
        database.ReportDbError(context, e);
        return false;
    }
    return true;
}
