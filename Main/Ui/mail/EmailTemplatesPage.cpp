/*
 * Works on the templates object handed to the constructor, which holds the records and the sending
 * settings. FillTemplateList rebuilds the list from it after each change and carries the
 * template's number as item data, and GetSelectedTemplate turns the selection back into that
 * number for the handlers. Adding and editing go through CCustomerEmailDlg, whose result is taken
 * over only on IDOK. The exchange writes straight into the shared object, and OnOK has it saved.
 */
#include "Main/Ui/mail/EmailTemplatesPage.h"

#include "Common/Settings/ErrorReport.h"
#include "Common/Ui/EmailSetupDlg.h"
#include "Common/Ui/LocalTestSendDlg.h"
#include "Main/Ui/mail/CustomerEmailDlg.h"
#include "Main/Ui/mail/MailDialogTemplates.h"
#include "Main/Ui/orders/ReportOptionsPage.h"
#include "Main/mail/EmailCustomersPage.h"
#include "Main/mail/EmailTemplateTest.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/WinApp.h"
#include "Platform/Win/MessageBox.h"

#include <algorithm>

namespace {
const ErrorTitle kTemplatesTitle("EmailCustomers Error");
constexpr int kOrderProgramCaller = 36;
} // namespace

// Keeps a reference, so the templates object must outlive the page.
CEmailTemplatesPage::CEmailTemplatesPage(CEmailCustomersPage& templates)
    : CPropertyPage(MailDialogTemplate(IDD_EMAIL_TEMPLATES)), m_templates(templates) {
    On(LBN_SELCHANGE, IDC_EMAIL_TEMPLATES_LIST, [this] { OnSelChangeTemplates(); });
    On(LBN_DBLCLK, IDC_EMAIL_TEMPLATES_LIST, [this] { OnEditTemplate(); });
    On(BN_CLICKED, IDC_EMAIL_TEMPLATES_EDIT, [this] { OnEditTemplate(); });
    On(BN_CLICKED, IDC_EMAIL_TEMPLATES_DELETE, [this] { OnDeleteTemplate(); });
    On(BN_CLICKED, IDC_EMAIL_TEMPLATES_ADD, [this] { OnAddTemplate(); });
    On(BN_CLICKED, IDC_EMAIL_TEMPLATES_SETTINGS, [this] { OnEmailSettings(); });
    On(BN_CLICKED, IDC_EMAIL_TEMPLATES_TEST, [this] { OnTestTemplate(); });
    On(BN_CLICKED, IDC_EMAIL_TEMPLATES_PAUSE, [this] { UpdateControls(); });
}

void CEmailTemplatesPage::DoDataExchange(CDataExchange* pDX) {
    CPropertyPage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_EMAIL_TEMPLATES_TEXT, m_templates.m_sMessageText);
    DDX_Check(pDX, IDC_EMAIL_TEMPLATES_CONFIRM, m_templates.m_bConfirm);
    DDX_Check(pDX, IDC_EMAIL_TEMPLATES_STOP_ON_ERROR, m_templates.m_bStopOnError);
    DDX_Text(pDX, IDC_EMAIL_TEMPLATES_EMAILS, m_templates.m_nEmailsToWaitFor);
    // Accepts 1 to 999, so a wait after 0 e-mails is refused; the seconds below have the same
    // range.
    DDV_MinMaxInt(pDX, m_templates.m_nEmailsToWaitFor, 1, 999);
    DDX_Check(pDX, IDC_EMAIL_TEMPLATES_PAUSE, m_templates.m_bPauseOnSend);
    DDX_Text(pDX, IDC_EMAIL_TEMPLATES_SECONDS, m_templates.m_nSecondsToWait);
    DDV_MinMaxInt(pDX, m_templates.m_nSecondsToWait, 1, 999);
}

BOOL CEmailTemplatesPage::OnInitDialog() {
    // DoDataExchange doesn't attach the list, so it is done here, before FillTemplateList needs
    // it.
    m_lbTemplates.SubclassDlgItem(IDC_EMAIL_TEMPLATES_LIST, this);
    CPropertyPage::OnInitDialog();
    RunReported(kTemplatesTitle, [&] { FillTemplateList(m_templates.m_nCurrentTemplate); });
    return TRUE;
}

BOOL CEmailTemplatesPage::OnSetActive() {
    g_nLastOptionsPage = m_templates.m_nPageIndex;
    return CPropertyPage::OnSetActive();
}

void CEmailTemplatesPage::OnOK() {
    // Without a widget there are no fields to read, and the templates are saved as they stand. If
    // the fields can't be read, nothing is saved and the page doesn't go on to close.
    if (GetWidget() && !UpdateData(TRUE))
        return;
    m_templates.SaveTemplates();
    CPropertyPage::OnOK();
}

int CEmailTemplatesPage::GetSelectedTemplate() const {
    const int selected = m_lbTemplates.GetCurSel();
    if (selected < 0)
        return -1;
    const int number = static_cast<int>(m_lbTemplates.GetItemData(selected));
    // A number outside the current templates counts as no selection, so callers can use any result
    // from 0 up as an index.
    return number >= 0 && number < m_templates.m_nTemplates ? number : -1;
}

void CEmailTemplatesPage::FillTemplateList(int select) {
    m_lbTemplates.ResetContent();
    for (int number = 0; number < m_templates.m_nTemplates; ++number) {
        const int entry = m_lbTemplates.AddString(m_templates.m_Templates[static_cast<size_t>(number)].Name);
        m_lbTemplates.SetItemData(entry, static_cast<DWORD_PTR>(number));
    }
    m_lbTemplates.SetCurSel(select);
    // Selecting by code sends no LBN_SELCHANGE, so the handler is called by hand to show the
    // selected template's text.
    OnSelChangeTemplates();
    UpdateControls();
}

