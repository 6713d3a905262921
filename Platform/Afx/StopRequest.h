#pragma once
// A long piece of work (a scheduled run's import, its printing) that can be asked to stop between
// its whole units: an order stored with all its lines, a document printed. The request belongs to
// the run that owns it and is handed to the thread doing the work for as long as a scope lives, so
// nothing another run or thread toggles can stop it.
#include <atomic>

namespace afx {

class StopRequest {
public:
    // May be called from any thread.
    void Request() { m_requested.store(true, std::memory_order_relaxed); }
    bool IsRequested() const { return m_requested.load(std::memory_order_relaxed); }
    // For the owner only, when its next piece of work starts.
    void Clear() { m_requested.store(false, std::memory_order_relaxed); }

private:
    std::atomic<bool> m_requested{false};
};

// Gives this thread's work the request while the object lives; the one before comes back after.
class ScopedStopRequest {
public:
    explicit ScopedStopRequest(const StopRequest& request);
    ~ScopedStopRequest();
    ScopedStopRequest(const ScopedStopRequest&) = delete;
    ScopedStopRequest& operator=(const ScopedStopRequest&) = delete;

private:
    const StopRequest* m_previous;
};

// Whether the work this thread does is asked to stop; false outside any scope.
bool StopRequested();

// At the end of a whole unit: the thread's owner gets its turn first (WhileWaiting), so that a
// request made meanwhile, a click on a window, is seen at once. Then StopRequested.
bool PollStopRequest();

} // namespace afx
