/*
 * Books stock in against a product named by SKU or EAN. The code typed or found is kept in
 * m_sCode, and the methods work on the members, so each handler first reads the window with
 * UpdateData. OnCodeLeft is the common refresh: finding, adding, switching the code kind and
 * leaving the code field all end in it, and it brings the level and the Add button into line with
 * the code.
 */
#include "Main/Ui/catalog/AddStockDlg.h"

#include "Common/Database/DBAccess.h"
#include "Common/Database/DBProductDetails.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Ui/MessageProcessing.h"
#include "Main/Ui/catalog/CatalogDialogTemplates.h"
#include "Main/Ui/catalog/ProductManagerDlg.h"
#include "Main/catalog/CatalogSearch.h"
#include "Main/catalog/ProductBulkEdits.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Win/MessageBox.h"

#include <cstdlib>
#include <string>

namespace {
const ErrorTitle kAddStockTitle("Add Stock Dialog Error");
constexpr char kSubkey[] = "\\AddStock";

// Takes the recordset's current row, or lets the user pick one of several; false for none.
bool PickProduct(CDBProductDetails& products, CDBAccess& database, CWnd* parent) {
    if (products.IsEOF())
        return false;
    // A single match is taken without asking; from two rows on the chooser opens on this same
    // recordset, and the row it leaves current is the choice.
    if (products.GetRecordCount() < 2)
        return true;
    CProductManagerDlg chooser(&products, &database, false, parent);
    return chooser.DoModal() == IDOK && !products.IsEOF();
}
} // namespace

CAddStockDlg::CAddStockDlg(CWnd* parent)
    : CResizableDialog(CatalogDialogTemplate(IDD_ADD_STOCK), parent, true) {
    CRegistryKey registry;
    // Any stored value other than 1 counts as SKU, so the radio index is 0 or 1: a stored 5 gives
    // 0.
    m_nCodeKind = registry.ReadLong(RegKeyOrderProcessing, kSubkey, "Type", 0) == 1 ? 1 : 0;
    m_bShowLevel = registry.ReadBool(RegKeyOrderProcessing, kSubkey, "ShowLevel", false);
    m_pDatabase = std::make_unique<CDBAccess>();
    On(BN_CLICKED, IDC_AS_FIND, [this] { OnFind(); });
    On(BN_CLICKED, IDC_AS_ADD, [this] { OnAdd(); });
    On(BN_CLICKED, IDC_AS_SHOW_LEVEL, [this] {
        // UpdateControls looks at the members, so the new state of the tick has to be read first.
        UpdateData(TRUE);
        UpdateControls();
    });
    for (int id : {IDC_AS_SKU, IDC_AS_EAN})
        On(BN_CLICKED, id, [this] { OnCodeLeft(); });
    On(EN_KILLFOCUS, IDC_AS_CODE, [this] { OnCodeLeft(); });
}

// Defined here because the header only declares CDBAccess, and the unique_ptr needs the full type
// to delete it.
CAddStockDlg::~CAddStockDlg() = default;

void CAddStockDlg::DoDataExchange(CDataExchange* pDX) {
    // The value is the position in the radio group that starts at the SKU button: 0 for SKU, 1 for
    // EAN.
    DDX_Radio(pDX, IDC_AS_SKU, m_nCodeKind);
    DDX_Text(pDX, IDC_AS_CODE, m_sCode);
    DDX_Text(pDX, IDC_AS_QUANTITY, m_sQuantity);
    DDX_Check(pDX, IDC_AS_SHOW_LEVEL, m_bShowLevel);
    DDX_Text(pDX, IDC_AS_LEVEL, m_sLevel);
}

BOOL CAddStockDlg::OnInitDialog() {
    CResizableDialog::OnInitDialog();
    m_banner.SubclassDlgItem(IDC_AS_BANNER, this);
    m_banner.SetBkColour(RGB(255, 255, 225));
    InitLayout({{IDC_AS_BANNER, ANCHOR_WIDEN},
                {IDC_AS_CODE, ANCHOR_WIDEN},
                {IDC_AS_FIND, ANCHOR_RIGHT},
                {IDC_AS_ADD, ANCHOR_RIGHT},
                {IDOK, ANCHOR_RIGHT | ANCHOR_DOWN},
                {IDCANCEL, ANCHOR_RIGHT | ANCHOR_DOWN}});
    // The tick comes from the registry and a code may have been set by the caller, so the controls
    // must match them from the start.
    UpdateControls();
    return TRUE;
}

