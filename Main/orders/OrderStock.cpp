#include "Main/orders/OrderStock.h"

#include "Common/Database/DBAccess.h"
#include "Common/Database/WriteLockScope.h"
#include "Common/Settings/ErrorReport.h"
#include "Main/catalog/StockControl.h"

#include <cstdlib>

namespace {

const ErrorTitle kOrderStockTitle("Fennick Order Processing Error");

constexpr char kOrderStockLinesSql[] =
    "SELECT TOrderLine.nProductSeq, TOrderLine.nQty, TOrder.nOrderType, TOrder.nPaymentStatus "
    "FROM TOrderLine INNER JOIN TOrder ON TOrder.nOrderSeq = TOrderLine.nOrderSeq "
    "WHERE TOrderLine.nOrderSeq = ? AND TOrderLine.nProductSeq > 0 ORDER BY TOrderLine.nOrderLineSeq";

enum OrderStockColumn { kStockLineProduct, kStockLineQty, kStockLineOrderType, kStockLinePaymentStatus };

constexpr long kStockRefundOrderType = 1;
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
            if (!m_db.QueryRowsBound(kOrderStockLinesSql, {CRecordset::Cell(static_cast<long long>(order))},
                                     lines))
                return;
            for (const CStringArray& line : lines) {
                const bool refund = std::atol(line[kStockLineOrderType]) == kStockRefundOrderType;
                if (!refund && m_bFollowsPayment &&
                    std::atol(line[kStockLinePaymentStatus]) != kStockPaidStatus)
                    continue;
                const long quantity = std::atol(line[kStockLineQty]);
                // The amount taken from stock: a standing order takes its units, a refund gives
                // them back; going reverses either.
                const long taken = (refund ? -quantity : quantity) * (now == kStanding ? 1 : -1);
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
