// The native order file fetched by FTP before its import, and its removal from the server once
// the import has succeeded.
#include "Main/import/ImportOrdersDlg.h"
#include "Main/import/RemoteFileRecord.h"

#include "Common/Helpers/TextHelpers.h"
#include "Common/Helpers/TextScrambler.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/LogFile.h"
#include "Common/Transfers/InternetGeneral.h"
#include "Platform/Afx/CRuntime.h"

namespace {

constexpr const char* kTitle = "Import Orders Dialog Error";
constexpr long kDefaultFtpPort = 21;

// The record's port, or the standard one for a record written before the port was kept.
long RecordPort(const RemoteFileRecord& record) {
    return record.nPort > 0 ? record.nPort : kDefaultFtpPort;
}

// The transfer type for the scope's life.
class CFtpTransferTypeScope {
public:
    explicit CFtpTransferTypeScope(int type) : m_nPrevious(SetFtpTransferType(type)) {}
    ~CFtpTransferTypeScope() { SetFtpTransferType(m_nPrevious); }
    CFtpTransferTypeScope(const CFtpTransferTypeScope&) = delete;
    CFtpTransferTypeScope& operator=(const CFtpTransferTypeScope&) = delete;

private:
    int m_nPrevious;
};

} // namespace

CString CImportOrdersDlg::DownloadRemoteFiles(const CString& record, long, const CString&, int) {
    CString local;
    RunReported(kTitle, [&] {
        SetErrorStep(-1);
        const RemoteFileRecord settings = ParseRemoteFileRecord(record);
        CString remote;
        int code;
        {
            CFtpTransferTypeScope binary(FTP_TYPE_BINARY);
            // The transfer's own lines reach the run log, in order, once it has returned.
            code = FtpRetrieveFileWithTimeout(settings.sHost, settings.sUser, settings.sPassword, local,
                                              settings.sRemoteName, settings.bPassive,
                                              static_cast<int>(settings.nTimeoutSeconds), 1, remote,
                                              RecordPort(settings));
        }
        CString text;
        if (code != 0) {
            local.Empty();
            if (code == kFtpNothingToRetrieve) {
                text.Format("FTP: There is no order file to retrieve (%s)", settings.sRemoteName.GetString());
                g_Log.AddLine(text);
            } else if (code == -1) {
                text.Format("FTP: The order file was not retrieved within %ld seconds. Run Failed.",
                            settings.nTimeoutSeconds);
                g_Log.AddLine(text);
            } else {
                text.Format("FTP: The order file could not be retrieved (%d). Run Failed.", code);
                g_Log.AddLine(text);
            }
            return;
        }
        text.Format("File %s has successfully been downloaded", local.GetString());
        g_Log.AddLine(text);
        m_sRemoteFileName = remote;
        text.Format("FNKD: Importing orders (from orders file %s)", local.GetString());
        g_Log.AddLine(text);
        m_bOverwriteProducts = false;
    });
    return local;
}

bool CImportOrdersDlg::RemoveRemoteFiles(const CString& record) {
    bool removed = false;
    RunReported(kTitle, [&] {
        SetErrorStep(-1);
        const RemoteFileRecord settings = ParseRemoteFileRecord(record);
        if (!settings.bDeleteAfterFetch || m_sRemoteFileName.IsEmpty())
            return;
        // Exactly the file fetched: a pattern could match files that arrived since.
        CStringArray paths;
        paths.Add(m_sRemoteFileName);
        const int code = FtpRemoveRetrievedFiles(settings.sHost, settings.sUser, settings.sPassword, paths,
                                                 settings.bPassive, RecordPort(settings));
        CString text;
        if (code == 0) {
            text.Format("File %s has successfully been removed", m_sRemoteFileName.GetString());
            removed = true;
        } else {
            text.Format("FTP: The file %s could not be removed from the server (%d)",
                        m_sRemoteFileName.GetString(), code);
        }
        g_Log.AddLine(text);
    });
    return removed;
}
