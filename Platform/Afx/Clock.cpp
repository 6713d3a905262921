/*
 * Supplies the time of day and the pauses, each through a function that a test can replace. The
 * functions sit behind a mutex each, and the offset and the skipped time are atomic tick counts.
 * The offset applies only while no replacement clock is set.
 */
#include "Platform/Afx/Clock.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace afx {

namespace {
std::mutex g_clockMutex;
ClockFunction g_clock;
std::atomic<std::chrono::system_clock::rep> g_offset{0};
std::mutex g_sleepMutex;
SleepFunction g_sleep;
std::atomic<std::chrono::steady_clock::rep> g_skipped{0};
} // namespace

std::chrono::system_clock::time_point Now() {
    ClockFunction clock;
    {
        std::lock_guard lock(g_clockMutex);
        // Copied so that the call below runs outside the lock; a clock function that itself sets
        // the clock would otherwise deadlock.
        clock = g_clock;
    }
    if (clock)
        return clock();
    return std::chrono::system_clock::now() + std::chrono::system_clock::duration(g_offset.load());
}

std::time_t NowTimeT() {
    return std::chrono::system_clock::to_time_t(Now());
}

void SetClockForTesting(ClockFunction clock) {
    std::lock_guard lock(g_clockMutex);
    g_clock = std::move(clock);
}

void SetClockOffsetForTesting(std::chrono::system_clock::duration offset) {
    g_offset = offset.count();
}

void SleepFor(std::chrono::milliseconds duration) {
    SleepFunction sleep;
    {
        std::lock_guard lock(g_sleepMutex);
        sleep = g_sleep;
    }
    if (!sleep) {
        std::this_thread::sleep_for(duration);
        return;
    }
    // Counted before the replacement runs, so SteadyNow already includes this pause when the
    // function looks at it.
    g_skipped += std::chrono::duration_cast<std::chrono::steady_clock::duration>(duration).count();
    sleep(duration);
}

std::chrono::steady_clock::time_point SteadyNow() {
    return std::chrono::steady_clock::now() + std::chrono::steady_clock::duration(g_skipped.load());
}

SleepFunction SetSleepForTesting(SleepFunction sleep) {
    std::lock_guard lock(g_sleepMutex);
    // Swapped under one lock, so nested scopes each get back exactly the function they replaced.
    SleepFunction previous = std::move(g_sleep);
    g_sleep = std::move(sleep);
    return previous;
}

std::tm LocalTm(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

std::time_t MakeLocalTime(std::tm tm) {
    // mktime writes the normalised fields into its argument, here the by-value copy.
    return std::mktime(&tm);
}

} // namespace afx
