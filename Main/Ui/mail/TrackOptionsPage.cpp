/*
 * Puts a CTrackOptions object behind a property page. OnInitDialog loads the object before the
 * base class fills the controls from it, the buttons work on that same object, and OnApply reads
 * the controls before it saves. Browsing and the snippet window also read the controls first, so
 * they start from what the user has typed.
 */
#include "Main/Ui/mail/TrackOptionsPage.h"

#include "Main/Ui/mail/MailDialogTemplates.h"
#include "Main/Ui/mail/TrackingHtmlDlg.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/FileDialog.h"

CTrackOptionsPage::CTrackOptionsPage(const CString& site)
    : CPropertyPage(MailDialogTemplate(IDD_TRACK_OPTIONS)), m_options(site) {
    // Fires for changes made by the program too, which is why DoDataExchange keeps the flag across
    // its own exchange.
    On(EN_CHANGE, IDC_TRACK_PASSWORD, [this] { m_options.m_bPasswordEdited = true; });
    On(BN_CLICKED, IDC_TRACK_TEMPLATE_BROWSE,
       [this] { OnBrowse(IDC_TRACK_TEMPLATE, m_options.m_sTemplate); });
    On(BN_CLICKED, IDC_TRACK_TEMPLATE2_BROWSE,
       [this] { OnBrowse(IDC_TRACK_TEMPLATE2, m_options.m_sTemplate2); });
    // The removal works on the stored values, not on edits in the page.
    On(BN_CLICKED, IDC_TRACK_REMOVE, [this] { m_options.RemoveTrackingFiles(); });
    On(BN_CLICKED, IDC_TRACK_SNIPPET, [this] { ShowTrackingHtml(); });
}

void CTrackOptionsPage::DoDataExchange(CDataExchange* pDX) {
    // The check box exchange works on an int, so each flag passes through a local copy in both
    // directions.
    int confirm = m_options.m_bConfirmEachOrder;
    DDX_Check(pDX, IDC_TRACK_CONFIRM, confirm);
    m_options.m_bConfirmEachOrder = confirm;
    DDX_Text(pDX, IDC_TRACK_SERVER, m_options.m_sFtpServer);
    int passive = m_options.m_bPassiveFTP;
    DDX_Check(pDX, IDC_TRACK_PASSIVE, passive);
    m_options.m_bPassiveFTP = passive;
    DDX_Text(pDX, IDC_TRACK_USERNAME, m_options.m_sUsername);
    const bool edited = m_options.m_bPasswordEdited;
    DDX_Text(pDX, IDC_TRACK_PASSWORD, m_options.m_sPasswordBox);
    // Showing the mask is no edit by the user.
    m_options.m_bPasswordEdited = edited;
    DDX_Text(pDX, IDC_TRACK_DIRECTORY, m_options.m_sFtpDirectory);
    DDX_Text(pDX, IDC_TRACK_WEBSITE, m_options.m_sWebsite);
    DDX_Text(pDX, IDC_TRACK_TEMPLATE, m_options.m_sTemplate);
    DDX_Text(pDX, IDC_TRACK_TEMPLATE2, m_options.m_sTemplate2);
    int memo = m_options.m_bSetMemo;
    DDX_Check(pDX, IDC_TRACK_SET_MEMO, memo);
    m_options.m_bSetMemo = memo;
    DDX_Text(pDX, IDC_TRACK_MEMO_VALUE, m_options.m_sMemoValue);
}

BOOL CTrackOptionsPage::OnInitDialog() {
    m_options.LoadSettings();
    CPropertyPage::OnInitDialog();
    m_label1.SubclassDlgItem(IDC_TRACK_LABEL1, this);
    m_label2.SubclassDlgItem(IDC_TRACK_LABEL2, this);
    m_label1.SetBkColour(RGB(255, 255, 151), FALSE);
    m_label2.SetBkColour(RGB(255, 255, 151), FALSE);
    m_label2.SetWindowText(
        "The directory must only be used for Order Tracking (i.e. create a new directory)");
    return TRUE;
}

// `path` is one of the members of m_options, so a chosen file is saved by the next OnApply without
// further steps.
void CTrackOptionsPage::OnBrowse(int id, CString& path) {
    // Brings `path` up to date with its box, so the file dialog starts from the typed file.
    UpdateData(TRUE);
    CFileDialog dialog(TRUE, "*.html, *.*", path, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                       "HTML Files (*.html)|*.html|All Files (*.*)|*.*|", this);
    if (dialog.DoModal() != IDOK)
        return;
    path = dialog.GetPathName();
    // Refreshes this one control; the member already holds the same path.
    SetDlgItemText(id, path);
    // Marks the page as changed, since picking a file must enable Apply just as typing does.
    SetModified();
}

void CTrackOptionsPage::ShowTrackingHtml() {
    UpdateData(TRUE);
    CTrackingHtmlDlg dialog(m_options.m_sWebsite, m_options.m_sTemplate2, this);
    dialog.DoModal();
}

BOOL CTrackOptionsPage::OnApply() {
    // The order matters: the controls are read, the object saves, and only then is the page marked
    // unchanged. A failure in either step returns FALSE and leaves the mark in place.
    if (GetWidget() && !UpdateData(TRUE))
        return FALSE;
    if (!m_options.SaveSettings())
        return FALSE;
    SetModified(FALSE);
    return TRUE;
}
