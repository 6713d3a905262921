/*
 * Takes one message out of the notice file when the window opens and posts the answer when the
 * user presses OK. The sender found on opening links the two steps: it fills the caption, and OnOK
 * uses it as the address of the reply. If the notice held no message the sender stays empty, and
 * OK then just closes the window.
 */
#include "Common/Ui/UserMessageDlg.h"

#include "Common/Files/UserMessages.h"
#include "Common/Ui/CommonDialogTemplates.h"
#include "Common/Ui/MessageProcessing.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/WinApp.h"
#include "Platform/Win/MessageBox.h"

CUserMessageDlg::CUserMessageDlg(const CString& folder, const CString& notice, CMessageFile& notices,
                                 CWnd* parent)
    : CResizableDialog(CommonDialogTemplate(IDD_USER_MESSAGE), parent),
      m_strReply(ReadLastUserMessageReply()), m_strFolder(folder), m_strNotice(notice), m_notices(notices) {}

void CUserMessageDlg::DoDataExchange(CDataExchange* pDX) {
    CResizableDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_USER_MESSAGE_TEXT, m_strReceived);
    DDX_Text(pDX, IDC_USER_MESSAGE_REPLY, m_strReply);
    // A reply over the limit makes UpdateData fail, so OnOK stops before anything is sent.
    DDV_MaxChars(pDX, m_strReply, kMaxUserMessageReplyLength);
}

BOOL CUserMessageDlg::OnInitDialog() {
    CResizableDialog::OnInitDialog();
    InitLayout({{IDC_USER_MESSAGE_LABEL, ANCHOR_WIDEN},
                {IDC_USER_MESSAGE_TEXT, ANCHOR_WIDEN | ANCHOR_TALLER},
                {IDC_USER_MESSAGE_REPLY_LABEL, ANCHOR_DOWN | ANCHOR_WIDEN},
                {IDC_USER_MESSAGE_REPLY, ANCHOR_DOWN | ANCHOR_WIDEN},
                {IDOK, ANCHOR_RIGHT | ANCHOR_DOWN},
                {IDCANCEL, ANCHOR_RIGHT | ANCHOR_DOWN}});
    CString message;
    if (ReceiveUserMessage(m_notices, m_strFolder, m_strNotice, m_strSender, message)) {
        m_strReceived = message;
        SetWindowText(FormatUserMessageCaption(m_strSender));
    }
    // The message arrives only after the base class has set up the window, so the texts have to be
    // put into the controls here.
    UpdateData(FALSE);
    // The reply is what the user came to write.
    GotoDlgCtrl(GetDlgItem(IDC_USER_MESSAGE_REPLY));
    // FALSE because the focus was set by hand; TRUE would let the dialog move it to its first
    // control.
    return FALSE;
}

void CUserMessageDlg::OnOK() {
    if (!UpdateData(TRUE))
        return;
    // Without a sender there is nobody to answer.
    if (m_strSender.IsEmpty()) {
        EndDialog(IDOK);
        return;
    }
    // On failure the window stays open with the reply still in it, so that the user can press OK
    // again.
    if (!SendUserMessageReply(m_notices, m_strFolder, m_strSender, m_strReply)) {
        CString text;
        text.Format("Your reply could not be sent to %s; please try again.", m_strSender.GetString());
        MessageBoxA(GetSafeHwnd(), text, AfxGetAppName(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    EndDialog(IDOK);
    ShowAssistantMessage("Message sent");
}
