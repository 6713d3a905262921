#pragma once
// The quick setup wizard: introduction, company details, documents and label pictures, e-mail,
// order tracking and completion. The feature mask leaves out the company page (without 8) and
// the tracking page (without 2). Nothing is stored before Finish, which stores every page's values
// together; Cancel and the window's close leave every setting as it was.
#include "Main/Ui/mail/Completion.h"
#include "Main/Ui/mail/Interior1.h"
#include "Main/Ui/mail/Interior2.h"
#include "Main/Ui/mail/Interior3.h"
#include "Main/Ui/mail/Interior4.h"
#include "Main/Ui/mail/IntroPage.h"
#include "Platform/Ui/PropertySheetEx.h"

class CWizard97Sheet : public CPropertySheetEx {
public:
    // The caption is given as text (no string resources here); the pictures as files. `site` is the
    // orders object's: the pages' per-site values are its.
    CWizard97Sheet(DWORD features, const CString& site, const CString& caption, CWnd* parent = nullptr,
                   UINT selectPage = 0, const CString& watermark = CString(),
                   const CString& header = CString());

    static constexpr DWORD kCompanyPage = 8;
    static constexpr DWORD kTrackingPage = 2;

    CIntroPage m_IntroPage;
    CInterior1 m_Interior1;
    CInterior2 m_Interior2;
    CInterior3 m_Interior3;
    CInterior4 m_Interior4;
    CCompletion m_Completion;

private:
    // The pages that opened, in page order; false after a reported failure.
    bool StorePages();
};
