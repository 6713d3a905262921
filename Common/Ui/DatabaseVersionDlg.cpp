#include "Common/Ui/DatabaseVersionDlg.h"

#include "Common/Ui/CommonDialogTemplates.h"
#include "Platform/Ui/DataExchange.h"

namespace {
constexpr int kTemplate = 260;
constexpr int kInfo = 1347;
constexpr int kVersion = 1828;
} // namespace

CDatabaseVersionDlg::CDatabaseVersionDlg(CWnd* parent) : CDialog(CommonDialogTemplate(kTemplate), parent) {}

void CDatabaseVersionDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, kVersion, m_nVersion);
}

BOOL CDatabaseVersionDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_infoLabel.SubclassDlgItem(kInfo, this);
    m_infoLabel.SetBkColour(RGB(255, 255, 151));
    return TRUE;
}
