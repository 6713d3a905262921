#include "Platform/Afx/WhileWaiting.h"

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
    t_current = m_previous;
}

void WhileWaiting() {
    if (!t_current || t_working || !t_current->m_work)
        return;
    struct Working {
        Working() { t_working = true; }
        ~Working() { t_working = false; }
    } working;
    t_current->m_work();
}

} // namespace afx
