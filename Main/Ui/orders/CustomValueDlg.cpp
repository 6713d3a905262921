/*
 * Moves a filter's SQL and name between the opener's strings and the controls, checking the name
 * against kNameLength, 40 characters, but not the SQL.
 */
#include "Main/Ui/orders/CustomValueDlg.h"

#include "Main/Ui/orders/OrdersDialogTemplates.h"
#include "Platform/Ui/DataExchange.h"

CCustomValueDlg::CCustomValueDlg(CWnd* parent) : CDialog(OrdersDialogTemplate(IDD_CUSTOM_FILTER), parent) {}

void CCustomValueDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_CUSTOM_FILTER_NOTE, m_lblNote);
    DDX_Text(pDX, IDC_CUSTOM_FILTER_SQL, m_sFilterSql);
    DDX_Text(pDX, IDC_CUSTOM_FILTER_NAME, m_sFilterName);
    DDV_MaxChars(pDX, m_sFilterName, kNameLength);
}
