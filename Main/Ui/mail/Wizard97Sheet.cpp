#include "Main/Ui/mail/Wizard97Sheet.h"

CWizard97Sheet::CWizard97Sheet(DWORD features, const CString& site, const CString& caption, CWnd* parent,
                               UINT selectPage, const CString& watermark, const CString& header)
    : CPropertySheetEx(caption, parent, selectPage, watermark, header), m_Interior2(site), m_Interior3(site),
      m_Interior4(site) {
    AddPage(&m_IntroPage);
    if (features & kCompanyPage)
        AddPage(&m_Interior1);
    AddPage(&m_Interior2);
    AddPage(&m_Interior3);
    if (features & kTrackingPage)
        AddPage(&m_Interior4);
    AddPage(&m_Completion);
    // The header band shows whether or not a header picture was given.
    m_psh.dwFlags |= PSH_WIZARD97 | PSH_HEADER;
}
