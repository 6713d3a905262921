/*
 * Looks through the list's rows for a cell containing the wanted text. SearchText gives that text
 * in upper case and FindRow relies on it, since it upper-cases the cells alone before comparing.
 * No state is kept between searches, so the caller passes the focused row each time.
 */
#include "Main/orders/OrderListFind.h"

#include "Common/Helpers/FileHelpers.h"
#include "Common/Orders/ListRowData.h"

namespace OrderListFind {

CString SearchText(const CString& findText) {
    CString text = findText.Left(2) == "!!" ? ReadFileText(findText.Mid(2)) : findText;
    text.MakeUpper();
    return text;
}

Result FindRow(const std::vector<const CListRowData*>& rows, int focusedRow, const CString& searchText) {
    Result result;
    if (searchText.IsEmpty())
        return result;
    const int count = static_cast<int>(rows.size());
    // With 5 rows and row 2 focused, the order is 3, 4, 0, 1, 2.
    const int start = focusedRow < 0 || focusedRow >= count - 1 ? 0 : focusedRow + 1;
    for (int step = 0; step < count; ++step) {
        const int row = (start + step) % count;
        const CListRowData* data = rows[static_cast<size_t>(row)];
        if (!data)
            continue;
        for (int column = 0; column < data->m_arrTexts.GetSize(); ++column) {
            CString cell = data->m_arrTexts[column];
            cell.MakeUpper();
            if (cell.Find(searchText) < 0)
                continue;
            result.nRow = row;
            result.bOnlyFocused = row == focusedRow;
            if (result.bOnlyFocused)
                result.strInfo = kOnlyOne;
            return result;
        }
    }
    result.strInfo = kNoneFound;
    return result;
}

} // namespace OrderListFind
