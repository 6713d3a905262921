#pragma once
// CAddOrderWizard: a new order typed in by hand, through the customer, order lines and shipping
// pages of the order details in wizard mode. The wizard owns its pages. After Finish its pages'
// values make one AddedOrderValues, which AddOrder hands to the installed order entry service to be
// written whole or not at all.
#include "Main/orders/AddedOrderValues.h"
#include "Platform/Ui/PropertySheetEx.h"

#include <memory>

class CDetailsCustomerPage;
class CDetailsOrdersPage;
class CDetailsShippingPage;
class CMessageFile;
class CWendleOrdersDlg;

class CAddOrderWizard : public CPropertySheetEx {
public:
    // ordersWnd and notices: the orders window and its private notice file, which the pages use.
    // currency: the default import currency, for the order lines and the order written.
    // listNumber and features2 belong to the orders window's call and are not used here. features:
    // "FeaturesAvailable"; its value 2 lets the line window add and amend products. caption is given
    // as text (no string resources here); the pictures as files (this platform has no palettes).
    CAddOrderWizard(CWendleOrdersDlg* ordersWnd, CMessageFile* notices, const CString& siteName,
                    const CString& dataFolder, const CString& currency, long listNumber, DWORD features,
                    DWORD features2, const CString& caption, bool centralisedIds, CWnd* parent = nullptr,
                    UINT startPage = 0, const CString& watermark = CString(),
                    const CString& header = CString());
    ~CAddOrderWizard() override;

    // The pages' values as they stand (after Finish: the order to add).
    AddedOrderValues Values() const;
    // Writes Values() through the order entry service; the new nOrderSeq, or -1 (nothing written,
    // or no service installed). outOfStock: the products it took to their out-of-stock level.
    long AddOrder(CString& outOfStock) const;

    CDetailsCustomerPage* CustomerPage() const { return m_pCustomerPage.get(); }
    CDetailsOrdersPage* OrdersPage() const { return m_pOrdersPage.get(); }
    CDetailsShippingPage* ShippingPage() const { return m_pShippingPage.get(); }

private:
    // Declared before the pages, which point at them.
    bool m_bCustomerTaken = false;
    bool m_bOrderTaken = false;
    std::unique_ptr<CDetailsCustomerPage> m_pCustomerPage;
    std::unique_ptr<CDetailsOrdersPage> m_pOrdersPage;
    std::unique_ptr<CDetailsShippingPage> m_pShippingPage;
    CString m_sSiteName;
    CString m_sCurrency;
};
