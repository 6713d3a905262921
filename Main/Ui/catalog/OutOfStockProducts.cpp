/*
 * Turns a list of product numbers into a question and, on Yes, a product manager whose records are
 * filtered to those numbers. An unreadable or empty list returns false before any question is
 * asked.
 */
#include "Main/Ui/catalog/OutOfStockProducts.h"

#include "Common/Database/DBAccess.h"
#include "Common/Database/DBProductDetails.h"
#include "Common/Settings/ErrorReport.h"
#include "Main/Ui/catalog/ProductManagerDlg.h"
#include "Main/catalog/ProductList.h"
#include "Platform/Win/MessageBox.h"

#include <vector>

namespace {
const ErrorTitle kOutOfStockTitle("Product Manager");
}

bool OfferOutOfStockProducts(const CString& productIds, CWnd* parent, const CString& caption) {
    std::vector<long> products;
    if (!ReadProductList(productIds, products) || products.empty())
        return false;
    if (MessageBoxA(
            parent ? parent->GetSafeHwnd() : nullptr,
            "Some of the products are now out stock.\n\nDo you want to see the out of stock products?",
            caption, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    bool opened = false;
    RunReported(kOutOfStockTitle, [&] {
        SetErrorStep(-1);
        CDBAccess database;
        CDBProductDetails details(&database.GetDatabase());
        details.m_strFilter = ProductListCondition("TProductMain.nID", products);
        details.Open();
        CProductManagerDlg manager(&details, &database, true, parent);
        // Set before the window runs: an exception while the records are opened gives false, one
        // inside the manager still gives true.
        opened = true;
        manager.DoModal();
    });
    return opened;
}
