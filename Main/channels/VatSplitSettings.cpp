#include "Main/channels/VatSplitSettings.h"

#include "Common/Helpers/TextHelpers.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/channels/ChannelFileImport.h"
#include "Main/import/NativeImportOptions.h"

namespace {

constexpr const char* kSubkey = "\\FNKD";

CString Numbered(const CString& name, long settingsNumber) {
    return AppendIndexIfAbove(name, settingsNumber, 0);
}

} // namespace

VatSplitSettings::VatSplitSettings()
    : countries(kNativeDefaultVatCountries), locations(kNativeDefaultDontSplitLocations) {}

VatSplitSettings VatSplitSettings::Load(const VatSplitNames& names, long settingsNumber) {
    CRegistryKey registry;
    VatSplitSettings s;
    s.split =
        registry.ReadBool(RegKeyOrderProcessing, kSubkey, Numbered(names.split, settingsNumber), s.split);
    s.countries = registry.ReadString(RegKeyOrderProcessing, kSubkey,
                                      Numbered(names.countries, settingsNumber), s.countries);
    s.dontSplit = registry.ReadBool(RegKeyOrderProcessing, kSubkey, Numbered(names.dontSplit, settingsNumber),
                                    s.dontSplit);
    s.locations = registry.ReadString(RegKeyOrderProcessing, kSubkey,
                                      Numbered(names.locations, settingsNumber), s.locations);
    return s;
}

void VatSplitSettings::Save(const VatSplitNames& names, long settingsNumber) const {
    CRegistryKey registry;
    registry.WriteBool(RegKeyOrderProcessing, kSubkey, Numbered(names.split, settingsNumber), split);
    registry.WriteString(RegKeyOrderProcessing, kSubkey, Numbered(names.countries, settingsNumber),
                         countries);
    registry.WriteBool(RegKeyOrderProcessing, kSubkey, Numbered(names.dontSplit, settingsNumber), dontSplit);
    registry.WriteString(RegKeyOrderProcessing, kSubkey, Numbered(names.locations, settingsNumber),
                         locations);
}

bool ChannelSettingsUpgraded(long channel) {
    return CRegistryKey().ReadBool(RegKeyOrderProcessing, kSubkey, AppendNumber("SettingsUpgraded", channel),
                                   false);
}

void MarkChannelSettingsUpgraded(long channel) {
    CRegistryKey().WriteBool(RegKeyOrderProcessing, kSubkey, AppendNumber("SettingsUpgraded", channel), true);
}

long ChannelSettingsNumber(long channel, long settingsNumber) {
    return ChannelSettingsUpgraded(channel) ? settingsNumber : 0;
}
