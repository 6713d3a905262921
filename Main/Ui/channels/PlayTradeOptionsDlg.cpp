#include "Main/Ui/channels/PlayTradeOptionsDlg.h"

#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/ErrorReport.h"
#include "Main/Ui/channels/ChannelsDialogTemplates.h"
#include "Platform/Ui/DataExchange.h"

namespace {
const ErrorTitle kTitle("PlayTrade Options Error");
constexpr int kPlayTradeOrderType = 4;
} // namespace

CPlayTradeOptionsDlg::CPlayTradeOptionsDlg(bool vatApplies, long settingsNumber, CWnd* parent)
    : CDialog(ChannelsDialogTemplate(IDD_PLAYTRADE_OPTIONS), parent),
      m_settings(PlayTradeSettings::Load(ChannelSettingsNumber(PlayTradeSettings::kChannel, settingsNumber))),
      m_bVatApplies(vatApplies), m_nSettingsNumber(settingsNumber) {
    for (int box : {IDC_PTOPT_SPLIT_VAT, IDC_PTOPT_DONT_SPLIT}) {
        On(BN_CLICKED, box, [this] {
            UpdateData(TRUE);
            UpdateControls();
        });
    }
}

void CPlayTradeOptionsDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Check(pDX, IDC_PTOPT_CONVERT_GBP, m_settings.convertToGbp);
    DDX_Check(pDX, IDC_PTOPT_SPLIT_VAT, m_settings.vatSplit.split);
    DDX_Text(pDX, IDC_PTOPT_VAT_COUNTRIES, m_settings.vatSplit.countries);
    DDX_Check(pDX, IDC_PTOPT_DONT_SPLIT, m_settings.vatSplit.dontSplit);
    DDX_Text(pDX, IDC_PTOPT_DONT_SPLIT_LOCATIONS, m_settings.vatSplit.locations);
}

BOOL CPlayTradeOptionsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    RunReported(kTitle, [&] {
        SetErrorStep(-1);
        CString caption;
        caption.Format("%s Options", GetOrderTypeName(kPlayTradeOrderType).GetString());
        SetWindowText(caption);
        UpdateData(FALSE);
        UpdateControls();
    });
    return TRUE;
}

void CPlayTradeOptionsDlg::UpdateControls() {
    RunReported(kTitle, [&] {
        SetErrorStep(-2);
        auto enable = [&](int id, bool on) {
            if (CWnd* control = GetDlgItem(id))
                control->EnableWindow(on);
        };
        enable(IDC_PTOPT_SPLIT_VAT, m_bVatApplies);
        enable(IDC_PTOPT_DONT_SPLIT, m_bVatApplies);
        enable(IDC_PTOPT_VAT_COUNTRIES, m_bVatApplies && m_settings.vatSplit.split);
        enable(IDC_PTOPT_DONT_SPLIT_LOCATIONS, m_bVatApplies && m_settings.vatSplit.dontSplit);
    });
}

// The lists are free text: nothing is checked.
void CPlayTradeOptionsDlg::OnOK() {
    RunReported(kTitle, [&] {
        SetErrorStep(-3);
        if (!UpdateData(TRUE))
            return;
        m_settings.Save(m_nSettingsNumber);
        EndDialog(IDOK);
    });
}
