/*
 * Runs the stock page of a product: it fills the fields from the saved stock defaults, lets the
 * product's own record replace them, and hands the edited values back as numbered fields of a
 * product definition. The members mirror the controls, so a handler first pulls the controls in
 * with UpdateData(TRUE), works on the members and pushes any change back with UpdateData(FALSE).
 * The two stock options and the calculation mode decide which controls are enabled. Choosing a
 * supplier searches the address table, and recalculating passes numbers parsed from the text to
 * CReorderLevels.
 */
#include "Main/Ui/catalog/ProductStockPage.h"

#include "Common/Database/DBAccess.h"
#include "Common/Database/FNKDAddress.h"
#include "Common/Helpers/TextHelpers.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Ui/MessageProcessing.h"
#include "Main/Ui/catalog/CatalogDialogTemplates.h"
#include "Main/Ui/catalog/SelectCustomerDlg.h"
#include "Main/catalog/CatalogSearch.h"
#include "Main/catalog/ProductDefn.h"
#include "Main/catalog/ProductStockDefaults.h"
#include "Main/catalog/ReorderLevels.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/WinApp.h"
#include "Platform/Win/MessageBox.h"

#include <cstdlib>

namespace {

// Heads the report of each RunReported block on this page; the step numbers -1 to -4 set inside
// the blocks tell which one was running.
const ErrorTitle kProductStockPageTitle("Product Stock");
// Both id arrays share their index with m_strSupplier, so their order must agree: slot 1 is
// SUPPLIER2 with its CHOOSE2 button.
constexpr int kSupplierIds[3] = {IDC_PRODSTOCK_SUPPLIER1, IDC_PRODSTOCK_SUPPLIER2, IDC_PRODSTOCK_SUPPLIER3};
constexpr int kChooseIds[3] = {IDC_PRODSTOCK_CHOOSE1, IDC_PRODSTOCK_CHOOSE2, IDC_PRODSTOCK_CHOOSE3};

} // namespace

// Loads the members only; the controls do not exist yet and receive these values when the page is
// first shown.
CProductStockPage::CProductStockPage(long productId, long sellingPlatform, CDBAccess* database, int* lastPage,
                                     int pageIndex)
    : CProductPage(productId, sellingPlatform, database, IDD_PRODUCT_STOCK_PAGE, lastPage, pageIndex) {
    RunReported(kProductStockPageTitle, [&] {
        SetErrorStep(-1);
        // Read before the record is opened, so that these values stand when OpenRecord returns
        // false.
        const ProductStockDefaults defaults = ProductStockDefaults::Read();
        m_bUseStockControl = defaults.bUseStockControl;
        m_bUseStockDays = defaults.bUseStockDays;
        m_strReorderLevel = defaults.sReorderLevel;
        m_strMinimumLevel = defaults.sMinimumLevel;
        m_strOutOfStockLevel = defaults.sOutOfStockLevel;
        m_strLeadTimeDays = defaults.sLeadTimeDays;
        m_strStockPackSize = defaults.sStockPackSize;
        m_strReorderDays = defaults.sReorderDays;
        m_nStockCalcMode = static_cast<int>(defaults.nCalculationMode);
        m_bAddLeadTime = defaults.bAddLeadTime;
        m_strStockCalcDays = defaults.sCalculationDays;
        // The sell pack size has its own reader and is not among the values SaveToDefinition puts
        // into the defaults.
        m_strSellPackSize = ProductStockDefaults::ReadSellPackSize();
        // Each default set above is replaced here. Prices, bin, suppliers, current stock and site
        // stock have no default and stay empty without a record.
        if (OpenRecord()) {
            const CDBProductDetails& r = *m_pRecord;
            m_strCostPrice = TwoDecimalText(r.m_dCostPrice);
            m_strBinLocation = r.m_sBinLocation;
            m_strSupplier[0] = r.m_sSupplier;
            m_strSupplier[1] = r.m_sSupplier2;
            m_strSupplier[2] = r.m_sSupplier3;
            m_strCurrentStock = FormatLongText(r.m_nCurrentStock);
            m_strOutOfStockLevel = FormatLongText(r.m_nOutOfStockLvl);
            m_strReorderLevel = FormatLongText(r.m_nReorderStockLvl);
            m_bUseStockControl = r.m_bUseStockControl != 0;
            m_strSiteStock = FormatLongText(r.m_nSiteStock);
            m_strShipCostPrice = TwoDecimalText(r.m_dShipCostPrice);
            m_strSellPackSize = FormatLongText(r.m_nSellPackSize);
            m_strReorderDays = FormatLongText(r.m_nReorderDays);
            m_strLeadTimeDays = FormatLongText(r.m_nLeadTimeDays);
            m_bUseStockDays = r.m_bUseStockDays != 0;
            m_bAddLeadTime = r.m_bAddLeadTime != 0;
            m_nStockCalcMode = static_cast<int>(r.m_nStockCalcMode);
            m_strStockCalcDays = FormatLongText(r.m_nStockCalcDays);
            m_strStockPackSize = FormatLongText(r.m_nStockPackSize);
            m_strMinimumLevel = FormatLongText(r.m_nMinimumLevel);
        }
        // Runs whether or not OpenRecord succeeded. The values have been copied into members by
        // now, so nothing later on this page needs the record open.
        CloseRecord();
    });
    // These five share a handler because other controls are enabled or greyed by them. The lead
    // time tick is left out, as no other control depends on it.
    for (int id : {IDC_PRODSTOCK_USE_STOCK, IDC_PRODSTOCK_USE_DAYS, IDC_PRODSTOCK_MODE0, IDC_PRODSTOCK_MODE1,
                   IDC_PRODSTOCK_MODE2})
        On(BN_CLICKED, id, [this] { OnStockOptionChanged(); });
    // k is captured by value: the handler runs long after the loop has ended and must keep its own
    // slot number.
    for (int k = 0; k < 3; ++k)
        On(BN_CLICKED, kChooseIds[k], [this, k] { OnChooseSupplier(k); });
    On(BN_CLICKED, IDC_PRODSTOCK_RECALC, [this] { OnRecalculateReorderLevel(); });
}

