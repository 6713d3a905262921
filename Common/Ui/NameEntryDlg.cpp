#include "Common/Ui/NameEntryDlg.h"

#include "Common/Ui/CommonDialogTemplates.h"
#include "Common/Ui/ListPickDlg.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/Edit.h"
#include "Platform/Ui/ListBox.h"
#include "Platform/Ui/WinApp.h"
#include "Platform/Win/MessageBox.h"

namespace {
constexpr int kTemplate = 147;
constexpr int kNameLabel = 1625;
constexpr int kName = 1623;
constexpr int kRestore = 1070;
constexpr int kListLabel = 1085;
constexpr int kList = 1084;
constexpr int kValueLabel = 1627;
constexpr int kValue = 1626;
constexpr int kPick = 1303;
constexpr int kExclude = 1234;
constexpr int kSecondCheck = 1235;
} // namespace

CNameEntryDlg::CNameEntryDlg(const CString& prompt, const CString& name, const CStringArray* names, int index,
                             const CString& caption, const CString& listLabel, const CString& valueLabel,
                             const CString& value, BOOL exclude, BOOL pickMode, BOOL secondCheck,
                             CWnd* parent, const CString& restoreName)
    : CDialog(CommonDialogTemplate(kTemplate), parent), m_strName(name), m_strValue(value),
      m_bExclude(exclude ? 1 : 0), m_bSecondCheck(secondCheck ? 1 : 0), m_nIndex(index), m_strPrompt(prompt),
      m_strCaption(caption), m_strListLabel(listLabel), m_strValueLabel(valueLabel),
      m_strRestoreName(restoreName), m_pNames(names), m_bPickMode(pickMode != FALSE),
      m_bNewEntry(name.IsEmpty()) {
    On(EN_CHANGE, kName, [this] { UpdateControls(); });
    On(BN_CLICKED, kExclude, [this] { UpdateControls(); });
    On(BN_CLICKED, kRestore, [this] { SetDlgItemText(kName, m_strRestoreName); });
    On(BN_CLICKED, kPick, [this] { OnPick(); });
}

void CNameEntryDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, kList, m_list);
    DDX_Control(pDX, kName, m_nameEdit);
    DDX_Control(pDX, kValue, m_valueEdit);
    DDX_Text(pDX, kName, m_strName);
    DDV_MaxChars(pDX, m_strName, kMaxText);
    if (!m_strValueLabel.IsEmpty()) {
        DDX_Text(pDX, kValue, m_strValue);
        DDV_MaxChars(pDX, m_strValue, kMaxText);
        DDX_Check(pDX, kExclude, m_bExclude);
        DDX_Check(pDX, kSecondCheck, m_bSecondCheck);
    }
}

BOOL CNameEntryDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (!m_strCaption.IsEmpty())
        SetWindowText(m_strCaption);
    if (!m_strPrompt.IsEmpty())
        SetDlgItemText(kNameLabel, m_strPrompt);
    m_nameEdit.SetLimitText(kMaxText);
    m_valueEdit.SetLimitText(kMaxText);

    if (m_pNames && IsNewEntry() && !m_bPickMode) {
        CListBox* list = &m_list;
        for (int i = 0; i < m_pNames->GetSize(); ++i)
            list->AddString((*m_pNames)[i]);
        list->SetCurSel(m_nIndex);
        if (!m_strListLabel.IsEmpty())
            SetDlgItemText(kListLabel, m_strListLabel);
        GetDlgItem(kListLabel)->ShowWindow(SW_SHOW);
        list->ShowWindow(SW_SHOW);
    }
    if (!m_strRestoreName.IsEmpty())
        GetDlgItem(kRestore)->ShowWindow(SW_SHOW);
    if (!m_strValueLabel.IsEmpty()) {
        SetDlgItemText(kValueLabel, m_strValueLabel);
        for (int id : {kValueLabel, kValue, kExclude, kSecondCheck})
            GetDlgItem(id)->ShowWindow(SW_SHOW);
    }
    if (m_bPickMode) {
        GetDlgItem(kPick)->ShowWindow(SW_SHOW);
        GetDlgItem(kPick)->EnableWindow(m_pNames && m_pNames->GetSize() > 0);
    }
    UpdateControls();
    return TRUE;
}

void CNameEntryDlg::UpdateControls() {
    if (!m_strRestoreName.IsEmpty())
        GetDlgItem(kRestore)->EnableWindow(GetDlgItemText(kName) != m_strRestoreName);
    GetDlgItem(kSecondCheck)->EnableWindow(IsDlgButtonChecked(kExclude) == BST_CHECKED);
}

void CNameEntryDlg::OnPick() {
    if (!m_pNames)
        return;
    CListPickDlg pick(*m_pNames, this);
    if (pick.DoModal() != IDOK)
        return;
    SetDlgItemText(kValue, GetDlgItemText(kValue) + "[%" + pick.m_strChosen + "%]");
}

void CNameEntryDlg::OnOK() {
    if (!UpdateData(TRUE))
        return;
    if (IsNewEntry() && m_pNames && !m_bPickMode)
        m_nIndex = m_list.GetCurSel();
    if (ChecksNames()) {
        if (m_strName.IsEmpty()) {
            MessageBoxA(GetSafeHwnd(), "You must enter a name", AfxGetAppName(), MB_OK | MB_ICONEXCLAMATION);
            GotoDlgCtrl(GetDlgItem(kName));
            return;
        }
        for (int i = 0; i < m_pNames->GetSize(); ++i) {
            if ((*m_pNames)[i] == m_strName && (IsNewEntry() || i != m_nIndex)) {
                MessageBoxA(GetSafeHwnd(), "The name has already been used", AfxGetAppName(),
                            MB_OK | MB_ICONEXCLAMATION);
                GotoDlgCtrl(GetDlgItem(kName));
                return;
            }
        }
    }
    EndDialog(IDOK);
}
