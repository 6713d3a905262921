#pragma once
// CUserMessageDlg: a message from a user at another PC, shown as plain text, with the reply to it.
// Opening takes the message out of the notice file, so it is shown once; OK posts the reply to
// the sender and remembers it as the next reply offered.
#include "Common/Ui/ResizableDialog.h"

class CMessageFile;

class CUserMessageDlg : public CResizableDialog {
public:
    // folder: where the notice file is; notice: the whole notice as read ("%s||%s~~%s"); notices:
    // the caller's notice file object, which must outlive the window.
    CUserMessageDlg(const CString& folder, const CString& notice, CMessageFile& notices,
                    CWnd* parent = nullptr);

    CString m_strReceived;
    CString m_strReply;
    // Empty when the notice was not a message.
    const CString& GetSender() const { return m_strSender; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

private:
    CString m_strFolder;
    CString m_strNotice;
    CMessageFile& m_notices;
    CString m_strSender;
};
