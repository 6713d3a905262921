/*
 * Recomputes columns of TOrder and TOrderLine that follow from an order's lines, and writes them
 * straight back to the database. The weight and product-link passes share one path: ReadOrderLines
 * fetches the rows as text, LookupProduct finds the product's value, and each line that needs it
 * is updated by its own statement. The count and paid totals are worked out inside SQL instead,
 * and the paid-total pass ends by running the item count. The P&P pass walks its own recordset and
 * writes through SetLinePnP. The database passes run their bodies under RunReported, with
 * SetErrorStep marking how far they got, so a return inside a body leaves only that body.
 */
#include "Common/Orders/OrderTotals.h"

#include "Common/Database/DBAccess.h"
#include "Common/Database/OrderColumns.h"
#include "Common/Database/OrderLineDetail.h"
#include "Common/Database/SqlDialect.h"
#include "Common/Database/SubstData.h"
#include "Common/Settings/ErrorReport.h"
#include "Platform/Afx/CRuntime.h"

#include <charconv>
#include <string_view>

namespace {

constexpr const char* kOrderTotalsTitle = "WendleHelper Error";

// Holds the join between the two tables as well as the choice of the order; without the first
// half, the order would be paired with lines of other orders.
CString OrderLinesFilter(long orderSeq) {
    CString filter;
    filter.Format("TOrderLine.nOrderSeq = TOrder.nOrderSeq AND TOrder.nOrderSeq = %ld", orderSeq);
    return filter;
}

// The lines of one order as CSubstData gives them (the same joins, so an order without both its
// customers has none), with only the columns the weight and the product links need, by a query
// kept prepared: these passes run for every order an import writes.
enum LineColumn { kLineSeq, kLineSKU, kLineTitle, kLineQty, kLineWeight, kLineProductSeq };

// The select list must stay in the order of LineColumn, because callers index the cells by it. The
// text is built once, at the first call, and the order number is bound, so the statement is the
// same for every order.
bool ReadOrderLines(CDBAccess& database, long orderSeq, std::vector<CStringArray>& rows) {
    static const CString sql =
        "SELECT TOrderLine.nOrderLineSeq, TOrderLine.sSKU, TOrderLine.sItemTitle, TOrderLine.nQty, "
        "TOrderLine.dWeight, TOrderLine.nProductSeq FROM " +
        CSubstData().GetDefaultSQL() +
        " WHERE TOrderLine.nOrderSeq = TOrder.nOrderSeq AND TOrder.nOrderSeq = ? ORDER BY "
        "TOrderLine.nOrderLineSeq";
    return database.QueryRowsBound(sql, {static_cast<long long>(orderSeq)}, rows);
}

// A product's column by the line's SKU, or by its title when it has none; SKUs and titles come
// from order files, so they go in as values.
bool LookupProduct(CDBAccess& database, const char* column, const CString& sku, const CString& title,
                   CString& value) {
    // The column name is formatted into the text, so it must be a fixed name from the code. A
    // weight sought by title needs both tables: the title is matched in TProductMinor and the
    // weight read from TProductMain.
    CString sql;
    if (!sku.IsEmpty())
        sql.Format("Select %s from TProductMain where sSKU = ?", column);
    else if (CString(column) == "dWeight")
        sql = "Select dWeight from TProductMinor, TProductMain where sTitle = ? AND TProductMinor.nID = "
              "TProductMain.nID";
    else
        sql.Format("Select %s from TProductMinor where sTitle = ?", column);
    // The title is used only when the SKU is empty; a SKU that matches no product is not tried
    // again by title.
    return database.QueryFirstBound(sql, {std::string((sku.IsEmpty() ? title : sku).GetString())}, value);
}

double QueryNumberText(CDBAccess& database, const CString& sql) {
    return AfxAtof(QueryValueText(database, sql));
}

// Both amounts are rounded to two decimals here, so a share of 1.6467 is stored as 1.65.
void SetLinePnP(CDBAccess& database, long orderLineSeq, double pnp, double pnpTax) {
    CString sql;
    sql.Format("UPDATE TOrderLine SET dPnP = %0.2f, dPnpTax = %0.2f WHERE nOrderLineSeq = %ld", pnp, pnpTax,
               orderLineSeq);
    database.Execute(sql);
}

} // namespace

bool IsDiscountLine(const CString& itemId) {
    return itemId == kDiscountItemId;
}

// The NULL test is needed because in SQL a NULL compared with <> is not true, which would drop
// lines without an item id from the goods.
CString GoodsLineCondition(const char* itemIdColumn) {
    CString condition;
    condition.Format("(%s IS NULL OR %s <> '%s')", itemIdColumn, itemIdColumn, kDiscountItemId);
    return condition;
}

