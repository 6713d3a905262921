/*
 * Reads and writes the options of the Amazon Seller Central import in the registry, one set per
 * settings number. Load starts from a default object and uses its values as fallbacks, so a set
 * never saved yields the defaults. Save writes the same values under the same names and then sets
 * a flag, which Upgraded reads.
 */
#include "Main/channels/AmazonSCImportOptions.h"

#include "Common/Helpers/TextHelpers.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/import/NativeImportOptions.h"

namespace {

constexpr const char* kAmazonSCSubkey = "\\FNKD";
constexpr const char* kAmazonSCUpgradeFlag = "SettingsUpgraded2";

// Load and Save both build their value names here, so a set is found again under the number it was
// saved with.
CString AmazonSCNumbered(const char* name, long settingsNumber) {
    return AppendIndexIfAbove(name, settingsNumber, 0);
}

} // namespace

AmazonSCImportSettings::AmazonSCImportSettings()
    : noSplitLocations(kNativeDefaultDontSplitLocations), splitCountryCodes(kNativeDefaultVatCountries) {}

AmazonSCImportSettings AmazonSCImportSettings::Load(long settingsNumber) {
    CRegistryKey registry;
    AmazonSCImportSettings s;
    // The fallback passed in is the member's current value, which at this point is still the
    // default.
    auto flag = [&](const char* name, bool fallback) {
        return registry.ReadBool(RegKeyOrderProcessing, kAmazonSCSubkey,
                                 AmazonSCNumbered(name, settingsNumber), fallback);
    };
    auto text = [&](const char* name, const CString& fallback) {
        return registry.ReadString(RegKeyOrderProcessing, kAmazonSCSubkey,
                                   AmazonSCNumbered(name, settingsNumber), fallback);
    };
    s.customNum = registry.ReadLong(RegKeyOrderProcessing, kAmazonSCSubkey,
                                    AmazonSCNumbered("AmazonSCCustomNum", settingsNumber), s.customNum);
    s.addInShipping = flag("AmazonSCAddInShipping", s.addInShipping);
    s.defaultAddressLine3 = flag("AmazonDefaultAddressLine3", s.defaultAddressLine3);
    s.noSplitVat = flag("AmazonSCNoSplitVAT", s.noSplitVat);
    s.noSplitLocations = text("AmazonSCNoSplitLocations", s.noSplitLocations);
    // The replacement below changes only the object returned; the registry keeps the old list
    // until the next Save.
    s.splitCountryCodes = text("AmazonSCSplitCountryCodes", s.splitCountryCodes);
    // Lists of country codes were stored once; the split compares country names.
    if (s.splitCountryCodes.Find("BE,BG,") >= 0)
        s.splitCountryCodes = kNativeDefaultVatCountries;
    s.splitVat = flag("AmazonSCSplitVAT", s.splitVat);
    return s;
}

// A value added here needs the same name and type in Load, or it will not be read back.
void AmazonSCImportSettings::Save(long settingsNumber) const {
    CRegistryKey registry;
    auto flag = [&](const char* name, bool value) {
        registry.WriteBool(RegKeyOrderProcessing, kAmazonSCSubkey, AmazonSCNumbered(name, settingsNumber),
                           value);
    };
    auto text = [&](const char* name, const CString& value) {
        registry.WriteString(RegKeyOrderProcessing, kAmazonSCSubkey, AmazonSCNumbered(name, settingsNumber),
                             value);
    };
    registry.WriteLong(RegKeyOrderProcessing, kAmazonSCSubkey,
                       AmazonSCNumbered("AmazonSCCustomNum", settingsNumber), customNum);
    flag("AmazonSCAddInShipping", addInShipping);
    flag("AmazonDefaultAddressLine3", defaultAddressLine3);
    flag("AmazonSCNoSplitVAT", noSplitVat);
    text("AmazonSCNoSplitLocations", noSplitLocations);
    text("AmazonSCSplitCountryCodes", splitCountryCodes);
    flag("AmazonSCSplitVAT", splitVat);
    // The flag's name takes no settings number, so saving any one set marks it for all of them.
    registry.WriteBool(RegKeyOrderProcessing, kAmazonSCSubkey, kAmazonSCUpgradeFlag, true);
}

// Gives false until some set has been saved.
bool AmazonSCImportSettings::Upgraded() {
    return CRegistryKey().ReadBool(RegKeyOrderProcessing, kAmazonSCSubkey, kAmazonSCUpgradeFlag, false);
}
