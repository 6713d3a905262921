#pragma once
// The product export formats: each says how its file is laid out (line end, separator, quote,
// header) and turns one product row into its items. The writer puts the checked products of a
// recordset into a file of one of them.
#include "Platform/Afx/String.h"

#include <functional>
#include <memory>
#include <vector>

class CDBProductDetails;

struct ProductExportItem {
    enum Kind { text = 0, number = 1 };
    CString sName;
    CString sValue;
    int nKind = text;
};

class CProductExportFormat {
public:
    virtual ~CProductExportFormat() = default;
    // 0: a delimited text file, the only kind there is.
    virtual int OutputKind() const { return 0; }
    virtual CString LineEnd() const { return "\r\n"; }
    virtual CString Separator() const { return ","; }
    virtual CString Quote() const { return "\""; }
    virtual bool QuoteText() const { return true; }
    virtual bool HasHeader() const { return true; }
    virtual CString Header() const = 0;
    virtual CString Footer() const { return CString(); }
    virtual std::vector<ProductExportItem> BuildRow(const CDBProductDetails& row) const = 0;

    // 0 the standard product file, 1 the marketplace revise file, 2 SKU, price and quantity;
    // nullptr for any other type.
    static std::unique_ptr<CProductExportFormat> Create(int type);
};

// The standard product file: the heading line and every field, as the product import reads it.
class CProductExportNativeCsv : public CProductExportFormat {
public:
    CString Header() const override;
    std::vector<ProductExportItem> BuildRow(const CDBProductDetails& row) const override;
};

// The marketplace's file-exchange revise file: the listing's item number (the product's eBay code),
// its SKU, price and stock.
class CProductExportEbayRevise : public CProductExportFormat {
public:
    CString Header() const override;
    std::vector<ProductExportItem> BuildRow(const CDBProductDetails& row) const override;
};

// SKU, price and quantity, tab-separated.
class CProductExportSkuPriceQty : public CProductExportFormat {
public:
    CString Separator() const override { return "\t"; }
    CString Header() const override;
    std::vector<ProductExportItem> BuildRow(const CDBProductDetails& row) const override;
};

// One line of items as the format writes it: separators between, text items quoted (an embedded
// quote doubled, so the file reads back), then the line end.
CString FormatExportLine(const CProductExportFormat& format, const std::vector<ProductExportItem>& items);

// Writes every row of the open recordset whose nID is checked ("{%ld}" of it in checked) to the
// file, under a name of its own renamed over the old file at the end, so a failed export leaves
// the old file. onRow gets the count after each row. The rows written, -1 when the file could not
// be written.
long WriteProductExport(CDBProductDetails& products, const CString& checked,
                        const CProductExportFormat& format, const CString& file,
                        const std::function<void(long)>& onRow = {});

// "{%ld}" of a product number, as checked products are remembered.
CString CheckedProductMark(long productId);
