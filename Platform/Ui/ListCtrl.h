#pragma once
// A list view in report mode: columns, rows with subitems, check boxes (LVS_EX_CHECKBOXES),
// selection and item data. Selection and check changes, also those the program makes, send
// LVN_ITEMCHANGED with the row and its old and new state, as on Windows.
#include "Platform/Afx/Collections.h"
#include "Platform/Ui/Wnd.h"

class QTreeWidget;
class CImageList;

class CListCtrl : public CWnd {
public:
    DWORD GetExtendedStyle() const;
    DWORD SetExtendedStyle(DWORD exStyle);

    int InsertColumn(int column, const CString& heading, int format = LVCFMT_LEFT, int width = -1,
                     int subItem = -1);
    BOOL DeleteColumn(int column);
    int GetColumnCount() const;
    int GetColumnWidth(int column) const;
    BOOL SetColumnWidth(int column, int width);

    int GetItemCount() const;
    // Index of the new row, -1 without a window.
    int InsertItem(int item, const CString& text, int image = -1);
    BOOL DeleteItem(int item);
    BOOL DeleteAllItems();
    BOOL SetItemText(int item, int subItem, const CString& text);
    CString GetItemText(int item, int subItem) const;
    BOOL SetItemData(int item, DWORD_PTR data);
    DWORD_PTR GetItemData(int item) const;
    int FindItemByData(DWORD_PTR data) const;

    BOOL GetCheck(int item) const;
    BOOL SetCheck(int item, BOOL check = TRUE);

    // LVIS_SELECTED and LVIS_FOCUSED.
    UINT GetItemState(int item, UINT mask) const;
    BOOL SetItemState(int item, UINT state, UINT mask);
    UINT GetSelectedCount() const;
    // The next row after start (-1: from the first) with the flag LVNI_SELECTED or LVNI_FOCUSED.
    int GetNextItem(int start, UINT flags) const;
    POSITION GetFirstSelectedItemPosition() const;
    int GetNextSelectedItem(POSITION& position) const;
    int GetSelectionMark() const;
    BOOL EnsureVisible(int item, BOOL partialOK = FALSE);
    int GetTopIndex() const;

    CImageList* SetImageList(CImageList* images, int kind);

    QTreeWidget* GetTreeWidget() const;

private:
    CImageList* m_pSmallImages = nullptr;
};
