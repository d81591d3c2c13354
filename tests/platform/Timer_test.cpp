/*
 * Tests two timer sources that share one arming API: a manual source whose clock moves only on
 * Advance, and a thread-backed source checked against real time. Each callback gets the opaque
 * context pointer it was armed with. The manual tests pass a Tagged that points at a Recorder, so
 * each firing logs the source's NowMs and the tag as a pair, and the order and times can be
 * compared with one vector. Both sources arm only after Start and refuse with id 0 after Stop, and
 * Kill takes the id that arming returned.
 */
#include "platform/Timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

// Record dereferences source, so it must be set before anything fires.
struct Recorder {
    std::vector<std::pair<std::uint64_t, int>> fired;
    CManualTimerSource* source = nullptr;
};

struct Tagged {
    Recorder* recorder;
    int tag;
};

// The uint32 argument is not used; only the context and the source's current time are recorded.
void Record(void* context, std::uint32_t)
{
    auto* t = static_cast<Tagged*>(context);
    t->recorder->fired.emplace_back(t->recorder->source->NowMs(), t->tag);
}

TEST(ManualTimerSource, FiresInDeadlineOrderAndKillStopsEvents)
{
    CManualTimerSource timers;
    Recorder rec;
    rec.source = &timers;
    Tagged periodic { &rec, 1 }, shot { &rec, 2 }, killed { &rec, 3 };

    // This id-0 refusal arms nothing, so no tag-2 entry appears at 10 below.
    EXPECT_EQ(timers.SetOneShot(10, &Record, &shot), 0u) << "arming before Start fails";
    ASSERT_TRUE(timers.Start());
    const std::uint32_t p = timers.SetPeriodic(5, &Record, &periodic);
    ASSERT_NE(p, 0u);
    ASSERT_NE(timers.SetOneShot(12, &Record, &shot), 0u);
    const std::uint32_t k = timers.SetOneShot(7, &Record, &killed);
    timers.Kill(k);
    // Advance(15) fires the 5 ms periodic at 5, 10 and 15 and the one-shot at 12, in deadline
    // order; the killed one-shot at 7 never appears.
    timers.Advance(15);
    const std::vector<std::pair<std::uint64_t, int>> expected { { 5, 1 }, { 10, 1 }, { 12, 2 }, { 15, 1 } };
    EXPECT_EQ(rec.fired, expected);

    timers.Kill(p);
    timers.Kill(p); // a stale id is harmless
    rec.fired.clear();
    // With the periodic killed, nothing stays armed, so 100 ms pass without a firing.
    timers.Advance(100);
    EXPECT_TRUE(rec.fired.empty());
}

TEST(TimerThread, DeliversPeriodicAndOneShotEvents)
{
    CTimerThread timers;
    ASSERT_TRUE(timers.Start());
    struct Count {
        std::mutex m;
        std::condition_variable cv;
        int periodic = 0;
        int shots = 0;
    } count;
    auto onPeriodic = [](void* c, std::uint32_t) {
        auto* n = static_cast<Count*>(c);
        std::lock_guard<std::mutex> l(n->m);
        ++n->periodic;
        n->cv.notify_all();
    };
    auto onShot = [](void* c, std::uint32_t) {
        auto* n = static_cast<Count*>(c);
        std::lock_guard<std::mutex> l(n->m);
        ++n->shots;
        n->cv.notify_all();
    };
    // The 1 ms periodic must reach five firings and the 2 ms one-shot exactly one within the
    // ten-second wait.
    const std::uint32_t id = timers.SetPeriodic(1, onPeriodic, &count);
    ASSERT_NE(timers.SetOneShot(2, onShot, &count), 0u);
    {
        std::unique_lock<std::mutex> l(count.m);
        // The predicate form of wait_for returns false on timeout, so a lost event fails the
        // assertion instead of hanging the test.
        ASSERT_TRUE(
            count.cv.wait_for(l, std::chrono::seconds(10), [&] { return count.periodic >= 5 && count.shots == 1; }));
    }
    timers.Kill(id);
    timers.Stop();
    EXPECT_EQ(timers.SetOneShot(1, onShot, &count), 0u) << "arming after Stop fails";
}

// An event armed before a stop is delivered after the next start, late
// when its deadline passed meanwhile; none is delivered while stopped.
TEST(ManualTimerSource, ArmedEventsOutlastAStop)
{
    CManualTimerSource timers;
    Recorder rec;
    rec.source = &timers;
    Tagged shot { &rec, 1 }, later { &rec, 2 };
    ASSERT_TRUE(timers.Start());
    ASSERT_NE(timers.SetOneShot(50, &Record, &shot), 0u);
    ASSERT_NE(timers.SetOneShot(500, &Record, &later), 0u);
    timers.Advance(10);
    timers.Stop();
    // The source is stopped at 10 ms; time still moves to 110 ms, but the overdue 50 ms shot does
    // not fire.
    timers.Advance(100);
    EXPECT_TRUE(rec.fired.empty());
    ASSERT_TRUE(timers.Start());
    timers.Advance(1);
    timers.Advance(400);
    const std::vector<std::pair<std::uint64_t, int>> expected { { 110, 1 }, { 500, 2 } };
    // The late shot is stamped 110, when the source runs again, not at its 50 ms deadline; at 511
    // the 500 ms shot is on time.
    EXPECT_EQ(rec.fired, expected);
}

TEST(TimerThread, ArmedEventsOutlastAStop)
{
    CTimerThread timers;
    ASSERT_TRUE(timers.Start());
    struct Shot {
        std::mutex m;
        std::condition_variable cv;
        bool fired = false;
    } shot;
    auto onShot = [](void* c, std::uint32_t) {
        auto* s = static_cast<Shot*>(c);
        std::lock_guard<std::mutex> l(s->m);
        s->fired = true;
        s->cv.notify_all();
    };
    // Stop and Start follow at once, so the 200 ms shot is still pending across the restart.
    ASSERT_NE(timers.SetOneShot(200, onShot, &shot), 0u);
    timers.Stop();
    ASSERT_TRUE(timers.Start());
    std::unique_lock<std::mutex> l(shot.m);
    EXPECT_TRUE(shot.cv.wait_for(l, std::chrono::seconds(10), [&] { return shot.fired; }));
}

} // namespace
