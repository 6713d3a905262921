#include "Main/channels/AmazonSCImportOptions.h"

#include "Common/Helpers/TextHelpers.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/import/NativeImportOptions.h"

namespace {

constexpr const char* kSubkey = "\\FNKD";
constexpr const char* kUpgradeFlag = "SettingsUpgraded2";

CString Numbered(const char* name, long settingsNumber) {
    return AppendIndexIfAbove(name, settingsNumber, 0);
}

} // namespace

AmazonSCImportSettings::AmazonSCImportSettings()
    : noSplitLocations(kNativeDefaultDontSplitLocations), splitCountryCodes(kNativeDefaultVatCountries) {}

AmazonSCImportSettings AmazonSCImportSettings::Load(long settingsNumber) {
    CRegistryKey registry;
    AmazonSCImportSettings s;
    auto flag = [&](const char* name, bool fallback) {
        return registry.ReadBool(RegKeyOrderProcessing, kSubkey, Numbered(name, settingsNumber), fallback);
    };
    auto text = [&](const char* name, const CString& fallback) {
        return registry.ReadString(RegKeyOrderProcessing, kSubkey, Numbered(name, settingsNumber), fallback);
    };
    s.customNum = registry.ReadLong(RegKeyOrderProcessing, kSubkey,
                                    Numbered("AmazonSCCustomNum", settingsNumber), s.customNum);
    s.addInShipping = flag("AmazonSCAddInShipping", s.addInShipping);
    s.defaultAddressLine3 = flag("AmazonDefaultAddressLine3", s.defaultAddressLine3);
    s.noSplitVat = flag("AmazonSCNoSplitVAT", s.noSplitVat);
    s.noSplitLocations = text("AmazonSCNoSplitLocations", s.noSplitLocations);
    s.splitCountryCodes = text("AmazonSCSplitCountryCodes", s.splitCountryCodes);
    // Lists of country codes were stored once; the split compares country names.
    if (s.splitCountryCodes.Find("BE,BG,") >= 0)
        s.splitCountryCodes = kNativeDefaultVatCountries;
    s.splitVat = flag("AmazonSCSplitVAT", s.splitVat);
    return s;
}

void AmazonSCImportSettings::Save(long settingsNumber) const {
    CRegistryKey registry;
    auto flag = [&](const char* name, bool value) {
        registry.WriteBool(RegKeyOrderProcessing, kSubkey, Numbered(name, settingsNumber), value);
    };
    auto text = [&](const char* name, const CString& value) {
        registry.WriteString(RegKeyOrderProcessing, kSubkey, Numbered(name, settingsNumber), value);
    };
    registry.WriteLong(RegKeyOrderProcessing, kSubkey, Numbered("AmazonSCCustomNum", settingsNumber),
                       customNum);
    flag("AmazonSCAddInShipping", addInShipping);
    flag("AmazonDefaultAddressLine3", defaultAddressLine3);
    flag("AmazonSCNoSplitVAT", noSplitVat);
    text("AmazonSCNoSplitLocations", noSplitLocations);
    text("AmazonSCSplitCountryCodes", splitCountryCodes);
    flag("AmazonSCSplitVAT", splitVat);
    registry.WriteBool(RegKeyOrderProcessing, kSubkey, kUpgradeFlag, true);
}

bool AmazonSCImportSettings::Upgraded() {
    return CRegistryKey().ReadBool(RegKeyOrderProcessing, kSubkey, kUpgradeFlag, false);
}
