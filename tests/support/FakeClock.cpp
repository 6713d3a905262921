#include "support/FakeClock.h"

#include "Platform/Afx/Clock.h"
#include "Platform/Afx/Time.h"

namespace vqtest {

FakeClock::FakeClock(int year, int month, int day, int hour, int minute, int second) {
    Set(year, month, day, hour, minute, second);
    afx::SetClockForTesting([this] { return m_now; });
}

FakeClock::~FakeClock() {
    afx::SetClockForTesting({});
}

void FakeClock::Set(int year, int month, int day, int hour, int minute, int second) {
    m_now = std::chrono::system_clock::from_time_t(CTime(year, month, day, hour, minute, second).GetTime());
}

} // namespace vqtest