// Serves both directions, controls to members and back. Levels and days cross as text, so an empty
// box stays empty instead of turning into 0.
void CProductStockPage::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_PRODSTOCK_COST, m_strCostPrice);
    DDX_Text(pDX, IDC_PRODSTOCK_BIN, m_strBinLocation);
    for (int k = 0; k < 3; ++k)
        DDX_Text(pDX, kSupplierIds[k], m_strSupplier[k]);
    DDX_Text(pDX, IDC_PRODSTOCK_CURRENT, m_strCurrentStock);
    DDX_Text(pDX, IDC_PRODSTOCK_OUT_OF_STOCK, m_strOutOfStockLevel);
    DDX_Text(pDX, IDC_PRODSTOCK_REORDER, m_strReorderLevel);
    DDX_Check(pDX, IDC_PRODSTOCK_USE_STOCK, m_bUseStockControl);
    DDX_Text(pDX, IDC_PRODSTOCK_SITE_STOCK, m_strSiteStock);
    DDX_Text(pDX, IDC_PRODSTOCK_SHIP_COST, m_strShipCostPrice);
    DDX_Text(pDX, IDC_PRODSTOCK_SELL_PACK, m_strSellPackSize);
    DDX_Text(pDX, IDC_PRODSTOCK_REORDER_DAYS, m_strReorderDays);
    DDX_Text(pDX, IDC_PRODSTOCK_LEAD_TIME, m_strLeadTimeDays);
    DDX_Check(pDX, IDC_PRODSTOCK_USE_DAYS, m_bUseStockDays);
    DDX_Check(pDX, IDC_PRODSTOCK_ADD_LEAD, m_bAddLeadTime);
    // Names the first button of the group and stores the index of the checked one: picking MODE1
    // gives 1, the value UpdateStockControls tests for.
    DDX_Radio(pDX, IDC_PRODSTOCK_MODE0, m_nStockCalcMode);
    DDX_Text(pDX, IDC_PRODSTOCK_CALC_DAYS, m_strStockCalcDays);
    DDX_Text(pDX, IDC_PRODSTOCK_PACK, m_strStockPackSize);
    DDX_Text(pDX, IDC_PRODSTOCK_MINIMUM, m_strMinimumLevel);
}

