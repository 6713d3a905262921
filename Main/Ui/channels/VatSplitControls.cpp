/*
 * Moves the VAT-split values between a window's controls and its settings, and enables the
 * controls to match. The struct's fields hold the control ids, so each window brings its own.
 */
#include "Main/Ui/channels/VatSplitControls.h"

#include "Platform/Ui/DataExchange.h"

void VatSplitControls::Exchange(CDataExchange* pDX, VatSplitSettings& settings) const {
    DDX_Check(pDX, split, settings.split);
    DDX_Text(pDX, countries, settings.countries);
    DDX_Check(pDX, dontSplit, settings.dontSplit);
    DDX_Text(pDX, locations, settings.locations);
}

void VatSplitControls::Enable(CWnd& dialog, bool vatApplies, const VatSplitSettings& settings) const {
    auto enable = [&](int id, bool on) {
        if (CWnd* control = dialog.GetDlgItem(id))
            control->EnableWindow(on);
    };
    enable(split, vatApplies);
    enable(dontSplit, vatApplies);
    // With vatApplies true and split false, the split box is enabled but its country list is not.
    enable(countries, vatApplies && settings.split);
    enable(locations, vatApplies && settings.dontSplit);
}
