// The records' lock lends its holder the priority of a real-time thread that
// waits for it, so a busy machine cannot keep a task thread waiting behind a
// normal thread it never lets run.
#include "platform/Lock.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

namespace {

bool ToFifo(int priority)
{
    sched_param param {};
    param.sched_priority = priority;
    return pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
}

// The priority the system runs a thread at now, as /proc shows it: 20 for a
// normal thread of nice 0, -1 - p for one at real-time priority p.
int RunningPriority(pid_t tid)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::istringstream fields(all.substr(all.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= 18 && fields >> field; ++i) { }
    return std::stoi(field);
}

TEST(CriticalSection, ARealtimeThreadWaitingForItLendsTheHolderItsPriority)
{
    bool allowed = false;
    std::thread([&] { allowed = ToFifo(20); }).join();
    if (!allowed)
        GTEST_SKIP() << "no real-time priority here";

    CCriticalSection lock;
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    std::atomic<pid_t> holderTid { 0 };
    std::thread holder([&] {
        lock.Lock();
        holderTid = gettid();
        std::unique_lock<std::mutex> l(m);
        cv.wait(l, [&] { return release; });
        lock.Unlock();
    });
    while (holderTid.load() == 0)
        std::this_thread::yield();
    EXPECT_EQ(RunningPriority(holderTid), 20) << "a normal thread before anyone waits";

    std::atomic<bool> got { false };
    std::thread waiter([&] {
        ToFifo(20);
        lock.Lock();
        got = true;
        lock.Unlock();
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int seen = RunningPriority(holderTid);
    while (seen != -21 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        seen = RunningPriority(holderTid);
    }
    EXPECT_EQ(seen, -21) << "the holder runs at the waiter's priority while it waits";
    {
        std::lock_guard<std::mutex> l(m);
        release = true;
    }
    cv.notify_all();
    waiter.join();
    holder.join();
    EXPECT_TRUE(got.load());
}

TEST(CriticalSection, ReentersOnTheThreadThatHoldsIt)
{
    CCriticalSection lock;
    lock.Lock();
    EXPECT_TRUE(lock.TryLock());
    lock.Unlock();
    std::atomic<bool> other { true };
    std::thread([&] { other = lock.TryLock(); }).join();
    EXPECT_FALSE(other.load()) << "still held once";
    lock.Unlock();
    std::thread([&] {
        other = lock.TryLock();
        if (other)
            lock.Unlock();
    }).join();
    EXPECT_TRUE(other.load());
}

} // namespace
