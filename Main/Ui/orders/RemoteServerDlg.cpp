/*
 * Tries out FTP settings by uploading a small file and then asking the server to delete it.
 * OnTestSend takes the values from the controls, points the run log at a hidden list box, runs
 * SendRemoteTestFile and collects the log lines marked meanwhile. They are shown in a results
 * window only if the upload failed.
 */
#include "Main/Ui/orders/RemoteServerDlg.h"

#include "Common/Helpers/FileHelpers.h"
#include "Common/Settings/LogFile.h"
#include "Common/Transfers/InternetGeneral.h"
#include "Common/Ui/LogListBox.h"
#include "Common/Ui/MessageProcessing.h"
#include "Common/Ui/SendResultsDlg.h"
#include "Main/Ui/orders/OrdersDialogTemplates.h"
#include "Platform/Ui/DataExchange.h"

#include <cstdio>

namespace {
const char kTestFile[] = "TestFile.txt";
}

RemoteTestResult SendRemoteTestFile(const CString& exportFile, const CString& server, const CString& user,
                                    const CString& password, bool passive, long port) {
    const CString local = GetProgramPath(kTestFile);
    std::remove(local);
    if (!WriteFileText(local, "TestFile")) {
        ShowAssistantMessage("There are problems creating the test file");
        return RemoteTestResult::FileNotWritten;
    }
    CString folder, separator;
    SplitPath(exportFile, folder, separator);
    // A bare export name is uploaded to the log-on folder, so the test goes there too.
    const CString remote = JoinPath(folder, kTestFile, true);
    if (FtpSendFile(server, user, password, local, remote, passive, port) != 0)
        return RemoteTestResult::UploadFailed;
    CString message;
    message.Format("File %s has successfully been uploaded", kTestFile);
    ShowAssistantMessage(message);
    CString remoteFolder;
    const CString pattern = SplitPath(remote, remoteFolder, separator);
    // The result is not looked at: the test counts as passed once the upload has worked, even if
    // the file stays on the server.
    FtpRemoveFiles(server, user, password, remoteFolder, pattern, passive, port);
    return RemoteTestResult::Uploaded;
}

CRemoteServerDlg::CRemoteServerDlg(CWnd* parent) : CDialog(OrdersDialogTemplate(IDD_REMOTE_SERVER), parent) {
    On(BN_CLICKED, IDC_REMOTE_TEST_SEND, [this] { OnTestSend(); });
}

void CRemoteServerDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_REMOTE_LOG, m_log);
    DDX_Text(pDX, IDC_REMOTE_FILE, m_strExportFile);
    DDX_Text(pDX, IDC_REMOTE_SERVER, m_strServer);
    DDX_Text(pDX, IDC_REMOTE_PASSWORD, m_strPassword);
    DDX_Check(pDX, IDC_REMOTE_PASSIVE, m_bPassive);
    DDX_Check(pDX, IDC_REMOTE_ENCRYPT, m_bEncrypt);
    DDX_Check(pDX, IDC_REMOTE_REMOVE_AFTER, m_bRemoveAfterUpload);
    DDX_Text(pDX, IDC_REMOTE_TIMEOUT, m_nTimeout);
    // Each range check follows the exchange of its own control, since a failed check returns the
    // focus to the control exchanged last. Both members start at 0, below their ranges, so the
    // opener must set them.
    DDV_MinMaxLong(pDX, m_nTimeout, 1, 9999);
    DDX_Text(pDX, IDC_REMOTE_PORT, m_nPort);
    DDV_MinMaxLong(pDX, m_nPort, 1, 65535);
    DDX_Text(pDX, IDC_REMOTE_USER, m_strUser);
}

void CRemoteServerDlg::OnTestSend() {
    if (!UpdateData(TRUE))
        return;
    // The transfer's lines go to the hidden list while the test runs, and are taken from there.
    CLogListBox hidden;
    hidden.Attach(m_log);
    // Declared after the list it points to, so it is destroyed first and the log does not keep a
    // list that has gone.
    CLogFile::ScopedListBox box(g_Log, &hidden);
    g_Log.SetMark(true);
    const RemoteTestResult result =
        SendRemoteTestFile(m_strExportFile, m_strServer, m_strUser, m_strPassword, m_bPassive, m_nPort);
    CStringArray lines = g_Log.TakeMarkedLines();
    // The other two outcomes have already shown a message of their own.
    if (result != RemoteTestResult::UploadFailed)
        return;
    m_arrTestLines.Copy(lines);
    CSendResultsDlg results(&m_arrTestLines, "Remote file upload results", this);
    results.DoModal();
}
