/*
 * Sets up how customer e-mail is sent: through the default mail client or through a server with an
 * optional login. Opening the page loads the mailer's current settings and fills an empty sender
 * name or reply address from the company details. Check reads the controls and refuses incomplete
 * server settings; both leaving the page and the test button go through it. Save then writes the
 * page's own registry key and hands the same values to the mailer, whose result it returns.
 */
#include "Main/Ui/mail/Interior3.h"

#include "Common/Settings/EmailSetup.h"

#include "Common/Helpers/TextScrambler.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Ui/TestSendDlg.h"
#include "Main/Ui/mail/Interior1.h"
#include "Main/Ui/mail/WizardDialogTemplates.h"
#include "Main/orders/OrderOptionValues.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/PropertySheet.h"
#include "Platform/Ui/WinApp.h"
#include "Platform/Win/MessageBox.h"

namespace {
const ErrorTitle kInterior3Title("Wizard3 Error");
}

CInterior3::CInterior3(const CString& site)
    : CPropertyPageEx(WizardDialogTemplate(IDD_WIZ_EMAIL), 0, "E-mail",
                      "How e-mails to your customers are sent."),
      m_strSite(site) {
    On(BN_CLICKED, IDC_WIZ_MAIL_MAPI, [this] { EnableControls(); });
    On(BN_CLICKED, IDC_WIZ_MAIL_SMTP, [this] { EnableControls(); });
    On(BN_CLICKED, IDC_WIZ_MAIL_NEED_UNAME, [this] { EnableControls(); });
    On(BN_CLICKED, IDC_WIZ_MAIL_TEST, [this] { OnTest(); });
}

void CInterior3::DoDataExchange(CDataExchange* pDX) {
    // The radio group gives 0 for the mail client and 1 for the server; Check and Save depend on
    // these two numbers.
    DDX_Radio(pDX, IDC_WIZ_MAIL_MAPI, m_nMailType);
    DDX_Text(pDX, IDC_WIZ_MAIL_HOST, m_strHost);
    DDX_Text(pDX, IDC_WIZ_MAIL_PORT, m_nPort);
    // The range check has to follow the port's own exchange directly, because a failed check
    // returns the focus to the control exchanged last.
    DDV_MinMaxInt(pDX, m_nPort, CEmailSetup::kMinTypedPort, CEmailSetup::kMaxPort);
    DDX_Text(pDX, IDC_WIZ_MAIL_NAME, m_strSenderName);
    DDX_Text(pDX, IDC_WIZ_MAIL_REPLY, m_strReplyAddress);
    DDX_Check(pDX, IDC_WIZ_MAIL_NEED_UNAME, m_bNeedUName);
    DDX_Text(pDX, IDC_WIZ_MAIL_USERNAME, m_strUserName);
    DDX_Text(pDX, IDC_WIZ_MAIL_PASSWORD, m_strPassword);
    DDX_Check(pDX, IDC_WIZ_MAIL_SSL, m_bSSL);
}

// With separate senders on and a site called North, "SMTPName" becomes "SMTPNameNorth"; otherwise
// the name is used unchanged and the sites share one value.
CString CInterior3::SenderValueName(const char* name) const {
    if (!m_bUseDifferentSender)
        return name;
    CString full;
    full.Format("%s%s", name, m_strSite.GetString());
    return full;
}

void CInterior3::LoadSettings() {
    RunReported(kInterior3Title, [&] {
        m_bUseDifferentSender =
            CRegistryKey().ReadDword(RegKeyOrderProcessing, kSubkey, "UseDifferentSender", 0) != 0;
    });
    // The page shows what the mailer sends with, so that passing it unchanged changes nothing;
    // its own key is only written.
    const CEmailSetup mailer(RegKeyOrderProcessing, m_strSite, false);
    // The mailer takes any type but 0 for a server.
    m_nMailType = mailer.GetConnectionType() == CEmailSetup::kMapi ? 0 : 1;
    m_strHost = mailer.m_strHost;
    m_nPort = mailer.m_nPort;
    m_strSenderName = mailer.m_strSenderName;
    m_strReplyAddress = mailer.m_strReplyAddress;
    m_bNeedUName = mailer.m_bNeedUserName ? TRUE : FALSE;
    m_strUserName = mailer.m_strUserName;
    m_strPassword = mailer.m_strPassword;
    m_bSSL = mailer.m_bSSL ? TRUE : FALSE;
    // Only the empty value of the two is replaced, so a stored name or address is kept. The
    // company page, when linked, is asked first: it may hold details typed in this run of the
    // wizard that the database does not have yet. A company named Garden Shop gives "Garden Shop
    // Customer Services".
    if (m_strSenderName.IsEmpty() || m_strReplyAddress.IsEmpty()) {
        CCompanyDetailsValues company;
        if (m_pCompanyPage)
            company = m_pCompanyPage->Company();
        else
            company.LoadFromDatabase();
        if (m_strSenderName.IsEmpty())
            m_strSenderName.Format("%s Customer Services", company.strCompany.GetString());
        if (m_strReplyAddress.IsEmpty())
            m_strReplyAddress = company.strEmail;
    }
}

BOOL CInterior3::OnInitDialog() {
    // The members must be loaded before the base call copies them into the controls, and
    // EnableControls comes last because it reads the buttons that copy has set.
    LoadSettings();
    CPropertyPageEx::OnInitDialog();
    EnableControls();
    return TRUE;
}

