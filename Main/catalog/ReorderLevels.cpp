#include "Main/catalog/ReorderLevels.h"

#include "Common/Database/DBAccess.h"
#include "Common/Helpers/TextHelpers.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/LogFile.h"
#include "Main/catalog/CatalogNotices.h"
#include "Main/catalog/ProductList.h"
#include "Main/catalog/StockControl.h"
#include "Platform/Afx/Time.h"

#include <cstdlib>
#include <optional>
#include <vector>

namespace {

enum Column {
    kId,
    kCalcMode,
    kReorderDays,
    kCalcDays,
    kPackSize,
    kAddLeadTime,
    kLeadTimeDays,
    kMinimumLevel,
    kOutOfStockLevel,
    kReorderLevel,
    kCurrentStock
};

struct NewLevels {
    long id;
    long reorderLevel;
    long outOfStockLevel;
};

} // namespace

CReorderLevels::CReorderLevels(CDBAccess& database, const StockSettings& settings)
    : m_db(database), m_settings(settings) {}

CString CReorderLevels::CalculateReorderLevels(bool logMode, const CString& productList) {
    CString belowLevel;
    std::vector<long> products;
    if (!ReadProductList(productList, products)) {
        ReportFailureText("The product list \"" + productList +
                              "\" holds an item that is not a product number",
                          kProductDefnTitle);
        return belowLevel;
    }
    if (logMode) {
        g_Log.AddLine("Automatic Stock Reorder Levels being Calculated");
        g_Log.Indent(1);
    }
    std::optional<CCatalogProgress> progress;
    if (!logMode)
        progress.emplace("Please wait while the stock details are updated");
    bool anyChanged = false;
    bool read = true;
    const bool ran = RunReported(kProductDefnTitle, [&] {
        SetErrorStep(-10);
        CString sql =
            "SELECT nID, nStockCalcMode, nReorderDays, nStockCalcDays, nStockPackSize, bAddLeadTime, "
            "nLeadTimeDays, nMinimumLevel, nOutOfStockLvl, nReorderStockLvl, nCurrentStock "
            "FROM TProductMain WHERE bUseStockControl = 1 AND bUseStockDays = 1";
        if (!products.empty())
            sql += " AND " + ProductListCondition("nID", products);
        sql += " ORDER BY nID";
        std::vector<CStringArray> rows;
        if (!m_db.QueryRowsBound(sql, {}, rows)) {
            read = false; // reported by the query
            return;
        }
        std::vector<NewLevels> changed;
        for (const CStringArray& row : rows) {
            const long id = std::atol(row[kId]);
            const long storedOutOfStock = std::atol(row[kOutOfStockLevel]);
            long outOfStock = storedOutOfStock;
            const long level = ComputeReorderLevel(
                std::atol(row[kCalcMode]), std::atol(row[kReorderDays]), std::atol(row[kCalcDays]),
                std::atol(row[kPackSize]), std::atol(row[kAddLeadTime]) != 0, std::atol(row[kLeadTimeDays]),
                id, std::atol(row[kMinimumLevel]), outOfStock);
            if (level == std::atol(row[kReorderLevel]) && outOfStock == storedOutOfStock)
                continue;
            changed.push_back({id, level, outOfStock});
            if (outOfStock > std::atol(row[kCurrentStock]))
                belowLevel = AppendCommaList(belowLevel, FormatLongText(id));
        }
        anyChanged = !changed.empty();
        if (anyChanged && logMode) {
            CString line;
            line.Format("%ld products need their stock updating", static_cast<long>(changed.size()));
            g_Log.AddLine(line);
        }
        for (const NewLevels& levels : changed) {
            m_db.ExecuteBound(
                "UPDATE TProductMain SET nReorderStockLvl = ?, nOutOfStockLvl = ? WHERE nID = ?",
                {static_cast<long long>(levels.reorderLevel), static_cast<long long>(levels.outOfStockLevel),
                 static_cast<long long>(levels.id)});
        }
    });
    progress.reset();
    if (ran && read && anyChanged) {
        if (!logMode)
            GetCatalogNotices().ShowAssistantMessage("Products reorder levels have been updated");
    } else if (ran && read) {
        if (logMode)
            g_Log.AddLine("No products need their stock reorder levels updating");
        else
            GetCatalogNotices().ShowAssistantMessage("No Products were found to update reorder levels for");
    }
    if (logMode) {
        g_Log.Indent(-1);
        g_Log.AddLine("Completed Automatic Stock Reorder Levels Calculations");
    }
    return belowLevel;
}

long CReorderLevels::ComputeReorderLevel(long calculationMode, long reorderDays, long calculationDays,
                                         long stockPackSize, bool addLeadTime, long leadTimeDays,
                                         long productId, long minimumLevel, long& outOfStockLevel) {
    long level = 0;
    RunReported(kProductDefnTitle, [&] {
        SetErrorStep(-11);
        const long coveredDays = reorderDays + (addLeadTime ? leadTimeDays : 0);
        long daysBack = 0;
        switch (calculationMode) {
        case 0:
            daysBack = coveredDays;
            break;
        case 1:
            daysBack = calculationDays;
            break;
        case 2:
            daysBack = leadTimeDays;
            break;
        }
        // Built from the date's parts, so that the start is midnight even across a clock change.
        const CTime today = CTime::GetCurrentTime();
        const CTime start(today.GetYear(), today.GetMonth(), today.GetDay() - static_cast<int>(daysBack), 0,
                          0, 0);
        long sold =
            m_db.QueryLong("SELECT SUM(TOrderLine.nQty) FROM TOrder INNER JOIN TOrderLine "
                           "ON TOrder.nOrderSeq = TOrderLine.nOrderSeq WHERE TOrderLine.nProductSeq = ? "
                           "AND TOrder.sOrderDate > ? AND TOrder.nState = 0",
                           {static_cast<long long>(productId), std::string(start.Format("%Y/%m/%d %H:%M"))});
        if (sold < 0)
            sold = 0;
        if (calculationMode == 1)
            // No sampling period leaves no rate of sale: the minimum level below stands.
            level = calculationDays > 0 ? coveredDays * sold / calculationDays : 0;
        else
            level = sold;
        if (level < minimumLevel)
            level = minimumLevel;
        if (stockPackSize > 0 && m_settings.bStockInBatches && level % stockPackSize != 0)
            level = (level / stockPackSize + 1) * stockPackSize;
        if (outOfStockLevel > level)
            outOfStockLevel = level;
    });
    return level;
}
