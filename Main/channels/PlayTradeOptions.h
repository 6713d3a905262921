#pragma once
// The PlayTrade importer's five values, kept per import type under "\FNKD": whether euro prices
// are turned into pounds, and the VAT split. The options window writes them; the importer reads
// them.
#include "Main/channels/VatSplitSettings.h"

struct PlayTradeSettings {
    static constexpr long kChannel = 3;

    bool convertToGbp = false;
    VatSplitSettings vatSplit;

    // The VAT-split names begin "Playtrade", the conversion flag "PlayTrade".
    static VatSplitNames VatNames();
    // settingsNumber as the import base keeps it: 0 until the options were once saved.
    static PlayTradeSettings Load(long settingsNumber);
    static bool LoadConvertToGbp(long settingsNumber);
    // All five under the settings number, then "SettingsUpgraded3" so the numbered names are read.
    void Save(long settingsNumber) const;
};
