/*
 * Lets the user type or browse to a file and accepts it only when CheckRestorePath has no
 * complaint. The path sits in m_strPath and travels through DoDataExchange, so browsing and OK
 * both read the edit box first, and browsing writes the picked path back. The caller reads
 * m_strPath after DoModal has returned IDOK.
 */
#include "Common/Ui/RestoreDlg.h"

#include "Common/Settings/ErrorReport.h"
#include "Common/Sites/CompactRepair.h"
#include "Common/Ui/SitesDialogTemplates.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/FileDialog.h"
#include "Platform/Ui/WinApp.h"
#include "Platform/Win/MessageBox.h"

namespace {
constexpr const char* kRestoreTitle = "Restore Database Error";
} // namespace

CRestoreDlg::CRestoreDlg(const CString& initialFolder, CWnd* parent)
    : CDialog(SitesDialogTemplate(IDD_RESTORE), parent), m_strInitialFolder(initialFolder) {
    On(BN_CLICKED, IDC_RESTORE_BROWSE, [this] { OnBrowse(); });
}

void CRestoreDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_RESTORE_FILE, m_strPath);
}

BOOL CRestoreDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_infoLabel.SubclassDlgItem(IDC_RESTORE_INFO, this);
    m_infoLabel.SetBkColour(RGB(255, 255, 151));
    return TRUE;
}

void CRestoreDlg::OnBrowse() {
    RunReported(kRestoreTitle, [&] {
        UpdateData(TRUE);
        // An empty box gives a start such as "C:\Data/.", a path inside the initial folder;
        // otherwise browsing starts from the path already entered.
        const CString start = m_strPath.IsEmpty() ? m_strInitialFolder + "/." : m_strPath;
        CFileDialog dialog(TRUE, "*.mdb", start, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST,
                           "MDB Files (*.mdb)|*.mdb|ZIP Files (*.zip)|*.zip|All Files (*.*)|*.*|", this);
        if (dialog.DoModal() == IDOK) {
            m_strPath = dialog.GetPathName();
            UpdateData(FALSE);
        }
    });
}

void CRestoreDlg::OnOK() {
    if (!UpdateData(TRUE))
        return;
    const CString complaint = CheckRestorePath(m_strPath);
    // Whichever button closes the message, the dialog stays open with the focus back in the path
    // box.
    if (!complaint.IsEmpty()) {
        MessageBoxA(GetSafeHwnd(), complaint, AfxGetAppName(), MB_OKCANCEL | MB_ICONEXCLAMATION);
        GotoDlgCtrl(GetDlgItem(IDC_RESTORE_FILE));
        return;
    }
    EndDialog(IDOK);
}