long CAddStockDlg::FindCodeProduct() {
    if (m_sCode.IsEmpty())
        return -1;
    // The column name is one of two constants and can be joined into the text; the typed code goes
    // in as a parameter, so quotes in it do no harm to the statement.
    return m_pDatabase->QueryLong(CString("SELECT nID from TProductMain where ") + CodeColumn() + " = ?",
                                  {std::string(m_sCode)});
}

void CAddStockDlg::UpdateControls() {
    RunReported(kAddStockTitle, [&] {
        SetErrorStep(-2);
        if (CWnd* level = GetDlgItem(IDC_AS_LEVEL))
            level->EnableWindow(m_bShowLevel);
        // Add is open only while the code matches a product exactly; part of a code is enough for
        // Find but not here.
        if (CWnd* add = GetDlgItem(IDC_AS_ADD))
            add->EnableWindow(FindCodeProduct() >= 0);
    });
}

void CAddStockDlg::OnCodeLeft() {
    RunReported(kAddStockTitle, [&] {
        SetErrorStep(-3);
        UpdateData(TRUE);
        if (m_bShowLevel) {
            // Emptied first, so that an unknown code shows a blank level and not the last
            // product's.
            m_sLevel.Empty();
            if (FindCodeProduct() >= 0)
                m_sLevel.Format(
                    "%ld", m_pDatabase->QueryLong(CString("SELECT nCurrentStock from TProductMain where ") +
                                                      CodeColumn() + " = ?",
                                                  {std::string(m_sCode)}));
            UpdateData(FALSE);
        }
    });
    UpdateControls();
}

void CAddStockDlg::OnFind() {
    RunReported(kAddStockTitle, [&] {
        SetErrorStep(-4);
        UpdateData(TRUE);
        CDBProductDetails products(&m_pDatabase->GetDatabase());
        // Find looks for the text anywhere in the chosen column and leaves out rows whose nState
        // is not 0, unlike FindCodeProduct, which does not look at the state.
        products.m_strFilter = LikeContainsCondition(CodeColumn()) + " AND [TProductMain].[nState] = 0";
        products.SetParameters({std::string(LikeContainsPattern(m_sCode))});
        products.Open();
        bool taken = PickProduct(products, *m_pDatabase, this);
        if (!taken) {
            if (MessageBoxA(GetSafeHwnd(),
                            "No matching products found.\n\nDo you want to create a new product?",
                            "Add Stock", MB_YESNO | MB_ICONQUESTION) != IDYES)
                return;
            products.m_strFilter = "[TProductMain].[nState] = 0";
            // The wider filter has no placeholder, so the pattern bound for the first search must
            // go before the requery.
            products.SetParameters({});
            products.Requery();
            taken = PickProduct(products, *m_pDatabase, this);
        }
        if (!taken)
            return;
        m_sCode = m_nCodeKind == 0 ? products.m_sSKU : products.m_sEAN;
        // Needed before OnCodeLeft, which reads the window again and would otherwise put the old
        // typed text back over the code found.
        UpdateData(FALSE);
    });
    // The returns above leave only the lambda, so this also runs when nothing was picked.
    OnCodeLeft();
}

void CAddStockDlg::OnAdd() {
    RunReported(kAddStockTitle, [&] {
        SetErrorStep(-5);
        if (!UpdateData(TRUE))
            return;
        const long quantity = std::atol(m_sQuantity);
        // The code goes into the argument of its kind and the other stays empty: with EAN chosen
        // the SKU argument is an empty string.
        const bool added = CProductBulkEdits(*m_pDatabase)
                               .AddStockToProduct(m_nCodeKind == 0 ? m_sCode : CString(),
                                                  m_nCodeKind == 0 ? CString() : m_sCode, quantity);
        // Comes after the update, so the level shown already includes the quantity added.
        OnCodeLeft();
        if (!added)
            return;
        // Set after a successful Add and not cleared here, so a later Add that fails does not hide
        // the earlier one.
        m_bStockAdded = true;
        ShowAssistantMessage("Stock Added");
        // Back to the code field, ready for the next product.
        if (CWnd* code = GetDlgItem(IDC_AS_CODE))
            code->SetFocus();
    });
}

void CAddStockDlg::OnOK() {
    RunReported(kAddStockTitle, [&] {
        SetErrorStep(-6);
        if (!UpdateData(TRUE))
            return;
        CRegistryKey registry;
        // The two choices are stored on OK only; closing with Cancel leaves the earlier settings,
        // though stock already added stays added.
        registry.WriteLong(RegKeyOrderProcessing, kSubkey, "Type", m_nCodeKind);
        registry.WriteBool(RegKeyOrderProcessing, kSubkey, "ShowLevel", m_bShowLevel);
        EndDialog(IDOK);
    });
}
