#include "Main/catalog/StockControl.h"

#include "Common/Database/DBAccess.h"
#include "Common/Database/WriteLockScope.h"
#include "Common/Helpers/TextHelpers.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/LogFile.h"
#include "Main/catalog/ComponentList.h"
#include "Main/catalog/ProductList.h"
#include "Main/catalog/StockAnswers.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <variant>

namespace {

enum LineColumn {
    kId = CStockAnswers::kId,
    kSubId = CStockAnswers::kSubId,
    kUseStockControl = CStockAnswers::kUseStockControl,
    kCurrentStock = CStockAnswers::kCurrentStock,
    kSiteStock = CStockAnswers::kSiteStock,
    kOutOfStockLevel = CStockAnswers::kOutOfStockLevel,
    kComponentIds = CStockAnswers::kComponentIds,
    kComponentQtys = CStockAnswers::kComponentQtys
};

} // namespace

CStockControl::CStockControl(CDBAccess& database, bool log, const StockSettings& settings,
                             CStockAnswers* remembered)
    : m_db(database), m_bLog(log), m_settings(settings), m_pRemembered(remembered) {}

int CStockControl::SellingPlatformOfChannel(long channel) {
    switch (channel) {
    case 0:
        return 1;
    case 1:
    case 2:
        return 2;
    case 3:
        return 3;
    case 4:
        return 5;
    case 8:
        return 4;
    case 10:
        return 9;
    case 11:
        return 7;
    default:
        return 0;
    }
}

CString CStockControl::UpdateStockForOrderLine(long productId, const CString& sku, const CString& title,
                                               long factor, long channel, long quantity) {
    CString outOfStock;
    m_bFailed = false;
    if (productId == -1 && sku.IsEmpty() && title.IsEmpty())
        return outOfStock;
    bool kept = false;
    RunReported(kProductDefnTitle, [&] {
        SetErrorStep(-8);
        // The line and its components are one unit: read and written while no other program writes.
        CWriteLockScope lock(m_db.GetDatabase());
        std::vector<long> path;
        outOfStock = UpdateLine(productId, sku, title, factor, channel, quantity, path);
        if (m_bFailed) {
            if (lock.OwnsTransaction())
                outOfStock.Empty();
            return;
        }
        kept = lock.Commit();
    });
    // A write lock not had or a commit refused fail the line as a statement does.
    if (!kept)
        m_bFailed = true;
    return outOfStock;
}

CString CStockControl::UpdateLine(long productId, const CString& sku, const CString& title, long factor,
                                  long channel, long quantity, std::vector<long>& path) {
    CString outOfStock;
    CString keyCondition;
    std::vector<CRecordset::Cell> key;
    // The look-up's kind, as its remembered answer is kept under.
    char kind;
    if (productId != -1) {
        keyCondition = "TProductMain.nID = ?";
        key.emplace_back(static_cast<long long>(productId));
        kind = 'n';
    } else if (!sku.IsEmpty()) {
        keyCondition = "sSKU = ?";
        key.emplace_back(std::string(sku));
        kind = 's';
    } else {
        keyCondition = "sTitle = ?";
        key.emplace_back(std::string(title));
        kind = 't';
    }
    std::vector<CStringArray> rows;
    const long long platform = SellingPlatformOfChannel(channel);
    const CStringArray* found = nullptr;
    std::string lookup;
    if (m_pRemembered) {
        lookup = kind + std::to_string(platform) + (m_settings.OnlyStockControlled() ? '1' : '0') + '\x1f';
        if (const auto* text = std::get_if<std::string>(&key.front()))
            lookup += *text;
        else
            lookup += std::to_string(productId);
    }
    if (!m_pRemembered || !m_pRemembered->Find(lookup, found)) {
        // The first row of the channel's selling platform, else the first shared one (platform 0):
        // one statement, run for every line an import writes.
        CString sql;
        sql.Format("SELECT TOP 1 TProductMain.nID, nSubID, bUseStockControl, nCurrentStock, nSiteStock, "
                   "nOutOfStockLvl, sComponentID, sComponentQty FROM TProductMain INNER JOIN TProductMinor "
                   "ON TProductMain.nID = TProductMinor.nID WHERE %s AND (nSellingPlatform = ? OR "
                   "nSellingPlatform = 0)%s "
                   "ORDER BY CASE WHEN nSellingPlatform = ? THEN 0 ELSE 1 END, TProductMain.nID, nSubID",
                   keyCondition, m_settings.OnlyStockControlled() ? " AND bUseStockControl = 1" : "");
        std::vector<CRecordset::Cell> values = key;
        values.emplace_back(platform);
        values.emplace_back(platform);
        if (!m_db.QueryRowsBound(sql, values, rows)) {
            m_bFailed = true;
            return outOfStock;
        }
        found = rows.empty() ? nullptr : &rows.front();
        if (m_pRemembered)
            m_pRemembered->Remember(lookup, found);
    }
    if (!found)
        return outOfStock;

    const CStringArray& row = *found;
    const long id = std::atol(row[kId]);
    CString line;
    if (m_bLog) {
        line.Format("Product found (%s)", sku);
        g_Log.AddLine(line);
    }
    if (std::atol(row[kUseStockControl]) != 0) {
        if (m_bLog) {
            line.Format("Stock control enabled, update stock (%s)", sku);
            g_Log.AddLine(line);
        }
        AddToCommaList(outOfStock,
                       AdjustStock(quantity, factor, std::atol(row[kSiteStock]),
                                   std::atol(row[kCurrentStock]), std::atol(row[kOutOfStockLevel]), id,
                                   std::atol(row[kSubId]), sku, !row[kSiteStock].IsEmpty()));
        if (m_bFailed)
            return outOfStock;
    } else if (m_bLog) {
        line.Format("Stock control NOT enabled (%s)", sku);
        g_Log.AddLine(line);
    }

    const std::vector<long> components = ReadComponentList(row[kComponentIds]);
    const std::vector<long> quantities = ReadComponentList(row[kComponentQtys]);
    path.push_back(id);
    bool anyComponent = false;
    for (size_t i = 0; i < components.size() && !m_bFailed; ++i) {
        const long component = components[i];
        if (component <= 0)
            continue;
        anyComponent = true;
        if (std::find(path.begin(), path.end(), component) != path.end()) {
            // A product made (further down) of itself: its stock is taken once, on the way in.
            line.Format("Component %ld of product %ld contains itself - skipped", component, id);
            g_Log.AddLine(line);
            continue;
        }
        if (m_bLog)
            g_Log.AddLine("Component found - checking Stock control");
        const long componentQty = i < quantities.size() ? quantities[i] : 0;
        outOfStock = MergeProductList(outOfStock, UpdateLine(component, CString(), CString(), componentQty,
                                                             channel, quantity * factor, path));
    }
    path.pop_back();
    if (m_bLog && !anyComponent)
        g_Log.AddLine("No components found");
    return outOfStock;
}

