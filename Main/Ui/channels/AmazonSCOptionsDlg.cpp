/*
 * Edits the AmazonSC import settings kept under one settings number. The values live in m_settings
 * from construction on; UpdateData moves them to and from the window, and UpdateControls enables
 * fields from m_settings and m_bVatApplies. Only OK saves, after checking the custom number, so
 * leaving without it keeps the stored settings as they were.
 */
#include "Main/Ui/channels/AmazonSCOptionsDlg.h"

#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/ErrorReport.h"
#include "Main/Ui/channels/ChannelsDialogTemplates.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/WinApp.h"
#include "Platform/Win/MessageBox.h"

namespace {
const ErrorTitle kAmazonSCOptionsTitle("AmazonSC Options Error");
constexpr int kAmazonSCOptionsOrderType = 3;
} // namespace

// Until Upgraded() holds, the settings are read from number 0 whatever number was asked for, while
// OK saves under the requested one: asked for 4, it loads 0 and saves 4.
CAmazonSCOptionsDlg::CAmazonSCOptionsDlg(bool vatApplies, long settingsNumber, CWnd* parent)
    : CDialog(ChannelsDialogTemplate(IDD_AMAZONSC_OPTIONS), parent),
      m_settings(AmazonSCImportSettings::Load(AmazonSCImportSettings::Upgraded() ? settingsNumber : 0)),
      m_bVatApplies(vatApplies), m_nSettingsNumber(settingsNumber) {
    for (int box : {IDC_AMZOPT_SPLIT_VAT, IDC_AMZOPT_NO_SPLIT}) {
        On(BN_CLICKED, box, [this] {
            // UpdateControls looks at m_settings, not at the boxes, so the new tick has to be
            // copied in first.
            UpdateData(TRUE);
            UpdateControls();
        });
    }
}

void CAmazonSCOptionsDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_AMZOPT_CUSTOM_NUM, m_settings.customNum);
    DDX_Check(pDX, IDC_AMZOPT_ADD_SHIPPING, m_settings.addInShipping);
    DDX_Check(pDX, IDC_AMZOPT_ADDRESS_LINE3, m_settings.defaultAddressLine3);
    DDX_Check(pDX, IDC_AMZOPT_SPLIT_VAT, m_settings.splitVat);
    DDX_Text(pDX, IDC_AMZOPT_VAT_COUNTRIES, m_settings.splitCountryCodes);
    DDX_Check(pDX, IDC_AMZOPT_NO_SPLIT, m_settings.noSplitVat);
    DDX_Text(pDX, IDC_AMZOPT_NO_SPLIT_LOCATIONS, m_settings.noSplitLocations);
}

BOOL CAmazonSCOptionsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    RunReported(kAmazonSCOptionsTitle, [&] {
        SetErrorStep(-1);
        CString caption;
        caption.Format("%s Options", GetOrderTypeName(kAmazonSCOptionsOrderType).GetString());
        SetWindowText(caption);
        UpdateData(FALSE);
        UpdateControls();
    });
    return TRUE;
}

void CAmazonSCOptionsDlg::UpdateControls() {
    RunReported(kAmazonSCOptionsTitle, [&] {
        SetErrorStep(-2);
        auto enable = [&](int id, bool on) {
            if (CWnd* control = GetDlgItem(id))
                control->EnableWindow(on);
        };
        // Each text field needs both VAT to apply and its own tick. Without VAT all four controls
        // are disabled, yet their values are still exchanged and saved unchanged.
        enable(IDC_AMZOPT_SPLIT_VAT, m_bVatApplies);
        enable(IDC_AMZOPT_NO_SPLIT, m_bVatApplies);
        enable(IDC_AMZOPT_VAT_COUNTRIES, m_bVatApplies && m_settings.splitVat);
        enable(IDC_AMZOPT_NO_SPLIT_LOCATIONS, m_bVatApplies && m_settings.noSplitVat);
    });
}

void CAmazonSCOptionsDlg::OnOK() {
    RunReported(kAmazonSCOptionsTitle, [&] {
        SetErrorStep(-3);
        if (!UpdateData(TRUE))
            return;
        // 1 and 50 pass, 0 and 51 are refused with the window left open and nothing saved. The
        // check sits here and not in DoDataExchange, so ticking a VAT box while the number is out
        // of range brings up no range message.
        if (m_settings.customNum < 1 || m_settings.customNum > 50) {
            MessageBoxA(GetSafeHwnd(), "The Gift Message custom value must be between 1 and 50 (inclusive)",
                        AfxGetAppName(), MB_OK);
            return;
        }
        m_settings.Save(m_nSettingsNumber);
        EndDialog(IDOK);
    });
}
