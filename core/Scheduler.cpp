#include "core/Scheduler.h"

#include <thread>

#include "core/Log.h"
#include "platform/Clock.h"

namespace {

std::atomic<std::uint32_t> g_msTick { 0 };
std::atomic<double> g_counterFrequency { 10.0 };

} // namespace

void CTaskSeries::Add(std::uint32_t sample, bool windowClosed)
{
    if (windowClosed) {
        m_average = static_cast<std::uint32_t>(m_sum / m_window);
        m_windowMax = m_runningMax;
        if (m_runningMax > m_peakHold)
            m_peakHold = m_runningMax;
        m_sum = sample;
        m_runningMax = sample;
    } else {
        m_sum += sample;
        if (sample > m_runningMax)
            m_runningMax = sample;
    }
    m_last = sample;
}

CTaskStatistics::CTaskStatistics(std::uint32_t windowRuns, bool withPeriod)
    : m_window(windowRuns)
    , m_withPeriod(withPeriod)
    , m_period(windowRuns)
    , m_runTime(windowRuns)
{
}

void CTaskStatistics::Record(std::uint32_t startCount, std::uint32_t endCount)
{
    const bool windowClosed = m_runCount >= m_window;
    if (m_withPeriod) {
        m_period.Add(startCount - m_previousStart, windowClosed);
        m_previousStart = startCount;
    }
    m_runTime.Add(endCount - startCount, windowClosed);
    m_runCount = windowClosed ? 1 : m_runCount + 1;
}

void CTaskStatistics::ResetPeaks()
{
    m_period.ResetPeak();
    m_runTime.ResetPeak();
}

CTaskScheduler::CTaskScheduler(SchedulerTasks tasks)
    : m_tasks(tasks)
    , m_hpStats(kHpWindowRuns, true)
    , m_mpStats(kMpWindowRuns, false)
    , m_lpStats(kLpWindowRuns, false)
{
}

CTaskScheduler::~CTaskScheduler()
{
    Stop();
}

bool CTaskScheduler::Start(ITimerSource& timers, std::uint32_t startWaitMs)
{
    if (m_running)
        return true;
    if (!m_mp.Create(&MpBody, this, "korvalden-mp") || !m_lp.Create(&LpBody, this, "korvalden-lp")) {
        Stop();
        return false;
    }
    // The first period would otherwise run from a count of 0 and stay in the
    // first window's maximum (and so in the peak hold) long after the peak
    // reset of the start-up.
    m_hpStats.SetPreviousStart(GetPerformanceCount());
    // The timer source's own thread serves the call timers; the tick's
    // deadlines the high-priority thread waits for itself.
    m_timers = &timers;
    if (!timers.Start() || !timers.BeginTick(m_tick, kSchedulerPeriodMs)) {
        Stop();
        return false;
    }
    if (!m_hp.Create(&HpBody, this, m_tick, "korvalden-hp")) {
        Stop();
        return false;
    }
    // Released deadlines (a test's) find the thread waiting from the first.
    m_tick.WaitUntilIdle();

    // The host process's and the calling thread's priorities stay as they
    // are: an unprivileged thread could never raise them back. The high- and
    // the medium-priority threads stand above every normal thread where the
    // system lets them; refused, they run at normal priority. The medium one
    // never stands above the high one, so it asks only once that one has
    // its priority.
    const bool hpRealtime = PlatformSetRealtimePriority(m_hp.Handle(), kRealtimePriorityHigh);
    if (!hpRealtime)
        LogLine("==>Error failed to set HpThread Priority");
    if (!hpRealtime || !PlatformSetRealtimePriority(m_mp.Handle(), kRealtimePriorityMedium))
        LogLine("==>Error failed to set MpThread Priority");

    m_running = true;
    if (startWaitMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(startWaitMs));
    return true;
}

void CTaskScheduler::Stop()
{
    if (m_timers != nullptr)
        m_timers->EndTick(m_tick);
    m_timers = nullptr;
    m_hp.Stop();
    m_mp.Stop();
    m_lp.Stop();
    m_running = false;
}

void CTaskScheduler::ResetMaxima()
{
    m_hpStats.ResetPeaks();
    m_mpStats.ResetPeaks();
    m_lpStats.ResetPeaks();
}

void CTaskScheduler::WaitIdle()
{
    if (m_hp.Exists())
        m_tick.WaitUntilIdle();
    m_mp.WaitSuspended();
    m_lp.WaitSuspended();
}

void CTaskScheduler::HpBody(void* context)
{
    auto* self = static_cast<CTaskScheduler*>(context);
    const std::uint32_t start = GetPerformanceCount();
    self->m_tasks.hp(self->m_tasks.context);
    const std::uint32_t end = GetPerformanceCount();
    self->m_hpStats.Record(start, end);
    if (self->m_probe.run != nullptr)
        self->m_probe.run(self->m_probe.context, SchedulerTask::High, start, end);
    self->m_mp.Resume();
}

void CTaskScheduler::MpBody(void* context)
{
    auto* self = static_cast<CTaskScheduler*>(context);
    const std::uint32_t start = GetPerformanceCount();
    self->m_tasks.mp(self->m_tasks.context);
    const std::uint32_t end = GetPerformanceCount();
    self->m_mpStats.Record(start, end);
    if (self->m_probe.run != nullptr)
        self->m_probe.run(self->m_probe.context, SchedulerTask::Medium, start, end);
    if (self->m_alternation != 0) {
        self->m_alternation = 0;
        self->m_lp.Resume();
    } else {
        self->m_alternation = 1;
    }
}

void CTaskScheduler::LpBody(void* context)
{
    auto* self = static_cast<CTaskScheduler*>(context);
    const std::uint32_t start = GetPerformanceCount();
    self->m_tasks.lp(self->m_tasks.context);
    const std::uint32_t end = GetPerformanceCount();
    self->m_lpStats.Record(start, end);
    if (self->m_probe.run != nullptr)
        self->m_probe.run(self->m_probe.context, SchedulerTask::Low, start, end);
}

void HpTask(void*)
{
    AdvanceMsTick(kSchedulerPeriodMs);
}

std::uint32_t GetMsTick()
{
    return g_msTick.load(std::memory_order_relaxed);
}

std::uint32_t GetMsElapsed(std::uint32_t earlierTick)
{
    return GetMsTick() - earlierTick;
}

void AdvanceMsTick(std::uint32_t ms)
{
    g_msTick.fetch_add(ms, std::memory_order_relaxed);
}

void InitPerformanceCounter()
{
    const auto low = static_cast<std::uint32_t>(PlatformPerformanceFrequency());
    g_counterFrequency = static_cast<double>(low) / 1000000.0;
}

double PerformanceCounterFrequency()
{
    return g_counterFrequency;
}

std::uint32_t GetPerformanceCount()
{
    return static_cast<std::uint32_t>(PlatformPerformanceCounter());
}

std::uint32_t GetPerformanceElapsed(std::uint32_t earlierCount)
{
    return GetPerformanceCount() - earlierCount;
}

std::uint32_t PerformanceTicksToMicroseconds(std::uint32_t ticks)
{
    return static_cast<std::uint32_t>(static_cast<double>(ticks) / g_counterFrequency.load());
}
