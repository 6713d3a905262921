#include "Main/orders/OrderStock.h"

#include "Common/Database/DBAccess.h"
#include "Common/Database/WriteLockScope.h"
#include "Common/Settings/ErrorReport.h"
#include "Main/catalog/StockControl.h"

#include <cstdlib>

namespace {

const ErrorTitle kOrderStockTitle("Fennick Order Processing Error");

// A refund's line names a product but holds no stock.
constexpr char kOrderStockLinesSql[] =
    "SELECT TOrderLine.nProductSeq, TOrderLine.nQty, TOrder.nPaymentStatus "
    "FROM TOrderLine INNER JOIN TOrder ON TOrder.nOrderSeq = TOrderLine.nOrderSeq "
    "WHERE TOrderLine.nOrderSeq = ? AND TOrderLine.nProductSeq > 0 AND "
    "(TOrder.nOrderType IS NULL OR TOrder.nOrderType <> ?) ORDER BY TOrderLine.nOrderLineSeq";

enum OrderStockColumn { kStockLineProduct, kStockLineQty, kStockLinePaymentStatus };

constexpr long kStockPaidStatus = 10;
// The order type whose selling platform an order's stock comes from, as for payments.
constexpr long kOrderStockChannel = 4;

} // namespace

COrderStock::COrderStock(CDBAccess& database, bool stockFollowsPayment)
    : m_db(database), m_bFollowsPayment(stockFollowsPayment) {}

bool COrderStock::Follow(const std::vector<long>& orders, State now) {
    if (orders.empty())
        return true;
    bool kept = false;
    RunReported(kOrderStockTitle, [&] {
        SetErrorStep(-1);
        CWriteLockScope lock(m_db.GetDatabase());
        CStockControl stock(m_db, false);
        for (long order : orders) {
            std::vector<CStringArray> lines;
            if (!m_db.QueryRowsBound(kOrderStockLinesSql,
                                     {CRecordset::Cell(static_cast<long long>(order)),
                                      CRecordset::Cell(static_cast<long long>(kRefundOrderType))},
                                     lines))
                return;
            for (const CStringArray& line : lines) {
                if (m_bFollowsPayment && std::atol(line[kStockLinePaymentStatus]) != kStockPaidStatus)
                    continue;
                // A standing order takes its units from stock; going gives them back.
                const long taken = std::atol(line[kStockLineQty]) * (now == kStanding ? 1 : -1);
                stock.UpdateStockForOrderLine(std::atol(line[kStockLineProduct]), "", "", 1,
                                              kOrderStockChannel, taken);
                if (stock.Failed())
                    return;
            }
        }
        kept = lock.Commit();
    });
    return kept;
}
