/*
 * Carries the WinINet calls for FTP transfers and HTTP reads on libcurl. A session only holds
 * options; a connection copies them and keeps one curl handle, which the FTP calls prepare anew,
 * run to the end and close with FinishFtp, while an opened URL is a transfer that later reads
 * drive forward. Handles given out are kept in a locked set, and As checks them there before use.
 * Failures end up as Windows error codes in the last error, and the server's own words in
 * per-thread variables that InternetGetLastResponseInfoA reads.
 */
#include "Platform/Net/WinInet.h"

#include "Platform/Afx/WhileWaiting.h"
#include "Platform/Win/LastError.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <curl/curl.h>
#include <mutex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

enum class Kind { Session, Connection, Find, Url };

// The base of what an HINTERNET points to. The kind lets As check the type before its cast, and
// the virtual destructor lets InternetCloseHandle delete any of them through this base.
struct Handle {
    explicit Handle(Kind k) : kind(k) {}
    virtual ~Handle() = default;
    Kind kind;
};

// Options for what is opened later; nothing is connected yet. Times are in milliseconds, and a
// totalMs of 0 sets no limit on the whole transfer.
struct Session : Handle {
    Session() : Handle(Kind::Session) {}
    std::string agent;
    long connectMs = 60000;
    long stallMs = 60000;
    long totalMs = 0;
    std::string caFile;
};

// Server replies as they arrive, grouped into whole (possibly multi-line) replies.
struct ReplyLog {
    // The bytes after the last line feed, since a line may arrive in several pieces.
    std::string pending;
    std::string last;
    long code = 0;

    void Add(const char* data, size_t size) {
        pending.append(data, size);
        size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            Line(line);
        }
    }

private:
    std::string group;
    // Adds one line to the open group and closes the group at its final line. "230-Welcome",
    // "230-Be brief" and "230 Logged on" become one reply in last, joined by CR LF, with code 230;
    // until the third line arrives, last and code still show the reply before.
    void Line(const std::string& line) {
        if (!group.empty())
            group += "\r\n";
        group += line;
        // "123 text" ends a reply; "123-text" and other lines continue it.
        if (line.size() >= 4 && isdigit(static_cast<unsigned char>(line[0])) &&
            isdigit(static_cast<unsigned char>(line[1])) && isdigit(static_cast<unsigned char>(line[2])) &&
            line[3] == ' ') {
            last = group;
            code = std::stol(line.substr(0, 3));
            group.clear();
        }
    }
};

// An FTP log-on. It owns its curl handle and holds the session's options by value, so later
// changes to the session, or closing it, do not reach it. curl is given the address of replies, so
// the object must not be moved or copied.
struct Connection : Handle {
    Connection() : Handle(Kind::Connection) {}
    ~Connection() override {
        if (easy)
            curl_easy_cleanup(easy);
    }
    Session settings;
    std::string base; // "ftp://host:port/"
    std::string user;
    std::string password;
    bool passive = false;
    CURL* easy = nullptr;
    ReplyLog replies;
};

// The result of a finished listing. The names are all here from the start, so stepping through
// them needs neither the network nor the connection.
struct Find : Handle {
    Find() : Handle(Kind::Find) {}
    std::vector<std::string> names;
    size_t next = 0;
};

// An HTTP transfer in progress. buffer holds what has arrived and was not yet read, and result
// means something only once done is set.
struct Url : Handle {
    Url() : Handle(Kind::Url) {}
    // libcurl wants this order: the easy handle leaves the multi handle, then each is freed.
    ~Url() override {
        if (multi && easy)
            curl_multi_remove_handle(multi, easy);
        if (easy)
            curl_easy_cleanup(easy);
        if (multi)
            curl_multi_cleanup(multi);
    }
    CURL* easy = nullptr;
    CURLM* multi = nullptr;
    std::string buffer;
    bool done = false;
    CURLcode result = CURLE_OK;
};

std::mutex g_handleLock;
std::set<Handle*> g_handles;

// Per thread, like the last error: the server's reply must be asked for on the thread that made
// the call.
thread_local std::string t_response;
thread_local DWORD t_responseCode = 0;

// Looks the pointer up in the set before reading through it, so a closed or made-up handle gives
// ERROR_INVALID_HANDLE without being touched. A handle of the wrong kind fails the same way. The
// lock covers the lookup, not the later use of the object.
template <class T> T* As(HINTERNET handle, Kind kind) {
    std::lock_guard<std::mutex> lock(g_handleLock);
    auto* h = static_cast<Handle*>(handle);
    if (!g_handles.count(h) || h->kind != kind) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return static_cast<T*>(h);
}

