#include "Common/Ui/TestSendDlg.h"

#include "Common/Settings/EmailSetup.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/MailSendService.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Ui/EmailDialogTemplates.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/WinApp.h"
#include "Platform/Win/MessageBox.h"

#include <QListWidget>

namespace {
const ErrorTitle kTestSendTitle("TestSend Error");
} // namespace

CTestSendDlg::CTestSendDlg(int connectionType, const CString& host, int port, const CString& senderName,
                           const CString& senderAddress, const CString& userName, const CString& password,
                           int loginMethod, BOOL useSSL, CWnd* parent)
    : CDialog(EmailDialogTemplate(IDD_TEST_SEND), parent), m_nConnectionType(connectionType), m_sHost(host),
      m_nPort(port), m_sSenderName(senderName), m_sSenderAddress(senderAddress), m_sUserName(userName),
      m_sPassword(password), m_nLoginMethod(loginMethod), m_bUseSSL(useSSL) {
    RunReported(kTestSendTitle, [&] {
        m_sAddress = CRegistryKey().ReadString(RegKeyUtilities, CEmailSetup::kSubkey, "TestSend", "");
    });
}

bool CTestSendDlg::CheckAddress(CWnd* dialog, const CString& address) {
    if (!address.IsEmpty())
        return true;
    MessageBoxA(dialog->GetSafeHwnd(),
                "You must enter an email address to send to. For example, jo@example.com", AfxGetAppName(),
                MB_OK | MB_ICONEXCLAMATION);
    return false;
}

void CTestSendDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_TEST_LOG, m_list);
    DDX_Text(pDX, IDC_TEST_ADDRESS, m_sAddress);
    DDX_Check(pDX, IDC_TEST_AS_HTML, m_bSendAsHTML);
}

BOOL CTestSendDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_runList.Attach(m_list);
    // A failure line says why at its end: the few lines of a test are wrapped, not cut.
    if (auto* list = qobject_cast<QListWidget*>(m_list.GetWidget())) {
        list->setUniformItemSizes(false);
        list->setWordWrap(true);
        list->setResizeMode(QListView::Adjust);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    // MAPI sends what the local mail system makes of the text: only SMTP sends an HTML part.
    GetDlgItem(IDC_TEST_AS_HTML)->EnableWindow(m_nConnectionType != CEmailSetup::kMapi);
    return TRUE;
}

void CTestSendDlg::OnOK() {
    RunReported(kTestSendTitle, [&] {
        if (!UpdateData(TRUE) || !CheckAddress(this, m_sAddress))
            return;
        CRegistryKey key;
        key.WriteString(RegKeyUtilities, CEmailSetup::kSubkey, "TestSend", m_sAddress);
        // An automatic test starts from the default method, not from one learned earlier; the
        // mailer then stores the method that connected.
        int loginMethod = m_nLoginMethod;
        if (loginMethod == -1)
            loginMethod = m_sUserName.IsEmpty() ? 0 : 3;
        key.WriteDword(RegKeyUtilities, "", "EmailConnectionType", static_cast<DWORD>(loginMethod));

        MailSendRequest request;
        request.connectionType = m_nConnectionType;
        request.host = m_sHost;
        request.port = m_nPort;
        request.senderName = m_sSenderName;
        request.senderAddress = m_sSenderAddress;
        request.userName = m_sUserName;
        request.password = m_sPassword;
        request.productId = RegKeyUtilities;
        request.loginMethod = loginMethod;
        request.useSSL = m_bUseSSL != FALSE;
        request.to = m_sAddress;
        request.subject = "Test Message";
        request.body =
            m_bSendAsHTML && m_nConnectionType != CEmailSetup::kMapi ? kHtmlTestPage : "Test Message";
        // The outcome is in the list's lines; no result box.
        CMailSendService::SendToList(&m_runList, request);
    });
}
