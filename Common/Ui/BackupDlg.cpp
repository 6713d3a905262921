#include "Common/Ui/BackupDlg.h"

#include "Common/Ui/CommonDialogTemplates.h"
#include "Common/Ui/FolderBrowser.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/WinApp.h"
#include "Platform/Win/MessageBox.h"

#include <filesystem>
#include <system_error>

namespace {
constexpr int kTemplate = 200;
constexpr int kModeFirst = 1453;
constexpr int kModeEvery = 1454;
constexpr int kModeNever = 1456;
constexpr int kDays = 1455;
constexpr int kDaysLabel = 1462;
constexpr int kFolder = 1458;
constexpr int kBrowse = 1039;
constexpr int kChangedOnly = 1460;
constexpr int kZip = 1461;
} // namespace

CBackupDlg::CBackupDlg(CWnd* parent) : CDialog(CommonDialogTemplate(kTemplate), parent) {
    for (int id : {kModeFirst, kModeEvery, kModeNever})
        On(BN_CLICKED, id, [this] { UpdateControls(); });
    On(BN_CLICKED, kBrowse, [this] { OnBrowse(); });
}

void CBackupDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Radio(pDX, kModeFirst, m_nMode);
    DDX_Text(pDX, kDays, m_nDays);
    DDX_Text(pDX, kFolder, m_strFolder);
    DDX_Check(pDX, kChangedOnly, m_bChangedOnly);
    DDX_Check(pDX, kZip, m_bZip);
}

BOOL CBackupDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    UpdateControls();
    return TRUE;
}

void CBackupDlg::UpdateControls() {
    int mode = IsDlgButtonChecked(kModeEvery)   ? EVERY_DAYS
               : IsDlgButtonChecked(kModeNever) ? NEVER
                                                : ON_CLOSE;
    for (int id : {kDays, kDaysLabel})
        GetDlgItem(id)->EnableWindow(mode == EVERY_DAYS);
    for (int id : {kFolder, kBrowse, kChangedOnly, kZip})
        GetDlgItem(id)->EnableWindow(mode != NEVER);
}

void CBackupDlg::OnBrowse() {
    CFolderBrowser browser(GetDlgItemText(kFolder), BIF_RETURNONLYFSDIRS, this);
    if (browser.DoModal() == IDOK)
        SetDlgItemText(kFolder, browser.GetFolder());
}

void CBackupDlg::OnOK() {
    if (!UpdateData(TRUE))
        return;
    if (m_nMode != NEVER) {
        const char* complaint = nullptr;
        std::error_code error;
        if (m_strFolder.IsEmpty())
            complaint = "Please enter a directory to backup to";
        else if (!std::filesystem::is_directory(m_strFolder.GetString(), error))
            complaint = "The Backup Directory does not exist";
        if (complaint) {
            MessageBoxA(GetSafeHwnd(), complaint, AfxGetAppName(), MB_OK | MB_ICONEXCLAMATION);
            GotoDlgCtrl(GetDlgItem(kFolder));
            return;
        }
    }
    EndDialog(IDOK);
}
