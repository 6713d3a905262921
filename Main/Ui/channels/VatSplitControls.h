#pragma once
// The four VAT-split controls that the channels' options windows show alike: the split box and
// its country list, the don't-split box and its locations.
#include "Main/channels/VatSplitSettings.h"

class CDataExchange;
class CWnd;

struct VatSplitControls {
    int split;
    int countries;
    int dontSplit;
    int locations;

    void Exchange(CDataExchange* pDX, VatSplitSettings& settings) const;
    // The boxes only where VAT applies, each list only while its box is ticked.
    void Enable(CWnd& dialog, bool vatApplies, const VatSplitSettings& settings) const;
};
