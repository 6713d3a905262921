/*
 * Carries out the bulk changes to stock settings, VAT, suppliers and stock. UpdateProducts,
 * SetVATRate and AdjustPricesForVAT build the start of an UPDATE with its bound values and pass it
 * to RunListUpdate, which reads the product list, adds the condition and runs the statement.
 * SetSupplier and AddStockToProduct find a single product by its code and work on that row's nID.
 * The database steps run inside RunReported and report through a flag that starts as false, so an
 * early return counts as nothing done.
 */
#include "Main/catalog/ProductBulkEdits.h"

#include "Common/Database/DBAccess.h"
#include "Common/Database/WriteLockScope.h"
#include "Common/Settings/ErrorReport.h"
#include "Main/catalog/CatalogNotices.h"
#include "Main/catalog/ProductList.h"
#include "Main/catalog/StockControl.h"
#include "Platform/Win/MessageBox.h"

#include <cstdlib>
#include <vector>

namespace {

constexpr int kSupplierWidth = 255;

// A typed number: digits with an optional sign, nothing else.
bool ReadWholeNumber(const CString& text, long& number) {
    CString trimmed = text;
    trimmed.Trim();
    if (trimmed.IsEmpty())
        return false;
    char* end = nullptr;
    number = std::strtol(trimmed, &end, 10);
    // strtol stops at the first character that is not part of the number, so " -3 " gives -3 while
    // "12a" and "-" are refused. An empty text would pass this test as 0, which is why it is
    // turned away above.
    return end && !*end;
}

} // namespace

CProductBulkEdits::CProductBulkEdits(CDBAccess& database) : m_db(database) {}

bool CProductBulkEdits::SetSupplier(const CString& sku, const CString& supplier, bool overwrite) {
    bool changed = false;
    RunReported(kProductDefnTitle, [&] {
        SetErrorStep(-9);
        std::vector<CStringArray> rows;
        // Several rows may share a SKU; the one with the lowest nID is used.
        if (!m_db.QueryRowsBound("SELECT nID, sSupplier FROM TProductMain WHERE sSKU = ? ORDER BY nID",
                                 {std::string(sku)}, rows) ||
            rows.empty())
            return;
        if (!rows.front()[1].IsEmpty() && !overwrite)
            return;
        changed = m_db.ExecuteBound("UPDATE TProductMain SET sSupplier = ? WHERE nID = ?",
                                    {std::string(CutText(supplier, kSupplierWidth)),
                                     static_cast<long long>(std::atol(rows.front()[0]))});
    });
    return changed;
}

bool CProductBulkEdits::RunListUpdate(const CString& sql, std::vector<CRecordset::Cell> values,
                                      const CString& productList, const CString& progressText, long step,
                                      long* updated) {
    std::vector<long> products;
    // An unreadable list must stop here: an empty products vector means no WHERE below, and the
    // statement would then cover the whole table.
    if (!ReadProductList(productList, products)) {
        ReportFailureText("The product list \"" + productList +
                              "\" holds an item that is not a product number",
                          kProductDefnTitle);
        return false;
    }
    bool done = false;
    {
        CCatalogProgress progress(progressText);
        RunReported(kProductDefnTitle, [&] {
            SetErrorStep(step);
            // The condition is appended as text built from parsed numbers, while values fill the
            // placeholders in sql. It names nID, so the updated table needs that column.
            const CString condition =
                products.empty() ? CString() : " WHERE " + ProductListCondition("nID", products);
            if (updated) {
                // The products the statement covers, counted inside its write lock.
                CWriteLockScope lock(m_db.GetDatabase());
                *updated = m_db.QueryLong("SELECT COUNT(*) FROM TProductMain" + condition);
                // The chain stops at the first failure, before Commit. *updated is already set by
                // then, so it means something only when the result is true.
                done = *updated >= 0 && m_db.ExecuteBound(sql + condition, values) && lock.Commit();
                return;
            }
            done = m_db.ExecuteBound(sql + condition, values);
        });
    }
    if (done && !updated)
        GetCatalogNotices().ShowAssistantMessage(products.empty() ? "All products have been updated"
                                                                  : "Selected products have been updated");
    return done;
}

