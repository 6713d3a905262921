/*
 * Prompts for a settings file path in a resizable dialog, typed or picked with a file chooser. The
 * data exchange carries the path between the text box and m_strSettingsFile, and m_bSaveMode picks
 * the captions and the kind of chooser. The chosen file is neither opened nor written here; the
 * path is only handed back.
 */
#include "Main/Ui/orders/SettingsFileDlg.h"

#include "Common/Settings/ErrorReport.h"
#include "Main/Ui/orders/OrdersDialogTemplates.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/FileDialog.h"

namespace {
const char kSettingsError[] = "Settings Error";
}

CSettingsFileDlg::CSettingsFileDlg(bool saveMode, CWnd* parent)
    : CResizableDialog(OrdersDialogTemplate(IDD_SETTINGS_FILE), parent), m_bSaveMode(saveMode) {
    On(BN_CLICKED, IDC_SETTINGS_FILE_BROWSE, [this] { OnBrowse(); });
}

void CSettingsFileDlg::DoDataExchange(CDataExchange* pDX) {
    RunReported(ErrorTitle(kSettingsError), [&] {
        CResizableDialog::DoDataExchange(pDX);
        DDX_Text(pDX, IDC_SETTINGS_FILE, m_strSettingsFile);
    });
}

BOOL CSettingsFileDlg::OnInitDialog() {
    RunReported(ErrorTitle(kSettingsError), [&] {
        CResizableDialog::OnInitDialog();
        InitLayout({{IDC_SETTINGS_FILE, ANCHOR_WIDEN},
                    {IDC_SETTINGS_FILE_BROWSE, ANCHOR_STAY | ANCHOR_RIGHT},
                    {IDOK, ANCHOR_DOWN | ANCHOR_RIGHT},
                    {IDCANCEL, ANCHOR_DOWN | ANCHOR_RIGHT}});
        // The dialog template serves both modes, so the captions are set at run time from the
        // mode.
        SetDlgItemText(IDOK, m_bSaveMode ? "Export" : "Import");
        SetWindowText(m_bSaveMode ? "Save Settings" : "Restore Settings");
    });
    return TRUE;
}

void CSettingsFileDlg::OnBrowse() {
    RunReported(ErrorTitle(kSettingsError), [&] {
        // Text typed so far is brought into the member first, so the chooser starts from what the
        // box shows.
        UpdateData(TRUE);
        CFileDialog dialog(m_bSaveMode ? FALSE : TRUE, "*.zvs, *.*",
                           m_strSettingsFile.IsEmpty() ? nullptr : static_cast<LPCTSTR>(m_strSettingsFile),
                           // A file to save to need not exist yet.
                           OFN_HIDEREADONLY | (m_bSaveMode ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST),
                           "ZVS Files (*.zvs)|*.zvs|All Files (*.*)|*.*|", this);
        // Cancelling the chooser leaves the typed path in both the box and the member.
        if (dialog.DoModal() != IDOK)
            return;
        m_strSettingsFile = dialog.GetPathName();
        UpdateData(FALSE);
    });
}
