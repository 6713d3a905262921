/*
 * Carries a product's channel codes between its record, a run of edit controls and the definition.
 * One index k links all three, so the order of the codes is shared by the constructor, the data
 * exchange and the save.
 */
#include "Main/Ui/catalog/ProductSKUsPage.h"

#include "Common/Settings/ErrorReport.h"
#include "Main/Ui/catalog/CatalogDialogTemplates.h"
#include "Main/catalog/ProductDefn.h"
#include "Platform/Ui/DataExchange.h"

#include <QPalette>
#include <QWidget>

namespace {
const ErrorTitle kProductSKUsPageTitle("Product SKUs");
// The definition's code fields run in the page's order.
constexpr int kFirstCodeField = 61;
} // namespace

CProductSKUsPage::CProductSKUsPage(long productId, long sellingPlatform, CDBAccess* database, int* lastPage,
                                   int pageIndex)
    : CProductPage(productId, sellingPlatform, database, IDD_PRODUCT_SKUS_PAGE, lastPage, pageIndex) {
    RunReported(kProductSKUsPageTitle, [&] {
        SetErrorStep(-1);
        if (OpenRecord()) {
            const CDBProductDetails& r = *m_pRecord;
            // The order here decides which control and definition field each code gets: m_sEbay is
            // at k = 4, so it shows in IDC_PRODSKU_CODE_FIRST + 4 and saves to field 61 + 4 = 65.
            // The list must fill the array, since a missing entry would be a null pointer that the
            // loop dereferences.
            const CString* codes[kChannelCodeCount] = {
                &r.m_sCorvex,     &r.m_sAmazon_mp,  &r.m_sAmazon_sc,  &r.m_sCube_cart, &r.m_sEbay,
                &r.m_sEbid,       &r.m_sFennick,    &r.m_sOscommerce, &r.m_sPlaytrade, &r.m_sRoman_cart,
                &r.m_sInterspire, &r.m_sEdirectory, &r.m_sXCart};
            for (int k = 0; k < kChannelCodeCount; ++k)
                m_strCode[k] = *codes[k];
        }
        // The codes point into the record, so it may close only after the loop has copied the
        // strings.
        CloseRecord();
    });
}

void CProductSKUsPage::DoDataExchange(CDataExchange* pDX) {
    // Needs the controls' IDs to be consecutive, in the order of m_strCode.
    for (int k = 0; k < kChannelCodeCount; ++k)
        DDX_Text(pDX, IDC_PRODSKU_CODE_FIRST + k, m_strCode[k]);
}

BOOL CProductSKUsPage::OnInitDialog() {
    CProductPage::OnInitDialog();
    if (CWnd* hint = GetDlgItem(IDC_PRODSKU_HINT)) {
        QWidget* label = hint->GetWidget();
        QPalette palette = label->palette();
        palette.setColor(QPalette::Window, QColor(255, 255, 151));
        label->setPalette(palette);
        // Qt does not paint a plain child widget's Window colour unless this is on.
        label->setAutoFillBackground(true);
    }
    return TRUE;
}

BOOL CProductSKUsPage::OnSetActive() {
    return CProductPage::OnSetActive();
}

void CProductSKUsPage::SaveToDefinition(CProductDefn& definition) {
    RunReported(kProductSKUsPageTitle, [&] {
        SetErrorStep(-2);
        ReadControls();
        for (int k = 0; k < kChannelCodeCount; ++k)
            definition.Field(kFirstCodeField + k) = m_strCode[k];
    });
}
