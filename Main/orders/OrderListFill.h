#pragma once
// The order list's fill: one row per order, or per order line when the view shows line columns,
// with the view's columns made by each field's "FieldSQL" over the order, its two customers, its
// custom values and (when needed) its lines and their products. The rows are filtered by record
// type, shop, the date choice, the one-field criterion and the display options (deleted orders,
// refunds, the newest N). A deleted order's row shows image 2. Every value the user typed or chose
// reaches the statement as a bound value; LIKE patterns have their wildcards escaped, so a typed
// "%" or "_" finds itself. Text criteria fold the case of every letter (CatalogSearch.h).
#include "Platform/Afx/String.h"
#include "Platform/Afx/Time.h"
#include "Platform/Db/Recordset.h"

#include <memory>
#include <optional>
#include <vector>

class CBaseWendleOrders;
class CDBAccess;
class CListRowData;
class CViewField;

// The record type filter's codes.
enum OrderRecordType : long {
    kRecordsAll = 0,
    kRecordsNotPaidOrNotShipped = 1,
    kRecordsPaidAndShipped = 2,
    kRecordsShipped = 4,
    kRecordsNotShipped = 5,
    kRecordsNotPaid = 7,
};

struct OrderListFilter {
    long nRecordType = kRecordsAll;
    // 0 for every shop, else the order type.
    long nShopType = 0;
    // Which stored date the date choice looks at: 0 checkout, 1 payment, 2 dispatch, 3 import
    // (the window's date caption setting).
    long nDateColumn = 0;
    // A date choice code; 0 ignores the date.
    long nDateChoice = 0;
    // The highlight colour value to show only, or kAnyColour.
    static constexpr long kAnyColour = -2;
    long nColour = kAnyColour;

    // The one-field criterion: the field id (0 for none), the criterion code and its values. Text
    // criteria read strValue ("Is one of": comma separated); number criteria dFrom (and dTo for
    // "Between"); coded fields nCode; dates dtFrom and dtTo.
    long nFieldId = 0;
    long nCriterion = 0;
    CString strValue;
    double dFrom = 0;
    double dTo = 0;
    long nCode = 0;
    COleDateTime dtFrom;
    COleDateTime dtTo;

    // Deleted orders (nState 1): kDeletedHidden, kDeletedListed or kDeletedOnly.
    static constexpr long kDeletedHidden = 0;
    static constexpr long kDeletedListed = 1;
    static constexpr long kDeletedOnly = 2;
    long nDeleted = kDeletedListed;
    // False leaves out refund orders (order type 1).
    bool bRefunds = true;
    // Above 0, only that many of the newest orders (highest nOrderSeq) that pass the other filters.
    long nTopOrders = 0;

    // The moment the relative date choices count from.
    COleDateTime dtNow = COleDateTime::GetCurrentTime();
};

// The statement of a fill and the values bound to its "?", in order.
struct OrderListQuery {
    CString strSQL;
    std::vector<CRecordset::Cell> Values;
    // The same rows read a page at a time: those of orders after a given order number, at most a
    // given count of them; its values are Values, then those two.
    CString strPageSQL;
    // The view's columns, in display order.
    std::vector<const CViewField*> Columns;
    bool bLineRows = false;
};

class COrderListFill {
public:
    // The fields view `view` shows, by their order value.
    static std::vector<const CViewField*> ViewColumns(const CBaseWendleOrders& list, long view);
    static OrderListQuery BuildQuery(const CBaseWendleOrders& list, long view, const OrderListFilter& filter);

    // Fills `rows` anew. False, after the connection reported the failure, when the statement
    // failed; the rows read before it stay. The rows are read a page at a time: the ODBC driver holds
    // a statement's whole result as text until the statement is done, a second copy of the list.
    static bool Fill(CDBAccess& database, const CBaseWendleOrders& list, long view,
                     const OrderListFilter& filter, std::vector<std::unique_ptr<CListRowData>>& rows,
                     long pageRows = kPageRows);
    static constexpr long kPageRows = 10000;

    // The field's value for the order as stored, before the list words it (a payment status's
    // number, not its text), over the order's first line as its row shows it; empty for a null.
    // Nothing when the order is gone or the read failed (reported).
    static std::optional<CString> StoredValue(CDBAccess& database, const CViewField& field, long orderSeq);
};
