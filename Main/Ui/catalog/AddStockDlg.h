#pragma once
// CAddStockDlg: booking goods in. The product is named by its SKU or EAN (typed, or picked with
// Find), and each Add puts the quantity on its current stock.
#include "Common/Ui/ColourLabel.h"
#include "Common/Ui/ResizableDialog.h"

#include <memory>

class CDBAccess;

class CAddStockDlg : public CResizableDialog {
public:
    // Reads the settings and opens the current site's database.
    explicit CAddStockDlg(CWnd* parent = nullptr);
    ~CAddStockDlg() override;

    int m_nCodeKind = 0; // 0 SKU, 1 EAN
    CString m_sCode;
    CString m_sQuantity;
    bool m_bShowLevel = false;
    CString m_sLevel;
    // Stock was added: the product manager reads its list again, however the window closed.
    bool m_bStockAdded = false;

    void OnFind();
    void OnAdd();
    // The code field left: the level shown and the buttons brought up to date.
    void OnCodeLeft();
    void UpdateControls();
    // The product the code names, deleted or not: its nID, -1 for none.
    long FindCodeProduct();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    const char* CodeColumn() const { return m_nCodeKind == 0 ? "sSKU" : "sEAN"; }

    std::unique_ptr<CDBAccess> m_pDatabase;
    CColourLabel m_banner;
};
