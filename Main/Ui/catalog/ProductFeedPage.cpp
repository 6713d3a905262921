/*
 * Edits the details a product is listed with, from brand and condition to five image paths. The
 * constructor copies them from the record into strings, DoDataExchange moves those strings to and
 * from the controls, and SaveToDefinition puts them into numbered fields of the product
 * definition. The three must stay in step: a new detail needs a member, a read, an exchange and a
 * field number that is still free.
 */
#include "Main/Ui/catalog/ProductFeedPage.h"

#include "Common/Settings/ErrorReport.h"
#include "Main/Ui/catalog/CatalogDialogTemplates.h"
#include "Main/catalog/ProductDefn.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/FileDialog.h"

namespace {
const ErrorTitle kProductFeedPageTitle("Product Feed");
}

CProductFeedPage::CProductFeedPage(long productId, long sellingPlatform, CDBAccess* database, int* lastPage,
                                   int pageIndex)
    : CProductPage(productId, sellingPlatform, database, IDD_PRODUCT_FEED_PAGE, lastPage, pageIndex) {
    RunReported(kProductFeedPageTitle, [&] {
        SetErrorStep(-1);
        if (OpenRecord()) {
            // Just a short name for the open record. The values are copied out here because
            // CloseRecord follows.
            const CDBProductDetails& r = *m_pRecord;
            m_strAvailability = r.m_sAvailability;
            m_strBrand = r.m_sBrand;
            m_strCategory = r.m_sCategory;
            m_strCondition = r.m_sCondition;
            m_strShippingDest = r.m_sShippingDest;
            m_strDuration = r.m_sDuration;
            for (int k = 0; k < kImageCount; ++k)
                m_strImage[k] = r.m_sImage[k];
            m_strManufacturer = r.m_sManufacturer;
            // The price is a number in the record but text on the page, so it is formatted on the
            // way in.
            m_strOriginalPrice = TwoDecimalText(r.m_dOriginalPrice);
            m_strProductType = r.m_sProductType;
            m_strSearchTerms = r.m_sSearchTerms;
            m_strSellingFormat = r.m_sSellingFormat;
            m_strWebPage = r.m_sWebPage;
            m_strASIN = r.m_ASIN;
        }
        CloseRecord();
    });
    // The browse buttons need consecutive control ids, as do the image fields in DoDataExchange:
    // image 4 uses the first id plus 4. The index is captured by value because the loop has ended
    // when a click arrives.
    for (int k = 0; k < kImageCount; ++k)
        On(BN_CLICKED, IDC_PRODFEED_BROWSE_FIRST + k, [this, k] { OnBrowseImage(k); });
}

void CProductFeedPage::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_PRODFEED_AVAILABILITY, m_strAvailability);
    DDX_Text(pDX, IDC_PRODFEED_BRAND, m_strBrand);
    DDX_Text(pDX, IDC_PRODFEED_CATEGORY, m_strCategory);
    DDX_Text(pDX, IDC_PRODFEED_CONDITION, m_strCondition);
    DDX_Text(pDX, IDC_PRODFEED_SHIP_DEST, m_strShippingDest);
    DDX_Text(pDX, IDC_PRODFEED_DURATION, m_strDuration);
    for (int k = 0; k < kImageCount; ++k)
        DDX_Text(pDX, IDC_PRODFEED_IMAGE_FIRST + k, m_strImage[k]);
    DDX_Text(pDX, IDC_PRODFEED_MANUFACTURER, m_strManufacturer);
    DDX_Text(pDX, IDC_PRODFEED_ORIGINAL_PRICE, m_strOriginalPrice);
    DDX_Text(pDX, IDC_PRODFEED_PRODUCT_TYPE, m_strProductType);
    DDX_Text(pDX, IDC_PRODFEED_SEARCH_TERMS, m_strSearchTerms);
    DDX_Text(pDX, IDC_PRODFEED_SELLING_FORMAT, m_strSellingFormat);
    DDX_Text(pDX, IDC_PRODFEED_WEB_PAGE, m_strWebPage);
    DDX_Text(pDX, IDC_PRODFEED_ASIN, m_strASIN);
}

BOOL CProductFeedPage::OnInitDialog() {
    return CProductPage::OnInitDialog();
}

BOOL CProductFeedPage::OnSetActive() {
    return CProductPage::OnSetActive();
}

void CProductFeedPage::OnBrowseImage(int image) {
    RunReported(kProductFeedPageTitle, [&] {
        SetErrorStep(-2);
        // Takes what was typed in the other fields, which the UpdateData(FALSE) after a choice
        // would otherwise overwrite. It also lets the file window start from the path now in the
        // field.
        UpdateData(TRUE);
        CFileDialog dialog(
            TRUE, "*.jpg, *.gif, *.png, *.*",
            m_strImage[image].IsEmpty() ? nullptr : m_strImage[image].GetString(),
            OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
            "JPG Files (*.jpg)|*.jpg|GIF Files (*.gif)|*.gif|PNG Files (*.png)|*.png|All Files (*.*)|*.*|",
            this);
        // Cancel keeps the path the field had.
        if (dialog.DoModal() != IDOK)
            return;
        m_strImage[image] = dialog.GetPathName();
        UpdateData(FALSE);
    });
}

// The field numbers are positions in the definition and do not follow the order on the page.
// Together they fill 20 to 37 with no gap, between the main page's 1 to 10 and the custom values
// from 38.
void CProductFeedPage::SaveToDefinition(CProductDefn& definition) {
    RunReported(kProductFeedPageTitle, [&] {
        SetErrorStep(-3);
        // Has to come first, so that the strings copied below are the current ones.
        ReadControls();
        definition.Field(34) = m_strAvailability;
        definition.Field(20) = m_strBrand;
        definition.Field(31) = m_strCategory;
        definition.Field(23) = m_strCondition;
        definition.Field(36) = m_strShippingDest;
        definition.Field(33) = m_strDuration;
        // Images take fields 24 to 28. Field 29 holds the search terms, so a sixth image would
        // overwrite them.
        for (int k = 0; k < kImageCount; ++k)
            definition.Field(24 + k) = m_strImage[k];
        definition.Field(21) = m_strManufacturer;
        definition.Field(35) = m_strOriginalPrice;
        definition.Field(22) = m_strProductType;
        definition.Field(29) = m_strSearchTerms;
        definition.Field(32) = m_strSellingFormat;
        definition.Field(30) = m_strWebPage;
        definition.Field(37) = m_strASIN;
    });
}
