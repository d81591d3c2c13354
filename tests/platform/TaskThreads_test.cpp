// The periodic tick on a stepped clock and released deadlines, and the gate
// of the task threads: lost deadlines and resumes, stops during a run, names.
#include "platform/PeriodicTick.h"
#include "platform/Thread.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// One millisecond in the clock's units: a 5 ms period gives deadlines 5 * kMs apart.
constexpr std::uint64_t kMs = 1000000;

// A monotonic clock that moves only by the test and by the sleeps it is asked
// for: a sleep ends at its deadline plus the lateness the test set.
struct SteppedClock {
    // The clock starts at 1000 ms, and sleptUntil records each deadline minus that start so the
    // cases can list deadlines from zero.
    std::uint64_t now = 1000 * kMs;
    std::uint64_t lateness = 0;
    std::vector<std::uint64_t> sleptUntil;

    static std::uint64_t Now(void* c) { return static_cast<SteppedClock*>(c)->now; }
    static void SleepUntil(void* c, std::uint64_t deadline)
    {
        auto* self = static_cast<SteppedClock*>(c);
        self->sleptUntil.push_back(deadline - 1000 * kMs);
        // max keeps a deadline already past from moving the clock back. Lateness is added after
        // that, so a 1 ms lateness ends the sleep to 5 ms at 6 ms.
        self->now = std::max(self->now, deadline) + self->lateness;
    }
    TickClock Clock() { return TickClock { &Now, &SleepUntil, this }; }
};

TEST(PeriodicTickOnClock, SleepsToAbsoluteDeadlinesAndLosesThoseARunOverlaps)
{
    struct Case {
        const char* name;
        std::uint64_t lateness;  // how late each sleep ends
        std::uint64_t secondRun; // how long the run after the first deadline takes
        std::vector<std::uint64_t> deadlines;
        std::uint64_t lost;
    };
    // With a 5 ms period, a 12 ms run after the first deadline ends at 17 ms, past 10 and 15, so
    // two deadlines are lost and the sleep goes to 20. A run ending at exactly 10 ms loses 10.
    // Late wake-ups still sleep to 10 and 15, not to times shifted by the lateness.
    const Case cases[] = {
        { "on time", 0, 0, { 5 * kMs, 10 * kMs, 15 * kMs }, 0 },
        { "late wake-ups do not drift", 1 * kMs, 0, { 5 * kMs, 10 * kMs, 15 * kMs }, 0 },
        { "a 12 ms run loses two deadlines", 0, 12 * kMs, { 5 * kMs, 20 * kMs, 25 * kMs }, 2 },
        { "a run that ends on a deadline loses it", 0, 5 * kMs, { 5 * kMs, 15 * kMs, 20 * kMs }, 1 },
        { "a run just short of it keeps it", 0, 5 * kMs - 1, { 5 * kMs, 10 * kMs, 15 * kMs }, 0 },
    };
    for (const Case& c : cases) {
        SteppedClock clock;
        clock.lateness = c.lateness;
        CPeriodicTick tick;
        tick.BeginOnClock(5, clock.Clock());
        EXPECT_TRUE(tick.Wait()) << c.name;
        // The first Wait has returned; moving the clock here models the length of the run after
        // the first deadline.
        clock.now += c.secondRun;
        EXPECT_TRUE(tick.Wait()) << c.name;
        EXPECT_TRUE(tick.Wait()) << c.name;
        EXPECT_EQ(clock.sleptUntil, c.deadlines) << c.name;
        EXPECT_EQ(tick.LostTicks(), c.lost) << c.name;
    }
}

TEST(PeriodicTickOnClock, EndedTickEndsTheWaitAfterItsSleepAndEveryLaterOne)
{
    SteppedClock clock;
    CPeriodicTick tick;
    tick.BeginOnClock(5, clock.Clock());
    EXPECT_TRUE(tick.Wait());
    tick.End();
    EXPECT_FALSE(tick.Wait());
    tick.BeginOnClock(5, clock.Clock());
    EXPECT_TRUE(tick.Wait()) << "a new begin runs again";
}

TEST(PeriodicTickReleased, ADeadlineWakesAWaitingThreadOnceAndIsLostOtherwise)
{
    CPeriodicTick tick;
    tick.BeginReleased();
    tick.Release(); // nobody waits yet
    EXPECT_EQ(tick.LostTicks(), 1u);

    std::atomic<int> runs { 0 };
    std::mutex m;
    std::condition_variable cv;
    bool hold = false;
    std::thread ticked([&] {
        while (tick.Wait()) {
            ++runs;
            std::unique_lock<std::mutex> l(m);
            cv.wait(l, [&] { return !hold; });
        }
    });
    // WaitUntilIdle returns once the thread waits in Wait, so the next Release finds a waiter.
    // hold is set first so that the run then blocks.
    tick.WaitUntilIdle();
    {
        std::lock_guard<std::mutex> l(m);
        hold = true;
    }
    tick.Release();
    while (runs.load() < 1)
        std::this_thread::yield();
    // Both come while the thread is held in its run, and with the first release the lost count
    // reaches 3.
    tick.Release(); // falls into the run
    tick.Release();
    EXPECT_EQ(tick.LostTicks(), 3u);
    {
        std::lock_guard<std::mutex> l(m);
        hold = false;
    }
    cv.notify_all();
    tick.WaitUntilIdle();
    // Once let go, the thread goes back to waiting without a second run, as the lost deadlines
    // were not kept.
    EXPECT_EQ(runs.load(), 1) << "nothing was queued";
    tick.Release();
    tick.WaitUntilIdle();
    EXPECT_EQ(runs.load(), 2);
    tick.End();
    ticked.join();
}

