/*
 * Makes the choices and builds the texts that the order-list window needs at its start and for its
 * commands, leaving display and database work to the caller. The first-start flag is read and
 * written under one key per site, so both functions must build that key alike. Colouring takes two
 * steps: ColourSelectedRows repaints the rows and returns their keys, then ColourStatement puts
 * those keys into the SQL text.
 */
#include "Main/orders/OrderListStart.h"

#include "Common/Orders/ListRowData.h"
#include "Common/Orders/ViewField.h"
#include "Common/Settings/RegistryKey.h"

#include <algorithm>

namespace OrderListStart {

const std::vector<const char*>& Tips() {
    static const std::vector<const char*> tips = {
        "To help you use the features of Fennick Order Processing assistant messages are displayed. You can "
        "configure how these are displayed by selecting the 'Manage Assistant Messages' menu option under "
        "the "
        "Tools menu.",
        "To process an order first tick the order on the left",
        "To only show certain orders create a filter by selecting a Field, Criteria and Value. You can "
        "change the "
        "fields shown in the orders list and also those available for filtering by edting your view (press "
        "the "
        "Customize Current View menu option under View menu option to edit your view)",
        "You can print the current order information by selecting the Print Order View menu option under the "
        "File "
        "menu option.",
        "You can view order details by double clicking on an order.",
        "To find an order quickly simply type your text in and press the 'Search for orders with' button (or "
        "press "
        "F3).",
        "You can assign colours to orders by using the right mouse button. You can then filter orders using "
        "thes "
        "assigned colours",
        "You can change, or add, colours and colour names by clicking on the button next to the Highlight "
        "Colour "
        "Filter",
        "You can track which emails have been sent for an order, by setting the 'Add comment to order memo "
        "when "
        "sent' option in the Email optons.",
        "You can share your Order views by exportng them from your PC and importing them to other PCs.",
        "You can export orders using the Export Orders menu option\n(and defining a view with the required "
        "information).",
        "You can create your own order values (per order or for all orders) by using the Custom Value types "
        "when "
        "creating views.",
        "You can perform calculations on fields to display additional information\n(see the Help in "
        "'Customizing "
        "Current View').",
        "You can change the date filter criteria by clicking on the button to the right of the criteria "
        "choices.",
    };
    return tips;
}

void ShowStartTips(const std::function<bool(const char*)>& show) {
    const std::vector<const char*>& tips = Tips();
    // The result is ignored: even when the introduction was displayed, the loop still looks for
    // one tip to follow it.
    show(tips[0]);
    for (size_t i = 1; i < tips.size(); ++i) {
        if (show(tips[i]))
            break;
    }
}

namespace {
constexpr char kFirstStartDone[] = "FirstStartDone";
}

bool IsFirstStart(const CString& site) {
    // The default is false, so a site with nothing recorded counts as a first start.
    return !CRegistryKey().ReadBool(RegKeyOrderProcessing, "\\" + site, kFirstStartDone, false);
}

void RecordFirstStartDone(const CString& site) {
    CRegistryKey().WriteBool(RegKeyOrderProcessing, "\\" + site, kFirstStartDone, true);
}

long ClampDateChoice(long stored, long entries) {
    // With 5 entries a stored 7 becomes 4 and a stored 2 stays. There is no lower bound here, so
    // -1 passes through.
    return stored >= entries - 1 ? entries - 1 : stored;
}

long ChooseEmailTemplate(long index, long previous, long templates) {
    long chosen = index == -1 ? previous : index;
    // The lower bound must come before the upper one: with no templates the value is raised to 0
    // and then cut to -1. With 3 templates, index 7 gives 2.
    chosen = std::max(chosen, 0L);
    return std::min(chosen, templates - 1);
}

CustomValueTables CustomValuesOfRow(const std::vector<const CViewField*>& columns, const CListRowData& row) {
    CustomValueTables tables;
    // Fields and texts are paired by position, so the shorter of the two ends the loop.
    for (size_t c = 0; c < columns.size() && static_cast<int>(c) < row.m_arrTexts.GetSize(); ++c) {
        const CViewField& field = *columns[c];
        const CString& cell = row.m_arrTexts[static_cast<int>(c)];
        // The class picks the table and the id picks the slot: class 11 with id 70 fills Fixed[1],
        // class 12 with id 119 fills Entered[0]. The id ranges also keep the index within the 50
        // entries. If a field occurs twice, the later column's text stays.
        if (field.m_nClass == 11 && field.m_nID >= 69 && field.m_nID <= 118)
            tables.Fixed[static_cast<size_t>(field.m_nID - 69)] = cell;
        else if (field.m_nClass == 12 && field.m_nID >= 119 && field.m_nID <= 168)
            tables.Entered[static_cast<size_t>(field.m_nID - 119)] = cell;
    }
    return tables;
}

CString ColourSelectedRows(const std::vector<CListRowData*>& selected, long rgb) {
    CString keys;
    for (CListRowData* row : selected) {
        // A skipped row is not painted either, so the list shows the new colour just on rows whose
        // key is handed back.
        if (!row || row->m_nOrderSeq == -1)
            continue;
        // Testing the collected text instead of a loop index avoids a leading comma when the first
        // row is skipped; orders 12 and 15 give "12,15".
        if (!keys.IsEmpty())
            keys += ",";
        keys.AppendFormat("%ld", row->m_nOrderSeq);
        // White is for the list alone; ColourStatement writes the number it is given, so -1 goes
        // into the statement as -1.
        row->m_nColour = rgb == -1 ? 0xFFFFFF : rgb;
    }
    return keys;
}

CString ColourStatement(long rgb, const CString& keys) {
    CString sql;
    // The keys are inserted as they stand, so they must be the comma-separated numbers from
    // ColourSelectedRows.
    sql.Format("UPDATE [TOrder] SET nColourSeq = %ld where [nOrderSeq] in (%s)", rgb, keys.GetString());
    return sql;
}

} // namespace OrderListStart
