#include "Main/import/ProductDetailsImportSettings.h"

#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/RegistryKey.h"
#include "Platform/Afx/Exceptions.h"

namespace {
const ErrorTitle kTitle("Import Product Details Error");
constexpr const char* kSubkey = "\\FNKD";
} // namespace

void ProductDetailsImportSettings::Load() {
    const ProductDetailsImportSettings defaults;
    RunReported(kTitle, [&] {
        SetErrorStep(-1);
        CRegistryKey key;
        m_bSkuAuto = key.ReadBool(RegKeyOrderProcessing, kSubkey, "ProductSKUAuto", defaults.m_bSkuAuto);
        m_bImportDetails =
            key.ReadBool(RegKeyOrderProcessing, kSubkey, "ImportProductDetails", defaults.m_bImportDetails);
        m_sNextSku = key.ReadString(RegKeyOrderProcessing, kSubkey, "ProductSKUValue", defaults.m_sNextSku);
        m_sSection =
            key.ReadString(RegKeyOrderProcessing, kSubkey, "ImportProductSection", defaults.m_sSection);
    });
}

bool ProductDetailsImportSettings::Save() const {
    return RunReported(kTitle, [&] {
        SetErrorStep(-2);
        CRegistryKey key;
        key.WriteBool(RegKeyOrderProcessing, kSubkey, "ProductSKUAuto", m_bSkuAuto);
        key.WriteBool(RegKeyOrderProcessing, kSubkey, "ImportProductDetails", m_bImportDetails);
        if (!key.WriteString(RegKeyOrderProcessing, kSubkey, "ProductSKUValue", m_sNextSku) ||
            !key.WriteString(RegKeyOrderProcessing, kSubkey, "ImportProductSection", m_sSection))
            AfxThrowUserException();
    });
}
