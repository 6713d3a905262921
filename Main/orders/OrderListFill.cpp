/*
 * Turns a view and a filter into one SELECT with bound values, and turns the rows it returns into
 * list rows. BuildQuery picks the joins from the tables the field SQL mentions, then gathers the
 * conditions in a ConditionBuilder, which appends their values to the query in step with the text.
 * Fill runs the paged form of that statement, adding an order number and a row count after those
 * values; it relies on the key columns and the ordering by order number that BuildQuery wrote.
 * StoredValue reads a single field over the same joins as an order row.
 */
#include "Main/orders/OrderListFill.h"

#include "Common/Database/DBAccess.h"
#include "Common/Database/DBProductDetails.h"
#include "Common/Orders/ListRowData.h"
#include "Common/Orders/OrderCodeTables.h"
#include "Common/Orders/ViewField.h"
#include "Main/catalog/CatalogSearch.h"
#include "Main/orders/BaseWendleOrders.h"
#include "Main/orders/OrderListCriteria.h"
#include "Platform/Db/DBException.h"
#include "Platform/Db/PreparedStatement.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

using namespace OrderListCriteria;
using Cell = CRecordset::Cell;

// The order with its customers and custom values; a missing customer keeps the order listed.
constexpr const char* kOrderJoins =
    "TOrder LEFT JOIN TCustomer AS Invoice ON Invoice.nCustSeq = TOrder.nInvoiceSeq "
    "LEFT JOIN TCustomer AS Delivery ON Delivery.nCustSeq = TOrder.nDeliverySeq "
    "LEFT JOIN TCustomValues ON TCustomValues.nOrderSeq = TOrder.nOrderSeq";
// Every line of the order, one row each.
constexpr const char* kEveryLine = " LEFT JOIN TOrderLine ON TOrderLine.nOrderSeq = TOrder.nOrderSeq";
// One row per order: a line column of an order row shows the order's first line.
constexpr const char* kFirstLine =
    " LEFT JOIN TOrderLine ON TOrderLine.nOrderLineSeq = (SELECT MIN(L.nOrderLineSeq) FROM TOrderLine AS L "
    "WHERE L.nOrderSeq = TOrder.nOrderSeq)";
// A product has one TProductMinor row per selling platform; the first one stands for it, or
// every line (and, by its first line, every order) would be listed once per platform.
CString ProductJoins() {
    // Both joins refer to TOrderLine, so a lines join has to stand before this text in the FROM
    // clause.
    return " LEFT JOIN TProductMain ON TProductMain.nID = TOrderLine.nProductSeq"
           " LEFT JOIN TProductMinor ON TProductMinor.nID = TOrderLine.nProductSeq AND " +
           FirstPlatformRowCondition("TOrderLine.nProductSeq");
}

// The columns every row starts with, before the view's.
constexpr int kKeyColumns = 7;

constexpr const char* kPaid = "(TOrder.nPaymentStatus = 10)";
// In SQL, NULL <> 10 is not true, so without the IS NULL half an order with no payment status
// would match neither kPaid nor kNotPaid. The other negative conditions below follow the same
// pattern.
constexpr const char* kNotPaid = "(TOrder.nPaymentStatus IS NULL OR TOrder.nPaymentStatus <> 10)";
constexpr const char* kShipped = "(TOrder.nShippedStatus = 1)";
constexpr const char* kNotShipped = "(TOrder.nShippedStatus IS NULL OR TOrder.nShippedStatus <> 1)";
// An order that never had its state written is live.
constexpr const char* kDeleted = "(TOrder.nState = 1)";
constexpr const char* kLive = "(TOrder.nState IS NULL OR TOrder.nState <> 1)";
constexpr const char* kNotRefund = "(TOrder.nOrderType IS NULL OR TOrder.nOrderType <> 1)";

// A plain substring test that ignores case: "TProduct" finds both TProductMain and TProductMinor.
// A match elsewhere in the text, such as in a literal, only brings in a join that was not needed.
bool Mentions(const CString& sql, const char* table) {
    CString upper = sql;
    upper.MakeUpper();
    CString name = table;
    name.MakeUpper();
    return upper.Find(name) >= 0;
}

