/*
 * Edits an import type that fetches orders from eBay or reads a file, and keeps the fetch settings
 * as one record string in the base window's m_sFile. The constructor unpacks the record; OnOK
 * packs the members again and closes through FinishOK. Linking an account runs inside OnSetup,
 * which starts a CEbayAccountLink and blocks in a modal wait window while two timers drive the
 * link. The timer handler shares m_link and m_pWait with OnSetup and works only while both are
 * set.
 */
#include "Main/Ui/import/ImportTypeEbayDlg.h"

#include "Common/Helpers/FileHelpers.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Ui/MessageProcessing.h"
#include "Common/Ui/WaitDlg.h"
#include "Main/import/EbaySettingsRecord.h"
#include "Main/import/MarketplaceClients.h"
#include "Platform/Ui/DataExchange.h"

#include <iterator>

namespace {

const ErrorTitle kImportTypeEbayTitle("Import Type Ebay Dialog Error");

constexpr UINT_PTR kTokenTimer = 1;
constexpr UINT_PTR kAnswerTimer = 2;
// Taken from the table itself, so the range checks on the site position follow when rows are added
// or removed.
constexpr int kSiteCount = static_cast<int>(std::size(EbaySiteTable));

const int kFetchControls[] = {IDC_EBAYTYPE_SITE_LABEL, IDC_EBAYTYPE_SITE,  IDC_EBAYTYPE_EXPIRY_LABEL,
                              IDC_EBAYTYPE_EXPIRY,     IDC_EBAYTYPE_SETUP, IDC_EBAYTYPE_DAYS_LABEL,
                              IDC_EBAYTYPE_DAYS,       IDC_EBAYTYPE_LOG,   IDC_EBAYTYPE_SANDBOX,
                              IDC_EBAYTYPE_SIGNUP_LINK};
const int kEbayFileControls[] = {IDC_IMPTYPE_FILE_LABEL, IDC_IMPTYPE_FILE, IDC_IMPTYPE_BROWSE,
                                 IDC_IMPTYPE_PROMPT};

} // namespace

CImportTypeEbayDlg::CImportTypeEbayDlg(const CString& orderTypeName, const CString& file, bool promptForFile,
                                       const CString& name, CWnd* parent)
    : CImportTypeDlg(orderTypeName, file, promptForFile, name, IDD_IMPORT_TYPE_EBAY, parent) {
    // Has to run before m_sFile is emptied below. The result is used for a plain file name too, so
    // the site, days and flags then start from what the parser gives for text that is no record.
    const EbaySettingsRecord record = ParseEbaySettingsRecord(m_sFile);
    if (IsEbaySettingsRecord(m_sFile)) {
        m_nMode = kModeFetch;
        // The record is no file name to show.
        m_sFile.Empty();
    }
    // A row outside the list would name no site: such a record opens on the first, UK.
    m_nSitePosition = record.nSitePosition >= 0 && record.nSitePosition < kSiteCount
                          ? static_cast<int>(record.nSitePosition)
                          : 0;
    m_nSiteId = record.nSiteId;
    m_sExpiry = record.sExpiry;
    m_sToken = record.sToken;
    m_nDays = record.nDays;
    m_bLogTraffic = record.bLogTraffic;
    m_bSandbox = record.bSandbox;
    // The base OnInitDialog tests this and skips its own layout, which names controls for a
    // different arrangement.
    m_bOwnLayout = true;
    On(BN_CLICKED, IDC_EBAYTYPE_MODE_FETCH, [this] { OnModeChange(); });
    On(BN_CLICKED, IDC_EBAYTYPE_MODE_FILE, [this] { OnModeChange(); });
    On(BN_CLICKED, IDC_EBAYTYPE_SETUP, [this] { OnSetup(); });
}

// Deleting the link that m_link owns needs the complete CEbayAccountLink type, which is known in
// this file.
CImportTypeEbayDlg::~CImportTypeEbayDlg() = default;

void CImportTypeEbayDlg::DoDataExchange(CDataExchange* pDX) {
    CImportTypeDlg::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_EBAYTYPE_SITE, m_sites);
    // Read before the days are checked at the end, so OnModeChange gets the new mode even if the
    // number of days is refused.
    DDX_Radio(pDX, IDC_EBAYTYPE_MODE_FETCH, m_nMode);
    // The list is filled when the window opens; only its choice is read back.
    if (pDX->m_bSaveAndValidate)
        DDX_CBIndex(pDX, IDC_EBAYTYPE_SITE, m_nSitePosition);
    // No row chosen reads as the first: the table is never read outside its sixteen rows.
    if (m_nSitePosition < 0 || m_nSitePosition >= kSiteCount)
        m_nSitePosition = 0;
    DDX_Text(pDX, IDC_EBAYTYPE_EXPIRY, m_sExpiry);
    DDX_Check(pDX, IDC_EBAYTYPE_LOG, m_bLogTraffic);
    DDX_Check(pDX, IDC_EBAYTYPE_SANDBOX, m_bSandbox);
    DDX_Text(pDX, IDC_EBAYTYPE_DAYS, m_nDays);
    DDV_MinMaxLong(pDX, m_nDays, kEbayMinDays, kEbayMaxDays);
}

