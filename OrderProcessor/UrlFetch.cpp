#include "OrderProcessor/UrlFetch.h"

#include "Common/Settings/LogFile.h"
#include "Common/Transfers/InternetGeneral.h"
#include "Platform/Afx/Collections.h"
#include "Platform/Net/WinInet.h"
#include "Platform/Win/LastError.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<int> g_nRunningWorkers{0};

// Each fetch has its own address, page and completion: a late worker writes only into the state
// of the fetch that started it, which nobody reads any more.
struct FetchState {
    CString url;
    int delaySeconds = 0;
    long limitMs = 0;
    CString caFile;

    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    // The transfer was cut at the limit: whenever the worker ends, the fetch has not made it.
    bool timedOut = false;
    // The courier's own server was not reached: its certificate was not trusted or its
    // redirections led nowhere a page may come from.
    bool unreachable = false;
    Clock::time_point doneAt;
    CString text;
    CStringArray lines;
};

long MillisecondsLeft(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<long>(std::max<long long>(left, 0));
}

bool ReachedNoCourier(DWORD error) {
    return error == ERROR_INTERNET_INVALID_CA || error == ERROR_INTERNET_SECURITY_CHANNEL_ERROR ||
           error == ERROR_HTTP_REDIRECT_FAILED;
}

void FetchUrlWorker(std::shared_ptr<FetchState> state) {
    CString text;
    CStringArray lines;
    bool timedOut = false;
    bool unreachable = false;
    HINTERNET session = InternetOpenA(kUrlFetchAgent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (!session) {
        lines.Add("Can't establish an internet connection. Run failed!");
    } else {
        // At least a second each: libcurl takes 0 for no limit.
        const DWORD limitMs = static_cast<DWORD>(std::max(state->limitMs, 1000L));
        InternetSetTimeouts(session, limitMs, limitMs);
        InternetSetTransferLimit(session, limitMs);
        InternetSetCaFile(session, state->caFile);
        HINTERNET file = InternetOpenUrlA(session, state->url, nullptr, 0, 0, 0);
        const DWORD error = file ? 0 : GetLastError();
        if (!file && error == ERROR_INTERNET_TIMEOUT) {
            timedOut = true;
        } else if (!file && ReachedNoCourier(error)) {
            unreachable = true;
            CString reason;
            FormatInternetMessage(error, reason);
            CString line;
            line.Format("Can't reach %s : %s", MaskUrl(state->url).GetString(), reason.GetString());
            lines.Add(line);
        } else if (!file) {
            CString line;
            line.Format("Can't find file : %s", MaskUrl(state->url));
            lines.Add(line);
        } else {
            std::this_thread::sleep_for(std::chrono::seconds(state->delaySeconds));
            std::vector<char> buffer(kUrlFetchMaxBytes + 1);
            DWORD read = 0;
            // One read, as the courier readers were written for: a longer page is cut.
            if (InternetReadFile(file, buffer.data(), kUrlFetchMaxBytes, &read)) {
                buffer[read] = 0;
                text = CString(buffer.data());
                // A short read is the whole page only if the transfer ended by itself; one still
                // trickling at the limit is cut there, and the page is a part.
                char more = 0;
                DWORD extra = 0;
                if (read < kUrlFetchMaxBytes && !InternetReadFile(file, &more, 1, &extra) &&
                    GetLastError() == ERROR_INTERNET_TIMEOUT)
                    timedOut = true;
            } else if (GetLastError() == ERROR_INTERNET_TIMEOUT) {
                timedOut = true;
            }
            InternetCloseHandle(file);
        }
        InternetCloseHandle(session);
    }
    {
        std::lock_guard<std::mutex> guard(state->lock);
        state->text = text;
        state->lines.Copy(lines);
        state->done = true;
        state->timedOut = timedOut;
        state->unreachable = unreachable;
        state->doneAt = Clock::now();
    }
    state->finished.notify_all();
    --g_nRunningWorkers;
}

} // namespace

int FetchUrlWithTimeout(CString& text, const CString& url, int timeoutSeconds, int delaySeconds) {
    text.Empty();
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(std::max(timeoutSeconds, 0));
    CNamedMutex& mutex = GetTransferMutex();
    // A caller that holds the mutex already keeps it after this fetch.
    bool tookMutex = false;
    if (mutex.IsValid() && !mutex.IsOwned()) {
        // The wait for another program's transfer is part of the fetch's limit: a transfer that
        // hangs there must not hang the run.
        if (!mutex.Lock(static_cast<DWORD>(MillisecondsLeft(deadline)))) {
            CLogIndentScope indent;
            CString line;
            line.Format("Another transfer kept the internet connection for %d seconds",
                        std::max(timeoutSeconds, 0));
            g_Log.AddLine(line);
            return -1;
        }
        tookMutex = true;
    }

    auto state = std::make_shared<FetchState>();
    state->url = url;
    state->delaySeconds = std::max(delaySeconds, 0);
    state->limitMs = MillisecondsLeft(deadline);
    state->caFile = GetCaFileSetting();
    ++g_nRunningWorkers;
    try {
        std::thread(FetchUrlWorker, state).detach();
    } catch (...) {
        --g_nRunningWorkers;
        if (tookMutex)
            mutex.Unlock();
        throw;
    }

    int result = -1;
    CStringArray lines;
    {
        std::unique_lock<std::mutex> guard(state->lock);
        // A worker whose transfer was cut at the limit, or done only after it (this thread woken
        // late), has not made it: its page may be a part.
        if (state->finished.wait_until(guard, deadline, [&] { return state->done; }) && !state->timedOut &&
            state->doneAt <= deadline) {
            result = state->unreachable ? -1 : 0;
            text = state->text;
            lines.Copy(state->lines);
        }
    }
    {
        CLogIndentScope indent;
        for (int i = 0; i < lines.GetSize(); ++i)
            g_Log.AddLine(lines[i]);
    }
    if (tookMutex)
        mutex.Unlock();
    return result;
}

int RunningUrlFetchWorkers() {
    return g_nRunningWorkers.load();
}
