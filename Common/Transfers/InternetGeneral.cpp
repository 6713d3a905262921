#include "Common/Transfers/InternetGeneral.h"

#include "Common/Helpers/FileHelpers.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/LogFile.h"
#include "Common/Settings/ProgressSink.h"
#include "Common/Settings/RegistryKey.h"
#include "Common/Settings/ServiceDialogIds.h"
#include "Platform/Net/WinInet.h"
#include "Platform/Win/LastError.h"
#include "Platform/Win/System.h"

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kTitle = "Internet General Error";
constexpr const char* kAgent = "Microsoft Internet Explorer";
constexpr DWORD kBlockSize = 32767;

std::atomic<int> g_nTransferType{FTP_TYPE_ASCII};

// Closes a WinINet handle on every way out.
class CInternetHandle {
public:
    explicit CInternetHandle(HINTERNET handle = nullptr) : m_h(handle) {}
    ~CInternetHandle() { Close(); }
    CInternetHandle(const CInternetHandle&) = delete;
    CInternetHandle& operator=(const CInternetHandle&) = delete;
    void Close() {
        if (m_h)
            InternetCloseHandle(m_h);
        m_h = nullptr;
    }
    void Attach(HINTERNET handle) {
        Close();
        m_h = handle;
    }
    operator HINTERNET() const { return m_h; }

private:
    HINTERNET m_h;
};

class CIndent {
public:
    explicit CIndent(int by) : m_by(by) { g_Log.Indent(by); }
    ~CIndent() { g_Log.Indent(-m_by); }

private:
    int m_by;
};

void Log(const CString& text) {
    g_Log.AddLine(text);
}

