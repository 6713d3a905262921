/*
 * Works out reorder and out-of-stock levels from the units sold and stores those that changed.
 * CalculateReorderLevels reads the products in parts over a connection of its own, asks
 * ComputeReorderLevel for each row, which queries the sales through m_db, and collects the
 * differences. The updates start only after the last part has been read and closed. Progress and
 * results go to the run log or to the screen, depending on logMode.
 */
#include "Main/catalog/ReorderLevels.h"

#include "Common/Database/DBAccess.h"
#include "Common/Database/DBProductDetailsStock.h"
#include "Common/Helpers/TextHelpers.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/LogFile.h"
#include "Main/catalog/CatalogNotices.h"
#include "Main/catalog/ProductList.h"
#include "Main/catalog/StockControl.h"
#include "Platform/Afx/Time.h"
#include "Platform/Db/Database.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

// The products read at a time when a run names them.
constexpr size_t kProductsPerRead = 500;

struct NewLevels {
    long id;
    long reorderLevel;
    long outOfStockLevel;
};

} // namespace

CReorderLevels::CReorderLevels(CDBAccess& database, const StockSettings& settings)
    : m_db(database), m_settings(settings) {}

// The returned list holds only products whose levels changed in this run; one whose levels come
// out as stored is passed over before its stock is compared.
CString CReorderLevels::CalculateReorderLevels(bool logMode, const CString& productList) {
    CString belowLevel;
    std::vector<long> products;
    // A single bad item stops the run before any product is read, and before the log is indented,
    // so the indent needs no undoing here.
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
    const bool ran = RunReported(kProductDefnTitle, [&] {
        SetErrorStep(-10);
        // Row by row on a connection of its own, and a long list of products a part at a time:
        // a run that linked thousands of products held every row at once, and its whole list of
        // numbers compiled into one statement. The changes wait until the reads are done.
        std::sort(products.begin(), products.end());
        products.erase(std::unique(products.begin(), products.end()), products.end());
        CDatabase productRows;
        CDBProductDetailsStock product(m_db.GetDatabase().OpenRowReader(productRows));
        std::vector<NewLevels> changed;
        // The test for 0 lets an empty list through once, without an nID condition, which means
        // every product. A list of 1,200 numbers takes three rounds of 500, 500 and 200.
        for (size_t first = 0; first == 0 || first < products.size(); first += kProductsPerRead) {
            // Assigned afresh in each round because the recordset is reused: appending to the old
            // filter would ask for two separate parts at once and match nothing.
            product.m_strFilter = "bUseStockControl = 1 AND bUseStockDays = 1";
            if (!products.empty()) {
                const auto begin = products.begin() + static_cast<long>(first);
                const std::vector<long> part(
                    begin, begin + static_cast<long>(std::min(kProductsPerRead, products.size() - first)));
                product.m_strFilter += " AND " + ProductListCondition("nID", part);
            }
            product.m_strSort = "nID";
            product.Open(CRecordset::forwardOnly, nullptr, CRecordset::readOnly);
            for (; !product.IsEOF(); product.MoveNext()) {
                // A copy, since ComputeReorderLevel may lower it through the reference; the stored
                // value is still needed for the comparison below.
                long outOfStock = product.m_nOutOfStockLvl;
                const long level = ComputeReorderLevel(product.m_nStockCalcMode, product.m_nReorderDays,
                                                       product.m_nStockCalcDays, product.m_nStockPackSize,
                                                       product.m_bAddLeadTime != 0, product.m_nLeadTimeDays,
                                                       product.m_nID, product.m_nMinimumLevel, outOfStock);
                if (level == product.m_nReorderStockLvl && outOfStock == product.m_nOutOfStockLvl)
                    continue;
                changed.push_back({product.m_nID, level, outOfStock});
                if (outOfStock > product.m_nCurrentStock)
                    AddToCommaList(belowLevel, FormatLongText(product.m_nID));
            }
            product.Close();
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
    // Takes the please-wait window away before a message is shown.
    progress.reset();
    // After a failed run neither result is told, but the closing log lines below are still
    // written, which brings the indent back.
    if (ran && anyChanged) {
        if (!logMode)
            GetCatalogNotices().ShowAssistantMessage("Products reorder levels have been updated");
    } else if (ran) {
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

// The steps build on each other: sales, minimum level, whole packs, then the cap on the
// out-of-stock level. In mode 1, with 30 reorder days, 2 lead days added and 45 units sold in 90
// days, 32 * 45 / 90 gives 16; a minimum of 5 changes nothing, packs of 6 make it 18, and an
// out-of-stock level of 20 comes down to 18.
long CReorderLevels::ComputeReorderLevel(long calculationMode, long reorderDays, long calculationDays,
                                         long stockPackSize, bool addLeadTime, long leadTimeDays,
                                         long productId, long minimumLevel, long& outOfStockLevel) {
    long level = 0;
    RunReported(kProductDefnTitle, [&] {
        SetErrorStep(-11);
        const long coveredDays = reorderDays + (addLeadTime ? leadTimeDays : 0);
        long daysBack = 0;
        // Modes 0 and 2 take the units sold in the period as the level itself; mode 1 samples a
        // period of its own and scales it to the covered days. Any other mode leaves 0 days, so
        // that only today's orders count.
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
        // The date is bound as text with the year first and padded parts, so comparing texts also
        // compares dates.
        long sold =
            m_db.QueryLong("SELECT SUM(TOrderLine.nQty) FROM TOrder INNER JOIN TOrderLine "
                           "ON TOrder.nOrderSeq = TOrderLine.nOrderSeq WHERE TOrderLine.nProductSeq = ? "
                           "AND TOrder.sOrderDate > ? AND TOrder.nState = 0",
                           {static_cast<long long>(productId), std::string(start.Format("%Y/%m/%d %H:%M"))});
        if (sold < 0)
            sold = 0;
        // Multiplying before dividing matters in whole numbers: 45 / 90 taken first would be 0.
        // The division rounds down.
        if (calculationMode == 1)
            // No sampling period leaves no rate of sale: the minimum level below stands.
            level = calculationDays > 0 ? coveredDays * sold / calculationDays : 0;
        else
            level = sold;
        // Raised before the rounding, so the minimum is brought to whole packs too: a minimum of
        // 10 with packs of 6 ends at 12.
        if (level < minimumLevel)
            level = minimumLevel;
        if (stockPackSize > 0 && m_settings.bStockInBatches && level % stockPackSize != 0)
            level = (level / stockPackSize + 1) * stockPackSize;
        // The level is only ever lowered here, and the caller sees the change through the
        // reference.
        if (outOfStockLevel > level)
            outOfStockLevel = level;
    });
    return level;
}
