#pragma once
// The Seller Central importer's seven values, kept per import type under "\FNKD". The options
// window writes them; the importer reads them when an import begins.
#include "Platform/Afx/String.h"

struct AmazonSCImportSettings {
    // The custom value column (1 to 50) of the first item's gift message.
    long customNum = 1;
    // Each item's shipping charge and its tax go into the item's price and tax.
    bool addInShipping = false;
    // An empty address line 3 takes the town.
    bool defaultAddressLine3 = true;
    bool noSplitVat = false;
    CString noSplitLocations;
    CString splitCountryCodes;
    bool splitVat = false;

    AmazonSCImportSettings();
    // settingsNumber as the import base keeps it: 0 until the options were once saved. A country
    // list of two-letter codes (it holds "BE,BG,") reads as the default list of names.
    static AmazonSCImportSettings Load(long settingsNumber);
    // Every value under the settings number, then "SettingsUpgraded2" so the numbered names are read.
    void Save(long settingsNumber) const;
    // Whether the numbered names are in use.
    static bool Upgraded();
};
