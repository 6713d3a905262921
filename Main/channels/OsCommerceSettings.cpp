/*
 * Reads and writes the three import values in the registry. Load and Save build each value name
 * from the same base name and settings number, so the two must change together or saved values
 * would not be found again.
 */
#include "Main/channels/OsCommerceSettings.h"
#include "Common/Helpers/TextHelpers.h"
#include "Common/Settings/RegistryKey.h"

namespace {
constexpr const char* kOsCommerceSubkey = "\\OsCommerce";
}

OsCommerceSettings OsCommerceSettings::Load(long settingsNumber) {
    CRegistryKey registry;
    OsCommerceSettings settings;
    // Each read passes the member's initial value as its fallback, so an import type that has
    // nothing stored gets "Processing", tax model 0 and date format 1.
    settings.paidStatus = registry.ReadString(RegKeyOrderProcessing, kOsCommerceSubkey,
                                              AppendIndexIfAbove("PaidStatus", settingsNumber, 0),
                                              settings.paidStatus);
    settings.taxModel = registry.ReadLong(RegKeyOrderProcessing, kOsCommerceSubkey,
                                          AppendIndexIfAbove("TaxModel", settingsNumber, 0), settings.taxModel);
    settings.dateFormat = registry.ReadLong(RegKeyOrderProcessing, kOsCommerceSubkey,
                                            AppendIndexIfAbove("DateFormat", settingsNumber, 0),
                                            settings.dateFormat);
    return settings;
}

void OsCommerceSettings::Save(long settingsNumber) const {
    CRegistryKey registry;
    registry.WriteString(RegKeyOrderProcessing, kOsCommerceSubkey, AppendIndexIfAbove("PaidStatus", settingsNumber, 0),
                         paidStatus);
    registry.WriteLong(RegKeyOrderProcessing, kOsCommerceSubkey, AppendIndexIfAbove("TaxModel", settingsNumber, 0),
                       taxModel);
    registry.WriteLong(RegKeyOrderProcessing, kOsCommerceSubkey, AppendIndexIfAbove("DateFormat", settingsNumber, 0),
                       dateFormat);
    // The flag has no number and sits under a different subkey from the values. One save for any
    // type, even Save(0), therefore sets it for all.
    registry.WriteBool(RegKeyOrderProcessing, "\\FNKD", "SettingsUpgraded7", true);
}
