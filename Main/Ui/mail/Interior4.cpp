/*
 * Loads one site's settings for uploading its order-tracking pages, lets the user edit them and
 * writes them back when SaveSettings is called. LoadSettings has to run before the controls are
 * filled, so OnInitDialog calls it ahead of the base class. Leaving the page moves the typed
 * values into the members and stores nothing yet. The password takes a path of its own: the box
 * shows a mask, and the edited flag decides whether the box or the remembered password is stored.
 */
#include "Main/Ui/mail/Interior4.h"

#include "Common/Helpers/FileHelpers.h"
#include "Common/Helpers/TextScrambler.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/Ui/mail/Interior1.h"
#include "Main/Ui/mail/TrackingHtmlDlg.h"
#include "Main/Ui/mail/WizardDialogTemplates.h"
#include "Main/mail/TrackOptions.h"
#include "Main/orders/OrderOptionValues.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/PropertySheet.h"

namespace {

const ErrorTitle kInterior4Title("Wizard4 Error");

// Every site keeps its values in a subkey of its own below the tracking key, so the site "Shop"
// gives kSubkey, a backslash and "Shop".
CString SiteSubkey(const CString& site) {
    return CString(CTrackOptions::kSubkey) + "\\" + site;
}

} // namespace

CInterior4::CInterior4(const CString& site)
    : CPropertyPageEx(WizardDialogTemplate(IDD_WIZ_TRACKING), 0, "Order Tracking",
                      "Where the order tracking pages are put on your web site."),
      m_strSite(site) {
    On(EN_CHANGE, IDC_WIZ_TRK_PASSWORD, [this] { m_bPasswordEdited = true; });
    On(BN_CLICKED, IDC_WIZ_TRK_LINK, [this] { ShowTrackingHtml(); });
}

void CInterior4::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_WIZ_TRK_DIRECTORY, m_strFtpDirectory);
    DDX_Text(pDX, IDC_WIZ_TRK_SERVER, m_strFtpServer);
    DDX_Check(pDX, IDC_WIZ_TRK_PASSIVE, m_bPassiveFTP);
    // Filling the box is no edit by the user.
    const bool edited = m_bPasswordEdited;
    DDX_Text(pDX, IDC_WIZ_TRK_PASSWORD, m_strPasswordShown);
    // Filling the box can raise the change event whose handler sets the flag, so the value from
    // before the exchange is put back. An edit made earlier stays recorded.
    m_bPasswordEdited = edited;
    DDX_Text(pDX, IDC_WIZ_TRK_USERNAME, m_strUsername);
    DDX_Text(pDX, IDC_WIZ_TRK_WEBSITE, m_strWebsite);
}

CString CInterior4::DeriveWebsite(const CString& companyWebsite, bool& derived) {
    derived = false;
    if (companyWebsite.GetLength() >= 4 && companyWebsite.Left(4) == "http")
        return companyWebsite;
    CString website = "http://" + companyWebsite;
    if (website.GetLength() > 7) {
        website += "/track";
        derived = true;
    }
    return website;
}

