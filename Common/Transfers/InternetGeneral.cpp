/*
 * Sends, fetches and removes files over FTP and downloads web addresses, through WinINet calls. A
 * retrieval runs on its own thread and shares one RetrievalState with the caller, who waits up to
 * a time limit and may then leave the worker to end alone. The path, size and time of a fetched
 * file come back as a stamp, which FtpRemoveRetrievedFiles later compares so that it deletes only
 * what is unchanged. Outcomes are result codes, with the details as lines in g_Log. The transfer
 * type is shared by the whole process.
 */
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
#include <ctime>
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
    // A copy would close the same handle a second time.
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

// Indents the log for the length of a scope, so that a return or an exception inside it can't
// leave later lines indented.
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

// Opens a session with the time limits and CA file as the settings stand now, so a changed setting
// applies from the next transfer. The result may be null, and callers check it before they
// connect.
HINTERNET OpenInternet() {
    HINTERNET session = InternetOpenA(kAgent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (!session)
        return nullptr;
    CRegistryKey key;
    // The settings are in seconds and the call takes milliseconds: 30 gives 30000, while 0 or a
    // negative value falls back to 60 and gives 60000.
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
    // A slash counts only when there is no backslash: "in/a.txt" gives "a.txt", but "x\in/a.txt"
    // gives "in/a.txt", which IsPlainFileName then refuses.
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
        // Where char is signed, bytes above 0x7F are negative and would pass for control
        // characters; the cast keeps names with accented letters acceptable.
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == '/' || c == '\\' || c == ':')
            return false;
    }
    return true;
}

// What the waiting caller and the worker share. The parameters and passOver are filled in before
// the thread starts and only read afterwards, so they need no lock. The lines, the results and the
// two flags are used by both sides and are touched only under the lock.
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
    std::vector<FtpFileStamp> passOver;
    CStringArray lines;
    CString localPath, remotePath;
    int result = 0;
    std::vector<FtpFileStamp> passedOver;
    FtpFileStamp fetched;

    // Takes the lock itself, so it must not be called by code that already holds it: a std::mutex
    // can't be locked twice by one thread.
    void Line(const CString& text) {
        std::lock_guard<std::mutex> guard(lock);
        lines.Add(text);
    }
};

// The retrieval result for a log-on that failed with this error.
int LogOnFailureResult(DWORD error) {
    switch (error) {
    case ERROR_INTERNET_CANNOT_CONNECT:
        return kFtpConnectionRefused;
    case ERROR_INTERNET_TIMEOUT:
        return kFtpNoAnswer;
    case ERROR_INTERNET_NAME_NOT_RESOLVED:
        return kFtpServerNotFound;
    // The server did answer, so the reason is in its reply code, not in the Windows error. A reply
    // of 530 gives kFtpLoginRefused; another, such as 421, gives the general -3.
    case ERROR_INTERNET_EXTENDED_ERROR: {
        DWORD reply = 0;
        char text[512] = {};
        DWORD length = sizeof(text);
        InternetGetLastResponseInfoA(&reply, text, &length);
        // 530 is "not logged in": servers do not say whether the name or the password was wrong.
        return reply == 530 ? kFtpLoginRefused : -3;
    }
    default:
        return -3;
    }
}

// The file's size and time as the server gives them now; unknown (-1) when it does not. False
// when the server could not be asked or has no such file.
bool ReadStamp(HINTERNET connection, const CString& path, FtpFileStamp& stamp) {
    stamp = FtpFileStamp();
    stamp.sPath = path;
    if (FtpGetFileStampA(connection, path, &stamp.nSize, &stamp.nTime))
        return true;
    // Both are reset, so that a failed question can't leave half a stamp behind.
    stamp.nSize = stamp.nTime = -1;
    return false;
}

