/*
 * Keeps a per-thread chain of scoped work objects and runs the innermost one's work before each
 * bounded poll.
 */
#include "Platform/Afx/WhileWaiting.h"

#include <poll.h>

#include <algorithm>

namespace afx {

namespace {
thread_local ScopedWhileWaiting* t_current = nullptr;
thread_local bool t_working = false;
} // namespace

ScopedWhileWaiting::ScopedWhileWaiting(std::function<void()> work)
    : m_work(std::move(work)), m_previous(t_current) {
    t_current = this;
}

ScopedWhileWaiting::~ScopedWhileWaiting() {
    // Scopes must end in reverse order of creation, or this would restore the wrong one.
    t_current = m_previous;
}

void WhileWaiting() {
    if (!t_current || t_working || !t_current->m_work)
        return;
    struct Working {
        Working() { t_working = true; }
        // Clears the flag even when the work throws.
        ~Working() { t_working = false; }
    } working;
    t_current->m_work();
}

int PollOneSlice(int fd, short events, long long leftMs) {
    WhileWaiting();
    pollfd ready{fd, events, 0};
    return poll(&ready, 1, static_cast<int>(std::clamp<long long>(leftMs, 0, kWaitSliceMs)));
}

} // namespace afx
