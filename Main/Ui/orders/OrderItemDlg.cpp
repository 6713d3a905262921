/*
 * Edits one order line, with its prices, tax, postage and shipped count. The figures and their
 * rules live in m_Line; the dialog moves texts between it and the controls and calls the right
 * rule when a field is left or a tick changes. A handler reads the controls, lets m_Line work,
 * then shows the result, and that display is also the snapshot for the next comparison. The find
 * and product buttons fill the line from the product database or write it there. OK checks the
 * boxes before it accepts and stores the line.
 */
#include "Main/Ui/orders/OrderItemDlg.h"

#include "Common/Database/DBAccess.h"
#include "Common/Database/DBProductDetails.h"
#include "Common/Orders/OrderTypeNames.h"
#include "Common/Settings/ErrorReport.h"
#include "Main/Ui/catalog/ProductDetailsDlg.h"
#include "Main/Ui/catalog/ProductManagerDlg.h"
#include "Main/Ui/orders/OrdersDialogTemplates.h"
#include "Main/catalog/ProductDefn.h"
#include "Platform/Db/DBException.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/EditReadOnly.h"
#include "Platform/Ui/WinApp.h"
#include "Platform/Win/MessageBox.h"

namespace {

const ErrorTitle kItemTitle("Fennick Order Order Item Dlg Error");

// The runner is a function-local static returned by reference: it is built at first use, and
// SetProductManagerRunner can replace it by assigning to the result. The default opens the product
// manager window over the given products.
ProductManagerRunner& ManagerRunner() {
    static ProductManagerRunner runner = [](CDBProductDetails& products, CDBAccess& database) {
        CProductManagerDlg manager(&products, &database, false, nullptr);
        return manager.DoModal();
    };
    return runner;
}

// The controls of every text the user types.
constexpr int kItemInputs[] = {IDC_ITEM_PRODUCT_CODE, IDC_ITEM_CODE,   IDC_ITEM_DESC,   IDC_ITEM_PRICE,
                               IDC_ITEM_QTY,          IDC_ITEM_TAX,    IDC_ITEM_PNP,    IDC_ITEM_PNP_TAX,
                               IDC_ITEM_VAT_RATE,     IDC_ITEM_WEIGHT, IDC_ITEM_SHIPPED};

// Translates the box that m_Line complains about into its control, so that the line's rules need
// no control ids. None gives 0, which is no control; OnOK asks only for a real box.
int BoxControl(COrderItemValues::Box box) {
    using Box = COrderItemValues::Box;
    switch (box) {
    case Box::UnitPrice:
        return IDC_ITEM_PRICE;
    case Box::Quantity:
        return IDC_ITEM_QTY;
    case Box::Shipped:
        return IDC_ITEM_SHIPPED;
    case Box::Tax:
        return IDC_ITEM_TAX;
    case Box::VatRate:
        return IDC_ITEM_VAT_RATE;
    case Box::PnP:
        return IDC_ITEM_PNP;
    case Box::PnPTax:
        return IDC_ITEM_PNP_TAX;
    case Box::Weight:
        return IDC_ITEM_WEIGHT;
    case Box::None:
        break;
    }
    return 0;
}

} // namespace

// Returns the runner that was in place, so the caller can put it back afterwards.
ProductManagerRunner SetProductManagerRunner(ProductManagerRunner runner) {
    ProductManagerRunner previous = ManagerRunner();
    ManagerRunner() = std::move(runner);
    return previous;
}

INT_PTR RunProductManager(CDBProductDetails& products, CDBAccess& database) {
    return ManagerRunner()(products, database);
}

// Leaves the chosen product as the current row, from which the caller reads it. False means no
// rows, or a manager window closed without OK.
bool ChooseProduct(CDBProductDetails& products, CDBAccess& database) {
    if (products.IsEOF())
        return false;
    int rows = 0;
    // Two rows are enough to know that the user must choose, so the count stops there: one match
    // gives 1 and is taken without a window, while 50 matches give 2 and open the manager.
    for (; !products.IsEOF() && rows < 2; products.MoveNext())
        ++rows;
    // Counting moved past the rows, with a single match even to the end, so the position has to be
    // restored before anything reads a product.
    products.MoveFirst();
    if (rows == 1)
        return true;
    return ManagerRunner()(products, database) == IDOK;
}

