/*
 * Edits an import type that either fetches orders from Amazon or reads a report file, and keeps
 * the fetch settings packed as one record string in the base window's m_sFile. The constructor
 * unpacks such a string into members, the controls edit those members, and OnOK packs them again
 * before the base class's FinishOK closes the window. m_nMode decides which set of controls is
 * visible and whether a record is written; in file mode m_sFile stays the plain file name.
 */
#include "Main/Ui/import/ImportTypeAmazonSCDlg.h"

#include "Common/Helpers/FileHelpers.h"
#include "Common/Settings/ErrorReport.h"
#include "Main/import/AmazonSCSettingsRecord.h"
#include "Platform/Ui/DataExchange.h"

#include <algorithm>

namespace {

const ErrorTitle kImportTypeAmazonSCTitle("Import Type Amazon SC Dialog Error");

constexpr long kMinDays = 1;
constexpr long kMaxDays = 90;

const int kRetrieveControls[] = {
    IDC_AMAZONSC_SELLER_LABEL, IDC_AMAZONSC_SELLER, IDC_AMAZONSC_SITE_LABEL,     IDC_AMAZONSC_SITE,
    IDC_AMAZONSC_KEY_LABEL,    IDC_AMAZONSC_KEY,    IDC_AMAZONSC_SECRET_LABEL,   IDC_AMAZONSC_SECRET,
    IDC_AMAZONSC_DAYS_LABEL,   IDC_AMAZONSC_DAYS,   IDC_AMAZONSC_IMPORT_AT_ONCE, IDC_AMAZONSC_SIGNUP_LINK};
const int kAmazonSCFileControls[] = {IDC_IMPTYPE_FILE_LABEL, IDC_IMPTYPE_FILE, IDC_IMPTYPE_BROWSE,
                                     IDC_IMPTYPE_PROMPT};

} // namespace

CImportTypeAmazonSCDlg::CImportTypeAmazonSCDlg(const CString& orderTypeName, const CString& file,
                                               bool promptForFile, const CString& name, CWnd* parent)
    : CImportTypeDlg(orderTypeName, file, promptForFile, name, IDD_IMPORT_TYPE_AMAZON_SC, parent) {
    RunReported(kImportTypeAmazonSCTitle, [&] {
        // The base constructor has already copied the argument into m_sFile. Only a recognised
        // record switches to retrieve mode; a plain file name keeps kModeFile and the empty
        // defaults.
        if (IsAmazonSCSettingsRecord(m_sFile)) {
            const AmazonSCSettingsRecord record = ParseAmazonSCSettingsRecord(m_sFile);
            m_nMode = kModeRetrieve;
            m_sSellerId = record.sSellerId;
            m_sMarketplaceSite = record.sMarketplaceSite;
            m_sAccessKeyId = record.sAccessKeyId;
            m_sSecretKey = record.sSecretKey;
            m_nDaysBack = record.nDaysBack;
            m_bImportAtOnce = record.bImportAtOnce;
            // The record is no file name to show.
            m_sFile.Empty();
        }
        // The field's limit check would refuse an out-of-range number on OK, even one the user
        // never touched. With no record the 0 becomes 1, and a stored 120 becomes 90.
        m_nDaysBack = std::clamp(m_nDaysBack, kMinDays, kMaxDays);
    });
    // Must be set before the window opens: the base OnInitDialog tests it and then leaves the
    // layout to this class.
    m_bOwnLayout = true;
    On(BN_CLICKED, IDC_AMAZONSC_MODE_RETRIEVE, [this] { OnModeChange(); });
    On(BN_CLICKED, IDC_AMAZONSC_MODE_FILE, [this] { OnModeChange(); });
}

