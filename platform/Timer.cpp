/*
 * Runs timer callbacks from a table of slots, either on a dedicated thread driven by the steady
 * clock or under a manual source whose clock moves only in Advance. CTimerTable takes no lock
 * itself. CTimerThread and CManualTimerSource guard it with their mutex and call each callback
 * with that mutex released, so a callback may arm or kill timers. An id packs a slot's generation
 * above its index, so the id of a freed and reused slot kills nothing. PlatformTimers returns
 * whatever source g_timers holds, and the forwarder asks for it anew on every call.
 */
#include "platform/Timer.h"

#include <atomic>
#include <chrono>
#include <limits>
#include <new>
#include <system_error>

#include "platform/Thread.h"

namespace {

// Ids keep index plus one in the low 12 bits and the 16-bit generation above them; slot 2 at
// generation 3 gives (3 << 12) | 3 = 12291. Index 0 never occurs, so id 0 means failure.
constexpr std::uint32_t kSlotBits = 12;
constexpr std::uint32_t kSlotMask = (1u << kSlotBits) - 1;

std::uint64_t MonotonicUs()
{
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

CTimerThread g_timerThread;
// The timer thread is the default source; an atomic pointer lets the source be swapped while other
// threads read it.
std::atomic<ITimerSource*> g_timers { &g_timerThread };

} // namespace

std::uint32_t CTimerTable::Arm(
    std::uint64_t nowUs, std::uint32_t delayMs, bool periodic, TimerCallback callback, void* context)
{
    // A periodic timer of 0 ms would be due again on every take, so it is refused. A one-shot of 0
    // ms is due at the next take.
    if (callback == nullptr || (periodic && delayMs == 0))
        return 0;
    for (std::size_t i = 0; i < kSlots; ++i) {
        Slot& slot = m_slots[i];
        if (slot.active)
            continue;
        slot.active = true;
        slot.periodic = periodic;
        // The generation moves on at each reuse and wraps from 65535 to 1, skipping 0.
        slot.generation = static_cast<std::uint16_t>(slot.generation + 1);
        if (slot.generation == 0)
            slot.generation = 1;
        slot.periodUs = static_cast<std::uint64_t>(delayMs) * 1000;
        // With now at 5,000,000 µs and a delay of 20 ms, periodUs is 20,000 and the deadline is
        // 5,020,000.
        slot.deadlineUs = nowUs + slot.periodUs;
        slot.callback = callback;
        slot.context = context;
        ++m_active;
        return (static_cast<std::uint32_t>(slot.generation) << kSlotBits) | static_cast<std::uint32_t>(i + 1);
    }
    return 0;
}

void CTimerTable::Kill(std::uint32_t id)
{
    const std::uint32_t index = (id & kSlotMask);
    // Index 0, out-of-range ids and a generation that no longer matches are ignored, so killing
    // twice does nothing.
    if (index == 0 || index > kSlots)
        return;
    Slot& slot = m_slots[index - 1];
    if (slot.active && slot.generation == static_cast<std::uint16_t>(id >> kSlotBits)) {
        slot.active = false;
        --m_active;
    }
}

std::uint64_t CTimerTable::NextDeadlineUs() const
{
    std::uint64_t next = std::numeric_limits<std::uint64_t>::max();
    std::size_t seen = 0;
    // The scan stops once every active slot has been counted; an empty table yields the maximum,
    // which callers read as no deadline.
    for (std::size_t i = 0; i < kSlots && seen < m_active; ++i) {
        if (m_slots[i].active) {
            ++seen;
            next = std::min(next, m_slots[i].deadlineUs);
        }
    }
    return next;
}

bool CTimerTable::TakeDue(std::uint64_t nowUs, Due& due)
{
    std::size_t best = kSlots;
    std::size_t seen = 0;
    for (std::size_t i = 0; i < kSlots && seen < m_active; ++i) {
        if (!m_slots[i].active)
            continue;
        ++seen;
        // Takes the earliest overdue slot, so late timers fire in deadline order; equal deadlines
        // go to the lower index.
        if (m_slots[i].deadlineUs <= nowUs && (best == kSlots || m_slots[i].deadlineUs < m_slots[best].deadlineUs))
            best = i;
    }
    if (best == kSlots)
        return false;
    Slot& slot = m_slots[best];
    due.callback = slot.callback;
    due.context = slot.context;
    due.id = (static_cast<std::uint32_t>(slot.generation) << kSlotBits) | static_cast<std::uint32_t>(best + 1);
    if (slot.periodic) {
        slot.deadlineUs += slot.periodUs;
        // Skipped periods are counted, not fired. With a 10,000 µs period, a deadline of 100,000
        // and now at 125,000, the deadline moves to 110,000, then 120,000 (one lost), then 130,000
        // (two lost), and the timer fires once.
        while (slot.deadlineUs <= nowUs) {
            slot.deadlineUs += slot.periodUs;
            ++m_lostTicks;
        }
    } else {
        // A one-shot is freed before its callback runs, so killing its id from inside the callback
        // does nothing.
        slot.active = false;
        --m_active;
    }
    return true;
}

CTimerThread::~CTimerThread()
{
    Stop();
}

bool CTimerThread::Start()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_running)
        return true;
    try {
        m_thread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        return false;
    }
    // Run starts by taking the mutex held here, so it sees m_running already true.
    m_running = true;
    PlatformNameThread(m_thread, "korvalden-timer");
    return true;
}

