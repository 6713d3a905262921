/*
 * Shows the wizard's opening page with two styled labels, and offers Next alone because nothing
 * comes before it.
 */
#include "Main/Ui/mail/IntroPage.h"

#include "Main/Ui/mail/WizardDialogTemplates.h"
#include "Platform/Ui/PropertySheet.h"

CIntroPage::CIntroPage() : CPropertyPageEx(WizardDialogTemplate(IDD_WIZ_INTRO)) {
    // Drops the sheet's header strip for this page, leaving its area to the template.
    m_psp.dwFlags |= PSP_HIDEHEADER;
}

BOOL CIntroPage::OnInitDialog() {
    CPropertyPageEx::OnInitDialog();
    m_label1.SubclassDlgItem(IDC_WIZ_INTRO_LABEL1, this);
    m_label2.SubclassDlgItem(IDC_WIZ_INTRO_LABEL2, this);
    m_label1.SetBold(TRUE, FALSE);
    m_label1.SetBkColour(RGB(255, 255, 255));
    m_label2.SetBold(TRUE, FALSE);
    m_label2.GrowFont(2, FALSE);
    m_label2.SetTextColour(RGB(51, 51, 255), FALSE);
    m_label2.SetBkColour(RGB(255, 255, 255));
    return TRUE;
}

BOOL CIntroPage::OnSetActive() {
    if (m_pSheet)
        m_pSheet->SetWizardButtons(PSWIZB_NEXT);
    return CPropertyPageEx::OnSetActive();
}
