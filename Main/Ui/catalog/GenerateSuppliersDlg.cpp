/*
 * Edits the rule that derives supplier names from SKUs and can preview its result. The constructor
 * reads the stored rule, the data exchange carries it to and from the controls, and Count derives
 * the names and lists them without creating any supplier. Creation happens in RunGenerateSuppliers
 * after the window has closed with OK, from the rule the window leaves in m_rule.
 */
#include "Main/Ui/catalog/GenerateSuppliersDlg.h"

#include "Common/Database/DBAccess.h"
#include "Common/Settings/ErrorReport.h"
#include "Main/Ui/catalog/CatalogDialogTemplates.h"
#include "Platform/Ui/DataExchange.h"

namespace {
const ErrorTitle kGenerateSuppliersTitle("Generate Suppliers Error");
} // namespace

CGenerateSuppliersDlg::CGenerateSuppliersDlg(CWnd* parent)
    : CResizableDialog(CatalogDialogTemplate(IDD_GENERATE_SUPPLIERS), parent, true),
      m_rule(SupplierRule::Read()) {
    for (int id : {IDC_GS_TYPE0, IDC_GS_TYPE1, IDC_GS_UPDATE_PRODUCTS})
        On(BN_CLICKED, id, [this] { UpdateControls(); });
    On(BN_CLICKED, IDC_GS_COUNT, [this] { OnCount(); });
}

void CGenerateSuppliersDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_GS_LIST, m_list);
    // DDX_Radio works on an int, hence the local. It gives the position in the radio group, so the
    // first button is type 0.
    int type = static_cast<int>(m_rule.nType);
    DDX_Radio(pDX, IDC_GS_TYPE0, type);
    m_rule.nType = type;
    DDX_Text(pDX, IDC_GS_NUM_CHARS, m_rule.nNumChars);
    DDX_Text(pDX, IDC_GS_SEPARATOR, m_rule.sSeparator);
    DDX_Check(pDX, IDC_GS_UPDATE_PRODUCTS, m_rule.bUpdateProducts);
    DDX_Check(pDX, IDC_GS_OVERWRITE, m_rule.bOverwrite);
}

BOOL CGenerateSuppliersDlg::OnInitDialog() {
    CResizableDialog::OnInitDialog();
    InitLayout({{IDC_GS_LIST, ANCHOR_WIDEN | ANCHOR_TALLER},
                {IDC_GS_RESULT, ANCHOR_WIDEN},
                {IDOK, ANCHOR_RIGHT | ANCHOR_DOWN},
                {IDCANCEL, ANCHOR_RIGHT | ANCHOR_DOWN}});
    UpdateControls();
    return TRUE;
}

// Enables each input only while the choice it belongs to is ticked. It runs once at the start and
// again after a click on any of the three boxes it reads.
void CGenerateSuppliersDlg::UpdateControls() {
    const bool firstCharacters = IsDlgButtonChecked(IDC_GS_TYPE0) != BST_UNCHECKED;
    if (CWnd* count = GetDlgItem(IDC_GS_NUM_CHARS))
        count->EnableWindow(firstCharacters);
    if (CWnd* separator = GetDlgItem(IDC_GS_SEPARATOR))
        separator->EnableWindow(IsDlgButtonChecked(IDC_GS_TYPE1) != BST_UNCHECKED);
    if (CWnd* overwrite = GetDlgItem(IDC_GS_OVERWRITE))
        overwrite->EnableWindow(IsDlgButtonChecked(IDC_GS_UPDATE_PRODUCTS) != BST_UNCHECKED);
}

const CStringArray& CGenerateSuppliersDlg::DeriveSuppliersFromSKUs() {
    CDBAccess database;
    // The :: is needed to reach the free function; without it the name would find this method. The
    // returned reference points into m_derived, so the next call replaces its contents.
    m_derived = ::DeriveSuppliersFromSKUs(database, m_rule);
    return m_derived.suppliers;
}

void CGenerateSuppliersDlg::OnCount() {
    RunReported(kGenerateSuppliersTitle, [&] {
        SetErrorStep(-2);
        if (!UpdateData(TRUE))
            return;
        const CStringArray& suppliers = DeriveSuppliersFromSKUs();
        // Empties the list first, so that repeated counts do not pile up.
        m_list.ResetContent();
        for (int i = 0; i < suppliers.GetSize(); ++i)
            m_list.AddString(suppliers[i]);
        m_sResult.Format("%ld Suppliers found", static_cast<long>(suppliers.GetSize()));
        SetDlgItemText(IDC_GS_RESULT, m_sResult);
    });
}

// The result stays false when the controls hold a value that cannot be read, and the stored rule
// is then left alone.
bool CGenerateSuppliersDlg::StoreRule() {
    bool stored = false;
    RunReported(kGenerateSuppliersTitle, [&] {
        SetErrorStep(-5);
        if (!UpdateData(TRUE))
            return;
        m_rule.Write();
        stored = true;
    });
    return stored;
}

void CGenerateSuppliersDlg::OnOK() {
    // An unreadable value keeps the window open here, whereas OnCancel ignores the result and
    // always closes.
    if (StoreRule())
        EndDialog(IDOK);
}

void CGenerateSuppliersDlg::OnCancel() {
    StoreRule();
    EndDialog(IDCANCEL);
}

long RunGenerateSuppliers(CWnd* parent) {
    CGenerateSuppliersDlg window(parent);
    if (window.DoModal() != IDOK)
        return -1;
    CDBAccess database;
    // Derives again instead of using m_derived, so OK works without a Count and follows the final
    // rule.
    return CreateSuppliers(database, ::DeriveSuppliersFromSKUs(database, window.m_rule), window.m_rule);
}
