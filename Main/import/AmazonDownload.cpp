/*
 * Fetches the Amazon orders report on a worker thread and hands it to the importer as a file in
 * the program folder. StartAmazonRetrieval configures or makes the client, joins the previous
 * worker and launches ReportWorker, which joins the downloaded pieces into one text and lets
 * SaveReport store it with its owner. FindWaitingAmazonReport later reads both back. The threads
 * share one process-wide state: the busy flag allows one retrieval at a time, while pending and
 * ended tell callers how far it has come. A stop only sets a signal; ShutDownAmazonRetrieval also
 * waits for the thread.
 */
#include "Main/import/AmazonDownload.h"

#include "Common/Helpers/FileHelpers.h"
#include "Common/Settings/ErrorReport.h"
#include "Common/Settings/LogFile.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace {

constexpr const char* kAmazonDownloadTitle = "Import Orders Dialog Error";
constexpr const char* kReportName = "AmazonOrdersSC.txt";
// Beside the report: the site and import type it was fetched for, one a line.
constexpr const char* kOwnerName = "AmazonOrdersSC.owner";

// Where both mutexes are needed, lock is taken before busyLock. ReportWorker itself takes only
// busyLock, so a thread may join it while holding lock without a deadlock.
struct AmazonDownloadState {
    // Guards the maker, the client and the worker object.
    std::mutex lock;
    AmazonReportsClientMaker maker;
    std::unique_ptr<CAmazonReportsClient> client;
    std::thread worker;

    // The two flags are atomic because the worker and other threads read and write them without
    // holding either mutex.
    std::atomic<bool> pending{false};
    std::atomic<bool> ended{false};
    CRetrievalSignal stopRequest;

    std::mutex busyLock;
    std::condition_variable busyChanged;
    bool busy = false;

    // Destroying a joinable std::thread ends the process, so the worker is joined here, while the
    // members it uses still exist. Setting the signal first keeps the join from waiting for a full
    // retrieval.
    ~AmazonDownloadState() {
        stopRequest.Set();
        if (worker.joinable())
            worker.join();
    }
};

AmazonDownloadState& State() {
    static AmazonDownloadState state;
    return state;
}

void SetBusy(bool busy) {
    AmazonDownloadState& state = State();
    {
        std::lock_guard lock(state.busyLock);
        state.busy = busy;
    }
    state.busyChanged.notify_all();
}

// Gives nullptr for a code without a text of its own; the worker then logs the number.
const char* ErrorLine(int code) {
    switch (code) {
    case CAmazonReportsClient::kNetworkError:
        return "AmazonSC: Network error acquired. Please, check your network connection. Run Failed.";
    case CAmazonReportsClient::kLogonError:
        return "AmazonSC: Amazon logon error. Run Failed.";
    case CAmazonReportsClient::kThrottled:
        return "AmazonSC: The request is throttled. Please, wait a few minutes and try again. Run Failed.";
    case CAmazonReportsClient::kStopped:
        return "AmazonSC: Operation was aborted. Run Failed.";
    case CAmazonReportsClient::kNoReportData:
        return "AmazonSC: No orders available. Please try later. Run Failed.";
    case CAmazonReportsClient::kDateRangeTooLarge:
        return "AmazonSC: Date range exceeded. Report can be requested only upto 30 days. Run Failed.";
    case CAmazonReportsClient::kReportListUnfinished:
        return "AmazonSC: The list of order reports was not read to its end. Run Failed.";
    default:
        return nullptr;
    }
}

// The scheduler only looks for the report's name, so the report appears there whole or not at all,
// its owner recorded first.
bool SaveReport(const CString& text, const CString& site, const CString& typeKey) {
    CString temporary = CreateUniqueProgramFile("AmazonOrdersSC", ".part");
    if (temporary.IsEmpty())
        return false;
    // The owner is written only after the report text went out whole, and a failure of either
    // leaves no part file behind.
    if (!WriteFileText(temporary, text) ||
        !WriteFileText(GetProgramPath(kOwnerName), site + "\n" + typeKey + "\n")) {
        std::remove(temporary.GetString());
        return false;
    }
    if (std::rename(temporary.GetString(), AmazonReportPath().GetString()) != 0) {
        std::remove(temporary.GetString());
        return false;
    }
    return true;
}

