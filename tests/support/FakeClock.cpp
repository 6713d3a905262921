#include "support/FakeClock.h"

#include "Platform/Afx/Clock.h"

#include <ctime>

namespace vqtest {

FakeClock::FakeClock(int year, int month, int day, int hour, int minute, int second) {
    Set(year, month, day, hour, minute, second);
    afx::SetClockForTesting([this] { return m_now; });
}

FakeClock::~FakeClock() {
    afx::SetClockForTesting({});
}

void FakeClock::Set(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    m_now = std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

} // namespace vqtest