// Words for the log: a size of 1200 without a time gives "1200 bytes, time unknown".
CString DescribeStamp(const FtpFileStamp& stamp) {
    CString text;
    if (stamp.nSize < 0) {
        text = "size unknown";
    } else {
        text.Format("%lld bytes", stamp.nSize);
    }
    if (stamp.nTime < 0)
        return text + ", time unknown";
    const time_t seconds = static_cast<time_t>(stamp.nTime);
    struct tm parts = {};
    char when[32] = {};
    gmtime_r(&seconds, &parts);
    std::strftime(when, sizeof(when), "%Y-%m-%d %H:%M:%S UTC", &parts);
    return text + ", " + when;
}

// Runs one retrieval from log-on to finished copy. The shared pointer is taken by value, so the
// state outlives a caller that has stopped waiting. Results are gathered in locals and published
// together at the end, so the caller never sees half of them.
void RetrieveWorker(std::shared_ptr<RetrievalState> state) {
    RetrievalState& s = *state;
    int result = 0;
    CString localPath, remotePath;
    std::vector<FtpFileStamp> passedOver;
    FtpFileStamp fetchedStamp;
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
            // Read at once, because later calls may replace the thread's last error.
            const DWORD error = GetLastError();
            result = LogOnFailureResult(error);
            CString text = DescribeFtpLogOnFailure(result, s.server, s.user, s.port);
            if (text.IsEmpty())
                text.Format("Can't connect to server (%s)", GetInternetErrorText(error));
            s.Line(text);
            return;
        }
        s.Line("Logged onto website");
        // The delay is part of the time the caller waits: with a delay of 10 seconds and a limit
        // of 30, about 20 are left for the log-on, the listing and the fetch.
        Sleep(static_cast<DWORD>(s.delaySeconds) * 1000);

        WIN32_FIND_DATAA found;
        CInternetHandle find(
            FtpFindFirstFileA(connection, s.pattern, &found, INTERNET_FLAG_NO_CACHE_WRITE, 0));
        // ERROR_NO_MORE_FILES only means that nothing matches: the run goes on with no names and
        // ends as kFtpNothingToRetrieve. Other errors end it with -4.
        DWORD findError = find ? ERROR_SUCCESS : GetLastError();
        if (!find && findError != ERROR_NO_MORE_FILES) {
            CString text;
            text.Format("Error retrieving list of requests (%s)", GetInternetErrorText(findError));
            s.Line(text);
            result = -4;
            return;
        }
        int cut = s.pattern.ReverseFind('\\');
        if (cut < 0)
            cut = s.pattern.ReverseFind('/');
        // Without a folder part the remote path is the name found, not the pattern with its wildcards.
        const CString folder = cut < 0 ? CString() : s.pattern.Left(cut + 1);
        // The names are collected first, so that the find handle is closed before the same
        // connection is asked for stamps and for the file.
        std::vector<CString> names;
        if (find) {
            do
                names.push_back(NameOfEntry(found.cFileName));
            while (InternetFindNextFileA(find, &found));
            find.Close();
        }
        // A file passed over stays so only while it is unchanged; the first other match is fetched.
        CString name;
        // The loop runs on after the file to fetch is chosen, so that passedOver also gets the
        // unchanged files listed later. With a and c in passOver, both unchanged, a listing of a,
        // b, c, d fetches b, reports a and c, and leaves d for another retrieval. The server is
        // asked for a stamp only when a listed path equals one in passOver.
        for (const CString& listed : names) {
            bool passed = false;
            for (const FtpFileStamp& earlier : s.passOver) {
                FtpFileStamp now;
                if (earlier.sPath == folder + listed && ReadStamp(connection, earlier.sPath, now) &&
                    now.SameAs(earlier)) {
                    passedOver.push_back(now);
                    passed = true;
                    break;
                }
            }
            if (!passed && name.IsEmpty())
                name = listed;
        }
        if (name.IsEmpty()) {
            // An empty folder is a quiet day, not a failed transfer.
            CString text;
            text.Format(passedOver.empty() ? "No file to retrieve matches %s"
                                           : "No file to retrieve matches %s but those passed over",
                        s.pattern);
            s.Line(text);
            result = kFtpNothingToRetrieve;
            return;
        }

        const CString remote = folder + name;
        CString local = JoinPath(s.downloadFolder, name);
        CString line;
        line.Format("Retrieving file %s", remote);
        s.Line(line);

        DWORD flags = static_cast<DWORD>(s.transferType) | INTERNET_FLAG_NO_CACHE_WRITE;
        BOOL fetched = FALSE;
        // Its size and time before the fetch: whatever is added later is not in the copy.
        FtpFileStamp stamp;
        // The error is set by hand because no call has failed here: GetInternetErrorText(0) below
        // takes its text from the last error.
        if (!IsPlainFileName(name)) {
            SetLastError(ERROR_INVALID_NAME);
        } else {
            // A failure here does not stop the fetch. The stamp then stays unknown and matches
            // nothing, so FtpRemoveRetrievedFiles will leave the file on the server.
            ReadStamp(connection, remote, stamp);
            CreateFolderPath(s.downloadFolder, false);
            // FALSE lets the fetch replace a local file of the same name. A failure is tried once
            // more after a second, and only the second error is reported.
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
        // The size is compared for binary transfers only, since a text transfer may change line
        // ends and with them the length. If the stamp says 1000 bytes and the copy holds 1200, the
        // stamp becomes 1200 but keeps the earlier time.
        struct stat info = {};
        // Grown between the question and the fetch: the copy holds what there was, and a later
        // change of time still shows.
        if (s.transferType == FTP_TYPE_BINARY && stamp.nSize >= 0 && stat(local, &info) == 0 &&
            info.st_size != stamp.nSize)
            stamp.nSize = info.st_size;
        fetchedStamp = stamp;
        localPath = local;
        remotePath = remote;
    });
    s.Line("Finishing download");

    // The results, done and the look at abandoned belong under one lock. The caller sets abandoned
    // under the same lock, so either it takes the results and lines, or the worker sees that it
    // has gone and writes the remaining lines itself.
    std::lock_guard<std::mutex> guard(s.lock);
    s.result = result;
    s.localPath = localPath;
    s.remotePath = remotePath;
    s.passedOver = passedOver;
    s.fetched = fetchedStamp;
    s.done = true;
    if (s.abandoned) {
        // Nobody waits any more: the lines go to the program log, never into a later retrieval's list.
        for (int i = 0; i < s.lines.GetSize(); ++i)
            g_Log.WriteFileLine(s.lines[i], false);
    }
    s.finished.notify_all();
}

