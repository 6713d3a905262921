/*
 * Shows and saves a product's custom values, whose captions belong to the installation and live in
 * the registry. The constructor loads captions and values into two parallel arrays before there is
 * a window. DoDataExchange then moves values both ways but only sends captions out to their
 * buttons. A click on such a button changes the caption in memory, and SaveToDefinition passes the
 * values to the definition and the captions to the registry.
 */
#include "Main/Ui/catalog/ProductCustomPage.h"

#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/Ui/catalog/CatalogDialogTemplates.h"
#include "Main/Ui/catalog/PropertyNameDlg.h"
#include "Main/catalog/ProductDefn.h"
#include "Main/catalog/ProductStockDefaults.h"
#include "Platform/Ui/DataExchange.h"

namespace {

const ErrorTitle kProductCustomPageTitle("Product Custom");
// Value k goes to definition field 38 + k, so the twenty values take fields 38 to 57. The feed
// page ends at field 37.
constexpr int kFirstValueField = 38;

// Loading and saving both build the name here, so they meet at the same registry value.
CString NameValue(int index) {
    CString name;
    name.Format("%s%ld", "CustomName", static_cast<long>(index));
    return name;
}

} // namespace

CProductCustomPage::CProductCustomPage(long productId, long sellingPlatform, CDBAccess* database,
                                       int* lastPage, int pageIndex)
    : CProductPage(productId, sellingPlatform, database, IDD_PRODUCT_CUSTOM_PAGE, lastPage, pageIndex) {
    RunReported(kProductCustomPageTitle, [&] {
        SetErrorStep(-1);
        CRegistryKey key;
        for (int k = 0; k < kValueCount; ++k) {
            // The fallback caption counts from 1 and the registry name from 0: index 0 is
            // "CustomName0" and shows "Custom Value 1:".
            CString def;
            def.Format("Custom Value %ld:", static_cast<long>(k + 1));
            m_strName[k] = key.ReadString(RegKeyOrderProcessing, kProductDetailsKey, NameValue(k), def);
        }
        if (OpenRecord())
            for (int k = 0; k < kValueCount; ++k)
                m_strValue[k] = m_pRecord->m_sCustVal[k];
        CloseRecord();
    });
    // k is captured by value, because the handler runs long after the loop variable is gone.
    for (int k = 0; k < kValueCount; ++k)
        On(BN_CLICKED, IDC_PRODCUST_NAME_FIRST + k, [this, k] { OnNameClicked(k); });
}

void CProductCustomPage::DoDataExchange(CDataExchange* pDX) {
    for (int k = 0; k < kValueCount; ++k) {
        DDX_Text(pDX, IDC_PRODCUST_VALUE_FIRST + k, m_strValue[k]);
        if (!pDX->m_bSaveAndValidate)
            SetDlgItemText(IDC_PRODCUST_NAME_FIRST + k, m_strName[k]);
    }
}

BOOL CProductCustomPage::OnInitDialog() {
    return CProductPage::OnInitDialog();
}

BOOL CProductCustomPage::OnSetActive() {
    return CProductPage::OnSetActive();
}

void CProductCustomPage::OnNameClicked(int value) {
    RunReported(kProductCustomPageTitle, [&] {
        SetErrorStep(-2);
        // Takes the typed values first. The UpdateData(FALSE) below rewrites the fields from the
        // members and would otherwise bring back the old text.
        UpdateData(TRUE);
        CPropertyNameDlg dialog(this);
        dialog.m_strName = m_strName[value];
        if (dialog.DoModal() != IDOK)
            return;
        // Changed in memory only. The registry keeps the old caption until SaveToDefinition runs.
        m_strName[value] = dialog.m_strName;
        UpdateData(FALSE);
    });
}

void CProductCustomPage::SaveToDefinition(CProductDefn& definition) {
    RunReported(kProductCustomPageTitle, [&] {
        SetErrorStep(-3);
        ReadControls();
        for (int k = 0; k < kValueCount; ++k)
            definition.Field(kFirstValueField + k) = m_strValue[k];
        CRegistryKey key;
        for (int k = 0; k < kValueCount; ++k)
            key.WriteString(RegKeyOrderProcessing, kProductDetailsKey, NameValue(k), m_strName[k]);
    });
}