BOOL CProductStockPage::OnInitDialog() {
    CProductPage::OnInitDialog();
    UpdateStockControls();
    return TRUE;
}

BOOL CProductStockPage::OnSetActive() {
    return CProductPage::OnSetActive();
}

// Decides from the members alone, so after a click they must be read from the controls first. With
// stock control on and stock days off, the stock levels can be edited while the modes, the minimum
// and the recalculate button are grey.
void CProductStockPage::UpdateStockControls() {
    auto enable = [this](int id, bool on) {
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(on);
    };
    const bool stock = m_bUseStockControl;
    // Stock days count only under stock control. Switching stock control off greys the whole days
    // group but leaves the days tick itself as it was.
    const bool days = stock && m_bUseStockDays;
    for (int id : {IDC_PRODSTOCK_CURRENT, IDC_PRODSTOCK_REORDER, IDC_PRODSTOCK_OUT_OF_STOCK,
                   IDC_PRODSTOCK_LEAD_TIME, IDC_PRODSTOCK_USE_DAYS, IDC_PRODSTOCK_PACK})
        enable(id, stock);
    // Site stock is shown but not edited here, whatever the options say.
    enable(IDC_PRODSTOCK_SITE_STOCK, false);
    for (int id : {IDC_PRODSTOCK_REORDER_DAYS, IDC_PRODSTOCK_MODE0, IDC_PRODSTOCK_MODE1, IDC_PRODSTOCK_MODE2,
                   IDC_PRODSTOCK_MINIMUM, IDC_PRODSTOCK_RECALC})
        enable(id, days);
    // The calculation days belong to mode 1 and the lead time tick to mode 0; in mode 2 both are
    // grey.
    enable(IDC_PRODSTOCK_CALC_DAYS, days && m_nStockCalcMode == 1);
    enable(IDC_PRODSTOCK_ADD_LEAD, days && m_nStockCalcMode == 0);
}

void CProductStockPage::OnStockOptionChanged() {
    UpdateData(TRUE);
    UpdateStockControls();
}

// Uses the typed text as a search. One match is taken at once, several open the chooser on those
// matches, and none offers the full supplier list after a question. Without a choice the typed
// text stays as it is.
void CProductStockPage::OnChooseSupplier(int supplier) {
    RunReported(kProductStockPageTitle, [&] {
        SetErrorStep(-2);
        UpdateData(TRUE);
        // Declared before the recordset and the choosers that point to it, so it is destroyed
        // after them.
        CDBAccess database;
        CFNKDAddress suppliers(&database.GetDatabase());
        // The typed text is bound and found as typed.
        suppliers.m_strFilter =
            "[nType] = 2 AND " + LikeContainsCondition("[sBuyerID]") + " AND [nState] = 0";
        suppliers.SetParameters({LikeContainsPattern(m_strSupplier[supplier]).str()});
        if (!suppliers.Open())
            return;
        // Only none, one or several matters, so counting stops at 2: a search with 500 matches
        // still steps over just two rows.
        int rows = 0;
        for (; !suppliers.IsEOF() && rows < 2; suppliers.MoveNext())
            ++rows;
        bool taken = false;
        if (rows == 1) {
            // The count has moved past the single match, so step back onto it before its ID is
            // read below.
            suppliers.MoveFirst();
            taken = true;
        } else if (rows >= 2) {
            suppliers.MoveFirst();
            CSelectCustomerDlg chooser(3, "Supplier", &suppliers, &database, false, nullptr);
            // On OK the chooser leaves the recordset on the selected row. Standing at the end
            // means that no row was found, and nothing is taken.
            taken = chooser.DoModal() == IDOK && !suppliers.IsEOF();
        } else {
            if (MessageBoxA(GetSafeHwnd(),
                            "No matching suppliers found.\n\nDo you want to create a new supplier?",
                            AfxGetAppName(), MB_YESNO) != IDYES)
                return;
            // The first filter matched nothing, so it is widened to every supplier with state 0.
            // The parameters are emptied with it because the new condition has no place for one.
            suppliers.m_strFilter = "[nType] = 2 AND [nState] = 0";
            suppliers.SetParameters({});
            suppliers.Requery();
            CSelectCustomerDlg chooser(3, "Supplier", &suppliers, &database, false, nullptr);
            taken = chooser.DoModal() == IDOK && !suppliers.IsEOF();
        }
        if (taken) {
            m_strSupplier[supplier] = suppliers.m_sBuyerID;
            UpdateData(FALSE);
        }
    });
}

