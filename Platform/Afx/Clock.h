#pragma once
// The one clock behind CTime and COleDateTime "now", and the one pause behind Sleep, so tests can
// fix the time of day and let pauses pass without waiting.
#include <chrono>
#include <ctime>
#include <functional>

namespace afx {

using ClockFunction = std::function<std::chrono::system_clock::time_point()>;

std::chrono::system_clock::time_point Now();
std::time_t NowTimeT();

// An empty function brings back the real clock.
void SetClockForTesting(ClockFunction clock);

// Moves the real clock by a fixed amount for the rest of the process, so that a whole test run
// can start at a chosen time of day; SetClockForTesting({}) brings back this moved clock.
void SetClockOffsetForTesting(std::chrono::system_clock::duration offset);

// Replaces the clock for one scope and brings back the real one after.
class ScopedClockForTesting {
public:
    explicit ScopedClockForTesting(ClockFunction clock) { SetClockForTesting(std::move(clock)); }
    ~ScopedClockForTesting() { SetClockForTesting({}); }
    ScopedClockForTesting(const ScopedClockForTesting&) = delete;
    ScopedClockForTesting& operator=(const ScopedClockForTesting&) = delete;
};

using SleepFunction = std::function<void(std::chrono::milliseconds)>;

// Every pause of the programs (Sleep, the waits between two attempts) comes here.
void SleepFor(std::chrono::milliseconds duration);
// A monotonic clock that also counts the pauses a replaced sleep let pass, so that a wait bounded
// by it ends after as many pauses as it would with real ones.
std::chrono::steady_clock::time_point SteadyNow();

// Returns the previous one; an empty function brings back real sleeping.
SleepFunction SetSleepForTesting(SleepFunction sleep);

// Replaces the sleep for one scope and brings back the one before after.
class ScopedSleepForTesting {
public:
    explicit ScopedSleepForTesting(SleepFunction sleep) : m_previous(SetSleepForTesting(std::move(sleep))) {}
    ~ScopedSleepForTesting() { SetSleepForTesting(std::move(m_previous)); }
    ScopedSleepForTesting(const ScopedSleepForTesting&) = delete;
    ScopedSleepForTesting& operator=(const ScopedSleepForTesting&) = delete;

private:
    SleepFunction m_previous;
};

// Local time goes through localtime_r and mktime, so it follows TZ; after changing TZ call tzset().
std::tm LocalTm(std::time_t t);
// Fields are normalised as mktime does; tm_isdst -1 lets the zone rules decide. -1 on failure.
std::time_t MakeLocalTime(std::tm tm);

} // namespace afx
