#pragma once
// A combo box. Selecting from the program sends no CBN_SELCHANGE, as on Windows.
#include "Platform/Ui/Wnd.h"

class QComboBox;

class CComboBox : public CWnd {
public:
    int GetCount() const;
    // Sorted boxes (CBS_SORT) place the string in order, ignoring case.
    int AddString(const CString& text);
    int InsertString(int index, const CString& text);
    int DeleteString(int index);
    void ResetContent();
    int GetLBText(int index, CString& text) const;
    CString GetLBText(int index) const;
    int GetLBTextLen(int index) const { return GetLBText(index).GetLength(); }
    int FindString(int start, const CString& text) const;
    int FindStringExact(int start, const CString& text) const;
    int SelectString(int start, const CString& text);
    int GetCurSel() const;
    int SetCurSel(int index);
    DWORD_PTR GetItemData(int index) const;
    int SetItemData(int index, DWORD_PTR data);
    BOOL LimitText(int maxChars);

    QComboBox* GetComboWidget() const;
};
