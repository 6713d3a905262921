#pragma once
// What the order import asks of the product definitions: finding or creating the product of an
// order line, the shop SKU of a channel's code, the stock change of a line and a product's details
// with its components. The product definitions install themselves here; until they do, the
// default finds what is there, creates no product and changes no stock.
#include "Platform/Afx/Collections.h"
#include "Platform/Afx/String.h"

class CDBAccess;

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

    // False while products cannot be created nor stock changed: the import says so in its log.
    virtual bool ChangesProducts() const = 0;
    // The SKU of the line's product, found or created (newProductCount counts a created one);
    // productId gets its nID, -1 when none. costPrice -1.0: none.
    virtual CString AddFromOrderLine(CDBAccess& database, long* newProductCount, bool verbose,
                                     const CStringArray& line, const CString& currency,
                                     const CString& section, long& productId, long channel, bool overwrite,
                                     double costPrice) = 0;
    // The SKU of the product whose code column for the channel holds code, else defaultText.
    virtual CString FindSKUByPlatformCode(CDBAccess& database, long channel, const CString& code,
                                          const CString& defaultText) = 0;
    // The products whose stock changed, separated by commas; empty when none.
    virtual CString UpdateStockForOrderLine(CDBAccess& database, long* newProductCount, bool verbose,
                                            long productId, const CString& sku, const CString& title,
                                            bool flag, long channel, long packSize, long quantity) = 0;
    // False when there is no product of that nID.
    virtual bool ReadProductDetails(CDBAccess& database, long productId, ImportProductDetails& details) = 0;
};

// Reads what is there; creates and changes nothing.
class CDefaultImportProductSeam : public CImportProductSeam {
public:
    bool ChangesProducts() const override { return false; }
    CString AddFromOrderLine(CDBAccess& database, long* newProductCount, bool verbose,
                             const CStringArray& line, const CString& currency, const CString& section,
                             long& productId, long channel, bool overwrite, double costPrice) override;
    CString FindSKUByPlatformCode(CDBAccess& database, long channel, const CString& code,
                                  const CString& defaultText) override;
    CString UpdateStockForOrderLine(CDBAccess& database, long* newProductCount, bool verbose, long productId,
                                    const CString& sku, const CString& title, bool flag, long channel,
                                    long packSize, long quantity) override;
    bool ReadProductDetails(CDBAccess& database, long productId, ImportProductDetails& details) override;
};

// Installs the seam for the whole process (nullptr: the default) and returns the previous one.
CImportProductSeam* SetImportProductSeam(CImportProductSeam* seam);
CImportProductSeam& GetImportProductSeam();

// The product code column of a channel's own codes in TProductMain; nullptr for a channel that
// has none.
const char* ChannelCodeColumn(long channel);
