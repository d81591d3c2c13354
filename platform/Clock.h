// The clocks of the library. Everything reads time through the clock source
// in force, so tests replace it with a manual clock and step time.
#pragma once

#include <atomic>
#include <cstdint>

struct PlatformLocalTime {
    int year = 2000; // full year
    int month = 1;   // 1..12
    int day = 1;     // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    int weekday = 6; // 0 Sunday .. 6 Saturday
};

class IClockSource {
public:
    virtual ~IClockSource() = default;
    // Monotonic milliseconds (the system tick count).
    virtual std::uint32_t TickCountMs() = 0;
    // Monotonic counter in 100 ns units.
    virtual std::uint64_t PerformanceCounter() = 0;
    virtual PlatformLocalTime LocalTime() = 0;
    // The same record in UTC. A source without a zone of its own (a test
    // fake) reports its local time.
    virtual PlatformLocalTime UtcTime() { return LocalTime(); }
};

// CLOCK_MONOTONIC and the local time zone.
class CSystemClock final : public IClockSource {
public:
    std::uint32_t TickCountMs() override;
    std::uint64_t PerformanceCounter() override;
    PlatformLocalTime LocalTime() override;
    PlatformLocalTime UtcTime() override;
};

// A clock that moves only when a test moves it.
class CManualClock final : public IClockSource {
public:
    std::uint32_t TickCountMs() override { return static_cast<std::uint32_t>(m_ms.load()); }
    std::uint64_t PerformanceCounter() override { return m_counter.load(); }
    PlatformLocalTime LocalTime() override { return m_local; }
    PlatformLocalTime UtcTime() override { return m_utc; }

    void AdvanceMs(std::uint64_t ms)
    {
        m_ms += ms;
        m_counter += ms * 10000;
    }
    void AdvanceCounter(std::uint64_t ticks) { m_counter += ticks; }
    void SetTickCountMs(std::uint64_t ms) { m_ms = ms; }
    void SetLocalTime(const PlatformLocalTime& local) { m_local = local; }
    void SetUtcTime(const PlatformLocalTime& utc) { m_utc = utc; }

private:
    std::atomic<std::uint64_t> m_ms { 0 };
    std::atomic<std::uint64_t> m_counter { 0 };
    PlatformLocalTime m_local;
    PlatformLocalTime m_utc;
};

// Ticks per second of PerformanceCounter.
constexpr std::uint64_t kPerformanceFrequency = 10000000;

IClockSource& PlatformClock();
// Replaces the clock source (nullptr restores the system clock).
void SetPlatformClock(IClockSource* clock);

inline std::uint32_t PlatformTickCountMs()
{
    return PlatformClock().TickCountMs();
}
inline std::uint64_t PlatformPerformanceCounter()
{
    return PlatformClock().PerformanceCounter();
}
inline std::uint64_t PlatformPerformanceFrequency()
{
    return kPerformanceFrequency;
}
inline PlatformLocalTime PlatformGetLocalTime()
{
    return PlatformClock().LocalTime();
}
inline PlatformLocalTime PlatformGetUtcTime()
{
    return PlatformClock().UtcTime();
}
