/*
 * Asks for the path of a view file to import or export and remembers it in the registry between
 * uses. The constructor reads the last path, the data exchange shows it, and OnBrowse may replace
 * it. Only OnOK writes it back, so a cancelled dialog leaves the remembered path alone. The view
 * itself is neither read nor written here.
 */
#include "Main/Ui/orders/ViewImportExportDlg.h"

#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/RegistryKey.h"
#include "Main/Ui/orders/OrdersDialogTemplates.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/FileDialog.h"

namespace {
const ErrorTitle kViewFileTitle("Field Selection Dialog Error");
constexpr const char* kLastPathValue = "ImportExportViewFile";
} // namespace

CViewImportExportDlg::CViewImportExportDlg(bool import, CWnd* parent)
    : CResizableDialog(OrdersDialogTemplate(IDD_VIEW_FILE), parent), m_bImport(import) {
    CRegistryKey registry;
    m_strPath = registry.ReadString(RegKeyOrderProcessing, "", kLastPathValue, "");
    On(BN_CLICKED, IDC_VIEW_FILE_BROWSE, [this] { OnBrowse(); });
}

void CViewImportExportDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_VIEW_FILE_PATH, m_strPath);
}

BOOL CViewImportExportDlg::OnInitDialog() {
    CResizableDialog::OnInitDialog();
    RunReported(kViewFileTitle, [&] {
        InitLayout({{IDC_VIEW_FILE_PATH, ANCHOR_WIDEN},
                    {IDC_VIEW_FILE_BROWSE, ANCHOR_RIGHT},
                    {IDOK, ANCHOR_DOWN | ANCHOR_RIGHT},
                    {IDCANCEL, ANCHOR_DOWN | ANCHOR_RIGHT}});
        SetWindowText(m_bImport ? "Import View" : "Export View");
        SetDlgItemText(IDOK, m_bImport ? "&Import View" : "&Export View");
    });
    return TRUE;
}

void CViewImportExportDlg::OnBrowse() {
    RunReported(kViewFileTitle, [&] {
        // The typed path becomes the chooser's starting point; an empty one is passed as nullptr.
        UpdateData(TRUE);
        CFileDialog dialog(m_bImport ? TRUE : FALSE, "zvv",
                           m_strPath.IsEmpty() ? nullptr : static_cast<LPCTSTR>(m_strPath),
                           OFN_HIDEREADONLY | (m_bImport ? OFN_FILEMUSTEXIST : OFN_OVERWRITEPROMPT),
                           "ZVV Files (*.zvv)|*.zvv|All Files (*.*)|*.*|", this);
        if (dialog.DoModal() != IDOK)
            return;
        m_strPath = dialog.GetPathName();
        UpdateData(FALSE);
    });
}

void CViewImportExportDlg::OnOK() {
    // A failed exchange keeps the dialog open and the registry unchanged.
    if (!UpdateData(TRUE))
        return;
    CRegistryKey registry;
    registry.WriteString(RegKeyOrderProcessing, "", kLastPathValue, m_strPath);
    // The dialog is ended directly because the exchange has already run; the base OnOK would run
    // it again.
    EndDialog(IDOK);
}
