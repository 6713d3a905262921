#pragma once
// CBulkAddDlg: up to ten order lines at once. Each row's Find looks its code up in the catalogue and
// fills the row; only rows filled that way are handed back, net. The rows' texts and arithmetic are
// CBulkAddRows'.
#include "Common/Ui/ColourLabel.h"
#include "Common/Ui/ResizableDialog.h"
#include "Main/orders/BulkAddRows.h"

#include <memory>

class CDBAccess;

class CBulkAddDlg : public CResizableDialog {
public:
    CBulkAddDlg(const CString& currencySymbol, CWnd* parent = nullptr);
    ~CBulkAddDlg() override;

    CBulkAddRows m_Rows;

    void FindProductForRow(int row);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void OnRowLeft(int row);
    void OnInclusiveClicked();

    CColourLabel m_InfoLabel;
    std::unique_ptr<CDBAccess> m_pDB;
};
