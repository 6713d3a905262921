/*
 * Carries out a page's side of the talk with its sheet: its window is made on demand, leaving
 * stores the controls' values and returning reloads them.
 */
#include "Platform/Ui/PropertyPage.h"

#include "Platform/Ui/PropertySheet.h"

CPropertyPage::CPropertyPage(UINT templateId, UINT) : CDialog(templateId) {}

CPropertyPage::CPropertyPage(const DialogTemplate* dialogTemplate) : CDialog(dialogTemplate) {}

BOOL CPropertyPage::CreatePage(QWidget* container) {
    if (GetWidget())
        return TRUE;
    if (!CreateWindowFromTemplate(container, true))
        return FALSE;
    // Set anew for each window, so the first OnSetActive skips a reload straight after
    // OnInitDialog.
    m_bFirstSetActive = true;
    OnInitDialog();
    return TRUE;
}

BOOL CPropertyPage::OnSetActive() {
    if (m_bFirstSetActive)
        m_bFirstSetActive = false;
    else
        UpdateData(FALSE);
    return TRUE;
}

BOOL CPropertyPage::OnKillActive() {
    return UpdateData(TRUE);
}

BOOL CPropertyPage::OnApply() {
    OnOK();
    return TRUE;
}

void CPropertyPage::SetModified(BOOL changed) {
    // The mark must be set first, since PageModified reads it.
    m_bModified = changed;
    if (m_pSheet)
        m_pSheet->PageModified();
}

CString CPropertyPage::GetCaption() const {
    if (!m_strCaption.IsEmpty())
        return m_strCaption;
    return GetTemplate() ? GetTemplate()->caption : CString();
}
