/*
 * Edits the options of one PlayTrade type in a modal window. The conversion box is exchanged
 * directly, while the four VAT split controls go through kPlayTradeVatSplit, which also enables
 * and disables them. Values pass from storage to m_settings in the constructor, to the controls in
 * OnInitDialog, and back through both in OnOK.
 */
#include "Main/Ui/channels/PlayTradeOptionsDlg.h"

#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/ErrorReport.h"
#include "Main/Ui/channels/ChannelsDialogTemplates.h"
#include "Main/Ui/channels/VatSplitControls.h"
#include "Platform/Ui/DataExchange.h"

namespace {
const ErrorTitle kPlayTradeOptionsTitle("PlayTrade Options Error");
constexpr int kPlayTradeOrderType = 4;
// The ids are matched to the struct's fields by position, and the constructor, DoDataExchange and
// UpdateControls all rely on that match.
constexpr VatSplitControls kPlayTradeVatSplit{IDC_PTOPT_SPLIT_VAT, IDC_PTOPT_VAT_COUNTRIES,
                                              IDC_PTOPT_DONT_SPLIT, IDC_PTOPT_DONT_SPLIT_LOCATIONS};
} // namespace

CPlayTradeOptionsDlg::CPlayTradeOptionsDlg(bool vatApplies, long settingsNumber, CWnd* parent)
    : CDialog(ChannelsDialogTemplate(IDD_PLAYTRADE_OPTIONS), parent),
      m_settings(PlayTradeSettings::Load(ChannelSettingsNumber(PlayTradeSettings::kChannel, settingsNumber))),
      m_bVatApplies(vatApplies), m_nSettingsNumber(settingsNumber) {
    // The conversion box has no handler because no other field depends on it; its tick is picked
    // up by the next exchange, at OK at the latest.
    for (int box : {kPlayTradeVatSplit.split, kPlayTradeVatSplit.dontSplit}) {
        On(BN_CLICKED, box, [this] {
            UpdateData(TRUE);
            UpdateControls();
        });
    }
}

void CPlayTradeOptionsDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Check(pDX, IDC_PTOPT_CONVERT_GBP, m_settings.convertToGbp);
    kPlayTradeVatSplit.Exchange(pDX, m_settings.vatSplit);
}

BOOL CPlayTradeOptionsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    RunReported(kPlayTradeOptionsTitle, [&] {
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
    RunReported(kPlayTradeOptionsTitle, [&] {
        SetErrorStep(-2);
        // Works from m_settings.vatSplit, so callers run UpdateData first: FALSE when the window
        // opens, TRUE after a click.
        kPlayTradeVatSplit.Enable(*this, m_bVatApplies, m_settings.vatSplit);
    });
}

// The lists are free text: nothing is checked.
void CPlayTradeOptionsDlg::OnOK() {
    RunReported(kPlayTradeOptionsTitle, [&] {
        SetErrorStep(-3);
        if (!UpdateData(TRUE))
            return;
        // Saved under the type's own number, even if the constructor loaded another set.
        m_settings.Save(m_nSettingsNumber);
        EndDialog(IDOK);
    });
}
