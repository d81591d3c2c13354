// The deadlines of a periodic thread, which that thread waits for itself: on
// the system clock one absolute CLOCK_MONOTONIC sleep a period, so the
// deadline wakes it in one hop. A deadline that passes while the thread is
// still running is lost (counted), never queued. A timer source begins the
// tick: the real one on the clock, a test's manual one by releasing each
// deadline as the test steps time.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

// The monotonic clock a tick waits on: the system's, or a test's that steps.
struct TickClock {
    std::uint64_t (*nowNs)(void* context) = nullptr;
    // Returns at the absolute deadline (or later).
    void (*sleepUntilNs)(void* context, std::uint64_t deadlineNs) = nullptr;
    void* context = nullptr;
};
TickClock SystemTickClock();

class CPeriodicTick {
public:
    CPeriodicTick() = default;
    CPeriodicTick(const CPeriodicTick&) = delete;
    CPeriodicTick& operator=(const CPeriodicTick&) = delete;

    // Deadlines every periodMs on the monotonic clock, the first one period
    // from now.
    void BeginOnClock(std::uint32_t periodMs, const TickClock& clock = SystemTickClock());
    // Deadlines that Release() gives, one a call.
    void BeginReleased();
    // On the ticked thread: blocks until the next deadline; false once the
    // tick has ended (on the clock: at the latest at the next deadline).
    bool Wait();
    // A released deadline: wakes the thread when it waits, else it is lost.
    void Release();
    void End();

    std::uint64_t LostTicks() const { return m_lost.load(std::memory_order_relaxed); }
    // For tests on released deadlines: blocks until the thread waits with no
    // deadline pending, or the tick has ended.
    void WaitUntilIdle();

private:
    bool WaitOnClock();
    bool WaitReleased();

    std::atomic<bool> m_ended { false };
    bool m_onClock = false;
    TickClock m_clock;
    std::atomic<std::uint64_t> m_lost { 0 };
    // On the clock: the last deadline, in ns; only the ticked thread moves it.
    std::uint64_t m_deadlineNs = 0;
    std::uint64_t m_periodNs = 0;
    // Released deadlines.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_waiting = false;
    bool m_released = false;
};
