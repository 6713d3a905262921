/*
 * Loads and stores the options of one import type, and moves every other type from the shared
 * unnumbered values to numbered ones on the first save.
 */
#include "Main/channels/OsCommerceOptions.h"

#include "Common/Settings/RegistryKey.h"

namespace {

bool IsOsCommerceUpgraded() {
    return CRegistryKey().ReadBool(RegKeyOrderProcessing, "\\FNKD", "SettingsUpgraded7", false);
}

} // namespace

OsCommerceSettings LoadOsCommerceOptions(long settingsNumber) {
    return OsCommerceSettings::Load(IsOsCommerceUpgraded() ? settingsNumber : 0);
}

void SaveOsCommerceOptions(const OsCommerceSettings& settings, long settingsNumber,
                           const std::vector<long>& otherTypes) {
    if (!IsOsCommerceUpgraded()) {
        // Load(0) reads the unnumbered names whatever the flag, so one read serves every type.
        const OsCommerceSettings shared = OsCommerceSettings::Load(0);
        for (long number : otherTypes) {
            if (number > 0 && number != settingsNumber)
                shared.Save(number);
        }
    }
    // Comes last because Save sets the flag, after which the shared values are not read for
    // numbered types.
    settings.Save(settingsNumber);
}
