#pragma once
// The order list's state kept in the registry (the order program's key): the field chooser's and
// record type filter's selections, the highlight and date choice filters, the e-mail template and
// the current view; and the column widths taken back into the fields.
#include "Platform/Afx/String.h"

#include <vector>

class CBaseWendleOrders;

struct OrderListState {
    long nFilterField = 0;
    // "Not Paid" without a stored value.
    long nRecordType = 4;
    long nHighlightFilter = 0;
    long nDateChoiceFilter = 0;
    long nEmailTemplate = 0;
    long nCurrentView = 0;

    // Reads what the start reads: before the feature upgrade 3 a stored "Not Paid" (4) reads as
    // "All" (5).
    static OrderListState Load();
    void Save() const;
};

// The record type filter's entries in their order; the position is what "RecordType" stores.
struct RecordTypeEntry {
    const char* text;
    long code;
};
const std::vector<RecordTypeEntry>& RecordTypeEntries();

// Each shown column's width (by display position) goes into its field when it differs, marking the
// field changed.
void TakeColumnWidths(CBaseWendleOrders& list, const std::vector<long>& widths);
