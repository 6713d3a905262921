/*
 * Keeps each detail as text, so that the same strings serve the record, the controls and the
 * definition.
 */
#pragma once
// CProductFeedPage: the listing details marketplace feeds use, of the window's platform row.
#include "Main/Ui/catalog/ProductPage.h"

class CProductFeedPage : public CProductPage {
public:
    // Sizes the image array and bounds the loops over image controls and definition fields, which
    // all count from 0.
    static constexpr int kImageCount = 5;

    CProductFeedPage(long productId, long sellingPlatform, CDBAccess* database, int* lastPage, int pageIndex);

    void SaveToDefinition(CProductDefn& definition);

    CString m_strAvailability;
    CString m_strBrand;
    CString m_strCategory;
    CString m_strCondition;
    CString m_strShippingDest;
    CString m_strDuration;
    CString m_strImage[kImageCount];
    CString m_strManufacturer;
    // Text like the rest, handed to the definition as it stands in the field.
    CString m_strOriginalPrice;
    CString m_strProductType;
    CString m_strSearchTerms;
    CString m_strSellingFormat;
    CString m_strWebPage;
    CString m_strASIN;

    void OnBrowseImage(int image);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
};