// One column of these classes is enough to switch the whole view from a row per order to a row per
// line.
bool ShowsLines(const CViewField* field) {
    return field->m_nClass == 10 || field->m_nClass == 15 || field->m_nClass == 14;
}

// The result is pasted into the SQL as text, so the number picks from fixed names; an unknown
// number falls back to the checkout date.
const char* DateColumn(long which) {
    switch (which) {
    case 1:
        return "TOrder.sPaymentDate";
    case 2:
        return "TOrder.sDispatchDate";
    case 3:
        return "TOrder.sImportDate";
    default:
        return "TOrder.sCheckoutDate";
    }
}

// Joins conditions with AND and keeps their values in the query it refers to, which must outlive
// it. The "?" marks are matched by position, so values must be added in the order their marks
// appear in the text. A condition holding an OR needs its own parentheses, since AND binds
// tighter.
class ConditionBuilder {
public:
    explicit ConditionBuilder(OrderListQuery& query) : m_query(query) {}

    void Add(const CString& condition) {
        m_text += m_text.IsEmpty() ? " WHERE " : " AND ";
        m_text += condition;
    }
    // A condition with its values.
    void Add(const CString& condition, std::initializer_list<Cell> values) {
        Add(condition);
        m_query.Values.insert(m_query.Values.end(), values.begin(), values.end());
    }
    void AddValues(const std::vector<Cell>& values) {
        m_query.Values.insert(m_query.Values.end(), values.begin(), values.end());
    }
    // The upper end is exclusive. With both ends set this adds (column <> '' AND column >= ? AND
    // column < ?) and two values; with neither it still drops rows without a date and adds no
    // value. A NULL date fails the first test too.
    void AddDateRange(const CString& column, const StoredRange& range) {
        // An empty stored date is no date: it is neither before nor after anything.
        CString condition = "(" + column + " <> ''";
        std::vector<Cell> values;
        if (!range.strFrom.IsEmpty()) {
            condition += " AND " + column + " >= ?";
            values.emplace_back(std::string(range.strFrom.GetString()));
        }
        if (!range.strBefore.IsEmpty()) {
            condition += " AND " + column + " < ?";
            values.emplace_back(std::string(range.strBefore.GetString()));
        }
        condition += ")";
        Add(condition);
        AddValues(values);
    }
    const CString& Text() const { return m_text; }

private:
    OrderListQuery& m_query;
    CString m_text;
};

Cell TextCell(const CString& text) {
    return Cell(std::string(text.GetString()));
}

