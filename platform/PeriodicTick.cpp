/*
 * Hands a periodic thread its deadlines in one of two modes set by a Begin call: on the clock,
 * Wait moves an absolute deadline on by one period and sleeps to it; released, Wait blocks on a
 * condition variable until Release sets a flag. End sets an atomic flag and wakes every waiter,
 * and the mutex guards the released-mode flags.
 */
#include "platform/PeriodicTick.h"

#include <time.h>

#include <cerrno>

namespace {

constexpr std::uint64_t kNsPerSecond = 1000000000;

std::uint64_t MonotonicNs(void*)
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * kNsPerSecond + static_cast<std::uint64_t>(now.tv_nsec);
}

// clock_nanosleep returns its error number rather than setting errno; after a signal the loop
// sleeps again toward the same absolute deadline, so interruptions add no drift.
void SleepUntilNs(void*, std::uint64_t deadlineNs)
{
    timespec deadline {};
    deadline.tv_sec = static_cast<time_t>(deadlineNs / kNsPerSecond);
    deadline.tv_nsec = static_cast<long>(deadlineNs % kNsPerSecond);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) { }
}

} // namespace

TickClock SystemTickClock()
{
    return TickClock { &MonotonicNs, &SleepUntilNs, nullptr };
}

void CPeriodicTick::BeginOnClock(std::uint32_t periodMs, const TickClock& clock)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_onClock = true;
    m_clock = clock;
    m_periodNs = static_cast<std::uint64_t>(periodMs) * 1000000;
    // Set to now, not now plus a period: WaitOnClock adds the period before it sleeps, which puts
    // the first deadline one period ahead.
    m_deadlineNs = m_clock.nowNs(m_clock.context);
    m_lost = 0;
    m_ended = false;
}

void CPeriodicTick::BeginReleased()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_onClock = false;
    m_released = false;
    m_lost = 0;
    m_ended = false;
}

bool CPeriodicTick::Wait()
{
    return m_onClock ? WaitOnClock() : WaitReleased();
}

bool CPeriodicTick::WaitOnClock()
{
    if (m_ended.load(std::memory_order_acquire))
        return false;
    m_deadlineNs += m_periodNs;
    const std::uint64_t now = m_clock.nowNs(m_clock.context);
    // Period 10 ms, deadline moved to 110 ms, now 125 ms: passed is (125 - 110) / 10 + 1 = 2, so
    // 110 and 120 are counted lost and the thread sleeps to 130; a deadline equal to now is lost
    // too.
    if (m_deadlineNs <= now) {
        // The deadlines that fell into the run are gone; the next one still ahead is waited for.
        const std::uint64_t passed = (now - m_deadlineNs) / m_periodNs + 1;
        m_lost.fetch_add(passed, std::memory_order_relaxed);
        m_deadlineNs += passed * m_periodNs;
    }
    m_clock.sleepUntilNs(m_clock.context, m_deadlineNs);
    return !m_ended.load(std::memory_order_acquire);
}

bool CPeriodicTick::WaitReleased()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_waiting = true;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return m_released || m_ended.load(); });
    m_waiting = false;
    m_released = false;
    return !m_ended.load();
}

void CPeriodicTick::Release()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_waiting || m_released) {
        m_lost.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    m_released = true;
    m_changed.notify_all();
}

void CPeriodicTick::End()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ended = true;
    m_changed.notify_all();
}

void CPeriodicTick::WaitUntilIdle()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_onClock || (m_waiting && !m_released) || m_ended.load(); });
}