COrderItemDlg::COrderItemDlg(bool editable, const CString& currencySymbol, bool canEditProducts, CWnd* parent)
    : CResizableDialog(OrdersDialogTemplate(IDD_ORDER_ITEM), parent, true), m_Line(currencySymbol),
      m_bEditable(editable), m_bCanEditProducts(canEditProducts) {
    // The line is read before the window exists; OnInitDialog then only calculates and shows it.
    RunReported(kItemTitle, [&] { m_Line.ReadStored(); });
    On(BN_CLICKED, IDC_ITEM_FIND, [this] { OnFindProduct(); });
    On(BN_CLICKED, IDC_ITEM_PRODUCT, [this] { OnAddAmendProduct(); });
    On(BN_CLICKED, IDC_ITEM_INCLUSIVE, [this] { OnInclusiveClicked(); });
    On(BN_CLICKED, IDC_ITEM_OVERRIDE_TAX, [this] { OnOverrideTaxClicked(); });
    On(EN_KILLFOCUS, IDC_ITEM_QTY, [this] { OnQuantityLeft(); });
    On(EN_KILLFOCUS, IDC_ITEM_TAX, [this] { Recalculate(); });
    On(EN_KILLFOCUS, IDC_ITEM_SHIPPED, [this] { OnShippedLeft(); });
    // These four share one handler. Quantity and shipped have their own because m_Line treats them
    // by different rules, and the tax box simply recalculates.
    for (int field : {IDC_ITEM_PRICE, IDC_ITEM_PNP, IDC_ITEM_PNP_TAX, IDC_ITEM_VAT_RATE})
        On(EN_KILLFOCUS, field, [this] { OnPriceFieldLeft(); });
}

void COrderItemDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_ITEM_CODE, m_Line.m_sItemCode);
    DDX_Text(pDX, IDC_ITEM_PRODUCT_CODE, m_Line.m_sProductCode);
    DDX_Text(pDX, IDC_ITEM_DESC, m_Line.m_sItemDesc);
    DDX_Text(pDX, IDC_ITEM_PRICE, m_Line.m_sItemPrice);
    DDX_Text(pDX, IDC_ITEM_QTY, m_Line.m_sItemQty);
    DDX_Text(pDX, IDC_ITEM_TAX, m_Line.m_sItemTax);
    DDX_Text(pDX, IDC_ITEM_TOTAL, m_Line.m_sItemTotal);
    DDX_Text(pDX, IDC_ITEM_PNP, m_Line.m_sItemPnP);
    DDX_Text(pDX, IDC_ITEM_PNP_TAX, m_Line.m_sItemPnPTax);
    DDX_Text(pDX, IDC_ITEM_PNP_TOTAL, m_Line.m_sItemPnPTotal);
    DDX_Text(pDX, IDC_ITEM_WEIGHT, m_Line.m_sItemWeight);
    DDX_Text(pDX, IDC_ITEM_VAT_RATE, m_Line.m_sVatRate);
    DDX_Text(pDX, IDC_ITEM_LINE_TOTAL, m_Line.m_sTotal);
    DDX_Check(pDX, IDC_ITEM_USE_LAST, m_Line.m_bUseLastStoredItem);
    DDX_Text(pDX, IDC_ITEM_SHIPPED, m_Line.m_sShipped);
    DDX_Check(pDX, IDC_ITEM_INCLUSIVE, m_Line.m_bUseVATInclusivePrices);
    DDX_Check(pDX, IDC_ITEM_OVERRIDE_TAX, m_Line.m_bOverrideTax);
    // Reading the controls must not touch the snapshot: the handlers need the texts as last shown
    // next to the ones just typed.
    if (pDX->m_bSaveAndValidate)
        return;
    // What the user sees now is what the next edit is compared with.
    m_Shown = m_Line.Remember();
    m_sShownShipped = m_Line.m_sShipped;
}

// Besides filling the controls this renews the snapshot in DoDataExchange, so handlers call it
// once m_Line has its final values.
void COrderItemDlg::Show() {
    UpdateData(FALSE);
}

