/*
 * Carries four names between the fields and the storage behind EmailFlagName: the constructor
 * loads them, OnOK reads the fields before saving, and OnCancel loads again.
 */
#include "Main/Ui/mail/EmailFlagNamesDlg.h"

#include "Main/Ui/mail/MailDialogTemplates.h"
#include "Main/mail/EmailCustomersPage.h"
#include "Platform/Ui/DataExchange.h"

CEmailFlagNamesDlg::CEmailFlagNamesDlg(CWnd* parent)
    : CDialog(MailDialogTemplate(IDD_EMAIL_FLAG_NAMES), parent) {
    LoadEmailFlagNames();
}

void CEmailFlagNamesDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_FLAG_NAME1, EmailFlagName(0));
    DDX_Text(pDX, IDC_FLAG_NAME2, EmailFlagName(1));
    DDX_Text(pDX, IDC_FLAG_NAME3, EmailFlagName(2));
    DDX_Text(pDX, IDC_FLAG_NAME4, EmailFlagName(3));
}

void CEmailFlagNamesDlg::OnOK() {
    // A failed read keeps the dialog open and stores nothing.
    if (!UpdateData(TRUE))
        return;
    SaveEmailFlagNames();
    EndDialog(IDOK);
}

void CEmailFlagNamesDlg::OnCancel() {
    LoadEmailFlagNames();
    CDialog::OnCancel();
}
