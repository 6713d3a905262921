#pragma once
// The order list's find: the next row, after the focused one and wrapping round, with a cell that
// contains the find text, letter case aside. A find text "!!<file>" searches for that file's text.
#include "Platform/Afx/String.h"

#include <vector>

class CListRowData;

namespace OrderListFind {

inline constexpr const char* kOnlyOne = "Only 1 order found";
inline constexpr const char* kNoneFound = "No orders were found";
// How long the info bar shows either, in timer ticks.
inline constexpr long kInfoTicks = 3;

// The upper-cased text to look for; a file that cannot be read gives an empty text.
CString SearchText(const CString& findText);

struct Result {
    // The matching row, or -1.
    int nRow = -1;
    // The only match was the row that had the focus.
    bool bOnlyFocused = false;
    // What the info bar says, when anything.
    CString strInfo;
};

// focusedRow -1 when no row has the focus. The F4 key focuses row 0 first, so that row is looked
// at last. An empty search text finds nothing and says nothing.
Result FindRow(const std::vector<const CListRowData*>& rows, int focusedRow, const CString& searchText);

} // namespace OrderListFind
