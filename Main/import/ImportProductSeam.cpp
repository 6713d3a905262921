/*
 * Routes the importer's product questions to one replaceable object and supplies the one used by
 * default. A process-wide pointer picks the implementation, with null standing for the default, so
 * callers get a usable object before anything is installed. The default keeps no state: it works
 * on the caller's connection, through a short-lived product definition or stock control, or with a
 * direct query for product details.
 */
#include "Main/import/ImportProductSeam.h"

#include "Common/Database/DBAccess.h"
#include "Common/Settings/ErrorReport.h"
#include "Main/catalog/ProductDefn.h"
#include "Main/catalog/StockControl.h"
#include "Main/import/OrderImportShared.h"
#include "Platform/Afx/CRuntime.h"

#include <atomic>

namespace {

CDefaultImportProductSeam g_defaultSeam;
// Not owned: an installed seam must stay alive until another replaces it.
std::atomic<CImportProductSeam*> g_seam{nullptr};

} // namespace

// The default's address stands in for a null previous value, so passing the result back in
// restores the earlier behaviour; UsesDefaultImportProductSeam accepts that address as well as
// null.
CImportProductSeam* SetImportProductSeam(CImportProductSeam* seam) {
    CImportProductSeam* previous = g_seam.exchange(seam);
    return previous ? previous : &g_defaultSeam;
}

bool UsesDefaultImportProductSeam() {
    CImportProductSeam* seam = g_seam.load();
    return !seam || seam == &g_defaultSeam;
}

CImportProductSeam& GetImportProductSeam() {
    CImportProductSeam* seam = g_seam.load();
    return seam ? *seam : g_defaultSeam;
}

namespace {

// The products the definition inserted go to the import's own counter as well; the process-wide
// one counts them already.
class CNewProductCount {
public:
    // Notes the process-wide count before the product work; the destructor adds only the growth.
    // With 5 before and 6 after, an import counter of 2 becomes 3.
    explicit CNewProductCount(long* count) : m_pCount(count), m_nBefore(g_nNewProductsAdded) {}
    ~CNewProductCount() {
        // When the caller's counter is the process-wide one itself, adding the growth would count
        // the same products twice.
        if (m_pCount && m_pCount != &g_nNewProductsAdded)
            *m_pCount += g_nNewProductsAdded - m_nBefore;
    }
    CNewProductCount(const CNewProductCount&) = delete;
    CNewProductCount& operator=(const CNewProductCount&) = delete;

private:
    long* m_pCount;
    long m_nBefore;
};

} // namespace

CString CDefaultImportProductSeam::AddFromOrderLine(CDBAccess& database, long* newProductCount, bool verbose,
                                                    const CStringArray& line, const CString& currency,
                                                    const CString& section, long& productId, long channel,
                                                    bool overwrite, double costPrice, bool& wrote) {
    // Declared before product, so it is destroyed after it and adds the growth on every way out,
    // an exception included.
    CNewProductCount count(newProductCount);
    CProductDefn product(nullptr, &database, verbose);
    const CString sku =
        product.AddFromOrderLine(line, currency, section, productId, channel, overwrite, costPrice);
    wrote = product.Wrote();
    return sku;
}

CString CDefaultImportProductSeam::FindSKUByPlatformCode(CDBAccess& database, long channel,
                                                         const CString& code, const CString& defaultText) {
    CProductDefn product(nullptr, &database, false);
    return product.FindSKUByPlatformCode(channel, code, defaultText);
}

CString CDefaultImportProductSeam::UpdateStockForOrderLine(CDBAccess& database, long*, bool verbose,
                                                           long productId, const CString& sku,
                                                           const CString& title, bool flag, long channel,
                                                           long quantity, const StockSettings& settings,
                                                           CStockAnswers* remembered,
                                                           std::vector<StockMove>* moves) {
    CStockControl stock(database, verbose, settings, remembered);
    stock.Collect(moves);
    return stock.UpdateStockForOrderLine(productId, sku, title, flag ? 1 : 0, channel, quantity);
}

bool CDefaultImportProductSeam::ReadProductDetails(CDBAccess& database, long productId,
                                                   ImportProductDetails& details) {
    bool found = false;
    // A failed query or an empty result leaves only the lambda, so found stays false and details
    // is untouched.
    RunReported(kOrderImportTitle, [&] {
        // Read for every line an import writes: kept prepared.
        std::vector<CStringArray> rows;
        // The left join still returns a product that has no minor row.
        if (!database.QueryRowsBound(
                "select TProductMain.sEAN, TProductMain.sSKU, TProductMinor.sTitle, "
                "TProductMain.sComponentID, "
                "TProductMain.sComponentQty, TProductMain.bComponentsOnOrder from TProductMain left join "
                "TProductMinor on TProductMinor.nID = TProductMain.nID where TProductMain.nID = ?",
                {static_cast<long long>(productId)}, rows) ||
            rows.empty())
            return;
        const CStringArray& row = rows.front();
        // The indexes follow the select list: a change of its columns must be matched here.
        details.sEAN = row[0];
        details.sSKU = row[1];
        details.sTitle = row[2];
        details.sComponentID = row[3];
        details.sComponentQty = row[4];
        details.bComponentsOnOrder = AfxAtol(row[5]) != 0;
        found = true;
    });
    return found;
}
