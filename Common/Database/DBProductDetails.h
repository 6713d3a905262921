#pragma once
// A product joined with one of its platform rows (TProductMain INNER JOIN TProductMinor): every
// column. A product without a platform row is not in it; one with two platform rows is there twice.
#include "Platform/Db/Recordset.h"

// Keeps one platform row of the product whose id is in productIdColumn: the one with the lowest
// nSubID (a row without one first). Documents and reports list a product's lines and stock once,
// whatever the number of platforms it is sold on.
CString FirstPlatformRowCondition(const char* productIdColumn);

class CDBProductDetails : public CRecordset {
public:
    explicit CDBProductDetails(CDatabase* pDatabase = nullptr);

    CString GetDefaultConnect() override;
    CString GetDefaultSQL() override;
    void DoFieldExchange(CFieldExchange* pFX) override;

    // The field under heading index of the standard product CSV (0 to 86) as text; any other
    // index gives the empty text.
    CString GetFieldText(int index) const;

    static constexpr UINT kFieldCount = 90;
    static constexpr int kTextFieldCount = 87;
    static constexpr int kImageCount = 5;
    static constexpr int kCustomValueCount = 20;

    CString m_sSKU;
    CString m_sEAN;
    CString m_sTitle;
    CString m_sDescription;
    double m_dPrice = 0;
    double m_dShipCost = 0;
    double m_dVATRate = 0;
    double m_dWeight = 0;
    CString m_sCurrency;
    CString m_sType;
    double m_dCostPrice = 0;
    double m_dShipCostPrice = 0;
    CString m_sBinLocation;
    int m_bUseStockControl = 0;
    long m_nCurrentStock = 0;
    long m_nSiteStock = 0;
    long m_nReorderStockLvl = 0;
    long m_nOutOfStockLvl = 0;
    CString m_sSupplier;
    CString m_sSupplier2;
    CString m_sSupplier3;
    CString m_sNotes;
    int m_nSellingPlatform = 0;
    CString m_sBrand;
    CString m_sManufacturer;
    CString m_sProductType;
    CString m_sCondition;
    CString m_sImage[kImageCount]; // m_sImage[0] holds sImage1
    CString m_sSearchTerms;
    CString m_sWebPage;
    CString m_sCategory;
    CString m_sSellingFormat;
    CString m_sDuration;
    CString m_sAvailability;
    double m_dOriginalPrice = 0;
    CString m_sShippingDest;
    CString m_ASIN;
    CString m_sCustVal[kCustomValueCount]; // m_sCustVal[0] holds sCustVal1
    CString m_sCorvex;
    CString m_sAmazon_mp;
    CString m_sAmazon_sc;
    CString m_sCube_cart;
    CString m_sEdirectory;
    CString m_sInterspire;
    CString m_sXCart;
    CString m_sEbay;
    CString m_sEbid;
    CString m_sFennick;
    CString m_sOscommerce;
    CString m_sPlaytrade;
    CString m_sRoman_cart;
    long m_nID = 0;
    long m_nState = 0;      // TProductMain
    long m_nMinorState = 0; // TProductMinor
    long m_nSubID = 0;
    int m_bUseStockDays = 0;
    long m_nLeadTimeDays = 0;
    long m_nReorderDays = 0;
    long m_nStockCalcMode = 0;
    long m_nStockCalcDays = 0;
    long m_nStockPackSize = 0;
    int m_bAddLeadTime = 0;
    long m_nMinimumLevel = 0;
    long m_nSellPackSize = 0;
    CString m_sComponentID;
    CString m_sComponentQty;
    int m_bComponentsOnOrder = 0;
};
