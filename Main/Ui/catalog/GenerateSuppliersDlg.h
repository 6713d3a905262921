#pragma once
// CGenerateSuppliersDlg: supplier names derived from the product SKUs by a rule the window keeps,
// with the count of distinct suppliers the rule finds. OK and Cancel both store the rule shown.
#include "Common/Ui/ResizableDialog.h"
#include "Main/catalog/GenerateSuppliers.h"
#include "Platform/Ui/ListBox.h"

class CGenerateSuppliersDlg : public CResizableDialog {
public:
    explicit CGenerateSuppliersDlg(CWnd* parent = nullptr);

    SupplierRule m_rule;
    DerivedSuppliers m_derived;
    CString m_sResult;

    // Fills the supplier and pair lists from the current site's products by the rule.
    const CStringArray& DeriveSuppliersFromSKUs();
    void OnCount();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    void UpdateControls();
    // The window's values taken and stored; false when they could not be read.
    bool StoreRule();

    CListBox m_list;
};

// The orders window's generate-suppliers command: the window, and after OK one supplier record per
// derived name and, when the rule says so, the products' supplier. The records added, -1 when the
// window was cancelled or the step failed.
long RunGenerateSuppliers(CWnd* parent = nullptr);