// Works from what is on the page now, unsaved edits included. The result goes into the boxes and
// reaches the product only through SaveToDefinition.
void CProductStockPage::OnRecalculateReorderLevel() {
    RunReported(kProductStockPageTitle, [&] {
        SetErrorStep(-3);
        UpdateData(TRUE);
        ShowAssistantMessage(
            "All the Stock Reorder Levels are automatically recalculated whenever you import any orders");
        CReorderLevels levels(*m_pDB);
        // Kept in a variable because it is written back to the page after the call. As with the
        // other atol calls, an empty box counts as 0.
        long outOfStock = std::atol(m_strOutOfStockLevel);
        const long reorder = levels.ComputeReorderLevel(
            m_nStockCalcMode, std::atol(m_strReorderDays), std::atol(m_strStockCalcDays),
            std::atol(m_strStockPackSize), m_bAddLeadTime, std::atol(m_strLeadTimeDays), m_nProductID,
            std::atol(m_strMinimumLevel), outOfStock);
        m_strReorderLevel = FormatLongText(reorder);
        m_strOutOfStockLevel = FormatLongText(outOfStock);
        UpdateData(FALSE);
    });
}

// Fills the definition in either case: a page that was shown passes on its current controls, one
// that was not passes on what the constructor loaded.
void CProductStockPage::SaveToDefinition(CProductDefn& definition) {
    RunReported(kProductStockPageTitle, [&] {
        SetErrorStep(-4);
        // Without a window there are no controls to read. Skipping the block also leaves the
        // stored defaults alone when the page was not opened.
        if (m_bInitialised && GetSafeHwnd()) {
            UpdateData(TRUE);
            ProductStockDefaults defaults;
            defaults.bUseStockControl = m_bUseStockControl;
            defaults.bUseStockDays = m_bUseStockDays;
            defaults.sReorderLevel = m_strReorderLevel;
            defaults.sMinimumLevel = m_strMinimumLevel;
            defaults.sOutOfStockLevel = m_strOutOfStockLevel;
            defaults.sLeadTimeDays = m_strLeadTimeDays;
            defaults.sStockPackSize = m_strStockPackSize;
            defaults.sReorderDays = m_strReorderDays;
            defaults.nCalculationMode = m_nStockCalcMode;
            defaults.bAddLeadTime = m_bAddLeadTime;
            defaults.sCalculationDays = m_strStockCalcDays;
            defaults.Write();
        }
        // The numbers are positions in the definition and do not run in sequence: the first
        // supplier is field 17, the other two 74 and 75. Flags are written as the text 1 or 0.
        definition.Field(11) = m_strCostPrice;
        definition.Field(12) = m_strBinLocation;
        definition.Field(13) = FormatLongText(m_bUseStockControl ? 1 : 0);
        definition.Field(14) = m_strCurrentStock;
        definition.Field(15) = m_strReorderLevel;
        definition.Field(16) = m_strOutOfStockLevel;
        definition.Field(17) = m_strSupplier[0];
        definition.Field(59) = m_strSiteStock;
        definition.Field(60) = m_strShipCostPrice;
        definition.Field(74) = m_strSupplier[1];
        definition.Field(75) = m_strSupplier[2];
        definition.Field(76) = FormatLongText(m_bUseStockDays ? 1 : 0);
        definition.Field(77) = m_strLeadTimeDays;
        definition.Field(78) = m_strReorderDays;
        definition.Field(79) = FormatLongText(m_nStockCalcMode);
        definition.Field(80) = m_strStockCalcDays;
        definition.Field(81) = m_strStockPackSize;
        definition.Field(82) = FormatLongText(m_bAddLeadTime ? 1 : 0);
        definition.Field(83) = m_strMinimumLevel;
        definition.Field(84) = m_strSellPackSize;
    });
}
