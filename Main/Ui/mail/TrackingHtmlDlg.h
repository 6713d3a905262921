#pragma once
// CTrackingHtmlDlg: shows the tracking snippet for the shop to paste into one of its pages, with a
// copy button.
#include "Common/Ui/ResizableDialog.h"

class CTrackingHtmlDlg : public CResizableDialog {
public:
    // website: the address of the tracking folder; failurePage: the failure page's path.
    CTrackingHtmlDlg(const CString& website, const CString& failurePage, CWnd* parent = nullptr);

    CString m_sHtml;

    void OnCopyHtml();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
};