// The outcome is in the two counters: a file that can't be removed is logged and counted, and the
// run goes on with the next.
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
        // The result is -7 whatever the cause; the finer code only picks the words for the log.
        const CString reason =
            DescribeFtpLogOnFailure(LogOnFailureResult(GetLastError()), server, user, port);
        Log(reason.IsEmpty() ? CString("Can not log onto website") : "Can not log onto website: " + reason);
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

// Two unknown stamps are not the same: without a size and time nothing shows that a file is
// unchanged, so it is fetched again and not removed.
bool FtpFileStamp::SameAs(const FtpFileStamp& other) const {
    return IsKnown() && other.IsKnown() && sPath == other.sPath && nSize == other.nSize &&
           nTime == other.nTime;
}

// Gives an empty text for a result it has no words for, such as -3; callers then use wording of
// their own.
CString DescribeFtpLogOnFailure(int result, const CString& server, const CString& user, long port) {
    CString text;
    switch (result) {
    case kFtpLoginRefused:
        text.Format("The FTP server refused the login for user %s: check the user name and password", user);
        break;
    case kFtpConnectionRefused:
        text.Format("The FTP server %s refused the connection on port %ld: check that the server is running "
                    "and the port is right",
                    server, port);
        break;
    case kFtpNoAnswer:
        text.Format("The FTP server %s did not answer on port %ld in time", server, port);
        break;
    case kFtpServerNotFound:
        text.Format("The FTP server %s could not be found: check the server name", server);
        break;
    default:
        break;
    }
    return text;
}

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
        // Without a password there is nothing to hide, so an address with only a user name comes
        // back as it was.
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

// One object serves the whole process, so a retrieval can tell through IsOwned that its caller has
// already locked it.
CNamedMutex& GetTransferMutex() {
    static CNamedMutex mutex("MWEBMUTEX", 0);
    return mutex;
}

