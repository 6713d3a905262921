/*
 * Adds wizard header texts to a property page. The constructors switch on a flag for each text
 * that is not empty, and the sheet asks GetWizardHeader for the result.
 */
#include "Platform/Ui/PropertyPageEx.h"

CPropertyPageEx::CPropertyPageEx(UINT templateId, UINT captionId, const CString& headerTitle,
                                 const CString& headerSubTitle)
    : CPropertyPage(templateId, captionId), m_strHeaderTitle(headerTitle),
      m_strHeaderSubTitle(headerSubTitle) {
    SetHeaderFlags();
}

CPropertyPageEx::CPropertyPageEx(const DialogTemplate* dialogTemplate, const CString& headerTitle,
                                 const CString& headerSubTitle)
    : CPropertyPage(dialogTemplate), m_strHeaderTitle(headerTitle), m_strHeaderSubTitle(headerSubTitle) {
    SetHeaderFlags();
}

// Runs only at construction: a title assigned later shows only if its flag is set too.
void CPropertyPageEx::SetHeaderFlags() {
    if (!m_strHeaderTitle.IsEmpty())
        m_psp.dwFlags |= PSP_USEHEADERTITLE;
    if (!m_strHeaderSubTitle.IsEmpty())
        m_psp.dwFlags |= PSP_USEHEADERSUBTITLE;
}

bool CPropertyPageEx::GetWizardHeader(CString& title, CString& subTitle) const {
    // Hiding wins over the texts, and both outputs are then left untouched.
    if (m_psp.dwFlags & PSP_HIDEHEADER)
        return false;
    title = (m_psp.dwFlags & PSP_USEHEADERTITLE) ? m_strHeaderTitle : CString();
    subTitle = (m_psp.dwFlags & PSP_USEHEADERSUBTITLE) ? m_strHeaderSubTitle : CString();
    return true;
}
