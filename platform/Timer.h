// Timer events: the one-shot call timers (and periodic events) on a timer
// thread of their own, and the begin of the scheduler's periodic tick, which
// its thread then waits for itself: a call timer's callback that waits for a
// call record never delays the tick. Tests install a manual source and step
// it.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/PeriodicTick.h"

// Runs on the timer thread (or the stepping test thread). `id` is the event's id.
using TimerCallback = void (*)(void* context, std::uint32_t id);

class ITimerSource {
public:
    virtual ~ITimerSource() = default;
    // Starts delivering events; arming fails before Start and after Stop.
    virtual bool Start() = 0;
    // Ends delivery; returns when no callback runs. Armed events are kept and
    // come due after the next Start: a call timer armed before a shut-down
    // still ends its call, as the system's timer would have meanwhile.
    virtual void Stop() = 0;
    // Returns the event id, or 0 when no event could be armed.
    virtual std::uint32_t SetPeriodic(std::uint32_t periodMs, TimerCallback callback, void* context) = 0;
    virtual std::uint32_t SetOneShot(std::uint32_t delayMs, TimerCallback callback, void* context) = 0;
    // Cancels an event; never waits for a callback that is already running.
    virtual void Kill(std::uint32_t id) = 0;
    // Begins tick's deadlines every periodMs: the real source leaves them to
    // the monotonic clock, a manual one releases them as time is stepped.
    // False before Start and after Stop.
    virtual bool BeginTick(CPeriodicTick& tick, std::uint32_t periodMs) = 0;
    // Ends the tick: its thread's wait returns false.
    virtual void EndTick(CPeriodicTick& tick) = 0;
};

// Fixed table of armed events, shared by the real and the manual source.
class CTimerTable {
public:
    static constexpr std::size_t kSlots = 2048;

    struct Due {
        TimerCallback callback = nullptr;
        void* context = nullptr;
        std::uint32_t id = 0;
    };

    std::uint32_t Arm(std::uint64_t nowUs, std::uint32_t delayMs, bool periodic, TimerCallback callback, void* context);
    void Kill(std::uint32_t id);
    // The earliest deadline, or UINT64_MAX with nothing armed.
    std::uint64_t NextDeadlineUs() const;
    // Takes the earliest event due at nowUs (re-arming a periodic one past
    // nowUs; ticks that fell behind are lost, never queued).
    bool TakeDue(std::uint64_t nowUs, Due& due);
    std::uint64_t LostTicks() const { return m_lostTicks; }

private:
    struct Slot {
        bool active = false;
        bool periodic = false;
        std::uint16_t generation = 0;
        std::uint64_t deadlineUs = 0;
        std::uint64_t periodUs = 0;
        TimerCallback callback = nullptr;
        void* context = nullptr;
    };
    std::array<Slot, kSlots> m_slots {};
    std::size_t m_active = 0;
    std::uint64_t m_lostTicks = 0;
};

// The real source: one thread sleeping to absolute CLOCK_MONOTONIC deadlines,
// at normal priority (its events are seconds long and their callbacks take
// the locks of application threads).
class CTimerThread final : public ITimerSource {
public:
    ~CTimerThread() override;
    bool Start() override;
    void Stop() override;
    std::uint32_t SetPeriodic(std::uint32_t periodMs, TimerCallback callback, void* context) override;
    std::uint32_t SetOneShot(std::uint32_t delayMs, TimerCallback callback, void* context) override;
    void Kill(std::uint32_t id) override;
    bool BeginTick(CPeriodicTick& tick, std::uint32_t periodMs) override;
    void EndTick(CPeriodicTick& tick) override;

    std::uint64_t LostTicks();

private:
    void Run();
    std::uint32_t Arm(std::uint32_t delayMs, bool periodic, TimerCallback callback, void* context);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    CTimerTable m_table;
    std::thread m_thread;
    bool m_running = false;
};

// A source that fires only when a test advances it, on the test's thread.
class CManualTimerSource final : public ITimerSource {
public:
    bool Start() override;
    void Stop() override;
    std::uint32_t SetPeriodic(std::uint32_t periodMs, TimerCallback callback, void* context) override;
    std::uint32_t SetOneShot(std::uint32_t delayMs, TimerCallback callback, void* context) override;
    void Kill(std::uint32_t id) override;
    // The tick's deadlines are periodic events that release it.
    bool BeginTick(CPeriodicTick& tick, std::uint32_t periodMs) override;
    void EndTick(CPeriodicTick& tick) override;

    // Moves time on by ms, firing every event that falls due, in order.
    void Advance(std::uint32_t ms);
    std::uint64_t NowMs();
    bool IsRunning();
    std::uint64_t LostTicks();

private:
    std::recursive_mutex m_mutex;
    CTimerTable m_table;
    std::uint64_t m_nowUs = 0;
    bool m_running = false;
    // The ticks begun and the events that release them.
    struct TickEvent {
        CPeriodicTick* tick = nullptr;
        std::uint32_t id = 0;
    };
    std::array<TickEvent, 4> m_ticks {};
};

ITimerSource& PlatformTimers();
// Replaces the timer source (nullptr restores the timer thread).
void SetPlatformTimers(ITimerSource* timers);
// The source the library's objects are handed when it is loaded: each call
// goes to PlatformTimers() as it is at that moment, so a source a test put
// in place reaches them too.
ITimerSource& PlatformTimersForwarder();
