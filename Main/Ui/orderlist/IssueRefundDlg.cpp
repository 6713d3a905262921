#include "Main/Ui/orderlist/IssueRefundDlg.h"

#include "Main/Ui/orderlist/OrderListDialogIds.h"
#include "Main/Ui/orderlist/OrderListDialogTemplates.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Win/MessageBox.h"

#include <cmath>

namespace {
constexpr char kRefundCaption[] = "Fennick Order Processing";

// Amounts compared as the refund stores them, to the penny.
long Pennies(double amount) {
    return std::lround(amount * 100.0);
}
} // namespace

CIssueRefundDlg::CIssueRefundDlg(double paid, CWnd* parent)
    : CDialog(OrderListDialogTemplate(IDD_ISSUE_REFUND), parent), m_dAmount(paid), m_dPaid(paid) {}

void CIssueRefundDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_ISSUE_REFUND_AMOUNT, m_dAmount);
    DDX_Text(pDX, IDC_ISSUE_REFUND_TITLE, m_strLineTitle);
    DDX_Text(pDX, IDC_ISSUE_REFUND_ITEM, m_strItemText);
    DDX_Text(pDX, IDC_ISSUE_REFUND_PREFIX, m_strPrefix);
    DDX_Check(pDX, IDC_ISSUE_REFUND_SHIPPED, m_bShipped);
}

void CIssueRefundDlg::OnOK() {
    if (!UpdateData(TRUE))
        return;
    if (Pennies(m_dAmount) > Pennies(m_dPaid)) {
        CString question;
        question.Format(kMoreThanPaidQuestion, m_dPaid, m_dAmount);
        if (MessageBoxA(GetSafeHwnd(), question, kRefundCaption,
                        MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
            if (CWnd* amount = GetDlgItem(IDC_ISSUE_REFUND_AMOUNT))
                amount->SetFocus();
            return;
        }
    }
    EndDialog(IDOK);
}
