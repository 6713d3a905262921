/*
 * Asks for a refund's amount and texts, and compares money in whole pennies so that floating-point
 * residue cannot make an exact refund look too large. The constructor proposes what is left, and
 * OnOK works out the same remainder again and asks before it accepts more.
 */
#include "Main/Ui/orderlist/IssueRefundDlg.h"

#include "Main/Ui/orderlist/OrderListDialogIds.h"
#include "Main/Ui/orderlist/OrderListDialogTemplates.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Win/MessageBox.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr char kRefundCaption[] = "Fennick Order Processing";

// Amounts compared as the refund stores them, to the penny.
long Pennies(double amount) {
    // Rounds to the nearest penny: 23.499999 becomes 2350, where a plain cast would give 2349.
    return std::lround(amount * 100.0);
}
} // namespace

CIssueRefundDlg::CIssueRefundDlg(double paid, double refunded, CWnd* parent)
    : CDialog(OrderListDialogTemplate(IDD_ISSUE_REFUND), parent), m_dPaid(paid), m_dRefunded(refunded) {
    // Held at zero: 20.00 paid and 25.00 refunded propose 0.00, not -5.00.
    m_dAmount = std::max(0L, Pennies(m_dPaid) - Pennies(m_dRefunded)) / 100.0;
}

void CIssueRefundDlg::DoDataExchange(CDataExchange* pDX) {
    if (pDX->m_bSaveAndValidate) {
        DDX_Text(pDX, IDC_ISSUE_REFUND_AMOUNT, m_dAmount);
    } else {
        // Shown as money: "23.50", not "23.5".
        CString amount;
        amount.Format("%.2f", m_dAmount);
        DDX_Text(pDX, IDC_ISSUE_REFUND_AMOUNT, amount);
    }
    DDX_Text(pDX, IDC_ISSUE_REFUND_TITLE, m_strLineTitle);
    DDX_Text(pDX, IDC_ISSUE_REFUND_ITEM, m_strItemText);
    DDX_Text(pDX, IDC_ISSUE_REFUND_PREFIX, m_strPrefix);
    DDX_Check(pDX, IDC_ISSUE_REFUND_SHIPPED, m_bShipped);
}

void CIssueRefundDlg::OnOK() {
    if (!UpdateData(TRUE))
        return;
    // Example: 50.00 paid and 20.00 refunded leave 3000 pennies, so 30.00 passes without a
    // question and 30.01 asks.
    const long left = std::max(0L, Pennies(m_dPaid) - Pennies(m_dRefunded));
    if (Pennies(m_dAmount) > left) {
        CString question;
        if (Pennies(m_dRefunded) > 0)
            question.Format(kMoreThanLeftQuestion, m_dPaid, m_dRefunded, m_dAmount, left / 100.0);
        else
            question.Format(kMoreThanPaidQuestion, m_dPaid, m_dAmount);
        // No is the default button, so pressing Enter does not confirm the larger refund.
        if (MessageBoxA(GetSafeHwnd(), question, kRefundCaption,
                        MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
            if (CWnd* amount = GetDlgItem(IDC_ISSUE_REFUND_AMOUNT))
                amount->SetFocus();
            return;
        }
    }
    EndDialog(IDOK);
}