// Returns the type set before, so that a caller can put it back. A retrieval copies the type when
// it starts, so a change made later does not reach one already running.
int SetFtpTransferType(int type) {
    return g_nTransferType.exchange(type);
}

CString GetFtpDownloadFolder() {
    return GetProgramPath("FtpDownloads");
}

// A code of 0 stands for the thread's last error, so call it before anything else can replace
// that. For an extended error the server's own reply is used: the text "Not found" with code 550
// gives "Not found[550]".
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

// Gives 0 when the file was sent, -1 without a session, -3 when the log-on fails and -2 when the
// copy fails.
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

// Gives the worker's result, or -1 when the time ran out. The transfer mutex is held while the
// caller waits, and localPath is emptied on a timeout, so that an old path is not taken for a new
// file.
int FtpRetrieveFileWithTimeout(const CString& server, const CString& user, const CString& password,
                               CString& localPath, const CString& pattern, bool passive, int timeoutSeconds,
                               int delaySeconds, CString& remotePath, long port,
                               FtpRetrievalDetails* details) {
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
        // The output fields are cleared before the start, so after a timeout they hold nothing
        // from an earlier retrieval.
        if (details) {
            state->passOver = details->passOver;
            details->passedOver.clear();
            details->fetched = FtpFileStamp();
        }
        std::thread(RetrieveWorker, state).detach();

        CStringArray lines;
        {
            std::unique_lock<std::mutex> guard(state->lock);
            // The test of done covers a worker that finishes before the wait begins, as well as
            // false wake-ups. A limit of 0 or less does not wait at all: it only takes a result
            // that is already there.
            bool done =
                state->finished.wait_for(guard, std::chrono::seconds(timeoutSeconds > 0 ? timeoutSeconds : 0),
                                         [&] { return state->done; });
            if (done) {
                result = state->result;
                localPath = state->localPath;
                remotePath = state->remotePath;
                lines.Copy(state->lines);
                if (details) {
                    details->passedOver = state->passedOver;
                    details->fetched = state->fetched;
                }
            } else {
                // The lines so far are written and taken out here, and the worker writes only
                // those it adds afterwards, so no line is logged twice.
                state->abandoned = true;
                for (int i = 0; i < state->lines.GetSize(); ++i)
                    g_Log.WriteFileLine(state->lines[i], false);
                state->lines.RemoveAll();
                result = -1;
                localPath.Empty();
            }
        }
        {
            // Logged after the lock is released and on the caller's thread, from the copy taken
            // above.
            CIndent indent(1);
            for (int i = 0; i < lines.GetSize(); ++i)
                Log(lines[i]);
        }
        if (tookMutex)
            mutex.Unlock();
    });
    return result;
}

