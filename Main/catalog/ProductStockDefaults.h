#pragma once
// The stock settings that new products start with, under "\ProductDetails": the bulk stock window
// and the product window's stock page keep them, each showing the values it last used.
#include "Platform/Afx/String.h"

struct ProductStockDefaults {
    bool useStockControl = false;   // "StockUseStockControl"
    bool useStockDays = false;      // "StockUseDays"
    CString reorderLevel = "10";    // "StockReorderLevel"
    CString minimumLevel = "5";     // "StockMinReorderAmount"
    CString outOfStockLevel = "0";  // "StockOutOfStock"
    CString leadTimeDays = "2";     // "StockLeadTime"
    CString stockPackSize = "1";    // "StockPackSize"
    CString reorderDays = "30";     // "StockReorderDays"
    long calculationMode = 0;       // "StockCalcMode"
    bool addLeadTime = false;       // "StockAddLeadTime"
    CString calculationDays = "90"; // "StockCalcDays"

    // A missing or empty text and a missing number give the default.
    static ProductStockDefaults Read();
    void Write() const;

    // "StockSellPackSize": read only, by the stock page; "1" when missing.
    static CString ReadSellPackSize();
};

// The subkey of the product window's settings.
inline constexpr char kProductDetailsKey[] = "\\ProductDetails";
