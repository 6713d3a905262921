#pragma once
// CTestSendDlg: sends one test message with the e-mail settings being edited and shows the
// mailer's lines in its list. It stays open after a send, so the user can read them and try again.
#include "Common/Ui/LogListBox.h"
#include "Platform/Ui/Dialog.h"
#include "Platform/Ui/ListBox.h"

class CTestSendDlg : public CDialog {
public:
    // loginMethod: -1 automatic, 0 none, 1 CRAM-MD5, 2 LOGIN, 3 PLAIN, 4 NTLM.
    CTestSendDlg(int connectionType, const CString& host, int port, const CString& senderName,
                 const CString& senderAddress, const CString& userName, const CString& password,
                 int loginMethod, BOOL useSSL, CWnd* parent = nullptr);

    static constexpr const char* kHtmlTestPage =
        "<html><head><title>Test email</title><meta http-equiv=\"Content-Type\" content=\"text/html; "
        "charset=iso-8859-1\"></head><body bgcolor=\"#FFFFFF\"><div align=\"center\">"
        "<p><font face=\"Verdana, Arial, Helvetica, sans-serif\" size=\"3\"><b><font color=\"#3333FF\">Test "
        "Message</font></b></font></p></div></body></html>";

    // False, after telling the user, when there is no address to send to.
    static bool CheckAddress(CWnd* dialog, const CString& address);

    CListBox m_list;
    CString m_sAddress;
    int m_bSendAsHTML = FALSE;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    int m_nConnectionType;
    CString m_sHost;
    int m_nPort;
    CString m_sSenderName;
    CString m_sSenderAddress;
    CString m_sUserName;
    CString m_sPassword;
    int m_nLoginMethod;
    BOOL m_bUseSSL;
    CLogListBox m_runList;
};
