/*
 * Collects a SQL Server login and lets the user try it out. The caller sets the members before
 * DoModal and takes them back after IDOK. The chosen authentication decides whether the user name
 * and password boxes are enabled.
 */
#include "Main/Ui/import/CorvexSQLLoginDlg.h"

#include "Main/Ui/import/ImportDialogTemplates.h"
#include "Main/import/CorvexSqlServer.h"
#include "Platform/Afx/Exceptions.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/WinApp.h"
#include "Platform/Win/MessageBox.h"

CCorvexSQLLoginDlg::CCorvexSQLLoginDlg(CWnd* parent)
    : CDialog(ImportDialogTemplate(IDD_CORVEX_SQL_LOGIN), parent) {
    On(BN_CLICKED, IDC_CRVSQL_SQL_AUTH, [this] { UpdateAuthControls(); });
    On(BN_CLICKED, IDC_CRVSQL_WINDOWS_AUTH, [this] { UpdateAuthControls(); });
    On(BN_CLICKED, IDC_CRVSQL_TEST, [this] { OnTestConnection(); });
}

void CCorvexSQLLoginDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_CRVSQL_SERVER, m_strServer);
    DDX_Text(pDX, IDC_CRVSQL_USER, m_strUser);
    DDX_Text(pDX, IDC_CRVSQL_PASSWORD, m_strPassword);
    DDX_Radio(pDX, IDC_CRVSQL_SQL_AUTH, m_nAuth);
}

BOOL CCorvexSQLLoginDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    UpdateAuthControls();
    return TRUE;
}

void CCorvexSQLLoginDlg::UpdateAuthControls() {
    // Brings the clicked radio button into m_nAuth. On opening, the base OnInitDialog must already
    // have put the caller's values into the controls, since this reads them all back.
    UpdateData(TRUE);
    // Also off while no kind is chosen.
    const bool login = m_nAuth == 0;
    for (int id : {IDC_CRVSQL_USER, IDC_CRVSQL_PASSWORD}) {
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(login);
    }
}

bool CCorvexSQLLoginDlg::TestConnection() {
    CorvexSqlLogin login;
    login.server = m_strServer;
    login.user = m_strUser;
    login.password = m_strPassword;
    login.auth = m_nAuth;
    // Every failure is the one answer "unsuccessful": the driver's text is not shown.
    try {
        CStringArray names;
        // The names are dropped; only whether the listing worked counts.
        return ListSqlServerDatabases(login, names);
    } catch (const CException&) {
        return false;
    }
}

void CCorvexSQLLoginDlg::OnTestConnection() {
    // TestConnection uses the members and not the controls, so what was just typed has to be read
    // in first.
    UpdateData(TRUE);
    const char* text = TestConnection()
                           ? "Database Connection Successful"
                           : "Database Connection Unsuccessful. Check your settings and try again.";
    MessageBoxA(GetSafeHwnd(), text, AfxGetAppName(), MB_OK);
}
