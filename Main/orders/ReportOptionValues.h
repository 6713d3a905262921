#pragma once
// The values behind the report options page of the orders window, without the page: each report's
// printer and print dialog choice, the two sort choices, and the sales report's grouping field
// offered from the order field catalogue. The reports read the registry themselves when they run.
#include "Platform/Afx/String.h"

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

    // Indexed by kPickingList, kSales, kProduct, kProfit.
    enum Report { kPickingList, kSales, kProduct, kProfit, kReportCount };
    static const char* const kSubkeys[kReportCount];
    CString m_strPrinter[kReportCount];
    bool m_bDismissPrintDialog[kReportCount] = {true, false, false, false};
    // "ReportsSortBy" of the picking list (0 to 4) and of the product reports; -1 until read.
    long m_nPickingSortBy = -1;
    long m_nProductSortBy = -1;

    // Report contents options: the orders window's settings, copied in and taken back by it.
    bool m_bPickingIncludeOrders = false;
    bool m_bPickingIncludeTime = false;
    bool m_bPickingCompact = false;
    bool m_bSalesIncludeOrders = false;
    bool m_bSalesIncludeTime = false;
    bool m_bSalesIncludeProducts = true;
    bool m_bProfitIncludeOrders = false;
    bool m_bProfitIncludePandP = false;
    CString m_sSalesGroupingName = kNoGrouping;
    CString m_sSalesGroupingSQL;

    // Parallel lists of the offered grouping fields, in catalogue order.
    CStringArray m_arrGroupingNames;
    CStringArray m_arrGroupingSQL;
    // Field sections read from the catalogue.
    long m_nFieldCount = 0;
    long m_nSheetPosition = 0;
};
