#include "Platform/Afx/Clock.h"
#include "support/ChildProcess.h"

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <gmock/gmock.h>
#include <string>

namespace {

// VQ_TEST_CLOCK_START="HH:MM[:SS]" starts the programs' clock at that time of day today, from where
// it runs on at the real pace: a run started at 23:59 finds the tests that fail by the clock. The
// offset goes on to the children this binary starts as VQ_TEST_CLOCK_OFFSET (seconds), so that
// they keep the parent's clock instead of starting the time of day again.
bool MoveClockIfAsked() {
    if (const char* offset = std::getenv("VQ_TEST_CLOCK_OFFSET"); offset && *offset) {
        afx::SetClockOffsetForTesting(std::chrono::seconds(std::atoll(offset)));
        return true;
    }
    const char* start = std::getenv("VQ_TEST_CLOCK_START");
    if (!start || !*start)
        return true;
    int hour = -1, minute = -1, second = 0;
    char rest = 0;
    const int read = std::sscanf(start, "%d:%d:%d%c", &hour, &minute, &second, &rest);
    if ((read != 2 && read != 3) || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 ||
        second > 59) {
        std::fprintf(stderr, "VQ_TEST_CLOCK_START=\"%s\": expected HH:MM or HH:MM:SS\n", start);
        return false;
    }
    const std::time_t now = std::time(nullptr);
    std::tm tm = afx::LocalTm(now);
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    tm.tm_isdst = -1;
    const long long offset = static_cast<long long>(afx::MakeLocalTime(tm) - now);
    afx::SetClockOffsetForTesting(std::chrono::seconds(offset));
    setenv("VQ_TEST_CLOCK_OFFSET", std::to_string(offset).c_str(), 1);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // Local times in expected output are written for UTC; a test that needs another zone sets it.
    setenv("TZ", "UTC", 1);
    tzset();
    setenv("LC_ALL", "C", 1);
    std::setlocale(LC_ALL, "C");
    if (!MoveClockIfAsked())
        return 2;
    int code = 0;
    if (vqtest::RunChildIfAsked(argc, argv, code))
        return code;
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
