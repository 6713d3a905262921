#pragma once
// The stock an order stands for. While an order stands, its lines that are linked to a product hold
// their units out of stock (taken when it was imported, or when it was paid where stock follows
// payment). Deleting an order undoes that, and undeleting it does it again, so the stock figures
// keep following the orders. A refund order gives money back, not goods: its line names the
// refunded order's product for the documents, and it holds no stock.
#include <vector>

class CDBAccess;

// The order type of refund orders (TOrder.nOrderType).
inline constexpr long kRefundOrderType = 1;

class COrderStock {
public:
    enum State { kStanding, kGone };

    // stockFollowsPayment: "OtherOptionsUpdateStockOnPaid", under which an unpaid order holds no
    // stock.
    COrderStock(CDBAccess& database, bool stockFollowsPayment);

    // The stock of the orders' lines follows them into their new state. Inside the caller's
    // transaction when one is open, else one of its own: every line or none. False when a change
    // failed (reported already); the caller's transaction must then be rolled back.
    bool Follow(const std::vector<long>& orders, State now);

private:
    CDBAccess& m_db;
    bool m_bFollowsPayment;
};
