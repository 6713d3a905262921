#include "Common/Ui/WaitDlg.h"

#include "Common/Ui/CommonDialogTemplates.h"

namespace {
constexpr int kTemplate = 278;
constexpr int kInfo = 1347;
} // namespace

CWaitDlg::CWaitDlg(std::function<void()> signalCancel, CWnd* parent)
    : CDialog(CommonDialogTemplate(kTemplate), parent), m_signalCancel(std::move(signalCancel)) {}

BOOL CWaitDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_infoLabel.SubclassDlgItem(kInfo, this);
    m_infoLabel.SetBkColour(RGB(255, 255, 151));
    return TRUE;
}

void CWaitDlg::OnCancel() {
    if (m_signalCancel)
        m_signalCancel();
    CDialog::OnCancel();
}
