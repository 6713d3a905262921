#pragma once
// Automatic reorder levels: for each product with stock control and stock days on, the units sold
// over a period of days sets how many units should be left when it is reordered.
#include "Main/catalog/StockSettings.h"
#include "Platform/Afx/String.h"

class CDBAccess;

class CReorderLevels {
public:
    CReorderLevels(CDBAccess& database, const StockSettings& settings = StockSettings::Read());

    // logMode: the run log tells the steps (an import run); otherwise the please-wait window and an
    // assistant message. productList: product numbers each with a comma in front, empty for every
    // product. Returns the products whose stock is now below their new out-of-stock level.
    CString CalculateReorderLevels(bool logMode, const CString& productList);

    // The reorder level of one product; outOfStockLevel is lowered to it when above.
    long ComputeReorderLevel(long calculationMode, long reorderDays, long calculationDays, long stockPackSize,
                             bool addLeadTime, long leadTimeDays, long productId, long minimumLevel,
                             long& outOfStockLevel);

private:
    CDBAccess& m_db;
    StockSettings m_settings;
};