// A filter type or criterion code that has no case here adds no condition, so the list is then not
// narrowed by the field. The field's SQL is wrapped in parentheses because it may be a whole
// expression, whose operators would otherwise mix with the comparison.
void AddFieldCriterion(ConditionBuilder& where, const CViewField& field, const OrderListFilter& filter) {
    const CString expr = "(" + field.m_strFieldSQL + ")";
    // Text criteria fold the case of every letter, as the list's find does.
    const CString folded = FoldedExpression(field.m_strFieldSQL);
    const CString like = folded + " LIKE ?" + kLikeEscape;
    switch (field.m_nFilterType) {
    case 1:
    case 13:
        switch (filter.nCriterion) {
        case kContaining:
            where.Add(like, {TextCell(LikeContainsPattern(filter.strValue))});
            return;
        case kStartingWith:
            where.Add(like, {TextCell(LikeText(filter.strValue) + "%")});
            return;
        case kEndingWith:
            where.Add(like, {TextCell("%" + LikeText(filter.strValue))});
            return;
        case kTextEquals:
            where.Add(folded + " = ?", {TextCell(FoldedText(filter.strValue))});
            return;
        // A field with no value counts as different from the text, which the <> alone would not
        // give for NULL.
        case kNotEqualTo:
            where.Add("(" + expr + " IS NULL OR " + folded + " <> ?)",
                      {TextCell(FoldedText(filter.strValue))});
            return;
        case kIsOneOf: {
            CString marks;
            std::vector<Cell> values;
            int start = 0;
            const CString& list = filter.strValue;
            // The <= lets the loop run once more at the very end of the text, so an empty value
            // still yields one mark and IN () cannot arise. "a, b" gives the items "a" and "b"
            // with start going 0, 2, 5; "a," gives "a" and an empty item.
            while (start <= list.GetLength()) {
                int comma = list.Find(',', start);
                if (comma < 0)
                    comma = list.GetLength();
                CString item = list.Mid(start, comma - start);
                item.Trim();
                marks += marks.IsEmpty() ? "?" : ", ?";
                values.push_back(TextCell(FoldedText(item)));
                start = comma + 1;
            }
            where.Add(folded + " IN (" + marks + ")");
            where.AddValues(values);
            return;
        }
        default:
            return;
        }
    case 2:
        if (std::optional<StoredRange> range =
                DateRange(filter.nCriterion, filter.dtNow, filter.dtFrom, filter.dtTo))
            where.AddDateRange(expr, *range);
        return;
    case 3:
    case 15:
        switch (filter.nCriterion) {
        case kNumberEquals:
            where.Add(expr + " = ?", {Cell(filter.dFrom)});
            return;
        case kLessThan:
            where.Add(expr + " < ?", {Cell(filter.dFrom)});
            return;
        case kGreaterThan:
            where.Add(expr + " > ?", {Cell(filter.dFrom)});
            return;
        case kGreaterOrEqual:
            where.Add(expr + " >= ?", {Cell(filter.dFrom)});
            return;
        case kLessOrEqual:
            where.Add(expr + " <= ?", {Cell(filter.dFrom)});
            return;
        // Both ends are included, and a from above the to matches nothing. As with the other
        // number criteria, a NULL field fails the comparison and its row is left out.
        case kBetween:
            where.Add(expr + " >= ? AND " + expr + " <= ?", {Cell(filter.dFrom), Cell(filter.dTo)});
            return;
        default:
            return;
        }
    case 4:
    case 8:
    case 9:
        where.Add(expr + " = ?", {Cell(static_cast<long long>(filter.nCode))});
        return;
    case 5:
        // The list offers the letters; the order keeps 1 for shipped and 0 for not.
        where.Add(filter.nCode == 'N' ? "(" + expr + " IS NULL OR " + expr + " = 0)" : expr + " = 1");
        return;
    case 11:
        where.Add(filter.nCode == kYes ? "(" + expr + " <> 0)"
                                       : "(" + expr + " IS NULL OR " + expr + " = 0)");
        return;
    // Compares the value as given, without the folding that types 1 and 13 use.
    case 12:
        where.Add(expr + " = ?", {TextCell(filter.strValue)});
        return;
    default:
        return;
    }
}

// Words a stored value for display: type 15 turns "12.5" into "12.50", type 11 turns "0" into
// "No". An empty value stays empty, so a missing one is not shown as "0.00" or "No".
CString CellText(const CViewField& field, const CString& raw) {
    switch (field.m_nFilterType) {
    case 2:
        return FormatStoredDate(raw, true);
    case 4:
        return raw.IsEmpty() ? raw : GetPaymentStatusText(raw, false);
    case 8:
    case 9:
        return raw.IsEmpty() ? raw : GetPrintStatusText(raw);
    case 11:
        return raw.IsEmpty() ? raw : CString(atol(raw) != 0 ? "Yes" : "No");
    case 15: {
        if (raw.IsEmpty())
            return raw;
        CString money;
        money.Format("%.2f", atof(raw));
        return money;
    }
    default:
        return raw;
    }
}

} // namespace

// `view` indexes each field's order array unchecked, so the caller must pass a valid view. Zero or
// less hides a field, and the stable sort keeps equal values in list order: orders 2, 0, 1, 2 give
// the third field, then the first, then the fourth.
std::vector<const CViewField*> COrderListFill::ViewColumns(const CBaseWendleOrders& list, long view) {
    std::vector<const CViewField*> columns;
    for (const CViewField* field : list.m_arrViewFields) {
        if (field->m_nViewOrder[view] > 0)
            columns.push_back(field);
    }
    std::stable_sort(columns.begin(), columns.end(), [view](const CViewField* a, const CViewField* b) {
        return a->m_nViewOrder[view] < b->m_nViewOrder[view];
    });
    return columns;
}

