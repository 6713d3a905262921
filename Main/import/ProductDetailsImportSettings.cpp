/*
 * Moves the four product-detail settings between the struct and the registry, under one subkey of
 * the order processing key. Load and Save use the same value names, so a name changed in one must
 * change in the other. Both do their work inside RunReported with a shared title, and set error
 * step -1 for loading and -2 for saving.
 */
#include "Main/import/ProductDetailsImportSettings.h"

#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/RegistryKey.h"
#include "Platform/Afx/Exceptions.h"

namespace {
const ErrorTitle kProductDetailsImportSettingsTitle("Import Product Details Error");
constexpr const char* kProductDetailsImportSubkey = "\\FNKD";
} // namespace

void ProductDetailsImportSettings::Load() {
    // A fresh instance supplies the fallbacks, so a missing value yields the member initializer,
    // such as "SKU00001" for the next SKU, not what this object held before the call.
    const ProductDetailsImportSettings defaults;
    RunReported(kProductDetailsImportSettingsTitle, [&] {
        SetErrorStep(-1);
        CRegistryKey key;
        m_bSkuAuto = key.ReadBool(RegKeyOrderProcessing, kProductDetailsImportSubkey, "ProductSKUAuto",
                                  defaults.m_bSkuAuto);
        m_bImportDetails = key.ReadBool(RegKeyOrderProcessing, kProductDetailsImportSubkey,
                                        "ImportProductDetails", defaults.m_bImportDetails);
        m_sNextSku = key.ReadString(RegKeyOrderProcessing, kProductDetailsImportSubkey, "ProductSKUValue",
                                    defaults.m_sNextSku);
        m_sSection = key.ReadString(RegKeyOrderProcessing, kProductDetailsImportSubkey,
                                    "ImportProductSection", defaults.m_sSection);
    });
}

bool ProductDetailsImportSettings::Save() const {
    return RunReported(kProductDetailsImportSettingsTitle, [&] {
        SetErrorStep(-2);
        CRegistryKey key;
        key.WriteBool(RegKeyOrderProcessing, kProductDetailsImportSubkey, "ProductSKUAuto", m_bSkuAuto);
        key.WriteBool(RegKeyOrderProcessing, kProductDetailsImportSubkey, "ImportProductDetails",
                      m_bImportDetails);
        // The || stops at the first failed write: if ProductSKUValue fails, ImportProductSection
        // is not attempted, and nothing here undoes the flags already written. The throw is what
        // carries the failure to RunReported.
        if (!key.WriteString(RegKeyOrderProcessing, kProductDetailsImportSubkey, "ProductSKUValue",
                             m_sNextSku) ||
            !key.WriteString(RegKeyOrderProcessing, kProductDetailsImportSubkey, "ImportProductSection",
                             m_sSection))
            AfxThrowUserException();
    });
}
