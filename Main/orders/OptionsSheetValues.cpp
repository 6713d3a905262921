/*
 * Carries option values between the settings structures and the two pages of the options sheet.
 * For each page one function fills the page's values and its counterpart takes them back, so a
 * value added to one belongs in the other as well. The display page draws on the list settings,
 * the document options and two globals, the other page on one structure. Taking values back also
 * writes some of them to the registry directly, and for the display page tells the caller whether
 * to fill the list again.
 */
#include "Main/orders/OptionsSheetValues.h"

#include "Common/Settings/RegistryKey.h"
#include "Main/orders/WendleOrdersDlg.h"

CDisplayOptionValues DisplayPageValues(const COrderListSettings& list,
                                       const COrderDocumentOptions& documents) {
    CDisplayOptionValues values;
    values.bAutoRefresh = list.bAutoRefresh;
    values.nDisplayDeletedOptions = list.nDisplayDeletedOptions;
    values.bSetCheckWhenSelect = list.bSetCheckWhenSelect;
    values.bDisplayOnlyIncludeSelectedLines = documents.bDisplayOnlyIncludeSelectedLines;
    values.bDisplayOrderRefunds = list.bDisplayOrderRefunds;
    values.bDisplayZeroShippedItems = documents.bDisplayZeroShippedItems;
    values.bShowTopOrdersOn = list.bShowTopOrdersOn;
    values.nShowTopOrders = list.nShowTopOrders;
    values.bUntickOnSearch = list.bUntickOnSearch;
    values.strListFontName = list.sListFontName;
    values.strListFontSize = list.sListFontSize;
    // These two come from globals rather than from the settings passed in, so the page shows what
    // the whole process uses at the moment.
    values.nItemSelectionColour = g_nItemSelectionColour;
    values.bSortCaseInsensitive = g_bSortCaseInsensitive;
    return values;
}

bool TakeDisplayPageValues(const CDisplayOptionValues& values, COrderListSettings& list,
                           COrderDocumentOptions& documents) {
    // Both comparisons must come before the assignments below: once the values are copied, the two
    // sides are equal and no change would be seen.
    const bool fontChanged =
        values.strListFontName != list.sListFontName || values.strListFontSize != list.sListFontSize;
    // Auto-refresh, ticking on select, unticking on search, the selection colour and the
    // zero-shipped choice are left out, so changing just those returns false. The number of top
    // orders counts even while that option is off: going from 100 to 50 still returns true.
    const bool refill =
        fontChanged || values.nDisplayDeletedOptions != list.nDisplayDeletedOptions ||
        values.bDisplayOnlyIncludeSelectedLines != documents.bDisplayOnlyIncludeSelectedLines ||
        values.bDisplayOrderRefunds != list.bDisplayOrderRefunds ||
        values.bSortCaseInsensitive != g_bSortCaseInsensitive ||
        values.bShowTopOrdersOn != list.bShowTopOrdersOn || values.nShowTopOrders != list.nShowTopOrders;
    list.bAutoRefresh = values.bAutoRefresh;
    list.nDisplayDeletedOptions = values.nDisplayDeletedOptions;
    list.bSetCheckWhenSelect = values.bSetCheckWhenSelect;
    documents.bDisplayOnlyIncludeSelectedLines = values.bDisplayOnlyIncludeSelectedLines;
    list.bDisplayOrderRefunds = values.bDisplayOrderRefunds;
    documents.bDisplayZeroShippedItems = values.bDisplayZeroShippedItems;
    list.bShowTopOrdersOn = values.bShowTopOrdersOn;
    list.nShowTopOrders = values.nShowTopOrders;
    list.bUntickOnSearch = values.bUntickOnSearch;
    g_nItemSelectionColour = values.nItemSelectionColour;
    g_bSortCaseInsensitive = values.bSortCaseInsensitive;

    CRegistryKey registry;
    // Written on each call, changed or not, from the value just copied into the list.
    registry.WriteBool(RegKeyOrderProcessing, "", "SetCheckWhenSelect", list.bSetCheckWhenSelect);
    // The font's name and size are copied inside this branch, since otherwise they are equal
    // anyway. The weight is not among the page's values; the list's present weight is stored with
    // them, so the three font entries are written together.
    if (fontChanged) {
        list.sListFontName = values.strListFontName;
        list.sListFontSize = values.strListFontSize;
        registry.WriteString(RegKeyOrderProcessing, "\\OrderViews", "LSize", list.sListFontSize);
        registry.WriteString(RegKeyOrderProcessing, "\\OrderViews", "LWeight", list.sListFontWeight);
        registry.WriteString(RegKeyOrderProcessing, "\\OrderViews", "LFont", list.sListFontName);
    }
    return refill;
}

// Some fields carry "Other" in the settings but not in the page's values: bOtherUniqueCustomer is
// bUniqueCustomer here. TakeOtherPageValues must pair the same fields, or a choice would come back
// under another option.
COtherOptionValues OtherPageValues(const COrderOtherSettings& other) {
    COtherOptionValues values;
    values.bDeleteOrdersStockUpdate = other.bDeleteOrdersStockUpdate;
    values.bUpdateStockOnPaid = other.bUpdateStockOnPaid;
    values.bStockInBatchesOnReport = other.bStockInBatchesOnReport;
    values.bCustomersSameAddress = other.bOtherCustomersSameAddress;
    values.bUniqueCustomer = other.bOtherUniqueCustomer;
    values.bAutoPurgeOrders = other.bOtherAutoPurgeOrders;
    values.nProductHoldsStock = other.nOtherProductHoldsStock;
    values.bAutoPurgeProducts = other.bOtherAutoPurgeProducts;
    return values;
}

void TakeOtherPageValues(const COtherOptionValues& values, COrderOtherSettings& other) {
    other.bDeleteOrdersStockUpdate = values.bDeleteOrdersStockUpdate;
    other.bUpdateStockOnPaid = values.bUpdateStockOnPaid;
    other.bStockInBatchesOnReport = values.bStockInBatchesOnReport;
    other.bOtherCustomersSameAddress = values.bCustomersSameAddress;
    other.bOtherUniqueCustomer = values.bUniqueCustomer;
    other.bOtherAutoPurgeOrders = values.bAutoPurgeOrders;
    other.nOtherProductHoldsStock = values.nProductHoldsStock;
    other.bOtherAutoPurgeProducts = values.bAutoPurgeProducts;
    // The writes read the settings structure, so they must follow the copying above; placed
    // earlier they would store the old choices.
    CRegistryKey registry;
    registry.WriteBool(RegKeyOrderProcessing, "", "OtherCustomersSameAddress",
                       other.bOtherCustomersSameAddress);
    registry.WriteBool(RegKeyOrderProcessing, "", "OtherUniqueCustomer", other.bOtherUniqueCustomer);
    registry.WriteBool(RegKeyOrderProcessing, "", "OtherAutoPurgeOrders", other.bOtherAutoPurgeOrders);
    registry.WriteBool(RegKeyOrderProcessing, "", "OtherAutoPurgeProducts", other.bOtherAutoPurgeProducts);
    // Stored as a number, unlike its neighbours, because the setting is not a yes/no choice.
    registry.WriteLong(RegKeyOrderProcessing, "", "OtherProductHoldsStock", other.nOtherProductHoldsStock);
    // The registry name has "OtherOptions" in front, which the field does not; renaming it would
    // lose the value already stored.
    registry.WriteBool(RegKeyOrderProcessing, "", "OtherOptionsStockInBatchesOnReport",
                       other.bStockInBatchesOnReport);
}
