#pragma once
// COrderItemDlg: one order line, added or shown and edited. The line's texts and arithmetic are
// COrderItemValues'; the window moves its controls into them before each step and back after. Find
// fills the line from the catalogue (several matches open the product manager to choose from,
// none offers to look through every live product); the product button adds or amends the product
// and may copy it back. OK remembers the line for the next one.
#include "Common/Ui/ResizableDialog.h"
#include "Main/orders/OrderItemValues.h"

#include <functional>

class CDBAccess;
class CDBProductDetails;

// Shows the product manager over the recordset to choose a product: IDOK leaves the recordset on
// the chosen one. Tests put their own in place; the previous one is given back.
using ProductManagerRunner = std::function<INT_PTR(CDBProductDetails& products, CDBAccess& database)>;
ProductManagerRunner SetProductManagerRunner(ProductManagerRunner runner);
INT_PTR RunProductManager(CDBProductDetails& products, CDBAccess& database);

// The product the open recordset offers: none when it is empty, its only row, or the one chosen in
// the product manager when it holds two or more. True with the recordset on the chosen product.
bool ChooseProduct(CDBProductDetails& products, CDBAccess& database);

class COrderItemDlg : public CResizableDialog {
public:
    COrderItemDlg(bool editable, const CString& currencySymbol, bool canEditProducts, CWnd* parent = nullptr);

    COrderItemValues m_Line;
    bool m_bEditable;
    bool m_bCanEditProducts;

    void OnFindProduct();
    void OnAddAmendProduct();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void Show();
    void SetTaxCaptions();
    void OnPriceFieldLeft();
    void OnQuantityLeft();
    void OnShippedLeft();
    void OnInclusiveClicked();
    void OnOverrideTaxClicked();
    void Recalculate();

    // The texts as the controls showed them before the user's edit.
    COrderItemValues::Before m_Shown;
    CString m_sShownShipped;
};
