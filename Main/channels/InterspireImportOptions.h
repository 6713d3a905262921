#pragma once
// The Interspire importer's four values, kept per import type under "\FNKD": the VAT split. The
// options window writes them; the importer reads them.
#include "Main/channels/VatSplitSettings.h"

struct InterspireSettings {
    static constexpr long kChannel = 10;

    VatSplitSettings vatSplit;

    static VatSplitNames VatNames();
    // settingsNumber as the import base keeps it: 0 until the options were once saved.
    static InterspireSettings Load(long settingsNumber);
    // All four under the settings number, unchecked, then "SettingsUpgraded10".
    void Save(long settingsNumber) const;
};
