#pragma once
// The picking list, the sales report and the profit report: one document over every selected order
// line, built from template pieces appended to the run's batch file. The document engine opens the
// order lines in the report's sort, hands each row to AddRow and calls Finish at the end.
#include "Main/documents/ReportText.h"
#include "Main/orders/OrderServices.h"
#include "Platform/Afx/String.h"

#include <array>
#include <unordered_set>

class CDBAccess;
class CRendererSession;
class CSubstData;
class CWendleOrdersDlg;

class COrderReport {
public:
    static constexpr int kPickingList = kDocumentsPickingList;
    static constexpr int kSalesReport = kDocumentsSalesReport;
    static constexpr int kProfitReport = kDocumentsProfitReport;
    // The currency texts a report keeps; rows of any further currency add to the last one.
    static constexpr int kCurrencyCount = 10;

    // Reads the report's settings from the window and its print settings subkey.
    COrderReport(CWendleOrdersDlg& window, CDBAccess& database, int mode);

    // The sort of the order lines; joinProducts is set when it needs the product tables.
    CString GetSort(bool& joinProducts) const;

    // One order line in sort order. The first row writes the header when the batch file does not
    // exist yet. lineCondition limits TOrderLine to the run's orders, lineFilter is the run's extra
    // line condition (empty or starting with " AND").
    void AddRow(const CSubstData& row, const CString& batchFile, const CString& lineCondition,
                const CString& lineFilter);

    // The last product total and the footers, one per currency; then prints the batch file, or
    // opens it when "PrintPreview" is set. A null session prints with a renderer of its own. True
    // when the report was printed (or kept as a PDF).
    bool Finish(const CString& batchFile, CRendererSession* session, const CString& keepName = CString());

    struct Totals {
        double sales = 0;
        double salesTax = 0;
        double shipping = 0;
        double shippingTax = 0;
        double total = 0;
        double totalTax = 0;
        double grandTotal = 0;
        double costs = 0;
        double shippingCosts = 0;
        double profits = 0;
        long quantity = 0;
    };

private:
    struct CurrencyTotals {
        CString text;
        Totals totals;
    };

    bool IsPicking() const { return m_nMode == kPickingList; }
    bool IsGrouped() const { return m_nMode == kSalesReport && !m_sGroupingSQL.IsEmpty(); }
    bool IncludesOrders() const;
    CString Piece(const char* name) const;
    void WritePiece(const CString& batchFile, CString text) const;
    CString GroupValue(const CSubstData& row) const;
    void WriteProductTotal(const CString& batchFile) const;
    MacroValues OrderMacroValues(const CSubstData& row) const;
    int CurrencySlot(const CString& currency);

    CWendleOrdersDlg& m_Window;
    CDBAccess& m_Database;
    int m_nMode;
    long m_nSortBy = 0;
    bool m_bCompact = false;
    bool m_bIncludeOrders = false;
    bool m_bIncludeTime = false;
    CString m_sGroupingName;
    CString m_sGroupingSQL;

    bool m_bFirstRow = true;
    CString m_sKey;
    CString m_sGroupValue;
    CString m_sTitle;
    // The currency text of the entry being totalled.
    CString m_sCurrency;
    double m_dCostPrice = 0;
    double m_dShipCostPrice = 0;
    Totals m_Product;
    int m_nCurrency = -1;
    int m_nCurrencyCount = 0;
    std::array<CurrencyTotals, kCurrencyCount> m_Currencies;
    // The orders whose insurance the totals hold.
    std::unordered_set<long> m_InsuredOrders;
};
