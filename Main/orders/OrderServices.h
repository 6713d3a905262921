#pragma once
// Services that the orders object needs from libraries above it. Each library implements its
// interface and the program installs it at start; a step whose service is not installed logs
// "<step> is not available. Run Failed." and changes nothing.
#include "Platform/Afx/String.h"

#include <vector>

struct AddedOrderValues;
class CDBAccess;
class COrdersWindowSide;
class CViewField;
class CWendleOrdersDlg;

// The document engine's modes.
enum DocumentMode : int {
    kDocumentsPrint = 1,
    // Opened for viewing, not printed.
    kDocumentsOpen = 2,
    // The order that has the focus in the order list.
    kDocumentsFocusedOrder = 6,
    // One e-mail per order.
    kDocumentsEmail = 7,
    // Reports, row by row.
    kDocumentsPickingList = 8,
    kDocumentsSalesReport = 9,
    kDocumentsProfitReport = 10,
};

// Where a report mode's print settings ("PrintPreview", "ReportPrinter", ...) live under the order
// program's key: "\PickingList", "\Sales" or "\Profit".
const char* ReportSettingsSubkey(int mode);

// The document engine and its option pages.
class COrderDocumentService {
public:
    virtual ~COrderDocumentService() = default;
    // Runs the engine in one of its modes (DocumentMode). With an empty condition it asks the
    // window for its orders.
    virtual void ProcessDocuments(CWendleOrdersDlg& window, int mode, const CString& condition,
                                  const CString& orderIds, long focused) = 0;
    // The user text macros of the current order database; an empty table gets the defaults first.
    virtual void LoadMacros(CWendleOrdersDlg& window) = 0;
};

// Completing sales on the marketplace when orders are shipped.
class COrderMarketplaceService {
public:
    virtual ~COrderMarketplaceService() = default;
    // Leaves in orderIds only the orders that may be marked shipped (an order once per kept line);
    // false when a line failed.
    virtual bool MarkOrdersShipped(CWendleOrdersDlg& window, CDBAccess& database, CString& orderIds) = 0;
};

// The order-tracking pages uploaded for customers.
class COrderTrackingService {
public:
    virtual ~COrderTrackingService() = default;
    // `site` is the orders object's: its tracking settings are per site. `window` shows each
    // order's progress in its information bar; none without a window.
    virtual void SendTrackingDetails(const CString& site, const CString& orderIds,
                                     const CString& currencySymbol, long tickedCount,
                                     const std::vector<CViewField*>& fields, bool pricesIncludeVAT,
                                     int currentView, COrdersWindowSide* window) = 0;
};

// Customer e-mail by template.
class COrderMailService {
public:
    virtual ~COrderMailService() = default;
    // Sends template `templateIndex` (-1: the window's) to the customers of the orders; no ids:
    // of the ticked orders, after asking unless the window is silent.
    virtual void EmailOrders(CWendleOrdersDlg& window, const CString& orderIds, int templateIndex) = 0;
    // The names of the templates as stored now, in list order.
    virtual CStringArray TemplateNames() { return CStringArray(); }
    // Whether sending the template adds a note to the order's memo.
    virtual bool TemplateNotesMemo(int /*templateIndex*/) { return false; }
};

// Writing an order typed in by hand (the add-order wizard's), which the native importer does.
class COrderEntryService {
public:
    virtual ~COrderEntryService() = default;
    // Writes the order into the current site's database, whole or not at all; its nOrderSeq, or -1.
    // importCurrency: the currency of an order whose symbol is none of the importer's own.
    // outOfStock: the ids of the products the order took to their out-of-stock level, by commas.
    virtual long AddOrder(const AddedOrderValues& values, const CString& importCurrency,
                          const CString& siteName, CString& outOfStock) = 0;
};

// Refund orders made from an existing order, which the native importer writes.
class COrderRefundService {
public:
    virtual ~COrderRefundService() = default;
    // The refund order of `amount` (tax included) in the current site's database, whole or not at
    // all: one line titled "<lineTitle> [<invoice number>]", the refunded order's customers, and
    // `prefix` before its sales, invoice, transaction and order numbers; "-2", "-3"... after them
    // where an order of the site holds those numbers already. Its nOrderSeq, or -1.
    virtual long CreateRefundOrder(long refundedSeq, double amount, const CString& lineTitle,
                                   const CString& itemText, const CString& prefix, bool shipped) = 0;
};

// Copying orders from one site's database into another's, which the native importer's copy mode
// does.
class COrderCopyService {
public:
    virtual ~COrderCopyService() = default;
    // What becomes of an order whose sales number the target holds already: it stays where it is
    // (Keep), it replaces the target's order (Overwrite), or it is written beside it (AddNew).
    enum class Existing { Keep, Overwrite, AddNew };
    // Copies the orders (source nOrderSeq, by commas) into target, each whole or not at all.
    // move: when not empty, each copy is recorded in the target's TMovedOrders under this name and
    // its source number, in the copy's own transaction. copiedIds: the source numbers of the orders
    // written, by commas. False when the copy could not run or an order failed.
    virtual bool CopyOrders(CDBAccess& source, CDBAccess& target, const CString& orderIds, Existing existing,
                            const CString& move, CString& copiedIds) = 0;
};

// Installed for the whole process; null uninstalls. The caller keeps the object alive.
void SetOrderDocumentService(COrderDocumentService* service);
COrderDocumentService* GetOrderDocumentService();
void SetOrderMarketplaceService(COrderMarketplaceService* service);
COrderMarketplaceService* GetOrderMarketplaceService();
void SetOrderTrackingService(COrderTrackingService* service);
COrderTrackingService* GetOrderTrackingService();
void SetOrderMailService(COrderMailService* service);
COrderMailService* GetOrderMailService();
void SetOrderEntryService(COrderEntryService* service);
COrderEntryService* GetOrderEntryService();
void SetOrderRefundService(COrderRefundService* service);
COrderRefundService* GetOrderRefundService();
void SetOrderCopyService(COrderCopyService* service);
COrderCopyService* GetOrderCopyService();

// Logs "<step> is not available. Run Failed." in the run log.
void ReportServiceNotAvailable(const CString& step);

// The service, or null after logging that the step is not available.
template <class Service> Service* RequireOrderService(Service* service, const CString& step) {
    if (!service)
        ReportServiceNotAvailable(step);
    return service;
}
