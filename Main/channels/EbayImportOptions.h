#pragma once
// The eBay importer's ten values, kept per import type under "\FNKD". The options window writes
// them; the importer reads them when it is built.
#include "Platform/Afx/String.h"

#include <vector>

// The ten values under "\FNKD", numbered per import type once "SettingsUpgraded0" is set.
struct EbayImportSettings {
    bool splitVat = false;
    CString vatCountryCodes;
    bool dontSplitVat = false;
    CString dontSplitVatLocations;
    bool customSkuHandling = true;
    long customFieldValue = 1;
    bool addUserId = false;
    bool storeCurrency = false;
    long storeCurrencyId = 1;
    bool checkQuotes = false;

    EbayImportSettings();
    // settingsNumber as the import base keeps it: 0 until the options were once saved.
    static EbayImportSettings Load(long settingsNumber);
    static long LoadCustomFieldValue(long settingsNumber);
    // Every value under the settings number, then "SettingsUpgraded0" so the numbered names are read.
    // Until the flag is set every eBay type reads the unnumbered values, so each of `otherTypes`
    // (settings numbers) first gets them under its own numbered names and reads the same after.
    void Save(long settingsNumber, const std::vector<long>& otherTypes) const;
    // Whether the numbered names are in use.
    static bool Upgraded();

private:
    // Every value under the settings number; the flag is left alone.
    void Write(long settingsNumber) const;
};
