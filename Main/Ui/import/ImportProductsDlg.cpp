/*
 * Asks for a product file, an import mode and a save flag, then hands the confirmed values to an
 * import. The dialog works on its own copies; RunProductImportWindow writes them back to the
 * caller's references only after OK and then calls the action it was given. RunProductImport
 * supplies an action that imports into the database, and InstallProductImportWindow registers that
 * whole path as the product import runner.
 */
#include "Main/Ui/import/ImportProductsDlg.h"

#include "Main/import/ProductImport.h"

#include "Main/Ui/catalog/ProductManagerDlg.h"

#include "Common/Helpers/FileHelpers.h"
#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Ui/PromptForFilenameDlg.h"
#include "Main/Ui/import/ImportDialogTemplates.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/FileDialog.h"
#include "Platform/Ui/WinApp.h"
#include "Platform/Win/MessageBox.h"

namespace {
const ErrorTitle kImportProductsTitle("Import Products Dialog Error");
constexpr int kOrderTypeRows = 15;
} // namespace

CImportProductsDlg::CImportProductsDlg(int orderTypeIndex, const CString& file, int importMode, bool saveFlag,
                                       CWnd* parent)
    : CResizableDialog(ImportDialogTemplate(IDD_IMPORT_PRODUCTS), parent), m_nOrderTypeIndex(orderTypeIndex),
      m_sFile(file), m_nImportMode(importMode == -1 ? 1 : importMode), m_bSaveFlag(saveFlag) {
    On(BN_CLICKED, IDC_IMPPROD_BROWSE, [this] { OnBrowseFile(); });
    for (int mode : {IDC_IMPPROD_MODE0, IDC_IMPPROD_MODE1, IDC_IMPPROD_MODE2}) {
        On(BN_CLICKED, mode, [this] {
            // UpdateControls decides by m_nImportMode and not by the buttons, so the new choice
            // has to be in the member first.
            UpdateData(TRUE);
            UpdateControls();
        });
    }
}

void CImportProductsDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_IMPPROD_TYPE, m_types);
    DDX_Text(pDX, IDC_IMPPROD_FILE, m_sFile);
    // The index counts from IDC_IMPPROD_MODE0, so the three buttons must stay in this order in one
    // group for the member to hold 0, 1 or 2.
    DDX_Radio(pDX, IDC_IMPPROD_MODE0, m_nImportMode);
    DDX_Check(pDX, IDC_IMPPROD_SAVE_FLAG, m_bSaveFlag);
}

BOOL CImportProductsDlg::OnInitDialog() {
    CResizableDialog::OnInitDialog();
    RunReported(kImportProductsTitle, [&] {
        SetErrorStep(-2);
        for (int type = 0; type < kOrderTypeRows; ++type) {
            const int row = m_types.AddString(GetOrderTypeName(type));
            // SelectedOrderType returns this stored code, not the row number.
            m_types.SetItemData(row, static_cast<DWORD_PTR>(type));
        }
        m_types.SetCurSel(m_nOrderTypeIndex);
        InitLayout({{IDC_IMPPROD_FILE, ANCHOR_WIDEN},
                    {IDC_IMPPROD_TYPE, ANCHOR_WIDEN},
                    {IDC_IMPPROD_BROWSE, ANCHOR_RIGHT},
                    {IDOK, ANCHOR_RIGHT | ANCHOR_DOWN},
                    {IDCANCEL, ANCHOR_RIGHT | ANCHOR_DOWN}});
        UpdateControls();
    });
    return TRUE;
}

int CImportProductsDlg::SelectedOrderType() const {
    const int row = m_types.GetCurSel();
    return row < 0 ? -1 : static_cast<int>(m_types.GetItemData(row));
}

void CImportProductsDlg::UpdateControls() {
    RunReported(kImportProductsTitle, [&] {
        SetErrorStep(-3);
        // The order type is the caller's; it only steers the file types offered.
        m_types.EnableWindow(FALSE);
        // Mode 0 takes new products only, so there are no existing fields that the flag could
        // leave alone.
        if (CWnd* save = GetDlgItem(IDC_IMPPROD_SAVE_FLAG))
            save->EnableWindow(m_nImportMode != 0);
    });
}

void CImportProductsDlg::OnBrowseFile() {
    RunReported(kImportProductsTitle, [&] {
        SetErrorStep(-4);
        // Picks up a path typed by hand, so the file dialog starts from it, and the
        // UpdateData(FALSE) at the end does not put older values back over the user's edits.
        UpdateData(TRUE);
        CString defaultExtension, filter;
        CPromptForFilenameDlg::GetFileTypes(SelectedOrderType(), defaultExtension, filter);
        CFileDialog dialog(TRUE, defaultExtension,
                           m_sFile.IsEmpty() ? nullptr : static_cast<const char*>(m_sFile),
                           OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter, this);
        if (dialog.DoModal() != IDOK)
            return;
        m_sFile = dialog.GetPathName();
        UpdateData(FALSE);
    });
}

// The checks run in order: the field read, an empty name, a file that WaitForFile does not find.
// Each one returns before EndDialog, so the window stays open for another try.
void CImportProductsDlg::OnOK() {
    RunReported(kImportProductsTitle, [&] {
        SetErrorStep(-5);
        if (!UpdateData(TRUE))
            return;
        if (m_sFile.IsEmpty()) {
            MessageBoxA(GetSafeHwnd(), "You must enter a filename to import products from", AfxGetAppName(),
                        MB_OK);
            return;
        }
        if (!WaitForFile(m_sFile, 1, 0)) {
            MessageBoxA(GetSafeHwnd(), "The products import file does not exist.", AfxGetAppName(), MB_OK);
            return;
        }
        EndDialog(IDOK);
    });
}

bool RunProductImportWindow(int& orderTypeIndex, CString& file, int& importMode, bool& saveFlag,
                            const ProductImportAction& import, CWnd* parent) {
    CImportProductsDlg dialog(orderTypeIndex, file, importMode, saveFlag, parent);
    if (dialog.DoModal() != IDOK)
        return false;
    // Reached only after IDOK; on cancel the caller's four variables keep their old values.
    orderTypeIndex = dialog.m_nOrderTypeIndex;
    file = dialog.m_sFile;
    importMode = dialog.m_nImportMode;
    saveFlag = dialog.m_bSaveFlag;
    // An empty action is allowed: the choices are still handed back and the result is still true.
    if (import)
        import(orderTypeIndex, file, importMode, saveFlag);
    return true;
}

bool RunProductImport(int& orderTypeIndex, CString& file, int& importMode, bool& saveFlag,
                      CDBAccess* database, CString& productIds, CWnd* parent) {
    return RunProductImportWindow(
        orderTypeIndex, file, importMode, saveFlag,
        [&](int type, const CString& name, int mode, bool save) {
            // This call goes to the overload without a window: name is const here, so it cannot
            // bind to the CString& of the function around it. The true that the caller gets means
            // the user confirmed, and says nothing about how many products were saved.
            RunProductImport(static_cast<long>(type), name, mode, save, database, productIds);
        },
        parent);
}

void InstallProductImportWindow() {
    SetProductImportRunner(
        [](int& type, CString& file, int& mode, bool& save, CDBAccess* database, CWnd* parent) {
            // The import needs a string to append product IDs to; this path has no use for them
            // and drops it on return.
            CString productIds;
            return RunProductImport(type, file, mode, save, database, productIds, parent);
        });
}
