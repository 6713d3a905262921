/*
 * Lets the user choose between Windows security and a SQL Server login, with the values held in
 * the inherited login object. A placeholder fills the password field, and only edits made after
 * the start are reported to that object.
 */
#include "Common/Ui/EnterpriseLoginDlg.h"

#include "Common/Ui/SitesDialogTemplates.h"
#include "Platform/Ui/DataExchange.h"

CEnterpriseLoginDlg::CEnterpriseLoginDlg(CWnd* parent)
    : CDialog(SitesDialogTemplate(IDD_ENTERPRISE_LOGIN), parent) {
    m_strShownPassword = kHiddenPassword;
    for (int id : {IDC_LOGIN_WINDOWS, IDC_LOGIN_SQL})
        On(BN_CLICKED, id, [this] { EnableLoginFields(); });
    On(EN_CHANGE, IDC_LOGIN_PASSWORD, [this] {
        // The window's own filling of the field at its start is no edit.
        if (m_bStarted)
            OnPasswordEdited();
    });
}

void CEnterpriseLoginDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Radio(pDX, IDC_LOGIN_WINDOWS, m_nLoginType);
    DDX_Text(pDX, IDC_LOGIN_USER, m_strUsername);
    DDX_Text(pDX, IDC_LOGIN_PASSWORD, m_strShownPassword);
}

BOOL CEnterpriseLoginDlg::OnInitDialog() {
    // The stored values must reach the controls first, because EnableLoginFields reads the
    // controls back into the members.
    CDialog::OnInitDialog();
    EnableLoginFields();
    m_bStarted = true;
    return TRUE;
}

void CEnterpriseLoginDlg::EnableLoginFields() {
    // Takes over the radio just clicked before the members are asked whether the fields apply.
    UpdateData(TRUE);
    for (int id : {IDC_LOGIN_USER_LABEL, IDC_LOGIN_PASSWORD_LABEL, IDC_LOGIN_USER, IDC_LOGIN_PASSWORD})
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(AreLoginFieldsEnabled());
}

void CEnterpriseLoginDlg::OnOK() {
    UpdateData(TRUE);
    Save();
    EndDialog(IDOK);
}
