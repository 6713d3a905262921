/*
 * Stores VAT-split values in the registry under names built from a channel's base names and a
 * settings number. Load and Save take that number as given and do not look at the channel's flag;
 * ChannelSettingsNumber is what turns the flag into the number to pass them.
 */
#include "Main/channels/VatSplitSettings.h"

#include "Common/Helpers/TextHelpers.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/channels/ChannelFileImport.h"
#include "Main/import/NativeImportOptions.h"

namespace {

constexpr const char* kVatSplitSubkey = "\\FNKD";

CString VatSplitNumbered(const CString& name, long settingsNumber) {
    return AppendIndexIfAbove(name, settingsNumber, 0);
}

} // namespace

// The two switches start false from their member initialisers.
VatSplitSettings::VatSplitSettings()
    : countries(kNativeDefaultVatCountries), locations(kNativeDefaultDontSplitLocations) {}

VatSplitSettings VatSplitSettings::Load(const VatSplitNames& names, long settingsNumber) {
    CRegistryKey registry;
    // Starts with the defaults, and each read passes the member's present value as its fallback,
    // so a value that was never stored keeps its default.
    VatSplitSettings s;
    s.split = registry.ReadBool(RegKeyOrderProcessing, kVatSplitSubkey,
                                VatSplitNumbered(names.split, settingsNumber), s.split);
    s.countries = registry.ReadString(RegKeyOrderProcessing, kVatSplitSubkey,
                                      VatSplitNumbered(names.countries, settingsNumber), s.countries);
    s.dontSplit = registry.ReadBool(RegKeyOrderProcessing, kVatSplitSubkey,
                                    VatSplitNumbered(names.dontSplit, settingsNumber), s.dontSplit);
    s.locations = registry.ReadString(RegKeyOrderProcessing, kVatSplitSubkey,
                                      VatSplitNumbered(names.locations, settingsNumber), s.locations);
    return s;
}

// Writes all four, defaults included, so a later change of the defaults does not reach a type once
// it is saved.
void VatSplitSettings::Save(const VatSplitNames& names, long settingsNumber) const {
    CRegistryKey registry;
    registry.WriteBool(RegKeyOrderProcessing, kVatSplitSubkey, VatSplitNumbered(names.split, settingsNumber),
                       split);
    registry.WriteString(RegKeyOrderProcessing, kVatSplitSubkey,
                         VatSplitNumbered(names.countries, settingsNumber), countries);
    registry.WriteBool(RegKeyOrderProcessing, kVatSplitSubkey,
                       VatSplitNumbered(names.dontSplit, settingsNumber), dontSplit);
    registry.WriteString(RegKeyOrderProcessing, kVatSplitSubkey,
                         VatSplitNumbered(names.locations, settingsNumber), locations);
}

// Channel 5 gives "SettingsUpgraded5" under the same subkey, the flag the RomanCart options also
// read and set.
bool ChannelSettingsUpgraded(long channel) {
    return CRegistryKey().ReadBool(RegKeyOrderProcessing, kVatSplitSubkey,
                                   AppendNumber("SettingsUpgraded", channel), false);
}

// One flag serves the whole channel, so setting it moves every type to its numbered names at once.
// A type with nothing stored under its number then loads the defaults, whatever the bare names
// hold.
void MarkChannelSettingsUpgraded(long channel) {
    CRegistryKey().WriteBool(RegKeyOrderProcessing, kVatSplitSubkey,
                             AppendNumber("SettingsUpgraded", channel), true);
}

// For settings number 3 this gives 0 before the flag is set and 3 after it.
long ChannelSettingsNumber(long channel, long settingsNumber) {
    return ChannelSettingsUpgraded(channel) ? settingsNumber : 0;
}
