/*
 * Loads a stored set of product options into a small dialog, lets the user edit them and writes
 * them back on OK. The constructor fills m_values before the window exists, the data exchange
 * moves it to and from the controls, and two check boxes decide which edit fields are open. The
 * dialog closes with IDOK only after both the read and the store have succeeded.
 */
#include "Main/Ui/import/ImportProductDetailsDlg.h"

#include "Common/Settings/ErrorReport.h"
#include "Main/Ui/import/ImportDialogTemplates.h"
#include "Platform/Ui/DataExchange.h"

namespace {
const ErrorTitle kImportProductDetailsTitle("Import Product Details Error");
} // namespace

CImportProductDetailsDlg::CImportProductDetailsDlg(CWnd* parent)
    : CDialog(ImportDialogTemplate(IDD_IMPORT_PRODUCT_DETAILS), parent) {
    m_values.Load();
    for (int box : {IDC_PRODDET_SKU_AUTO, IDC_PRODDET_IMPORT_DETAILS}) {
        On(BN_CLICKED, box, [this] {
            // The click changes only the control. UpdateControls looks at m_values, so the members
            // must be read first.
            UpdateData(TRUE);
            UpdateControls();
        });
    }
}

void CImportProductDetailsDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Check(pDX, IDC_PRODDET_SKU_AUTO, m_values.m_bSkuAuto);
    DDX_Check(pDX, IDC_PRODDET_IMPORT_DETAILS, m_values.m_bImportDetails);
    DDX_Text(pDX, IDC_PRODDET_NEXT_SKU, m_values.m_sNextSku);
    DDX_Text(pDX, IDC_PRODDET_SECTION, m_values.m_sSection);
}

BOOL CImportProductDetailsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    RunReported(kImportProductDetailsTitle, [&] {
        SetErrorStep(-1);
        m_label.SubclassDlgItem(IDC_PRODDET_LABEL, this);
        m_label.SetBkColour(RGB(255, 255, 151));
        UpdateControls();
    });
    return TRUE;
}

void CImportProductDetailsDlg::UpdateControls() {
    RunReported(kImportProductDetailsTitle, [&] {
        SetErrorStep(-2);
        if (CWnd* section = GetDlgItem(IDC_PRODDET_SECTION))
            section->EnableWindow(m_values.m_bImportDetails);
        if (CWnd* nextSku = GetDlgItem(IDC_PRODDET_NEXT_SKU))
            nextSku->EnableWindow(m_values.m_bSkuAuto);
    });
}

// A failed read or store returns without EndDialog, so the window stays open with what the user
// typed.
void CImportProductDetailsDlg::OnOK() {
    RunReported(kImportProductDetailsTitle, [&] {
        SetErrorStep(-3);
        if (!UpdateData(TRUE))
            return;
        // A value that could not be stored would silently come back changed next time.
        if (m_values.Save())
            EndDialog(IDOK);
    });
}