void CEmailTemplatesPage::OnSelChangeTemplates() {
    RunReported(kTemplatesTitle, [&] {
        const int number = GetSelectedTemplate();
        if (number >= 0) {
            // Must come before the new text is fetched: the exchange also reads the text field,
            // and run later it would put the previous template's text back into m_sMessageText.
            UpdateData(TRUE);
            m_templates.m_sMessageText = m_templates.GetTemplateText(number);
            SetDlgItemText(IDC_EMAIL_TEMPLATES_TEXT, m_templates.m_sMessageText);
        }
        UpdateControls();
    });
}

void CEmailTemplatesPage::UpdateControls() {
    RunReported(kTemplatesTitle, [&] {
        // Asks the check box itself, so the page can be refreshed without reading and checking the
        // number fields.
        const bool pause = IsDlgButtonChecked(IDC_EMAIL_TEMPLATES_PAUSE) == BST_CHECKED;
        const int number = GetSelectedTemplate();
        auto enable = [this](int id, bool on) {
            if (CWnd* control = GetDlgItem(id))
                control->EnableWindow(on);
        };
        enable(IDC_EMAIL_TEMPLATES_ADD, m_lbTemplates.GetCount() < CEmailCustomersPage::kMaxTemplates);
        enable(IDC_EMAIL_TEMPLATES_DELETE, number >= 0 && m_templates.CanDeleteTemplate(number));
        enable(IDC_EMAIL_TEMPLATES_EDIT, number >= 0);
        enable(IDC_EMAIL_TEMPLATES_TEST, number >= 0);
        for (int id : {IDC_EMAIL_TEMPLATES_EMAILS, IDC_EMAIL_TEMPLATES_SECONDS, IDC_EMAIL_TEMPLATES_LABEL1,
                       IDC_EMAIL_TEMPLATES_LABEL2, IDC_EMAIL_TEMPLATES_LABEL3})
            enable(id, pause);
    });
}

void CEmailTemplatesPage::OnAddTemplate() {
    RunReported(kTemplatesTitle, [&] {
        if (m_templates.m_nTemplates >= CEmailCustomersPage::kMaxTemplates)
            return;
        EmailTemplateRecord empty;
        // A starting value only: on OK the dialog replaces it with the format chosen in its list.
        empty.Format = 1;
        CCustomerEmailDlg dialog(empty);
        if (dialog.DoModal() != IDOK)
            return;
        // A new template can always be deleted again, whatever the record it reuses held.
        EmailTemplateRecord added;
        dialog.CopyTo(added);
        added.Sample = false;
        if (!m_templates.AddTemplate(added))
            return;
        // The new template is taken as the last one: with three before, the count is now 4 and
        // entry 3 is selected.
        FillTemplateList(m_templates.m_nTemplates - 1);
    });
}

void CEmailTemplatesPage::OnEditTemplate() {
    RunReported(kTemplatesTitle, [&] {
        const int number = GetSelectedTemplate();
        if (number < 0)
            return;
        // A reference, so CopyTo below changes the stored record itself. The dialog works on its
        // own copies, and Cancel leaves the record untouched.
        EmailTemplateRecord& record = m_templates.m_Templates[static_cast<size_t>(number)];
        CCustomerEmailDlg dialog(record);
        if (dialog.DoModal() != IDOK)
            return;
        dialog.CopyTo(record);
        FillTemplateList(m_lbTemplates.GetCurSel());
    });
}

void CEmailTemplatesPage::OnDeleteTemplate() {
    RunReported(kTemplatesTitle, [&] {
        const int number = GetSelectedTemplate();
        if (number < 0)
            return;
        if (MessageBoxA(GetSafeHwnd(), "Are you sure that you want to delete this template?", AfxGetAppName(),
                        MB_YESNOCANCEL | MB_ICONQUESTION) != IDYES)
            return;
        // Noted before the deletion, because the list is rebuilt afterwards and its selection
        // lost.
        const int place = m_lbTemplates.GetCurSel();
        if (!m_templates.DeleteTemplate(number))
            return;
        // Stays at the same place, or moves to the new last entry. If the last of four goes, place
        // 3 becomes min(3, 2) = 2; if the only one goes, the result is -1, which selects nothing.
        FillTemplateList(std::min(place, m_templates.m_nTemplates - 1));
    });
}

void CEmailTemplatesPage::OnEmailSettings() {
    RunReported(kTemplatesTitle, [&] {
        CEmailSetupDlg dialog(kOrderProgramCaller, m_templates.m_sSiteName, true);
        dialog.m_strSitesFolder = m_sDataFolder;
        dialog.DoModal();
    });
}

void CEmailTemplatesPage::OnTestTemplate() {
    RunReported(kTemplatesTitle, [&] {
        const int number = GetSelectedTemplate();
        if (number < 0)
            return;
        CString subject, message;
        // The subject comes from the record in memory, so a test shows edits that haven't been
        // saved yet.
        FillTemplateForTest(m_templates.m_Templates[static_cast<size_t>(number)].Subject,
                            m_templates.GetTemplateText(number), subject, message);
        CLocalTestSendDlg dialog(m_templates.m_sSiteName, subject, message);
        dialog.DoModal();
    });
}
