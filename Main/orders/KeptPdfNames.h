#pragma once
// The names print jobs keep their PDFs under in the print-to-folder: what they hold and when they
// ran (KeptPdfName), so that a folder of them reads as a list of what was printed.
#include "Platform/Afx/String.h"
#include "Platform/Afx/Time.h"

struct COrderDocumentChoice;

// A run of the document engine in the mode: the report of a report mode, else the documents
// chosen, "Packing Lists and Invoices" for two.
CString KeptDocumentsName(const COrderDocumentChoice& choice, int mode, const CTime& runTime);

enum class StockReportKind { Stock, OutOfStock, Reorder, Valuation };

CString KeptStockReportName(StockReportKind kind, const CTime& runTime);

// The order list printed from the orders window.
CString KeptOrderListName(const CTime& runTime);
