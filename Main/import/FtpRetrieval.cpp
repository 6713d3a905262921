// The native order file fetched by FTP before its import, and its removal from the server once
// the import has succeeded.
#include "Main/import/ImportOrdersDlg.h"

#include "Common/Helpers/TextHelpers.h"
#include "Common/Helpers/TextScrambler.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/LogFile.h"
#include "Common/Transfers/InternetGeneral.h"
#include "Platform/Afx/CRuntime.h"

namespace {

constexpr const char* kTitle = "Import Orders Dialog Error";
constexpr long kDefaultFtpPort = 21;

// The fields of a "#[remove][server][passive][user][password][time-out][port][remote name]" record.
struct RemoteFileSettings {
    bool removeAfterImport = false;
    CString server;
    bool passive = false;
    CString user;
    CString password;
    long timeoutSeconds = 0;
    long port = kDefaultFtpPort;
    CString remoteName;
};

RemoteFileSettings ReadRemoteFileRecord(const CString& record) {
    RemoteFileSettings settings;
    int position = 1;
    auto next = [&] { return NextBracketField(record, position); };
    settings.removeAfterImport = AfxAtol(next()) != 0;
    settings.server = next();
    settings.passive = AfxAtol(next()) != 0;
    settings.user = next();
    UnscrambleTextReversed(next(), settings.password);
    settings.timeoutSeconds = AfxAtol(next());
    const long port = AfxAtol(next());
    // A record written before the port was kept has none: the standard port then.
    settings.port = port > 0 ? port : kDefaultFtpPort;
    settings.remoteName = next();
    return settings;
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
        const RemoteFileSettings settings = ReadRemoteFileRecord(record);
        CString remote;
        int code;
        {
            CFtpTransferTypeScope binary(FTP_TYPE_BINARY);
            // The transfer's own lines reach the run log, in order, once it has returned.
            code = FtpRetrieveFileWithTimeout(
                settings.server, settings.user, settings.password, local, settings.remoteName,
                settings.passive, static_cast<int>(settings.timeoutSeconds), 1, remote, settings.port);
        }
        CString text;
        if (code != 0) {
            local.Empty();
            if (code == kFtpNothingToRetrieve) {
                text.Format("FTP: There is no order file to retrieve (%s)", settings.remoteName.GetString());
                g_Log.AddLine(text);
            } else if (code == -1) {
                text.Format("FTP: The order file was not retrieved within %ld seconds. Run Failed.",
                            settings.timeoutSeconds);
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
        const RemoteFileSettings settings = ReadRemoteFileRecord(record);
        if (!settings.removeAfterImport || m_sRemoteFileName.IsEmpty())
            return;
        // Exactly the file fetched: a pattern could match files that arrived since.
        CStringArray paths;
        paths.Add(m_sRemoteFileName);
        const int code = FtpRemoveRetrievedFiles(settings.server, settings.user, settings.password, paths,
                                                 settings.passive, settings.port);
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
