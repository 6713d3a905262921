/*
 * Carries the stock defaults between the registry and the bulk edits. Read fills a struct that
 * starts with its built-in defaults, Write stores the same entries back, and StockEditsOf picks
 * from such a struct the values whose groups are to be applied. Read and Write are tied together
 * only by the entry names, which must be the same in both.
 */
#include "Main/catalog/ProductStockDefaults.h"

#include "Common/Settings/RegistryKey.h"

ProductStockDefaults ProductStockDefaults::Read() {
    CRegistryKey registry;
    ProductStockDefaults values;
    // The member's present value is passed as the default, so a missing entry keeps what the
    // struct starts with, such as "10" for the reorder level.
    auto text = [&](const char* name, CString& value) {
        value = registry.ReadString(RegKeyOrderProcessing, kProductDetailsKey, name, value);
    };
    auto flag = [&](const char* name, bool& value) {
        value = registry.ReadBool(RegKeyOrderProcessing, kProductDetailsKey, name, value);
    };
    flag("StockUseStockControl", values.bUseStockControl);
    flag("StockUseDays", values.bUseStockDays);
    text("StockReorderLevel", values.sReorderLevel);
    text("StockMinReorderAmount", values.sMinimumLevel);
    text("StockOutOfStock", values.sOutOfStockLevel);
    text("StockLeadTime", values.sLeadTimeDays);
    text("StockPackSize", values.sStockPackSize);
    text("StockReorderDays", values.sReorderDays);
    // The default here is a literal, not the member: it has to be changed together with the
    // initial value in the struct.
    values.nCalculationMode = registry.ReadLong(RegKeyOrderProcessing, kProductDetailsKey, "StockCalcMode", 0);
    flag("StockAddLeadTime", values.bAddLeadTime);
    text("StockCalcDays", values.sCalculationDays);
    return values;
}

void ProductStockDefaults::Write() const {
    CRegistryKey registry;
    // An entry renamed here but not in Read would still be stored, yet Read would go on giving the
    // old entry or the default.
    auto text = [&](const char* name, const CString& value) {
        registry.WriteString(RegKeyOrderProcessing, kProductDetailsKey, name, value);
    };
    auto flag = [&](const char* name, bool value) {
        registry.WriteBool(RegKeyOrderProcessing, kProductDetailsKey, name, value);
    };
    flag("StockUseStockControl", bUseStockControl);
    flag("StockUseDays", bUseStockDays);
    text("StockReorderLevel", sReorderLevel);
    text("StockMinReorderAmount", sMinimumLevel);
    text("StockOutOfStock", sOutOfStockLevel);
    text("StockLeadTime", sLeadTimeDays);
    text("StockPackSize", sStockPackSize);
    text("StockReorderDays", sReorderDays);
    registry.WriteLong(RegKeyOrderProcessing, kProductDetailsKey, "StockCalcMode", nCalculationMode);
    flag("StockAddLeadTime", bAddLeadTime);
    text("StockCalcDays", sCalculationDays);
}

// The array reference fixes the size, so a caller with a different number of flags does not
// compile. A group added to the enum needs a branch here too, or its flag has no effect.
ProductStockEdits StockEditsOf(const ProductStockDefaults& values, const bool (&apply)[stockGroupCount]) {
    ProductStockEdits edits;
    if (apply[stockGroupUseStockControl])
        edits.useStockControl = values.bUseStockControl;
    if (apply[stockGroupUseStockDays])
        edits.useStockDays = values.bUseStockDays;
    if (apply[stockGroupReorderLevel])
        edits.reorderLevel = values.sReorderLevel;
    if (apply[stockGroupMinimumLevel])
        edits.minimumLevel = values.sMinimumLevel;
    if (apply[stockGroupOutOfStockLevel])
        edits.outOfStockLevel = values.sOutOfStockLevel;
    if (apply[stockGroupLeadTime])
        edits.leadTimeDays = values.sLeadTimeDays;
    if (apply[stockGroupPackSize])
        edits.stockPackSize = values.sStockPackSize;
    if (apply[stockGroupReorderDays])
        edits.reorderDays = values.sReorderDays;
    // One flag covers three values because they make sense only together: the mode decides whether
    // the sampling days count, and the lead time flag lengthens the days to be covered.
    if (apply[stockGroupCalculation])
        edits.calculation = ProductStockEdits::Calculation{values.nCalculationMode, values.bAddLeadTime,
                                                           values.sCalculationDays};
    return edits;
}

// This entry has no member in the struct, so Write leaves it untouched.
CString ProductStockDefaults::ReadSellPackSize() {
    return CRegistryKey().ReadString(RegKeyOrderProcessing, kProductDetailsKey, "StockSellPackSize", "1");
}
