#pragma once
// The order list's header sort and count line. A sort code is the column position + 1 for an
// ascending sort, -(position + 1) for a descending one, -99 for none.
#include "Platform/Afx/String.h"

#include <vector>

class CListRowData;

// The sort type of the field at each column position, refilled whenever the columns are built.
extern std::vector<long> g_ColumnSortTypes;
// Whether the next click on a position sorts ascending; kept across column builds.
extern std::vector<bool> g_ColumnSortAscending;

namespace OrderListSort {

inline constexpr long kNoSort = -99;

// The position's sort type; 0 (no order) for a position without a column.
long GetColumnSortType(long position);
// Sort type 1 by text (without regard to case when asked), 2 to 5 by number, others equal. Rows
// or positions that are missing compare equal.
int CompareListRows(const CListRowData* first, const CListRowData* second, long code);
int CompareListRows(const CListRowData* first, const CListRowData* second, long code,
                    const std::vector<long>& sortTypes, bool caseInsensitive);
// Flips the position's direction and gives the code of the sort that follows.
long ColumnClick(long position);
// Makes sure positions 0 to count-1 have a direction entry (new ones false).
void EnsureDirections(size_t count);
// The direction a saved sort code stands for, as the window's start sets it (-99 changes nothing).
void RestoreDirection(long code);

// " %ld Orders %s : %ld selected" with "(some not shown) " when some are not shown.
CString FormatOrderCountText(long rows, bool someNotShown, long ticked);

} // namespace OrderListSort
