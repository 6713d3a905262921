#pragma once
// Deleting and undeleting the ticked orders of the order list. An order is not removed at once:
// nState 1 marks it deleted (the list can still show it, and undeleting sets 0 again); the purge
// then removes every order so marked, with the rows of the other tables that belong to it.
#include "Platform/Afx/String.h"

#include <vector>

class CDBAccess;
class COrderStock;

class COrderListDelete {
public:
    // The hint of the windows that delete orders or products. Nothing purges on its own command:
    // the delete purges when the options page says so.
    static constexpr const char* kPurgeHint =
        "If you delete orders or products they stay in the database, marked deleted, until they are "
        "purged.\nTo purge them, tick \"Purge orders automatically\" or \"Purge products automatically\" "
        "on the Other page of Options (Tools menu): each delete then also purges everything deleted before.";

    // The order numbers of a comma-separated list as the list's selection gives it; items that are
    // not whole numbers are left out.
    static std::vector<long> ParseOrderIds(const CString& orderIds);

    // Marks `orders` deleted (or live again when `deleted` is false) and, when `purge` is set and
    // orders were deleted, removes every deleted order of the database with its lines, custom
    // values and waiting order steps; all in one transaction. With `stock`, the stock follows the
    // orders whose state this changes (an order already in that state moves none); the purge
    // moves none and forgets what the removed orders held: a delete gave back what it was to give
    // back. False, after the failure was reported, when a statement or a stock change failed: then
    // nothing has changed. False also, with nothing reported, when the connection is already inside
    // a transaction.
    static bool SetDeleted(CDBAccess& database, const std::vector<long>& orders, bool deleted, bool purge,
                           COrderStock* stock = nullptr);

    // Removes orders a move copied to another site at once, with their lines, custom values and
    // waiting order steps, in one transaction and moving no stock: the goods they took stay taken,
    // and a marked order's stock record stays here for its return (see COrderStock). False, after
    // the failure was reported, when a statement failed: then nothing has changed.
    static bool RemoveOrders(CDBAccess& database, const std::vector<long>& orders);
};
