/*
 * Asks for a site name in two dialogs that differ only in their template. Both templates name
 * their edit box IDC_SITE_NAME, so one data exchange and one OnOK serve both.
 */
#include "Common/Ui/SiteNameDlg.h"

#include "Common/Sites/Sites.h"
#include "Common/Ui/SitesDialogTemplates.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/WinApp.h"
#include "Platform/Win/MessageBox.h"

CSiteNameDlg::CSiteNameDlg(CWnd* parent) : CSiteNameDlg(SitesDialogTemplate(IDD_SITE_NAME), parent) {}

CSiteNameDlg::CSiteNameDlg(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

CSiteNameDlg2::CSiteNameDlg2(CWnd* parent) : CSiteNameDlg(SitesDialogTemplate(IDD_SITE_NAME2), parent) {}

void CSiteNameDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_SITE_NAME, m_strSiteName);
}

void CSiteNameDlg::OnOK() {
    if (!UpdateData(TRUE))
        return;
    // Returning without EndDialog leaves the typed name in the box to be shortened.
    if (!IsSiteNameLengthAllowed(m_strSiteName)) {
        MessageBoxA(GetSafeHwnd(), kSiteNameTooLongMessage, AfxGetAppName(), MB_OK);
        return;
    }
    EndDialog(IDOK);
}
