#pragma once
// COurPages: the product window's seven pages as a sheet inside the window, and the one save
// that all of them fill.
#include "Main/Ui/catalog/ProductComponentsPage.h"
#include "Main/Ui/catalog/ProductCustomPage.h"
#include "Main/Ui/catalog/ProductFeedPage.h"
#include "Main/Ui/catalog/ProductMainPage.h"
#include "Main/Ui/catalog/ProductNotesPage.h"
#include "Main/Ui/catalog/ProductSKUsPage.h"
#include "Main/Ui/catalog/ProductStockPage.h"
#include "Platform/Ui/PropertySheet.h"

class COurPages : public CPropertySheet {
public:
    COurPages(const CString& caption, long productId, long sellingPlatform, CDBAccess* database, CWnd* parent,
              int selectPage);
    ~COurPages() override;

    // Saves every page's values as one product: a new one for a copy, else the product shown (or
    // the one its SKU finds), on the window's selling platform. The product's nID, -1 on failure.
    long SaveProduct(bool saveAsCopy);

    BOOL OnInitDialog() override;

    int m_nLastPage;
    long m_nProductID;
    long m_nSellingPlatform;
    CDBAccess* m_pDB;

    CProductMainPage m_mainPage;
    CProductSKUsPage m_skusPage;
    CProductStockPage m_stockPage;
    CProductComponentsPage m_componentsPage;
    CProductNotesPage m_notesPage;
    CProductFeedPage m_feedPage;
    CProductCustomPage m_customPage;

private:
    void AddProductPages();
};
