/*
 * Connects the order-list window's import command to the import window. Each run builds a
 * controller from the request, shows the window on it and copies the controller's results into the
 * outcome, whichever way the window was closed.
 */
#include "Main/Ui/import/OrderImportWindowInstall.h"

#include "Main/Ui/import/ImportOrdersWnd.h"
#include "Main/Ui/orderlist/OrderImportWindow.h"
#include "Main/import/ImportOrdersDlg.h"

namespace {

class CImportOrdersWindowOpener : public COrderImportWindow {
public:
    OrderImportOutcome Run(const OrderImportRequest& request, CWnd* parent) override {
        CImportOrdersDlg controller(request.updateStockOnPaid, request.orders, request.site,
                                    request.productImportAllowed, request.centralisedIds, request.dataFolder);
        OrderImportOutcome outcome;
        {
            // The window works on the controller, so it is declared later and destroyed first. The
            // block ends it before the results below are read.
            CImportOrdersWnd window(controller, parent);
            outcome.ok = window.DoModal() == IDOK;
        }
        outcome.centralisedIds = controller.m_bCentralisedIdsFlag;
        outcome.closedAfterImport = controller.m_bClosed;
        outcome.importedOrderIds = controller.m_sImportedOrderIds;
        outcome.processSelect = controller.m_bProcessSelect;
        outcome.formatAddresses = controller.m_bProcessFormatAddress;
        outcome.markPaid = controller.m_bProcessPaid;
        outcome.colour = controller.m_nProcessColour;
        outcome.ship = controller.m_bProcessShip;
        outcome.unship = controller.m_bProcessUnship;
        outcome.pickingList = controller.m_bProcessPickingList;
        outcome.packingLists = controller.m_bProcessPackingList;
        outcome.invoices = controller.m_bProcessInvoice;
        return outcome;
    }
};

} // namespace

void InstallOrderImportWindow() {
    // Static because SetOrderImportWindow gets a pointer, which has to stay valid after this
    // function returns.
    static CImportOrdersWindowOpener opener;
    SetOrderImportWindow(&opener);
}
