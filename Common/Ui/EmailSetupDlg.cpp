/*
 * Runs the e-mail settings window, in which the dialog and the settings store are one object, so
 * the exchange moves values straight between the controls and the store's members. Opening fills
 * the lists, shows the stored values and then lets UpdateControls enable and hide controls by the
 * current switches; later clicks on those switches run the same step. OK and the test button both
 * go through ValidateAndSave. The sender values belong to the site in m_strSite, so that member
 * and the fields have to change together.
 */
#include "Common/Ui/EmailSetupDlg.h"

#include "Common/Database/DBAccess.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Sites/StorefrontFolders.h"
#include "Common/Ui/EmailDialogTemplates.h"
#include "Common/Ui/SelectProgramDlg.h"
#include "Common/Ui/TestSendDlg.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/FileDialog.h"
#include "Platform/Ui/WinApp.h"
#include "Platform/Win/MessageBox.h"

namespace {

const ErrorTitle kEmailSetupTitle("MailSetup Error");
// Site-list callers that keep the given site and never show the list.
constexpr int kFixedSiteCaller = 12;

} // namespace

CEmailSetupDlg::CEmailSetupDlg(int callerId, const CString& site, bool compactForm, CWnd* parent)
    : CDialog(EmailDialogTemplate(IDD_EMAIL_SETUP), parent), CEmailSetup(callerId, site, compactForm) {
    // These six switches share one handler because the state of several controls depends on a
    // combination of them, so it is worked out afresh on each click.
    On(BN_CLICKED, IDC_MAIL_SEND_MAPI, [this] { UpdateControls(); });
    On(BN_CLICKED, IDC_MAIL_SEND_SMTP, [this] { UpdateControls(); });
    On(BN_CLICKED, IDC_MAIL_LOG_EMAILS, [this] { UpdateControls(); });
    On(BN_CLICKED, IDC_MAIL_NEED_USER_NAME, [this] { UpdateControls(); });
    On(BN_CLICKED, IDC_MAIL_SAME_SENDER, [this] { UpdateControls(); });
    On(BN_CLICKED, IDC_MAIL_DIFFERENT_SENDER, [this] { UpdateControls(); });
    On(BN_CLICKED, IDC_MAIL_BROWSE_LOG, [this] { OnBrowseLogFile(); });
    On(BN_CLICKED, IDC_MAIL_VIEW_LOG, [this] { OnViewLog(); });
    On(BN_CLICKED, IDC_MAIL_GET_SETTINGS, [this] { OnGetSettings(); });
    On(BN_CLICKED, IDC_MAIL_TEST, [this] { OnTest(); });
    On(CBN_SELCHANGE, IDC_MAIL_SITE_LIST, [this] { OnSiteChanged(); });
}

void CEmailSetupDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_MAIL_SITE_LIST, m_siteList);
    // A radio exchange names the first button of a group and stores the position of the checked
    // one, so the member depends on the order of the buttons in the template.
    DDX_Radio(pDX, IDC_MAIL_SEND_MAPI, m_nEmailType);
    DDX_Text(pDX, IDC_MAIL_SERVER, m_strHost);
    DDX_Text(pDX, IDC_MAIL_PORT, m_nPort);
    // The range check directly follows the transfer of its own field, so that a failure is tied to
    // the port field.
    DDV_MinMaxInt(pDX, m_nPort, kMinTypedPort, kMaxPort);
    DDX_Text(pDX, IDC_MAIL_SENDER_NAME, m_strSenderName);
    DDX_Text(pDX, IDC_MAIL_REPLY_ADDRESS, m_strReplyAddress);
    DDX_Check(pDX, IDC_MAIL_NEED_USER_NAME, m_bNeedUserName);
    DDX_Text(pDX, IDC_MAIL_USER_NAME, m_strUserName);
    DDX_Text(pDX, IDC_MAIL_PASSWORD, m_strPassword);
    DDX_CBIndex(pDX, IDC_MAIL_AUTHENTICATION, m_nAuthenticationType);
    DDX_Check(pDX, IDC_MAIL_SSL, m_bSSL);
    DDX_Radio(pDX, IDC_MAIL_SAME_SENDER, m_nSameSettings);
    DDX_Check(pDX, IDC_MAIL_SENDER_PER_SITE, m_bUseDifferentSender);
    DDX_Check(pDX, IDC_MAIL_LOG_EMAILS, m_bLogInfo);
    DDX_Check(pDX, IDC_MAIL_LOG_PER_DAY, m_bLogPerDay);
    DDX_Text(pDX, IDC_MAIL_LOG_FILE, m_strLogFile);
}