HINTERNET Register(Handle* h) {
    std::lock_guard<std::mutex> lock(g_handleLock);
    g_handles.insert(h);
    return h;
}

void EnsureCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

BOOL Fail(DWORD code) {
    SetLastError(code);
    return FALSE;
}

// Translates a failed transfer. The reply code matters where curl's own code says too little: an
// FTP 550 or an HTTP 404 falls to the default and becomes ERROR_INTERNET_EXTENDED_ERROR, while the
// same default with no reply at all (0) is an internal error.
DWORD ErrorOfCurl(CURLcode result, long replyCode) {
    switch (result) {
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_FTP_ACCEPT_TIMEOUT:
        return ERROR_INTERNET_TIMEOUT;
    case CURLE_URL_MALFORMAT:
        return ERROR_INTERNET_INVALID_URL;
    case CURLE_UNSUPPORTED_PROTOCOL:
        // After a redirection it is the redirection that went where no page may come from.
        return replyCode >= 300 && replyCode < 400 ? ERROR_HTTP_REDIRECT_FAILED
                                                   : ERROR_INTERNET_UNRECOGNIZED_SCHEME;
    case CURLE_TOO_MANY_REDIRECTS:
        return ERROR_HTTP_REDIRECT_FAILED;
    case CURLE_COULDNT_RESOLVE_HOST:
        return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT:
        return ERROR_INTERNET_CANNOT_CONNECT;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        return ERROR_INTERNET_INVALID_CA;
    case CURLE_SSL_CONNECT_ERROR:
        return ERROR_INTERNET_SECURITY_CHANNEL_ERROR;
    case CURLE_WRITE_ERROR:
        return ERROR_WRITE_FAULT;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
        return ERROR_INTERNET_CONNECTION_ABORTED;
    default:
        // The server said no: its reply tells why.
        return replyCode >= 400 ? ERROR_INTERNET_EXTENDED_ERROR : ERROR_INTERNET_INTERNAL_ERROR;
    }
}

// Also true for a null pointer, which lets callers look at the first character right after this
// test. A line break inside a name would end the FTP command early and make the rest a command of
// its own.
bool HasLineBreakOrNul(const char* text) {
    return !text || std::strpbrk(text, "\r\n") != nullptr;
}

// Path segments are escaped; "/" stays, so a leading one names the server's root.
std::string EscapePath(CURL* easy, const std::string& path) {
    // "/in box/a#1" becomes "/in%20box/a%231": the empty part before the first slash stays empty,
    // and the slashes are put back between the escaped parts. Unescaped, the "#" would cut the URL
    // short.
    std::string out;
    size_t start = 0;
    for (;;) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        char* escaped = curl_easy_escape(easy, part.c_str(), static_cast<int>(part.size()));
        out += escaped ? escaped : "";
        curl_free(escaped);
        if (slash == std::string::npos)
            break;
        out += '/';
        start = slash + 1;
    }
    return out;
}

int OnDebug(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    // Only what the server sent: the log-on the client sends carries the password.
    if (type == CURLINFO_HEADER_IN)
        static_cast<ReplyLog*>(user)->Add(data, size);
    return 0;
}

// Shared by the FTP and HTTP sides. curl copies the strings, so the session need not outlive the
// handle.
void ApplySessionOptions(CURL* easy, const Session& s) {
    curl_easy_setopt(easy, CURLOPT_USERAGENT, s.agent.c_str());
    // Keeps curl from using signals for its timeouts, which would disturb a program with several
    // threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, s.connectMs);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Below one byte a second for this long counts as a stall. curl takes whole seconds, so the
    // time is rounded up and is at least 1: 1500 ms gives 2, and 0 gives 1 rather than switching
    // the check off.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, std::max(1L, (s.stallMs + 999) / 1000));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!s.caFile.empty()) {
        // Beside the system's trust, not instead of it.
        curl_easy_setopt(easy, CURLOPT_CAINFO, s.caFile.c_str());
        curl_easy_setopt(easy, CURLOPT_CAPATH, "/etc/ssl/certs");
    }
}