std::string NameOf(std::thread& thread)
{
    char name[16] = {};
    // Linux thread names hold 15 characters plus the terminating zero, hence 16 bytes.
    pthread_getname_np(thread.native_handle(), name, sizeof(name));
    return name;
}

struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool hold = false;
    bool inside = false;
    std::atomic<int> runs { 0 };
};

// Marks itself inside and wakes the test, then blocks while hold is set, and counts the run only
// once let go.
void GatedBody(void* context)
{
    auto* g = static_cast<Gate*>(context);
    std::unique_lock<std::mutex> l(g->m);
    g->inside = true;
    g->cv.notify_all();
    g->cv.wait(l, [g] { return !g->hold; });
    g->inside = false;
    ++g->runs;
}

// Tests call Hold before Resume so the body stops at the gate, WaitInside to know the run has
// begun, and Let to finish it.
class TaskThreadTest : public ::testing::Test {
protected:
    void Hold()
    {
        std::lock_guard<std::mutex> l(gate.m);
        gate.hold = true;
    }
    void WaitInside()
    {
        std::unique_lock<std::mutex> l(gate.m);
        gate.cv.wait(l, [this] { return gate.inside; });
    }
    void Let()
    {
        {
            std::lock_guard<std::mutex> l(gate.m);
            gate.hold = false;
        }
        gate.cv.notify_all();
    }

    Gate gate;
    CTaskThread thread;
};

TEST_F(TaskThreadTest, StartsSuspendedNamedAndAResumeDuringARunIsLost)
{
    ASSERT_TRUE(thread.Create(&GatedBody, &gate, "korvalden-test"));
    EXPECT_EQ(NameOf(thread.Handle()), "korvalden-test");
    thread.WaitSuspended();
    EXPECT_EQ(thread.Runs(), 0u) << "created suspended";

    Hold();
    thread.Resume();
    WaitInside();
    // These resumes come during the held run and are lost, so only one run follows.
    thread.Resume();
    thread.Resume();
    Let();
    thread.WaitSuspended();
    EXPECT_EQ(thread.Runs(), 1u);
    EXPECT_EQ(gate.runs.load(), 1);
}

TEST_F(TaskThreadTest, StopDuringARunLetsItFinishAndRunsNothingAfterwards)
{
    ASSERT_TRUE(thread.Create(&GatedBody, &gate, "korvalden-test"));
    Hold();
    thread.Resume();
    WaitInside();
    // Stop goes on another thread because the run is held here. Let lets the run finish, and
    // joining the stopper waits for Stop to return.
    std::thread stopper([&] { thread.Stop(); });
    Let();
    stopper.join();
    EXPECT_FALSE(thread.Exists());
    EXPECT_EQ(gate.runs.load(), 1);
    // A resume after Stop starts no run.
    thread.Resume();
    EXPECT_EQ(gate.runs.load(), 1);
}

void CountingBody(void* context)
{
    ++*static_cast<std::atomic<int>*>(context);
}

// A resume racing the thread's way back to sleep is never lost: each of many
// resumes from another thread gets exactly one run.
TEST(TaskThread, EveryResumeOfASuspendedThreadRunsItOnce)
{
    std::atomic<int> runs { 0 };
    CTaskThread thread;
    ASSERT_TRUE(thread.Create(&CountingBody, &runs, "korvalden-test"));
    constexpr int kResumes = 20000;
    // Each Resume comes only after WaitSuspended, so it finds the thread suspended. Over 20000
    // rounds, a resume lost to a race with the thread's way back to sleep would show up as a
    // missing run.
    for (int i = 0; i < kResumes; ++i) {
        thread.WaitSuspended();
        thread.Resume();
    }
    thread.WaitSuspended();
    EXPECT_EQ(runs.load(), kResumes);
    thread.Stop();
}

TEST(PeriodicThread, RunsAtEachReleasedDeadlineAndEndsWithItsTick)
{
    std::atomic<int> runs { 0 };
    CPeriodicTick tick;
    tick.BeginReleased();
    CPeriodicThread thread;
    ASSERT_TRUE(thread.Create(&CountingBody, &runs, tick, "korvalden-hp"));
    EXPECT_EQ(NameOf(thread.Handle()), "korvalden-hp");
    // Waiting for idle before each Release keeps every deadline from being lost, so three releases
    // give three runs.
    for (int i = 0; i < 3; ++i) {
        tick.WaitUntilIdle();
        tick.Release();
    }
    tick.WaitUntilIdle();
    EXPECT_EQ(runs.load(), 3);
    EXPECT_EQ(thread.Runs(), 3u);
    thread.Stop();
    EXPECT_FALSE(thread.Exists());
}

} // namespace