BOOL COrderItemDlg::OnInitDialog() {
    CResizableDialog::OnInitDialog();
    RunReported(kItemTitle, [&] {
        InitLayout({{IDC_ITEM_DESC, ANCHOR_WIDEN},
                    {IDOK, ANCHOR_RIGHT | ANCHOR_DOWN},
                    {IDCANCEL, ANCHOR_RIGHT | ANCHOR_DOWN}});
        for (int id : {IDC_ITEM_FIND, IDC_ITEM_USE_LAST, IDC_ITEM_INCLUSIVE, IDC_ITEM_OVERRIDE_TAX})
            if (CWnd* control = GetDlgItem(id))
                control->EnableWindow(m_bEditable);
        if (CWnd* product = GetDlgItem(IDC_ITEM_PRODUCT))
            product->EnableWindow(m_bEditable && m_bCanEditProducts);
        for (int id : kItemInputs)
            if (CWnd* control = GetDlgItem(id))
                SetEditReadOnly(control->GetWidget(), !m_bEditable);
        SetDlgItemText(IDOK, m_bEditable ? "&Save" : "OK");
        // The totals are worked out before the first display, so the snapshot already holds
        // calculated values.
        m_Line.RecalcTotals(true);
        SetTaxCaptions();
        Show();
        // The tax amount can be typed only while the override tick is set.
        if (m_bEditable)
            if (CWnd* tax = GetDlgItem(IDC_ITEM_TAX))
                tax->EnableWindow(m_Line.m_bOverrideTax);
    });
    return TRUE;
}

// With inclusive prices the tax is a part of the price and not an addition to it, so both captions
// change along with the tick.
void COrderItemDlg::SetTaxCaptions() {
    const char* caption = m_Line.m_bUseVATInclusivePrices ? "Included Tax" : "Tax";
    SetDlgItemText(IDC_ITEM_TAX_CAPTION, caption);
    SetDlgItemText(IDC_ITEM_PNP_TAX_CAPTION, caption);
}

void COrderItemDlg::Recalculate() {
    RunReported(kItemTitle, [&] {
        UpdateData(TRUE);
        m_Line.RecalcTotals(true);
        Show();
    });
}

// After UpdateData m_Line holds the typed texts and the copy holds the earlier ones, which lets
// m_Line find out what changed. The controls are written again only when it returns true.
void COrderItemDlg::OnPriceFieldLeft() {
    RunReported(kItemTitle, [&] {
        const COrderItemValues::Before before = m_Shown;
        UpdateData(TRUE);
        if (m_Line.PriceFieldLeft(before))
            Show();
    });
}

void COrderItemDlg::OnQuantityLeft() {
    RunReported(kItemTitle, [&] {
        const COrderItemValues::Before before = m_Shown;
        UpdateData(TRUE);
        m_Line.QuantityLeft(before);
        Show();
    });
}

// If the box showed 1 and the user typed 3, before is 1 and m_Line.m_sShipped is 3 when
// ShippedLeft is called. Show then makes the resulting text the next value to compare with.
void COrderItemDlg::OnShippedLeft() {
    RunReported(kItemTitle, [&] {
        const CString before = m_sShownShipped;
        UpdateData(TRUE);
        m_Line.ShippedLeft(before);
        Show();
    });
}

// The tick must be read into m_Line first, because InclusiveChanged and the captions both go by
// its new state.
void COrderItemDlg::OnInclusiveClicked() {
    RunReported(kItemTitle, [&] {
        UpdateData(TRUE);
        m_Line.InclusiveChanged();
        Show();
        SetTaxCaptions();
    });
}

// Only opens or closes the tax box; the amounts are calculated when a field is left.
void COrderItemDlg::OnOverrideTaxClicked() {
    if (!m_bEditable)
        return;
    RunReported(kItemTitle, [&] {
        UpdateData(TRUE);
        if (CWnd* tax = GetDlgItem(IDC_ITEM_TAX))
            tax->EnableWindow(m_Line.m_bOverrideTax);
    });
}

