#pragma once
// CProductComponentsPage: up to ten products this one is made of, each with a quantity, kept as the
// product's component lists (which the stock code reads whenever an order line moves stock).
#include "Main/Ui/catalog/ProductPage.h"
#include "Main/catalog/ComponentList.h"

class CProductComponentsPage : public CProductPage {
public:
    struct ComponentRow {
        CString quantity;
        CString sku;
        CString title;
        long productId = 0; // 0: an empty row
    };

    CProductComponentsPage(long productId, long sellingPlatform, CDBAccess* database, int* lastPage,
                           int pageIndex);

    void SaveToDefinition(CProductDefn& definition);

    ComponentRow m_rows[kMaxProductComponents];
    bool m_bComponentsOnOrder = false;

    // Looks a row up by its product id (byId) or its SKU text; a row nothing is found for is cleared.
    void LookUpRow(int row, bool byId);
    void OnFind(int row);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;

private:
    // The lists as read, for a page never shown.
    CString m_strComponentIds;
    CString m_strComponentQuantities;
};
