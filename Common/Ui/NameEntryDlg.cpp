/*
 * Runs a name entry dialog whose optional parts appear according to the constructor's arguments.
 * OnInitDialog shows the parts in use, UpdateControls keeps the dependent controls enabled or
 * disabled as the user types and clicks, and OnOK validates before closing. The results stay in
 * the public members for the caller to read after the dialog ends.
 */
#include "Common/Ui/NameEntryDlg.h"

#include "Common/Ui/CommonDialogTemplates.h"
#include "Common/Ui/ListPickDlg.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/Edit.h"
#include "Platform/Ui/ListBox.h"
#include "Platform/Ui/WinApp.h"
#include "Platform/Win/MessageBox.h"

// Whether this is a new entry is settled here from the initial name, so typing or clearing the
// name later does not change it. The names array is kept by pointer and not copied, so it must
// outlive the dialog.
CNameEntryDlg::CNameEntryDlg(const CString& prompt, const CString& name, const CStringArray* names, int index,
                             const CString& caption, const CString& listLabel, const CString& valueLabel,
                             const CString& value, BOOL exclude, BOOL pickMode, BOOL secondCheck,
                             CWnd* parent, const CString& restoreName)
    : CDialog(CommonDialogTemplate(IDD_NAME_ENTRY), parent), m_strName(name), m_strValue(value),
      m_bExclude(exclude ? 1 : 0), m_bSecondCheck(secondCheck ? 1 : 0), m_nIndex(index), m_strPrompt(prompt),
      m_strCaption(caption), m_strListLabel(listLabel), m_strValueLabel(valueLabel),
      m_strRestoreName(restoreName), m_pNames(names), m_bPickMode(pickMode != FALSE),
      m_bNewEntry(name.IsEmpty()) {
    On(EN_CHANGE, IDC_NAME, [this] { UpdateControls(); });
    On(BN_CLICKED, IDC_EXCLUDE, [this] { UpdateControls(); });
    On(BN_CLICKED, IDC_RESTORE, [this] { SetDlgItemText(IDC_NAME, m_strRestoreName); });
    On(BN_CLICKED, IDC_PICK, [this] { OnPick(); });
}

void CNameEntryDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_NAME_LIST, m_list);
    DDX_Control(pDX, IDC_NAME, m_nameEdit);
    DDX_Control(pDX, IDC_VALUE, m_valueEdit);
    DDX_Text(pDX, IDC_NAME, m_strName);
    DDV_MaxChars(pDX, m_strName, kMaxText);
    // Without a value label the second text and both flags are not exchanged, and keep the values
    // given to the constructor.
    if (!m_strValueLabel.IsEmpty()) {
        DDX_Text(pDX, IDC_VALUE, m_strValue);
        DDV_MaxChars(pDX, m_strValue, kMaxText);
        DDX_Check(pDX, IDC_EXCLUDE, m_bExclude);
        DDX_Check(pDX, IDC_SECOND_CHECK, m_bSecondCheck);
    }
}

BOOL CNameEntryDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (!m_strCaption.IsEmpty())
        SetWindowText(m_strCaption);
    if (!m_strPrompt.IsEmpty())
        SetDlgItemText(IDC_NAME_LABEL, m_strPrompt);
    // The edits limit what can be typed; DoDataExchange checks the same limit again when the text
    // is read.
    m_nameEdit.SetLimitText(kMaxText);
    m_valueEdit.SetLimitText(kMaxText);

    // The list serves to place a new entry, so an existing entry or pick mode leaves it unfilled.
    if (m_pNames && IsNewEntry() && !m_bPickMode) {
        CListBox* list = &m_list;
        for (int i = 0; i < m_pNames->GetSize(); ++i)
            list->AddString((*m_pNames)[i]);
        list->SetCurSel(m_nIndex);
        if (!m_strListLabel.IsEmpty())
            SetDlgItemText(IDC_NAME_LIST_LABEL, m_strListLabel);
        GetDlgItem(IDC_NAME_LIST_LABEL)->ShowWindow(SW_SHOW);
        list->ShowWindow(SW_SHOW);
    }
    if (!m_strRestoreName.IsEmpty())
        GetDlgItem(IDC_RESTORE)->ShowWindow(SW_SHOW);
    if (!m_strValueLabel.IsEmpty()) {
        SetDlgItemText(IDC_VALUE_LABEL, m_strValueLabel);
        for (int id : {IDC_VALUE_LABEL, IDC_VALUE, IDC_EXCLUDE, IDC_SECOND_CHECK})
            GetDlgItem(id)->ShowWindow(SW_SHOW);
    }
    if (m_bPickMode) {
        GetDlgItem(IDC_PICK)->ShowWindow(SW_SHOW);
        GetDlgItem(IDC_PICK)->EnableWindow(m_pNames && m_pNames->GetSize() > 0);
    }
    // Comes last, since the state of the buttons depends on the name and flags already being in
    // the controls.
    UpdateControls();
    return TRUE;
}

void CNameEntryDlg::UpdateControls() {
    if (!m_strRestoreName.IsEmpty())
        GetDlgItem(IDC_RESTORE)->EnableWindow(GetDlgItemText(IDC_NAME) != m_strRestoreName);
    // Only the enabled state follows the first flag; a tick already made in the second one is not
    // cleared.
    GetDlgItem(IDC_SECOND_CHECK)->EnableWindow(IsDlgButtonChecked(IDC_EXCLUDE) == BST_CHECKED);
}

void CNameEntryDlg::OnPick() {
    if (!m_pNames)
        return;
    CListPickDlg pick(*m_pNames, this);
    if (pick.DoModal() != IDOK)
        return;
    // The picked name goes at the end of the text, not at the cursor: "abc" with NAME chosen
    // becomes "abc[%NAME%]".
    SetDlgItemText(IDC_VALUE, GetDlgItemText(IDC_VALUE) + "[%" + pick.m_strChosen + "%]");
}

void CNameEntryDlg::OnOK() {
    // A failed exchange, such as a text over kMaxText, leaves the dialog open.
    if (!UpdateData(TRUE))
        return;
    // For a new entry the index becomes the row selected in the list, or -1 with no selection. An
    // existing entry keeps its given index, which the duplicate check below relies on.
    if (IsNewEntry() && m_pNames && !m_bPickMode)
        m_nIndex = m_list.GetCurSel();
    // True only with a names array, so the loop can use the pointer. With no array, or in pick
    // mode, even an empty name is accepted.
    if (ChecksNames()) {
        if (m_strName.IsEmpty()) {
            MessageBoxA(GetSafeHwnd(), "You must enter a name", AfxGetAppName(), MB_OK | MB_ICONEXCLAMATION);
            GotoDlgCtrl(GetDlgItem(IDC_NAME));
            return;
        }
        for (int i = 0; i < m_pNames->GetSize(); ++i) {
            // An existing entry may keep its own name: in A, B, C with index 2, C passes but A is
            // refused at i = 0. For a new entry the index is only a chosen place, so a match at
            // any position counts.
            if ((*m_pNames)[i] == m_strName && (IsNewEntry() || i != m_nIndex)) {
                MessageBoxA(GetSafeHwnd(), "The name has already been used", AfxGetAppName(),
                            MB_OK | MB_ICONEXCLAMATION);
                GotoDlgCtrl(GetDlgItem(IDC_NAME));
                return;
            }
        }
    }
    EndDialog(IDOK);
}
