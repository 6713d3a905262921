/*
 * Compares list rows by a signed sort code and remembers a direction for each column. ColumnClick
 * flips the stored direction and returns the code that CompareListRows takes; the comparison then
 * looks up the column's type and reads either the rows' texts or their numbers. Both tables are
 * globals indexed by column position.
 */
#include "Main/orders/OrderListSort.h"

#include "Common/Orders/ListRowData.h"
#include "Main/orders/WendleOrdersDlg.h"

#include <cstdlib>
#include <cstring>

std::vector<long> g_ColumnSortTypes;
std::vector<bool> g_ColumnSortAscending;

namespace OrderListSort {

long GetColumnSortType(long position) {
    if (position < 0 || static_cast<size_t>(position) >= g_ColumnSortTypes.size())
        return 0;
    return g_ColumnSortTypes[static_cast<size_t>(position)];
}

int CompareListRows(const CListRowData* first, const CListRowData* second, long code) {
    return CompareListRows(first, second, code, g_ColumnSortTypes, g_bSortCaseInsensitive);
}

int CompareListRows(const CListRowData* first, const CListRowData* second, long code,
                    const std::vector<long>& sortTypes, bool caseInsensitive) {
    if (code == 0 || code == kNoSort || !first || !second)
        return 0;
    // Codes count from 1 so that the sign can carry a direction even for column 0: 3 and -3 both
    // give position 2.
    const long position = std::labs(code) - 1;
    if (static_cast<size_t>(position) >= sortTypes.size())
        return 0;
    const long type = sortTypes[static_cast<size_t>(position)];
    int result = 0;
    if (type == 1) {
        if (position >= first->m_arrTexts.GetSize() || position >= second->m_arrTexts.GetSize())
            return 0;
        const CString a = first->m_arrTexts[position];
        const char* b = second->m_arrTexts.Text(position);
        // Compare is byte order as unsigned characters; a prefix comes first.
        result = caseInsensitive ? a.CompareNoCase(b) : a.Compare(b);
    } else if (type >= 2 && type <= 5) {
        if (static_cast<size_t>(position) >= first->m_arrNumbers.size() ||
            static_cast<size_t>(position) >= second->m_arrNumbers.size())
            return 0;
        const double a = first->m_arrNumbers[static_cast<size_t>(position)];
        const double b = second->m_arrNumbers[static_cast<size_t>(position)];
        // Comparing instead of subtracting keeps fractions: 1.2 against 1.5 gives -1, where a
        // difference cut to int would give 0.
        result = a < b ? -1 : (a > b ? 1 : 0);
    }
    // Rows that compare equal stay equal in a descending sort, as 0 negated is still 0.
    return code < 0 ? -result : result;
}

void EnsureDirections(size_t count) {
    // The table grows but does not shrink here, so directions already chosen survive a view with
    // fewer columns.
    if (g_ColumnSortAscending.size() < count)
        g_ColumnSortAscending.resize(count, false);
}

long ColumnClick(long position) {
    EnsureDirections(static_cast<size_t>(position) + 1);
    // A new entry is false, so the first click on position 2 returns 3 (ascending) and the second
    // returns -3.
    const bool ascending = !g_ColumnSortAscending[static_cast<size_t>(position)];
    g_ColumnSortAscending[static_cast<size_t>(position)] = ascending;
    return ascending ? position + 1 : -(position + 1);
}

void RestoreDirection(long code) {
    if (code == kNoSort)
        return;
    // Code 0 gives position -1, which must be turned away before it becomes an index.
    const long position = std::labs(code) - 1;
    if (position < 0)
        return;
    EnsureDirections(static_cast<size_t>(position) + 1);
    g_ColumnSortAscending[static_cast<size_t>(position)] = code >= 0;
}

CString FormatOrderCountText(long rows, bool someNotShown, long ticked) {
    CString text;
    text.Format(" %ld Orders %s : %ld selected", rows, someNotShown ? "(some not shown) " : "", ticked);
    return text;
}

} // namespace OrderListSort