HINTERNET OpenInternet() {
    HINTERNET session = InternetOpenA(kAgent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (!session)
        return nullptr;
    CRegistryKey key;
    long connect = key.ReadLong(RegKeyUtilities, "", kSettingConnectTimeout, 60);
    long stall = key.ReadLong(RegKeyUtilities, "", kSettingStallTimeout, 60);
    InternetSetTimeouts(session, static_cast<DWORD>(connect > 0 ? connect : 60) * 1000,
                        static_cast<DWORD>(stall > 0 ? stall : 60) * 1000);
    InternetSetCaFile(session, GetCaFileSetting());
    return session;
}

HINTERNET ConnectFtp(HINTERNET session, const CString& server, const CString& user, const CString& password,
                     bool passive, long port) {
    return InternetConnectA(session, server, static_cast<INTERNET_PORT>(port), user, password,
                            INTERNET_SERVICE_FTP, passive ? INTERNET_FLAG_PASSIVE : 0, 0);
}

// The name after the last backslash or, failing that, the last slash.
CString NameOfEntry(const CString& entry) {
    int cut = entry.ReverseFind('\\');
    if (cut < 0)
        cut = entry.ReverseFind('/');
    return cut < 0 ? entry : entry.Mid(cut + 1);
}

// A fetched file's local name comes from the server: it must name one file in our folder.
bool IsPlainFileName(const CString& name) {
    if (name.IsEmpty() || name == "." || name == "..")
        return false;
    for (int i = 0; i < name.GetLength(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == '/' || c == '\\' || c == ':')
            return false;
    }
    return true;
}

struct RetrievalState {
    CString server, user, password, pattern;
    bool passive = false;
    long port = 21;
    int delaySeconds = 0;
    int transferType = FTP_TYPE_ASCII;
    CString downloadFolder;

    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    bool abandoned = false;
    CStringArray lines;
    CString localPath, remotePath;
    int result = 0;

    void Line(const CString& text) {
        std::lock_guard<std::mutex> guard(lock);
        lines.Add(text);
    }
};

void RetrieveWorker(std::shared_ptr<RetrievalState> state) {
    RetrievalState& s = *state;
    int result = 0;
    CString localPath, remotePath;
    RunReported(kTitle, [&] {
        SetErrorStep(-5);
        CInternetHandle session(OpenInternet());
        if (!session) {
            s.Line("Can't establish an internet connection.");
            result = -3;
            return;
        }
        s.Line("Logging onto website...");
        CInternetHandle connection(ConnectFtp(session, s.server, s.user, s.password, s.passive, s.port));
        if (!connection) {
            s.Line("Can't connect to server");
            result = -3;
            return;
        }
        s.Line("Logged onto website");
        Sleep(static_cast<DWORD>(s.delaySeconds) * 1000);

        WIN32_FIND_DATAA found;
        CInternetHandle find(
            FtpFindFirstFileA(connection, s.pattern, &found, INTERNET_FLAG_NO_CACHE_WRITE, 0));
        DWORD findError = find ? ERROR_SUCCESS : GetLastError();
        if (!find && findError != ERROR_NO_MORE_FILES) {
            CString text;
            text.Format("Error retrieving list of requests (%s)", GetInternetErrorText(findError));
            s.Line(text);
            result = -4;
            return;
        }
        if (!find) {
            // An empty folder is a quiet day, not a failed transfer.
            CString text;
            text.Format("No file to retrieve matches %s", s.pattern);
            s.Line(text);
            result = kFtpNothingToRetrieve;
            return;
        }
        CString name = NameOfEntry(found.cFileName);
        find.Close();

        int cut = s.pattern.ReverseFind('\\');
        if (cut < 0)
            cut = s.pattern.ReverseFind('/');
        // Without a folder part the remote path is the name found, not the pattern with its wildcards.
        CString remote = cut < 0 ? name : s.pattern.Left(cut + 1) + name;
        CString local = JoinPath(s.downloadFolder, name);
        CString line;
        line.Format("Retrieving file %s", remote);
        s.Line(line);

        DWORD flags = static_cast<DWORD>(s.transferType) | INTERNET_FLAG_NO_CACHE_WRITE;
        BOOL fetched = FALSE;
        if (!IsPlainFileName(name)) {
            SetLastError(ERROR_INVALID_NAME);
        } else {
            CreateFolderPath(s.downloadFolder, false);
            fetched = FtpGetFileA(connection, remote, local, FALSE, FILE_FLAG_WRITE_THROUGH, flags, 0);
            if (!fetched) {
                Sleep(1000);
                fetched = FtpGetFileA(connection, remote, local, FALSE, FILE_ATTRIBUTE_NORMAL, flags, 0);
            }
        }
        if (!fetched) {
            line.Format("Error in retrieving file (%s).", GetInternetErrorText(0));
            s.Line(line);
            result = -7;
            return;
        }
        localPath = local;
        remotePath = remote;
    });
    s.Line("Finishing download");

    std::lock_guard<std::mutex> guard(s.lock);
    s.result = result;
    s.localPath = localPath;
    s.remotePath = remotePath;
    s.done = true;
    if (s.abandoned) {
        // Nobody waits any more: the lines go to the program log, never into a later retrieval's list.
        for (int i = 0; i < s.lines.GetSize(); ++i)
            g_Log.WriteFileLine(s.lines[i], false);
    }
    s.finished.notify_all();
}

int RemoveEntry(HINTERNET connection, const CString& path, long& removed, long& notRemoved) {
    CString line;
    line.Format("Attempting to remove %s", path);
    Log(line);
    CIndent indent(1);
    if (FtpDeleteFileA(connection, path)) {
        Log("Removed");
        ++removed;
        return 0;
    }
    line.Format("Error in removing remote file (%s).", GetInternetErrorText(0));
    Log(line);
    ++notRemoved;
    return 0;
}

// The start of both removal runs: the session, then the log-on to the server. Sets the result
// and gives false when either fails.
bool LogOntoFtpForRemoval(CInternetHandle& session, CInternetHandle& connection, const CString& server,
                          const CString& user, const CString& password, bool passive, long port,
                          int& result) {
    session.Attach(OpenInternet());
    if (!session) {
        Log("Can't establish an internet connection. Run failed!");
        result = -3;
        return false;
    }
    SetErrorStep(-12);
    CString line;
    line.Format("Logging onto website...(%s)", server);
    Log(line);
    connection.Attach(ConnectFtp(session, server, user, password, passive, port));
    if (!connection) {
        Log("Can not log onto website");
        result = -7;
        return false;
    }
    return true;
}

void LogRemovalCounts(long removed, long notRemoved) {
    CString line;
    line.Format("%ld files removed with %ld files not removed", removed, notRemoved);
    Log(line);
}

} // namespace