// Every FTP operation starts from the same options; the control connection stays open between them.
void PrepareFtp(Connection& c, const std::string& path) {
    // Clears what the previous operation set, such as upload, no-body or a pointer to a file since
    // closed, but keeps the open connection and its log-on for reuse.
    curl_easy_reset(c.easy);
    ApplySessionOptions(c.easy, c.settings);
    std::string url = c.base + EscapePath(c.easy, path);
    curl_easy_setopt(c.easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c.easy, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(c.easy, CURLOPT_USERNAME, c.user.c_str());
    curl_easy_setopt(c.easy, CURLOPT_PASSWORD, c.password.c_str());
    // Paths go to the server whole, without changing folder first. The connection therefore stays
    // in the log-on folder, which the relative name in a later DELE relies on.
    curl_easy_setopt(c.easy, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
    curl_easy_setopt(c.easy, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                     std::max(1L, (c.settings.stallMs + 999) / 1000));
    // In active mode the server connects back for the data; this bounds the wait for it.
    curl_easy_setopt(c.easy, CURLOPT_ACCEPTTIMEOUT_MS, c.settings.connectMs);
    // A null port means passive mode; "-" means active mode with the address the control
    // connection already uses.
    if (c.passive)
        curl_easy_setopt(c.easy, CURLOPT_FTPPORT, nullptr);
    else
        curl_easy_setopt(c.easy, CURLOPT_FTPPORT, "-");
    curl_easy_setopt(c.easy, CURLOPT_DEBUGFUNCTION, OnDebug);
    curl_easy_setopt(c.easy, CURLOPT_DEBUGDATA, &c.replies);
    // curl calls the debug function only when verbose is on; without this line no server reply
    // would be recorded.
    curl_easy_setopt(c.easy, CURLOPT_VERBOSE, 1L);
}

// Ends an FTP operation: publishes the latest server reply to this thread, on success too, and
// sets the last error on failure. It reads the connection, so it must run before the connection is
// deleted.
BOOL FinishFtp(Connection& c, CURLcode result) {
    t_response = c.replies.last;
    t_responseCode = static_cast<DWORD>(c.replies.code);
    if (result == CURLE_OK)
        return TRUE;
    long code = 0;
    curl_easy_getinfo(c.easy, CURLINFO_RESPONSE_CODE, &code);
    // The larger of the two codes counts, so a refusal known to either curl or the log is seen as
    // 400 or more.
    return Fail(ErrorOfCurl(result, std::max(code, c.replies.code)));
}

// Must follow PrepareFtp, whose reset would undo it. Anything but the ASCII type, zero included,
// is sent as binary.
void SetTransferType(Connection& c, DWORD flags) {
    curl_easy_setopt(c.easy, CURLOPT_TRANSFERTEXT,
                     (flags & FTP_TRANSFER_TYPE_MASK) == FTP_TRANSFER_TYPE_ASCII ? 1L : 0L);
}

// Returning fewer bytes than were offered, as on a full disk, makes curl stop with a write error.
size_t WriteToFile(char* data, size_t size, size_t count, void* user) {
    return std::fwrite(data, size, count, static_cast<FILE*>(user)) * size;
}

size_t ReadFromFile(char* data, size_t size, size_t count, void* user) {
    return std::fread(data, size, count, static_cast<FILE*>(user)) * size;
}

// Claims to have taken all the bytes, since a smaller count would abort the transfer.
size_t Discard(char*, size_t size, size_t count, void*) {
    return size * count;
}

size_t WriteToString(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

DWORD ErrorOfErrno(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    default:
        return ERROR_WRITE_FAULT;
    }
}

// Drives the transfer until the buffer holds the wanted bytes or the transfer is over. False means
// that the multi handle itself failed; a failed transfer still returns true and leaves its reason
// in result. The buffer may end up with more than was wanted.
bool ReadyToRead(Url& u, size_t wanted) {
    while (!u.done && u.buffer.size() < wanted) {
        int running = 0;
        if (curl_multi_perform(u.multi, &running) != CURLM_OK)
            return false;
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(u.multi, &queued)) {
            if (msg->msg == CURLMSG_DONE) {
                u.done = true;
                u.result = msg->data.result;
            }
        }
        // Checked again because the step above may have brought enough, and waiting then would
        // only delay the caller. Otherwise the wait goes in slices, with a call to WhileWaiting
        // before each.
        if (!u.done && u.buffer.size() < wanted) {
            afx::WhileWaiting();
            curl_multi_poll(u.multi, nullptr, 0, afx::kWaitSliceMs, nullptr);
        }
    }
    return true;
}

} // namespace

