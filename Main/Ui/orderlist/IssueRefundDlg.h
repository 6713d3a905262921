#pragma once
// The options of a refund: its amount (tax included), the line's title and item text, the prefix
// of its numbers and whether it counts as shipped. OK leaves them in the members.
#include "Platform/Ui/Dialog.h"

class CIssueRefundDlg : public CDialog {
public:
    // The amount starts at the refunded order's grand total.
    explicit CIssueRefundDlg(double amount, CWnd* parent = nullptr);

    double m_dAmount = 0;
    CString m_strLineTitle = "Refund";
    CString m_strItemText = "REFUND";
    CString m_strPrefix = "R";
    bool m_bShipped = false;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
