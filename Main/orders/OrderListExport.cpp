/*
 * Offers the export commands of the order list and writes the ticked orders to a delimited text
 * file. The menu encodes a view's index in the command number, and a matching function decodes it
 * again. An export checks the view, the ticks and the file name, builds the whole text in memory,
 * and only then writes it through a part file that is committed to the target. The view's record
 * decides the separator, the quoting and which extra lines appear.
 */
#include "Main/orders/OrderListExport.h"

#include "Common/Files/PartFile.h"
#include "Common/Helpers/FileHelpers.h"
#include "Common/Orders/ListRowData.h"
#include "Common/Orders/ViewField.h"
#include "Main/orders/OrderListFill.h"
#include "Main/orders/OrderListTotals.h"

#include <algorithm>
#include <unistd.h>

namespace OrderListExport {
namespace {

// Without "Quote each value" a value still goes between quotes when it holds the separator, the
// quote or a line break: written bare, it would split its record or its line.
CString Quoted(const CString& text, const ViewRecord& record, const CString& separator) {
    const CString quote = record.QuoteChar.IsEmpty() ? CString("\"") : record.QuoteChar;
    if (!record.IncQuotes && text.Find(separator) < 0 && text.Find(quote) < 0 && text.Find('\r') < 0 &&
        text.Find('\n') < 0)
        return text;
    CString inner = text;
    // Quotes inside the value are doubled so that a reader can tell them from the closing one: say
    // "hi" becomes "say ""hi""".
    inner.Replace(quote, quote + quote);
    return quote + inner + quote;
}

} // namespace

// The ticks affect only the quick export entries; the current view command is added in either
// case.
std::vector<MenuItem> BuildMenu(const CBaseWendleOrders& list, bool anyTicked) {
    std::vector<MenuItem> items;
    items.push_back({"&Export orders with Current view", kExportCurrentView});
    const long current = list.m_nCurrentView;
    // The range tests come first because they guard the array lookup. A current view outside the
    // array gets the entry as well.
    if (current < 0 || current >= CBaseWendleOrders::kMaxViews || !list.m_ViewRecords[current].Exportable)
        items.push_back({"Add current view to Quick e&xport list", kAddToQuickExport});
    items.push_back({CString(), 0, true, true});
    items.push_back({"Export selected orders with following Quick Export views", 0, false});
    // The view count is capped at the array's size, so the loop cannot read past m_ViewRecords.
    const long views = std::min<long>(list.m_nNumViews, CBaseWendleOrders::kMaxViews);
    for (long view = 0; view < views; ++view) {
        if (!list.m_ViewRecords[view].Exportable)
            continue;
        const CString name = view < list.m_arrViewNames.GetSize() ? list.m_arrViewNames[view] : CString();
        // View 4 gets kQuickExportFirst + 4, which QuickExportView turns back into 4. Skipped
        // views leave gaps in the numbers.
        items.push_back({name, kQuickExportFirst + static_cast<unsigned>(view), anyTicked});
    }
    return items;
}

// Returns -1 for a command outside the quick export range or for a view that has no name entry.
long QuickExportView(const CBaseWendleOrders& list, unsigned command) {
    if (command < kQuickExportFirst || command > kQuickExportLast)
        return -1;
    const long index = static_cast<long>(command - kQuickExportFirst);
    if (index >= list.m_nNumViews || index >= list.m_arrViewNames.GetSize())
        return -1;
    // Views are resolved by name and the first one wins: with names A, B, A the command for view 2
    // returns view 0.
    for (long view = 0; view <= index; ++view) {
        if (list.m_arrViewNames[view] == list.m_arrViewNames[index])
            return view;
    }
    return index;
}

// Builds the lines in a fixed order: free header text, column names, ticked rows, totals, free
// footer text. The two free texts are written as they are, without quoting.
CString BuildText(const ViewRecord& record, const std::vector<const CViewField*>& columns, long view,
                  const std::vector<const CListRowData*>& rows, const std::set<int>& ticked) {
    const CString separator = record.Separator.IsEmpty() ? CString(",") : record.Separator;
    // Holds positions in `columns`, not the columns themselves, because the row texts and the
    // totals use the same positions. Hidden columns therefore do not shift the cells.
    std::vector<size_t> exported;
    for (size_t c = 0; c < columns.size(); ++c) {
        if (!columns[c]->m_bNoExport)
            exported.push_back(c);
    }
    auto line = [&](const std::vector<CString>& cells) {
        CString text;
        for (size_t i = 0; i < cells.size(); ++i) {
            if (i > 0)
                text += separator;
            text += Quoted(cells[i], record, separator);
        }
        return text + "\r\n";
    };
    CString text;
    if (record.IncHeader && !record.HeaderTxt.IsEmpty())
        text += record.HeaderTxt + "\r\n";
    if (record.IncHeaders) {
        std::vector<CString> names;
        // The field's name for this view is used, or its general name when that is empty. `view`
        // must be a valid index here; ExportOrders has checked it.
        for (size_t c : exported)
            names.push_back(columns[c]->m_strViewNames[view].IsEmpty() ? columns[c]->m_strName
                                                                       : columns[c]->m_strViewNames[view]);
        text += line(names);
    }
    std::vector<double> totals(columns.size(), 0.0);
    // The set is sorted, so rows come out in ascending row order, not in the order they were
    // ticked. Row numbers outside the list and null rows are skipped.
    for (int row : ticked) {
        if (row < 0 || static_cast<size_t>(row) >= rows.size() || !rows[static_cast<size_t>(row)])
            continue;
        const CListRowData& data = *rows[static_cast<size_t>(row)];
        std::vector<CString> cells;
        for (size_t c : exported) {
            // A row with fewer texts than there are columns gives empty cells, which keeps the
            // separators lined up.
            const CString cell = static_cast<int>(c) < data.m_arrTexts.GetSize()
                                     ? data.m_arrTexts[static_cast<int>(c)]
                                     : CString();
            totals[c] += OrderListTotals::CellAmount(cell, CString());
            cells.push_back(cell);
        }
        text += line(cells);
    }
    if (record.IncTots) {
        std::vector<CString> cells;
        for (size_t c : exported) {
            CString total;
            // Amounts were summed for each exported column, but only those marked as totals show
            // one; the others stay blank to hold their place.
            if (columns[c]->m_bTotal)
                total.Format("%.2f", totals[c]);
            cells.push_back(total);
        }
        text += line(cells);
    }
    if (record.IncFooter && !record.FooterTxt.IsEmpty())
        text += record.FooterTxt + "\r\n";
    return text;
}

// Returns the path written, or an empty text on failure.
CString ExportOrders(const CBaseWendleOrders& list, long view, const std::vector<const CListRowData*>& rows,
                     CString& problem) {
    problem.Empty();
    // A view out of range is the one failure that leaves `problem` empty, so callers must test the
    // returned path as well.
    if (view < 0 || view >= CBaseWendleOrders::kMaxViews)
        return CString();
    const ViewRecord& record = list.m_ViewRecords[view];
    if (list.m_setCheckedRows.empty()) {
        problem = kSelectFirst;
        return CString();
    }
    if (record.ExportFile.IsEmpty()) {
        problem = "The view names no export file";
        return CString();
    }
    // A name starting with a slash is used as it stands; other names are resolved by
    // GetProgramPath.
    const CString target =
        record.ExportFile.Left(1) == "/" ? record.ExportFile : GetProgramPath(record.ExportFile);
    const CString text =
        BuildText(record, COrderListFill::ViewColumns(list, view), view, rows, list.m_setCheckedRows);
    CString part;
    const int fd = OpenPartFile(target, part);
    if (fd < 0) {
        problem = "Unable to create " + target;
        return CString();
    }
    if (!WriteToPart(fd, text.GetString(), static_cast<size_t>(text.GetLength()))) {
        // After a failed write the part file is closed and deleted here, and the message names the
        // target, which is the file the user knows.
        close(fd);
        unlink(part);
        problem = "Unable to write " + target;
        return CString();
    }
    if (!CommitPartFile(fd, part, target)) {
        problem = "Unable to write " + target;
        return CString();
    }
    return target;
}

} // namespace OrderListExport
