/*
 * Swaps afx's clock and sleep function for ones that read and move m_now, which works only while
 * the objects the hooks capture are alive.
 */
#include "support/FakeClock.h"

#include "Platform/Afx/Clock.h"
#include "Platform/Afx/Time.h"

namespace vqtest {

FakeClock::FakeClock(int year, int month, int day, int hour, int minute, int second) {
    Set(year, month, day, hour, minute, second);
    afx::SetClockForTesting([this] { return m_now.load(); });
}

FakeClock::~FakeClock() {
    afx::SetClockForTesting({});
}

void FakeClock::Set(int year, int month, int day, int hour, int minute, int second) {
    m_now = std::chrono::system_clock::from_time_t(CTime(year, month, day, hour, minute, second).GetTime());
}

FakeSleep::FakeSleep(std::function<void(DWORD)> onPause, FakeClock* clock)
    : m_onPause(std::move(onPause)), m_clock(clock) {
    m_previous = afx::SetSleepForTesting([this](std::chrono::milliseconds duration) {
        // Advance loads and then stores, so the lock keeps two pauses from losing a step. onPause
        // runs under it and must not pause through this hook itself.
        std::lock_guard lock(m_mutex);
        if (m_clock)
            m_clock->Advance(duration);
        if (m_onPause)
            m_onPause(static_cast<DWORD>(duration.count()));
    });
}

FakeSleep::~FakeSleep() {
    afx::SetSleepForTesting(std::move(m_previous));
}

} // namespace vqtest
