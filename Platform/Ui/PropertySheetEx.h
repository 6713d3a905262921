#pragma once
// A property sheet that can run as a Wizard97 wizard: a header band over the inner pages with
// their title and subtitle, and a watermark picture beside the outer ones.
#include "Platform/Ui/PropertySheet.h"

class CPropertySheetEx : public CPropertySheet {
public:
    // The pictures are files; an empty or unreadable one shows nothing.
    explicit CPropertySheetEx(const CString& caption = CString(), CWnd* parent = nullptr, UINT selectPage = 0,
                              const CString& watermark = CString(), const CString& header = CString());

    CString m_strWatermark;
    CString m_strHeaderImage;
};
