/*
 * Edits an import type whose order file is either local or fetched by FTP, with both cases packed
 * into the type's single file string. The constructor unpacks a remote record into separate
 * fields, the data exchange moves those fields to and from the controls, and OK packs them again
 * before handing over to the base class. The test button runs one transfer from the same fields
 * and leaves the record alone. The fields are the shared state, so OK and the test read the
 * controls first and stop if that fails.
 */
#include "Main/Ui/import/ImportTypeNativeDlg.h"

#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/LogFile.h"
#include "Common/Transfers/InternetGeneral.h"
#include "Common/Ui/LogListBox.h"
#include "Common/Ui/MessageProcessing.h"
#include "Common/Ui/SendResultsDlg.h"
#include "Main/import/RemoteFileRecord.h"
#include "Platform/Ui/DataExchange.h"
#include "Platform/Ui/WinApp.h"
#include "Platform/Win/MessageBox.h"

namespace {

const ErrorTitle kImportTypeNativeTitle("Import Type Native Dialog Error");

constexpr long kDefaultPort = 21;
// Pause after logging on, as an import run makes it.
constexpr int kLogOnDelaySeconds = 1;

// The remote tick box is in neither list, so it stays usable in both states. The file text is not
// listed either: it serves both cases, and only its label changes.
const int kRemoteControls[] = {
    IDC_NATIVETYPE_HOST_LABEL,     IDC_NATIVETYPE_HOST,     IDC_NATIVETYPE_USER_LABEL, IDC_NATIVETYPE_USER,
    IDC_NATIVETYPE_PASSWORD_LABEL, IDC_NATIVETYPE_PASSWORD, IDC_NATIVETYPE_PASSIVE,    IDC_NATIVETYPE_DELETE,
    IDC_NATIVETYPE_TIMEOUT_LABEL,  IDC_NATIVETYPE_TIMEOUT,  IDC_NATIVETYPE_PORT_LABEL, IDC_NATIVETYPE_PORT,
    IDC_NATIVETYPE_FOLDER_LABEL,   IDC_NATIVETYPE_FOLDER,   IDC_NATIVETYPE_TEST};
// What only a local file has.
const int kLocalFileControls[] = {IDC_IMPTYPE_BROWSE, IDC_IMPTYPE_PROMPT};

} // namespace

CImportTypeNativeDlg::CImportTypeNativeDlg(const CString& orderTypeName, const CString& file,
                                           bool promptForFile, const CString& name, CWnd* parent)
    : CImportTypeDlg(orderTypeName, file, promptForFile, name, IDD_IMPORT_TYPE_NATIVE, parent) {
    RunReported(kImportTypeNativeTitle, [&] {
        // The record has to be parsed before SplitRemoteName overwrites m_sFile. From then on
        // m_sFile holds only the file's name or mask and m_sFolder the folder. For a local file
        // the remote fields keep their defaults, such as 30 seconds and port 21.
        m_bRemote = IsRemoteFileRecord(m_sFile);
        if (m_bRemote) {
            const RemoteFileRecord record = ParseRemoteFileRecord(m_sFile);
            m_bDeleteAfterFetch = record.bDeleteAfterFetch;
            m_sHost = record.sHost;
            m_bPassive = record.bPassive;
            m_sUser = record.sUser;
            m_sPassword = record.sPassword;
            m_nTimeoutSeconds = record.nTimeoutSeconds;
            m_nPort = record.nPort;
            SplitRemoteName(record.sRemoteName, m_sFolder, m_sFile);
        }
        // Lifts stored values to the lower limits that the data exchange accepts: a timeout of 0
        // becomes 1, and port 0 becomes 21.
        if (m_nTimeoutSeconds <= 1)
            m_nTimeoutSeconds = 1;
        if (m_nPort == 0)
            m_nPort = kDefaultPort;
    });
    m_bOwnLayout = true;
    On(BN_CLICKED, IDC_NATIVETYPE_REMOTE, [this] { OnRemoteChange(); });
    On(BN_CLICKED, IDC_NATIVETYPE_TEST, [this] { OnTestRetrieval(); });
}

void CImportTypeNativeDlg::DoDataExchange(CDataExchange* pDX) {
    CImportTypeDlg::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_NATIVETYPE_LOG, m_log);
    DDX_Check(pDX, IDC_NATIVETYPE_REMOTE, m_bRemote);
    DDX_Check(pDX, IDC_NATIVETYPE_DELETE, m_bDeleteAfterFetch);
    DDX_Text(pDX, IDC_NATIVETYPE_HOST, m_sHost);
    DDX_Check(pDX, IDC_NATIVETYPE_PASSIVE, m_bPassive);
    DDX_Text(pDX, IDC_NATIVETYPE_USER, m_sUser);
    DDX_Text(pDX, IDC_NATIVETYPE_PASSWORD, m_sPassword);
    DDX_Text(pDX, IDC_NATIVETYPE_FOLDER, m_sFolder);
    DDX_Text(pDX, IDC_NATIVETYPE_TIMEOUT, m_nTimeoutSeconds);
    DDV_MinMaxLong(pDX, m_nTimeoutSeconds, 1, 9999);
    // Any TCP port: FTP servers often listen on 2121 and the like.
    DDX_Text(pDX, IDC_NATIVETYPE_PORT, m_nPort);
    DDV_MinMaxLong(pDX, m_nPort, 1, 65535);
}

