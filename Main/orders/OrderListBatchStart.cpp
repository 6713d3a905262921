/*
 * Runs the order list's batch work: ticks the orders, counts the ticks, then exports, mails,
 * prints and ships in that fixed order, each step only when its flag is on. The flags are globals
 * that must be set before the run, and the run itself can switch the two mail flags off. A
 * separate function words the message for a site the batch cannot open.
 */
#include "Main/orders/OrderListBatchStart.h"

#include "Main/orders/WendleOrdersDlg.h"

bool g_bBatchExport = false;
bool g_bBatchExportOption = false;
bool g_bBatchEmail = false;
CString g_sBatchEmailTemplate;
bool g_bBatchPrintInvoices = false;
bool g_bBatchShip = false;
bool g_bBatchEmailWhenNoOrders = false;
bool g_bBatchExit = false;
bool g_bCompactAtStart = false;

void RunOrderListBatchStart(IOrderListBatchSteps& steps) {
    steps.Log("Selecting all orders from given filter");
    steps.TickAllOrders();
    const long ticked = steps.TickedCount();
    CString line;
    line.Format("%ld orders to process", ticked);
    steps.Log(line);
    // With 3 orders ticked both mail flags are cleared, while export, printing and shipping below
    // still run. The flags stay cleared after the return.
    if (ticked > 0 && g_bBatchEmailWhenNoOrders) {
        steps.Log("Email will not be sent as there are orders");
        g_bBatchEmailWhenNoOrders = false;
        g_bBatchEmail = false;
    }
    if (ticked == 0 && !g_bBatchEmailWhenNoOrders) {
        steps.Log("No orders found to process");
    } else {
        if (g_bBatchExport) {
            steps.Log("Exporting Orders");
            steps.ExportTickedOrders(g_bBatchCommand, g_bBatchExport, g_bBatchExportOption);
        }
        if (g_bBatchEmail) {
            // An empty name skips the choice, so the template already set stays in use.
            if (!g_sBatchEmailTemplate.IsEmpty()) {
                // The last template of that name wins; a name no template has leaves template 0.
                long chosen = 0;
                const std::vector<CString> names = steps.EmailTemplateNames();
                for (size_t i = 0; i < names.size(); ++i) {
                    if (names[i] == g_sBatchEmailTemplate)
                        chosen = static_cast<long>(i);
                }
                steps.SetEmailTemplate(chosen);
            }
            steps.Log("Sending Emails");
            steps.EmailTickedOrders();
        }
        if (g_bBatchPrintInvoices) {
            steps.Log("Printing Invoices");
            steps.PrintInvoices();
        }
        if (g_bBatchShip) {
            steps.Log("Shipping orders");
            steps.ShipOrders();
        }
    }
    // Outside the branches above, so the window also ends when there was nothing to process.
    if (g_bBatchExit) {
        steps.Log("Exiting");
        steps.EndWindow(0);
    }
}

CString BatchSiteRefusal(const CString& site, bool localSites, const CStringArray& sites) {
    bool listed = false;
    CString names;
    for (int i = 0; i < sites.GetSize(); ++i) {
        listed = listed || sites[i].CompareNoCase(site) == 0;
        names += (names.IsEmpty() ? "\"" : ", \"") + sites[i] + "\"";
    }
    CString text;
    // The known sites are named only for a local site that matches none of them, letter case
    // ignored.
    if (!localSites || listed)
        text.Format("The site \"%s\" can't be accessed.", site.GetString());
    else if (names.IsEmpty())
        text.Format("The site \"%s\" does not exist. There are no sites yet.", site.GetString());
    else
        text.Format("The site \"%s\" does not exist. The sites are: %s.", site.GetString(), names.GetString());
    return text;
}