void CInterior4::LoadSettings() {
    // The box and the flag are cleared first, so a reload forgets what was typed before.
    m_strPasswordShown.Empty();
    m_bPasswordEdited = false;
    RunReported(kInterior4Title, [&] {
        CCompanyDetailsValues company;
        if (m_pCompanyPage)
            company = m_pCompanyPage->Company();
        else
            company.LoadFromDatabase();
        // The flag describes the default made here, even when a stored address then takes its
        // place.
        const CString defaultWebsite = DeriveWebsite(company.strWebsite, m_bWebsiteDerived);
        CRegistryKey key;
        const CString subkey = SiteSubkey(m_strSite);
        m_strFtpServer = key.ReadString(RegKeyOrderProcessing, subkey, "Ftp Server", "");
        // A missing value counts as passive mode on, and any nonzero number becomes TRUE.
        m_bPassiveFTP = key.ReadDword(RegKeyOrderProcessing, subkey, "PassiveFTP", 1) ? TRUE : FALSE;
        m_strFtpDirectory = key.ReadString(RegKeyOrderProcessing, subkey, "Ftp Directory", ".");
        m_strWebsite = key.ReadString(RegKeyOrderProcessing, subkey, "Website", defaultWebsite);
        m_strUsername = key.ReadString(RegKeyOrderProcessing, subkey, "Username", "");
        // Read for the snippet window; SaveSettings does not write it back.
        m_strTemplate2 = key.ReadString(RegKeyOrderProcessing, subkey, "Template2",
                                        GetProgramPath("OrderTrackingFailed.html"));
        const CString scrambled = key.ReadString(RegKeyOrderProcessing, subkey, "Password", "");
        m_strPassword.Empty();
        if (!scrambled.IsEmpty())
            UnscrambleTextReversed(scrambled, m_strPassword);
    });
    // A stored password shows as the same placeholder whatever its length; none shows none.
    if (!m_strPassword.IsEmpty())
        m_strPasswordShown = CTrackOptions::kPasswordMask;
}

void CInterior4::SaveSettings() {
    // Without an edit the box holds the mask, and taking it would replace the real password with
    // the mask. Emptying the box is an edit too and makes the password empty.
    if (m_bPasswordEdited)
        m_strPassword = m_strPasswordShown;
    CString scrambled;
    ScrambleTextReversed(m_strPassword, scrambled);
    RunReported(kInterior4Title, [&] {
        CRegistryKey key;
        const CString subkey = SiteSubkey(m_strSite);
        key.WriteString(RegKeyOrderProcessing, subkey, "Ftp Server", m_strFtpServer);
        key.WriteDword(RegKeyOrderProcessing, subkey, "PassiveFTP", m_bPassiveFTP ? 1 : 0);
        key.WriteString(RegKeyOrderProcessing, subkey, "Username", m_strUsername);
        key.WriteString(RegKeyOrderProcessing, subkey, "Password", scrambled);
        key.WriteString(RegKeyOrderProcessing, subkey, "Ftp Directory", m_strFtpDirectory);
        key.WriteString(RegKeyOrderProcessing, subkey, "Website", m_strWebsite);
    });
}

BOOL CInterior4::OnInitDialog() {
    LoadSettings();
    CPropertyPageEx::OnInitDialog();
    m_label1.SubclassDlgItem(IDC_WIZ_TRK_LABEL1, this);
    m_label2.SubclassDlgItem(IDC_WIZ_TRK_LABEL2, this);
    m_label1.SetBkColour(RGB(255, 255, 151), FALSE);
    m_label2.SetBkColour(RGB(255, 255, 151), FALSE);
    m_label2.SetWindowText(
        "The directory must only be used for Order Tracking (i.e. create a new directory) and must not be "
        "your "
        "main directory (e.g. website root directory).\nMake sure that only YOU have permission to write to "
        "and "
        "browse the directory. (Otherwise anyone can see the number of orders that you have)");
    // Shown when LoadSettings added "/track" to the company's site, so this must come after the
    // load.
    m_label1.ShowWindow(m_bWebsiteDerived ? SW_SHOW : SW_HIDE);
    return TRUE;
}

BOOL CInterior4::OnSetActive() {
    // The buttons belong to the sheet and are shared by its pages, so they are set again whenever
    // this page is shown.
    if (m_pSheet)
        m_pSheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
    return CPropertyPageEx::OnSetActive();
}

BOOL CInterior4::OnKillActive() {
    // Without a window there are no controls to read and the members stand as they are. A failed
    // exchange keeps the user on the page.
    if (GetWidget() && !UpdateData(TRUE))
        return FALSE;
    return CPropertyPageEx::OnKillActive();
}

void CInterior4::ShowTrackingHtml() {
    // Takes the typed address first, so the snippet matches the box even before anything is
    // stored.
    UpdateData(TRUE);
    CTrackingHtmlDlg dialog(m_strWebsite, m_strTemplate2, this);
    dialog.DoModal();
}
