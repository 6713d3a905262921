#include "Platform/Afx/Clock.h"

#include <mutex>

namespace afx {

namespace {
std::mutex g_clockMutex;
ClockFunction g_clock;
} // namespace

std::chrono::system_clock::time_point Now() {
    ClockFunction clock;
    {
        std::lock_guard lock(g_clockMutex);
        clock = g_clock;
    }
    return clock ? clock() : std::chrono::system_clock::now();
}

std::time_t NowTimeT() {
    return std::chrono::system_clock::to_time_t(Now());
}

void SetClockForTesting(ClockFunction clock) {
    std::lock_guard lock(g_clockMutex);
    g_clock = std::move(clock);
}

std::tm LocalTm(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

std::time_t MakeLocalTime(std::tm tm) {
    return std::mktime(&tm);
}

} // namespace afx