BOOL CEmailSetupDlg::OnInitDialog() {
    RunReported(kEmailSetupTitle, [&] {
        // The entries come first, so that the exchange can select the stored one.
        CComboBox list;
        // A passing wrapper borrows the combo box, as no member stands for it. It gives the
        // control back before it goes out of scope.
        list.Attach(GetDlgItem(IDC_MAIL_AUTHENTICATION)->GetSafeHwnd());
        for (const char* name : kAuthenticationNames)
            list.AddString(name);
        list.Detach();
        // The base call runs the exchange, which also binds m_siteList to its control. The site
        // list can be filled only after it.
        CDialog::OnInitDialog();
        if (!m_bCompactForm) {
            CStringArray sites;
            CRegistryKey().EnumKeys(RegKeyStorefront, sites, "\\Sites");
            for (int i = 0; i < sites.GetSize(); ++i)
                m_siteList.AddString(sites[i]);
            // Outside the fixed caller the first listed site replaces the one given to the
            // constructor. The exchange has already run by then, so the sender values of that site
            // are loaded and put into the fields separately.
            if (m_nCallerId != kFixedSiteCaller && sites.GetSize() > 0) {
                m_siteList.SetCurSel(0);
                m_strSite = sites[0];
                LoadSiteSender();
                ShowSiteSender();
            } else {
                // A site that is not listed gives -1, which leaves the list without a selection
                // while m_strSite stays as given.
                m_siteList.SetCurSel(FindSite(m_strSite));
            }
        }
        // Comes last because it reads the switches from controls that the exchange has just set.
        UpdateControls();
    });
    return TRUE;
}

int CEmailSetupDlg::FindSite(const CString& site) const {
    for (int i = 0; i < m_siteList.GetCount(); ++i)
        if (m_siteList.GetLBText(i) == site)
            return i;
    return -1;
}

// Writes just the three fields that change with the site, so the other controls keep what they
// show.
void CEmailSetupDlg::ShowSiteSender() {
    SetDlgItemText(IDC_MAIL_SENDER_NAME, m_strSenderName);
    SetDlgItemText(IDC_MAIL_REPLY_ADDRESS, m_strReplyAddress);
    CheckDlgButton(IDC_MAIL_SSL, m_bSSL ? BST_CHECKED : BST_UNCHECKED);
}

