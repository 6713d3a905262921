/*
 * Lets the user pick an export type and a file name, starting from the values the opener passes
 * in. The type box is filled once the window exists and read back on OK, while the file name
 * travels through the data exchange in both directions. Browse and OK therefore both begin by
 * taking the typed text from the window. The window closes with IDOK only when a file name is
 * present.
 */
#include "Main/Ui/catalog/ExportCustomersDlg.h"

#include "Common/Settings/ErrorReport.h"
#include "Main/Ui/catalog/CatalogDialogTemplates.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/FileDialog.h"
#include "Platform/Ui/WinApp.h"
#include "Platform/Win/MessageBox.h"

namespace {
const ErrorTitle kExportCustomersTitle("Export Customers Dialog Error");
}

// The product export formats' names; a customer export writes its own file whatever is chosen.
const char* const CExportCustomersDlg::kTypeNames[] = {"Fennick CSV", "eBay Revise",
                                                       "SKU, Price and Quantity"};
// Must equal the number of names above, because OnInitDialog indexes kTypeNames up to it.
const int CExportCustomersDlg::kTypeCount = 3;

CExportCustomersDlg::CExportCustomersDlg(const CString& kind, int exportType, const CString& file,
                                         CWnd* parent)
    : CResizableDialog(CatalogDialogTemplate(IDD_EXPORT_CUSTOMERS), parent, true), m_strKind(kind),
      m_nType(exportType), m_strFile(file) {
    On(BN_CLICKED, IDC_EXPCUST_BROWSE, [this] { OnBrowse(); });
}

void CExportCustomersDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_EXPCUST_TYPE, m_typeList);
    DDX_Text(pDX, IDC_EXPCUST_FILE, m_strFile);
}

BOOL CExportCustomersDlg::OnInitDialog() {
    CResizableDialog::OnInitDialog();
    RunReported(kExportCustomersTitle, [&] {
        SetErrorStep(-1);
        for (int type = 0; type < kTypeCount; ++type)
            m_typeList.AddString(kTypeNames[type]);
        m_typeList.SetCurSel(m_nType);
        InitLayout({{IDC_EXPCUST_TYPE, 0x85},
                    {IDC_EXPCUST_FILE, 0x85},
                    {IDC_EXPCUST_BROWSE, 9},
                    {IDOK, 10},
                    {IDCANCEL, 10}});
        // The comparison is exact and case-sensitive; any other kind keeps the texts of the dialog
        // template.
        if (m_strKind == "Supplier") {
            SetDlgItemText(IDC_EXPCUST_TYPE_LABEL, "Supplier &type:");
            SetDlgItemText(IDC_EXPCUST_FILE_LABEL, "Supplier &export file::");
            SetWindowText("Export Suppliers");
        }
    });
    return TRUE;
}

void CExportCustomersDlg::OnBrowse() {
    RunReported(kExportCustomersTitle, [&] {
        SetErrorStep(-3);
        // Takes the typed name first, so that the file dialog starts from it rather than from an
        // older value.
        UpdateData(TRUE);
        CFileDialog dialog(FALSE, "*.csv", m_strFile, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                           "CSV Files (*.csv)|*.csv|All Files (*.*)|*.*|", this);
        if (dialog.DoModal() != IDOK)
            return;
        m_strFile = dialog.GetPathName();
        UpdateData(FALSE);
    });
}

void CExportCustomersDlg::OnOK() {
    RunReported(kExportCustomersTitle, [&] {
        SetErrorStep(-4);
        if (!UpdateData(TRUE))
            return;
        // With nothing selected GetCurSel gives -1, and m_nType keeps the value the opener passed.
        if (m_typeList.GetCurSel() >= 0)
            m_nType = m_typeList.GetCurSel();
        if (m_strFile.IsEmpty()) {
            CString message;
            // The letter after %s makes the plural: "Customer" gives "export Customers to".
            message.Format("You must enter a filename to export %ss to", static_cast<const char*>(m_strKind));
            MessageBoxA(GetSafeHwnd(), message, AfxGetAppName(), MB_OK);
            return;
        }
        EndDialog(IDOK);
    });
}
