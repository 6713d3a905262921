#pragma once
// CProductSKUsPage: the product's code on each of the thirteen order channels.
#include "Main/Ui/catalog/ProductPage.h"

class CProductSKUsPage : public CProductPage {
public:
    static constexpr int kChannelCodeCount = 13;

    CProductSKUsPage(long productId, long sellingPlatform, CDBAccess* database, int* lastPage, int pageIndex);

    void SaveToDefinition(CProductDefn& definition);

    // sCorvex, sAmazon_mp, sAmazon_sc, sCube_cart, sEbay, sEbid, sFennick, sOscommerce,
    // sPlaytrade, sRoman_cart, sInterspire, sEdirectory, sXCart.
    CString m_strCode[kChannelCodeCount];

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
};
