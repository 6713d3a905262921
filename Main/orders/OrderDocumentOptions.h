#pragma once
// What the document engine and the customer mailer read of the orders object, apart from its order
// list: the document option pages with the line and price settings, and the document the last
// command asked for. The orders object fills the options when it loads its settings and option
// pages; the options sheet hands changed ones back.
#include "Main/orders/OrderOptionValues.h"

struct COrderDocumentOptions {
    // The three pages with their names and default templates, not read yet.
    COrderDocumentOptions();

    CReportPageSettings PackingListOptions;
    CReportPageSettings InvoiceOptions;
    CReportPageSettings PurchaseOrderOptions;
    // With a view of order lines, documents take only the ticked lines.
    bool bDisplayOnlyIncludeSelectedLines = false;
    // Documents printed or opened, and picking lists, keep the lines nothing was shipped of.
    bool bDisplayZeroShippedItems = false;
    // Whether the order's prices include VAT, for the amounts of documents and e-mails.
    bool bOtherPricesIncludeVAT = false;
};

// What the next document run makes. The print and picking-list commands choose it before they
// hand the run to the engine; the e-mail command clears the kinds.
struct COrderDocumentChoice {
    bool bDocInvoice = false;
    bool bDocPackingList = false;
    bool bDocPurchaseOrder = false;
    bool bDocReport = false;
    // Documents per print job; 0 prints the run as one job.
    long nPrintBatchSize = 0;
    // The customer e-mail template chosen in the window; -1 before one is.
    long nEmailTemplate = -1;
};
