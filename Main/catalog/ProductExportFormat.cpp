/*
 * Writes the checked products to an export file in one of three layouts. Create picks the format
 * object, whose Header and BuildRow decide the columns, and FormatExportLine joins a row's items
 * with that format's quotes, separator and line end. WriteProductExport drives this over the
 * product recordset and builds a part file, which replaces the target once all of it is written.
 */
#include "Main/catalog/ProductExportFormat.h"

#include "Common/Database/DBProductDetails.h"
#include "Common/Files/PartFile.h"
#include "Main/catalog/ProductDefn.h"

#include <algorithm>
#include <iterator>

#include <unistd.h>

namespace {

// GetFieldText indexes written without quotes: the decimals, whole numbers and flags.
constexpr int kNumberFields[] = {4,  5,  6,  7,  10, 11, 13, 14, 15, 16, 17, 20,
                                 36, 74, 75, 76, 77, 78, 79, 80, 81, 82, 85, 86};

// The indexes are those of GetFieldText, which follow the product file: the price is 4 here but
// field 5 in CProductDefn.
bool IsNumberField(int index) {
    return std::find(std::begin(kNumberFields), std::end(kNumberFields), index) != std::end(kNumberFields);
}

ProductExportItem Text(const char* name, const CString& value) {
    return {name, value, ProductExportItem::text};
}
ProductExportItem Number(const char* name, const CString& value) {
    return {name, value, ProductExportItem::number};
}

} // namespace

// An unknown type gives a null pointer, so the caller has to test the result.
std::unique_ptr<CProductExportFormat> CProductExportFormat::Create(int type) {
    switch (type) {
    case 0:
        return std::make_unique<CProductExportNativeCsv>();
    case 1:
        return std::make_unique<CProductExportEbayRevise>();
    case 2:
        return std::make_unique<CProductExportSkuPriceQty>();
    default:
        return nullptr;
    }
}

CString CProductExportNativeCsv::Header() const {
    return kProductFileHeading;
}

// Tokenize moves position along the heading, pairing name and value by index; the heading and
// kProductFileColumns must therefore agree.
std::vector<ProductExportItem> CProductExportNativeCsv::BuildRow(const CDBProductDetails& row) const {
    std::vector<ProductExportItem> items;
    CString heading = kProductFileHeading;
    int position = 0;
    for (int index = 0; index < kProductFileColumns; ++index) {
        const CString name = heading.Tokenize(",", position);
        items.push_back({name, row.GetFieldText(index),
                         IsNumberField(index) ? ProductExportItem::number : ProductExportItem::text});
    }
    return items;
}

CString CProductExportEbayRevise::Header() const {
    return "Action(SiteID=UK|Country=GB|Currency=GBP|Version=585),ItemID,CustomLabel,StartPrice,Quantity";
}

// The items must stay in the order of Header, since lines are built by position and the item names
// are not written.
std::vector<ProductExportItem> CProductExportEbayRevise::BuildRow(const CDBProductDetails& row) const {
    return {Text("Action", "Revise"), Text("ItemID", row.m_sEbay), Text("CustomLabel", row.m_sSKU),
            Number("StartPrice", row.GetFieldText(4)), Number("Quantity", row.GetFieldText(14))};
}

CString CProductExportSkuPriceQty::Header() const {
    return "sku\tprice\tquantity";
}

std::vector<ProductExportItem> CProductExportSkuPriceQty::BuildRow(const CDBProductDetails& row) const {
    return {Text("sku", row.m_sSKU), Number("price", row.GetFieldText(4)),
            Number("quantity", row.GetFieldText(14))};
}

// A quote inside a quoted text is doubled: with double quotes, 5" pipe is written as "5"" pipe".
// Numbers go out as they are, and so do texts when the format does not quote them.
CString FormatExportLine(const CProductExportFormat& format, const std::vector<ProductExportItem>& items) {
    const CString quote = format.Quote();
    CString doubled = quote + quote;
    CString line;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i)
            line += format.Separator();
        if (items[i].nKind == ProductExportItem::text && format.QuoteText()) {
            CString value = items[i].sValue;
            if (!quote.IsEmpty())
                value.Replace(quote, doubled);
            line += quote + value + quote;
        } else {
            line += items[i].sValue;
        }
    }
    return line + format.LineEnd();
}

// The braces keep one number from matching inside another: {12} is not found in {112}.
CString CheckedProductMark(long productId) {
    CString mark;
    mark.Format("{%ld}", productId);
    return mark;
}

// Returns the number of rows written, or -1 on failure. With no product checked the result is 0
// and the file is still made, with its header if the format has one.
long WriteProductExport(CDBProductDetails& products, const CString& checked,
                        const CProductExportFormat& format, const CString& file,
                        const std::function<void(long)>& onRow) {
    CString partPath;
    const int fd = OpenPartFile(file, partPath);
    if (fd < 0)
        return -1;
    auto write = [&](const CString& text) { return WriteToPart(fd, text.GetString(), text.GetLength()); };
    bool written = true;
    if (format.HasHeader())
        written = write(format.Header() + format.LineEnd());
    long count = 0;
    try {
        // A failed write ends the loop through the written flag, and the part file is then removed
        // below.
        for (products.MoveFirst(); written && !products.IsEOF(); products.MoveNext()) {
            if (checked.Find(CheckedProductMark(products.m_nID)) < 0)
                continue;
            written = write(FormatExportLine(format, format.BuildRow(products)));
            ++count;
            if (onRow)
                onRow(count);
        }
        if (written && !format.Footer().IsEmpty())
            written = write(format.Footer());
    } catch (...) {
        ::close(fd);
        ::unlink(partPath);
        // The part file is closed and deleted first, so an exception leaves no half-written file
        // behind and still reaches the caller.
        throw;
    }
    if (!written) {
        ::close(fd);
        ::unlink(partPath);
        return -1;
    }
    return CommitPartFile(fd, partPath, file) ? count : -1;
}
