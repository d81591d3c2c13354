// The library's threads as the system shows them, through
// libKorvaldenApi.so: their names, their priorities where the system grants
// real-time ones and where it refuses them, and who wakes at each tick.
#include "korvalden/KorvaldenApi.h"

#include <gtest/gtest.h>

#include "tests/support/LibraryFolderTest.h"

#include <dirent.h>
#include <grp.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>

namespace {

struct ThreadView {
    std::string name;
    int policy = -1;
    int priority = 0;
    long wakeUps = 0; // voluntary context switches
};

std::map<int, ThreadView> Threads()
{
    std::map<int, ThreadView> threads;
    DIR* dir = opendir("/proc/self/task");
    if (dir == nullptr)
        return threads;
    while (dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.')
            continue;
        const int tid = std::stoi(e->d_name);
        const std::string folder = std::string("/proc/self/task/") + e->d_name;
        ThreadView view;
        std::ifstream(folder + "/comm") >> view.name;
        view.policy = sched_getscheduler(tid);
        sched_param param {};
        if (sched_getparam(tid, &param) == 0)
            view.priority = param.sched_priority;
        std::ifstream status(folder + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                view.wakeUps = std::stol(line.substr(line.find(':') + 1));
        threads[tid] = view;
    }
    closedir(dir);
    return threads;
}

// The threads that are not in before, by name.
std::map<std::string, ThreadView> NewThreads(const std::map<int, ThreadView>& before)
{
    std::map<std::string, ThreadView> added;
    for (const auto& [tid, view] : Threads())
        if (before.count(tid) == 0)
            added[view.name] = view;
    return added;
}

std::set<std::string> Names(const std::map<std::string, ThreadView>& threads)
{
    std::set<std::string> names;
    for (const auto& [name, view] : threads)
        names.insert(name);
    return names;
}

// Whether this process may give a thread a real-time priority of 19.
bool RealtimeAllowed()
{
    bool allowed = false;
    std::thread probe([&] {
        sched_param param {};
        param.sched_priority = 19;
        allowed = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
    });
    probe.join();
    return allowed;
}

const std::set<std::string> kLibraryThreads { "korvalden-hp", "korvalden-mp", "korvalden-lp", "korvalden-timer" };

using LibraryThreads = CLibraryFolderTest;

TEST_F(LibraryThreads, CarryTheirRolesNamesAndTheTaskThreadsTheirPriorities)
{
    // The probe's thread also brings up a sanitizer's helper thread, before the count.
    const bool realtimeAllowed = RealtimeAllowed();
    const std::map<int, ThreadView> before = Threads();
    ASSERT_EQ(KorvaldenApiStartup(20090219), 0);
    const std::map<std::string, ThreadView> started = NewThreads(before);
    EXPECT_EQ(Names(started), kLibraryThreads) << "every thread of the library carries its role's name";

    const ThreadView& hp = started.at("korvalden-hp");
    const ThreadView& mp = started.at("korvalden-mp");
    const ThreadView& lp = started.at("korvalden-lp");
    if (realtimeAllowed) {
        EXPECT_EQ(hp.policy, SCHED_FIFO);
        EXPECT_EQ(mp.policy, SCHED_FIFO) << "the medium-priority thread stands above every normal thread";
        EXPECT_LT(mp.priority, hp.priority);
        EXPECT_GT(mp.priority, 0);
    } else {
        EXPECT_EQ(hp.policy, SCHED_OTHER);
        EXPECT_EQ(mp.policy, SCHED_OTHER);
    }
    EXPECT_EQ(lp.policy, SCHED_OTHER) << "the low-priority thread stays normal";
    EXPECT_EQ(started.at("korvalden-timer").policy, SCHED_OTHER);

    KorvaldenApiShutdown();
    EXPECT_TRUE(NewThreads(before).empty()) << "a thread outlived the shut-down";
}

// The high-priority thread waits for each 5 ms deadline itself: while it
// makes 40 runs, no thread but the task threads wakes up.
TEST_F(LibraryThreads, EachTickWakesTheTaskThreadsAndNoOther)
{
    RealtimeAllowed(); // a sanitizer's helper thread is up before the count
    const std::map<int, ThreadView> before = Threads();
    ASSERT_EQ(KorvaldenApiStartup(20090219), 0);
    const std::map<std::string, ThreadView> first = NewThreads(before);
    ASSERT_EQ(first.count("korvalden-hp"), 1u);
    std::map<std::string, ThreadView> now = first;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (now.at("korvalden-hp").wakeUps - first.at("korvalden-hp").wakeUps < 40
        && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        now = NewThreads(before);
    }
    ASSERT_GE(now.at("korvalden-hp").wakeUps - first.at("korvalden-hp").wakeUps, 40);
    for (const auto& [name, view] : now) {
        if (name == "korvalden-hp" || name == "korvalden-mp" || name == "korvalden-lp")
            continue;
        EXPECT_LE(view.wakeUps - first.at(name).wakeUps, 2) << name << " woke up with the tick";
    }
}

constexpr int kSetupFailed = 17;

// In a child that gives up root and has the given RLIMIT_RTPRIO: the result
// bits of what it saw, or -1 when it did not exit normally.
int StartWithRealtimeLimit(rlim_t limit, int& hpPolicy, int& mpPolicy, int& mpPriority)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        const rlimit rt { limit, limit };
        if (setrlimit(RLIMIT_RTPRIO, &rt) != 0
            || (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)))
            _exit(kSetupFailed);
        const std::map<int, ThreadView> before = Threads();
        if (KorvaldenApiStartup(20090219) != 0)
            _exit(1);
        const std::map<std::string, ThreadView> started = NewThreads(before);
        const int seen[3] = { started.count("korvalden-hp") ? started.at("korvalden-hp").policy : -1,
            started.count("korvalden-mp") ? started.at("korvalden-mp").policy : -1,
            started.count("korvalden-mp") ? started.at("korvalden-mp").priority : -1 };
        KorvaldenApiShutdown();
        const bool written = write(pipeEnds[1], seen, sizeof(seen)) == static_cast<ssize_t>(sizeof(seen));
        _exit(written ? 0 : 2);
    }
    close(pipeEnds[1]);
    int seen[3] = { -1, -1, -1 };
    const bool read_ = read(pipeEnds[0], seen, sizeof(seen)) == static_cast<ssize_t>(sizeof(seen));
    close(pipeEnds[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    hpPolicy = seen[0];
    mpPolicy = seen[1];
    mpPriority = seen[2];
    return read_ ? WEXITSTATUS(status) : 100 + WEXITSTATUS(status);
}

// Without the right to a real-time priority the library starts all the same
// and its threads run at normal priority; the medium-priority thread never
// stands above the high-priority one, also when only its own priority would
// be granted.
TEST_F(LibraryThreads, RefusedRealtimePriorityLeavesTheStartAndNormalPriorities)
{
    ASSERT_EQ(::chmod(".", 0777), 0);
    struct Case {
        const char* name;
        rlim_t limit;
        int hpPolicy;
        int mpPolicy;
        int mpPriority;
    };
    const Case cases[] = {
        { "no real-time priority", 0, SCHED_OTHER, SCHED_OTHER, 0 },
        { "only up to the medium priority", 18, SCHED_OTHER, SCHED_OTHER, 0 },
        { "up to the high priority", 19, SCHED_FIFO, SCHED_FIFO, 18 },
    };
    int tested = 0;
    for (const Case& c : cases) {
        int hp = -1, mp = -1, mpPriority = -1;
        const int result = StartWithRealtimeLimit(c.limit, hp, mp, mpPriority);
        // Raising the limit above its hard value takes a right this process may lack.
        if (result == 100 + kSetupFailed && c.limit > 0)
            continue;
        ++tested;
        ASSERT_EQ(result, 0) << c.name;
        EXPECT_EQ(hp, c.hpPolicy) << c.name;
        EXPECT_EQ(mp, c.mpPolicy) << c.name;
        EXPECT_EQ(mpPriority, c.mpPriority) << c.name;
    }
    EXPECT_GT(tested, 0);
}

} // namespace
