/*
 * Fills a list box from the caller's array and, on OK or a double click, copies the selected text
 * to m_strChosen before closing.
 */
#include "Common/Ui/ListPickDlg.h"

#include "Common/Ui/CommonDialogTemplates.h"
#include "Platform/Ui/DataExchange.h"

CListPickDlg::CListPickDlg(const CStringArray& list, CWnd* parent)
    : CDialog(CommonDialogTemplate(IDD_LIST_PICK), parent), m_list(list) {
    On(LBN_DBLCLK, IDC_PICK_LIST, [this] { OnOK(); });
}

void CListPickDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_PICK_LIST, m_listBox);
}

BOOL CListPickDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CListBox* list = &m_listBox;
    for (int i = 0; i < m_list.GetSize(); ++i)
        list->AddString(m_list[i]);
    list->SetCurSel(0);
    return TRUE;
}

void CListPickDlg::OnOK() {
    CListBox* list = &m_listBox;
    int selected = list->GetCurSel();
    // With nothing selected the choice is an empty string, though the dialog still ends with IDOK.
    m_strChosen = selected >= 0 ? list->GetText(selected) : CString();
    EndDialog(IDOK);
}