bool CProductBulkEdits::UpdateProducts(const ProductStockEdits& edits, const CString& productList,
                                       long* updated) {
    CString sets;
    std::vector<CRecordset::Cell> values;
    bool valid = true;
    // Adds column and value together, keeping the placeholders in the order of the values: stock
    // days on and reorder level "5" give "bUseStockDays = ?, nReorderStockLvl = ?" with 1 and 5.
    auto set = [&](const char* column, long long value) {
        sets += sets.IsEmpty() ? "" : ", ";
        sets += CString(column) + " = ?";
        values.emplace_back(value);
    };
    auto setNumber = [&](const char* column, const std::optional<CString>& text) {
        if (!text)
            return;
        long number = 0;
        if (!ReadWholeNumber(*text, number)) {
            ReportFailureText(CString("\"") + *text + "\" is not a whole number for " + column,
                              kProductDefnTitle);
            // Reading goes on after this, so each wrong number is reported before the whole change
            // is refused.
            valid = false;
            return;
        }
        set(column, number);
    };
    if (edits.useStockControl)
        set("bUseStockControl", *edits.useStockControl ? 1 : 0);
    if (edits.useStockDays)
        set("bUseStockDays", *edits.useStockDays ? 1 : 0);
    setNumber("nReorderStockLvl", edits.reorderLevel);
    setNumber("nMinimumLevel", edits.minimumLevel);
    setNumber("nOutOfStockLvl", edits.outOfStockLevel);
    setNumber("nLeadTimeDays", edits.leadTimeDays);
    setNumber("nStockPackSize", edits.stockPackSize);
    setNumber("nReorderDays", edits.reorderDays);
    if (edits.calculation) {
        set("nStockCalcMode", edits.calculation->mode);
        set("bAddLeadTime", edits.calculation->addLeadTime ? 1 : 0);
        setNumber("nStockCalcDays", edits.calculation->calculationDays);
    }
    if (!valid)
        return false;
    // With nothing to set, the statement would have an empty SET, which is not valid SQL, so the
    // call ends as a success without running one.
    if (sets.IsEmpty()) {
        if (updated)
            *updated = 0;
        else
            GetCatalogNotices().ShowAssistantMessage(productList.IsEmpty()
                                                         ? "All products have been updated"
                                                         : "Selected products have been updated");
        return true;
    }
    return RunListUpdate("UPDATE TProductMain SET " + sets, std::move(values), productList,
                         "Please wait while the product details are updated", -12, updated);
}

bool CProductBulkEdits::SetVATRate(double rate, const CString& productList) {
    return RunListUpdate("UPDATE TProductMinor SET dVATRate = ?", {rate}, productList,
                         "Please wait while the product details are updated", -12);
}

bool CProductBulkEdits::AdjustPricesForVAT(double percentage, bool raise, double newRate,
                                           const CString& productList) {
    // For 20 per cent the factor is 1.2 when raising and 0.8 when lowering. Lowering does not undo
    // raising: 10 becomes 12, then 9.6.
    const double factor = (raise ? 100.0 + percentage : 100.0 - percentage) * 0.01;
    return RunListUpdate("UPDATE TProductMinor SET dPrice = dPrice * ?, dVATRate = ?", {factor, newRate},
                         productList, "Please wait while the product details are updated", -12);
}

bool CProductBulkEdits::AddStockToProduct(const CString& sku, const CString& ean, long quantity) {
    bool added = false;
    RunReported(kProductDefnTitle, [&] {
        SetErrorStep(-13);
        const CString findSql =
            sku.IsEmpty() ? "SELECT nID, bUseStockControl FROM TProductMain WHERE sEAN = ? ORDER BY nID"
                          : "SELECT nID, bUseStockControl FROM TProductMain WHERE sSKU = ? ORDER BY nID";
        // The key must follow the same test as findSql, or an EAN would be compared with sSKU.
        const std::vector<CRecordset::Cell> key{std::string(sku.IsEmpty() ? ean : sku)};
        std::vector<CStringArray> rows;
        if (!m_db.QueryRowsBound(findSql, key, rows) || rows.empty())
            return;
        const long id = std::atol(rows.front()[0]);
        // Asked before the write lock is taken: nobody else waits on the answer.
        bool turnOn = false;
        if (std::atol(rows.front()[1]) == 0) {
            CString title;
            m_db.QueryFirstBound("SELECT sTitle from TProductMinor where nID = ?",
                                 {static_cast<long long>(id)}, title);
            CString question;
            question.Format("Would you like to turn stock control on for this product (%s)", title);
            // Only Yes turns stock control on; the addition below goes ahead whatever the answer.
            turnOn =
                MessageBoxA(nullptr, question, kProductDefnTitle, MB_YESNOCANCEL | MB_ICONQUESTION) == IDYES;
        }
        // Turning stock control on and adding the stock share one lock, and a failure of either
        // returns before Commit, so the first is not committed without the second.
        CWriteLockScope lock(m_db.GetDatabase());
        if (turnOn && !m_db.ExecuteBound("UPDATE TProductMain SET bUseStockControl = 1 WHERE nID = ?",
                                         {static_cast<long long>(id)}))
            return;
        if (!CStockControl(m_db, false).AddToCurrentStock(id, quantity))
            return;
        added = lock.Commit();
    });
    return added;
}
