#pragma once
// A thread that waits for something outside it (a child program, a renderer's reply) lets its
// owner do a little work of its own now and then: the scheduler's window answers clicks while its
// run waits for a document to print. The work is the calling thread's own and scoped; a wait calls
// WhileWaiting at least every kWaitSliceMs.
#include <functional>

namespace afx {

inline constexpr int kWaitSliceMs = 100;

// Runs this thread's work, if any; a call from inside that work does nothing.
void WhileWaiting();

// One round of a loop that waits for a descriptor until a deadline: the thread's own work runs
// first, then poll waits at most a slice of the time left (leftMs, never less than 0). poll's
// result.
int PollOneSlice(int fd, short events, long long leftMs);

// Gives this thread's waits the work while the object lives; the one before comes back after.
class ScopedWhileWaiting {
public:
    explicit ScopedWhileWaiting(std::function<void()> work);
    ~ScopedWhileWaiting();
    ScopedWhileWaiting(const ScopedWhileWaiting&) = delete;
    ScopedWhileWaiting& operator=(const ScopedWhileWaiting&) = delete;

private:
    friend void WhileWaiting();
    std::function<void()> m_work;
    ScopedWhileWaiting* m_previous;
};

} // namespace afx
