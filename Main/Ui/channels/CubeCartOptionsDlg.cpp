/*
 * Edits the options of one CubeCart type in a modal window. The constructor loads m_options,
 * DoDataExchange moves the values between it and the controls, and OnOK saves it. UpdateControls
 * decides from m_options, not from the controls, which fields are enabled, so an UpdateData call
 * has to come before it.
 */
#include "Main/Ui/channels/CubeCartOptionsDlg.h"

#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/ErrorReport.h"
#include "Main/Ui/channels/ChannelsDialogTemplates.h"
#include "Main/import/ImportRequest.h"
#include "Platform/Ui/DataExchange.h"

namespace {
const ErrorTitle kCubeCartOptionsTitle("CubeCart Options Error");
} // namespace

CCubeCartOptionsDlg::CCubeCartOptionsDlg(bool vatApplies, long settingsNumber,
                                         std::vector<NativeChannelType> sharers, CWnd* parent)
    : CDialog(ChannelsDialogTemplate(IDD_CUBECART_OPTIONS), parent), m_options(settingsNumber),
      m_bVatApplies(vatApplies), m_sharers(std::move(sharers)) {
    m_options.Load();
    // These two boxes decide whether a list can be edited. UpdateData(TRUE) brings the new tick
    // into m_options first; without it UpdateControls would act on the state before the click.
    for (int box : {IDC_CUBEOPT_SPLIT_VAT, IDC_CUBEOPT_DONT_SPLIT}) {
        On(BN_CLICKED, box, [this] {
            UpdateData(TRUE);
            UpdateControls();
        });
    }
}

void CCubeCartOptionsDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Check(pDX, IDC_CUBEOPT_SPLIT_VAT, m_options.m_bSplitVat);
    DDX_Text(pDX, IDC_CUBEOPT_VAT_COUNTRIES, m_options.m_sVatCountryCodes);
    DDX_Check(pDX, IDC_CUBEOPT_DONT_SPLIT, m_options.m_bDontSplitVat);
    DDX_Text(pDX, IDC_CUBEOPT_DONT_SPLIT_LOCATIONS, m_options.m_sDontSplitVatLocations);
    DDX_Check(pDX, IDC_CUBEOPT_QTY_ADJUST, m_options.m_bQtyAdjust);
}

BOOL CCubeCartOptionsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    RunReported(kCubeCartOptionsTitle, [&] {
        SetErrorStep(-1);
        CString caption;
        caption.Format("%s Options", GetOrderTypeName(kTypeCubeCart).GetString());
        SetWindowText(caption);
        UpdateData(FALSE);
        UpdateControls();
    });
    return TRUE;
}

// A list needs both the VAT flag and its own tick: with m_bVatApplies false the four VAT controls
// are disabled whatever is ticked. Disabling does not clear a field, and DoDataExchange still
// reads it, so a list's text survives switching its box off and on.
void CCubeCartOptionsDlg::UpdateControls() {
    RunReported(kCubeCartOptionsTitle, [&] {
        SetErrorStep(-2);
        auto enable = [&](int id, bool on) {
            if (CWnd* control = GetDlgItem(id))
                control->EnableWindow(on);
        };
        enable(IDC_CUBEOPT_SPLIT_VAT, m_bVatApplies);
        enable(IDC_CUBEOPT_DONT_SPLIT, m_bVatApplies);
        enable(IDC_CUBEOPT_VAT_COUNTRIES, m_bVatApplies && m_options.m_bSplitVat);
        enable(IDC_CUBEOPT_DONT_SPLIT_LOCATIONS, m_bVatApplies && m_options.m_bDontSplitVat);
    });
}

void CCubeCartOptionsDlg::OnOK() {
    RunReported(kCubeCartOptionsTitle, [&] {
        SetErrorStep(-3);
        if (!UpdateData(TRUE))
            return;
        // A failed save was reported; the window stays open with what was typed.
        if (m_options.Save(m_sharers))
            EndDialog(IDOK);
    });
}