void UpdateOrderItemCount(CDBAccess& database, long orderSeq) {
    RunReported(kOrderTotalsTitle, [&] {
        SetErrorStep(1);
        const long long order = orderSeq;
        // One statement, run for every imported order; a sum of 0 or below keeps the count.
        const CString goods = GoodsLineCondition("sItemID");
        // The sum is repeated in the WHERE clause to guard the update: without goods lines it is
        // NULL, NULL > 0 is not true, and no row changes. The order number is bound once for each
        // of the three placeholders.
        database.ExecuteBound("UPDATE TOrder SET nTotalItems = (SELECT sum(nQty) FROM TOrderLine WHERE "
                              "TOrderLine.nOrderSeq = ? AND " +
                                  goods +
                                  ") WHERE nOrderSeq = ? AND (SELECT sum(nQty) FROM "
                                  "TOrderLine WHERE TOrderLine.nOrderSeq = ? AND " +
                                  goods + ") > 0",
                              {order, order, order});
    });
}

void UpdateOrderTotalPaid(CDBAccess& database, long orderSeq) {
    RunReported(kOrderTotalsTitle, [&] {
        const std::vector<CRecordset::Cell> order{static_cast<long long>(orderSeq)};
        SetErrorStep(1);
        // One statement, run for every imported order. Status 1 (received) counts as paid here
        // beside 10; an order with a payment date but another status keeps what it had.
        database.ExecuteBound("UPDATE TOrder SET dTotalPaid = CASE "
                              "WHEN sPaymentDate <> '' AND (nPaymentStatus = 10 OR nPaymentStatus = 1) "
                              "THEN dGrandTotal WHEN sPaymentDate = '' OR IsNull(sPaymentDate) THEN 0.0 "
                              "ELSE dTotalPaid END, dOriginalGrandTotal = dGrandTotal WHERE [nOrderSeq] = ?",
                              order);
        SetErrorStep(4);
        UpdateOrderItemCount(database, orderSeq);
    });
}

double QueryDoubleValue(CDBAccess& database, const CString& sql) {
    double value = 0;
    RunReported(kOrderTotalsTitle, [&] {
        SetErrorStep(1);
        CRecordset rs(&database.GetDatabase());
        rs.Open(CRecordset::forwardOnly, sql, CRecordset::readOnly);
        // Only a double field counts: a number kept as text, or a whole number, gives 0.
        const SQLSMALLINT type = rs.GetFieldSQLType(0);
        if (!rs.IsEOF() && (type == SQL_DOUBLE || type == SQL_FLOAT)) {
            CString text;
            rs.GetFieldValue(short(0), text);
            value = AfxAtof(text);
        }
        rs.Close();
    });
    return value;
}

// The sum is kept unrounded and only the stored values are rounded: three lines of 0.333 are each
// stored as 0.33, the order as 1.00, and 0.999 is returned.
double RecalculateOrderWeight(CDBAccess& database, long orderSeq, bool force) {
    double total = 0;
    RunReported(kOrderTotalsTitle, [&] {
        SetErrorStep(1);
        const long long order = orderSeq;
        CString stored;
        double weight = 0;
        if (database.QueryFirstBound("Select dWeight from TOrder where nOrderSeq = ?", {order}, stored))
            weight = AfxAtof(stored);
        if (weight != 0 && !force) {
            total = weight;
            return;
        }
        SetErrorStep(2);
        std::vector<CStringArray> lines;
        ReadOrderLines(database, orderSeq, lines);
        for (const CStringArray& line : lines) {
            SetErrorStep(3);
            double lineWeight = AfxAtof(line[kLineWeight]);
            if (lineWeight == 0 || force) {
                CString unit;
                LookupProduct(database, "dWeight", line[kLineSKU], line[kLineTitle], unit);
                // A unit weight of 0.35 and a quantity of 3 give 1.05. A result of 0 is written
                // only with force, where it replaces the line's old weight.
                lineWeight = AfxAtof(unit) * AfxAtol(line[kLineQty]);
                if (lineWeight != 0 || force)
                    database.ExecuteBound(
                        "Update TOrderLine SET dWeight = ? WHERE nOrderLineSeq = ?",
                        {RoundTo2Decimals(lineWeight), static_cast<long long>(AfxAtol(line[kLineSeq]))});
            }
            total += lineWeight;
        }
        SetErrorStep(4);
        if (force || total != 0)
            database.ExecuteBound("Update TOrder SET dWeight = ? WHERE nOrderSeq = ?",
                                  {RoundTo2Decimals(total), order});
    });
    return total;
}

