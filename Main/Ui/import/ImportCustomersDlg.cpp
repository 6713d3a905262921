/*
 * Asks which file to read customers or suppliers from and whether to overwrite or update the ones
 * already there. The members the opener passes in are the dialog's whole result: DoDataExchange
 * copies them to the controls and back, and OnOK ends the dialog only once a name is given and the
 * file is found. Browsing replaces the name, and UpdateControls ties the update box to the
 * overwrite box. The handlers do their work inside RunReported, setting a step number of their own
 * first.
 */
#include "Main/Ui/import/ImportCustomersDlg.h"

#include "Common/Helpers/FileHelpers.h"
#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/ErrorReport.h"
#include "Main/Ui/import/ImportDialogTemplates.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/FileDialog.h"
#include "Platform/Ui/WinApp.h"
#include "Platform/Win/MessageBox.h"

namespace {
const ErrorTitle kImportCustomersTitle("Import Customers Dialog Error");
// Types 0 to 14 get a row, fifteen in all. A type outside that range matches no row, so nothing is
// selected for it.
constexpr int kLastListedOrderType = 14;
} // namespace

CImportCustomersDlg::CImportCustomersDlg(const CString& kindName, int orderType, const CString& file,
                                         bool overwriteExisting, bool updateExisting, CWnd* parent)
    : CResizableDialog(ImportDialogTemplate(IDD_IMPORT_CUSTOMERS), parent, true), m_sKindName(kindName),
      m_nType(orderType), m_sFile(file), m_bOverwriteExisting(overwriteExisting),
      m_bUpdateExisting(updateExisting) {
    // UpdateControls looks at m_bOverwriteExisting, not at the box, so the click has to be read
    // into the member first.
    On(BN_CLICKED, IDC_IMPCUST_OVERWRITE, [this] {
        UpdateData(TRUE);
        UpdateControls();
    });
    On(BN_CLICKED, IDC_IMPCUST_BROWSE, [this] { OnBrowse(); });
}

void CImportCustomersDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_IMPCUST_TYPE, m_typeList);
    DDX_Text(pDX, IDC_IMPCUST_FILE, m_sFile);
    DDX_Check(pDX, IDC_IMPCUST_OVERWRITE, m_bOverwriteExisting);
    DDX_Check(pDX, IDC_IMPCUST_UPDATE, m_bUpdateExisting);
}

BOOL CImportCustomersDlg::OnInitDialog() {
    CResizableDialog::OnInitDialog();
    RunReported(kImportCustomersTitle, [&] {
        SetErrorStep(-1);
        for (int type = 0; type <= kLastListedOrderType; ++type) {
            // The row comes from AddString, so the type number stays tied to its name even if the
            // list puts names in another order than they were added.
            const int row = m_typeList.AddString(GetOrderTypeName(type));
            m_typeList.SetItemData(row, static_cast<DWORD_PTR>(type));
            if (type == m_nType)
                m_typeList.SetCurSel(row);
        }
        InitLayout({{IDC_IMPCUST_TYPE, 0x85},
                    {IDC_IMPCUST_FILE, 0x85},
                    {IDC_IMPCUST_BROWSE, 9},
                    {IDC_IMPCUST_UPDATE, 9},
                    {IDOK, 10},
                    {IDCANCEL, 10},
                    {IDC_IMPCUST_NOTE, 0x80}});
        // The comparison is exact: for a kind name other than "Supplier" the template's own texts
        // stay.
        if (m_sKindName == "Supplier") {
            SetDlgItemText(IDC_IMPCUST_TYPE_LABEL, "Supplier &type:");
            SetDlgItemText(IDC_IMPCUST_FILE_LABEL, "Supplier &import file:");
            SetDlgItemText(IDC_IMPCUST_OVERWRITE, "Over&write suppliers with same ID");
            SetDlgItemText(IDC_IMPCUST_UPDATE, "&Update information in existing suppliers");
            SetWindowText("Import Suppliers");
        }
        UpdateControls();
    });
    return TRUE;
}

void CImportCustomersDlg::UpdateControls() {
    RunReported(kImportCustomersTitle, [&] {
        SetErrorStep(-2);
        // The type comes from the opener; it is shown, never chosen here.
        m_typeList.EnableWindow(FALSE);
        // Disabling the box does not clear its tick, so m_bUpdateExisting can be true after OK
        // while overwriting is off.
        if (CWnd* update = GetDlgItem(IDC_IMPCUST_UPDATE))
            update->EnableWindow(m_bOverwriteExisting);
    });
}

void CImportCustomersDlg::OnBrowse() {
    RunReported(kImportCustomersTitle, [&] {
        SetErrorStep(-3);
        // Reads the controls before the file dialog opens, so it starts from the typed name and
        // the later UpdateData(FALSE) does not undo ticks made since the last exchange.
        UpdateData(TRUE);
        CFileDialog dialog(TRUE, "*.csv, *.*", m_sFile, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                           "CSV Files (*.csv)|*.csv|All Files (*.*)|*.*|", this);
        if (dialog.DoModal() != IDOK)
            return;
        m_sFile = dialog.GetPathName();
        UpdateData(FALSE);
    });
}

void CImportCustomersDlg::OnOK() {
    RunReported(kImportCustomersTitle, [&] {
        SetErrorStep(-4);
        // These returns leave the lambda before EndDialog, so after a failed exchange or a message
        // the window stays open for another try.
        if (!UpdateData(TRUE))
            return;
        CString message;
        if (m_sFile.IsEmpty()) {
            message.Format("You must enter a filename to import %s from",
                           static_cast<const char*>(m_sKindName));
            MessageBoxA(GetSafeHwnd(), message, AfxGetAppName(), MB_OK);
            return;
        }
        if (!WaitForFile(m_sFile, 1, 1000)) {
            message.Format("The %s import file does not exist", static_cast<const char*>(m_sKindName));
            MessageBoxA(GetSafeHwnd(), message, AfxGetAppName(), MB_OK);
            return;
        }
        EndDialog(IDOK);
    });
}
