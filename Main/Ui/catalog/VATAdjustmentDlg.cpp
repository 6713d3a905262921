/*
 * Works on the prices and VAT rate of a list of products through three separate buttons. Calculate
 * only fills in the percentage and direction on screen; Adjust and Set Rate change products
 * through CProductBulkEdits. Each handler first pulls the fields into m_settings with
 * UpdateData(TRUE) and stops if that fails, so the work uses what is on screen. OK stores the
 * settings and closes without changing a product.
 */
#include "Main/Ui/catalog/VATAdjustmentDlg.h"

#include "Common/Database/DBAccess.h"
#include "Common/Settings/ErrorReport.h"
#include "Main/Ui/catalog/CatalogDialogTemplates.h"
#include "Main/catalog/ProductBulkEdits.h"
#include "Main/catalog/ProductList.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Win/MessageBox.h"

namespace {
const ErrorTitle kVATAdjustmentTitle("Update Products");
} // namespace

CVATAdjustmentDlg::CVATAdjustmentDlg(const CString& productList, CWnd* parent)
    : CDialog(CatalogDialogTemplate(IDD_VAT_ADJUSTMENT), parent), m_sProductList(productList),
      m_settings(VATAdjustmentSettings::Read()) {
    On(BN_CLICKED, IDC_VAT_CALCULATE, [this] { OnCalculate(); });
    On(BN_CLICKED, IDC_VAT_ADJUST, [this] { OnAdjustPrices(); });
    On(BN_CLICKED, IDC_VAT_SET_RATE, [this] { OnSetRate(); });
}

void CVATAdjustmentDlg::DoDataExchange(CDataExchange* pDX) {
    // The buttons run raise (0), lower (1), as the stored direction does.
    int direction = m_settings.nAdjustment == 0 ? 0 : 1;
    // Every direction other than 0 counts as 1: a stored 5 selects the lower button and is kept as
    // 1.
    DDX_Radio(pDX, IDC_VAT_RAISE, direction);
    m_settings.nAdjustment = direction == 0 ? 0 : 1;
    DDX_Text(pDX, IDC_VAT_PERCENT, m_settings.sPercentage);
    DDX_Text(pDX, IDC_VAT_NEW_RATE, m_settings.sNewRate);
    DDX_Text(pDX, IDC_VAT_OLD_RATE, m_settings.sOldRate);
    DDX_Text(pDX, IDC_VAT_RATE, m_settings.sRate);
}

BOOL CVATAdjustmentDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The labels are attached to their controls first, since SetWindowText below needs a window to
    // act on.
    m_count.SubclassDlgItem(IDC_VAT_COUNT, this);
    m_adjustTitle.SubclassDlgItem(IDC_VAT_ADJUST_TITLE, this);
    m_calculateTitle.SubclassDlgItem(IDC_VAT_CALC_TITLE, this);
    m_rateTitle.SubclassDlgItem(IDC_VAT_RATE_TITLE, this);
    for (CColourLabel* label : {&m_count, &m_adjustTitle, &m_calculateTitle, &m_rateTitle})
        label->SetBkColour(RGB(255, 255, 225));
    m_count.SetWindowText(ProductsToUpdateText(m_sProductList));
    return TRUE;
}

void CVATAdjustmentDlg::OnCalculate() {
    RunReported(kVATAdjustmentTitle, [&] {
        SetErrorStep(-2);
        if (!UpdateData(TRUE))
            return;
        // The percentage and direction passed here are the results, which UpdateData(FALSE) then
        // shows. A new rate of -100 is refused because its price factor, 1 + (-100 / 100), is 0.
        // On refusal nothing is copied back, so the fields keep what was typed.
        if (!CalculateVATAdjustment(m_settings.sOldRate, m_settings.sNewRate, m_settings.sPercentage,
                                    m_settings.nAdjustment)) {
            MessageBoxA(GetSafeHwnd(),
                        "A new VAT rate of -100 leaves no price to work from: enter another rate.",
                        "VAT Adjustment", MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        UpdateData(FALSE);
    });
}

void CVATAdjustmentDlg::OnAdjustPrices() {
    RunReported(kVATAdjustmentTitle, [&] {
        SetErrorStep(-3);
        if (!UpdateData(TRUE))
            return;
        CDBAccess database;
        // The direction travels as its own flag, true for raise, beside the percentage. The new
        // rate goes in the same call, so Set Rate need not follow.
        if (CProductBulkEdits(database).AdjustPricesForVAT(
                ReadDecimalText(m_settings.sPercentage), m_settings.nAdjustment == 0,
                ReadDecimalText(m_settings.sNewRate), m_sProductList))
            m_bChanged = true;
    });
}

void CVATAdjustmentDlg::OnSetRate() {
    RunReported(kVATAdjustmentTitle, [&] {
        SetErrorStep(-4);
        if (!UpdateData(TRUE))
            return;
        CDBAccess database;
        // Takes the rate from its own field, sRate, not from the sNewRate that Calculate and
        // Adjust use. m_bChanged is set only on success and is not cleared again here, so one
        // successful change is enough to mark the list as changed.
        if (CProductBulkEdits(database).SetVATRate(ReadDecimalText(m_settings.sRate), m_sProductList))
            m_bChanged = true;
    });
}

void CVATAdjustmentDlg::OnOK() {
    RunReported(kVATAdjustmentTitle, [&] {
        SetErrorStep(-5);
        if (!UpdateData(TRUE))
            return;
        m_settings.Write();
        EndDialog(IDOK);
    });
}
