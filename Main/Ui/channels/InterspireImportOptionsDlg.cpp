#include "Main/Ui/channels/InterspireImportOptionsDlg.h"

#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/ErrorReport.h"
#include "Main/Ui/channels/ChannelsDialogTemplates.h"
#include "Platform/Ui/DataExchange.h"

namespace {
const ErrorTitle kTitle("Interspire Options Error");
constexpr int kInterspireOrderType = 11;
} // namespace

CInterspireImportOptionsDlg::CInterspireImportOptionsDlg(bool vatApplies, long settingsNumber, CWnd* parent)
    : CDialog(ChannelsDialogTemplate(IDD_INTERSPIRE_OPTIONS), parent),
      m_settings(
          InterspireSettings::Load(ChannelSettingsNumber(InterspireSettings::kChannel, settingsNumber))),
      m_bVatApplies(vatApplies), m_nSettingsNumber(settingsNumber) {
    for (int box : {IDC_ISOPT_SPLIT_VAT, IDC_ISOPT_DONT_SPLIT}) {
        On(BN_CLICKED, box, [this] {
            UpdateData(TRUE);
            UpdateControls();
        });
    }
}

void CInterspireImportOptionsDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Check(pDX, IDC_ISOPT_SPLIT_VAT, m_settings.vatSplit.split);
    DDX_Text(pDX, IDC_ISOPT_VAT_COUNTRIES, m_settings.vatSplit.countries);
    DDX_Check(pDX, IDC_ISOPT_DONT_SPLIT, m_settings.vatSplit.dontSplit);
    DDX_Text(pDX, IDC_ISOPT_DONT_SPLIT_LOCATIONS, m_settings.vatSplit.locations);
}

BOOL CInterspireImportOptionsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    RunReported(kTitle, [&] {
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
    RunReported(kTitle, [&] {
        SetErrorStep(-2);
        auto enable = [&](int id, bool on) {
            if (CWnd* control = GetDlgItem(id))
                control->EnableWindow(on);
        };
        enable(IDC_ISOPT_SPLIT_VAT, m_bVatApplies);
        enable(IDC_ISOPT_DONT_SPLIT, m_bVatApplies);
        enable(IDC_ISOPT_VAT_COUNTRIES, m_bVatApplies && m_settings.vatSplit.split);
        enable(IDC_ISOPT_DONT_SPLIT_LOCATIONS, m_bVatApplies && m_settings.vatSplit.dontSplit);
    });
}

// The four values are saved as they are: nothing is checked.
void CInterspireImportOptionsDlg::OnOK() {
    RunReported(kTitle, [&] {
        SetErrorStep(-3);
        if (!UpdateData(TRUE))
            return;
        m_settings.Save(m_nSettingsNumber);
        EndDialog(IDOK);
    });
}
