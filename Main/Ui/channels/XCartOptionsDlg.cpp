/*
 * Edits the X-Cart import settings in m_settings, which the constructor loads and OnOK checks and
 * saves. The mapping and gift tick boxes decide which text boxes are enabled. UpdateControls looks
 * at m_settings and not at the window, so the two must be brought into step with UpdateData before
 * it is called.
 */
#include "Main/Ui/channels/XCartOptionsDlg.h"

#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/ErrorReport.h"
#include "Main/Ui/channels/ChannelsDialogTemplates.h"
#include "Main/channels/VatSplitSettings.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/WinApp.h"
#include "Platform/Win/MessageBox.h"

namespace {
const ErrorTitle kXCartOptionsTitle("XCart Import Options Error");
constexpr int kXCartOrderType = 13;
} // namespace

CXCartOptionsDlg::CXCartOptionsDlg(long settingsNumber, CWnd* parent)
    : CDialog(ChannelsDialogTemplate(IDD_XCART_OPTIONS), parent),
      m_settings(XCartSettings::Load(ChannelSettingsNumber(XCartSettings::kChannel, settingsNumber))),
      m_nSettingsNumber(settingsNumber) {
    for (int box : {IDC_XCOPT_USE_MAPPING, IDC_XCOPT_USE_GIFTS}) {
        // The exchange comes first: it brings the new tick into m_settings, and without it
        // UpdateControls would act on the state before the click.
        On(BN_CLICKED, box, [this] {
            UpdateData(TRUE);
            UpdateControls();
        });
    }
}

void CXCartOptionsDlg::DoDataExchange(CDataExchange* pDX) {
    // Entry i belongs to the first id plus i, so both groups of control ids must run without gaps:
    // pattern 3 is IDC_XCOPT_FILENAME0 + 3.
    for (int i = 0; i < XCartSettings::kMappings; ++i) {
        DDX_Text(pDX, IDC_XCOPT_FILENAME0 + i, m_settings.fileNames[i]);
        DDX_Text(pDX, IDC_XCOPT_PREFIX0 + i, m_settings.prefixes[i]);
    }
    DDX_Check(pDX, IDC_XCOPT_USE_MAPPING, m_settings.useMapping);
    DDX_Check(pDX, IDC_XCOPT_NOTES_AS_SHIPPING, m_settings.notesAsShipping);
    DDX_Check(pDX, IDC_XCOPT_USE_GIFTS, m_settings.useGifts);
    DDX_Text(pDX, IDC_XCOPT_GIFTS_CUSTOM, m_settings.firstGiftColumn);
}

BOOL CXCartOptionsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    RunReported(kXCartOptionsTitle, [&] {
        SetErrorStep(-1);
        CString caption;
        caption.Format("%s Options", GetOrderTypeName(kXCartOrderType).GetString());
        SetWindowText(caption);
        UpdateData(FALSE);
        UpdateControls();
    });
    return TRUE;
}

void CXCartOptionsDlg::UpdateControls() {
    RunReported(kXCartOptionsTitle, [&] {
        SetErrorStep(-2);
        auto enable = [&](int id, bool on) {
            if (CWnd* control = GetDlgItem(id))
                control->EnableWindow(on);
        };
        for (int i = 0; i < XCartSettings::kMappings; ++i) {
            enable(IDC_XCOPT_FILENAME0 + i, m_settings.useMapping);
            enable(IDC_XCOPT_PREFIX0 + i, m_settings.useMapping);
        }
        enable(IDC_XCOPT_GIFTS_CUSTOM, m_settings.useGifts);
    });
}

void CXCartOptionsDlg::OnOK() {
    RunReported(kXCartOptionsTitle, [&] {
        SetErrorStep(-3);
        if (!UpdateData(TRUE))
            return;
        // The range is checked whether or not gifts are ticked. The refusal text spells out the
        // limit as 40, so it has to change together with kLastFirstGiftColumn.
        if (m_settings.firstGiftColumn < 1 ||
            m_settings.firstGiftColumn > XCartSettings::kLastFirstGiftColumn) {
            MessageBoxA(GetSafeHwnd(), kGiftColumnRefused, AfxGetAppName(), MB_OK);
            return;
        }
        // Saves under the number given to the constructor, while loading passes that number
        // through ChannelSettingsNumber first.
        m_settings.Save(m_nSettingsNumber);
        EndDialog(IDOK);
    });
}
