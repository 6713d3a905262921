#pragma once
// CProductMainPage: the product's codes, title, description, price, P&P, VAT rate, weight,
// currency and type. The price and P&P are stored without tax and may be shown with it.
#include "Main/Ui/catalog/ProductPage.h"

class CProductMainPage : public CProductPage {
public:
    CProductMainPage(long productId, long sellingPlatform, CDBAccess* database, int* lastPage, int pageIndex);

    void SaveToDefinition(CProductDefn& definition);

    CString m_strSKU;
    CString m_strEAN;
    CString m_strTitle;
    CString m_strDescription;
    CString m_strPrice;
    CString m_strVATRate;
    CString m_strCurrency;
    CString m_strPnP;
    CString m_strWeight;
    CString m_strType;
    bool m_bTaxInclusive = false;
    bool m_bShownInclusive = false;

    // toInclusive: shows the prices with tax (when the option is on); otherwise back without it,
    // at oldRate when given, else at the page's rate.
    void ConvertTaxPrices(bool toInclusive, const CString& oldRate = CString());

    void OnTaxInclusiveClicked();
    void OnKillFocusVATRate();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;

private:
    void SetPriceCaptions();
};