// The columns in the result point at the list's own fields, so the query must not be used after
// those fields are gone.
OrderListQuery COrderListFill::BuildQuery(const CBaseWendleOrders& list, long view,
                                          const OrderListFilter& filter) {
    OrderListQuery query;
    query.Columns = ViewColumns(list, view);
    const CViewField* criterionField = nullptr;
    // The criterion may name a field that the view does not show. An unknown id, or a field
    // without SQL, leaves the criterion out.
    if (filter.nFieldId > 0) {
        for (const CViewField* field : list.m_arrViewFields) {
            if (field->m_nID == filter.nFieldId) {
                criterionField = field;
                break;
            }
        }
        if (criterionField && criterionField->m_strFieldSQL.IsEmpty())
            criterionField = nullptr;
    }

    bool needsLines = false;
    bool needsProducts = false;
    auto note = [&](const CViewField* field) {
        query.bLineRows |= ShowsLines(field);
        needsLines |= Mentions(field->m_strFieldSQL, "TOrderLine");
        needsProducts |= Mentions(field->m_strFieldSQL, "TProduct");
    };
    for (const CViewField* field : query.Columns)
        note(field);
    // The criterion adds joins but does not set bLineRows. In a view with one row per order, a
    // criterion on a line field therefore tests the order's first line only.
    if (criterionField) {
        needsLines |= Mentions(criterionField->m_strFieldSQL, "TOrderLine");
        needsProducts |= Mentions(criterionField->m_strFieldSQL, "TProduct");
    }
    needsLines |= needsProducts || query.bLineRows;

    // Fill reads these columns by position, cells 0 to 6, and expects the view's columns from
    // kKeyColumns on. A change here must be made in both places.
    CString sql = "SELECT TOrder.nOrderSeq, TOrder.nPaymentStatus, TOrder.nColourSeq, ";
    sql += query.bLineRows ? "TOrderLine.nOrderLineSeq" : "-1";
    sql += ", TOrder.dGrandTotal, TOrder.nState, TOrder.nShippedStatus";
    // A field without SQL still takes a place as NULL, so that column c of the view stays at cell
    // c + 7.
    for (const CViewField* field : query.Columns)
        sql += field->m_strFieldSQL.IsEmpty() ? CString(", NULL") : ", (" + field->m_strFieldSQL + ")";
    CString from = " FROM ";
    from += kOrderJoins;
    if (needsLines)
        from += query.bLineRows ? kEveryLine : kFirstLine;
    if (needsProducts)
        from += ProductJoins();
    sql += from;

    ConditionBuilder where(query);
    switch (filter.nRecordType) {
    case kRecordsNotShipped:
        where.Add(kNotShipped);
        break;
    case kRecordsPaidAndShipped:
        where.Add(CString(kPaid) + " AND " + kShipped);
        break;
    case kRecordsShipped:
        where.Add(kShipped);
        break;
    case kRecordsNotPaidOrNotShipped:
        where.Add(CString("(") + kNotPaid + " OR " + kNotShipped + ")");
        break;
    case kRecordsNotPaid:
        where.Add(kNotPaid);
        break;
    default:
        break;
    }
    if (filter.nShopType > 0)
        where.Add("TOrder.nOrderType = ?", {Cell(static_cast<long long>(filter.nShopType))});
    if (filter.nColour != OrderListFilter::kAnyColour)
        where.Add("TOrder.nColourSeq = ?", {Cell(static_cast<long long>(filter.nColour))});
    if (filter.nDateChoice != 0) {
        if (std::optional<StoredRange> range =
                DateRange(filter.nDateChoice, filter.dtNow, filter.dtFrom, filter.dtTo))
            where.AddDateRange(DateColumn(filter.nDateColumn), *range);
    }
    if (criterionField)
        AddFieldCriterion(where, *criterionField, filter);
    if (filter.nDeleted == OrderListFilter::kDeletedHidden)
        where.Add(kLive);
    else if (filter.nDeleted == OrderListFilter::kDeletedOnly)
        where.Add(kDeleted);
    if (!filter.bRefunds)
        where.Add(kNotRefund);
    if (filter.nTopOrders > 0) {
        // The newest orders among those the conditions so far pass: the same joins and conditions
        // again, with their values bound a second time.
        const std::vector<Cell> values = query.Values;
        // This must come after the other filters, as it repeats their text. With only shop type 3
        // and the newest 5, the values become 3, 3, 5: outer condition, inner condition, limit.
        // DISTINCT is needed because the joins can give an order several rows and LIMIT counts
        // rows: two lines in the newest order would use up a limit of 2.
        CString newest = "TOrder.nOrderSeq IN (SELECT DISTINCT TOrder.nOrderSeq" + from + where.Text() +
                         " ORDER BY TOrder.nOrderSeq DESC LIMIT ?)";
        where.Add(newest);
        where.AddValues(values);
        where.AddValues({Cell(static_cast<long long>(filter.nTopOrders))});
    }
    // Paging depends on this order: rows of one order must be adjacent and order numbers must
    // rise, or continuing after the last number would skip or repeat rows.
    const CString order = query.bLineRows ? " ORDER BY TOrder.nOrderSeq, TOrderLine.nOrderLineSeq"
                                          : " ORDER BY TOrder.nOrderSeq";
    query.strSQL = sql + where.Text() + order;
    // The two extra marks come last, so Fill can append their values to Values. The page condition
    // stays outside the newest-orders subquery, so that subquery has the same conditions on every
    // page.
    query.strPageSQL = sql + where.Text() + (where.Text().IsEmpty() ? " WHERE " : " AND ") +
                       "TOrder.nOrderSeq > ?" + order + " LIMIT ?";
    return query;
}

