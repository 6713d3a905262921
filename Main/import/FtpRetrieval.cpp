// The native order file fetched by FTP before its import, and its removal from the server once
// the import has succeeded.
#include "Main/import/FailedRemoteFiles.h"
#include "Main/import/ImportOrdersDlg.h"
#include "Main/import/RemoteFileRecord.h"

#include "Common/Helpers/TextHelpers.h"
#include "Common/Helpers/TextScrambler.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/LogFile.h"
#include "Common/Transfers/InternetGeneral.h"
#include "Platform/Afx/CRuntime.h"

#include <algorithm>

namespace {

constexpr const char* kFtpRetrievalTitle = "Import Orders Dialog Error";
constexpr long kDefaultFtpPort = 21;

// The record's port, or the standard one for a record written before the port was kept.
long RecordPort(const RemoteFileRecord& record) {
    return record.nPort > 0 ? record.nPort : kDefaultFtpPort;
}

// The transfer type for the scope's life.
class CFtpTransferTypeScope {
public:
    // SetFtpTransferType hands back the type it replaces, and the destructor sets that one again,
    // also when the transfer throws. A copy would restore the type a second time, so copying is
    // off.
    explicit CFtpTransferTypeScope(int type) : m_nPrevious(SetFtpTransferType(type)) {}
    ~CFtpTransferTypeScope() { SetFtpTransferType(m_nPrevious); }
    CFtpTransferTypeScope(const CFtpTransferTypeScope&) = delete;
    CFtpTransferTypeScope& operator=(const CFtpTransferTypeScope&) = delete;

private:
    int m_nPrevious;
};

} // namespace

