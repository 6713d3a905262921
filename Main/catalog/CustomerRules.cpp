/*
 * Guards changes to TCustomer with queries run beforehand: removal only sets nState, after a
 * search of the orders, while a buyer ID is looked up among rows of every state. Reading goes
 * through Rows and state changes through SetState. A failed query is kept apart from one that
 * finds nothing, because an empty result is what permits the change.
 */
#include "Main/catalog/CustomerRules.h"

#include "Common/Database/DBAccess.h"

#include <vector>

namespace {

// The rows whose first field answers the query; false when it failed.
bool Rows(CDBAccess& database, const CString& sql, const std::vector<CRecordset::Cell>& values,
          std::vector<CStringArray>& rows) {
    rows.clear();
    return database.QueryRowsBound(sql, values, rows);
}

bool SetState(CDBAccess& database, long id, long state) {
    return database.ExecuteBound("Update TCustomer SET nState = ? WHERE ID = ?",
                                 {static_cast<long long>(state), static_cast<long long>(id)});
}

} // namespace

CustomerRemoval RemoveCustomer(CDBAccess& database, long id) {
    // Each order's invoice and delivery customer on its own: an order whose other customer is
    // missing still holds this one.
    std::vector<CStringArray> rows;
    // Orders refer to a customer by nCustSeq, not by ID, so the subqueries translate; the id is
    // bound twice, once for each placeholder.
    if (!Rows(
            database,
            "SELECT TOrder.nOrderSeq FROM TOrder WHERE TOrder.nInvoiceSeq IN (SELECT nCustSeq FROM "
            "TCustomer WHERE ID = ?) OR TOrder.nDeliverySeq IN (SELECT nCustSeq FROM TCustomer WHERE ID = ?)",
            {static_cast<long long>(id), static_cast<long long>(id)}, rows))
        return CustomerRemoval::Failed;
    if (!rows.empty())
        return CustomerRemoval::Referenced;
    // State 1 marks the row deleted; the row itself stays, so ReinstateCustomer can set it back to
    // 0.
    return SetState(database, id, 1) ? CustomerRemoval::Removed : CustomerRemoval::Failed;
}

bool ReinstateCustomer(CDBAccess& database, long id) {
    return SetState(database, id, 0);
}

CString CustomerBuyerId(CDBAccess& database, long id) {
    std::vector<CStringArray> rows;
    // The tests run left to right, so front() is reached only when there is a row.
    if (!Rows(database, "SELECT sBuyerID from TCustomer where ID = ?", {static_cast<long long>(id)}, rows) ||
        rows.empty() || rows.front().GetSize() == 0)
        return CString();
    return rows.front()[0];
}

BuyerIdUse CheckBuyerId(CDBAccess& database, const CString& buyerId) {
    std::vector<CStringArray> rows;
    if (!Rows(database, "select [nCustSeq], [nState] from [TCustomer] where sBuyerID = ?", {buyerId.str()},
              rows))
        return BuyerIdUse::Failed;
    if (rows.empty())
        return BuyerIdUse::Free;
    const CStringArray& first = rows.front();
    return first.GetSize() > 1 && first[1] == "0" ? BuyerIdUse::Live : BuyerIdUse::Deleted;
}