CString GetCaFileSetting() {
    CRegistryKey key;
    return key.ReadString(RegKeyUtilities, "", kSettingCaFile, "");
}

CString MaskUrl(const CString& url) {
    const int schemeEnd = url.Find("://");
    const int authorityStart = schemeEnd < 0 ? 0 : schemeEnd + 3;
    int userInfoEnd = -1;
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), curl_url_cleanup);
    if (parsed && schemeEnd >= 0 &&
        curl_url_set(parsed.get(), CURLUPART_URL, url, CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
        char* password = nullptr;
        if (curl_url_get(parsed.get(), CURLUPART_PASSWORD, &password, 0) != CURLUE_OK)
            return url;
        curl_free(password);
        // As the parser reads it: the authority ends at the first of "/?#", and the user
        // information at the last "@" inside it.
        int authorityEnd = authorityStart;
        while (authorityEnd < url.GetLength() && !std::strchr("/?#", url[authorityEnd]))
            ++authorityEnd;
        userInfoEnd = url.Left(authorityEnd).ReverseFind('@');
    }
    // A text the parser refuses may still hold a password: everything up to its last "@".
    if (userInfoEnd < authorityStart)
        userInfoEnd = url.ReverseFind('@');
    if (userInfoEnd < authorityStart)
        return url;
    const int colon = url.Find(':', authorityStart);
    const int maskFrom = colon >= 0 && colon < userInfoEnd ? colon + 1 : authorityStart;
    return url.Left(maskFrom) + "****" + url.Mid(userInfoEnd);
}

CNamedMutex& GetTransferMutex() {
    static CNamedMutex mutex("MWEBMUTEX", 0);
    return mutex;
}

int SetFtpTransferType(int type) {
    return g_nTransferType.exchange(type);
}

CString GetFtpDownloadFolder() {
    return GetProgramPath("FtpDownloads");
}

CString GetInternetErrorText(DWORD code) {
    if (code == 0)
        code = GetLastError();
    CString text;
    if (code != ERROR_INTERNET_EXTENDED_ERROR && FormatInternetMessage(code, text))
        return CutText(text, 511);
    DWORD error = 0;
    char buffer[512] = {};
    DWORD length = sizeof(buffer);
    CString response;
    if (InternetGetLastResponseInfoA(&error, buffer, &length))
        response = buffer;
    text.Format("%s[%ld]", CutText(response, 511), static_cast<long>(error));
    return text;
}

int FtpSendFile(const CString& server, const CString& user, const CString& password, const CString& localFile,
                const CString& remoteFile, bool passive, long port) {
    int result = 0;
    Log("Sending file to Remote location...");
    {
        CIndent indent(1);
        RunReported(kTitle, [&] {
            SetErrorStep(-1);
            CInternetHandle session(OpenInternet());
            if (!session) {
                Log("Can't establish an internet connection.");
                result = -1;
                return;
            }
            SetErrorStep(-2);
            CString line;
            line.Format("Logging onto server (%s)...", server);
            Log(line);
            CInternetHandle connection(ConnectFtp(session, server, user, password, passive, port));
            if (!connection) {
                line.Format("Can not log onto website %s (Error %s)", server, GetInternetErrorText(0));
                Log(line);
                result = -3;
                return;
            }
            SetErrorStep(-3);
            line.Format("Transfering %s to %s", localFile, remoteFile);
            Log(line);
            if (!FtpPutFileA(connection, localFile, remoteFile, static_cast<DWORD>(g_nTransferType.load()),
                             0)) {
                line.Format("Error copying file (%s)", GetInternetErrorText(0));
                Log(line);
                result = -2;
                return;
            }
            SetErrorStep(-4);
        });
    }
    Log(result == 0 ? "File successfully sent!" : "Error. File not sent!");
    return result;
}

