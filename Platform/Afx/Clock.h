#pragma once
// The one clock behind CTime and COleDateTime "now", so tests can fix the time of day.
#include <chrono>
#include <ctime>
#include <functional>

namespace afx {

using ClockFunction = std::function<std::chrono::system_clock::time_point()>;

std::chrono::system_clock::time_point Now();
std::time_t NowTimeT();

// An empty function brings back the real clock.
void SetClockForTesting(ClockFunction clock);

// Replaces the clock for one scope and brings back the real one after.
class ScopedClockForTesting {
public:
    explicit ScopedClockForTesting(ClockFunction clock) { SetClockForTesting(std::move(clock)); }
    ~ScopedClockForTesting() { SetClockForTesting({}); }
    ScopedClockForTesting(const ScopedClockForTesting&) = delete;
    ScopedClockForTesting& operator=(const ScopedClockForTesting&) = delete;
};

// Local time goes through localtime_r and mktime, so it follows TZ; after changing TZ call tzset().
std::tm LocalTm(std::time_t t);
// Fields are normalised as mktime does; tm_isdst -1 lets the zone rules decide. -1 on failure.
std::time_t MakeLocalTime(std::tm tm);

} // namespace afx