CString CStockControl::AdjustStock(long quantity, long factor, long siteStock, long currentStock,
                                   long outOfStockLevel, long productId, long subId, const CString& sku,
                                   bool siteStockStored) {
    const long amount = quantity * factor;
    CString line;
    if (m_bLog) {
        line.Format("Stock %s being adjusted by %ld", sku, amount);
        g_Log.AddLine(line);
    }
    long newSiteStock = siteStock;
    long newCurrentStock = currentStock;
    if (siteStock > 0) {
        // The platform's own units go first; what they do not cover comes from the shared stock,
        // and the site stock ends at 0 rather than counting the uncovered units a second time.
        const long covered = std::min(amount, siteStock);
        newSiteStock = siteStock - covered;
        newCurrentStock = currentStock - (amount - covered);
    } else {
        newCurrentStock = currentStock - amount;
    }
    CString result;
    if (newCurrentStock <= outOfStockLevel)
        result = FormatLongText(productId);
    if (m_pMoves)
        m_pMoves->push_back({productId, subId, amount});
    if (m_bPlanOnly)
        return result;
    if (m_bLog) {
        line.Format("%s stock updated. %ld remaining (site stock (%ld))", sku, newCurrentStock, newSiteStock);
        g_Log.AddLine(line);
    }
    // A site stock that stays as read is not written again (a stored number only: an empty one
    // still becomes 0): each statement is parsed afresh by the driver, and lines are many.
    if (!m_db.ExecuteBound("UPDATE TProductMain SET nCurrentStock = ? WHERE nID = ?",
                           {static_cast<long long>(newCurrentStock), static_cast<long long>(productId)}) ||
        (!(siteStockStored && newSiteStock == siteStock) &&
         !m_db.ExecuteBound("UPDATE TProductMinor SET nSiteStock = ? WHERE nSubID = ?",
                            {static_cast<long long>(newSiteStock), static_cast<long long>(subId)}))) {
        m_bFailed = true;
        // What was stored is not known for sure: the next look-ups read it again.
        if (m_pRemembered)
            m_pRemembered->Clear();
        return result;
    }
    if (m_pRemembered) {
        m_pRemembered->CurrentStockWritten(productId, newCurrentStock);
        if (!(siteStockStored && newSiteStock == siteStock))
            m_pRemembered->SiteStockWritten(subId, newSiteStock);
    }
    return result;
}

CString CStockControl::MoveRowStock(long productId, long subId, long amount) {
    m_bFailed = false;
    std::vector<CStringArray> rows;
    // The row the stock was taken from, else the product alone: its site stock then stays out.
    if (!m_db.QueryRowsBound("SELECT TProductMain.nCurrentStock, TProductMain.nOutOfStockLvl, "
                             "(SELECT nSiteStock FROM TProductMinor WHERE nSubID = ? AND nID = ?) "
                             "FROM TProductMain WHERE nID = ?",
                             {static_cast<long long>(subId), static_cast<long long>(productId),
                              static_cast<long long>(productId)},
                             rows)) {
        m_bFailed = true;
        return CString();
    }
    if (rows.empty())
        return CString();
    const CStringArray& row = rows.front();
    std::vector<StockMove>* moves = std::exchange(m_pMoves, nullptr);
    const bool planOnly = std::exchange(m_bPlanOnly, false);
    const bool rowKnown = !row[2].IsEmpty();
    // With no row of its own, a site stock of 0 leaves the whole amount to the current stock; the
    // statement that writes it then changes nothing.
    CString result = AdjustStock(amount, 1, rowKnown ? std::atol(row[2]) : 0, std::atol(row[0]),
                                 std::atol(row[1]), productId, subId, CString(), true);
    m_pMoves = moves;
    m_bPlanOnly = planOnly;
    return result;
}

bool CStockControl::AddToCurrentStock(long productId, long amount) {
    return m_db.ExecuteBound("UPDATE TProductMain SET nCurrentStock = Nz(nCurrentStock, 0) + ? WHERE nID = ?",
                             {static_cast<long long>(amount), static_cast<long long>(productId)});
}