void CInterior3::EnableControls() {
    const bool smtp = IsDlgButtonChecked(IDC_WIZ_MAIL_SMTP) != 0;
    // The login fields need both choices: with the mail client selected they stay disabled even if
    // the login box is ticked.
    const bool login = smtp && IsDlgButtonChecked(IDC_WIZ_MAIL_NEED_UNAME) != 0;
    for (int id : {IDC_WIZ_MAIL_HOST, IDC_WIZ_MAIL_PORT, IDC_WIZ_MAIL_NAME, IDC_WIZ_MAIL_REPLY,
                   IDC_WIZ_MAIL_NEED_UNAME, IDC_WIZ_MAIL_SSL})
        GetDlgItem(id)->EnableWindow(smtp);
    GetDlgItem(IDC_WIZ_MAIL_USERNAME)->EnableWindow(login);
    GetDlgItem(IDC_WIZ_MAIL_PASSWORD)->EnableWindow(login);
}

// Returns false when the exchange fails or a needed value is absent. Without a window the members
// are judged as they are.
bool CInterior3::Check() {
    if (GetWidget() && !UpdateData(TRUE))
        return false;
    // Just the server needs these values, so the mail client passes unchecked. The tests form one
    // chain, and the user sees the first problem only: with both sender name and host empty, the
    // name is asked for. User name and password count only when a login is required.
    if (m_nMailType == 1) {
        const char* refusal = nullptr;
        if (m_strSenderName.IsEmpty())
            refusal = "You must enter a name of the sender.\nFor example: John Smith";
        else if (m_strReplyAddress.IsEmpty())
            refusal = "You must enter a reply address.\nFor example: sales@yourcompany.co.uk";
        else if (m_strHost.IsEmpty())
            refusal = "You must enter a host name";
        else if (m_nPort < 0)
            refusal = "Invalid port number. The default value is 25";
        else if (m_bNeedUName && (m_strUserName.IsEmpty() || m_strPassword.IsEmpty()))
            refusal = "You must enter a user name and password";
        if (refusal) {
            MessageBoxA(GetSafeHwnd(), refusal, AfxGetAppName(), MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
    }
    return true;
}

bool CInterior3::Save() {
    // Set by the last step alone, so leaving the block early for any reason reports failure.
    bool saved = false;
    RunReported(kInterior3Title, [&] {
        CRegistryKey key;
        key.WriteDword(RegKeyOrderProcessing, kSubkey, "EMailType", static_cast<DWORD>(m_nMailType));
        key.WriteString(RegKeyOrderProcessing, kSubkey, "SMTPHost", m_strHost);
        key.WriteDword(RegKeyOrderProcessing, kSubkey, "SMTPPort", static_cast<DWORD>(m_nPort));
        key.WriteDword(RegKeyOrderProcessing, kSubkey, "SSL", m_bSSL ? 1 : 0);
        key.WriteString(RegKeyOrderProcessing, kSubkey, SenderValueName("SMTPName"), m_strSenderName);
        key.WriteString(RegKeyOrderProcessing, kSubkey, SenderValueName("SMTPReply"), m_strReplyAddress);
        key.WriteDword(RegKeyOrderProcessing, kSubkey, "NeedUName", m_bNeedUName ? 1 : 0);
        key.WriteString(RegKeyOrderProcessing, kSubkey, "UserName", m_strUserName);
        CString scrambled;
        // This key receives the password scrambled, while the mailer object below is given the
        // text as typed.
        ScrambleTextReversed(m_strPassword, scrambled);
        key.WriteString(RegKeyOrderProcessing, kSubkey, "Password", scrambled);
        // The mailer sends with the settings the "Email setup" window keeps: they take the page's
        // values too, or mail set up here would never go out that way.
        CEmailSetup mailer(RegKeyOrderProcessing, m_strSite, false);
        // The default mail client needs no server: a server set up before is kept for later.
        mailer.m_nEmailType = m_nMailType == 1 ? CEmailSetup::kSmtp : CEmailSetup::kMapi;
        // The mailer's own per-site switches stay: they name the values it read above.
        if (m_nMailType == 1) {
            mailer.m_strHost = m_strHost;
            mailer.m_nPort = m_nPort;
            mailer.m_bSSL = m_bSSL ? TRUE : FALSE;
            mailer.m_strSenderName = m_strSenderName;
            mailer.m_strReplyAddress = m_strReplyAddress;
            mailer.m_bNeedUserName = m_bNeedUName ? TRUE : FALSE;
            mailer.m_strUserName = m_strUserName;
            mailer.m_strPassword = m_strPassword;
        }
        saved = mailer.Save() != FALSE;
    });
    return saved;
}

BOOL CInterior3::OnSetActive() {
    if (m_pSheet)
        m_pSheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    return CPropertyPageEx::OnSetActive();
}

BOOL CInterior3::OnKillActive() {
    // Check does the exchange itself, so the members are up to date once the page is left.
    if (!Check())
        return FALSE;
    return CPropertyPageEx::OnKillActive();
}

void CInterior3::OnTest() {
    // A test sends what is typed; only the wizard's Finish stores it.
    if (!Check())
        return;
    // The dialog receives the members that Check has just filled from the controls, so that call
    // must stay ahead of this one.
    CTestSendDlg dialog(m_nMailType, m_strHost, m_nPort, m_strSenderName, m_strReplyAddress, GetUserName(),
                        GetPassword(), -1, m_bSSL);
    dialog.DoModal();
}
