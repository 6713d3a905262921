#pragma once
// The order list of the orders object: the field definitions that are its possible columns, the
// column order of the current view, the views (at most 200) and the ticked rows. It holds no
// window; the order-list window shows it.
#include "Platform/Afx/String.h"

#include <set>
#include <vector>

class CViewField;

// One view's export and display settings.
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
    static constexpr int kMaxViews = 200;

    explicit CBaseWendleOrders(int productId = 0);
    ~CBaseWendleOrders();
    CBaseWendleOrders(const CBaseWendleOrders&) = delete;
    CBaseWendleOrders& operator=(const CBaseWendleOrders&) = delete;

    long GetCheckedCount() const { return static_cast<long>(m_setCheckedRows.size()); }

    int m_nProductId;
    // Decimals of the amounts the list shows.
    int m_nDecimals = 0;
    // Entry k: the index in m_arrViewFields of the field at column position k+1 of the current view.
    std::vector<int> m_ColumnOrder;
    // The field definitions; the owner of this list frees them, not the list.
    std::vector<CViewField*> m_arrViewFields;
    std::vector<ViewRecord> m_ViewRecords;
    long m_nCurrentView = 0;
    long m_nNumViews = 0;
    CStringArray m_arrViewNames;
    // Set when the views changed: the next settings save writes the user field file.
    bool m_bViewsChanged = false;
    // Row indexes whose box is ticked.
    std::set<int> m_setCheckedRows;
};
