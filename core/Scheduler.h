// The task scheduler: the high-priority thread wakes at each 5 ms deadline
// itself, keeps the millisecond tick and resumes the medium-priority thread,
// which every second run resumes the low-priority thread. A deadline or a
// resume that reaches a thread that is still running is lost, so an
// overrunning task misses ticks instead of queueing them. Where the system
// allows it the high- and the medium-priority threads run at real-time
// priorities, the high one above the medium one.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/Thread.h"
#include "platform/Timer.h"

constexpr std::uint32_t kSchedulerPeriodMs = 5;
constexpr std::uint32_t kHpWindowRuns = 200;
constexpr std::uint32_t kMpWindowRuns = 200;
constexpr std::uint32_t kLpWindowRuns = 100;

// One series of samples in performance-counter ticks, summarised per window.
// Words are atomic because page 66 reads them while the task writes them.
class CTaskSeries {
public:
    explicit CTaskSeries(std::uint32_t windowRuns)
        : m_window(windowRuns)
    {
    }

    // The window's run count is kept by the caller so that two series of the
    // high-priority task share one.
    void Add(std::uint32_t sample, bool windowClosed);
    void ResetPeak() { m_peakHold = 0; }

    std::uint32_t Last() const { return m_last; }
    std::uint32_t Average() const { return m_average; }
    std::uint32_t WindowMaximum() const { return m_windowMax; }
    std::uint32_t PeakHold() const { return m_peakHold; }

private:
    std::uint32_t m_window;
    std::uint64_t m_sum = 0;
    std::uint32_t m_runningMax = 0;
    std::atomic<std::uint32_t> m_last { 0 };
    std::atomic<std::uint32_t> m_average { 0 };
    std::atomic<std::uint32_t> m_windowMax { 0 };
    std::atomic<std::uint32_t> m_peakHold { 0 };
    std::uint32_t m_runCount = 0;

    friend class CTaskStatistics;
};

// Run-time statistics of one task (the high-priority task also has the period).
class CTaskStatistics {
public:
    explicit CTaskStatistics(std::uint32_t windowRuns, bool withPeriod);

    void Record(std::uint32_t startCount, std::uint32_t endCount);
    void ResetPeaks();
    // The first period after a start is measured from here.
    void SetPreviousStart(std::uint32_t count) { m_previousStart = count; }

    const CTaskSeries& Period() const { return m_period; }
    const CTaskSeries& RunTime() const { return m_runTime; }
    std::uint32_t WindowRuns() const { return m_window; }
    std::uint32_t RunCount() const { return m_runCount; }

private:
    std::uint32_t m_window;
    bool m_withPeriod;
    std::uint32_t m_runCount = 0;
    std::uint32_t m_previousStart = 0;
    CTaskSeries m_period;
    CTaskSeries m_runTime;
};

// The bodies the three threads run, each handed the context: the library
// gives HpTask and its own medium- and low-priority tasks, tests their own.
struct SchedulerTasks {
    void (*hp)(void* context);
    void (*mp)(void* context);
    void (*lp)(void* context);
    void* context = nullptr;
};

enum class SchedulerTask { High, Medium, Low };
// Sees every run with its start and end counts, on the task's own thread:
// for a benchmark that wants more than the windows' figures.
struct SchedulerRunProbe {
    void (*run)(void* context, SchedulerTask task, std::uint32_t startCount, std::uint32_t endCount) = nullptr;
    void* context = nullptr;
};

class CTaskScheduler {
public:
    explicit CTaskScheduler(SchedulerTasks tasks);
    ~CTaskScheduler();

    // Starts the timer source, the 5 ms tick and the three threads, then
    // waits startWaitMs so that the first period has been measured. False,
    // with nothing left running, when a thread or the tick cannot be had.
    bool Start(ITimerSource& timers, std::uint32_t startWaitMs = 100);
    // Ends the tick and the three threads; no task step runs after it
    // returns.
    void Stop();
    bool IsRunning() const { return m_running; }
    // Only while stopped.
    void SetRunProbe(SchedulerRunProbe probe) { m_probe = probe; }
    // Deadlines the high-priority thread missed since the start.
    std::uint64_t LostTicks() const { return m_tick.LostTicks(); }

    void ResetMaxima();
    const CTaskStatistics& Hp() const { return m_hpStats; }
    const CTaskStatistics& Mp() const { return m_mpStats; }
    const CTaskStatistics& Lp() const { return m_lpStats; }

    // For tests on a manual timer source: returns when all three threads
    // are suspended (the high-priority one waiting for a deadline) or gone.
    void WaitIdle();
    // Returns when the high-priority thread waits with no deadline pending.
    void WaitHpIdle() { m_tick.WaitUntilIdle(); }
    std::uint64_t HpRuns() { return m_hp.Runs(); }
    std::uint64_t MpRuns() { return m_mp.Runs(); }
    std::uint64_t LpRuns() { return m_lp.Runs(); }
    bool ThreadsExist() const { return m_hp.Exists() || m_mp.Exists() || m_lp.Exists(); }

private:
    static void HpBody(void* context);
    static void MpBody(void* context);
    static void LpBody(void* context);

    SchedulerTasks m_tasks;
    ITimerSource* m_timers = nullptr;
    std::atomic<bool> m_running { false };
    // Kept across a stop and a new start.
    std::uint32_t m_alternation = 0;
    SchedulerRunProbe m_probe;
    CPeriodicTick m_tick;
    CPeriodicThread m_hp;
    CTaskThread m_mp;
    CTaskThread m_lp;
    CTaskStatistics m_hpStats;
    CTaskStatistics m_mpStats;
    CTaskStatistics m_lpStats;
};

// The high-priority task: the millisecond tick advances by one period.
void HpTask(void* context = nullptr);

// The millisecond tick: +5 per high-priority run actually made.
std::uint32_t GetMsTick();
std::uint32_t GetMsElapsed(std::uint32_t earlierTick);
void AdvanceMsTick(std::uint32_t ms);

void InitPerformanceCounter();
double PerformanceCounterFrequency();
std::uint32_t GetPerformanceCount();
std::uint32_t GetPerformanceElapsed(std::uint32_t earlierCount);
std::uint32_t PerformanceTicksToMicroseconds(std::uint32_t ticks);
