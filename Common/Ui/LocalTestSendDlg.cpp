/*
 * Asks for an address, checks and stores it, then sends the given subject and body there, with the
 * run's lines going to the dialog's list. The constructor reads the same registry value that OnOK
 * writes, so the last address is offered again.
 */
#include "Common/Ui/LocalTestSendDlg.h"

#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/MailSendService.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Ui/EmailDialogTemplates.h"
#include "Common/Ui/TestSendDlg.h"
#include "Platform/Ui/DataExchange.h"

namespace {
const ErrorTitle kLocalTestSendTitle("TestSend Error");
} // namespace

CLocalTestSendDlg::CLocalTestSendDlg(const CString& site, const CString& subject, const CString& body,
                                     CWnd* parent)
    : CDialog(EmailDialogTemplate(IDD_LOCAL_TEST_SEND), parent), m_sSubject(subject), m_sBody(body),
      m_sSite(site) {
    RunReported(kLocalTestSendTitle, [&] {
        m_sAddress = CRegistryKey().ReadString(RegKeyOrderProcessing, kSubkey, "TestSend", "");
    });
}

void CLocalTestSendDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_TEST_LOG, m_list);
    DDX_Text(pDX, IDC_TEST_ADDRESS, m_sAddress);
}

BOOL CLocalTestSendDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // The log needs the list's widget, so it is attached after the base call has tied m_list to
    // its control.
    m_runList.Attach(m_list);
    return TRUE;
}

void CLocalTestSendDlg::OnOK() {
    RunReported(kLocalTestSendTitle, [&] {
        // UpdateData must come first, as it copies the typed address into m_sAddress for the
        // check. A failure returns before anything is stored or sent, and the dialog stays open.
        if (!UpdateData(TRUE) || !CTestSendDlg::CheckAddress(this, m_sAddress))
            return;
        CRegistryKey().WriteString(RegKeyOrderProcessing, kSubkey, "TestSend", m_sAddress);
        // The stored settings of the site, so the template goes out with that site's sender.
        MailSendRequest request;
        request.site = m_sSite;
        request.connectionType = -1;
        request.productId = RegKeyOrderProcessing;
        request.loginMethod = -1;
        request.to = m_sAddress;
        request.subject = m_sSubject;
        request.body = m_sBody;
        CMailSendService::SendToList(&m_runList, request);
    });
}
