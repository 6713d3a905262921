#pragma once
// The four product reports over the current site's catalogue: stock, out of stock, reorder and
// stock valuation, each from a header, a product and a footer template in the program folder.
#include "Main/orders/KeptPdfNames.h"
#include "Platform/Afx/String.h"

class CWendleOrdersDlg;

// The print and preview commands of the four kinds, in pairs.
enum : unsigned {
    ID_STOCK_REPORT_PRINT = 32847,
    ID_STOCK_REPORT_PREVIEW = 32848,
    ID_OUT_OF_STOCK_REPORT_PRINT = 32849,
    ID_OUT_OF_STOCK_REPORT_PREVIEW = 32850,
    ID_REORDER_REPORT_PRINT = 32851,
    ID_REORDER_REPORT_PREVIEW = 32852,
    ID_STOCK_VALUATION_REPORT_PRINT = 32853,
    ID_STOCK_VALUATION_REPORT_PREVIEW = 32854,
};

// Writes one report into a new batch file, then prints it (print; a kept PDF is named after the
// kind) or opens it for preview. The templates are relative to the program folder; an empty
// condition lists every product under stock control. Failures are reported in the common way;
// nothing is printed after one.
void RunStockReport(CWendleOrdersDlg& window, StockReportKind kind, const CString& header,
                    const CString& product, const CString& footer, const CString& sortColumn,
                    const CString& condition, bool print);

// One of the eight commands above; any other command does nothing.
void RunStockReportCommand(CWendleOrdersDlg& window, unsigned command);
