#pragma once
// The totals the order list's context menu shows for a numeric column: every row's cell, and the
// ticked rows' cells, added up as the menu reads them.
#include "Platform/Afx/String.h"

#include <set>
#include <vector>

class CListRowData;
class CViewField;

namespace OrderListTotals {

// Marks a column whose total is not computed yet.
inline constexpr double kNotComputed = 99999999.99999;

// A column is totalled when its field's filter type is 3 or 15, or its class is above 10.
bool IsTotalledColumn(const CViewField& field);
// A cell's amount: its first character (a whole UTF-8 character) dropped when it is exactly the currency
// symbol text, then the longest leading decimal number after leading blanks; 0 when there is none.
double CellAmount(const CString& text, const CString& currencySymbol);
// "%10.0f" for a whole number, "%10.2f" otherwise, leading blanks removed, the prefix in front.
CString MoneyText(double total, const CString& prefix);
// The symbol when row 0's cell of the column begins with it, else empty.
CString TotalPrefix(const std::vector<const CListRowData*>& rows, int column, const CString& currencySymbol);

struct ColumnTotals {
    double dColumn = 0;
    double dTicked = 0;
    long nTicked = 0;
};
// The column total (taken from cache when it holds one, else computed into it) and the total and
// count of the ticked rows (`ticked` holds row indexes).
ColumnTotals AddUp(const std::vector<const CListRowData*>& rows, int column, const std::set<int>& ticked,
                   const CString& currencySymbol, double& cache);

// The menu items; empty when their total is 0 (no item then).
CString ColumnTotalItem(const CString& header, double total, const CString& prefix);
CString TickedTotalItem(long count, double total, const CString& prefix);

// The texts of a row joined with CR LF between them, as the row copy puts it on the clipboard.
CString RowClipboardText(const CListRowData& row);

} // namespace OrderListTotals
