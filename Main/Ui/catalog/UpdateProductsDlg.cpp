/*
 * Copies chosen stock settings onto a list of products. The constructor loads the stored defaults
 * into m_values, UpdateData moves values and ticks between the window and the members, and
 * ApplyTicked sends the ticked groups to the database. ApplyTicked reads only the members, so
 * Update and OK both call UpdateData(TRUE) before it. Only OK writes m_values back as defaults;
 * Update alone changes products and leaves the defaults as they were.
 */
#include "Main/Ui/catalog/UpdateProductsDlg.h"

#include "Common/Database/DBAccess.h"
#include "Common/Settings/ErrorReport.h"
#include "Main/Ui/catalog/CatalogDialogTemplates.h"
#include "Main/catalog/ProductList.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Win/MessageBox.h"

#include <algorithm>
#include <iterator>

namespace {
const ErrorTitle kUpdateProductsTitle("Update Products");
// Indexed by stock group: box i drives m_bApply[i], so the order here has to match the group order
// StockEditsOf expects in that array.
constexpr int kApplyIds[stockGroupCount] = {
    IDC_UPD_APPLY_USE_STOCK, IDC_UPD_APPLY_USE_DAYS,     IDC_UPD_APPLY_REORDER,
    IDC_UPD_APPLY_MINIMUM,   IDC_UPD_APPLY_OUT_OF_STOCK, IDC_UPD_APPLY_LEAD_TIME,
    IDC_UPD_APPLY_PACK_SIZE, IDC_UPD_APPLY_REORDER_DAYS, IDC_UPD_APPLY_CALCULATION,
};
} // namespace

CUpdateProductsDlg::CUpdateProductsDlg(const CString& productList, CWnd* parent)
    : CDialog(CatalogDialogTemplate(IDD_UPDATE_PRODUCTS), parent), m_sProductList(productList),
      m_values(ProductStockDefaults::Read()) {
    for (int id : kApplyIds)
        On(BN_CLICKED, id, [this] { UpdateControls(); });
    for (int id : {IDC_UPD_MODE0, IDC_UPD_MODE1})
        On(BN_CLICKED, id, [this] { UpdateControls(); });
    On(BN_CLICKED, IDC_UPD_UPDATE, [this] { OnUpdate(); });
}

void CUpdateProductsDlg::DoDataExchange(CDataExchange* pDX) {
    for (int group = 0; group < stockGroupCount; ++group)
        DDX_Check(pDX, kApplyIds[group], m_bApply[group]);
    DDX_Check(pDX, IDC_UPD_USE_STOCK, m_values.bUseStockControl);
    DDX_Check(pDX, IDC_UPD_USE_DAYS, m_values.bUseStockDays);
    DDX_Text(pDX, IDC_UPD_REORDER, m_values.sReorderLevel);
    DDX_Text(pDX, IDC_UPD_MINIMUM, m_values.sMinimumLevel);
    DDX_Text(pDX, IDC_UPD_OUT_OF_STOCK, m_values.sOutOfStockLevel);
    DDX_Text(pDX, IDC_UPD_LEAD_TIME, m_values.sLeadTimeDays);
    DDX_Text(pDX, IDC_UPD_PACK_SIZE, m_values.sStockPackSize);
    DDX_Text(pDX, IDC_UPD_REORDER_DAYS, m_values.sReorderDays);
    // Every mode other than 1 counts as 0: a stored 7 selects the first button and is kept as 0,
    // even when the values are only being shown.
    int mode = m_values.nCalculationMode == 1 ? 1 : 0;
    DDX_Radio(pDX, IDC_UPD_MODE0, mode);
    m_values.nCalculationMode = mode == 1 ? 1 : 0;
    DDX_Check(pDX, IDC_UPD_ADD_LEAD_TIME, m_values.bAddLeadTime);
    DDX_Text(pDX, IDC_UPD_CALC_DAYS, m_values.sCalculationDays);
}

BOOL CUpdateProductsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_UPD_COUNT, ProductsToUpdateText(m_sProductList));
    UpdateControls();
    return TRUE;
}

// Reads the buttons themselves, not m_bApply or m_values, so a click needs no UpdateData and
// half-typed text is left alone. Update is enabled while at least one group is ticked. The lead
// time box goes with mode 0 and the days field with mode 1; the disabled one still keeps its
// value, as DoDataExchange covers both in either mode.
void CUpdateProductsDlg::UpdateControls() {
    bool anyApplied = false;
    for (int id : kApplyIds)
        anyApplied = anyApplied || IsDlgButtonChecked(id) != BST_UNCHECKED;
    const bool modeOne = IsDlgButtonChecked(IDC_UPD_MODE1) != BST_UNCHECKED;
    if (CWnd* update = GetDlgItem(IDC_UPD_UPDATE))
        update->EnableWindow(anyApplied);
    if (CWnd* addLeadTime = GetDlgItem(IDC_UPD_ADD_LEAD_TIME))
        addLeadTime->EnableWindow(!modeOne);
    if (CWnd* days = GetDlgItem(IDC_UPD_CALC_DAYS))
        days->EnableWindow(modeOne);
}

bool CUpdateProductsDlg::ApplyTicked() {
    bool applied = false;
    RunReported(kUpdateProductsTitle, [&] {
        SetErrorStep(-2);
        CDBAccess database;
        long updated = 0;
        if (!CProductBulkEdits(database).UpdateProducts(StockEditsOf(m_values, m_bApply), m_sProductList,
                                                        &updated))
            return;
        m_bChanged = true;
        applied = true;
        // The ticked settings are in the products now: a tick again is a new change.
        for (bool& apply : m_bApply)
            apply = false;
        // The boxes are cleared along with m_bApply because the next UpdateData(TRUE) refills the
        // array from them; otherwise OK after Update would apply the same groups a second time.
        for (int id : kApplyIds)
            CheckDlgButton(id, BST_UNCHECKED);
        UpdateControls();
        CString text;
        text.Format("%ld product%s updated", updated, updated == 1 ? "" : "s");
        MessageBoxA(GetSafeHwnd(), text, "Product Stock Settings", MB_OK | MB_ICONINFORMATION);
    });
    return applied;
}

void CUpdateProductsDlg::OnUpdate() {
    RunReported(kUpdateProductsTitle, [&] {
        SetErrorStep(-2);
        if (UpdateData(TRUE))
            ApplyTicked();
    });
}

void CUpdateProductsDlg::OnOK() {
    RunReported(kUpdateProductsTitle, [&] {
        SetErrorStep(-3);
        if (!UpdateData(TRUE))
            return;
        // Settings ticked and not yet applied are applied first: OK never drops them.
        if (std::find(std::begin(m_bApply), std::end(m_bApply), true) != std::end(m_bApply) && !ApplyTicked())
            return;
        // Reached when nothing was ticked or the update went through. After a failed update the
        // window stays open and the defaults stay unwritten.
        m_values.Write();
        EndDialog(IDOK);
    });
}