// Reads only the first row found. A product field needs the lines join as well, since the product
// joins hang on it, hence the test for either table.
std::optional<CString> COrderListFill::StoredValue(CDBAccess& database, const CViewField& field,
                                                   long orderSeq) {
    if (field.m_strFieldSQL.IsEmpty())
        return std::nullopt;
    CString sql = "SELECT (" + field.m_strFieldSQL + ") FROM ";
    sql += kOrderJoins;
    const bool products = Mentions(field.m_strFieldSQL, "TProduct");
    if (products || Mentions(field.m_strFieldSQL, "TOrderLine"))
        sql += kFirstLine;
    if (products)
        sql += ProductJoins();
    sql += " WHERE TOrder.nOrderSeq = ?";
    std::vector<CStringArray> found;
    if (!database.QueryRowsBound(sql, {Cell(static_cast<long long>(orderSeq))}, found) || found.empty() ||
        found[0].GetSize() < 1)
        return std::nullopt;
    return found[0][0];
}

bool COrderListFill::Fill(CDBAccess& database, const CBaseWendleOrders& list, long view,
                          const OrderListFilter& filter, std::vector<std::unique_ptr<CListRowData>>& rows,
                          long pageRows) {
    rows.clear();
    const OrderListQuery query = BuildQuery(list, view, filter);
    const size_t columns = query.Columns.size();
    std::vector<bool> numeric(columns);
    // A row keeps numbers up to its last numeric column only: the sort reads no others.
    size_t numberColumns = 0;
    // With five columns of which 0 and 2 are numeric, numberColumns is 3: column 1 keeps an unused
    // slot, and columns 3 and 4 have none.
    for (size_t c = 0; c < columns; ++c) {
        numeric[c] = query.Columns[c]->m_nSortType >= 2 && query.Columns[c]->m_nSortType <= 5;
        if (numeric[c])
            numberColumns = c + 1;
    }
    // Both buffers are reused for each row. The views point into the texts, so they hold only
    // until the next row overwrites them.
    std::vector<CString> texts(columns);
    std::vector<std::string_view> views(columns);
    auto makeRow = [&](CStringArray& cells) {
        auto row = std::make_unique<CListRowData>();
        row->m_nOrderSeq = atol(cells[0]);
        row->m_nPaymentStatus = atol(cells[1]);
        // atol gives 0 for an empty cell, so an empty colour or line number is turned into -1 to
        // keep it apart from a real 0.
        row->m_nColour = cells[2].IsEmpty() ? -1 : atol(cells[2]);
        row->m_nOrderLineSeq = cells[3].IsEmpty() ? -1 : atol(cells[3]);
        row->m_bRefund = atof(cells[4]) < 0;
        // A deleted order shows as deleted whether shipped or not: the delete button undeletes it.
        if (atol(cells[5]) == 1)
            row->m_nImage = 2;
        else if (atol(cells[6]) == 1)
            row->m_nImage = 1;
        row->m_arrNumbers.resize(numberColumns);
        for (size_t c = 0; c < columns; ++c) {
            const CViewField& field = *query.Columns[c];
            CString& raw = cells[static_cast<int>(c) + kKeyColumns];
            // A field without SQL shows its value text, as does a fixed value (the catalogue gives
            // those the SQL ''); an entered custom value falls back to it.
            if (raw.IsEmpty() &&
                (field.m_strFieldSQL.IsEmpty() || field.m_nClass == 11 || field.m_nClass == 12))
                raw = field.m_strViewValues[view];
            // Taken after the fallback value is filled in but before CellText words it, so sorting
            // uses the stored number and not a text such as "Yes". An empty cell counts as 0.
            if (numeric[c])
                row->m_arrNumbers[c] = atof(raw);
            texts[c] = CellText(field, raw);
            views[c] = texts[c].view();
        }
        row->m_arrTexts.Assign(views);
        return row;
    };
    // A page that ends inside an order (one row per line, or per custom value) leaves that order to
    // the next page, which starts after the last whole order; a page of one order is read again,
    // twice the size, until it holds the whole order.
    if (pageRows < 1)
        pageRows = 1;
    // The lowest possible start, so that the first page's "greater than" test does not cut off low
    // or negative order numbers.
    long long after = LLONG_MIN;
    long limit = pageRows;
    bool whole = false;
    std::vector<std::unique_ptr<CListRowData>> page;
    try {
        // Prepared once for all pages, as only the last two bound values change between reads.
        CPreparedStatement statement(&database.GetDatabase(), query.strPageSQL);
        while (!whole) {
            std::vector<Cell> values = query.Values;
            values.emplace_back(after);
            values.emplace_back(static_cast<long long>(limit));
            page.clear();
            statement.ForEachRow(values, [&](CStringArray& cells) { page.push_back(makeRow(cells)); });
            // Fewer rows than asked for means the end was reached. A page that is exactly full may
            // also be the last, which costs one more read. Raising pageRows to at least 1 ensures
            // that a full page has a last row to look at.
            whole = static_cast<long>(page.size()) < limit;
            size_t keep = page.size();
            if (!whole) {
                const long last = page.back()->m_nOrderSeq;
                // With a limit of 4 and rows of orders 1, 1, 2, 2, keep falls to 2 and the next
                // page starts after order 1, reading order 2 again from its first line.
                while (keep > 0 && page[keep - 1]->m_nOrderSeq == last)
                    --keep;
                // `after` is left alone here, so the same start is read with more room. If order 2
                // has 5 lines, a limit of 4 keeps nothing and a limit of 8 then holds all of it.
                if (keep == 0) {
                    limit *= 2;
                    continue;
                }
                after = page[keep - 1]->m_nOrderSeq;
            }
            for (size_t i = 0; i < keep; ++i)
                rows.push_back(std::move(page[i]));
            // Undoes any doubling, so one large order does not enlarge the pages that follow.
            limit = pageRows;
        }
    } catch (const CDBException& e) {
        // The page is cleared before each read, so it holds only rows of the read that failed,
        // none of them moved yet. The last order among them may be incomplete.
        for (auto& row : page)
            rows.push_back(std::move(row));
        CString context;
        // Reports the unpaged statement with its "?" marks; the bound values are not part of the
        // message.
        context.Format("Unable to run the SQL <%s>", query.strSQL.GetString());
        database.ReportDbError(context, e);
        return false;
    }
    return true;
}
