/*
 * Moves one caption text between the opener's string and the edit box, checking it against
 * kTextLength, 100 characters.
 */
#include "Main/Ui/orders/CustomValueEntryDlg.h"

#include "Main/Ui/orders/OrdersDialogTemplates.h"
#include "Platform/Ui/DataExchange.h"

CCustomValueEntryDlg::CCustomValueEntryDlg(CWnd* parent)
    : CDialog(OrdersDialogTemplate(IDD_CUSTOM_VALUE_ENTRY), parent) {}

void CCustomValueEntryDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_CUSTOM_ENTRY_TEXT, m_sText);
    DDV_MaxChars(pDX, m_sText, kTextLength);
}
