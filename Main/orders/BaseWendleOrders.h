#pragma once
// The order list of the orders window: its field definitions, the column order of the current
// view and the views with their export and display settings. Without a window it holds no rows;
// the ticked rows are kept as a set of row numbers that the window side fills.
#include "Common/Orders/ViewField.h"
#include "Platform/Afx/String.h"

#include <set>
#include <vector>

class CPrivateProfile;

// One view's export and display settings, kept in the section "Views" under the key of the same
// name followed by the view number. The view's name is not part of it.
struct ViewRecord {
    long ViewID = 0;
    bool ViewStoreFilter = true;
    bool IncAll = false;
    bool IncHeaders = false;
    CString ExportFile;
    CString Separator;
    bool IncQuotes = false;
    CString QuoteChar;
    bool IncFooter = false;
    bool IncHeader = false;
    bool IncTots = false;
    CString FooterTxt;
    CString HeaderTxt;
    bool ExportAllFields = false;
    bool IncMemo = false;
    CString ExportMemo;
    CString Description;
    long OutputFormat = 0;
    bool OrdersSameLine = false;
    bool GroupOrdersByDay = false;
    long SpecialFormat = 0;
    bool InvoiceNumber = false;
    bool IncludeColumn = false;
    CString InvoiceValue;
    CString IncludeColumnValue;
    CString HelpLink;
    bool Exportable = false;
    bool ViewIgnoreNoOrderLine = true;
    bool ViewShowAdjustments = true;
    bool ViewHideCancelledOrders = false;
    bool ViewOnlyIncludeFullyPaidOrders = false;
};

class CBaseWendleOrders {
public:
    static constexpr int kMaxViews = CViewField::kViewCount;
    static constexpr const char* kViewsSection = "Views";

    explicit CBaseWendleOrders(int productId = 0);
    ~CBaseWendleOrders();
    CBaseWendleOrders(const CBaseWendleOrders&) = delete;
    CBaseWendleOrders& operator=(const CBaseWendleOrders&) = delete;

    // Reads views 1 to m_nNumViews (never past kMaxViews) of the section "Views": each name is
    // appended to m_arrViewNames, each record overwritten whole. The caller sets m_nNumViews first.
    void LoadViews(CPrivateProfile& ini);
    // Writes "NumViews" and every key of views 1 to m_nNumViews (never past kMaxViews), whatever
    // their values.
    void SaveViews(CPrivateProfile& ini);

    long GetCheckedCount() const { return static_cast<long>(m_setCheckedRows.size()); }
    void SetCheck(int row, bool checked);
    bool GetCheck(int row) const { return m_setCheckedRows.count(row) != 0; }

    int m_nProductId;
    // Decimals of the amounts the list shows.
    int m_nDecimals = 0;
    // For the current view, entry k holds the index in m_arrViewFields of the field shown in column
    // k+1; fields the view does not show fill it from the end. Empty until the column order is built.
    std::vector<int> m_ColumnOrder;
    // The field definitions, owned by the orders window: the list frees only its own storage.
    std::vector<CViewField*> m_arrViewFields;
    // Always kMaxViews records; view n is record n-1.
    std::vector<ViewRecord> m_ViewRecords;
    long m_nCurrentView = 0;
    // "ViewSortColumn": the column the list is sorted by, as its position plus 1, negative for
    // descending; -99 or 0 for none. Documents are printed in this order.
    long m_nViewSortColumn = -99;
    // Whether the current view shows a field of the order lines, or the cost price; set when the
    // views are loaded.
    bool m_bViewShowsOrderLines = false;
    bool m_bViewShowsCostPrice = false;
    long m_nNumViews = 0;
    CStringArray m_arrViewNames;
    // Set when a view changed; the next settings save then writes the user field file.
    bool m_bViewsChanged = false;
    // Row indexes whose box is ticked.
    std::set<int> m_setCheckedRows;

private:
    template <class Writer> void WriteViews(Writer& ini) const;
};
