#pragma once
// The import controller's window, which the order-list window opens for its import command but
// cannot link: the import windows stand above it. They install it (InstallOrderImportWindow, in
// Main/Ui/import); until then the command says that orders cannot be imported in this program.
#include "Platform/Afx/String.h"

class CWendleOrdersDlg;
class CWnd;

// What the order-list window builds the import window with.
struct OrderImportRequest {
    bool updateStockOnPaid = false;
    // The orders object whose colours the window offers for the order step.
    CWendleOrdersDlg* orders = nullptr;
    CString site;
    bool productImportAllowed = false;
    bool centralisedIds = false;
    CString dataFolder;
};

// What the order-list window reads back once the import window has closed.
struct OrderImportOutcome {
    // Closed with OK or with its save-and-close button.
    bool ok = false;
    bool centralisedIds = false;
    // Closed with its save-and-close button, which keeps the list of imported orders.
    bool closedAfterImport = false;
    CString importedOrderIds;
    // "OrderProcessingSelect" and the order steps it enables.
    bool processSelect = false;
    bool formatAddresses = false;
    bool markPaid = false;
    // The colour key, -1 for none.
    long colour = -1;
    bool ship = false;
    bool unship = false;
    bool pickingList = false;
    bool packingLists = false;
    bool invoices = false;
};

class COrderImportWindow {
public:
    virtual ~COrderImportWindow() = default;
    // Runs the window modally over the request's site.
    virtual OrderImportOutcome Run(const OrderImportRequest& request, CWnd* parent) = 0;
};

// Installs the window for the process (nullptr: none) and returns the previous one.
COrderImportWindow* SetOrderImportWindow(COrderImportWindow* window);
COrderImportWindow* GetOrderImportWindow();