// Takes effect for connections and URLs opened afterwards; those already open keep their times.
BOOL InternetSetTimeouts(HINTERNET session, DWORD connectMs, DWORD stallMs) {
    Session* s = As<Session>(session, Kind::Session);
    if (!s)
        return FALSE;
    s->connectMs = static_cast<long>(connectMs);
    s->stallMs = static_cast<long>(stallMs);
    return TRUE;
}

// Used by InternetOpenUrlA alone; FTP transfers are bounded by the connect and stall times. 0
// lifts the limit.
BOOL InternetSetTransferLimit(HINTERNET session, DWORD totalMs) {
    Session* s = As<Session>(session, Kind::Session);
    if (!s)
        return FALSE;
    s->totalMs = static_cast<long>(totalMs);
    return TRUE;
}

// Null or an empty path goes back to curl's default trust.
BOOL InternetSetCaFile(HINTERNET session, LPCSTR path) {
    Session* s = As<Session>(session, Kind::Session);
    if (!s)
        return FALSE;
    s->caFile = path ? path : "";
    return TRUE;
}

HINTERNET InternetOpenA(LPCSTR agent, DWORD, LPCSTR, LPCSTR, DWORD) {
    EnsureCurl();
    auto* s = new Session;
    s->agent = agent ? agent : "";
    return Register(s);
}

// Logs on at once and returns a handle only if the server accepted. A session is needed just for
// its options, and FTP is the one service taken. A missing user name becomes "anonymous".
HINTERNET InternetConnectA(HINTERNET session, LPCSTR server, INTERNET_PORT port, LPCSTR user, LPCSTR password,
                           DWORD service, DWORD flags, DWORD_PTR) {
    Session* s = As<Session>(session, Kind::Session);
    if (!s)
        return nullptr;
    // The server name is pasted into a URL, so characters that would end or split its host part
    // are refused: "host/dir" or "me@host" would otherwise be read as something else. A null user
    // or password is allowed.
    if (service != INTERNET_SERVICE_FTP || !server || !*server || std::strpbrk(server, "/@?#\r\n \\") ||
        HasLineBreakOrNul(user ? user : "") || HasLineBreakOrNul(password ? password : "")) {
        SetLastError(ERROR_INTERNET_INVALID_URL);
        return nullptr;
    }
    auto* c = new Connection;
    c->settings = *s;
    // Port 0 stands for the FTP default. The closing slash is needed because PrepareFtp appends
    // the path directly.
    c->base =
        "ftp://" + std::string(server) + ":" + std::to_string(port ? port : INTERNET_DEFAULT_FTP_PORT) + "/";
    c->user = user && *user ? user : "anonymous";
    c->password = password ? password : "";
    c->passive = (flags & INTERNET_FLAG_PASSIVE) != 0;
    c->easy = curl_easy_init();
    if (!c->easy) {
        delete c;
        SetLastError(ERROR_INTERNET_INTERNAL_ERROR);
        return nullptr;
    }
    // WinINet logs on here; a listing-free request of the log-on folder does the same.
    PrepareFtp(*c, "");
    curl_easy_setopt(c->easy, CURLOPT_NOBODY, 1L);
    if (!FinishFtp(*c, curl_easy_perform(c->easy))) {
        // Kept across the delete, whose clean-up could change the last error. The server's refusal
        // stays readable, as FinishFtp has copied it out of the connection.
        DWORD error = GetLastError();
        delete c;
        SetLastError(error);
        return nullptr;
    }
    return Register(c);
}

// Erasing first makes a second close of the same handle fail instead of deleting twice. Closing a
// session leaves its connections and URLs open; each has to be closed by itself.
BOOL InternetCloseHandle(HINTERNET handle) {
    std::lock_guard<std::mutex> lock(g_handleLock);
    auto* h = static_cast<Handle*>(handle);
    if (!g_handles.erase(h))
        return Fail(ERROR_INVALID_HANDLE);
    delete h;
    return TRUE;
}

