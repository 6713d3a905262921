#pragma once
// The osCommerce/CRE import's three values, kept per import type under "\OsCommerce". The options
// window writes them; the importer reads them at the start of each import.
#include "Platform/Afx/String.h"

struct OsCommerceSettings {
    // The order status of a paid order, compared upper-cased.
    CString paidStatus = "Processing";
    // 0 totals tax inclusive, 1 values tax exclusive, 2 totals inclusive with items exclusive.
    long taxModel = 0;
    // 0 day first; any other value year first.
    long dateFormat = 1;

    // settingsNumber as the import base keeps it: 0 until the options were once saved.
    static OsCommerceSettings Load(long settingsNumber);
    // Every value under the settings number, then "SettingsUpgraded7" so the numbered names are read.
    void Save(long settingsNumber) const;
};
