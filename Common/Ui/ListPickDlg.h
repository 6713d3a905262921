#pragma once
// CListPickDlg: picks one text of the caller's list; the first is selected, a double click is OK.
#include "Platform/Ui/Dialog.h"
#include "Platform/Ui/ListBox.h"

class CListPickDlg : public CDialog {
public:
    explicit CListPickDlg(const CStringArray& list, CWnd* parent = nullptr);

    // The chosen text after OK.
    CString m_strChosen;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    const CStringArray& m_list;
    CListBox m_listBox;
};
