#pragma once
// Stops the programs' clock at a chosen local time; the clock only moves when the test moves it.
// FakeSleep lets the programs' pauses pass at once.
#include "Platform/Afx/Clock.h"
#include "Platform/Afx/WinTypes.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>

namespace vqtest {

class FakeClock {
public:
    // Local date and time, in the zone of the test (UTC unless the test sets TZ).
    FakeClock(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    ~FakeClock();
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    void Set(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    void Advance(std::chrono::milliseconds by) { m_now = m_now.load() + by; }

private:
    // Pauses on other threads move it too.
    std::atomic<std::chrono::system_clock::time_point> m_now;
};

// While it lives every Sleep of the programs returns at once, on any thread: the pause moves the
// fake clock on (when one is given) and is then handed to onPause, one call at a time.
class FakeSleep {
public:
    explicit FakeSleep(std::function<void(DWORD milliseconds)> onPause = {}, FakeClock* clock = nullptr);
    ~FakeSleep();
    FakeSleep(const FakeSleep&) = delete;
    FakeSleep& operator=(const FakeSleep&) = delete;

private:
    std::function<void(DWORD)> m_onPause;
    FakeClock* m_clock;
    std::mutex m_mutex;
    afx::SleepFunction m_previous;
};

} // namespace vqtest
