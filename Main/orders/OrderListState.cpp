/*
 * Carries the order list's choices from one run to the next through the registry, and takes new
 * column widths into the current view's fields. Load and Save share their value names, so a name
 * has to change in both. A record type that Load turned from 4 into 5 is saved as 5 unless it is
 * changed in between.
 */
#include "Main/orders/OrderListState.h"

#include "Common/Orders/ViewField.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/orders/BaseWendleOrders.h"
#include "Main/orders/OrderListFill.h"

OrderListState OrderListState::Load() {
    CRegistryKey registry;
    OrderListState state;
    const int key = RegKeyOrderProcessing;
    state.nFilterField = registry.ReadLong(key, "", "FilterField", 0);
    state.nRecordType = registry.ReadLong(key, "", "RecordType", 4);
    // The default goes through this as well: with neither value stored, the record type comes out
    // as 5.
    if (registry.ReadLong(key, "", "FeatureUpgrade3", 0) == 0 && state.nRecordType == 4)
        state.nRecordType = 5;
    state.nEmailTemplate = registry.ReadLong(key, "", "EmailTemplate", 0);
    state.nHighlightFilter = registry.ReadLong(key, "", "HighlightFilter", 0);
    state.nDateChoiceFilter = registry.ReadLong(key, "", "DateChoiceFilter", 0);
    state.nCurrentView = registry.ReadLong(key, "", "CurrentView", 0);
    return state;
}

void OrderListState::Save() const {
    CRegistryKey registry;
    const int key = RegKeyOrderProcessing;
    registry.WriteLong(key, "", "FilterField", nFilterField);
    registry.WriteLong(key, "", "RecordType", nRecordType);
    registry.WriteLong(key, "", "HighlightFilter", nHighlightFilter);
    registry.WriteLong(key, "", "DateChoiceFilter", nDateChoiceFilter);
    registry.WriteLong(key, "", "EmailTemplate", nEmailTemplate);
    registry.WriteLong(key, "", "CurrentView", nCurrentView);
}

// Saved settings hold positions in this table, so an entry inserted before others would change
// what their stored numbers mean. Load's 4 and 5 depend on the same order.
const std::vector<RecordTypeEntry>& RecordTypeEntries() {
    static const std::vector<RecordTypeEntry> entries = {
        {"Not shipped", kRecordsNotShipped}, {"Paid & shipped", kRecordsPaidAndShipped},
        {"Shipped", kRecordsShipped},        {"Not Paid or Not Shipped", kRecordsNotPaidOrNotShipped},
        {"Not Paid", kRecordsNotPaid},       {"All", kRecordsAll},
    };
    return entries;
}

void TakeColumnWidths(CBaseWendleOrders& list, const std::vector<long>& widths) {
    const std::vector<const CViewField*> columns = COrderListFill::ViewColumns(list, list.m_nCurrentView);
    for (size_t p = 0; p < widths.size() && p < columns.size(); ++p) {
        // The columns come as pointers to const, but the width has to be written into the field
        // itself.
        CViewField* field = const_cast<CViewField*>(columns[p]);
        // An equal width leaves the changed mark as it was, neither setting nor clearing it.
        if (field->m_nWidth != widths[p]) {
            field->m_nWidth = widths[p];
            field->m_bChanged = true;
        }
    }
}
