/*
 * Renders the items-ordered table and the packing list of an order document as ValueText, with
 * markup as template text and cell values as data to be escaped later. For the items table, one
 * overload reads the order's lines from the database and hands them to the other, which only
 * renders. Both tables choose their Code column by the key variant that the passed text still
 * holds, so they must be built before those keys are replaced. The HTML form wraps long titles
 * with BreakAtWidth; the plain form collects its rows in PlainColumns, since the column widths are
 * known only after the last row.
 */
#include "Main/documents/OrderItemTables.h"

#include "Common/Database/DBAccess.h"
#include "Common/Database/OrderLineDetail.h"
#include "Common/Database/SqlDialect.h"
#include "Common/Orders/OrderTypeNames.h"
#include "Main/documents/ValueFormats.h"

#include <algorithm>
#include <utility>

namespace {

// The length of the first character of the text, so that a forced cut never splits one.
int FirstCharLength(const CString& text) {
    // UTF-8 continuation bytes have the form 10xxxxxx, so masking with 0xC0 gives 0x80 for them:
    // for the bytes C2 A3 the loop steps over A3 and the result is 2. An empty text still gives 1.
    int length = 1;
    while (length < text.GetLength() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        ++length;
    return length;
}

// Looks at each occurrence until one consists of template characters alone, so that key text
// inside a title or note cannot choose the Code column.
bool HasKey(const ValueText& text, const char* key) {
    // Keys count only as template text; the expander's own helper lives above this file.
    int at = 0;
    while ((at = text.text.Find(key, at)) >= 0) {
        bool allTemplate = true;
        for (int i = 0; i < CString(key).GetLength(); ++i)
            allTemplate = allTemplate && !text.IsData(at + i);
        if (allTemplate)
            return true;
        // Steps one character on, not a whole key, because only this starting point has been ruled
        // out.
        ++at;
    }
    return false;
}

// The 3 variant gives SKU and id joined by a slash, the 2 variant the SKU alone, and otherwise the
// id is shown. When a text holds several variants the 3 wins over the 2, because all of them
// receive the same table.
CString CodeText(const ValueText& text, const char* key3, const char* key2, const CString& sku,
                 const CString& id) {
    if (HasKey(text, key3))
        return sku + " / " + id;
    if (HasKey(text, key2))
        return sku;
    return id;
}

// The break element goes in as template and the pieces as data, so that only the pieces are
// escaped. An empty text appends nothing, as BreakAtWidth then yields no pieces.
void AppendBroken(ValueText& out, const CString& text, int width) {
    CStringArray pieces;
    BreakAtWidth(text, width, pieces);
    for (int i = 0; i < pieces.GetSize(); ++i) {
        if (i > 0)
            out.AppendTemplate("<br>");
        out.AppendData(pieces[i]);
    }
}

// Applies to the HTML tables only; the plain ones keep a title on one row, however long.
constexpr int kDescriptionWidth = 78;

// An empty value still gets its cell, so that the cells after it stay in their columns.
void AppendRightCell(ValueText& out, const CString& value) {
    out.AppendTemplate("<td><div align=\"right\">").AppendData(value).AppendTemplate("</div></td>");
}

// The characters of a UTF-8 text, for lining up columns.
int CharacterCount(const CString& text) {
    // Counts the bytes that start a character. A pound sign takes two bytes but counts as 1, so
    // amounts with a currency symbol still line up.
    int count = 0;
    for (int i = 0; i < text.GetLength(); ++i)
        count += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    return count;
}

// Plain-text rows whose cells are lined up under each other: the columns marked right-aligned
// take blanks before their cells, the others after, two blanks between columns.
class PlainColumns {
public:
    // There is one flag per column, and the number of flags also fixes the number of cells in each
    // row.
    explicit PlainColumns(std::vector<bool> rightAligned) : m_Right(std::move(rightAligned)) {}

    // Short rows are filled with empty cells and long ones cut, so that Text can use a cell's
    // position as index into the widths and flags. An empty list gives a blank line.
    void Row(std::vector<CString> cells) {
        cells.resize(m_Right.size());
        m_Rows.push_back(std::move(cells));
    }

    // The first pass finds the widest cell of each column and the second pads to it. Under the
    // headings Code, Description and Quantity (4, 11 and 8 wide), the cells A1, Cup and 2 get 2
    // blanks after, 8 after and 7 before.
    ValueText Text(const CString& lineBreak) const {
        std::vector<int> widths(m_Right.size(), 0);
        for (const std::vector<CString>& row : m_Rows)
            for (size_t c = 0; c < row.size(); ++c)
                widths[c] = std::max(widths[c], CharacterCount(row[c]));
        ValueText out;
        for (const std::vector<CString>& row : m_Rows) {
            CString line;
            for (size_t c = 0; c < row.size(); ++c) {
                // This cannot go below zero, because the width is the largest count in the column.
                const CString blanks(' ', widths[c] - CharacterCount(row[c]));
                if (c > 0)
                    line += "  ";
                line += m_Right[c] ? blanks + row[c] : row[c] + blanks;
            }
            // Empty cells at the end of a row would otherwise leave a tail of blanks.
            line.TrimRight(' ');
            // The cells count as data, so a key that stands in a title is not expanded by later
            // steps.
            out.AppendData(line).AppendTemplate(lineBreak);
        }
        return out;
    }

private:
    std::vector<bool> m_Right;
    std::vector<std::vector<CString>> m_Rows;
};

} // namespace

// A single CR LF anywhere decides for the whole text, even when its other lines end in a bare line
// feed.
CString PlainLineBreak(const ValueText& text) {
    return text.text.Find("\r\n") >= 0 ? CString("\r\n") : CString("\n");
}

// Takes pieces off the front until nothing is left, so each round has to shorten the rest or the
// loop would not end. A line that is empty or all blanks gives no piece at all.
void BreakAtWidth(const CString& line, int width, CStringArray& pieces) {
    if (width < 1)
        width = 1;
    CString rest = line;
    rest.TrimRight(' ');
    while (!rest.IsEmpty()) {
        // Blanks after the text, so that a piece that ends at the width is not cut back.
        CString work = rest + CString(' ', width);
        // CutAtWord removes the piece from work, so comparing the lengths shows whether it took
        // anything.
        const int before = work.GetLength();
        CString piece = CutAtWord(work, width);
        if (work.GetLength() >= before) {
            // Nothing was taken (a blank at the front of a narrow cut): take one character.
            const int length = FirstCharLength(rest);
            piece = rest.Left(length);
            work = rest.Mid(length);
        }
        piece.TrimRight(' ');
        // This also removes the padding added above; with it left on, the rest would never become
        // empty.
        work.TrimRight(' ');
        rest = work;
        pieces.Add(piece);
    }
}

// Shipping, tax and grand total come from the first line, while Total Sales is summed over the
// lines. Two lines of 10.00 and 5.00 with 3.00 postage and 1.00 insurance give Total Sales 15.00,
// Shipping/Handling 4.00 and SubTotal 19.00. Total is the stored grand total, not a sum of the
// rows above it. Without lines the totals print as zero amounts.
ValueText BuildItemsOrderedTable(const ValueText& text, const OrderSubstRecord& record,
                                 const CString& blankText, const std::vector<ItemsOrderedLine>& lines,
                                 bool html) {
    double shipping = 0, tax = 0, total = 0;
    if (!lines.empty()) {
        const ItemsOrderedLine& first = lines.front();
        shipping = first.dTotalPnP + first.dInsurance;
        tax = first.dInsuranceTax + first.dTotalPnPTax + first.dSubTotalTax;
        total = first.dGrandTotal;
    }
    const CString sign = GetCurrencySymbol(record.Currency, CString());

    if (!html) {
        PlainColumns table({false, false, true, true, true});
        table.Row({"Code", "Description", "Quantity", "Price", "Cost"});
        double totalSales = 0;
        for (const ItemsOrderedLine& line : lines) {
            CString quantity, price, cost;
            // A line with no quantity, or with neither id, title nor SKU, shows no quantity and no
            // price. Its cost is still shown and summed, so that the column adds up to Total
            // Sales.
            if (line.nQty != 0 &&
                !(line.sItemID.IsEmpty() && line.sItemTitle.IsEmpty() && line.sSKU.IsEmpty())) {
                quantity.Format("%ld", line.nQty);
                if (line.dPrice != 0)
                    price = FormatMoney(line.dPrice, sign);
            }
            if (line.dTotal != 0)
                cost = FormatMoney(line.dTotal, sign);
            table.Row({CodeText(text, "[%ITEMS_ORDERED3%]", "[%ITEMS_ORDERED2%]", line.sSKU, line.sItemID),
                       line.sItemTitle, quantity, price, cost});
            totalSales += line.dTotal;
        }
        table.Row({});
        table.Row({"", "", "", "Total Sales", FormatMoney(totalSales, sign)});
        // The row is left out only at exactly zero, so a negative amount is shown. SubTotal, Tax
        // and Total are printed even when they are zero.
        if (shipping != 0)
            table.Row({"", "", "", "Shipping/Handling", FormatMoney(shipping, sign)});
        table.Row({"", "", "", "SubTotal", FormatMoney(totalSales + shipping, sign)});
        table.Row({"", "", "", "Tax", FormatMoney(tax, sign)});
        table.Row({"", "", "", "Total", FormatMoney(total, sign)});
        const CString lineBreak = PlainLineBreak(text);
        ValueText out;
        // The heading stays outside the table rows, so its length does not widen the Code column.
        out.AppendTemplate("Items ordered" + lineBreak);
        return out.Append(table.Text(lineBreak));
    }

    ValueText out;
    out.AppendTemplate(
        "<b>Items ordered</b><br><table width=\"95%\" border=\"0\"><tr valignClass=10><td><b>Code  "
        "             </b></td><td><b>Description                        </b></td><td><b><div "
        "align=\"right\">           Quantity</div></b></td><td><b><div align=\"right\">          "
        "     Price</div></b></td><td><b><div align=\"right\">            Cost</div></b></td></tr>");
    double totalSales = 0;
    for (const ItemsOrderedLine& line : lines) {
        CString quantity, price, cost;
        // This is the same test as in the plain form above; the two have to change together.
        const bool noItem =
            line.nQty == 0 || (line.sItemID.IsEmpty() && line.sItemTitle.IsEmpty() && line.sSKU.IsEmpty());
        if (!noItem) {
            quantity.Format("%ld", line.nQty);
            if (line.dPrice != 0)
                price = FormatMoney(line.dPrice, sign);
        }
        if (line.dTotal != 0)
            cost = FormatMoney(line.dTotal, sign);
        out.AppendTemplate("<tr valign=\"top\"><td>");
        // Values must go in as data: FinishOrderMacroText escapes nothing else, so a title added
        // as template would reach the page as markup.
        out.AppendData(CodeText(text, "[%ITEMS_ORDERED3%]", "[%ITEMS_ORDERED2%]", line.sSKU, line.sItemID));
        out.AppendTemplate("</td><td>");
        AppendBroken(out, line.sItemTitle, kDescriptionWidth);
        out.AppendTemplate("</td>");
        AppendRightCell(out, quantity);
        AppendRightCell(out, price);
        AppendRightCell(out, cost);
        out.AppendTemplate("</tr>");
        totalSales += line.dTotal;
    }

    // Writes three blank cells, the label and the amount, to match the five columns. labelEnd
    // closes an element that label opens, as in the Total row, and bold does the same for the
    // amount. blankText is template text, so that an entity in it is not escaped.
    auto totalRow = [&](const char* label, const char* labelEnd, double amount, bool bold) {
        out.AppendTemplate("<tr valign=\"top\"><td>")
            .AppendTemplate(blankText)
            .AppendTemplate("</td><td>")
            .AppendTemplate(blankText)
            .AppendTemplate("</td><td>")
            .AppendTemplate(blankText)
            .AppendTemplate(CString("</td><td>") + label + labelEnd + "</td><td><div align=\"right\">" +
                            (bold ? "<b>" : ""))
            .AppendData(FormatMoney(amount, sign))
            .AppendTemplate(CString(bold ? "</b>" : "") + "</div></td></tr>");
    };
    totalRow("Total Sales", "", totalSales, false);
    if (shipping != 0)
        totalRow("Shipping/Handling", "", shipping, false);
    totalRow("SubTotal", "", totalSales + shipping, false);
    totalRow("Tax", "", tax, false);
    totalRow("<b>Total", "</b>", total, true);
    out.AppendTemplate("</table>");
    return out;
}

ValueText BuildItemsOrderedTable(const ValueText& text, const OrderSubstRecord& record,
                                 const CString& blankText, CDBAccess& database, bool html) {
    std::vector<ItemsOrderedLine> lines;
    COrderLineDetail rs(&database.GetDatabase());
    // By the order's key: a refund shares its sales number with other refunds of the order.
    rs.m_strFilter.Format("TOrderLine.nOrderSeq = TOrder.nOrderSeq AND TOrder.nOrderSeq = %ld",
                          record.OrderSeq);
    // Without a sort the database may return the rows in any order, and the renderer takes the
    // order's totals from the first one.
    rs.m_strSort = "TOrderLine.nOrderLineSeq";
    if (!rs.Open())
        return ValueText();
    for (; !rs.IsEOF(); rs.MoveNext()) {
        ItemsOrderedLine line;
        line.sItemID = rs.m_sItemID;
        line.sItemTitle = rs.m_sItemTitle;
        line.sSKU = rs.m_sSKU;
        line.nQty = rs.m_nQty;
        line.dPrice = rs.m_dPrice;
        line.dTotal = rs.m_dTotal;
        line.dTotalPnP = rs.m_dTotalPnP;
        line.dInsurance = rs.m_dInsurance;
        line.dInsuranceTax = rs.m_dInsuranceTax;
        line.dTotalPnPTax = rs.m_dTotalPnPTax;
        line.dSubTotalTax = rs.m_dSubTotalTax;
        line.dGrandTotal = rs.m_dGrandTotal;
        lines.push_back(line);
    }
    rs.Close();
    return BuildItemsOrderedTable(text, record, blankText, lines, html);
}

namespace {

struct PackingRow {
    CString sku;
    CString id;
    CString quantity; // empty for 0
};

// The number of rows follows ItemTitles, and the other lists may be shorter: a missing entry
// becomes an empty cell. The quantity is compared as text, so only the exact text 0 is blanked.
PackingRow PackingRowAt(const OrderSubstRecord& record, int i) {
    PackingRow row;
    row.sku = i < record.ItemSKUs.GetSize() ? record.ItemSKUs[i] : CString();
    row.id = i < record.ItemIDs.GetSize() ? record.ItemIDs[i] : CString();
    row.quantity = i < record.ItemQtys.GetSize() ? record.ItemQtys[i] : CString();
    if (row.quantity == "0")
        row.quantity.Empty();
    return row;
}

} // namespace

// Works from the record alone, with no database read. The plain form starts directly with the
// column headings, without the title line that the items-ordered table has.
ValueText BuildPackingTable(const ValueText& text, const OrderSubstRecord& record, const CString& blankText,
                            bool html) {
    if (!html) {
        PlainColumns table({false, false, true});
        table.Row({"Code", "Description", "Quantity"});
        for (int i = 0; i < record.ItemTitles.GetSize(); ++i) {
            const PackingRow row = PackingRowAt(record, i);
            table.Row({CodeText(text, "[%ITEMS_PACKING_LIST3%]", "[%ITEMS_PACKING_LIST2%]", row.sku, row.id),
                       record.ItemTitles[i], row.quantity});
        }
        return table.Text(PlainLineBreak(text));
    }
    ValueText out;
    out.AppendTemplate(
        "<table width=\"95%\" border=\"0\"><tr valignClass=10><td><b>Code               </b></td><td><b>"
        "Description                        </b></td><td><b><div align=\"right\">           "
        "Quantity</div></b></td></tr>");
    for (int i = 0; i < record.ItemTitles.GetSize(); ++i) {
        const PackingRow row = PackingRowAt(record, i);
        const CString& quantity = row.quantity;
        out.AppendTemplate("<tr valign=\"top\"><td>");
        out.AppendData(CodeText(text, "[%ITEMS_PACKING_LIST3%]", "[%ITEMS_PACKING_LIST2%]", row.sku, row.id));
        out.AppendTemplate("</td><td>");
        AppendBroken(out, record.ItemTitles[i], kDescriptionWidth);
        out.AppendTemplate("</td>");
        AppendRightCell(out, quantity);
        out.AppendTemplate("</tr>");
    }
    // The table closes with a row of three blank cells, also when the record has no items.
    out.AppendTemplate("<tr valign=\"top\"><td>")
        .AppendTemplate(blankText)
        .AppendTemplate("</td><td>")
        .AppendTemplate(blankText)
        .AppendTemplate("</td><td>")
        .AppendTemplate(blankText)
        .AppendTemplate("</td></tr></table>");
    return out;
}
