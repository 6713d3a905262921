#pragma once
// CNameEntryDlg: asks for a name, optionally checked against a list of names already used, and
// optionally a second text with two flags. For a new entry (empty name) the list also chooses
// where the entry goes; for an existing entry the caller gives its position in the list.
#include "Platform/Ui/Dialog.h"
#include "Platform/Ui/Edit.h"
#include "Platform/Ui/ListBox.h"

class CNameEntryDlg : public CDialog {
public:
    // names: the names already used, or null. index: the entry's own position, -1 for a new one.
    // valueLabel: when not empty, the second text, its label and the two flags are shown.
    // pickMode: a pick button appends a listed name to the second text instead of the list
    // being shown and checked. restoreName: when not empty, a button puts it back as the name.
    CNameEntryDlg(const CString& prompt, const CString& name, const CStringArray* names, int index,
                  const CString& caption = CString(), const CString& listLabel = CString(),
                  const CString& valueLabel = CString(), const CString& value = CString(),
                  BOOL exclude = FALSE, BOOL pickMode = FALSE, BOOL secondCheck = FALSE,
                  CWnd* parent = nullptr, const CString& restoreName = CString());

    static constexpr int kMaxText = 2047;

    CString m_strName;
    CString m_strValue;
    int m_bExclude;
    int m_bSecondCheck;
    // The chosen position for a new entry, the given one for an existing entry.
    int m_nIndex;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    bool IsNewEntry() const { return m_bNewEntry; }
    bool ChecksNames() const { return m_pNames && !m_bPickMode; }
    void UpdateControls();
    void OnPick();

    CListBox m_list;
    CEdit m_nameEdit;
    CEdit m_valueEdit;
    CString m_strPrompt;
    CString m_strCaption;
    CString m_strListLabel;
    CString m_strValueLabel;
    CString m_strRestoreName;
    const CStringArray* m_pNames;
    bool m_bPickMode;
    bool m_bNewEntry;
};