void CImportTypeAmazonSCDlg::DoDataExchange(CDataExchange* pDX) {
    CImportTypeDlg::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_AMAZONSC_SITE, m_sites);
    // kModeRetrieve is 0 and kModeFile is 1, so the retrieve button has to come first in the
    // group.
    DDX_Radio(pDX, IDC_AMAZONSC_MODE_RETRIEVE, m_nMode);
    DDX_Text(pDX, IDC_AMAZONSC_SELLER, m_sSellerId);
    DDX_Text(pDX, IDC_AMAZONSC_KEY, m_sAccessKeyId);
    DDX_Text(pDX, IDC_AMAZONSC_SECRET, m_sSecretKey);
    DDX_Check(pDX, IDC_AMAZONSC_IMPORT_AT_ONCE, m_bImportAtOnce);
    // The list is filled when the window opens; only its choice is read back.
    if (pDX->m_bSaveAndValidate)
        DDX_CBStringExact(pDX, IDC_AMAZONSC_SITE, m_sMarketplaceSite);
    DDX_Text(pDX, IDC_AMAZONSC_DAYS, m_nDaysBack);
    DDV_MinMaxLong(pDX, m_nDaysBack, kMinDays, kMaxDays);
}

BOOL CImportTypeAmazonSCDlg::OnInitDialog() {
    CImportTypeDlg::OnInitDialog();
    RunReported(kImportTypeAmazonSCTitle, [&] {
        m_sites.ResetContent();
        for (const char* site : AmazonMarketplaceSites)
            m_sites.AddString(site);
        const int row = FindAmazonMarketplaceSite(m_sMarketplaceSite);
        // A negative row, for a site that was not found, selects the first entry so that the list
        // never opens without a choice.
        m_sites.SetCurSel(row < 0 ? 0 : row);
        m_signupLink.SubclassDlgItem(IDC_AMAZONSC_SIGNUP_LINK, this);
        m_signupLink.SetURL(ToSystemPath(GetProgramPath("Help\\FennickAmazonMWSSignup.html")));
        ShowModeControls();
        InitLayout({{IDC_IMPTYPE_HELP, ANCHOR_WIDEN | ANCHOR_TALLER},
                    {IDOK, ANCHOR_DOWN | ANCHOR_RIGHT},
                    {IDCANCEL, ANCHOR_DOWN | ANCHOR_RIGHT}});
    });
    return TRUE;
}

// Controls in neither list, such as the name field, stay visible in both modes.
void CImportTypeAmazonSCDlg::ShowModeControls() {
    const bool retrieve = m_nMode == kModeRetrieve;
    for (int id : kRetrieveControls)
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(retrieve ? SW_SHOW : SW_HIDE);
    for (int id : kAmazonSCFileControls)
        if (CWnd* control = GetDlgItem(id))
            control->ShowWindow(retrieve ? SW_HIDE : SW_SHOW);
}

void CImportTypeAmazonSCDlg::OnModeChange() {
    RunReported(kImportTypeAmazonSCTitle, [&] {
        // The exchange reads m_nMode before it checks the days, so a number out of range there
        // does not hold up the switch of controls.
        UpdateData(TRUE);
        ShowModeControls();
    });
}

void CImportTypeAmazonSCDlg::OnOK() {
    // Set to true as the last step of the block below. Whatever ends that block early leaves it
    // false, and the window stays open.
    bool read = false;
    RunReported(kImportTypeAmazonSCTitle, [&] {
        // A number of days out of range keeps the window open with the framework's message.
        if (!UpdateData(TRUE))
            return;
        if (m_nMode == kModeRetrieve) {
            AmazonSCSettingsRecord record;
            record.sSellerId = m_sSellerId;
            record.sMarketplaceSite = m_sMarketplaceSite;
            record.sAccessKeyId = m_sAccessKeyId;
            record.sSecretKey = m_sSecretKey;
            record.nDaysBack = m_nDaysBack;
            record.bImportAtOnce = m_bImportAtOnce;
            m_sFile = FormatAmazonSCSettingsRecord(record);
            // The control gets the same text, because another UpdateData(TRUE) would otherwise
            // replace the record in m_sFile by what the control held.
            SetDlgItemText(IDC_IMPTYPE_FILE, m_sFile);
        }
        read = true;
    });
    if (read)
        FinishOK();
}