BOOL FtpPutFileA(HINTERNET connection, LPCSTR localFile, LPCSTR remoteFile, DWORD flags, DWORD_PTR) {
    Connection* c = As<Connection>(connection, Kind::Connection);
    if (!c)
        return FALSE;
    if (HasLineBreakOrNul(remoteFile) || !*remoteFile || !localFile)
        return Fail(ERROR_INVALID_NAME);
    FILE* in = std::fopen(localFile, "rb");
    if (!in)
        return Fail(ErrorOfErrno(errno));
    struct stat info = {};
    fstat(fileno(in), &info);
    PrepareFtp(*c, remoteFile);
    SetTransferType(*c, flags);
    curl_easy_setopt(c->easy, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c->easy, CURLOPT_READFUNCTION, ReadFromFile);
    curl_easy_setopt(c->easy, CURLOPT_READDATA, in);
    curl_easy_setopt(c->easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(info.st_size));
    CURLcode result = curl_easy_perform(c->easy);
    // curl still holds this pointer, but does not use it again before the next PrepareFtp clears
    // it.
    std::fclose(in);
    return FinishFtp(*c, result);
}

// An existing target is replaced only after the whole file has arrived and been written out; on
// failure it stays as it was. With failIfExists the call ends before anything is asked of the
// server.
BOOL FtpGetFileA(HINTERNET connection, LPCSTR remoteFile, LPCSTR localFile, BOOL failIfExists, DWORD,
                 DWORD flags, DWORD_PTR) {
    Connection* c = As<Connection>(connection, Kind::Connection);
    if (!c)
        return FALSE;
    if (HasLineBreakOrNul(remoteFile) || !*remoteFile || !localFile || !*localFile)
        return Fail(ERROR_INVALID_NAME);
    if (failIfExists && access(localFile, F_OK) == 0)
        return Fail(ERROR_ALREADY_EXISTS);
    // Into a temporary file beside the target, renamed when complete: a broken transfer leaves
    // no half file for an import to pick up.
    std::string temp = std::string(localFile) + ".part-XXXXXX";
    // Fills in the X's and creates the file in one step, so two downloads to the same target do
    // not share a temporary file. Lying in the same folder, it can be renamed without copying.
    int fd = mkstemp(temp.data());
    if (fd < 0)
        return Fail(ErrorOfErrno(errno));
    FILE* out = fdopen(fd, "wb");
    if (!out) {
        // Without a stream, nothing else owns the descriptor, so it is closed here.
        close(fd);
        unlink(temp.c_str());
        return Fail(ERROR_WRITE_FAULT);
    }
    PrepareFtp(*c, remoteFile);
    SetTransferType(*c, flags);
    curl_easy_setopt(c->easy, CURLOPT_WRITEFUNCTION, WriteToFile);
    curl_easy_setopt(c->easy, CURLOPT_WRITEDATA, out);
    CURLcode result = curl_easy_perform(c->easy);
    // Buffered data may fail to reach the disk only now, so flush, sync and close all count before
    // the rename. The close comes first in its condition so that it runs even after a failed
    // flush.
    bool written = std::fflush(out) == 0 && fsync(fileno(out)) == 0;
    written = std::fclose(out) == 0 && written;
    // A full disk found this late is then reported as ERROR_WRITE_FAULT, like one found during the
    // transfer.
    if (result == CURLE_OK && !written)
        result = CURLE_WRITE_ERROR;
    if (result == CURLE_OK) {
        fchmod(fd, 0644); // mkstemp's 0600 would hide the file from the other programs' users
        chmod(temp.c_str(), 0644);
        if (std::rename(temp.c_str(), localFile) != 0) {
            // Saved because unlink may overwrite errno.
            int error = errno;
            unlink(temp.c_str());
            return Fail(ErrorOfErrno(error));
        }
        return FinishFtp(*c, result);
    }
    unlink(temp.c_str());
    return FinishFtp(*c, result);
}

// Sends DELE as an extra command on a request that transfers nothing. If the server refuses, for
// example with 550, the call fails with ERROR_INTERNET_EXTENDED_ERROR and the reply holds the
// reason.
BOOL FtpDeleteFileA(HINTERNET connection, LPCSTR remoteFile) {
    Connection* c = As<Connection>(connection, Kind::Connection);
    if (!c)
        return FALSE;
    if (HasLineBreakOrNul(remoteFile) || !*remoteFile)
        return Fail(ERROR_INVALID_NAME);
    PrepareFtp(*c, "");
    curl_easy_setopt(c->easy, CURLOPT_NOBODY, 1L);
    // The name goes out as it is, since this is a command line and not a URL; escaping would ask
    // for a different file.
    std::string command = std::string("DELE ") + remoteFile;
    curl_slist* quote = curl_slist_append(nullptr, command.c_str());
    curl_easy_setopt(c->easy, CURLOPT_QUOTE, quote);
    CURLcode result = curl_easy_perform(c->easy);
    // curl keeps the list's address, not a copy, so it is taken back before the list is freed.
    curl_easy_setopt(c->easy, CURLOPT_QUOTE, nullptr);
    curl_slist_free_all(quote);
    return FinishFtp(*c, result);
}

