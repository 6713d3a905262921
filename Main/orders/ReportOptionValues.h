#pragma once
// The values behind the report options page of the orders window, without the page: each report's
// printer and print dialog choice, the two sort choices, and the sales report's grouping field
// offered from the order field catalogue. The reports read the registry themselves when they run.
#include "Platform/Afx/String.h"

// What the picking list, sales and profit reports show: the orders object keeps it with its
// settings, the reports read it and the report options page edits a copy.
struct CReportContentOptions {
    bool bPickingIncludeOrders = false;
    bool bPickingIncludeTime = false;
    bool bPickingCompact = false;
    bool bSalesIncludeOrders = false;
    bool bSalesIncludeTime = false;
    bool bSalesIncludeProducts = false;
    bool bProfitIncludeOrders = false;
    bool bProfitIncludePandP = false;
    // The sales report's grouping: the entry's text and the field's SQL; no SQL groups nothing.
    CString sSalesGroupingName;
    CString sSalesGroupingSQL;
};

class CReportOptionValues {
public:
    // Reads the page's own settings; an empty printer becomes the first local printer.
    CReportOptionValues();

    // The page's own settings, as its OK writes them. The contents options and the grouping go
    // back to the orders window instead.
    void SaveSettings() const;

    // The class name that a grouping entry shows before " :: ".
    static CString FieldClassName(long fieldClass);
    // Reads the offered grouping fields of VQ_FennickOrderFields.ini (program folder) into the
    // entry and SQL lists. Returns the entry number (1 for the first offered field) whose text
    // equals "SalesGroupingName", the later of equal ones, or 0 for " Don't group orders".
    int ReadGroupingFields();
    // OK's grouping: entry number `entry` above 0 takes that field, 0 takes no grouping.
    void ChooseGrouping(int entry);

    static const char kNoGrouping[];
    // The contents the page starts with: products in the sales report, no grouping.
    static CReportContentOptions DefaultContents();

    // Indexed by kPickingList, kSales, kProduct, kProfit.
    enum Report { kPickingList, kSales, kProduct, kProfit, kReportCount };
    static const char* const kSubkeys[kReportCount];
    CString m_strPrinter[kReportCount];
    bool m_bDismissPrintDialog[kReportCount] = {true, false, false, false};
    // "ReportsSortBy" of the picking list (0 to 4) and of the product reports; -1 until read.
    long m_nPickingSortBy = -1;
    long m_nProductSortBy = -1;

    // The orders window's report contents, copied in and taken back by it.
    CReportContentOptions m_Contents = DefaultContents();

    // Parallel lists of the offered grouping fields, in catalogue order.
    CStringArray m_arrGroupingNames;
    CStringArray m_arrGroupingSQL;
    // Field sections read from the catalogue.
    long m_nFieldCount = 0;
    long m_nSheetPosition = 0;
};
