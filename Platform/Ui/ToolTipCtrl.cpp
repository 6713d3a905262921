/*
 * Keeps tooltip texts by window handle and copies them onto the Qt widgets, so switching tips off
 * clears the widgets but not the texts.
 */
#include "Platform/Ui/ToolTipCtrl.h"

#include "Platform/Ui/QtText.h"

#include <QWidget>

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD) {
    m_pParent = parent;
    return parent != nullptr;
}

BOOL CToolTipCtrl::AddTool(CWnd* control, const CString& text) {
    if (!control || !control->GetWidget())
        return FALSE;
    // A second add for the same control replaces its text.
    m_texts[control->GetSafeHwnd()] = text;
    if (m_bActive)
        control->GetWidget()->setToolTip(ToQt(text));
    return TRUE;
}

void CToolTipCtrl::DelTool(CWnd* control) {
    if (!control)
        return;
    m_texts.erase(control->GetSafeHwnd());
    if (QWidget* widget = control->GetWidget())
        widget->setToolTip(QString());
}

void CToolTipCtrl::Activate(BOOL active) {
    m_bActive = active;
    // A handle without a window or widget is passed over, and its text stays in the map.
    for (auto& [handle, text] : m_texts)
        if (CWnd* control = CWnd::FromHandle(handle); control && control->GetWidget())
            control->GetWidget()->setToolTip(active ? ToQt(text) : QString());
}

CString CToolTipCtrl::GetText(CWnd* control) const {
    auto found = control ? m_texts.find(control->GetSafeHwnd()) : m_texts.end();
    return found == m_texts.end() ? CString() : found->second;
}
