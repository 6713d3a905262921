#pragma once
// The batch start of the order-list window: what the hosting process asked for with the
// g_bBatch... values, run over the list as the start's filters filled it. The window supplies the
// steps; the sequence and its log lines are here.
#include "Platform/Afx/String.h"

#include <vector>

// What a batch start is to do; all off unless the hosting process sets them before the window
// starts (g_bBatchCommand is in WendleOrdersDlg.h).
extern bool g_bBatchExport;
extern bool g_bBatchExportOption;
extern bool g_bBatchEmail;
extern CString g_sBatchEmailTemplate;
extern bool g_bBatchPrintInvoices;
extern bool g_bBatchShip;
extern bool g_bBatchEmailWhenNoOrders;
extern bool g_bBatchExit;
extern bool g_bCompactAtStart;

class IOrderListBatchSteps {
public:
    virtual ~IOrderListBatchSteps() = default;
    // A line of the run log.
    virtual void Log(const CString& line) = 0;
    virtual void TickAllOrders() = 0;
    virtual long TickedCount() = 0;
    // The ticked orders with the current view, without a company-macro function.
    virtual void ExportTickedOrders(bool batch, bool batchExport, bool batchExportOption) = 0;
    virtual std::vector<CString> EmailTemplateNames() = 0;
    virtual void SetEmailTemplate(long index) = 0;
    virtual void EmailTickedOrders() = 0;
    virtual void PrintInvoices() = 0;
    virtual void ShipOrders() = 0;
    // Ends the window with the result.
    virtual void EndWindow(int result) = 0;
};

// Runs the batch start over the g_bBatch... values; it clears g_bBatchEmailWhenNoOrders and
// g_bBatchEmail when there are orders and the mail was only for none.
void RunOrderListBatchStart(IOrderListBatchSteps& steps);

// Why a batch start ends at once on a site it cannot reach: whether the site is there at all and,
// when it is not, which sites are (nobody is at the screen to pick one).
CString BatchSiteRefusal(const CString& site, bool localSites, const CStringArray& sites);
