#pragma once
// What the order import asks of the product definitions: finding or creating the product of an
// order line, the shop SKU of a channel's code, the stock change of a line and a product's details
// with its components. The default hands each to the product definitions; tests install their own.
#include "Main/catalog/StockControl.h"
#include "Main/catalog/StockSettings.h"
#include "Platform/Afx/Collections.h"
#include "Platform/Afx/String.h"

class CDBAccess;
class CStockAnswers;

// One product with its first minor row, as the component writer needs it.
struct ImportProductDetails {
    CString sEAN;
    CString sSKU;
    CString sTitle;
    CString sComponentID;
    CString sComponentQty;
    bool bComponentsOnOrder = false;
};

class CImportProductSeam {
public:
    virtual ~CImportProductSeam() = default;

    // False while products cannot be created: the line then finds only the product that is there.
    virtual bool ChangesProducts() const = 0;
    // The SKU of the line's product, found or created (newProductCount counts a created one);
    // productId gets its nID, -1 when none. costPrice -1.0: none. wrote: whether a product row may
    // have been added or changed.
    virtual CString AddFromOrderLine(CDBAccess& database, long* newProductCount, bool verbose,
                                     const CStringArray& line, const CString& currency,
                                     const CString& section, long& productId, long channel, bool overwrite,
                                     double costPrice, bool& wrote) = 0;
    // The SKU of the product whose code column for the channel holds code, else defaultText.
    virtual CString FindSKUByPlatformCode(CDBAccess& database, long channel, const CString& code,
                                          const CString& defaultText) = 0;
    // The products that reached their out-of-stock level, separated by commas; empty when none.
    // flag: the line's quantity counts (1 unit each), else nothing is taken. settings: the stock
    // options as the import read them when it began. remembered: the stock rows the import's
    // look-ups found so far, or null. moves: each stock change made is added to it (may be null).
    virtual CString UpdateStockForOrderLine(CDBAccess& database, long* newProductCount, bool verbose,
                                            long productId, const CString& sku, const CString& title,
                                            bool flag, long channel, long quantity,
                                            const StockSettings& settings, CStockAnswers* remembered,
                                            std::vector<StockMove>* moves) = 0;
    // False when there is no product of that nID.
    virtual bool ReadProductDetails(CDBAccess& database, long productId, ImportProductDetails& details) = 0;
};

// The product definitions and stock control, on the importer's connection and inside its open
// transaction.
class CDefaultImportProductSeam : public CImportProductSeam {
public:
    bool ChangesProducts() const override { return true; }
    CString AddFromOrderLine(CDBAccess& database, long* newProductCount, bool verbose,
                             const CStringArray& line, const CString& currency, const CString& section,
                             long& productId, long channel, bool overwrite, double costPrice,
                             bool& wrote) override;
    CString FindSKUByPlatformCode(CDBAccess& database, long channel, const CString& code,
                                  const CString& defaultText) override;
    CString UpdateStockForOrderLine(CDBAccess& database, long* newProductCount, bool verbose, long productId,
                                    const CString& sku, const CString& title, bool flag, long channel,
                                    long quantity, const StockSettings& settings, CStockAnswers* remembered,
                                    std::vector<StockMove>* moves) override;
    bool ReadProductDetails(CDBAccess& database, long productId, ImportProductDetails& details) override;
};

// Installs the seam for the whole process (nullptr: the default) and returns the previous one.
CImportProductSeam* SetImportProductSeam(CImportProductSeam* seam);
CImportProductSeam& GetImportProductSeam();
// True while no seam of a test's own is installed: the default's answers may be remembered.
bool UsesDefaultImportProductSeam();
