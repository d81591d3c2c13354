/*
 * Tests CTaskScheduler, which on each 5 ms period from a timer source runs a high-, a medium- and
 * a low-priority task and keeps timing statistics per task. The probe task bodies count runs in
 * the global g_probe. They can also advance a manual performance clock to fake run time and block
 * the medium task to force an overrun. SetUp starts the scheduler on a CManualTimerSource, so time
 * moves only when a test advances it. TearDown stops the scheduler before the clock is detached.
 */
#include "core/Scheduler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/Clock.h"

namespace {

// Task bodies are plain functions, so the fixture's state is global.
struct Probe {
    std::atomic<int> hp { 0 };
    std::atomic<int> mp { 0 };
    std::atomic<int> lp { 0 };
    std::mutex m;
    std::condition_variable cv;
    bool blockMp = false;
    bool mpBlocked = false;
    std::atomic<bool> mpFinished { false };
    std::uint64_t hpRunTicks = 0;
    CManualClock* clock = nullptr;
} g_probe;

// Calls HpTask, then advances the manual clock by hpRunTicks, so the scheduler measures that many
// counter ticks as run time.
void ProbeHp(void*)
{
    HpTask();
    if (g_probe.clock != nullptr)
        g_probe.clock->AdvanceCounter(g_probe.hpRunTicks);
    ++g_probe.hp;
}

// When blockMp is set, the task sets mpBlocked and waits until ReleaseMp clears blockMp.
// mpFinished is set only after the run completes, which the stop test relies on.
void ProbeMp(void*)
{
    std::unique_lock<std::mutex> l(g_probe.m);
    if (g_probe.blockMp) {
        g_probe.mpBlocked = true;
        g_probe.cv.notify_all();
        g_probe.cv.wait(l, [] { return !g_probe.blockMp; });
        g_probe.mpBlocked = false;
    }
    ++g_probe.mp;
    g_probe.mpFinished = true;
}

void ProbeLp(void*)
{
    ++g_probe.lp;
}

class SchedulerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_probe.hp = g_probe.mp = g_probe.lp = 0;
        g_probe.blockMp = false;
        g_probe.mpFinished = false;
        g_probe.hpRunTicks = 0;
        g_probe.clock = nullptr;
        scheduler.Start(timers, 0);
    }
    void TearDown() override
    {
        scheduler.Stop();
        SetPlatformClock(nullptr);
        // The clock was the test's own: the next test's tasks must not reach it.
        g_probe.clock = nullptr;
    }

    // One 5 ms period, waiting until the chain it started has run out.
    void Tick()
    {
        timers.Advance(kSchedulerPeriodMs);
        scheduler.WaitIdle();
    }

    void BlockMp()
    {
        std::lock_guard<std::mutex> l(g_probe.m);
        g_probe.blockMp = true;
    }
    void WaitMpBlocked()
    {
        std::unique_lock<std::mutex> l(g_probe.m);
        g_probe.cv.wait(l, [] { return g_probe.mpBlocked; });
    }
    void ReleaseMp()
    {
        std::lock_guard<std::mutex> l(g_probe.m);
        g_probe.blockMp = false;
        g_probe.cv.notify_all();
    }

    CManualTimerSource timers;
    CTaskScheduler scheduler { SchedulerTasks { &ProbeHp, &ProbeMp, &ProbeLp } };
};

TEST_F(SchedulerTest, TickAdvancesPerRunAndLowRunsEverySecondMediumRun)
{
    // Ten periods give ten high and ten medium runs, five low runs, and 50 ms of tick, 5 ms per
    // run.
    const std::uint32_t before = GetMsTick();
    for (int i = 0; i < 10; ++i)
        Tick();
    EXPECT_EQ(g_probe.hp, 10);
    EXPECT_EQ(g_probe.mp, 10);
    EXPECT_EQ(g_probe.lp, 5);
    EXPECT_EQ(GetMsElapsed(before), 50u);
}

TEST_F(SchedulerTest, OverrunningMediumTaskLosesTicksInsteadOfQueueing)
{
    // The first period starts a medium run that blocks. WaitHpIdle makes sure that period's high
    // run is done before the tick is sampled.
    BlockMp();
    timers.Advance(kSchedulerPeriodMs);
    WaitMpBlocked();
    scheduler.WaitHpIdle();
    const std::uint32_t before = GetMsTick();
    // Two more periods fall into the medium task's run: the high-priority
    // task still runs and keeps the tick, the medium task's resumes are lost.
    for (int i = 0; i < 2; ++i) {
        timers.Advance(kSchedulerPeriodMs);
        scheduler.WaitHpIdle();
    }
    ReleaseMp();
    scheduler.WaitIdle();
    // One high run per period gives three, but there is only one medium run. The tick moved 10 ms
    // for the two later periods.
    EXPECT_EQ(g_probe.hp, 3);
    EXPECT_EQ(g_probe.mp, 1);
    EXPECT_EQ(GetMsElapsed(before), 10u);
    Tick();
    EXPECT_EQ(g_probe.mp, 2) << "one run per tick after the overrun, nothing queued";
    EXPECT_EQ(g_probe.lp, 1);
}

