#pragma once
// A list box. Changes the program makes send no LBN_SELCHANGE, as on Windows.
#include "Platform/Ui/Wnd.h"

#include <vector>

class QListWidget;

class CListBox : public CWnd {
public:
    int GetCount() const;
    // The index the string got (sorted boxes place it in order), LB_ERR without a window.
    int AddString(const CString& text);
    int InsertString(int index, const CString& text);
    // The number of strings left, LB_ERR for a bad index.
    int DeleteString(int index);
    void ResetContent();
    CString GetText(int index) const;
    void GetText(int index, CString& text) const { text = GetText(index); }
    int GetTextLen(int index) const { return GetText(index).GetLength(); }
    // The first string from after start that begins with (FindString) or equals (FindStringExact)
    // the text, ignoring case; LB_ERR when none does.
    int FindString(int start, const CString& text) const;
    int FindStringExact(int start, const CString& text) const;
    int SelectString(int start, const CString& text);

    int GetCurSel() const;
    int SetCurSel(int index);
    int GetSel(int index) const;
    int SetSel(int index, BOOL select = TRUE);
    int GetSelCount() const;
    std::vector<int> GetSelItems() const;

    DWORD_PTR GetItemData(int index) const;
    int SetItemData(int index, DWORD_PTR data);
    int GetTopIndex() const;
    int SetTopIndex(int index);
    int GetHorizontalExtent() const;
    void SetHorizontalExtent(int width);

    QListWidget* GetListWidget() const;
};
