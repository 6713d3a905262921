#include "Main/Ui/orderlist/IssueRefundDlg.h"

#include "Main/Ui/orderlist/OrderListDialogIds.h"
#include "Main/Ui/orderlist/OrderListDialogTemplates.h"
#include "Platform/Ui/DataExchange.h"

CIssueRefundDlg::CIssueRefundDlg(double amount, CWnd* parent)
    : CDialog(OrderListDialogTemplate(IDD_ISSUE_REFUND), parent), m_dAmount(amount) {}

void CIssueRefundDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_ISSUE_REFUND_AMOUNT, m_dAmount);
    DDX_Text(pDX, IDC_ISSUE_REFUND_TITLE, m_strLineTitle);
    DDX_Text(pDX, IDC_ISSUE_REFUND_ITEM, m_strItemText);
    DDX_Text(pDX, IDC_ISSUE_REFUND_PREFIX, m_strPrefix);
    DDX_Check(pDX, IDC_ISSUE_REFUND_SHIPPED, m_bShipped);
}