void CTimerThread::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_running)
            return;
        m_running = false;
    }
    m_wake.notify_all();
    // A Stop from a callback on the timer thread cannot join itself. The thread is detached and
    // ends when Run relocks and finds m_running false.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
    else if (m_thread.joinable())
        m_thread.detach();
}

std::uint32_t CTimerThread::Arm(std::uint32_t delayMs, bool periodic, TimerCallback callback, void* context)
{
    std::uint32_t id = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_running)
            return 0;
        id = m_table.Arm(MonotonicUs(), delayMs, periodic, callback, context);
    }
    // Wakes Run, so that a deadline earlier than the one it sleeps toward is kept.
    m_wake.notify_all();
    return id;
}

std::uint32_t CTimerThread::SetPeriodic(std::uint32_t periodMs, TimerCallback callback, void* context)
{
    return Arm(periodMs, true, callback, context);
}

std::uint32_t CTimerThread::SetOneShot(std::uint32_t delayMs, TimerCallback callback, void* context)
{
    return Arm(delayMs, false, callback, context);
}

void CTimerThread::Kill(std::uint32_t id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // No wake-up is sent: a thread sleeping toward a killed deadline wakes, finds nothing due and
    // sleeps again.
    m_table.Kill(id);
}

bool CTimerThread::BeginTick(CPeriodicTick& tick, std::uint32_t periodMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_running || periodMs == 0)
        return false;
    // On this source the tick keeps its own deadlines on the clock; the table is not used.
    tick.BeginOnClock(periodMs);
    return true;
}

void CTimerThread::EndTick(CPeriodicTick& tick)
{
    tick.End();
}

std::uint64_t CTimerThread::LostTicks()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_table.LostTicks();
}

void CTimerThread::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (m_running) {
        CTimerTable::Due due;
        if (m_table.TakeDue(MonotonicUs(), due)) {
            // The due entry was copied out, so a Kill after the take does not stop this call.
            // Dropping the lock lets the callback arm or kill timers.
            lock.unlock();
            due.callback(due.context, due.id);
            lock.lock();
            continue;
        }
        const std::uint64_t next = m_table.NextDeadlineUs();
        if (next == std::numeric_limits<std::uint64_t>::max()) {
            // With no timer armed, the thread waits for an Arm or a Stop to notify it.
            m_wake.wait(lock);
        } else {
            // next comes from the same steady_clock epoch that MonotonicUs reads.
            const auto deadline = std::chrono::steady_clock::time_point(std::chrono::microseconds(next));
            m_wake.wait_until(lock, deadline);
        }
    }
}

bool CManualTimerSource::Start()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_running = true;
    return true;
}

void CManualTimerSource::Stop()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_running = false;
}

std::uint32_t CManualTimerSource::SetPeriodic(std::uint32_t periodMs, TimerCallback callback, void* context)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Deadlines count from the manual clock, not from real time.
    return m_running ? m_table.Arm(m_nowUs, periodMs, true, callback, context) : 0;
}

std::uint32_t CManualTimerSource::SetOneShot(std::uint32_t delayMs, TimerCallback callback, void* context)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_running ? m_table.Arm(m_nowUs, delayMs, false, callback, context) : 0;
}

