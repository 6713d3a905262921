/*
 * Declares the edit control wrapper, which keeps no state of its own and works on the widget of
 * its CWnd base.
 */
#pragma once
#include "Platform/Ui/Wnd.h"

class CEdit : public CWnd {
public:
    void SetLimitText(UINT maxChars);
    // 0 lifts the limit, after which GetLimitText reports 30000.
    void LimitText(int maxChars = 0) { SetLimitText(static_cast<UINT>(maxChars)); }
    UINT GetLimitText() const;
    // Character positions; (0, -1) selects all, (-1, 0) removes the selection.
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    void GetSel(int& start, int& end) const;
    void ReplaceSel(const CString& text, BOOL canUndo = FALSE);
    BOOL SetReadOnly(BOOL readOnly = TRUE);
    int GetLineCount() const;
};
