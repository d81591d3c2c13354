/*
 * Implements the system clock from CLOCK_MONOTONIC and CLOCK_REALTIME, and keeps one process-wide
 * pointer to the clock source in force, which PlatformClock reads and SetPlatformClock replaces.
 */
#include "platform/Clock.h"

#include <ctime>

namespace {

CSystemClock g_systemClock;
std::atomic<IClockSource*> g_clock { &g_systemClock };

std::uint64_t MonotonicNs()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // tv_sec is widened to 64 bits before the multiply, so the nanosecond count cannot overflow.
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000000000u + static_cast<std::uint64_t>(ts.tv_nsec);
}

// The calendar time of now, in the local zone or in UTC.
PlatformLocalTime CalendarTime(bool utc)
{
    timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local {};
    if (utc)
        gmtime_r(&ts.tv_sec, &local);
    else
        localtime_r(&ts.tv_sec, &local);
    PlatformLocalTime result;
    result.year = local.tm_year + 1900;
    result.month = local.tm_mon + 1;
    result.day = local.tm_mday;
    result.hour = local.tm_hour;
    result.minute = local.tm_min;
    result.second = local.tm_sec;
    result.millisecond = static_cast<int>(ts.tv_nsec / 1000000);
    result.weekday = local.tm_wday;
    return result;
}

} // namespace

std::uint32_t CSystemClock::TickCountMs()
{
    // Truncated to 32 bits, the count wraps about every 49.7 days.
    return static_cast<std::uint32_t>(MonotonicNs() / 1000000u);
}

std::uint64_t CSystemClock::PerformanceCounter()
{
    return MonotonicNs() / 100u;
}

PlatformLocalTime CSystemClock::LocalTime()
{
    return CalendarTime(false);
}

PlatformLocalTime CSystemClock::UtcTime()
{
    return CalendarTime(true);
}

IClockSource& PlatformClock()
{
    // Pairs with the release store in SetPlatformClock: a thread that reads a new source also sees
    // the writes made to it before the store.
    return *g_clock.load(std::memory_order_acquire);
}

void SetPlatformClock(IClockSource* clock)
{
    g_clock.store(clock ? clock : &g_systemClock, std::memory_order_release);
}
