/*
 * Sets up the three document option pages, each with its name, options title, default HTML
 * template and a distinct number from 0 to 2.
 */
#include "Main/orders/OrderDocumentOptions.h"

COrderDocumentOptions::COrderDocumentOptions()
    : PackingListOptions("Packing List", "Packing List Options", "Templates\\PackingListStandard.html", 0),
      InvoiceOptions("Invoice", "Invoice Options", "Templates\\InvoiceStandard.html", 1),
      PurchaseOrderOptions("Purchase Order", "Purchase Order Options",
                           "Templates\\PurchaseOrderStandard.html", 2) {}
