#pragma once
// The part of WinINet the transfer code uses, on libcurl: an internet session, FTP connections
// (put, get, listing by a name pattern, delete; passive or active; ASCII or binary) and HTTP(S)
// downloads read block by block. Failures leave a WinINet error code as the thread's last error
// (Platform/Win/LastError.h); ERROR_INTERNET_EXTENDED_ERROR means the server refused, and
// InternetGetLastResponseInfoA then gives its reply.
#include "Platform/Afx/String.h"
#include "Platform/Afx/WinTypes.h"

#include <cstdint>

using DWORD_PTR = std::uintptr_t;
using HINTERNET = void*;
using INTERNET_PORT = WORD;

constexpr DWORD INTERNET_OPEN_TYPE_PRECONFIG = 0;
constexpr DWORD INTERNET_SERVICE_FTP = 1;
constexpr INTERNET_PORT INTERNET_DEFAULT_FTP_PORT = 21;
constexpr DWORD INTERNET_FLAG_PASSIVE = 0x08000000;
constexpr DWORD INTERNET_FLAG_NO_CACHE_WRITE = 0x04000000;
constexpr DWORD FTP_TRANSFER_TYPE_ASCII = 0x00000001;
constexpr DWORD FTP_TRANSFER_TYPE_BINARY = 0x00000002;
constexpr DWORD FTP_TRANSFER_TYPE_MASK = 0x00000003;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
constexpr DWORD FILE_FLAG_WRITE_THROUGH = 0x80000000;
constexpr DWORD MAX_PATH = 260;

constexpr DWORD ERROR_INTERNET_TIMEOUT = 12002;
constexpr DWORD ERROR_INTERNET_EXTENDED_ERROR = 12003;
constexpr DWORD ERROR_INTERNET_INTERNAL_ERROR = 12004;
constexpr DWORD ERROR_INTERNET_INVALID_URL = 12005;
constexpr DWORD ERROR_INTERNET_UNRECOGNIZED_SCHEME = 12006;
constexpr DWORD ERROR_INTERNET_NAME_NOT_RESOLVED = 12007;
constexpr DWORD ERROR_INTERNET_CANNOT_CONNECT = 12029;
constexpr DWORD ERROR_INTERNET_CONNECTION_ABORTED = 12030;
constexpr DWORD ERROR_INTERNET_INVALID_CA = 12045;
constexpr DWORD ERROR_INTERNET_SECURITY_CHANNEL_ERROR = 12157;
constexpr DWORD ERROR_HTTP_REDIRECT_FAILED = 12156;

struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes = 0;
    char cFileName[MAX_PATH] = {};
};

// Time-outs of a session (milliseconds): establishing a connection, and a transfer or a server
// reply that stalls. Defaults: 60 seconds each.
BOOL InternetSetTimeouts(HINTERNET session, DWORD connectMs, DWORD stallMs);
// A CA certificate file trusted beside the system's own (for private servers); empty for none.
BOOL InternetSetCaFile(HINTERNET session, LPCSTR path);
// Not WinINet's: a limit on the whole of each later HTTP transfer of the session, connection
// included (0, the default, for none), so that a server that trickles its page cannot keep a
// worker past its caller's time-out.
BOOL InternetSetTransferLimit(HINTERNET session, DWORD totalMs);

HINTERNET InternetOpenA(LPCSTR agent, DWORD accessType, LPCSTR proxy, LPCSTR proxyBypass, DWORD flags);
// Connects and logs on; null when either fails.
HINTERNET InternetConnectA(HINTERNET session, LPCSTR server, INTERNET_PORT port, LPCSTR user, LPCSTR password,
                           DWORD service, DWORD flags, DWORD_PTR context);
BOOL InternetCloseHandle(HINTERNET handle);

// Remote paths are the server's: "/orders/a.csv" from its root, "a.csv" from the log-on folder.
BOOL FtpPutFileA(HINTERNET connection, LPCSTR localFile, LPCSTR remoteFile, DWORD flags, DWORD_PTR context);
// The local file appears only once the whole file has arrived.
BOOL FtpGetFileA(HINTERNET connection, LPCSTR remoteFile, LPCSTR localFile, BOOL failIfExists,
                 DWORD attributes, DWORD flags, DWORD_PTR context);
BOOL FtpDeleteFileA(HINTERNET connection, LPCSTR remoteFile);
// Not WinINet's: the size in bytes and the modification time (seconds since 1970, UTC) of one
// remote file, as the server's SIZE and MDTM replies give them, each -1 when the server does not
// tell. FALSE (with the server's reply) when the file is not there or the server refused.
BOOL FtpGetFileStampA(HINTERNET connection, LPCSTR remoteFile, long long* size, long long* modified);
// Lists the pattern's folder and keeps the names that match its last part, with * and ? as
// Windows reads them and without regard to case. Null with ERROR_NO_MORE_FILES when none match.
HINTERNET FtpFindFirstFileA(HINTERNET connection, LPCSTR pattern, WIN32_FIND_DATAA* data, DWORD flags,
                            DWORD_PTR context);
BOOL InternetFindNextFileA(HINTERNET find, WIN32_FIND_DATAA* data);

// HTTP or HTTPS only; redirects are followed. A status of 400 or above fails the open.
HINTERNET InternetOpenUrlA(HINTERNET session, LPCSTR url, LPCSTR headers, DWORD headersLength, DWORD flags,
                           DWORD_PTR context);
// TRUE with *read 0 at the end; FALSE when the transfer broke off.
BOOL InternetReadFile(HINTERNET file, void* buffer, DWORD size, DWORD* read);

// The last server reply seen by this thread (all lines of it, without the final line end) and its
// reply code.
BOOL InternetGetLastResponseInfoA(DWORD* error, LPSTR buffer, DWORD* length);

// The system's text for an error code of this layer or the file errors it sets; FALSE when it
// has none.
BOOL FormatInternetMessage(DWORD code, CString& text);

// Matches a name against a Windows wildcard mask (* and ?), ignoring case.
bool MatchWildcard(const CString& mask, const CString& name);
