/*
 * Moves the eBay importer's settings between the registry and one struct. Loading starts from the
 * struct's defaults and hands each to the registry as the fallback, so a value that was never
 * stored keeps its default. Saving writes the same names back; the first save also copies the
 * shared unnumbered values to the other import types, and then sets the flag that marks the
 * numbered names as in use. The names used for reading and writing have to stay the same, or a
 * setting is stored and not found again.
 */
#include "Main/channels/EbayImportOptions.h"

#include "Common/Helpers/TextHelpers.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/import/NativeImportOptions.h"

namespace {

constexpr const char* kEbaySubkey = "\\FNKD";
constexpr const char* kEbayUpgradeFlag = "SettingsUpgraded0";

// Number 0 leaves the name as it is and a higher one is appended to it, so one set of names serves
// both the shared and the per-type values.
CString EbayNumbered(const char* name, long settingsNumber) {
    return AppendIndexIfAbove(name, settingsNumber, 0);
}

} // namespace

EbayImportSettings::EbayImportSettings()
    : vatCountryCodes(kNativeDefaultVatCountries), dontSplitVatLocations(kNativeDefaultDontSplitLocations) {}

EbayImportSettings EbayImportSettings::Load(long settingsNumber) {
    CRegistryKey registry;
    EbayImportSettings s;
    auto flag = [&](const char* name, bool fallback) {
        return registry.ReadBool(RegKeyOrderProcessing, kEbaySubkey, EbayNumbered(name, settingsNumber),
                                 fallback);
    };
    auto number = [&](const char* name, long fallback) {
        return registry.ReadLong(RegKeyOrderProcessing, kEbaySubkey, EbayNumbered(name, settingsNumber),
                                 fallback);
    };
    auto text = [&](const char* name, const CString& fallback) {
        return registry.ReadString(RegKeyOrderProcessing, kEbaySubkey, EbayNumbered(name, settingsNumber),
                                   fallback);
    };
    s.splitVat = flag("EbaySplitVAT", s.splitVat);
    s.vatCountryCodes = text("EbayVatCountryCodes", s.vatCountryCodes);
    s.dontSplitVat = flag("EbayDontSplitVat", s.dontSplitVat);
    s.dontSplitVatLocations = text("EbayDontSplitVatLocations", s.dontSplitVatLocations);
    s.customSkuHandling = flag("EbayCustomSKUHandling", s.customSkuHandling);
    s.customFieldValue = number("EbayCustomFieldValue", s.customFieldValue);
    s.addUserId = flag("EbayAddUserID", s.addUserId);
    s.storeCurrency = flag("EbayStoreCurrency", s.storeCurrency);
    s.storeCurrencyId = number("EbayStoreCurrencyID", s.storeCurrencyId);
    s.checkQuotes = flag("EbayCheckQuotes", s.checkQuotes);
    return s;
}

// Reads this one value without loading the rest. The fallback 1 repeats the default of
// customFieldValue and has to change with it.
long EbayImportSettings::LoadCustomFieldValue(long settingsNumber) {
    return CRegistryKey().ReadLong(RegKeyOrderProcessing, kEbaySubkey,
                                   EbayNumbered("EbayCustomFieldValue", settingsNumber), 1);
}

void EbayImportSettings::Save(long settingsNumber, const std::vector<long>& otherTypes) const {
    if (!Upgraded()) {
        // Load(0) reads the unnumbered names whatever the flag, so one read serves every type.
        const EbayImportSettings shared = Load(0);
        // Number 0 is left out because it would write the shared names onto themselves, and the
        // type being saved because its own values follow below.
        for (long number : otherTypes) {
            if (number > 0 && number != settingsNumber)
                shared.Write(number);
        }
    }
    // The values go before the flag: if the save stops in between, the flag still points to the
    // unnumbered names and the next save copies them again.
    Write(settingsNumber);
    CRegistryKey().WriteBool(RegKeyOrderProcessing, kEbaySubkey, kEbayUpgradeFlag, true);
}

void EbayImportSettings::Write(long settingsNumber) const {
    CRegistryKey registry;
    auto flag = [&](const char* name, bool value) {
        registry.WriteBool(RegKeyOrderProcessing, kEbaySubkey, EbayNumbered(name, settingsNumber), value);
    };
    auto number = [&](const char* name, long value) {
        registry.WriteLong(RegKeyOrderProcessing, kEbaySubkey, EbayNumbered(name, settingsNumber), value);
    };
    auto text = [&](const char* name, const CString& value) {
        registry.WriteString(RegKeyOrderProcessing, kEbaySubkey, EbayNumbered(name, settingsNumber), value);
    };
    flag("EbaySplitVAT", splitVat);
    text("EbayVatCountryCodes", vatCountryCodes);
    flag("EbayDontSplitVat", dontSplitVat);
    text("EbayDontSplitVatLocations", dontSplitVatLocations);
    flag("EbayCustomSKUHandling", customSkuHandling);
    number("EbayCustomFieldValue", customFieldValue);
    flag("EbayAddUserID", addUserId);
    flag("EbayStoreCurrency", storeCurrency);
    number("EbayStoreCurrencyID", storeCurrencyId);
    flag("EbayCheckQuotes", checkQuotes);
}

bool EbayImportSettings::Upgraded() {
    return CRegistryKey().ReadBool(RegKeyOrderProcessing, kEbaySubkey, kEbayUpgradeFlag, false);
}
