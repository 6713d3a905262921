/*
 * Asks for the details of a refund: the given amount fills its box at the start, and the exchange
 * carries it, three texts and the shipped tick between controls and members.
 */
#include "Main/Ui/mail/IssueRefundDlg.h"

#include "Main/Ui/mail/MailDialogIds.h"
#include "Main/Ui/mail/MailDialogTemplates.h"
#include "Platform/Ui/DataExchange.h"

CIssueRefundDlg::CIssueRefundDlg(double amount, CWnd* parent)
    : CDialog(MailDialogTemplate(IDD_ISSUE_REFUND), parent), m_dAmount(amount) {}

void CIssueRefundDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_ISSUE_REFUND_AMOUNT, m_dAmount);
    DDX_Text(pDX, IDC_ISSUE_REFUND_TITLE, m_strLineTitle);
    DDX_Text(pDX, IDC_ISSUE_REFUND_ITEM, m_strItemText);
    DDX_Text(pDX, IDC_ISSUE_REFUND_PREFIX, m_strPrefix);
    DDX_Check(pDX, IDC_ISSUE_REFUND_SHIPPED, m_bShipped);
}
