// The order-list window's import command: the import controller's window over the current site,
// then the order steps its import type asks for, run on the imported orders ticked in the list.
#include "Main/Ui/mail/WendleOrdersWnd.h"

#include "Common/Settings/ErrorReport.h"
#include "Common/Ui/MessageProcessing.h"
#include "Main/Ui/mail/MailDialogIds.h"
#include "Main/Ui/mail/OrderImportWindow.h"
#include "Main/orders/WendleOrdersDlg.h"
#include "Platform/Win/MessageBox.h"

#include <QMetaObject>
#include <QToolBar>
#include <QWidget>

#include <set>

namespace {

constexpr char kOrderImportTitle[] = "Fennick Order Processing Error";
// The feature bit of the product import, which the import window offers with it.
constexpr long kProductImportFeature = 0x2;

std::set<long> OrderKeysOf(const CString& ids) {
    std::set<long> keys;
    int start = 0;
    while (start < ids.GetLength()) {
        int comma = ids.Find(',', start);
        if (comma < 0)
            comma = ids.GetLength();
        const CString key = ids.Mid(start, comma - start).Trim();
        if (!key.IsEmpty())
            keys.insert(atol(key));
        start = comma + 1;
    }
    return keys;
}

// Ticks the rows of these orders, leaving the others as they are; the last row ticked, -1 for none.
int TickOrderRows(CWendleOrdersWnd& window, const std::set<long>& orders) {
    int last = -1;
    for (int row = 0; row < window.GetRowCount(); ++row) {
        const CListRowData* data = window.GetRowData(row);
        if (data && orders.count(data->m_nOrderSeq) != 0) {
            window.SetRowTicked(row, true);
            last = row;
        }
    }
    return last;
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
        request.productImportAllowed = (m_orders.GetFeatures().nFeaturesAvailable & kProductImportFeature) != 0;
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
        // The rows of the new orders are needed now, not once this command has returned.
        CNotify refill;
        refill.id = ID_ORDERS_REFILL_LIST;
        refill.code = BN_CLICKED;
        Notify(refill);
        m_orders.SetIgnoreListNotify(true);
        const std::set<long> imported = OrderKeysOf(outcome.importedOrderIds);
        const int last = TickOrderRows(*this, imported);
        m_orders.SetIgnoreListNotify(false);
        m_orders.UpdateActionButtons();
        SetOrderCountText("");

        if (last >= 0) {
            m_OrderList.EnsureVisible(last, FALSE);
            if (outcome.formatAddresses)
                m_orders.FormatAddresses();
            if (outcome.markPaid) {
                SetControlText(IDC_ORDERS_PAID, "&Mark as Paid");
                m_orders.MarkOrdersPaid();
            }
            if (outcome.colour != -1)
                m_orders.SetOrdersColour(outcome.colour);
            if (outcome.ship || outcome.unship) {
                SetControlText(IDC_ORDERS_SHIP, outcome.ship ? "&Ship Orders" : "Unshi&p Orders");
                m_orders.ShipOrders();
            }
            if (outcome.pickingList)
                m_orders.PrintPickingList();
            if (outcome.packingLists)
                m_orders.PrintPackingLists();
            if (outcome.invoices)
                m_orders.PrintInvoices();
        }
        ShowAssistantMessage("In addition to the filtered orders all the imported orders have been selected");

        // Each step's refill of the list comes after this command and clears the ticks: the
        // imported orders are ticked again once those refills have run.
        if (QWidget* widget = GetWidget())
            QMetaObject::invokeMethod(
                widget,
                [this, imported] {
                    m_orders.SetIgnoreListNotify(true);
                    const int row = TickOrderRows(*this, imported);
                    m_orders.SetIgnoreListNotify(false);
                    if (row >= 0)
                        m_OrderList.EnsureVisible(row, FALSE);
                    m_orders.UpdateActionButtons();
                    SetOrderCountText("");
                },
                Qt::QueuedConnection);
    });
}