// Looks for the typed product code and offers the product manager if that gives no choice. Each
// early return leaves the line as the user typed it.
void COrderItemDlg::OnFindProduct() {
    RunReported(kItemTitle, [&] {
        UpdateData(TRUE);
        CDBAccess database;
        if (!database.IsOpen())
            return;
        CDBProductDetails products(&database.GetDatabase());
        try {
            products.m_strFilter = ProductCodeFilter(m_Line.m_sProductCode, true);
            products.Open();
        } catch (CDBException& e) {
            database.ReportDbError("Finding the product", e);
            return;
        }
        // False covers both no match and a manager window that was cancelled, so either one leads
        // to the question below.
        bool chosen = ChooseProduct(products, database);
        if (!chosen) {
            if (MessageBoxA(GetSafeHwnd(),
                            "No matching products found.\n\nDo you want to create a new product?",
                            AfxGetAppName(), MB_YESNO | MB_ICONQUESTION) != IDYES)
                return;
            try {
                // The second search drops the product code and takes the products with state 0, so
                // the manager opens on a list where the user can pick or create one. Requery runs
                // the open recordset again with the new filter.
                products.m_strFilter = "[TProductMain].[nState] = 0";
                products.Requery();
            } catch (CDBException& e) {
                database.ReportDbError("Finding the product", e);
                return;
            }
            chosen = ChooseProduct(products, database);
            if (!chosen)
                return;
        }
        m_Line.FillFromProduct(ReadProductPick(products));
        Show();
    });
}

// Saves the line as a product, shows that product for editing and copies the result back. The
// prices go over as ConvertToNet leaves them, and ConvertToGross follows whether the save failed,
// the details were cancelled or the product was copied. The two calls have to stay paired, or the
// line would keep net prices.
void COrderItemDlg::OnAddAmendProduct() {
    RunReported(kItemTitle, [&] {
        UpdateData(TRUE);
        m_Line.ConvertToNet();
        CProductDefn product(nullptr, nullptr, false);
        product.Field(CProductDefn::fieldSKU) = m_Line.m_sProductCode;
        product.Field(CProductDefn::fieldTitle) = m_Line.m_sItemDesc;
        // The definition takes numbers as plain decimal texts.
        auto plain = [&](const CString& text) {
            return m_Line.m_Currency.FormatAmount(TextAmount(text), false, false);
        };
        product.Field(5) = plain(m_Line.m_sItemPrice);
        product.Field(6) = plain(m_Line.m_sItemPnP);
        product.Field(7) = plain(m_Line.m_sVatRate);
        product.Field(8) = plain(m_Line.m_sItemWeight);
        // The save returns the product's id, or -1 when it failed.
        const long id = product.Save(true, false, true, -1, false);
        if (id == -1) {
            MessageBoxA(GetSafeHwnd(), "There was a problem adding or amending the product", AfxGetAppName(),
                        MB_OK | MB_ICONEXCLAMATION);
        } else if (ShowProductDetails(id, 0, nullptr, true, false)) {
            CDBAccess database;
            CDBProductDetails copy(&database.GetDatabase());
            try {
                // The details window may have changed the product, so it is read again by its id
                // instead of reusing the values sent above.
                copy.m_strFilter.Format("TProductMain.nID = %ld AND nSellingPlatform = %ld", id, 0L);
                copy.Open();
                // If no row comes back, the line keeps its own values.
                if (!copy.IsEOF())
                    m_Line.CopyBackFromProduct(ReadProductPick(copy));
            } catch (CDBException& e) {
                database.ReportDbError("Reading the product", e);
            }
        }
        m_Line.ConvertToGross();
        Show();
        m_Line.RecalcTotals(true);
        Show();
    });
}

// The first bad box gets a message and the focus, and the return before EndDialog keeps the window
// open for a correction.
void COrderItemDlg::OnOK() {
    RunReported(kItemTitle, [&] {
        UpdateData(TRUE);
        const COrderItemValues::Box bad = m_Line.FirstBadBox();
        if (bad != COrderItemValues::Box::None) {
            MessageBoxA(GetSafeHwnd(), m_Line.BadBoxMessage(bad), AfxGetAppName(),
                        MB_OK | MB_ICONEXCLAMATION);
            if (CWnd* box = GetDlgItem(BoxControl(bad)))
                box->SetFocus();
            return;
        }
        // Accept and Store run only after the boxes have passed the check, and the window closes
        // last, so an error thrown by either of them leaves it open.
        m_Line.Accept();
        m_Line.Store();
        Show();
        EndDialog(IDOK);
    });
}