int FtpRetrieveFileWithTimeout(const CString& server, const CString& user, const CString& password,
                               CString& localPath, const CString& pattern, bool passive, int timeoutSeconds,
                               int delaySeconds, CString& remotePath, long port) {
    int result = -1;
    RunReported(kTitle, [&] {
        SetErrorStep(-2900);
        CNamedMutex& mutex = GetTransferMutex();
        // A caller that holds the mutex already keeps it after this retrieval.
        bool tookMutex = !mutex.IsOwned();
        if (tookMutex)
            mutex.Lock();

        // Each retrieval has its own parameters, results and completion signal.
        auto state = std::make_shared<RetrievalState>();
        state->server = server;
        state->user = user;
        state->password = password;
        state->pattern = pattern;
        state->passive = passive;
        state->port = port;
        state->delaySeconds = delaySeconds;
        state->transferType = g_nTransferType.load();
        state->downloadFolder = GetFtpDownloadFolder();
        std::thread(RetrieveWorker, state).detach();

        CStringArray lines;
        {
            std::unique_lock<std::mutex> guard(state->lock);
            bool done =
                state->finished.wait_for(guard, std::chrono::seconds(timeoutSeconds > 0 ? timeoutSeconds : 0),
                                         [&] { return state->done; });
            if (done) {
                result = state->result;
                localPath = state->localPath;
                remotePath = state->remotePath;
                lines.Copy(state->lines);
            } else {
                state->abandoned = true;
                for (int i = 0; i < state->lines.GetSize(); ++i)
                    g_Log.WriteFileLine(state->lines[i], false);
                state->lines.RemoveAll();
                result = -1;
                localPath.Empty();
            }
        }
        {
            CIndent indent(1);
            for (int i = 0; i < lines.GetSize(); ++i)
                Log(lines[i]);
        }
        if (tookMutex)
            mutex.Unlock();
    });
    return result;
}

int FtpRemoveFiles(const CString& server, const CString& user, const CString& password, const CString& folder,
                   const CString& pattern, bool passive, long port) {
    int result = 0;
    long removed = 0;
    long notRemoved = 0;
    RunReported(kTitle, [&] {
        SetErrorStep(-10);
        CString base = folder;
        if (!base.IsEmpty() && base.Right(1) != "\\" && base.Right(1) != "/")
            base += base.Find('\\') >= 0 ? "\\" : "/";
        else if (base.IsEmpty())
            base = "/";
        CInternetHandle session;
        CInternetHandle connection;
        if (!LogOntoFtpForRemoval(session, connection, server, user, password, passive, port, result))
            return;
        SetErrorStep(-14);
        Log("Logged onto website");
        CString line;
        line.Format("Looking for files to remove in (%s) with a format of %s", base, pattern);
        Log(line);
        WIN32_FIND_DATAA found;
        CInternetHandle find(
            FtpFindFirstFileA(connection, base + pattern, &found, INTERNET_FLAG_NO_CACHE_WRITE, 0));
        if (!find) {
            if (GetLastError() != ERROR_NO_MORE_FILES) {
                line.Format("Error retrieving list of files (%s)", GetInternetErrorText(0));
                Log(line);
                result = -4;
            }
            return;
        }
        SetErrorStep(-16);
        for (;;) {
            RemoveEntry(connection, base + NameOfEntry(found.cFileName), removed, notRemoved);
            SetErrorStep(-18);
            if (!InternetFindNextFileA(find, &found)) {
                if (GetLastError() != ERROR_NO_MORE_FILES) {
                    line.Format("Error retrieving list of files (%s)", GetInternetErrorText(0));
                    Log(line);
                    result = -5;
                }
                break;
            }
        }
        SetErrorStep(-22);
    });
    if (result == 0 && notRemoved > 0)
        result = -6;
    LogRemovalCounts(removed, notRemoved);
    return result;
}