// Removes whatever matches the pattern at this moment, without comparing stamps. No match is a
// success. A failed listing gives -4, or -5 when it breaks off later, and -6 means that some files
// could not be removed.
int FtpRemoveFiles(const CString& server, const CString& user, const CString& password, const CString& folder,
                   const CString& pattern, bool passive, long port) {
    int result = 0;
    long removed = 0;
    long notRemoved = 0;
    RunReported(kTitle, [&] {
        SetErrorStep(-10);
        // A missing separator is added in the style the folder already uses: "in" becomes "in/",
        // "in\old" becomes "in\old\", and an empty folder becomes "/".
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
            // Running out of names is the normal end. On another error the files already removed
            // stay removed, and the counts are still logged.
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
    // An earlier failure keeps its own code; -6 only replaces a success.
    if (result == 0 && notRemoved > 0)
        result = -6;
    LogRemovalCounts(removed, notRemoved);
    return result;
}

// Takes the stamps of files fetched earlier and asks the server for each one again before deleting
// it. One file's failure does not stop the others.
int FtpRemoveRetrievedFiles(const CString& server, const CString& user, const CString& password,
                            const std::vector<FtpFileStamp>& files, bool passive, long port) {
    int result = 0;
    long removed = 0;
    long notRemoved = 0;
    long kept = 0;
    RunReported(kTitle, [&] {
        SetErrorStep(-10);
        CInternetHandle session;
        CInternetHandle connection;
        if (!LogOntoFtpForRemoval(session, connection, server, user, password, passive, port, result))
            return;
        Log("Logged onto website");
        SetErrorStep(-16);
        for (const FtpFileStamp& file : files) {
            FtpFileStamp now;
            CString line;
            // A file that is no longer on the server also ends up here, and so counts as not
            // removed.
            if (!ReadStamp(connection, file.sPath, now)) {
                line.Format("Error in checking remote file %s (%s).", file.sPath, GetInternetErrorText(0));
                Log(line);
                ++notRemoved;
                continue;
            }
            // What changed since the fetch (or cannot be compared) may hold orders not fetched yet.
            if (!now.SameAs(file)) {
                if (file.IsKnown() && now.IsKnown())
                    line.Format("%s changed on the server since it was fetched (%s, now %s): it stays there",
                                file.sPath, DescribeStamp(file), DescribeStamp(now));
                else
                    line.Format("%s stays on the server: its size and time cannot be compared with the "
                                "fetched file's (%s, now %s)",
                                file.sPath, DescribeStamp(file), DescribeStamp(now));
                Log(line);
                ++kept;
                continue;
            }
            RemoveEntry(connection, file.sPath, removed, notRemoved);
        }
    });
    // A file that could not be removed outranks one that was kept. With one removed, one gone and
    // one changed, the result is -6 and the log says 1 removed and 2 not removed.
    if (result == 0 && notRemoved > 0)
        result = -6;
    else if (result == 0 && kept > 0)
        result = kFtpFileChanged;
    LogRemovalCounts(removed, notRemoved + kept);
    return result;
}

// With toFile, target is the path to write; without it, target receives the text. Gives 0 on
// success, -1 without a session, -2 when the address can't be opened, -3 when the file can't be
// created or moved into place, -4 for a failed write and -5 for a failed or empty read.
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
        // One byte more than a block, for the zero that ends the text.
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
        // Only the first block read is handed back, at most 32767 bytes, so this way is for short
        // texts.
        if (!toFile) {
            target = CString(buffer.data());
            return;
        }

        SetErrorStep(-6);
        // Written beside the target and moved over it once complete.
        CString temp = target + ".part-XXXXXX";
        // mkstemp writes the name it chose into its argument, so it needs a writable copy with the
        // final zero.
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
        // mkstemp makes the file readable by its owner alone; this gives it ordinary rights before
        // it takes the target's name.
        fchmod(fd, 0644);
        if (progress) {
            progress->Open(IDD_DOWNLOAD_PROGRESS, "Please wait while the file is downloaded",
                           "Fennick Order Processing");
            progress->SetRange(IDC_PROGRESS_BAR, 0, 100);
        }
        long long total = 0;
        // The first block is already in the buffer, so each turn writes before it reads. A read of
        // 0 bytes is the end of the download.
        while (read > 0 && result == 0) {
            total += read;
            const char* p = buffer.data();
            DWORD left = read;
            while (left > 0) {
                // write may take less than it is given, so the rest is offered again until the
                // block is out.
                ssize_t n = ::write(fd, p, left);
                if (n <= 0) {
                    result = -4;
                    break;
                }
                p += n;
                left -= static_cast<DWORD>(n);
            }
            // The expected size is only an estimate: with 8000000 expected, 2000000 bytes show 25,
            // and a longer download stays at 100.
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
        // The data is forced to disk before the rename, so that the target's name does not come to
        // stand for a half-written file. An error found earlier keeps its code.
        if (result == 0 && fsync(fd) != 0)
            result = -4;
        if (::close(fd) != 0 && result == 0)
            result = -4;
        if (result == 0 && std::rename(tempName.data(), target) != 0) {
            line.Format("Can't open file : %s", target);
            Log(line);
            result = -3;
        }
        // After a failure only the temporary file goes; a target from before is still there
        // unchanged.
        if (result != 0)
            ::unlink(tempName.data());
    });
    return result;
}
