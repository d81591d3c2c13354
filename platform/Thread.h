// Task threads of the scheduler. A gated thread is created suspended, runs
// its body once per resume, and a resume that reaches a thread that is still
// running has no effect (the tick is lost, never queued). The resume takes no
// lock: a real-time thread that resumes a lower one never waits for it. A
// periodic thread waits for the deadlines of its tick itself.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "platform/PeriodicTick.h"

// SCHED_FIFO priorities: the high-priority thread above the medium one, both
// above every normal thread.
constexpr int kRealtimePriorityHigh = 19;
constexpr int kRealtimePriorityMedium = 18;

// Best effort: SCHED_FIFO at the given priority; false when refused.
bool PlatformSetRealtimePriority(std::thread& thread, int priority);
bool PlatformSetRealtimePriorityForThisThread(int priority);

// The calling thread's nice value becomes 19, the lowest priority of the
// ordinary scheduler; false when refused.
bool PlatformLowestPriorityForThisThread();
// Up to 15 characters, shown by top -H, ps -L, gdb and in
// /proc/<pid>/task/<tid>/comm.
void PlatformNameThisThread(const char* name);
void PlatformNameThread(std::thread& thread, const char* name);

class CTaskThread {
public:
    using Body = void (*)(void* context);

    CTaskThread() = default;
    CTaskThread(const CTaskThread&) = delete;
    CTaskThread& operator=(const CTaskThread&) = delete;
    ~CTaskThread();

    // Starts the thread suspended, named; false when the system makes no thread.
    bool Create(Body body, void* context, const char* name);
    // Wakes a suspended thread for one run; no effect while it runs. Never blocks.
    void Resume();
    // Sets the stop flag, wakes the thread and joins it. A run in progress
    // finishes first; no run starts afterwards.
    void Stop();
    bool Exists() const { return m_thread.joinable(); }
    std::thread& Handle() { return m_thread; }

    // For tests: blocks until the thread is suspended (its run is over) or gone.
    void WaitSuspended();
    std::uint64_t Runs() const { return m_runs.load(std::memory_order_acquire); }

private:
    void Loop();

    // The gate: one word, so that a stop can never slip between a thread's
    // look at it and its sleep.
    static constexpr std::uint32_t kSuspended = 0;
    static constexpr std::uint32_t kResumed = 1;
    static constexpr std::uint32_t kRunning = 2;
    static constexpr std::uint32_t kStopped = 4;
    std::atomic<std::uint32_t> m_gate { kSuspended };
    std::atomic<std::uint32_t> m_suspendWaiters { 0 };
    std::atomic<std::uint64_t> m_runs { 0 };
    std::thread m_thread;
    Body m_body = nullptr;
    void* m_context = nullptr;
};

// A thread that runs its body at each deadline of its tick.
class CPeriodicThread {
public:
    using Body = void (*)(void* context);

    CPeriodicThread() = default;
    CPeriodicThread(const CPeriodicThread&) = delete;
    CPeriodicThread& operator=(const CPeriodicThread&) = delete;
    ~CPeriodicThread();

    // The tick is begun by its source first; false when the system makes no thread.
    bool Create(Body body, void* context, CPeriodicTick& tick, const char* name);
    // Ends the tick and joins the thread: a run in progress finishes first.
    void Stop();
    bool Exists() const { return m_thread.joinable(); }
    std::thread& Handle() { return m_thread; }
    std::uint64_t Runs() const { return m_runs.load(std::memory_order_acquire); }

private:
    std::thread m_thread;
    CPeriodicTick* m_tick = nullptr;
    std::atomic<std::uint64_t> m_runs { 0 };
};
