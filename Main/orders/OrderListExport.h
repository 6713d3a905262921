#pragma once
// The order export at its least and the export menu. The ticked orders go out in the view's
// columns (those not marked "no export") with the view's separator, quotes, column headings,
// header, footer and totals line, into the view's "ExportFile", written under a name of its own
// and renamed over the file only when complete, so a failed export leaves the old file.
#include "Main/orders/BaseWendleOrders.h"
#include "Platform/Afx/String.h"

#include <set>
#include <vector>

class CListRowData;
class CViewField;

namespace OrderListExport {

inline constexpr unsigned kExportCurrentView = 32784;
inline constexpr unsigned kAddToQuickExport = 35001;
inline constexpr unsigned kChangeExportOptions = 35000;
// Quick export of view n is command kQuickExportFirst + n, for every view the list can hold.
inline constexpr unsigned kQuickExportFirst = 33040;
inline constexpr unsigned kQuickExportLast = kQuickExportFirst + CBaseWendleOrders::kMaxViews - 1;
inline constexpr bool IsQuickExportCommand(unsigned command) {
    return command >= kQuickExportFirst && command <= kQuickExportLast;
}
inline constexpr const char* kSelectFirst = "You should select (tick) orders before exporting";
inline constexpr const char* kNothingTicked = "You can export any selected orders to any view";
// Formatted with the ticked count and the file.
inline constexpr const char* kExportedTo = "The %ld selected orders were exported to %s";

struct MenuItem {
    CString strText;
    unsigned nCommand = 0; // 0 for a separator or the heading
    bool bEnabled = true;
    bool bSeparator = false;
};
// The export menu: the current-view export, the quick-export addition when the current view is
// not one, the heading and one item per view marked "Exportable" (enabled only with ticked rows).
std::vector<MenuItem> BuildMenu(const CBaseWendleOrders& list, bool anyTicked);
// The view a quick-export command names: the first view with the name of view (command - first),
// as views may share a name; -1 outside the range.
long QuickExportView(const CBaseWendleOrders& list, unsigned command);

// The export's text: CR LF lines.
CString BuildText(const ViewRecord& record, const std::vector<const CViewField*>& columns, long view,
                  const std::vector<const CListRowData*>& rows, const std::set<int>& ticked);

// Writes the ticked rows of view `view` to its export file. Returns the file written, empty when
// nothing was (no ticked row, no file named, or the write failed: `problem` says which).
CString ExportOrders(const CBaseWendleOrders& list, long view, const std::vector<const CListRowData*>& rows,
                     CString& problem);

} // namespace OrderListExport
