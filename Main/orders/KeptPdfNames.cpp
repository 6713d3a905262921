/*
 * Turns what a print job is about into a short English kind and hands it with the run time to
 * KeptPdfName, which makes the name. The report modes are tested before the document choices, so a
 * report run ignores what is ticked.
 */
#include "Main/orders/KeptPdfNames.h"

#include "Common/Files/DocumentPrinting.h"
#include "Main/orders/OrderDocumentOptions.h"
#include "Main/orders/OrderServices.h"

CString KeptDocumentsName(const COrderDocumentChoice& choice, int mode, const CTime& runTime) {
    if (mode == kDocumentsPickingList)
        return KeptPdfName("Picking List", runTime);
    if (mode == kDocumentsSalesReport)
        return KeptPdfName("Sales Report", runTime);
    if (mode == kDocumentsProfitReport)
        return KeptPdfName("Profit Report", runTime);
    CString kind;
    // Joins in the order of the calls below: packing lists and purchase orders without invoices
    // give "Packing Lists and Purchase Orders"; with nothing ticked the kind stays empty and
    // becomes "Documents".
    const auto add = [&](bool chosen, const char* name) {
        if (chosen)
            kind += (kind.IsEmpty() ? "" : " and ") + CString(name);
    };
    add(choice.bDocPackingList, "Packing Lists");
    add(choice.bDocInvoice, "Invoices");
    add(choice.bDocPurchaseOrder, "Purchase Orders");
    return KeptPdfName(kind.IsEmpty() ? CString("Documents") : kind, runTime);
}

CString KeptStockReportName(StockReportKind kind, const CTime& runTime) {
    switch (kind) {
    case StockReportKind::OutOfStock:
        return KeptPdfName("Out-of-Stock Report", runTime);
    case StockReportKind::Reorder:
        return KeptPdfName("Reorder Report", runTime);
    case StockReportKind::Valuation:
        return KeptPdfName("Stock Valuation Report", runTime);
    case StockReportKind::Stock:
        // Leaves the switch for the return below, which a value outside the enumerators reaches
        // too.
        break;
    }
    return KeptPdfName("Stock Report", runTime);
}

CString KeptOrderListName(const CTime& runTime) {
    return KeptPdfName("Order List", runTime);
}