BOOL CImportTypeEbayDlg::OnInitDialog() {
    CImportTypeDlg::OnInitDialog();
    RunReported(kImportTypeEbayTitle, [&] {
        m_sites.ResetContent();
        for (const EbaySite& site : EbaySiteTable)
            m_sites.AddString(site.name);
        // The constructor and DoDataExchange both keep the position between 0 and kSiteCount - 1,
        // so it can be used as a row without another check.
        m_sites.SetCurSel(m_nSitePosition);
        m_signupLink.SubclassDlgItem(IDC_EBAYTYPE_SIGNUP_LINK, this);
        m_signupLink.SetURL(ToSystemPath(GetProgramPath("Help\\FennickEbaySignup.html")));
        ShowModeControls();
        InitLayout({{IDC_IMPTYPE_HELP, ANCHOR_WIDEN | ANCHOR_TALLER},
                    {IDOK, ANCHOR_DOWN | ANCHOR_RIGHT},
                    {IDCANCEL, ANCHOR_DOWN | ANCHOR_RIGHT}});
        // Both timers start with the window and not with a link attempt; outside an attempt
        // OnTimer returns at once.
        SetTimer(kTokenTimer, m_nTokenIntervalMs);
        SetTimer(kAnswerTimer, m_nAnswerIntervalMs);
    });
    return TRUE;
}

void CImportTypeEbayDlg::ShowModeControls() {
    const bool fetch = m_nMode == kModeFetch;
    for (int id : kFetchControls)
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(fetch ? SW_SHOW : SW_HIDE);
    for (int id : kEbayFileControls)
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(fetch ? SW_HIDE : SW_SHOW);
}

void CImportTypeEbayDlg::OnModeChange() {
    RunReported(kImportTypeEbayTitle, [&] {
        UpdateData(TRUE);
        ShowModeControls();
    });
}

// The new token and expiry go into members only. They reach the stored record when OnOK formats
// it, so cancelling the window afterwards leaves the opener without them.
void CImportTypeEbayDlg::OnSetup() {
    RunReported(kImportTypeEbayTitle, [&] {
        if (!UpdateData(TRUE))
            return;
        // Looked up from the row just read, since m_nSiteId may still belong to an earlier choice.
        m_nSiteId = EbaySiteTable[m_nSitePosition].siteId;
        // The sandbox box picks the keys and the live flag together and both must agree: when it
        // is ticked, the key set is read with false and settings.live is false as well.
        const EbayKeySet keys = ReadEbayKeySet(!m_bSandbox);
        EbayApiSettings settings;
        settings.applicationId = keys.applicationId;
        settings.developerId = keys.developerId;
        settings.certificateId = keys.certificateId;
        settings.host = keys.host;
        settings.siteId = m_nSiteId;
        settings.live = !m_bSandbox;
        settings.compatibilityLevel = "849";
        settings.errorLanguage = "en_US";
        m_link = std::make_unique<CEbayAccountLink>(settings, keys.ruName, m_bSandbox, m_opener);
        m_link->Start();
        // The callback reaches the link through m_link, so m_link must stay set until DoModal has
        // returned.
        CWaitDlg wait([this] { m_link->Cancel(); }, this);
        m_pWait = &wait;
        wait.DoModal();
        // The wait window is a local object; clearing the pointer keeps later timer ticks from
        // using it.
        m_pWait = nullptr;
        // Moving the link out empties m_link, and the local owner frees the link on each way out,
        // the early return below included.
        const std::unique_ptr<CEbayAccountLink> link = std::move(m_link);
        m_sLastSignInAddress = link->SignInAddress();
        // Once eBay gave a sign-in, the old token is no longer the one the seller means.
        if (!link->SessionId().IsEmpty())
            m_sToken.Empty();
        // An attempt that was cancelled or failed ends here, before a new token and expiry are
        // taken over.
        if (link->GetState() != CEbayAccountLink::State::Linked)
            return;
        m_sToken = link->Token();
        m_sExpiry = link->Expiry();
        // Without this the next UpdateData(TRUE) would read the old expiry text back into
        // m_sExpiry. The token has no control and needs no such step.
        SetDlgItemText(IDC_EBAYTYPE_EXPIRY, m_sExpiry);
        ShowAssistantMessage("Your Ebay account has been linked to Fennick Order Processing.");
    });
}

// One timer asks for the token and the other collects answers. Once Collect returns false there is
// nothing left to wait for, and EndDialog lets DoModal in OnSetup return. The IDOK given here is
// no sign of success; OnSetup judges that by GetState.
void CImportTypeEbayDlg::OnTimer(UINT_PTR id) {
    if (!m_link || !m_pWait)
        return;
    if (id == kTokenTimer)
        m_link->AskForToken();
    else if (id == kAnswerTimer && !m_link->Collect())
        m_pWait->EndDialog(IDOK);
}

void CImportTypeEbayDlg::OnOK() {
    bool read = false;
    RunReported(kImportTypeEbayTitle, [&] {
        // Days out of range keep the window open with the framework's message.
        if (!UpdateData(TRUE))
            return;
        // Only fetch mode builds a record; in file mode m_sFile keeps the path that UpdateData has
        // just read.
        if (m_nMode == kModeFetch) {
            EbaySettingsRecord record;
            record.nSiteId = EbaySiteTable[m_nSitePosition].siteId;
            record.nSitePosition = m_nSitePosition;
            record.sExpiry = m_sExpiry;
            record.sToken = m_sToken;
            record.nDays = m_nDays;
            record.bLogTraffic = m_bLogTraffic;
            record.bSandbox = m_bSandbox;
            m_sFile = FormatEbaySettingsRecord(record);
            // Keeps the control equal to m_sFile, so that another read of the fields would not
            // lose the record.
            SetDlgItemText(IDC_IMPTYPE_FILE, m_sFile);
        }
        read = true;
    });
    if (read)
        FinishOK();
}