// The rules read the switches straight from the controls: reading every field here would
// complain about a half-typed port at each click.
void CEmailSetupDlg::UpdateControls() {
    bool smtp = IsDlgButtonChecked(IDC_MAIL_SEND_SMTP) == BST_CHECKED;
    bool perSite = IsDlgButtonChecked(IDC_MAIL_DIFFERENT_SENDER) == BST_CHECKED;
    bool needUserName = IsDlgButtonChecked(IDC_MAIL_NEED_USER_NAME) == BST_CHECKED;
    bool logEmails = IsDlgButtonChecked(IDC_MAIL_LOG_EMAILS) == BST_CHECKED;
    bool compact = m_bCompactForm;

    // Applies both states to one control and skips an id that the template does not hold. Enabled
    // and shown are separate: a control can be enabled while hidden.
    auto set = [this](int id, bool enabled, bool shown) {
        CWnd* control = GetDlgItem(id);
        if (!control)
            return;
        control->EnableWindow(enabled);
        control->ShowWindow(shown ? SW_SHOW : SW_HIDE);
    };
    for (int id : {IDC_MAIL_SERVER, IDC_MAIL_PORT, IDC_MAIL_SENDER_NAME, IDC_MAIL_REPLY_ADDRESS,
                   IDC_MAIL_NEED_USER_NAME, IDC_MAIL_AUTHENTICATION, IDC_MAIL_SSL})
        set(id, smtp, true);
    set(IDC_MAIL_USER_NAME, smtp && needUserName, true);
    set(IDC_MAIL_PASSWORD, smtp && needUserName, true);
    set(IDC_MAIL_SAME_SENDER, smtp, !compact && smtp);
    set(IDC_MAIL_DIFFERENT_SENDER, smtp, !compact && smtp);
    set(IDC_MAIL_SENDER_PER_SITE, smtp, compact);
    set(IDC_MAIL_GET_SETTINGS, smtp && perSite, !compact);
    // The list needs the full form, SMTP, separate senders and a caller other than 12. For caller
    // 12 with the other three met, the list is enabled but hidden, while the button that gets the
    // settings stays visible and usable.
    bool listShown = !compact && smtp && perSite && m_nCallerId != kFixedSiteCaller;
    set(IDC_MAIL_SITE_LIST, smtp && perSite, listShown);
    if (CWnd* label = GetDlgItem(IDC_MAIL_SITE_LABEL))
        label->ShowWindow(listShown ? SW_SHOW : SW_HIDE);
    for (int id : {IDC_MAIL_LOG_FILE, IDC_MAIL_LOG_PER_DAY, IDC_MAIL_BROWSE_LOG})
        set(id, logEmails, true);
}

void CEmailSetupDlg::OnSiteChanged() {
    RunReported(kEmailSetupTitle, [&] {
        // The control already shows the new choice here, while m_strSite still names the site
        // being left.
        int selected = m_siteList.GetCurSel();
        if (selected < 0)
            return;
        // When a field cannot be read, the list goes back to the site whose values are still in
        // the fields.
        if (!UpdateData(TRUE)) {
            m_siteList.SetCurSel(FindSite(m_strSite));
            return;
        }
        // The order matters. Going from site A to site B, the typed values are saved while
        // m_strSite is still A; only then does B become current and its values get loaded and
        // shown. Switching the name first would put A's values under B.
        SaveSiteSender();
        m_strSite = m_siteList.GetLBText(selected);
        LoadSiteSender();
        ShowSiteSender();
    });
}

void CEmailSetupDlg::OnGetSettings() {
    RunReported(kEmailSetupTitle, [&] {
        // Brings the members up to date with the window before two of them are replaced from the
        // catalogue.
        if (!UpdateData(TRUE))
            return;
        CString site = m_strSite;
        // The storefront keeps its sites under "Sites" of its install root when it names no
        // sites folder of its own.
        CString folder =
            GetStorefrontSiteFolder(site, m_strSitesFolder, m_strSitesFolder.IsEmpty() ? "\\Sites" : "", -1);
        // A string ending in "x=y;" is cut to "x=y", so the part added next does not produce a
        // doubled semicolon.
        CString connect = CDBAccess::BuildDefaultConnect();
        connect.TrimRight(';');
        // The site's own data source, pointed at the catalogue file instead of the orders.
        connect += ";Database=" + folder + "/CorvexCatalog.mdb";
        CDBAccess catalog(false, connect, true);
        if (!catalog.IsOpen())
            return;
        // The name and address go into the members and the fields only. They are stored by a later
        // save or change of site.
        catalog.QueryValue("SELECT [Company Name] FROM [Setup]", m_strSenderName);
        catalog.QueryValue("SELECT [Email Address] FROM [Setup]", m_strReplyAddress);
        SetDlgItemText(IDC_MAIL_SENDER_NAME, m_strSenderName);
        SetDlgItemText(IDC_MAIL_REPLY_ADDRESS, m_strReplyAddress);
    });
}