void CManualTimerSource::Kill(std::uint32_t id)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_table.Kill(id);
}

namespace {

void ReleaseTick(void* context, std::uint32_t)
{
    // Each period of the manual timer releases the tick once; the id is not needed.
    static_cast<CPeriodicTick*>(context)->Release();
}

} // namespace

bool CManualTimerSource::BeginTick(CPeriodicTick& tick, std::uint32_t periodMs)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (TickEvent& event : m_ticks) {
        if (event.tick != nullptr)
            continue;
        tick.BeginReleased();
        // The first free entry takes the tick; when none is free, the source is stopped or the
        // table is full, the result is false.
        event.id = m_running ? m_table.Arm(m_nowUs, periodMs, true, &ReleaseTick, &tick) : 0;
        if (event.id == 0)
            return false;
        event.tick = &tick;
        return true;
    }
    return false;
}

void CManualTimerSource::EndTick(CPeriodicTick& tick)
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        for (TickEvent& event : m_ticks)
            if (event.tick == &tick) {
                m_table.Kill(event.id);
                event = TickEvent {};
            }
    }
    // The tick is ended after the lock has been released.
    tick.End();
}

void CManualTimerSource::Advance(std::uint32_t ms)
{
    std::uint64_t target = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        target = m_nowUs + static_cast<std::uint64_t>(ms) * 1000;
    }
    for (;;) {
        CTimerTable::Due due;
        {
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            // Time moves while stopped; the armed events wait for the next Start.
            const std::uint64_t next = m_table.NextDeadlineUs();
            // The clock stops at the target. Example: at 0 with a 10 ms periodic timer,
            // Advance(25) fires at 10,000 and at 20,000 µs, sees 30,000 beyond the target and
            // leaves the clock at 25,000.
            if (!m_running || next > target) {
                m_nowUs = target;
                return;
            }
            // Each callback runs with the clock at its own deadline; max keeps an overdue deadline
            // from moving the clock back.
            m_nowUs = std::max(m_nowUs, next);
            if (!m_table.TakeDue(m_nowUs, due))
                continue;
        }
        // Callbacks run without the source's lock, as on the timer thread.
        due.callback(due.context, due.id);
    }
}

std::uint64_t CManualTimerSource::NowMs()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Truncates, so 25,999 µs reads as 25 ms.
    return m_nowUs / 1000;
}

bool CManualTimerSource::IsRunning()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_running;
}

std::uint64_t CManualTimerSource::LostTicks()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_table.LostTicks();
}

ITimerSource& PlatformTimers()
{
    return *g_timers.load(std::memory_order_acquire);
}

void SetPlatformTimers(ITimerSource* timers)
{
    // Null restores the timer thread.
    g_timers.store(timers ? timers : &g_timerThread, std::memory_order_release);
}

namespace {

class CForwardingTimerSource final : public ITimerSource {
public:
    // Each call asks PlatformTimers again, so objects that took the forwarder earlier reach a
    // source swapped in later.
    bool Start() override { return PlatformTimers().Start(); }
    void Stop() override { PlatformTimers().Stop(); }
    std::uint32_t SetPeriodic(std::uint32_t periodMs, TimerCallback callback, void* context) override
    {
        return PlatformTimers().SetPeriodic(periodMs, callback, context);
    }
    std::uint32_t SetOneShot(std::uint32_t delayMs, TimerCallback callback, void* context) override
    {
        return PlatformTimers().SetOneShot(delayMs, callback, context);
    }
    void Kill(std::uint32_t id) override { PlatformTimers().Kill(id); }
    bool BeginTick(CPeriodicTick& tick, std::uint32_t periodMs) override
    {
        return PlatformTimers().BeginTick(tick, periodMs);
    }
    void EndTick(CPeriodicTick& tick) override { PlatformTimers().EndTick(tick); }
};

} // namespace

ITimerSource& PlatformTimersForwarder()
{
    // Never destroyed: the library's objects may arm and kill timers while
    // static objects go at exit. Built in static storage, so unloading the
    // library leaves nothing behind on the heap.
    alignas(CForwardingTimerSource) static unsigned char storage[sizeof(CForwardingTimerSource)];
    // Placement new into static storage; the destructor never runs.
    static CForwardingTimerSource* const forwarder = new (storage) CForwardingTimerSource;
    return *forwarder;
}
