/*
 * Adds up one list column from its displayed texts and words the results as menu items. AddUp
 * turns cells into amounts through CellAmount; TotalPrefix takes the currency symbol from the
 * first row, and MoneyText formats the sums for both items. The column's sum is kept in a cache
 * the caller owns, which must be set back to kNotComputed when the rows or their texts change.
 */
#include "Main/orders/OrderListTotals.h"

#include "Common/Orders/ListRowData.h"
#include "Common/Orders/ViewField.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

namespace OrderListTotals {
namespace {

// The first character of the text: a whole UTF-8 sequence, or one byte of any other text.
CString FirstCharacter(const CString& text) {
    const unsigned char lead = static_cast<unsigned char>(text.IsEmpty() ? 0 : text[0]);
    // The first byte tells the length: a pound sign in UTF-8 (0xC2 0xA3) gives 2, while a lone
    // 0xA3 from a single-byte code page gives 1.
    int length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 1;
    if (length > text.GetLength())
        length = 1;
    for (int i = 1; i < length; ++i) {
        // Later bytes of a UTF-8 sequence have the form 10xxxxxx; anything else means the text is
        // not UTF-8, and one byte is taken.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            return text.Left(1);
    }
    return text.Left(length);
}

} // namespace

bool IsTotalledColumn(const CViewField& field) {
    return field.m_nFilterType == 3 || field.m_nFilterType == 15 || field.m_nClass > 10;
}

double CellAmount(const CString& text, const CString& currencySymbol) {
    CString number = text;
    const CString first = FirstCharacter(number);
    if (!number.IsEmpty() && first == currencySymbol)
        number = number.Mid(first.GetLength());
    // The longest leading decimal number after blanks; strtod alone would also take "0x1f" or "nan".
    const char* chars = number.GetString();
    size_t i = 0;
    while (chars[i] == ' ' || chars[i] == '\t')
        ++i;
    const size_t start = i;
    if (chars[i] == '+' || chars[i] == '-')
        ++i;
    const size_t digitsStart = i;
    while (std::isdigit(static_cast<unsigned char>(chars[i])))
        ++i;
    if (chars[i] == '.')
        ++i;
    while (std::isdigit(static_cast<unsigned char>(chars[i])))
        ++i;
    // Without a digit there is no number: "-" and "." give 0, while ".5" and "5." go on.
    if (i == digitsStart || (i == digitsStart + 1 && chars[digitsStart] == '.'))
        return 0;
    if (chars[i] == 'e' || chars[i] == 'E') {
        size_t e = i + 1;
        if (chars[e] == '+' || chars[e] == '-')
            ++e;
        // The exponent counts when a digit follows it: "12e3" is 12000, but "12each" stays 12.
        if (std::isdigit(static_cast<unsigned char>(chars[e]))) {
            while (std::isdigit(static_cast<unsigned char>(chars[e])))
                ++e;
            i = e;
        }
    }
    return std::strtod(std::string(chars + start, i - start).c_str(), nullptr);
}

CString MoneyText(double total, const CString& prefix) {
    CString text;
    // The amount is formatted without its sign so that the prefix can go between the two.
    text.Format(total == std::trunc(total) ? "%10.0f" : "%10.2f", std::fabs(total));
    text.TrimLeft(' ');
    // The sign goes before the currency, as in every other money text.
    const bool negative = total < 0 && std::strtod(text.GetString(), nullptr) != 0;
    // The sign depends on the rounded text: -0.004 becomes "0.00" with no minus, while -12.5 with
    // the prefix "$" gives "-$12.50".
    return (negative ? "-" : "") + prefix + text;
}

CString TotalPrefix(const std::vector<const CListRowData*>& rows, int column, const CString& currencySymbol) {
    if (rows.empty() || !rows[0] || column >= rows[0]->m_arrTexts.GetSize())
        return CString();
    const CString& cell = rows[0]->m_arrTexts[column];
    return !cell.IsEmpty() && FirstCharacter(cell) == currencySymbol ? currencySymbol : CString();
}

ColumnTotals AddUp(const std::vector<const CListRowData*>& rows, int column, const std::set<int>& ticked,
                   const CString& currencySymbol, double& cache) {
    ColumnTotals totals;
    // A missing row or cell adds 0 to either sum instead of ending the count.
    auto cell = [&](size_t row) {
        const CListRowData* data = rows[row];
        return data && column < data->m_arrTexts.GetSize()
                   ? CellAmount(data->m_arrTexts[column], currencySymbol)
                   : 0.0;
    };
    // A stored 0 is a computed total too, so a column without amounts is not added up again. The
    // comparison is exact, so the marker has to be kNotComputed itself.
    if (cache != kNotComputed) {
        totals.dColumn = cache;
    } else {
        for (size_t row = 0; row < rows.size(); ++row)
            totals.dColumn += cell(row);
        cache = totals.dColumn;
    }
    for (int row : ticked) {
        // A ticked index outside the rows is left out of the sum and the count alike.
        if (row < 0 || static_cast<size_t>(row) >= rows.size())
            continue;
        totals.dTicked += cell(static_cast<size_t>(row));
        ++totals.nTicked;
    }
    return totals;
}

CString ColumnTotalItem(const CString& header, double total, const CString& prefix) {
    // Amounts that cancel out to exactly 0 give no item either.
    if (total == 0)
        return CString();
    CString item;
    item.Format("Total of '%s' = %s", header.Left(255).GetString(), MoneyText(total, prefix).GetString());
    return item;
}

CString TickedTotalItem(long count, double total, const CString& prefix) {
    if (total == 0)
        return CString();
    CString item;
    item.Format("%ld checked order%s total is %s", count, count > 1 ? "s" : "",
                MoneyText(total, prefix).GetString());
    return item;
}

CString RowClipboardText(const CListRowData& row) {
    CString text;
    // An empty cell still takes its own line, so a line's place tells its column.
    for (int i = 0; i < row.m_arrTexts.GetSize(); ++i) {
        if (i > 0)
            text += "\r\n";
        text += row.m_arrTexts[i];
    }
    return text;
}

} // namespace OrderListTotals