int FtpRemoveRetrievedFiles(const CString& server, const CString& user, const CString& password,
                            const CStringArray& remotePaths, bool passive, long port) {
    int result = 0;
    long removed = 0;
    long notRemoved = 0;
    RunReported(kTitle, [&] {
        SetErrorStep(-10);
        CInternetHandle session;
        CInternetHandle connection;
        if (!LogOntoFtpForRemoval(session, connection, server, user, password, passive, port, result))
            return;
        Log("Logged onto website");
        SetErrorStep(-16);
        for (int i = 0; i < remotePaths.GetSize(); ++i)
            RemoveEntry(connection, remotePaths[i], removed, notRemoved);
    });
    if (result == 0 && notRemoved > 0)
        result = -6;
    LogRemovalCounts(removed, notRemoved);
    return result;
}

int DownloadUrlToFile(CString& target, const CString& url, bool toFile, CProgressSink* progress,
                      long expectedSize) {
    int result = 0;
    CIndent indent(1);
    RunReported(kTitle, [&] {
        SetErrorStep(-5);
        CInternetHandle session(OpenInternet());
        if (!session) {
            Log("Can't establish an internet connection. Run failed!");
            result = -1;
            return;
        }
        CString line;
        CInternetHandle file(InternetOpenUrlA(session, url, nullptr, 0, 0, 0));
        if (!file) {
            line.Format("Can't find file : %s", MaskUrl(url));
            Log(line);
            result = -2;
            return;
        }
        std::vector<char> buffer(kBlockSize + 1);
        DWORD read = 0;
        // An empty reply is no download: an empty help or order file would replace a good one.
        if (!InternetReadFile(file, buffer.data(), kBlockSize, &read) || read == 0) {
            line.Format("Nothing could be read from : %s", MaskUrl(url));
            Log(line);
            result = -5;
            return;
        }
        buffer[read] = 0;
        if (!toFile) {
            target = CString(buffer.data());
            return;
        }

        SetErrorStep(-6);
        // Written beside the target and moved over it once complete.
        CString temp = target + ".part-XXXXXX";
        std::vector<char> tempName(temp.GetLength() + 1);
        std::copy(static_cast<LPCSTR>(temp), static_cast<LPCSTR>(temp) + temp.GetLength() + 1,
                  tempName.begin());
        int fd = mkstemp(tempName.data());
        if (fd < 0) {
            line.Format("Can't open file : %s", target);
            Log(line);
            result = -3;
            return;
        }
        fchmod(fd, 0644);
        if (progress) {
            progress->Open(IDD_DOWNLOAD_PROGRESS, "Please wait while the file is downloaded",
                           "Fennick Order Processing");
            progress->SetRange(IDC_PROGRESS_BAR, 0, 100);
        }
        long long total = 0;
        while (read > 0 && result == 0) {
            total += read;
            const char* p = buffer.data();
            DWORD left = read;
            while (left > 0) {
                ssize_t n = ::write(fd, p, left);
                if (n <= 0) {
                    result = -4;
                    break;
                }
                p += n;
                left -= static_cast<DWORD>(n);
            }
            if (progress && expectedSize > 0)
                progress->SetPos(IDC_PROGRESS_BAR,
                                 static_cast<int>(std::min<long long>(100, total * 100 / expectedSize)));
            if (result == 0 && !InternetReadFile(file, buffer.data(), kBlockSize, &read)) {
                line.Format("Nothing could be read from : %s", MaskUrl(url));
                Log(line);
                result = -5;
            }
        }
        if (progress)
            progress->Close();
        if (result == 0 && fsync(fd) != 0)
            result = -4;
        if (::close(fd) != 0 && result == 0)
            result = -4;
        if (result == 0 && std::rename(tempName.data(), target) != 0) {
            line.Format("Can't open file : %s", target);
            Log(line);
            result = -3;
        }
        if (result != 0)
            ::unlink(tempName.data());
    });
    return result;
}
