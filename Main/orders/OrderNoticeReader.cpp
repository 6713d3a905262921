/*
 * Reads entries of the form "marker||rest" from message files and turns them into results for a
 * window. CNoticeTimer decides at which tick a step is due. CNoticeReader runs ReadNotices on a
 * worker thread, which copies the entries under a named mutex and hands them to ParseNotices to
 * compare with the counts recorded before. TakeUserMessages works apart from that thread, in its
 * caller's, and marks what it takes for dropping. The recorded counts travel in as a copy and come
 * back in the result, so the caller has to carry them to the next read.
 */
#include "Main/orders/OrderNoticeReader.h"

#include "Common/Files/MessageFile.h"
#include "Common/Files/NamedMutex.h"
#include "Common/Files/SiteCountEntry.h"
#include "Common/Files/SiteSlotFiles.h"
#include "Common/Files/UserMessages.h"

#include <cstdlib>

namespace OrderNotices {
namespace {

// Splits "marker||rest"; false without "||".
bool SplitEntry(const CString& entry, CString& marker, CString& rest) {
    const int bar = entry.Find("||");
    if (bar < 0)
        return false;
    marker = entry.Left(bar);
    rest = entry.Mid(bar + 2);
    return true;
}

// Compares a posted count with the recorded one: the indicator shows while they differ, unless the
// reader only records.
void TakeCount(const std::optional<long>& count, bool recordOnly, long& recorded, bool& show, long& posted) {
    if (count)
        posted = *count;
    if (!count || *count == recorded)
        return;
    // Showing leaves the recorded count alone, so later reads show again while the counts differ.
    // With 3 recorded and 5 posted, a normal read shows and keeps 3; a record-only read stores 5
    // and hides.
    if (recordOnly) {
        recorded = *count;
        show = false;
    } else {
        show = true;
    }
}

} // namespace

std::optional<long> SiteCount(const CString& rest, const CString& site) {
    const int at = FindSiteEntry(rest, site);
    if (at < 0)
        return std::nullopt;
    // Both searched from the key's start, as the main program reads them.
    const int open = rest.Find(kSiteCountOpen, at);
    const int close = rest.Find(kSiteCountClose, at);
    // Without a closing mark after the opening one, the rest of the text is taken and strtol stops
    // at the first character that is no digit.
    const CString digits = close > open ? rest.Mid(open + 1, close - open - 1) : rest.Mid(open + 1);
    return std::strtol(digits.GetString(), nullptr, 10);
}

Result ParseNotices(const std::vector<CString>& entries, const CString& site, bool recordOnly,
                    const Counts& before) {
    Result result;
    result.After = before;
    for (const CString& entry : entries) {
        CString marker, rest;
        if (!SplitEntry(entry, marker, rest))
            continue;
        if (marker == kStatusMarker)
            result.Status = rest;
        else if (marker == kNewOrdersMarker)
            TakeCount(SiteCount(rest, site), recordOnly, result.After.nNewOrders, result.bShowNewOrders,
                      result.Posted.nNewOrders);
        else if (marker == kChangedOrdersMarker)
            TakeCount(SiteCount(rest, site), recordOnly, result.After.nChangedOrders,
                      result.bShowChangedOrders, result.Posted.nChangedOrders);
    }
    return result;
}

Result ReadNotices(const CString& folder, const CString& site, bool recordOnly, const Counts& before) {
    CNamedMutex readerMutex(kReaderMutex, 0);
    if (!readerMutex.Lock()) {
        Result unchanged;
        unchanged.After = before;
        return unchanged;
    }
    std::vector<CString> entries;
    CMessageFile notices(kNoticeFileName, 30, 20);
    notices.ReplaceNotices(folder, [&](const std::vector<CString>& texts, std::vector<bool>&) {
        entries = texts;
        return std::optional<CString>();
    });
    readerMutex.Unlock();
    return ParseNotices(entries, site, recordOnly, before);
}

std::vector<UserMessage> TakeUserMessages(const CString& folder, const CString& computerName) {
    std::vector<UserMessage> messages;
    if (folder.IsEmpty())
        return messages;
    CMessageFile privateNotices(kUserMessageFileName, 30, 20);
    privateNotices.ReplaceNotices(folder, [&](const std::vector<CString>& texts, std::vector<bool>& drop) {
        for (size_t i = 0; i < texts.size(); ++i) {
            CString recipient, rest;
            if (!SplitEntry(texts[i], recipient, rest) || recipient != computerName)
                continue;
            UserMessage message;
            message.strEntry = texts[i];
            // "PC1||Ann~~Hello" gives sender Ann and text Hello; without "~~" the whole rest is
            // the sender and the text stays empty.
            const int tilde = rest.Find("~~");
            message.strSender = tilde < 0 ? rest : rest.Left(tilde);
            message.strText = tilde < 0 ? CString() : rest.Mid(tilde + 2);
            messages.push_back(message);
            drop[i] = true;
        }
        return std::optional<CString>();
    });
    return messages;
}

TimerStep CNoticeTimer::Tick(bool idle, long delayWait) {
    TimerStep step;
    if (!idle)
        return step;
    if (m_nInfoBarTicks > 0 && --m_nInfoBarTicks == 0)
        step.bClearInfoBar = true;
    // Half of a one-tick cycle is 0, which the countdown passes only once; such a cycle reads every tick.
    if (m_nCountdown == delayWait / 2 || delayWait <= 1)
        step.bStartReader = true;
    // With a cycle of 10 the first tick reads user messages and sets 10, the seventh finds 5 and
    // starts the reader, and the eleventh reads messages again.
    if (--m_nCountdown < 1) {
        m_nCountdown = delayWait;
        step.bReadUserMessages = true;
    }
    return step;
}

bool CNoticeReader::Start(const CString& folder, const CString& site, bool recordOnly, const Counts& counts,
                          Post post) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_bRunning)
        return false;
    // A finished thread stays joinable, and assigning over it would end the program. Joining under
    // the lock can't block: the worker's last use of the lock was clearing the flag.
    if (m_thread.joinable())
        m_thread.join();
    m_bRunning = true;
    m_thread = std::thread([this, folder, site, recordOnly, counts, post = std::move(post)] {
        const Result result = ReadNotices(folder, site, recordOnly, counts);
        // Runs without the lock and before the flag clears, so a Start from inside it returns
        // false. It must not call Stop, which would join its own thread.
        post(result);
        std::lock_guard<std::mutex> done(m_lock);
        m_bRunning = false;
    });
    return true;
}

void CNoticeReader::Stop() {
    std::thread running;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Moved out so that the join happens without the lock, which the worker still needs to
        // clear the flag.
        running = std::move(m_thread);
    }
    if (running.joinable())
        running.join();
}

bool CNoticeReader::IsRunning() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_bRunning;
}

} // namespace OrderNotices