TEST_F(SchedulerTest, StopDuringARunReturnsAfterTheRunAndNothingRunsAfterwards)
{
    BlockMp();
    timers.Advance(kSchedulerPeriodMs);
    WaitMpBlocked();
    std::atomic<bool> finishedWhenStopReturned { false };
    // Stop runs on its own thread because it must wait for the blocked medium run. It records
    // whether that run had finished when Stop returned.
    std::thread stopper([&] {
        scheduler.Stop();
        finishedWhenStopReturned = g_probe.mpFinished.load();
    });
    ReleaseMp();
    stopper.join();
    EXPECT_TRUE(finishedWhenStopReturned);
    EXPECT_FALSE(scheduler.ThreadsExist());
    const int hp = g_probe.hp, mp = g_probe.mp, lp = g_probe.lp;
    // After Stop, 100 ms of timer advance starts no task.
    timers.Advance(100);
    EXPECT_EQ(g_probe.hp, hp);
    EXPECT_EQ(g_probe.mp, mp);
    EXPECT_EQ(g_probe.lp, lp);
}

TEST_F(SchedulerTest, StatisticsWindowsCloseAtTheirLengthAndPeaksReset)
{
    // Each high run advances the clock by 7 ticks, so both run time and the start-to-start period
    // measure 7.
    CManualClock clock;
    SetPlatformClock(&clock);
    g_probe.clock = &clock;
    g_probe.hpRunTicks = 7;

    for (std::uint32_t i = 0; i < kHpWindowRuns; ++i)
        Tick();
    // A window closes on the run after kHpWindowRuns runs, so the average still reads 0 here. The
    // low task's count has reached kLpWindowRuns by now.
    EXPECT_EQ(scheduler.Hp().RunTime().Average(), 0u) << "no window closed after 200 runs";
    EXPECT_EQ(scheduler.Hp().RunTime().Last(), 7u);
    EXPECT_EQ(scheduler.Lp().RunCount(), kLpWindowRuns);
    Tick();
    EXPECT_EQ(scheduler.Hp().RunTime().Average(), 7u);
    EXPECT_EQ(scheduler.Hp().RunTime().WindowMaximum(), 7u);
    EXPECT_EQ(scheduler.Hp().RunTime().PeakHold(), 7u);
    // RunCount restarts at 1 in the new window.
    EXPECT_EQ(scheduler.Hp().RunCount(), 1u);
    // The high-priority period is measured between starts: 7 ticks apart.
    EXPECT_EQ(scheduler.Hp().Period().Last(), 7u);

    // ResetMaxima zeroes the peak holds at once. The next window to close sets them again.
    scheduler.ResetMaxima();
    EXPECT_EQ(scheduler.Hp().RunTime().PeakHold(), 0u);
    EXPECT_EQ(scheduler.Hp().Period().PeakHold(), 0u);
    for (std::uint32_t i = 1; i < kHpWindowRuns; ++i)
        Tick();
    EXPECT_EQ(scheduler.Hp().RunTime().PeakHold(), 0u) << "peak stays 0 until the next window closes";
    Tick();
    EXPECT_EQ(scheduler.Hp().RunTime().PeakHold(), 7u);
}

TEST(SchedulerStart, FirstPeriodIsMeasuredFromTheStart)
{
    CManualClock clock;
    // The counter starts at 123456789 and advances 50000 before the first period. A period of
    // 50000 shows it is measured from Start, not from zero.
    clock.AdvanceCounter(123456789); // a counter far from 0 when the scheduler starts
    SetPlatformClock(&clock);
    CManualTimerSource timers;
    CTaskScheduler scheduler { SchedulerTasks { &ProbeHp, &ProbeMp, &ProbeLp } };
    scheduler.Start(timers, 0);
    clock.AdvanceCounter(50000);
    timers.Advance(kSchedulerPeriodMs);
    scheduler.WaitIdle();
    EXPECT_EQ(scheduler.Hp().Period().Last(), 50000u);
    scheduler.Stop();
    SetPlatformClock(nullptr);
}

TEST(MsTick, ElapsedAcrossTheWrap)
{
    const std::uint32_t now = GetMsTick();
    // Moves the tick to 2^32 - 3. Adding 10 wraps it to 7, and unsigned subtraction still gives 10
    // elapsed.
    AdvanceMsTick(0xFFFFFFFFu - now - 2); // tick is now 2^32 - 3
    const std::uint32_t earlier = GetMsTick();
    AdvanceMsTick(10);
    EXPECT_EQ(GetMsTick(), 7u);
    EXPECT_EQ(GetMsElapsed(earlier), 10u);
}

TEST(PerformanceCounter, FrequencyAndConversion)
{
    InitPerformanceCounter();
    // Ten counter ticks make one microsecond, and conversion truncates: 12345 gives 1234, and
    // 0xFFFFFFFF gives 429496729 without overflow.
    EXPECT_DOUBLE_EQ(PerformanceCounterFrequency(), 10.0);
    EXPECT_EQ(PerformanceTicksToMicroseconds(12345), 1234u);
    EXPECT_EQ(PerformanceTicksToMicroseconds(0xFFFFFFFFu), 429496729u);
}

} // namespace