// Either output pointer may be null. A value the server did not supply comes back as -1 with the
// call still succeeding; the time is in seconds since 1970.
BOOL FtpGetFileStampA(HINTERNET connection, LPCSTR remoteFile, long long* size, long long* modified) {
    Connection* c = As<Connection>(connection, Kind::Connection);
    if (!c)
        return FALSE;
    if (HasLineBreakOrNul(remoteFile) || !*remoteFile)
        return Fail(ERROR_INVALID_NAME);
    // No body: curl asks MDTM and, in binary mode, SIZE, and fails when the file is missing.
    PrepareFtp(*c, remoteFile);
    // PrepareFtp's reset leaves curl in its default binary mode, which the size request depends
    // on.
    curl_easy_setopt(c->easy, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(c->easy, CURLOPT_FILETIME, 1L);
    // curl writes what it learnt as header lines; they would end up on standard output.
    curl_easy_setopt(c->easy, CURLOPT_HEADERFUNCTION, Discard);
    curl_easy_setopt(c->easy, CURLOPT_WRITEFUNCTION, Discard);
    if (!FinishFtp(*c, curl_easy_perform(c->easy)))
        return FALSE;
    curl_off_t length = -1;
    curl_off_t time = -1;
    if (curl_easy_getinfo(c->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK)
        length = -1;
    if (curl_easy_getinfo(c->easy, CURLINFO_FILETIME_T, &time) != CURLE_OK)
        time = -1;
    if (size)
        *size = length;
    if (modified)
        *modified = time;
    return TRUE;
}

// Fetches the folder's names in one go and matches them here, so the server never sees the mask.
// The pattern splits at its last slash of either kind: in\out\*.txt gives the folder "in/out/" and
// the mask "*.txt", while "in/" gives an empty mask, taken as "*".
HINTERNET FtpFindFirstFileA(HINTERNET connection, LPCSTR pattern, WIN32_FIND_DATAA* data, DWORD, DWORD_PTR) {
    Connection* c = As<Connection>(connection, Kind::Connection);
    if (!c)
        return nullptr;
    if (HasLineBreakOrNul(pattern)) {
        SetLastError(ERROR_INVALID_NAME);
        return nullptr;
    }
    std::string text(pattern);
    size_t cut = text.find_last_of("/\\");
    std::string folder = cut == std::string::npos ? std::string() : text.substr(0, cut + 1);
    std::string mask = cut == std::string::npos ? text : text.substr(cut + 1);
    for (char& ch : folder)
        if (ch == '\\')
            ch = '/';
    if (mask.empty())
        mask = "*";

    std::string listing;
    // The folder keeps its final slash, by which curl knows to list it instead of fetching a file.
    PrepareFtp(*c, folder);
    curl_easy_setopt(c->easy, CURLOPT_DIRLISTONLY, 1L);
    curl_easy_setopt(c->easy, CURLOPT_WRITEFUNCTION, WriteToString);
    curl_easy_setopt(c->easy, CURLOPT_WRITEDATA, &listing);
    if (!FinishFtp(*c, curl_easy_perform(c->easy)))
        return nullptr;

    auto* find = new Find;
    size_t start = 0;
    while (start < listing.size()) {
        size_t end = listing.find('\n', start);
        std::string line = listing.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // A last line without a line feed still counts, and the next start then ends the loop.
        start = end == std::string::npos ? listing.size() : end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Some servers answer with paths: the name is the last part.
        size_t slash = line.find_last_of("/\\");
        std::string name = slash == std::string::npos ? line : line.substr(slash + 1);
        // Names too long for cFileName with its terminating zero are left out rather than cut,
        // since a cut name would point to no file.
        if (name.empty() || name == "." || name == ".." || name.size() >= MAX_PATH)
            continue;
        if (MatchWildcard(mask.c_str(), name.c_str()))
            find->names.push_back(name);
    }
    // No match is a failure with ERROR_NO_MORE_FILES, and so is a null data pointer. The object is
    // not registered yet, so a plain delete is enough.
    if (find->names.empty() || !data) {
        delete find;
        SetLastError(ERROR_NO_MORE_FILES);
        return nullptr;
    }
    Register(find);
    // Fills in the first name. It cannot run out here, as the list was just found not to be empty.
    InternetFindNextFileA(find, data);
    return find;
}

BOOL InternetFindNextFileA(HINTERNET handle, WIN32_FIND_DATAA* data) {
    Find* find = As<Find>(handle, Kind::Find);
    if (!find || !data)
        return FALSE;
    if (find->next >= find->names.size())
        return Fail(ERROR_NO_MORE_FILES);
    *data = WIN32_FIND_DATAA();
    // The listing holds bare names, so size and times stay zero; FtpGetFileStampA asks for those.
    data->dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
    // The copy stops one short of the end, where the cleared structure already has its terminating
    // zero.
    std::strncpy(data->cFileName, find->names[find->next++].c_str(), MAX_PATH - 1);
    return TRUE;
}

// Starts the request and waits for the first body byte or the end of the transfer, so a bad name,
// a refused connection or an error status fails here and not in the first read. The rest arrives
// as InternetReadFile asks for it.
HINTERNET InternetOpenUrlA(HINTERNET session, LPCSTR url, LPCSTR, DWORD, DWORD, DWORD_PTR) {
    Session* s = As<Session>(session, Kind::Session);
    if (!s)
        return nullptr;
    if (!url || HasLineBreakOrNul(url)) {
        SetLastError(ERROR_INTERNET_INVALID_URL);
        return nullptr;
    }
    auto* u = new Url;
    u->easy = curl_easy_init();
    u->multi = curl_multi_init();
    if (!u->easy || !u->multi) {
        delete u;
        SetLastError(ERROR_INTERNET_INTERNAL_ERROR);
        return nullptr;
    }
    ApplySessionOptions(u->easy, *s);
    curl_easy_setopt(u->easy, CURLOPT_URL, url);
    curl_easy_setopt(u->easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirections have a protocol list of their own; one that leads outside HTTP fails as
    // ERROR_HTTP_REDIRECT_FAILED, as does an eleventh one in a row.
    curl_easy_setopt(u->easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(u->easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(u->easy, CURLOPT_MAXREDIRS, 10L);
    // Makes a status of 400 or more a failed transfer, so an error page is not handed out as the
    // content.
    curl_easy_setopt(u->easy, CURLOPT_FAILONERROR, 1L);
    if (s->totalMs > 0)
        curl_easy_setopt(u->easy, CURLOPT_TIMEOUT_MS, s->totalMs);
    curl_easy_setopt(u->easy, CURLOPT_WRITEFUNCTION, WriteToString);
    curl_easy_setopt(u->easy, CURLOPT_WRITEDATA, &u->buffer);
    curl_multi_add_handle(u->multi, u->easy);
    // The open ends once the reply's body has begun (or the whole, short reply is in).
    bool ok = ReadyToRead(*u, 1);
    long status = 0;
    curl_easy_getinfo(u->easy, CURLINFO_RESPONSE_CODE, &status);
    // Replaces this thread's previous reply even on success, so an old FTP message is not mistaken
    // for this one.
    t_response.clear();
    t_responseCode = static_cast<DWORD>(status);
    if (status >= 400)
        t_response = "HTTP status " + std::to_string(status);
    // A body that began and then broke off is read first and fails on a later read, as in WinINet.
    if (!ok || (u->done && u->result != CURLE_OK && u->buffer.empty())) {
        // Worked out before the delete, because it reads the transfer's result.
        DWORD error = ok ? ErrorOfCurl(u->result, status) : ERROR_INTERNET_INTERNAL_ERROR;
        delete u;
        SetLastError(error);
        return nullptr;
    }
    return Register(u);
}

// Waits until size bytes are there or the transfer is over, so a shorter count means the end is
// near. With 10 bytes left and 4096 asked for, the first call gives 10 and the next gives TRUE
// with 0, which marks the end.
BOOL InternetReadFile(HINTERNET file, void* buffer, DWORD size, DWORD* read) {
    Url* u = As<Url>(file, Kind::Url);
    if (!u || !read)
        return FALSE;
    *read = 0;
    if (!ReadyToRead(*u, size))
        return Fail(ERROR_INTERNET_INTERNAL_ERROR);
    size_t n = std::min<size_t>(size, u->buffer.size());
    // A broken transfer is reported only after the bytes that did arrive have been read; otherwise
    // a cut-off body would look complete.
    if (n == 0 && u->done && u->result != CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(u->easy, CURLINFO_RESPONSE_CODE, &status);
        return Fail(ErrorOfCurl(u->result, status));
    }
    std::memcpy(buffer, u->buffer.data(), n);
    u->buffer.erase(0, n);
    *read = static_cast<DWORD>(n);
    return TRUE;
}

// On entry length is the buffer's size. For the 8 characters of "226 Done", a null buffer or a
// size of 8 fails and sets length to 9, the room needed with the terminating zero; a size of 9
// succeeds and sets it to 8, the text alone. The code is set in both cases.
BOOL InternetGetLastResponseInfoA(DWORD* error, LPSTR buffer, DWORD* length) {
    if (!length)
        return Fail(ERROR_INVALID_PARAMETER);
    if (error)
        *error = t_responseCode;
    if (!buffer || *length <= t_response.size()) {
        *length = static_cast<DWORD>(t_response.size() + 1);
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(buffer, t_response.c_str(), t_response.size() + 1);
    *length = static_cast<DWORD>(t_response.size());
    return TRUE;
}

BOOL FormatInternetMessage(DWORD code, CString& text) {
    static const struct {
        DWORD code;
        const char* text;
    } kMessages[] = {
        {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified."},
        {ERROR_ACCESS_DENIED, "Access is denied."},
        {ERROR_INVALID_HANDLE, "The handle is invalid."},
        {ERROR_NO_MORE_FILES, "There are no more files."},
        {ERROR_WRITE_FAULT, "The system cannot write to the specified device."},
        {ERROR_INVALID_PARAMETER, "The parameter is incorrect."},
        {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small."},
        {ERROR_INVALID_NAME, "The filename, directory name, or volume label syntax is incorrect."},
        {ERROR_ALREADY_EXISTS, "Cannot create a file when that file already exists."},
        {ERROR_INTERNET_TIMEOUT, "The operation timed out"},
        {ERROR_INTERNET_INTERNAL_ERROR, "An internal error occurred in the Microsoft Internet extensions"},
        {ERROR_INTERNET_INVALID_URL, "The URL is invalid"},
        {ERROR_INTERNET_UNRECOGNIZED_SCHEME, "The URL does not use a recognized protocol"},
        {ERROR_INTERNET_NAME_NOT_RESOLVED, "The server name or address could not be resolved"},
        {ERROR_INTERNET_CANNOT_CONNECT, "A connection with the server could not be established"},
        {ERROR_INTERNET_CONNECTION_ABORTED, "The connection with the server was terminated abnormally"},
        {ERROR_INTERNET_INVALID_CA, "The certificate authority is invalid or incorrect"},
        {ERROR_INTERNET_SECURITY_CHANNEL_ERROR, "An error occurred in the secure channel support"},
        {ERROR_HTTP_REDIRECT_FAILED,
         "The redirection failed because either the scheme changed or all attempts "
         "made to redirect failed"},
    };
    for (const auto& m : kMessages) {
        if (m.code == code) {
            text = m.text;
            return TRUE;
        }
    }
    // The text is emptied for unlisted codes. ERROR_INTERNET_EXTENDED_ERROR is one of them: its
    // words come from InternetGetLastResponseInfoA.
    text.Empty();
    return FALSE;
}

// Compares without regard to case; "?" takes exactly one character and "*" any number, none
// included. The whole name must match, and a dot is an ordinary character, so "*.*" does not match
// "README".
bool MatchWildcard(const CString& mask, const CString& name) {
    // The cast matters for bytes above 127, which may be negative as char and are then not valid
    // for tolower.
    auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
    const char* m = mask;
    const char* n = name;
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*n) {
        if (*m == '*') {
            // Remembers the star and where its match began, taking it as empty at first. Only the
            // latest star needs remembering, since a later one can absorb whatever an earlier one
            // could.
            star = m++;
            resume = n;
        } else if (*m && (*m == '?' || lower(*m) == lower(*n))) {
            ++m;
            ++n;
        } else if (star) {
            // On a mismatch the last star takes one more character and the rest of the mask is
            // tried again. For "*.txt" and "a.txt.txt" the first ".txt" matches but leaves text
            // over, so the star grows until it holds "a.txt" and the second one fits.
            m = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    // Stars left over at the end match nothing, so "a*" accepts "a".
    while (*m == '*')
        ++m;
    return *m == '\0';
}