BOOL CImportTypeNativeDlg::OnInitDialog() {
    CImportTypeDlg::OnInitDialog();
    RunReported(kImportTypeNativeTitle, [&] {
        EnableRemoteControls();
        InitLayout({{IDC_IMPTYPE_HELP, ANCHOR_WIDEN | ANCHOR_TALLER},
                    {IDOK, ANCHOR_DOWN | ANCHOR_RIGHT},
                    {IDCANCEL, ANCHOR_DOWN | ANCHOR_RIGHT}});
    });
    return TRUE;
}

// Works from m_bRemote and not from the tick box, so a handler has to read the controls first for
// a new tick to count.
void CImportTypeNativeDlg::EnableRemoteControls() {
    for (int id : kRemoteControls)
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(m_bRemote);
    for (int id : kLocalFileControls)
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(!m_bRemote);
    SetDlgItemText(IDC_IMPTYPE_FILE_LABEL, m_bRemote ? "File &mask:" : "F&ile:");
}

CString CImportTypeNativeDlg::RemoteName() const {
    return JoinRemoteName(m_sFolder, m_sFile);
}

void CImportTypeNativeDlg::OnRemoteChange() {
    RunReported(kImportTypeNativeTitle, [&] {
        UpdateData(TRUE);
        EnableRemoteControls();
    });
}

void CImportTypeNativeDlg::OnTestRetrieval() {
    if (!UpdateData(TRUE))
        return;
    EnableRemoteControls();
    CStringArray lines;
    CString localPath, remotePath;
    int status = 0;
    {
        // The transfer's lines go to the hidden list while the test runs, and are taken from there.
        CLogListBox hidden;
        // box is declared after hidden and therefore ends first, while the list it points to still
        // exists.
        hidden.Attach(m_log);
        CLogFile::ScopedListBox box(g_Log, &hidden);
        g_Log.SetMark(true);
        // Byte for byte, as an import run fetches it: the default text mode would change line ends.
        const int previousType = SetFtpTransferType(FTP_TYPE_BINARY);
        status = FtpRetrieveFileWithTimeout(m_sHost, m_sUser, m_sPassword, localPath, RemoteName(),
                                            m_bPassive, static_cast<int>(m_nTimeoutSeconds),
                                            kLogOnDelaySeconds, remotePath, m_nPort);
        // Puts back the type that was set before the test, so that later transfers are not left in
        // binary mode by it.
        SetFtpTransferType(previousType);
        // Taken before the block ends, while the log still writes to the hidden list.
        lines = g_Log.TakeMarkedLines();
    }
    if (status == 0) {
        CString message;
        message.Format("File %s has successfully been downloaded", localPath);
        ShowAssistantMessage(message);
        return;
    }
    // Kept in a member because the results window works on a pointer to it. A successful test has
    // returned by now, so the lines of an earlier failure survive it.
    m_arrTestLines.Copy(lines);
    CSendResultsDlg results(&m_arrTestLines, "Remote file retrieval results", this);
    results.DoModal();
}

void CImportTypeNativeDlg::OnOK() {
    // A return inside the lambda leaves only the lambda. This flag tells the code after it whether
    // everything was read and accepted; while it is false the window stays open.
    bool read = false;
    RunReported(kImportTypeNativeTitle, [&] {
        if (!UpdateData(TRUE))
            return;
        if (m_bRemote) {
            // Both checks run, and the later one wins: with an empty server and the folder "a]b"
            // the user sees the message about the bracket, and the one about the missing server
            // only at the next OK.
            const char* problem = nullptr;
            if (m_sHost.IsEmpty() || m_sFile.IsEmpty())
                problem = "Please enter the FTP server and the name or mask of the file to fetch";
            // A "]" would end its field early when the record is read back.
            for (const CString* text : {&m_sHost, &m_sUser, &m_sFolder, &m_sFile})
                if (text->Find(']') >= 0)
                    problem = "The server, user name, folder and file mask can not hold the character ]";
            if (problem) {
                MessageBoxA(GetSafeHwnd(), problem, AfxGetAppName(), MB_OK | MB_ICONEXCLAMATION);
                return;
            }
            RemoteFileRecord record;
            record.bDeleteAfterFetch = m_bDeleteAfterFetch;
            record.sHost = m_sHost;
            record.bPassive = m_bPassive;
            record.sUser = m_sUser;
            record.sPassword = m_sPassword;
            record.nTimeoutSeconds = m_nTimeoutSeconds;
            record.nPort = m_nPort;
            // RemoteName joins the folder with m_sFile, so it has to be called before the next
            // line replaces m_sFile with the whole record.
            record.sRemoteName = RemoteName();
            m_sFile = FormatRemoteFileRecord(record);
        }
        read = true;
    });
    if (read)
        FinishOK();
}
