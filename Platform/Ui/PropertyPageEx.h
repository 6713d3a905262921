#pragma once
// A page of a Wizard97 sheet: inner pages carry a header title and subtitle; the first and last
// pages hide the header.
#include "Platform/Ui/PropertyPage.h"

constexpr DWORD PSP_HIDEHEADER = 0x0800;
constexpr DWORD PSP_USEHEADERTITLE = 0x1000;
constexpr DWORD PSP_USEHEADERSUBTITLE = 0x2000;

class CPropertyPageEx : public CPropertyPage {
public:
    // The header texts are given as text: this system has no string resources.
    explicit CPropertyPageEx(UINT templateId, UINT captionId = 0, const CString& headerTitle = CString(),
                             const CString& headerSubTitle = CString());
    explicit CPropertyPageEx(const DialogTemplate* dialogTemplate, const CString& headerTitle = CString(),
                             const CString& headerSubTitle = CString());

    bool GetWizardHeader(CString& title, CString& subTitle) const override;

    struct {
        DWORD dwFlags = 0;
    } m_psp;
    CString m_strHeaderTitle;
    CString m_strHeaderSubTitle;

private:
    void SetHeaderFlags();
};
