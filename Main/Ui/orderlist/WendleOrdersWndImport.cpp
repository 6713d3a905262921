// The order-list window's import command: the import controller's window over the current site,
// then the order steps its import type asks for, run on the imported orders ticked in the list.
#include "Main/Ui/orderlist/WendleOrdersWnd.h"

#include "Common/Settings/ErrorReport.h"
#include "Common/Ui/MessageProcessing.h"
#include "Main/Ui/orderlist/OrderImportWindow.h"
#include "Main/Ui/orderlist/OrderListDialogIds.h"
#include "Main/orders/OrderListDelete.h"
#include "Main/orders/WendleOrdersDlg.h"
#include "Platform/Win/MessageBox.h"

#include <QCoreApplication>
#include <QEvent>
#include <QToolBar>
#include <QWidget>

#include <functional>
#include <set>
#include <vector>

namespace {

constexpr char kOrderImportTitle[] = "Fennick Order Processing Error";
// The feature bit of the product import, which the import window offers with it.
constexpr long kProductImportFeature = 0x2;

// The last ticked row, -1 for none.
int LastTickedRow(const CWendleOrdersWnd& window) {
    for (int row = window.GetRowCount() - 1; row >= 0; --row)
        if (window.IsRowTicked(row))
            return row;
    return -1;
}

} // namespace

void CWendleOrdersWnd::OnImportOrders() {
    RunReported(kOrderImportTitle, [&] {
        COrderImportWindow* importWindow = GetOrderImportWindow();
        if (!importWindow) {
            ShowMessage("Orders can not be imported in this program");
            return;
        }
        OrderImportRequest request;
        request.updateStockOnPaid = m_orders.GetOtherSettings().bUpdateStockOnPaid;
        request.orders = &m_orders;
        request.site = m_orders.SiteName();
        request.productImportAllowed =
            (m_orders.GetFeatures().nFeaturesAvailable & kProductImportFeature) != 0;
        request.centralisedIds = m_orders.GetOtherSettings().bCentralisedIDs;
        request.dataFolder = GetDataFolder(&m_orders, true);
        if (m_pToolBarWnd)
            m_pToolBarWnd->setFocus();
        const OrderImportOutcome outcome = importWindow->Run(request, this);

        if (outcome.ok) {
            COrderOtherSettings other = m_orders.GetOtherSettings();
            other.bCentralisedIDs = outcome.centralisedIds;
            m_orders.SetOtherSettings(other);
        }
        if (outcome.closedAfterImport)
            m_orders.UntickAllOrders();
        if (!outcome.closedAfterImport || outcome.importedOrderIds.IsEmpty() || !outcome.processSelect) {
            m_orders.RefreshOrderList(false, false, nullptr);
            return;
        }

        m_orders.SetIgnoreListNotify(true);
        m_orders.SetOrderIdsToProcess(outcome.importedOrderIds);
        m_orders.RefreshOrderList(false, false, nullptr);
        const std::vector<long> keys = COrderListDelete::ParseOrderIds(outcome.importedOrderIds);
        const std::set<long> imported(keys.begin(), keys.end());
        // The list's refills are posted; a step's hint would run one in its own event loop, clearing
        // the ticks and the button captions the step reads. So each refill runs here, before the
        // imported orders are ticked again.
        auto tickImported = [&] {
            if (QWidget* widget = GetWidget())
                QCoreApplication::sendPostedEvents(widget, QEvent::MetaCall);
            m_orders.SetIgnoreListNotify(true);
            TickOrders(imported);
            m_orders.SetIgnoreListNotify(false);
            return LastTickedRow(*this);
        };
        const int last = tickImported();
        m_orders.UpdateActionButtons();
        SetOrderCountText("");

        if (last >= 0) {
            m_OrderList.EnsureVisible(last, FALSE);
            auto step = [&](const std::function<void()>& action) {
                tickImported();
                action();
            };
            if (outcome.formatAddresses)
                step([&] { m_orders.FormatAddresses(); });
            if (outcome.markPaid)
                step([&] {
                    SetControlText(IDC_ORDERS_PAID, "&Mark as Paid");
                    m_orders.MarkOrdersPaid();
                });
            if (outcome.colour != -1)
                step([&] { m_orders.SetOrdersColourOfKey(outcome.colour); });
            if (outcome.ship || outcome.unship)
                step([&] {
                    SetControlText(IDC_ORDERS_SHIP, outcome.ship ? "&Ship Orders" : "Unshi&p Orders");
                    m_orders.ShipOrders();
                });
            if (outcome.pickingList)
                step([&] { m_orders.PrintPickingList(); });
            if (outcome.packingLists)
                step([&] { m_orders.PrintPackingLists(); });
            if (outcome.invoices)
                step([&] { m_orders.PrintInvoices(); });
            // The steps' changes shown, with the imported orders still ticked.
            if (const int row = tickImported(); row >= 0)
                m_OrderList.EnsureVisible(row, FALSE);
            m_orders.UpdateActionButtons();
            SetOrderCountText("");
        }
        ShowAssistantMessage("In addition to the filtered orders all the imported orders have been selected");
    });
}
