#pragma once
// The product window: one product on one selling platform, on seven pages, saved as one product
// definition when the user presses OK.
#include "Common/Ui/ResizableDialog.h"

#include <memory>

class CDBAccess;
class COurPages;

// Shows the product window for a product id (-1: a new product) on one selling platform; with
// no database it opens its own. True when the user closed it with OK (and, when asked, agreed to
// copy the changes back). bSaveAsCopy saves the shown product as a new one.
bool ShowProductDetails(long nProductId, int nSellingPlatform, CDBAccess* pDatabase, bool bAskCopyBack,
                        bool bSaveAsCopy);

class CProductDetailsDlg : public CResizableDialog {
public:
    CProductDetailsDlg(long productId, long sellingPlatform, CDBAccess* database, bool saveAsCopy,
                       CWnd* parent, int startPage);
    ~CProductDetailsDlg() override;

    // The platform row's nSellingPlatform as one of six choices; -1 before loading or with no row.
    int m_nPlatformChoice = -1;
    bool m_bSaveAsCopy;

    COurPages& Pages() { return *m_pPages; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    std::unique_ptr<COurPages> m_pPages;
    long m_nProductID;
    long m_nSellingPlatform;
    CDBAccess* m_pDB;
};
