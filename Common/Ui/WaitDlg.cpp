/*
 * Shows a wait notice on a coloured label and passes the user's Cancel on to the caller's
 * callback.
 */
#include "Common/Ui/WaitDlg.h"

#include "Common/Ui/CommonDialogTemplates.h"

CWaitDlg::CWaitDlg(std::function<void()> signalCancel, CWnd* parent)
    : CDialog(CommonDialogTemplate(IDD_WAIT), parent), m_signalCancel(std::move(signalCancel)) {}

BOOL CWaitDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_infoLabel.SubclassDlgItem(IDC_INFO, this);
    m_infoLabel.SetBkColour(RGB(255, 255, 151));
    return TRUE;
}

// An empty callback is allowed: the window then just closes.
void CWaitDlg::OnCancel() {
    if (m_signalCancel)
        m_signalCancel();
    CDialog::OnCancel();
}
