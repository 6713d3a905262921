#pragma once
// Stops the programs' clock at a chosen local time; the clock only moves when the test moves it.
#include <chrono>

namespace vqtest {

class FakeClock {
public:
    // Local date and time, in the zone of the test (UTC unless the test sets TZ).
    FakeClock(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    ~FakeClock();
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;

    void Set(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    void Advance(std::chrono::milliseconds by) { m_now += by; }

private:
    std::chrono::system_clock::time_point m_now;
};

} // namespace vqtest
