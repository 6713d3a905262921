#pragma once
// File transfers of both programs: FTP send, fetch (one file, on a worker thread with a time-out),
// removal, and URL downloads. Every step is written to the run log; results are codes, 0 done.
#include "Common/Files/NamedMutex.h"
#include "Platform/Afx/Collections.h"
#include "Platform/Afx/String.h"
#include "Platform/Afx/WinTypes.h"

#include <vector>

class CProgressSink;

constexpr int FTP_TYPE_ASCII = 1;
constexpr int FTP_TYPE_BINARY = 2;

// 0 sent; -1 no internet handle; -3 the log-on failed; -2 the put failed.
int FtpSendFile(const CString& server, const CString& user, const CString& password, const CString& localFile,
                const CString& remoteFile, bool passive, long port = 21);

constexpr int kFtpNothingToRetrieve = -8;
// A log-on that failed, told apart so that the run can say what to mend.
constexpr int kFtpLoginRefused = -9;       // the server refused the user name or password
constexpr int kFtpConnectionRefused = -10; // nothing accepted the connection on that port
constexpr int kFtpNoAnswer = -11;          // the server did not answer within the time-out
constexpr int kFtpServerNotFound = -12;    // the server's name could not be resolved
// A removal kept a file on the server because it changed since it was fetched, or because the
// server would not tell its size and time.
constexpr int kFtpFileChanged = -13;

// A remote file as the server described it: its path, size in bytes and modification time
// (seconds since 1970, UTC), each -1 when the server did not say.
struct FtpFileStamp {
    CString sPath;
    long long nSize = -1;
    long long nTime = -1;
    bool IsKnown() const { return nSize >= 0 && nTime >= 0; }
    // The same file, unchanged: the same path, and size and time both known and equal.
    bool SameAs(const FtpFileStamp& other) const;
};

// What a retrieval is told and tells besides the file.
struct FtpRetrievalDetails {
    // Files not to fetch again while their size and time stay as given.
    std::vector<FtpFileStamp> passOver;
    // Those of them that the listing still showed unchanged.
    std::vector<FtpFileStamp> passedOver;
    // The file fetched, with its size and time as they were when the fetch began.
    FtpFileStamp fetched;
};

// Fetches the first file that matches the pattern ("/orders/*.csv") into the download folder,
// passing over the unchanged files of details->passOver. 0 fetched (localPath and remotePath
// set); -1 timed out (localPath empty); -3 no internet handle or no connection, or one of the
// log-on failures above; -4 the listing failed; -7 the fetch failed; kFtpNothingToRetrieve when
// no file is left to fetch (no failure: the folder was simply empty, or held only files passed
// over). One retrieval at a time across processes; the caller's thread only waits. The worker's
// log lines are added to the run log by the caller's thread once the worker is done; a worker
// that outlives the time-out keeps its lines and results to itself (its lines reach only the
// program log).
int FtpRetrieveFileWithTimeout(const CString& server, const CString& user, const CString& password,
                               CString& localPath, const CString& pattern, bool passive, int timeoutSeconds,
                               int delaySeconds, CString& remotePath, long port = 21,
                               FtpRetrievalDetails* details = nullptr);

// The plain words for a log-on failure result above (never the password); empty for others.
CString DescribeFtpLogOnFailure(int result, const CString& server, const CString& user, long port);

// Deletes every remote file in the folder that matches the pattern. 0 done; -6 some files
// could not be removed; -3 no internet handle; -7 the log-on failed; -4 or -5 the listing failed.
int FtpRemoveFiles(const CString& server, const CString& user, const CString& password, const CString& folder,
                   const CString& pattern, bool passive, long port = 21);
// Deletes exactly the remote files given (as retrievals stamped them), never others that a pattern
// would match, and only while each still has the size and time it had when it was fetched: a
// file that grew meanwhile holds orders not fetched yet. Results as FtpRemoveFiles, and
// kFtpFileChanged when a file was kept for that reason (and nothing failed).
int FtpRemoveRetrievedFiles(const CString& server, const CString& user, const CString& password,
                            const std::vector<FtpFileStamp>& files, bool passive, long port = 21);

// 0 takes the calling thread's last error.
CString GetInternetErrorText(DWORD code = 0);

// To a file (target is its path) or, in text mode, into target (the first 32,767 bytes only).
// 0 done; -1 no internet handle; -2 the URL cannot be opened; -3 the file cannot be created;
// -4 a write failed; -5 nothing arrived or the transfer broke off. A file is replaced only by a
// complete download. progress (may be null) follows the download against expectedSize bytes.
int DownloadUrlToFile(CString& target, const CString& url, bool toFile, CProgressSink* progress,
                      long expectedSize);

// FTP_TYPE_ASCII or FTP_TYPE_BINARY for every later put and get; returns the type it replaces.
int SetFtpTransferType(int type);

// The folder fetched files go to (created when missing).
CString GetFtpDownloadFolder();

// "MWEBMUTEX" + "0": one transfer at a time across the programs.
CNamedMutex& GetTransferMutex();

// Settings under RegKeyUtilities: an extra CA file trusted for HTTPS, and time-outs in seconds.
constexpr const char* kSettingCaFile = "CAFile";
constexpr const char* kSettingConnectTimeout = "Internet Connect Timeout";
constexpr const char* kSettingStallTimeout = "Internet Stall Timeout";
// The extra CA file, as HTTPS and mail read it; empty when none is set.
CString GetCaFileSetting();

// The URL as it may be logged or shown: the password of its user information is masked, read as
// URL parsing reads it; a text the parser refuses is masked up to its last "@".
CString MaskUrl(const CString& url);
