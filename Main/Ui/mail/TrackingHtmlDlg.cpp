/*
 * Builds the snippet once, in the constructor, shows it in a text box and puts it on the clipboard
 * when asked.
 */
#include "Main/Ui/mail/TrackingHtmlDlg.h"

#include "Common/Helpers/DesktopHelpers.h"
#include "Common/Ui/MessageProcessing.h"
#include "Main/Ui/mail/MailDialogTemplates.h"
#include "Main/mail/TrackingSnippet.h"
#include "Platform/Ui/DataExchange.h"

CTrackingHtmlDlg::CTrackingHtmlDlg(const CString& website, const CString& failurePage, CWnd* parent)
    : CResizableDialog(MailDialogTemplate(IDD_TRACKING_HTML), parent),
      m_sHtml(BuildTrackingSnippet(website, failurePage)) {
    On(BN_CLICKED, IDC_TRACKING_HTML_COPY, [this] { OnCopyHtml(); });
}

void CTrackingHtmlDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_TRACKING_HTML_TEXT, m_sHtml);
}

BOOL CTrackingHtmlDlg::OnInitDialog() {
    CResizableDialog::OnInitDialog();
    // The layout works on the template's controls, so it is set up after the base class has run.
    InitLayout({{IDC_TRACKING_HTML_TEXT, 0x180}, {IDC_TRACKING_HTML_COPY, 6}, {IDOK, 10}});
    return TRUE;
}

void CTrackingHtmlDlg::OnCopyHtml() {
    // Copies the member as it stands; the box is not read again first.
    CopyTextToClipboard(m_sHtml);
    ShowAssistantMessage("You can now paste the HTML into one of your existing HTML pages (or templates)");
}
