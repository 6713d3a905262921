#pragma once
// What the osCommerce/CRE options window of one import type opens with and how it stores: the
// values sit under numbered names once "SettingsUpgraded7" is set, under the unnumbered ones
// before, as the importer reads them.
#include "Main/channels/OsCommerceSettings.h"

#include <vector>

// The values the importer reads for the type with this settings number.
OsCommerceSettings LoadOsCommerceOptions(long settingsNumber);
// The values under the type's own numbered names, then the flag. Until the flag is set every
// osCommerce type reads the unnumbered values, so each of `otherTypes` (settings numbers) gets
// them under its own numbered names first and reads the same after the flag as before.
void SaveOsCommerceOptions(const OsCommerceSettings& settings, long settingsNumber,
                           const std::vector<long>& otherTypes);
