#pragma once
// CCustomerDetailsDlg: one customer or supplier to enter or change, for the customer and supplier
// list, which writes it. A new entry (a copy included) needs a buyer ID that no TCustomer row
// holds; an existing entry keeps its ID.
#include "Common/Ui/ResizableDialog.h"
#include "Main/catalog/CustomerDetails.h"

class CCustomerDetailsDlg : public CResizableDialog {
public:
    // kind: "Customer" or "Supplier", the caption. The country starts as the last one entered.
    CCustomerDetailsDlg(const CString& kind, bool existingEntry, CWnd* parent = nullptr);

    CustomerDetails m_details;
    CString m_strKind;
    bool m_bExistingEntry;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void OnCopy();
};
