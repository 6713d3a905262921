#include "Main/catalog/ProductStockDefaults.h"

#include "Common/Settings/RegistryKey.h"

namespace {

CString ReadText(const char* name, const CString& def) {
    return CRegistryKey().ReadString(RegKeyOrderProcessing, kProductDetailsKey, name, def);
}

bool ReadFlag(const char* name) {
    return CRegistryKey().ReadLong(RegKeyOrderProcessing, kProductDetailsKey, name, 0) == 1;
}

} // namespace

ProductStockDefaults ProductStockDefaults::Read() {
    ProductStockDefaults d;
    d.useStockControl = ReadFlag("StockUseStockControl");
    d.useStockDays = ReadFlag("StockUseDays");
    d.reorderLevel = ReadText("StockReorderLevel", d.reorderLevel);
    d.minimumLevel = ReadText("StockMinReorderAmount", d.minimumLevel);
    d.outOfStockLevel = ReadText("StockOutOfStock", d.outOfStockLevel);
    d.leadTimeDays = ReadText("StockLeadTime", d.leadTimeDays);
    d.stockPackSize = ReadText("StockPackSize", d.stockPackSize);
    d.reorderDays = ReadText("StockReorderDays", d.reorderDays);
    d.calculationMode =
        CRegistryKey().ReadLong(RegKeyOrderProcessing, kProductDetailsKey, "StockCalcMode", 0);
    d.addLeadTime = ReadFlag("StockAddLeadTime");
    d.calculationDays = ReadText("StockCalcDays", d.calculationDays);
    return d;
}

void ProductStockDefaults::Write() const {
    CRegistryKey key;
    key.WriteBool(RegKeyOrderProcessing, kProductDetailsKey, "StockUseStockControl", useStockControl);
    key.WriteBool(RegKeyOrderProcessing, kProductDetailsKey, "StockUseDays", useStockDays);
    key.WriteString(RegKeyOrderProcessing, kProductDetailsKey, "StockReorderLevel", reorderLevel);
    key.WriteString(RegKeyOrderProcessing, kProductDetailsKey, "StockMinReorderAmount", minimumLevel);
    key.WriteString(RegKeyOrderProcessing, kProductDetailsKey, "StockOutOfStock", outOfStockLevel);
    key.WriteString(RegKeyOrderProcessing, kProductDetailsKey, "StockLeadTime", leadTimeDays);
    key.WriteString(RegKeyOrderProcessing, kProductDetailsKey, "StockPackSize", stockPackSize);
    key.WriteString(RegKeyOrderProcessing, kProductDetailsKey, "StockReorderDays", reorderDays);
    key.WriteLong(RegKeyOrderProcessing, kProductDetailsKey, "StockCalcMode", calculationMode);
    key.WriteBool(RegKeyOrderProcessing, kProductDetailsKey, "StockAddLeadTime", addLeadTime);
    key.WriteString(RegKeyOrderProcessing, kProductDetailsKey, "StockCalcDays", calculationDays);
}

CString ProductStockDefaults::ReadSellPackSize() {
    return ReadText("StockSellPackSize", "1");
}
