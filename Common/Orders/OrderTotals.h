#pragma once
// Derived columns of one order, kept right after its lines were written or changed: the item
// count, the paid totals, line and order weights, the lines' product links and the spread of the
// order's postage and packing over its lines. Failures are reported and the function goes on with
// what it has reached.
#include "Platform/Afx/String.h"

class CDBAccess;

// The discount line an import writes ("DSCNT") is money, not goods: it stays in every money total
// but is never packed, picked, bought or counted as an item.
inline constexpr const char* kDiscountItemId = "DSCNT";
bool IsDiscountLine(const CString& itemId);
// The SQL condition that a line is goods, over the line's item id column (as "[TOrderLine].[sItemID]").
CString GoodsLineCondition(const char* itemIdColumn);

// nTotalItems becomes the sum of the goods lines' quantities, unless that sum is 0 or there are no
// such lines.
void UpdateOrderItemCount(CDBAccess& database, long orderSeq);
// dTotalPaid (the grand total for an order with a payment date and status 10 or 1, 0 without a
// payment date, else unchanged), dOriginalGrandTotal and the item count.
void UpdateOrderTotalPaid(CDBAccess& database, long orderSeq);
// Line weights from the products (by SKU, or by title for a line without one) times the quantity,
// and their sum as the order's weight. Without force an order that has a weight keeps it, and only
// lines without a weight are looked up. Returns the order's weight.
double RecalculateOrderWeight(CDBAccess& database, long orderSeq, bool force);
// The first field of the first row as a number; 0 for no row, NULL, or a failed query.
double QueryDoubleValue(CDBAccess& database, const CString& sql);
// Links each line to its product (by SKU, or by title), -1 when none is found; without force a
// line already linked stays. Returns ",<id>" for every line in line order.
CString LinkOrderLinesToProducts(CDBAccess& database, long orderSeq, bool force);
// Shares the order's P&P and P&P tax out over its lines, in proportion to what the lines hold, or
// equally when they hold none; the last line takes what rounding leaves over. Nothing changes when
// the lines' P&P already adds up to the order's.
void DistributeOrderPnP(CDBAccess& database, long orderSeq, double orderPnP, double orderPnPTax);
// The value written with two decimals and read back.
double RoundTo2Decimals(double value);
// The value with two decimals, exactly as "%.2f" writes it.
CString TwoDecimalText(double value);
