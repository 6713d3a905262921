#pragma once
// What the order-list window learns from the notice files: the scheduler's status ("!RVT2!"), the
// new-order counts per site ("!ORDS!"), the order-change counts per site ("!FNCN!"), all in the
// shared file "LDNBK", and the messages other PCs leave for this one in "LPMBK". The reading runs on
// a worker thread that shares nothing with the window: it gets copies of what it needs and hands
// one result back through a callback the window makes post to its own thread's queue. The window
// stops the reader before it goes.
#include "Common/Files/SiteCountEntry.h"
#include "Platform/Afx/String.h"

#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace OrderNotices {

inline constexpr const char* kStatusMarker = "!RVT2!";
inline constexpr const char* kNewOrdersMarker = kNewOrdersNotice;
inline constexpr const char* kChangedOrdersMarker = kOrderChangeNotice;
inline constexpr const char* kReaderMutex = "WOORDUPD2";
// A status text shows this many timer ticks.
inline constexpr long kStatusTicks = 10;

// The counts last recorded for the current site; -1 before any.
struct Counts {
    long nNewOrders = -1;
    long nChangedOrders = -1;
};

struct Result {
    // The last status text posted, when any.
    std::optional<CString> Status;
    bool bShowNewOrders = false;
    bool bShowChangedOrders = false;
    // The counts after this read: changed only in record-only mode.
    Counts After;
    // The counts this read found posted for the site; -1 where it found none.
    Counts Posted;
};

// The count of the site's own entry (FindSiteEntry), or nothing when the site has no entry.
std::optional<long> SiteCount(const CString& rest, const CString& site);

// The notices as one reader run takes them. An indicator shows when its count differs from the
// recorded one; in record-only mode the count is recorded instead and the indicator stays hidden.
Result ParseNotices(const std::vector<CString>& entries, const CString& site, bool recordOnly,
                    const Counts& before);

// Reads the shared notice file of the folder under the reader mutex. Nothing (and the counts as
// they were) when the mutex cannot be had or the file cannot be read.
Result ReadNotices(const CString& folder, const CString& site, bool recordOnly, const Counts& before);

struct UserMessage {
    CString strEntry; // "%s||%s~~%s": recipient, sender, text
    CString strSender;
    CString strText;
};
// Takes this PC's messages out of the folder's "LPMBK": those whose recipient equals the computer
// name exactly (letter case matters). Their text is plain text, never markup.
std::vector<UserMessage> TakeUserMessages(const CString& folder, const CString& computerName);

// The window timer's notice cycle: each 2-second tick says what to do.
struct TimerStep {
    bool bClearInfoBar = false;
    bool bStartReader = false;
    bool bReadUserMessages = false;
};
class CNoticeTimer {
public:
    // idle: no bulk action is running (otherwise the tick does nothing). delayWait: ticks per cycle
    // ("MsgDelayWait"). With a cycle of 1 the reader runs every tick.
    TimerStep Tick(bool idle, long delayWait);
    // The info bar's text stays this many ticks (SetInfoBarText, a status notice).
    void ShowInfoFor(long ticks) { m_nInfoBarTicks = ticks; }
    long InfoBarTicks() const { return m_nInfoBarTicks; }

private:
    long m_nCountdown = 0;
    long m_nInfoBarTicks = 0;
};

// One reader at a time. Start does nothing while a read is still running.
class CNoticeReader {
public:
    using Post = std::function<void(const Result&)>;
    CNoticeReader() = default;
    ~CNoticeReader() { Stop(); }
    CNoticeReader(const CNoticeReader&) = delete;
    CNoticeReader& operator=(const CNoticeReader&) = delete;

    // `post` runs on the worker thread with the result; it must only queue it for the window.
    bool Start(const CString& folder, const CString& site, bool recordOnly, const Counts& counts, Post post);
    // Waits for a running read; its result is still posted before this returns.
    void Stop();
    bool IsRunning() const;

private:
    mutable std::mutex m_lock;
    std::thread m_thread;
    bool m_bRunning = false;
};

} // namespace OrderNotices
