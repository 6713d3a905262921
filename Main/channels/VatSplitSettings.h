#pragma once
// The four VAT-split values a channel keeps per import type under "\FNKD", and the channel's flag
// that puts the numbered names into use. The options windows write them; the importers read them.
#include "Platform/Afx/String.h"

struct VatSplitNames;

struct VatSplitSettings {
    bool split = false;
    CString countries;
    bool dontSplit = false;
    CString locations;

    // The defaults: no split, the EU country list and the Channel Islands.
    VatSplitSettings();
    // The values under the names numbered settingsNumber (bare names for 0); defaults where none
    // is stored.
    static VatSplitSettings Load(const VatSplitNames& names, long settingsNumber);
    void Save(const VatSplitNames& names, long settingsNumber) const;
};

// "SettingsUpgraded" followed by the channel: until an options window of the channel saves, every
// import type reads the bare names.
bool ChannelSettingsUpgraded(long channel);
void MarkChannelSettingsUpgraded(long channel);
// The number a channel's window reads and writes under: the type's once upgraded, else 0.
long ChannelSettingsNumber(long channel, long settingsNumber);
