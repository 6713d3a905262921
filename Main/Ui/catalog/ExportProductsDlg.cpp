/*
 * Asks for an export type and a file name, and keeps both in members that the data exchange fills.
 * Because the type is exchanged as the index of the selected row, the order of the names in the
 * box is the numbering of the types. Browse uses the current type to choose a default extension,
 * and OK refuses an empty file name.
 */
#include "Main/Ui/catalog/ExportProductsDlg.h"

#include "Common/Settings/ErrorReport.h"
#include "Main/Ui/catalog/CatalogDialogTemplates.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/FileDialog.h"
#include "Platform/Win/MessageBox.h"

#include <iterator>

namespace {
const ErrorTitle kExportProductsTitle("Export Products Dialog Error");
// By export type.
const char* const kExportTypeNames[] = {"Standard product file (comma-separated)",
                                        "Marketplace File Exchange revise file (comma-separated)",
                                        "SKU, price and quantity (tab-separated)"};
} // namespace

CExportProductsDlg::CExportProductsDlg(int exportType, const CString& file, CWnd* parent)
    : CResizableDialog(CatalogDialogTemplate(IDD_EXPORT_PRODUCTS), parent, true), m_nExportType(exportType),
      m_sFile(file) {
    On(BN_CLICKED, IDC_EXPPROD_BROWSE, [this] { OnBrowseFile(); });
}

void CExportProductsDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_EXPPROD_TYPE, m_types);
    // On saving, the selected row becomes m_nExportType, so both handlers see the current type
    // after UpdateData(TRUE).
    DDX_CBIndex(pDX, IDC_EXPPROD_TYPE, m_nExportType);
    DDX_Text(pDX, IDC_EXPPROD_FILE, m_sFile);
}

BOOL CExportProductsDlg::OnInitDialog() {
    // A type outside the list falls back to the first: with three names, 3 or -1 becomes 0. This
    // comes before anything uses the type as a row index.
    if (m_nExportType < 0 || m_nExportType >= static_cast<int>(std::size(kExportTypeNames)))
        m_nExportType = 0;
    CResizableDialog::OnInitDialog();
    for (const char* name : kExportTypeNames)
        m_types.AddString(name);
    // The selection is set again here because a row can only be selected once the names are in the
    // box.
    m_types.SetCurSel(m_nExportType);
    InitLayout({{IDC_EXPPROD_FILE, ANCHOR_WIDEN},
                {IDC_EXPPROD_TYPE, ANCHOR_WIDEN},
                {IDC_EXPPROD_BROWSE, ANCHOR_RIGHT},
                {IDOK, ANCHOR_RIGHT | ANCHOR_DOWN},
                {IDCANCEL, ANCHOR_RIGHT | ANCHOR_DOWN}});
    return TRUE;
}

void CExportProductsDlg::OnBrowseFile() {
    RunReported(kExportProductsTitle, [&] {
        SetErrorStep(-2);
        UpdateData(TRUE);
        // UpdateData above has refreshed the type, so a change made just before Browse counts:
        // type 2 offers "txt", types 0 and 1 "csv".
        CFileDialog dialog(FALSE, m_nExportType == 2 ? "txt" : "csv",
                           m_sFile.IsEmpty() ? nullptr : static_cast<const char*>(m_sFile), OFN_HIDEREADONLY,
                           "Text files (*.csv;*.txt)|*.csv;*.txt|All files (*.*)|*.*||", this);
        if (dialog.DoModal() != IDOK)
            return;
        m_sFile = dialog.GetPathName();
        UpdateData(FALSE);
    });
}

void CExportProductsDlg::OnOK() {
    RunReported(kExportProductsTitle, [&] {
        SetErrorStep(-3);
        if (!UpdateData(TRUE))
            return;
        if (m_sFile.IsEmpty()) {
            MessageBoxA(GetSafeHwnd(), "You must enter a filename to export products to", "Export Products",
                        MB_OK | MB_ICONEXCLAMATION);
            // Leaves only the lambda; EndDialog is skipped and the window stays open for another
            // try.
            return;
        }
        EndDialog(IDOK);
    });
}
