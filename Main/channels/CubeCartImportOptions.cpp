/*
 * Loads and saves the CubeCart import options in the registry, one set of values for each settings
 * number. Read and Write build the same value names, while Load and Save choose the number and
 * report failures. Until the shared upgrade flag is set, Load takes the unnumbered values. The
 * first Save therefore copies those to the other CubeCart types before it writes its own and asks
 * for the upgrade.
 */
#include "Main/channels/CubeCartImportOptions.h"

#include "Common/Helpers/TextHelpers.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/RegistryKey.h"

namespace {

constexpr const char* kCubeCartImportOptionsTitle = "CubeCart Options Error";
constexpr const char* kCubeCartSubkey = "\\FNKD";

} // namespace

CCubeCartImportOptions::CCubeCartImportOptions(long settingsNumber) : m_nSettingsNumber(settingsNumber) {}

void CCubeCartImportOptions::Read(long number) {
    CRegistryKey key;
    // Number 0 leaves the name bare; a number above 0 is appended to it. Write must build its
    // names the same way or saved values would not be found again.
    auto name = [&](const char* value) { return AppendIndexIfAbove(value, number, 0); };
    m_bSplitVat = key.ReadBool(RegKeyOrderProcessing, kCubeCartSubkey, name("CubeCartSplitVAT"), false);
    m_sVatCountryCodes = key.ReadString(RegKeyOrderProcessing, kCubeCartSubkey,
                                        name("CubeCartVatCountryCodes"), kNativeDefaultVatCountries);
    m_bDontSplitVat =
        key.ReadBool(RegKeyOrderProcessing, kCubeCartSubkey, name("CubeCartDontSplitVat"), false);
    m_sDontSplitVatLocations =
        key.ReadString(RegKeyOrderProcessing, kCubeCartSubkey, name("CubeCartDontSplitVatLocations"),
                       kNativeDefaultDontSplitLocations);
    m_bQtyAdjust = key.ReadBool(RegKeyOrderProcessing, kCubeCartSubkey, name("CubeCartQtyAdjust"), false);
}

void CCubeCartImportOptions::Write(long number) const {
    CRegistryKey key;
    auto name = [&](const char* value) { return AppendIndexIfAbove(value, number, 0); };
    key.WriteBool(RegKeyOrderProcessing, kCubeCartSubkey, name("CubeCartSplitVAT"), m_bSplitVat);
    key.WriteString(RegKeyOrderProcessing, kCubeCartSubkey, name("CubeCartVatCountryCodes"),
                    m_sVatCountryCodes);
    key.WriteBool(RegKeyOrderProcessing, kCubeCartSubkey, name("CubeCartDontSplitVat"), m_bDontSplitVat);
    key.WriteString(RegKeyOrderProcessing, kCubeCartSubkey, name("CubeCartDontSplitVatLocations"),
                    m_sDontSplitVatLocations);
    key.WriteBool(RegKeyOrderProcessing, kCubeCartSubkey, name("CubeCartQtyAdjust"), m_bQtyAdjust);
}

bool CCubeCartImportOptions::Load() {
    return RunReported(kCubeCartImportOptionsTitle, [&] {
        SetErrorStep(-1);
        Read(IsNativeChannelUpgraded() ? m_nSettingsNumber : 0);
    });
}

bool CCubeCartImportOptions::Save(const std::vector<NativeChannelType>& sharers) const {
    bool upgraded = false;
    const bool written = RunReported(kCubeCartImportOptionsTitle, [&] {
        SetErrorStep(-2);
        if (!IsNativeChannelUpgraded()) {
            // The other CubeCart types read the unnumbered values until the flag is set.
            CCubeCartImportOptions shared(0);
            // Read into a separate object, so the values waiting in this one to be saved are not
            // overwritten.
            shared.Read(0);
            for (const NativeChannelType& type : sharers) {
                // Its own number is left out because Write stores the new values there below.
                if (type.cubeCart && type.settingsNumber > 0 && type.settingsNumber != m_nSettingsNumber)
                    shared.Write(type.settingsNumber);
            }
        }
        SetErrorStep(-3);
        Write(m_nSettingsNumber);
    });
    // Upgrading before the values are written would switch readers to numbered names that may not
    // exist yet, so a failed write skips it.
    if (written)
        upgraded = UpgradeNativeChannelSettings(sharers);
    return written && upgraded;
}
