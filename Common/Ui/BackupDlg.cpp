/*
 * Lets the user choose when and where the backup goes, and refuses OK while the folder is missing,
 * unless backups are off. The framework fills the controls through DoDataExchange, UpdateControls
 * greys what the chosen mode does not use, and OnOK reads the controls back and checks the folder.
 * A refused OK has already changed the members, so a caller may use them only after IDOK.
 */
#include "Common/Ui/BackupDlg.h"

#include "Common/Sites/OrderDatabaseBackup.h"
#include "Common/Ui/CommonDialogTemplates.h"
#include "Common/Ui/FolderBrowser.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/WinApp.h"
#include "Platform/Win/MessageBox.h"

#include <filesystem>
#include <system_error>

CBackupDlg::CBackupDlg(CWnd* parent) : CDialog(CommonDialogTemplate(IDD_BACKUP), parent) {
    for (int id : {IDC_BACKUP_ON_CLOSE, IDC_BACKUP_EVERY, IDC_BACKUP_NEVER})
        On(BN_CLICKED, id, [this] { UpdateControls(); });
    On(BN_CLICKED, IDC_BROWSE, [this] { OnBrowse(); });
}

void CBackupDlg::DoDataExchange(CDataExchange* pDX) {
    // The mode is the position of the checked button in its group, so the values of Mode must
    // follow the button order.
    DDX_Radio(pDX, IDC_BACKUP_ON_CLOSE, m_nMode);
    DDX_Text(pDX, IDC_BACKUP_DAYS, m_nDays);
    DDX_Text(pDX, IDC_BACKUP_FOLDER, m_strFolder);
    DDX_Check(pDX, IDC_BACKUP_CHANGED_ONLY, m_bChangedOnly);
    DDX_Check(pDX, IDC_BACKUP_ZIP, m_bZip);
}

BOOL CBackupDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    UpdateControls();
    return TRUE;
}

void CBackupDlg::UpdateControls() {
    // Asks the buttons themselves, because m_nMode is refreshed only by UpdateData(TRUE).
    int mode = IsDlgButtonChecked(IDC_BACKUP_EVERY)   ? EVERY_DAYS
               : IsDlgButtonChecked(IDC_BACKUP_NEVER) ? NEVER
                                                      : ON_CLOSE;
    for (int id : {IDC_BACKUP_DAYS, IDC_BACKUP_DAYS_LABEL})
        GetDlgItem(id)->EnableWindow(mode == EVERY_DAYS);
    for (int id : {IDC_BACKUP_FOLDER, IDC_BROWSE, IDC_BACKUP_CHANGED_ONLY, IDC_BACKUP_ZIP})
        GetDlgItem(id)->EnableWindow(mode != NEVER);
}

void CBackupDlg::OnBrowse() {
    CFolderBrowser browser(GetDlgItemText(IDC_BACKUP_FOLDER), BIF_RETURNONLYFSDIRS, this);
    if (browser.DoModal() == IDOK)
        SetDlgItemText(IDC_BACKUP_FOLDER, browser.GetFolder());
}

void CBackupDlg::OnOK() {
    if (!UpdateData(TRUE))
        return;
    if (m_nMode != NEVER) {
        const char* complaint = nullptr;
        // With an error code passed in, a path that cannot be examined counts as a missing folder
        // instead of throwing.
        std::error_code error;
        if (m_strFolder.IsEmpty())
            complaint = "Please enter a directory to backup to";
        else if (!std::filesystem::is_directory(ResolveBackupFolder(m_strFolder).GetString(), error))
            complaint = "The Backup Directory does not exist";
        if (complaint) {
            MessageBoxA(GetSafeHwnd(), complaint, AfxGetAppName(), MB_OK | MB_ICONEXCLAMATION);
            GotoDlgCtrl(GetDlgItem(IDC_BACKUP_FOLDER));
            return;
        }
    }
    EndDialog(IDOK);
}