// Returns the local path of the fetched file, or an empty string when the transfer gave none. On
// the way it updates the remembered list of files whose import failed and sets m_LastRemoteFile,
// which RemoveRemoteFiles reads later, so both calls must be made on the same object, this one
// first.
CString CImportOrdersDlg::DownloadRemoteFiles(const CString& record, int listRow) {
    CString local;
    RunReported(kFtpRetrievalTitle, [&] {
        SetErrorStep(-1);
        // Cleared before the transfer is tried: with an empty path RemoveRemoteFiles does nothing,
        // so a failed fetch cannot lead to the removal of a file from an earlier one.
        m_LastRemoteFile = FtpFileStamp();
        const RemoteFileRecord settings = ParseRemoteFileRecord(record);
        // An index outside the list, such as -1, gives no row to take the key from, and the key
        // passed to SetUnattended is used. The key picks the list of failed files that is read
        // here and written back below.
        const CString typeKey = listRow >= 0 && listRow < m_Types.count
                                    ? ImportTypeKey(m_Types.records[listRow])
                                    : m_sUnattendedTypeName;
        std::vector<FailedRemoteFile> failed = ReadFailedRemoteFiles(typeKey);
        FtpRetrievalDetails details;
        // Without this flag no stamp is handed on, so the transfer is not told of the files that
        // failed before.
        if (m_bPassOverFailedFiles)
            for (const FailedRemoteFile& file : failed)
                details.passOver.push_back(file.stamp);
        CString remote;
        int code;
        {
            // Binary, because a text transfer may convert line ends. The inner block ends the
            // scope right after the transfer, before the logging below.
            CFtpTransferTypeScope binary(FTP_TYPE_BINARY);
            // The transfer's own lines reach the run log, in order, once it has returned.
            code = FtpRetrieveFileWithTimeout(settings.sHost, settings.sUser, settings.sPassword, local,
                                              settings.sRemoteName, settings.bPassive,
                                              static_cast<int>(settings.nTimeoutSeconds), 1, remote,
                                              RecordPort(settings), &details);
        }
        // The server was listed: of the failed files only those still there unchanged stay remembered,
        // and the one fetched now is judged by this import.
        if (m_bPassOverFailedFiles && (code == 0 || code == kFtpNothingToRetrieve))
            std::erase_if(failed, [&](const FailedRemoteFile& file) {
                // A remembered file is dropped unless the transfer passed over one with the same
                // stamp. After a failed transfer a missing entry would prove nothing, hence the
                // test of code.
                return std::none_of(details.passedOver.begin(), details.passedOver.end(),
                                    [&](const FtpFileStamp& still) { return still.SameAs(file.stamp); });
            });
        // Compared by path and not by stamp: a corrected file has a new stamp under the old path,
        // and its old entry must go too.
        if (code == 0)
            std::erase_if(failed, [&](const FailedRemoteFile& file) { return file.stamp.sPath == remote; });
        WriteFailedRemoteFiles(typeKey, failed);
        CString text;
        for (const FailedRemoteFile& waiting : failed) {
            if (std::none_of(details.passedOver.begin(), details.passedOver.end(),
                             [&](const FtpFileStamp& still) { return still.SameAs(waiting.stamp); }))
                continue;
            CString count;
            // A negative count is left out of the line. A count of 1 reads "1 of its orders is not
            // imported", but with atLeast set "1 or more of its orders are not imported".
            if (waiting.notImported >= 0)
                count.Format(" (%ld%s of its orders %s not imported)", waiting.notImported,
                             waiting.atLeast ? " or more" : "",
                             waiting.notImported == 1 && !waiting.atLeast ? "is" : "are");
            text.Format("FTP: %s%s was not imported before and has not changed since: waiting for a "
                        "corrected file",
                        waiting.stamp.sPath.GetString(), count.GetString());
            g_Log.AddLine(text);
        }
        if (code != 0) {
            // Emptied whatever the transfer left in it, since a non-empty result stands for a
            // fetched file.
            local.Empty();
            if (code == kFtpNothingToRetrieve) {
                // When files were passed over, the waiting lines above already tell why nothing
                // came.
                if (details.passedOver.empty()) {
                    text.Format("FTP: There is no order file to retrieve (%s)",
                                settings.sRemoteName.GetString());
                    g_Log.AddLine(text);
                }
            } else if (code == -1) {
                text.Format("FTP: The order file was not retrieved within %ld seconds. Run Failed.",
                            settings.nTimeoutSeconds);
                g_Log.AddLine(text);
            } else {
                const CString reason =
                    DescribeFtpLogOnFailure(code, settings.sHost, settings.sUser, RecordPort(settings));
                if (reason.IsEmpty())
                    text.Format("FTP: The order file could not be retrieved (%d). Run Failed.", code);
                else
                    text.Format("FTP: %s. Run Failed.", reason.GetString());
                g_Log.AddLine(text);
            }
            return;
        }
        text.Format("File %s has successfully been downloaded", local.GetString());
        g_Log.AddLine(text);
        // The stamp and the path are kept together so that the later removal can tell whether the
        // file on the server is still the one fetched.
        m_LastRemoteFile = details.fetched;
        m_LastRemoteFile.sPath = remote;
        text.Format("Importing orders (from orders file %s)", local.GetString());
        g_Log.AddLine(text);
        m_bOverwriteProducts = false;
    });
    return local;
}

// True only when the file was removed from the server. A file that the record says to keep, that
// changed since the fetch or that could not be removed gives false.
bool CImportOrdersDlg::RemoveRemoteFiles(const CString& record) {
    bool removed = false;
    RunReported(kFtpRetrievalTitle, [&] {
        SetErrorStep(-1);
        const RemoteFileRecord settings = ParseRemoteFileRecord(record);
        // The path is empty when the last DownloadRemoteFiles fetched nothing; this return writes
        // no log line.
        if (!settings.bDeleteAfterFetch || m_LastRemoteFile.sPath.IsEmpty())
            return;
        // Exactly the file fetched: a pattern could match files that arrived since.
        const int code = FtpRemoveRetrievedFiles(settings.sHost, settings.sUser, settings.sPassword,
                                                 {m_LastRemoteFile}, settings.bPassive, RecordPort(settings));
        const CString path = m_LastRemoteFile.sPath;
        CString text;
        if (code == 0) {
            text.Format("File %s has successfully been removed", path.GetString());
            removed = true;
        } else if (code == kFtpFileChanged) {
            text.Format(
                "FTP: %s changed on the server after it was fetched: it stays there, and the next run "
                "imports what was added",
                path.GetString());
        } else {
            text.Format("FTP: The file %s could not be removed from the server (%d)", path.GetString(), code);
        }
        g_Log.AddLine(text);
    });
    return removed;
}
