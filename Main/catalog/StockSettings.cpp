/*
 * Reads both stock options from the registry on every call, so a changed setting reaches the next
 * CStockControl built with the default argument.
 */
#include "Main/catalog/StockSettings.h"

#include "Common/Settings/RegistryKey.h"

StockSettings StockSettings::Read() {
    CRegistryKey registry;
    StockSettings settings;
    settings.nProductHoldsStock = registry.ReadLong(RegKeyOrderProcessing, "", "OtherProductHoldsStock", 0);
    settings.bStockInBatches =
        registry.ReadBool(RegKeyOrderProcessing, "", "OtherOptionsStockInBatchesOnReport", true);
    return settings;
}
