/*
 * Builds the wizard from the pages the feature mask allows: 0 gives four pages, 8 gives five and
 * 10 gives all six. The completion page gets a callback to StorePages, which saves the opened
 * pages in page order. A failed Save ends that walk with false, and the pages before it have
 * already been saved by then.
 */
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
    if (features & kCompanyPage) {
        m_Interior3.m_pCompanyPage = &m_Interior1;
        m_Interior4.m_pCompanyPage = &m_Interior1;
    }
    m_Completion.m_storePages = [this] { return StorePages(); };
    // The header band shows whether or not a header picture was given.
    m_psh.dwFlags |= PSH_WIZARD97 | PSH_HEADER;
}

bool CWizard97Sheet::StorePages() {
    // A page that never opened holds nothing typed.
    auto opened = [this](CPropertyPage& page) {
        // A page the mask left out is not found here, so it counts as unopened and StorePages
        // skips it.
        for (int index = 0; index < GetPageCount(); ++index)
            if (GetPage(index) == &page)
                return page.GetWidget() != nullptr;
        return false;
    };
    if (opened(m_Interior1) && !m_Interior1.Save())
        return false;
    if (opened(m_Interior2))
        m_Interior2.SaveSettingsAndPictures();
    if (opened(m_Interior3) && !m_Interior3.Save())
        return false;
    if (opened(m_Interior4))
        m_Interior4.SaveSettings();
    return true;
}
