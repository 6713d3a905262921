/*
 * Shows the wizard's last page and, on Finish, has the pages stored before it saves its own tick
 * box.
 */
#include "Main/Ui/mail/Completion.h"

#include "Common/Settings/RegistryKey.h"
#include "Main/Ui/mail/WizardDialogTemplates.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/PropertySheet.h"

CCompletion::CCompletion() : CPropertyPageEx(WizardDialogTemplate(IDD_WIZ_COMPLETION)) {
    m_psp.dwFlags |= PSP_HIDEHEADER;
    CRegistryKey key;
    // The registry holds the opposite of the box: 0 or no value means ticked, 1 means unticked.
    m_bShowMessages = key.ReadLong(RegKeyUtilities, kSubkey, kValue, 0) == 0;
}

void CCompletion::DoDataExchange(CDataExchange* pDX) {
    DDX_Check(pDX, IDC_WIZ_DONE_MESSAGES, m_bShowMessages);
}

BOOL CCompletion::OnInitDialog() {
    CPropertyPageEx::OnInitDialog();
    m_notice.SubclassDlgItem(IDC_WIZ_DONE_NOTICE, this);
    m_notice.SetBkColour(RGB(255, 255, 151));
    return TRUE;
}

BOOL CCompletion::OnSetActive() {
    if (m_pSheet)
        m_pSheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
    return CPropertyPageEx::OnSetActive();
}

BOOL CCompletion::OnWizardFinish() {
    // Without a window there are no controls to read, and the value from the constructor stands.
    if (GetWidget() && !UpdateData(TRUE))
        return FALSE;
    // Returning FALSE keeps the wizard open, with the message setting not yet written.
    if (m_storePages && !m_storePages())
        return FALSE;
    CRegistryKey key;
    key.WriteLong(RegKeyUtilities, kSubkey, kValue, m_bShowMessages ? 0 : 1);
    return CPropertyPageEx::OnWizardFinish();
}
