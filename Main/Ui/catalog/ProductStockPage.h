#pragma once
// CProductStockPage: cost prices, bin location, three suppliers, stock levels and the stock-days
// settings reorder levels are computed from. A new product starts with the stock settings last
// saved, and each save of a shown page makes its values the next defaults.
#include "Main/Ui/catalog/ProductPage.h"

class CProductStockPage : public CProductPage {
public:
    CProductStockPage(long productId, long sellingPlatform, CDBAccess* database, int* lastPage,
                      int pageIndex);

    void SaveToDefinition(CProductDefn& definition);

    CString m_strCostPrice;
    CString m_strBinLocation;
    CString m_strSupplier[3];
    CString m_strCurrentStock;
    CString m_strOutOfStockLevel;
    CString m_strReorderLevel;
    bool m_bUseStockControl = false;
    CString m_strSiteStock;
    CString m_strShipCostPrice;
    CString m_strSellPackSize;
    CString m_strReorderDays;
    CString m_strLeadTimeDays;
    bool m_bUseStockDays = false;
    bool m_bAddLeadTime = false;
    int m_nStockCalcMode = 0;
    CString m_strStockCalcDays;
    CString m_strStockPackSize;
    CString m_strMinimumLevel;

    void OnStockOptionChanged();
    // supplier: 0 to 2.
    void OnChooseSupplier(int supplier);
    void OnRecalculateReorderLevel();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;

private:
    void UpdateStockControls();
};
