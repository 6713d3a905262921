/*
 * Fills a one-column table with a run's order keys and builds the SQL that refers to it. The table
 * lives with its connection, so the statements that use it must run on the connection that stored
 * it, with the same sqlServer flag.
 */
#include "Common/Database/RunOrderList.h"

#include "Platform/Db/Database.h"
#include "Platform/Db/PreparedStatement.h"

#include <string>

CString RunOrderListTable(bool sqlServer) {
    return sqlServer ? "#RunOrderList" : "RunOrderList";
}

CString RunOrderListQuery(bool sqlServer) {
    return "SELECT [nOrderSeq] FROM [" + RunOrderListTable(sqlServer) + "]";
}

CString RunOrderListCondition(const CString& column, bool sqlServer) {
    return column + " in (" + RunOrderListQuery(sqlServer) + ")";
}

void StoreRunOrderList(CDatabase& connection, bool sqlServer, const CString& orderIds) {
    // The CREATE fails if the connection already has the table, and as it runs before the
    // transaction begins, a rollback removes the rows but not the table.
    const CString table = RunOrderListTable(sqlServer);
    // Numbers compare as numbers with the keys.
    connection.ExecuteSQL(sqlServer ? "CREATE TABLE [" + table + "] ([nOrderSeq] BIGINT)"
                                    : "CREATE TEMP TABLE [" + table + "] ([nOrderSeq] INTEGER)");
    const bool transaction = connection.BeginTrans() != FALSE;
    try {
        CPreparedStatement insert(&connection, "INSERT INTO [" + table + "] ([nOrderSeq]) VALUES (?)");
        const std::string& ids = orderIds.str();
        // For "5,7" start goes 0, 2, 4 and stores 5 and 7; the <= makes an empty text, or the end
        // after a trailing comma, count as one empty item.
        for (size_t start = 0; start <= ids.size();) {
            size_t end = ids.find(',', start);
            if (end == std::string::npos)
                end = ids.size();
            insert.Execute({ids.substr(start, end - start)});
            start = end + 1;
        }
        if (transaction)
            connection.CommitTrans();
    } catch (...) {
        // A failed commit leaves the transaction open.
        if (transaction && connection.IsTransactionPending())
            connection.Rollback();
        throw;
    }
}
