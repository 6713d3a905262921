/*
 * Edits two lists through one set of handlers, each given the table row that names its list's
 * controls and labels. OnInitDialog copies the caller's arrays into the list boxes, every edit
 * happens there, and only OnOK copies them back, so cancelling leaves the arrays as they were. The
 * arrays are held by reference and must outlive the dialog.
 */
#include "Common/Ui/ListEditDlg.h"

#include "Common/Ui/CommonDialogTemplates.h"
#include "Common/Ui/HelpKey.h"
#include "Common/Ui/NameEntryDlg.h"
#include "Platform/Ui/DataExchange.h"

namespace {
// The entry equal to the text, other than 'except'; -1 when there is none.
int FindEqual(const CListBox& list, const CString& text, int except) {
    // Passing -1 as 'except' leaves no entry out, since the indexes start at 0.
    for (int i = 0; i < list.GetCount(); ++i)
        if (i != except && list.GetText(i) == text)
            return i;
    return -1;
}
} // namespace

// The index picks the entry of m_lists, and OnInitDialog and OnOK pair 0 with the prefixes and 1
// with the words, so the numbers must keep to that order.
const CListEditDlg::ListIds CListEditDlg::kLists[2] = {
    {0, IDC_PREFIX_LIST, IDC_PREFIX_ADD, IDC_PREFIX_REMOVE, IDC_PREFIX_CHANGE,
     "&Prefix text to add:", "&Prefix text to change:"},
    {1, IDC_WORD_LIST, IDC_WORD_ADD, IDC_WORD_REMOVE, IDC_WORD_CHANGE, "&Word to add:", "&Word to change:"},
};

CListEditDlg::CListEditDlg(CStringArray& prefixes, CStringArray& words, CWnd* parent)
    : CDialog(CommonDialogTemplate(IDD_LIST_EDIT), parent), m_prefixes(prefixes), m_words(words) {
    for (const ListIds& ids : kLists) {
        // The handlers keep a reference to the table row, which is static and so outlives the
        // dialog.
        On(BN_CLICKED, ids.add, [this, &ids] { OnAdd(ids); });
        On(BN_CLICKED, ids.change, [this, &ids] { OnChange(ids); });
        On(LBN_DBLCLK, ids.list, [this, &ids] { OnChange(ids); });
        On(BN_CLICKED, ids.remove, [this, &ids] { OnRemove(ids); });
        On(LBN_SELCHANGE, ids.list, [this] { UpdateButtons(); });
    }
    On(BN_CLICKED, IDHELP, [] { CHelpKey::ShowHelp(IDD_LIST_EDIT); });
}

void CListEditDlg::DoDataExchange(CDataExchange* pDX) {
    for (const ListIds& ids : kLists)
        DDX_Control(pDX, ids.list, m_lists[ids.index]);
}

BOOL CListEditDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CStringArray* arrays[2] = {&m_prefixes, &m_words};
    for (int k = 0; k < 2; ++k) {
        CListBox* list = &m_lists[k];
        for (int i = 0; i < arrays[k]->GetSize(); ++i)
            list->AddString((*arrays[k])[i]);
        // An empty list has nothing to select, and UpdateButtons then disables its Change and
        // Remove buttons.
        list->SetCurSel(0);
    }
    UpdateButtons();
    return TRUE;
}

void CListEditDlg::UpdateButtons() {
    for (const ListIds& ids : kLists) {
        bool selected = m_lists[ids.index].GetCurSel() >= 0;
        GetDlgItem(ids.change)->EnableWindow(selected);
        GetDlgItem(ids.remove)->EnableWindow(selected);
    }
}

void CListEditDlg::OnAdd(const ListIds& ids) {
    CNameEntryDlg entry(ids.addLabel, CString(), nullptr, -1, CString(), CString(), CString(), CString(),
                        FALSE, FALSE, FALSE, this);
    if (entry.DoModal() != IDOK)
        return;
    CString text = entry.m_strName;
    // Trimming comes before the tests, so " St " counts as a duplicate of "St". Blank and
    // duplicate texts are dropped without a message.
    text.Trim();
    CListBox* list = &m_lists[ids.index];
    if (text.IsEmpty() || FindEqual(*list, text, -1) >= 0)
        return;
    list->SetCurSel(list->AddString(text));
    UpdateButtons();
}

void CListEditDlg::OnChange(const ListIds& ids) {
    CListBox* list = &m_lists[ids.index];
    int selected = list->GetCurSel();
    if (selected < 0)
        return;
    CNameEntryDlg entry(ids.changeLabel, list->GetText(selected), nullptr, selected, CString(), CString(),
                        CString(), CString(), FALSE, FALSE, FALSE, this);
    if (entry.DoModal() != IDOK)
        return;
    CString text = entry.m_strName;
    text.Trim();
    // The entry's own position is left out of the search, so confirming it unchanged is no
    // duplicate.
    if (text.IsEmpty() || FindEqual(*list, text, selected) >= 0)
        return;
    // Deleting and inserting at the same position keeps the list order, which OnOK writes back.
    // The selection goes with the deleted entry and is set again.
    list->DeleteString(selected);
    list->InsertString(selected, text);
    list->SetCurSel(selected);
    UpdateButtons();
}

void CListEditDlg::OnRemove(const ListIds& ids) {
    CListBox* list = &m_lists[ids.index];
    int selected = list->GetCurSel();
    if (selected < 0)
        return;
    int left = list->DeleteString(selected);
    // The entry that moves up is selected, or the new last one. Of three entries, removing 1
    // leaves two and selects 1; removing 2 also selects 1. Removing a sole entry gives -1, no
    // selection.
    list->SetCurSel(selected < left ? selected : left - 1);
    UpdateButtons();
}

void CListEditDlg::OnOK() {
    CStringArray* arrays[2] = {&m_prefixes, &m_words};
    for (int k = 0; k < 2; ++k) {
        CListBox* list = &m_lists[k];
        arrays[k]->RemoveAll();
        for (int i = 0; i < list->GetCount(); ++i)
            arrays[k]->Add(list->GetText(i));
    }
    EndDialog(IDOK);
}