// The settings and texts are copies, since the caller's may be gone while the thread runs. The
// client stays owned by the state, which frees it only after joining the worker.
void ReportWorker(CAmazonReportsClient* client, AmazonMWSSettings settings, CString site, CString typeKey) {
    AmazonDownloadState& state = State();
    bool ran = RunReported(kAmazonDownloadTitle, [&] {
        CTime end = CTime::GetCurrentTime();
        CTime start = end - CTimeSpan(settings.daysBack, 0, 0, 0);
        std::vector<CString> pieces;
        int code = client->RetrieveReport(pieces, "_GET_FLAT_FILE_ORDERS_DATA_", 1, 0, start, end,
                                          state.stopRequest);
        CString line;
        if (code == CAmazonReportsClient::kReportReady) {
            CString text;
            for (const CString& piece : pieces)
                text += piece;
            CString path = AmazonReportPath();
            line.Format(settings.importAtOnce
                            ? "AmazonSC: Saving order information to %s"
                            : "AmazonSC: You can now import order information (from orders file %s)",
                        path.GetString());
            g_Log.AddLine(line);
            if (!SaveReport(text, site, typeKey)) {
                line.Format("AmazonSC: The order information could not be saved to %s. Run Failed.",
                            path.GetString());
                g_Log.AddLine(line);
                // Cleared only on failure: after a successful save, pending stays as it was set
                // until the import clears it or a stop comes.
                state.pending = false;
            }
            return;
        }
        if (const char* known = ErrorLine(code))
            line = known;
        else
            line.Format("AmazonSC: Unknown error received %ld. Run Failed.", static_cast<long>(code));
        g_Log.AddLine(line);
        state.pending = false;
    });
    if (!ran)
        state.pending = false;
    // Set before busy is released, so a thread woken by SetBusy already sees that the retrieval
    // ended.
    state.ended = true;
    SetBusy(false);
}

} // namespace

CString AmazonReportPath() {
    return GetProgramPath(kReportName);
}

bool FindWaitingAmazonReport(WaitingAmazonReport& report) {
    report = WaitingAmazonReport();
    CString path = AmazonReportPath();
    if (!WaitForFile(path, 1, 0))
        return false;
    report.path = path;
    CString owner = ReadFileText(GetProgramPath(kOwnerName));
    // The owner text "SiteA\nKeyB\n" has its first break at 5, giving site "SiteA" and type
    // "KeyB". Without any line break both stay empty, though the report is still found.
    int end = owner.Find('\n');
    if (end >= 0) {
        report.site = owner.Left(end);
        CString rest = owner.Mid(end + 1);
        int typeEnd = rest.Find('\n');
        report.typeKey = typeEnd >= 0 ? rest.Left(typeEnd) : rest;
    }
    return true;
}

// A client already made stays in use; a new maker counts only after ShutDownAmazonRetrieval has
// dropped that client.
void SetAmazonReportsClientMaker(AmazonReportsClientMaker maker) {
    std::lock_guard lock(State().lock);
    State().maker = std::move(maker);
}

bool IsAmazonReportsClientInstalled() {
    std::lock_guard lock(State().lock);
    return State().client || State().maker;
}

AmazonRetrievalStart StartAmazonRetrieval(const AmazonMWSSettings& settings, bool verbose,
                                          const CString& site, const CString& typeKey) {
    AmazonDownloadState& state = State();
    std::lock_guard lock(state.lock);
    {
        // Holding lock as well keeps two callers from both finding the state idle. The inner block
        // must end before SetBusy, which takes busyLock again.
        std::lock_guard busyLock(state.busyLock);
        if (state.busy)
            return AmazonRetrievalStart::AlreadyRunning;
    }
    // The client is given new settings only here, while no worker uses it.
    if (state.client)
        state.client->Configure(settings);
    else if (state.maker)
        state.client = state.maker(settings, verbose);
    if (!state.client)
        return AmazonRetrievalStart::NoClient;
    // A worker that has finished is still joinable, and assigning a new thread over a joinable one
    // would end the process.
    if (state.worker.joinable())
        state.worker.join();
    state.stopRequest.Reset();
    // Set before the worker starts, so that a worker failing at once clears it after, not before.
    state.pending = settings.importAtOnce;
    // Set before the thread exists; otherwise a quick worker could clear busy first and leave it
    // stuck at true.
    SetBusy(true);
    state.worker = std::thread(ReportWorker, state.client.get(), settings, site, typeKey);
    return AmazonRetrievalStart::Started;
}

bool IsAmazonReportPending() {
    return State().pending;
}

void ClearAmazonReportPending() {
    State().pending = false;
}

bool IsAmazonRetrievalBusy() {
    std::lock_guard lock(State().busyLock);
    return State().busy;
}

// Reading and clearing in one step keeps an end signalled in between from being lost.
bool TakeAmazonRetrievalEnded() {
    return State().ended.exchange(false);
}

void ResetAmazonClientEvents() {
    State().stopRequest.Reset();
}

// Returns at once without joining: busy stays true until the worker has noticed the signal and
// finished.
void StopAmazonRetrieval() {
    AmazonDownloadState& state = State();
    state.stopRequest.Set();
    state.ended = true;
    state.pending = false;
}

bool WaitForAmazonRetrievalToEnd(std::chrono::milliseconds limit) {
    AmazonDownloadState& state = State();
    std::unique_lock lock(state.busyLock);
    return state.busyChanged.wait_for(lock, limit, [&] { return !state.busy; });
}

// The client goes only after the join because the worker uses it, and ended is cleared after it
// because the worker sets it last. The maker is kept.
void ShutDownAmazonRetrieval() {
    AmazonDownloadState& state = State();
    std::lock_guard lock(state.lock);
    state.stopRequest.Set();
    if (state.worker.joinable())
        state.worker.join();
    state.client.reset();
    state.pending = false;
    state.ended = false;
    state.stopRequest.Reset();
}
