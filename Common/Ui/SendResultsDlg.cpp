/*
 * Shows captured lines in a list box and keeps the same lines as one text for the clipboard.
 * OnInitDialog walks the caller's array once to fill both, and the copy button uses only the text,
 * so later changes to the array are not seen. The array is held by pointer and must still exist
 * when the window opens.
 */
#include "Common/Ui/SendResultsDlg.h"

#include "Common/Helpers/DesktopHelpers.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Ui/CommonDialogTemplates.h"
#include "Common/Ui/MessageProcessing.h"
#include "Platform/Ui/DataExchange.h"

namespace {
const char kSendResultsTitle[] = "CommonSendResults Error";
}

CSendResultsDlg::CSendResultsDlg(const CStringArray* lines, const CString& title, CWnd* parent)
    : CResizableDialog(CommonDialogTemplate(IDD_SEND_RESULTS), parent, true, false, false), m_pLines(lines),
      m_strTitle(title) {
    On(BN_CLICKED, IDC_SEND_RESULTS_COPY, [this] { OnCopyResults(); });
}

void CSendResultsDlg::DoDataExchange(CDataExchange* pDX) {
    RunReported(ErrorTitle(kSendResultsTitle), [&] { DDX_Control(pDX, IDC_SEND_RESULTS_LIST, m_list); });
}

BOOL CSendResultsDlg::OnInitDialog() {
    // Attaches m_list through DoDataExchange, which the AddString calls below depend on.
    CResizableDialog::OnInitDialog();
    RunReported(ErrorTitle(kSendResultsTitle), [&] {
        InitLayout({{IDC_SEND_RESULTS_LIST, ANCHOR_WIDEN | ANCHOR_TALLER},
                    {IDOK, ANCHOR_RIGHT | ANCHOR_DOWN},
                    {IDC_SEND_RESULTS_COPY, ANCHOR_DOWN}});
        // A null array gives an empty list and an empty text; the lines "a" and "b" give
        // "a\r\nb\r\n".
        for (int i = 0; m_pLines && i < m_pLines->GetSize(); ++i) {
            m_list.AddString((*m_pLines)[i]);
            m_strClipboardText += (*m_pLines)[i] + "\r\n";
        }
        if (!m_strTitle.IsEmpty())
            SetWindowText(m_strTitle);
    });
    return TRUE;
}

void CSendResultsDlg::OnCopyResults() {
    if (CopyTextToClipboard(m_strClipboardText))
        ShowAssistantMessage("The results can now be pasted into another application");
}
