#pragma once
// The options of a refund: its amount (tax included), the line's title and item text, the prefix
// of its numbers and whether it counts as shipped. OK leaves them in the members.
#include "Platform/Ui/Dialog.h"

class CIssueRefundDlg : public CDialog {
public:
    // The amount starts at what is left to refund: what was paid for the refunded order less what
    // its refunds gave back already, so that it is never offered back more than it brought in.
    CIssueRefundDlg(double paid, double refunded, CWnd* parent = nullptr);

    double m_dAmount = 0;
    CString m_strLineTitle = "Refund";
    CString m_strItemText = "REFUND";
    CString m_strPrefix = "R";
    bool m_bShipped = false;

    // Asked before refunding more than is left; No keeps the window open to change the amount.
    static constexpr const char* kMoreThanPaidQuestion =
        "Only %.2f was paid for this order.\nDo you want to refund %.2f, which is more than was paid?";
    static constexpr const char* kMoreThanLeftQuestion =
        "Only %.2f was paid for this order, and %.2f of it has been refunded already.\nDo you want to "
        "refund %.2f, which is more than the %.2f left?";

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

private:
    double m_dPaid;
    double m_dRefunded;
};
