/*
 * Keeps the VAT window's values in the registry and turns an old and a new rate into a price
 * change. The rates are stored as text and parsed only inside the calculation, so Read and Write
 * pass them through without rounding.
 */
#include "Main/catalog/VATAdjustment.h"

#include "Common/Settings/RegistryKey.h"

#include <cmath>
#include <cstdlib>

namespace {
constexpr char kVatSubkey[] = "\\VAT";

CString ReadText(CRegistryKey& registry, const char* name, const CString& def) {
    return registry.ReadString(RegKeyOrderProcessing, kVatSubkey, name, def);
}
} // namespace

VATAdjustmentSettings VATAdjustmentSettings::Read() {
    CRegistryKey registry;
    VATAdjustmentSettings settings;
    // Each member's initial value serves as the fallback of its own look-up, so the defaults are
    // kept in one place, the struct.
    settings.nAdjustment =
        registry.ReadLong(RegKeyOrderProcessing, kVatSubkey, "Adjustment", settings.nAdjustment);
    settings.sPercentage = ReadText(registry, "AdjustmentPercentage", settings.sPercentage);
    settings.sNewRate = ReadText(registry, "NewRate", settings.sNewRate);
    settings.sOldRate = ReadText(registry, "OldRate", settings.sOldRate);
    settings.sRate = ReadText(registry, "Rate", settings.sRate);
    return settings;
}

void VATAdjustmentSettings::Write() const {
    CRegistryKey registry;
    registry.WriteLong(RegKeyOrderProcessing, kVatSubkey, "Adjustment", nAdjustment);
    registry.WriteString(RegKeyOrderProcessing, kVatSubkey, "AdjustmentPercentage", sPercentage);
    registry.WriteString(RegKeyOrderProcessing, kVatSubkey, "NewRate", sNewRate);
    registry.WriteString(RegKeyOrderProcessing, kVatSubkey, "OldRate", sOldRate);
    registry.WriteString(RegKeyOrderProcessing, kVatSubkey, "Rate", sRate);
}

double ReadDecimalText(const CString& text) {
    return std::atof(text);
}

bool CalculateVATAdjustment(const CString& oldRate, const CString& newRate, CString& percentage,
                            long& direction) {
    const double oldValue = ReadDecimalText(oldRate);
    const double newValue = ReadDecimalText(newRate);
    if (newValue + 100.0 == 0.0)
        return false;
    // Net price x (100 + rate) has to stay constant. From 17.5 to 20 this is 100 - 11750 / 120 =
    // 2.08333, the cut in net prices that keeps the gross price.
    const double change = 100.0 - ((oldValue + 100.0) * 100.0) / (newValue + 100.0);
    percentage.Format("%.05f", std::fabs(change));
    // The text above has lost its sign, so the direction carries it: from 20 to 17.5 the change is
    // -2.12766, giving "2.12766" and 0. Equal rates give "0.00000" and 1.
    direction = change < 0 ? 0 : 1;
    return true;
}
