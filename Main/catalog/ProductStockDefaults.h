#pragma once
// The stock settings of the bulk stock window under "\ProductDetails", which are also the stock
// settings a new product starts with.
#include "Main/catalog/ProductBulkEdits.h"
#include "Platform/Afx/String.h"

struct ProductStockDefaults {
    bool bUseStockControl = false;
    bool bUseStockDays = false;
    CString sReorderLevel = "10";
    CString sMinimumLevel = "5";
    CString sOutOfStockLevel = "0";
    CString sLeadTimeDays = "2";
    CString sStockPackSize = "1";
    CString sReorderDays = "30";
    long nCalculationMode = 0;
    bool bAddLeadTime = false;
    CString sCalculationDays = "90";

    static ProductStockDefaults Read();
    void Write() const;

    // "StockSellPackSize": read only, by the stock page; "1" when missing.
    static CString ReadSellPackSize();
};

// The subkey of the product windows' settings.
inline constexpr char kProductDetailsKey[] = "\\ProductDetails";

// The nine groups of the bulk stock window, in the order they are applied.
enum ProductStockGroup {
    stockGroupUseStockControl,
    stockGroupUseStockDays,
    stockGroupReorderLevel,
    stockGroupMinimumLevel,
    stockGroupOutOfStockLevel,
    stockGroupLeadTime,
    stockGroupPackSize,
    stockGroupReorderDays,
    stockGroupCalculation,
    stockGroupCount
};

// The edits of the groups whose apply flag is set, with the values of the defaults.
ProductStockEdits StockEditsOf(const ProductStockDefaults& values, const bool (&apply)[stockGroupCount]);
