/*
 * Edits the VAT split of one Interspire type in a modal window. The work on the four controls is
 * left to kInterspireVatSplit, which DoDataExchange uses to move values and UpdateControls uses to
 * enable fields, with m_settings.vatSplit as the state between them. OnOK reads the controls once
 * more and saves.
 */
#include "Main/Ui/channels/InterspireImportOptionsDlg.h"

#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/ErrorReport.h"
#include "Main/Ui/channels/ChannelsDialogTemplates.h"
#include "Main/Ui/channels/VatSplitControls.h"
#include "Platform/Ui/DataExchange.h"

namespace {
const ErrorTitle kInterspireImportOptionsTitle("Interspire Options Error");
constexpr int kInterspireOrderType = 11;
// The initializer is positional, so the ids must keep the order of the struct's fields: a swapped
// pair would still compile and would tie a box to the wrong list.
constexpr VatSplitControls kInterspireVatSplit{IDC_ISOPT_SPLIT_VAT, IDC_ISOPT_VAT_COUNTRIES,
                                               IDC_ISOPT_DONT_SPLIT, IDC_ISOPT_DONT_SPLIT_LOCATIONS};
} // namespace

// ChannelSettingsNumber chooses which stored set to load, but m_nSettingsNumber keeps the type's
// own number, and OnOK saves under that one.
CInterspireImportOptionsDlg::CInterspireImportOptionsDlg(bool vatApplies, long settingsNumber, CWnd* parent)
    : CDialog(ChannelsDialogTemplate(IDD_INTERSPIRE_OPTIONS), parent),
      m_settings(
          InterspireSettings::Load(ChannelSettingsNumber(InterspireSettings::kChannel, settingsNumber))),
      m_bVatApplies(vatApplies), m_nSettingsNumber(settingsNumber) {
    for (int box : {kInterspireVatSplit.split, kInterspireVatSplit.dontSplit}) {
        // The tick has to reach m_settings before UpdateControls reads it there, hence the
        // exchange first.
        On(BN_CLICKED, box, [this] {
            UpdateData(TRUE);
            UpdateControls();
        });
    }
}

void CInterspireImportOptionsDlg::DoDataExchange(CDataExchange* pDX) {
    kInterspireVatSplit.Exchange(pDX, m_settings.vatSplit);
}

BOOL CInterspireImportOptionsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    RunReported(kInterspireImportOptionsTitle, [&] {
        SetErrorStep(-1);
        CString caption;
        caption.Format("%s Options", GetOrderTypeName(kInterspireOrderType).GetString());
        SetWindowText(caption);
        UpdateData(FALSE);
        UpdateControls();
    });
    return TRUE;
}

void CInterspireImportOptionsDlg::UpdateControls() {
    RunReported(kInterspireImportOptionsTitle, [&] {
        SetErrorStep(-2);
        kInterspireVatSplit.Enable(*this, m_bVatApplies, m_settings.vatSplit);
    });
}

// The four values are saved as they are: nothing is checked.
void CInterspireImportOptionsDlg::OnOK() {
    RunReported(kInterspireImportOptionsTitle, [&] {
        SetErrorStep(-3);
        // When the exchange fails, nothing is saved and the window stays open.
        if (!UpdateData(TRUE))
            return;
        m_settings.Save(m_nSettingsNumber);
        EndDialog(IDOK);
    });
}
