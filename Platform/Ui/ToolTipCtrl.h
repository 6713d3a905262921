#pragma once
// Tooltips for controls of a window; Qt shows them, this keeps their texts and the on/off switch.
#include "Platform/Ui/Wnd.h"

#include <map>

class CToolTipCtrl {
public:
    BOOL Create(CWnd* parent, DWORD style = 0);
    BOOL AddTool(CWnd* control, const CString& text);
    void UpdateTipText(const CString& text, CWnd* control) { AddTool(control, text); }
    void DelTool(CWnd* control);
    void Activate(BOOL active);
    CString GetText(CWnd* control) const;

private:
    CWnd* m_pParent = nullptr;
    bool m_bActive = true;
    std::map<HWND, CString> m_texts;
};
