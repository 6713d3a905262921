#pragma once
// CListEditDlg: edits two lists of words (the address formats' prefixes and exception words)
// that the caller owns; OK writes both back in list order.
#include "Platform/Ui/Dialog.h"
#include "Platform/Ui/ListBox.h"

class CListEditDlg : public CDialog {
public:
    CListEditDlg(CStringArray& prefixes, CStringArray& words, CWnd* parent = nullptr);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    struct ListIds {
        int index, list, add, remove, change;
        const char* addLabel;
        const char* changeLabel;
    };
    static const ListIds kLists[2];

    void UpdateButtons();
    void OnAdd(const ListIds& ids);
    void OnChange(const ListIds& ids);
    void OnRemove(const ListIds& ids);

    CListBox m_lists[2];
    CStringArray& m_prefixes;
    CStringArray& m_words;
};