BOOL CEmailSetupDlg::ValidateAndSave() {
    // Starts as FALSE so that every early return below reports that nothing was written.
    BOOL saved = FALSE;
    RunReported(kEmailSetupTitle, [&] {
        if (!UpdateData(TRUE))
            return;
        // The required fields concern SMTP alone; any other type goes straight to Save.
        if (m_nEmailType == kSmtp) {
            struct Check {
                BOOL failed;
                const char* text;
                int control;
            };
            const Check checks[] = {
                {m_strSenderName.IsEmpty(), "You must enter a name of the sender. For example, Jo Bloggs",
                 IDC_MAIL_SENDER_NAME},
                {m_strReplyAddress.IsEmpty(),
                 "You must enter a reply address. For example, sales@yourshop.example.com",
                 IDC_MAIL_REPLY_ADDRESS},
                {m_strHost.IsEmpty(), "You must enter a host name", IDC_MAIL_SERVER},
                {m_nPort < 0 ? TRUE : FALSE, "Invalid port number. The default value is 25", IDC_MAIL_PORT},
                {m_bNeedUserName && (m_strUserName.IsEmpty() || m_strPassword.IsEmpty()) ? TRUE : FALSE,
                 "You must enter a user name and password", IDC_MAIL_USER_NAME},
            };
            // Stops at the first failed check, so the order of the table is the order in which the
            // user meets the messages. The focus moves to the control named in that row.
            for (const Check& check : checks) {
                if (!check.failed)
                    continue;
                MessageBoxA(GetSafeHwnd(), check.text, AfxGetAppName(), MB_OK | MB_ICONEXCLAMATION);
                GotoDlgCtrl(GetDlgItem(check.control));
                return;
            }
        }
        saved = Save();
    });
    return saved;
}

void CEmailSetupDlg::OnOK() {
    // A failed check leaves the window open with the typed values still in place.
    if (ValidateAndSave())
        EndDialog(IDOK);
}

void CEmailSetupDlg::OnTest() {
    RunReported(kEmailSetupTitle, [&] {
        // The settings are written before the test window opens, so cancelling this window
        // afterwards does not take them back.
        if (!ValidateAndSave())
            return;
        CTestSendDlg test(GetConnectionType(), GetSMTPServer(), GetSMTPPort(), GetSenderName(),
                          GetReplyAddress(), CEmailSetup::GetUserName(), GetPassword(),
                          GetAuthenticationType(), GetSSL(), this);
        test.DoModal();
    });
}

void CEmailSetupDlg::OnViewLog() {
    RunReported(kEmailSetupTitle, [&] {
        // Reads the fields first, so that the object holds what is typed now when it is asked for
        // the log name.
        if (!UpdateData(TRUE))
            return;
        // No program offered: the desktop's default program for the file, unless the user picks one.
        CSelectProgramDlg viewer(GetLogFileName(), "LogViewer", "Select program to view log", CString(),
                                 this);
        viewer.DoModal();
    });
}

void CEmailSetupDlg::OnBrowseLogFile() {
    RunReported(kEmailSetupTitle, [&] {
        if (!UpdateData(TRUE))
            return;
        CFileDialog browse(TRUE, "txt", m_strLogFile.IsEmpty() ? nullptr : static_cast<LPCTSTR>(m_strLogFile),
                           OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                           "Text files(*.txt)|*.txt|All Files (*.*)|*.*|", this);
        if (browse.DoModal() != IDOK)
            return;
        // Changes the member and its field together; the path is stored at the next save.
        m_strLogFile = browse.GetPathName();
        SetDlgItemText(IDC_MAIL_LOG_FILE, m_strLogFile);
    });
}