CString LinkOrderLinesToProducts(CDBAccess& database, long orderSeq, bool force) {
    CString list;
    RunReported(kOrderTotalsTitle, [&] {
        SetErrorStep(1);
        std::vector<CStringArray> lines;
        ReadOrderLines(database, orderSeq, lines);
        for (const CStringArray& line : lines) {
            SetErrorStep(2);
            long id = AfxAtol(line[kLineProductSeq]);
            // An id of -1 from an earlier pass counts as not linked, so a product added since then
            // is found on the next run.
            if (id < 1 || force) {
                CString found;
                id = LookupProduct(database, "nID", line[kLineSKU], line[kLineTitle], found) &&
                             !found.IsEmpty()
                         ? AfxAtol(found)
                         : -1;
                if (id != 0 || force)
                    database.ExecuteBound(
                        "Update TOrderLine SET nProductSeq = ? WHERE nOrderLineSeq = ?",
                        {static_cast<long long>(id), static_cast<long long>(AfxAtol(line[kLineSeq]))});
            }
            // Lines that kept their link are listed too: a line linked to 12 followed by one
            // without a product gives ",12,-1".
            CString entry;
            entry.Format(",%ld", id);
            list += entry;
        }
    });
    return list;
}

void DistributeOrderPnP(CDBAccess& database, long orderSeq, double orderPnP, double orderPnPTax) {
    RunReported(kOrderTotalsTitle, [&] {
        SetErrorStep(1);
        CString sql;
        sql.Format("select sum([TOrderLine].[dPnP]) from [TOrderLine] where nOrderSeq = %ld", orderSeq);
        double sumPnP = QueryNumberText(database, sql);
        sql.Format("select sum([TOrderLine].[dPnPTax]) from [TOrderLine] where nOrderSeq = %ld", orderSeq);
        double sumTax = QueryNumberText(database, sql);
        sql.Format("select count(*) from [TOrderLine] where nOrderSeq = %ld", orderSeq);
        long count = database.QueryLong(sql);
        // Past this point the two amounts differ, so when the lines hold nothing the order has a
        // nonzero P&P to share.
        if (orderPnP == sumPnP)
            return;

        SetErrorStep(2);
        COrderLineDetail lines(&database.GetDatabase());
        lines.m_strFilter = OrderLinesFilter(orderSeq);
        lines.m_strSort = "TOrderLine.nOrderLineSeq";
        lines.Open();
        double totalPnP = 0, totalTax = 0;
        double pnp = 0, tax = 0;
        long lastLine = 0;
        bool hasLines = false;
        while (!lines.IsEOF()) {
            SetErrorStep(3);
            // Equal shares: 10.00 over three lines gives 3.33 each, 9.99 in all. Dividing by the
            // count happens only inside the loop, so an order without lines never gets here.
            if (sumPnP == 0) {
                pnp = RoundTo2Decimals(orderPnP / count);
                tax = RoundTo2Decimals(orderPnPTax / count);
            } else {
                // The share is rounded before it is multiplied.
                pnp = RoundTo2Decimals(lines.m_dPnP / sumPnP) * orderPnP;
                // When the lines hold P&P but no tax, each share is 0, which avoids dividing by
                // zero; the step after the loop then puts the whole tax on the last line.
                tax = sumTax == 0 ? 0 : RoundTo2Decimals(lines.m_dPnPTax / sumTax) * orderPnPTax;
            }
            totalPnP += pnp;
            totalTax += tax;
            if (pnp != lines.m_dPnP || tax != lines.m_dPnPTax)
                SetLinePnP(database, lines.m_nOrderLineSeq, pnp, tax);
            lastLine = lines.m_nOrderLineSeq;
            hasLines = true;
            lines.MoveNext();
        }
        lines.Close();

        SetErrorStep(4);
        // After the loop, pnp and tax still hold the last line's shares, and the difference is
        // added to them. Three lines of 1.00 sharing 10.00 get 0.33 * 10 = 3.30 each, 9.90 in all,
        // so the last becomes 3.40. The sort makes this the line with the highest nOrderLineSeq.
        if (hasLines && (totalPnP != orderPnP || totalTax != orderPnPTax)) {
            pnp = orderPnP - totalPnP + pnp;
            tax = orderPnPTax - totalTax + tax;
            SetLinePnP(database, lastLine, pnp, tax);
        }
    });
}

namespace {

// The "%.2f" text of the value: to_chars writes it exactly as printf does, without the format
// parsing that made formatting a large share of an import's own time. Room for any double.
struct TwoDecimals {
    explicit TwoDecimals(double value)
        : end(std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2).ptr) {}
    // The largest double has 309 digits before the point; with a sign, the point and two decimals
    // that makes 313 characters.
    char text[400];
    // One past the last character written. The text has no terminating zero, so readers must stop
    // here.
    char* end;
};

} // namespace

// Rounding follows the exact binary value: 2.675 is held as slightly less than that and gives
// 2.67. Neither conversion depends on the locale, so the decimal point reads back as written.
double RoundTo2Decimals(double value) {
    // The value its "%.2f" text reads back as.
    const TwoDecimals written(value);
    double rounded = 0;
    std::from_chars(written.text, written.end, rounded);
    return rounded;
}

CString TwoDecimalText(double value) {
    const TwoDecimals written(value);
    return CString(std::string_view(written.text, static_cast<size_t>(written.end - written.text)));
}
