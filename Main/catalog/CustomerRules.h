#pragma once
// The rules the customer and supplier windows apply to TCustomer: an entry that orders still
// point at stays, and a new entry needs a buyer ID that no row of any kind holds. Every value is
// bound, and a query that fails refuses rather than lets the change through.
#include "Platform/Afx/String.h"

class CDBAccess;

enum class CustomerRemoval {
    Removed,    // marked deleted
    Referenced, // an order, deleted ones included, names it as invoice or delivery customer
    Failed,     // the check or the change failed (reported); nothing changed
};

// Marks the entry with this ID (the TCustomer.ID column) deleted unless orders point at it.
CustomerRemoval RemoveCustomer(CDBAccess& database, long id);
// Marks it live again, whatever the orders.
bool ReinstateCustomer(CDBAccess& database, long id);
// Its sBuyerID; empty when it cannot be read.
CString CustomerBuyerId(CDBAccess& database, long id);

enum class BuyerIdUse {
    Free,
    Live,    // a row with nState 0 holds it
    Deleted, // only a row of another (or no) state holds it
    Failed,  // the check failed (reported)
};

// Whether any TCustomer row, customer or supplier, holds the buyer ID.
BuyerIdUse CheckBuyerId(CDBAccess& database, const CString& buyerId);
