#pragma once
// The stock an order stands for. While an order stands, its lines that are linked to a product hold
// their units out of stock (taken when it was imported, or when it was paid where stock follows
// payment); a refund order stands for its units given back. Deleting an order undoes that, and
// undeleting it does it again, so the stock figures keep following the orders.
#include <vector>

class CDBAccess;

class COrderStock {
public:
    enum State { kStanding, kGone };

    // stockFollowsPayment: "OtherOptionsUpdateStockOnPaid", under which an unpaid order holds no
    // stock (a refund still gave its units back).
    COrderStock(CDBAccess& database, bool stockFollowsPayment);

    // The stock of the orders' lines follows them into their new state. Inside the caller's
    // transaction when one is open, else one of its own: every line or none. False when a change
    // failed (reported already); the caller's transaction must then be rolled back.
    bool Follow(const std::vector<long>& orders, State now);

private:
    CDBAccess& m_db;
    bool m_bFollowsPayment;
};
