#include "Main/import/NativeOrderEntry.h"

#include "Main/import/NativeImport.h"

long CNativeOrderEntry::AddOrder(const AddedOrderValues& values, const CString& importCurrency,
                                 const CString& siteName, CString& outOfStock) {
    long newProducts = 0;
    // Stock follows the order's lines; no product is made for a code the shop does not know.
    CNativeImport importer(false, importCurrency, 0, 0, siteName, false, true, CString(), CString(), false,
                           false, 0.0, false, nullptr, &newProducts, false, CString(), false, false, nullptr);
    const long orderSeq = importer.AddOrderFromFields(values);
    outOfStock = orderSeq == -1 ? CString() : importer.TakeStockUpdatedProducts();
    return orderSeq;
}

void InstallOrderEntry() {
    static CNativeOrderEntry entry;
    SetOrderEntryService(&entry);
}
