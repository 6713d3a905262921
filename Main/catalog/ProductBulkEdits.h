#pragma once
// The product changes of the main program's bulk windows (stock settings, VAT, suppliers, added
// stock). Product lists are product numbers joined by commas; empty means every product.
#include "Platform/Afx/String.h"
#include "Platform/Db/Recordset.h"

#include <optional>
#include <vector>

class CDBAccess;

// What the stock settings window sets; an empty member leaves its column as it is. Number texts are
// as typed: one that is not a whole number refuses the whole change.
struct ProductStockEdits {
    std::optional<bool> useStockControl;
    std::optional<bool> useStockDays;
    std::optional<CString> reorderLevel;
    std::optional<CString> minimumLevel;
    std::optional<CString> outOfStockLevel;
    std::optional<CString> leadTimeDays;
    std::optional<CString> stockPackSize;
    std::optional<CString> reorderDays;
    // Set together.
    struct Calculation {
        long mode = 0;
        bool addLeadTime = false;
        CString calculationDays;
    };
    std::optional<Calculation> calculation;
};

class CProductBulkEdits {
public:
    explicit CProductBulkEdits(CDBAccess& database);

    // The main supplier of the first product with the SKU, when it has none or overwrite is set.
    bool SetSupplier(const CString& sku, const CString& supplier, bool overwrite);
    // updated: when given, receives how many products the update covered, and the caller says what
    // happened (no assistant message is shown).
    bool UpdateProducts(const ProductStockEdits& edits, const CString& productList, long* updated = nullptr);
    // Every platform row of the listed products.
    bool SetVATRate(double rate, const CString& productList);
    // Prices raised (or lowered) by percentage per cent, unrounded, and the new VAT rate set.
    bool AdjustPricesForVAT(double percentage, bool raise, double newRate, const CString& productList);
    // Adds quantity to the stock of the first product with the SKU (with none, the EAN). A product
    // without stock control is offered it first. False, with nothing changed, when none matches.
    bool AddStockToProduct(const CString& sku, const CString& ean, long quantity);

private:
    // The product list read and checked, then the update run under the please-wait window.
    bool RunListUpdate(const CString& sql, std::vector<CRecordset::Cell> values, const CString& productList,
                       const CString& progressText, long step, long* updated = nullptr);

    CDBAccess& m_db;
};
