/*
 * Exchanges one whole number with the version field and shows the information text on yellow.
 */
#include "Common/Ui/DatabaseVersionDlg.h"

#include "Common/Ui/CommonDialogTemplates.h"
#include "Platform/Ui/DataExchange.h"

CDatabaseVersionDlg::CDatabaseVersionDlg(CWnd* parent)
    : CDialog(CommonDialogTemplate(IDD_DATABASE_VERSION), parent) {}

void CDatabaseVersionDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_DATABASE_VERSION, m_nVersion);
}

BOOL CDatabaseVersionDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // Comes before the colour, whose setter redraws the label at once.
    m_infoLabel.SubclassDlgItem(IDC_INFO, this);
    m_infoLabel.SetBkColour(RGB(255, 255, 151));
    return TRUE;
}
