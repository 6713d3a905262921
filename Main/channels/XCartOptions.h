#pragma once
// The X-Cart importer's 34 values, kept per import type under "\FNKD": fifteen pairs of a file-name
// pattern and the order-number prefix the files it matches give, whether that mapping is used,
// whether the details column becomes the shipping instructions, and whether two product columns
// go into custom values from which column on. The options window writes them; the importer reads
// them without any window.
#include "Platform/Afx/String.h"

#include <optional>

struct XCartSettings {
    static constexpr long kChannel = 12;
    static constexpr int kMappings = 15;
    // The window offers the first gift column from 1 to kLastFirstGiftColumn.
    static constexpr long kLastFirstGiftColumn = 40;

    CString fileNames[kMappings];
    CString prefixes[kMappings];
    bool useMapping = false;
    bool notesAsShipping = true;
    bool useGifts = false;
    long firstGiftColumn = 10;

    // The defaults: entry n (from 0) maps "orders<n+1>" to "ORD<n+1>".
    XCartSettings();
    // settingsNumber as the import base keeps it: 0 until the options were once saved.
    static XCartSettings Load(long settingsNumber);
    // All 34 under the settings number, then "SettingsUpgraded12" so the numbered names are read.
    void Save(long settingsNumber) const;

    // The prefix of a file's orders: empty with the mapping off; else the prefix of the first entry
    // whose pattern begins the file name, letter case aside (an empty pattern matches every name);
    // nothing when none does.
    std::optional<CString> OrderPrefix(const CString& fileName) const;
};
