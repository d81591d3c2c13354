// The library's real-time behaviour as a user feels it, each figure beside a
// bare loop measured in the same run.
//
// BM_Load: the library started against the simulator with 32 duplex speech
// calls, the register download at the link's rate and two terminal clients
// polling pages, with one busy normal-priority process per core beside it.
// Prints the stream-in packets' deviation from 60 ms as the network receives
// them, the medium-priority run time, the high-priority period and lost
// ticks, next to a bare SCHED_FIFO one-hop loop and a bare normal-priority
// loop of 5 ms measured at the same time.
//
// BM_Idle: a started library with no gateway against a bare chain of the
// same threads with empty tasks, interleaved, as a share of one core.
//
// KORVALDEN_BENCH_SECONDS sets the load run (default 10 s) and the idle run
// (as many seconds of each side, in rounds of 2 s); KORVALDEN_BENCH_TRACE
// lists the load run's long periods and runs and when the late packets came.
// The busy processes end with the run, and by themselves at the latest a
// second after it.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "calls/CallRecord.h"
#include "core/Scheduler.h"
#include "korvalden/KorvaldenApi.h"
#include "platform/Clock.h"
#include "platform/Thread.h"
#include "root/Library.h"
#include "tools/gwsim/CallNetwork.h"
#include "tools/gwsim/GatewaySimulator.h"
#include "tools/gwsim/RegisterScript.h"
#include "tools/gwsim/VoiceNetwork.h"

namespace {

// Thirty-two calls to the parties with SSI 2000 to 2031; the same constant sizes the arrivals
// table and bounds the byte the arrival hook uses as a call index, so all three must change
// together.
constexpr int kCalls = 32;
constexpr int kTerminalClients = 2;
constexpr double kPeriodMs = kSchedulerPeriodMs;
// The simulator stands for another machine: it receives above every normal
// program, below the library's threads.
constexpr int kSimulatorPriority = 10;

// An unset variable gives 10 s. Text that atoi cannot read gives 0, which the clamp raises to 1.
// Any value is held to 1..120, so "500" runs 120 s.
int RunSeconds()
{
    const char* env = std::getenv("KORVALDEN_BENCH_SECONDS");
    return env ? std::clamp(std::atoi(env), 1, 120) : 10;
}

// Milliseconds on the monotonic clock, so wall-clock steps during a run never enter the intervals.
double NowMs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// User plus system time of the whole process, every thread included, so a share computed from it
// also counts the benchmark's own sleeping thread.
double CpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// All four figures are in the caller's unit (ms or percent); count is the number of samples they
// came from.
struct Summary {
    double mean = 0, p50 = 0, p99 = 0, worst = 0;
    std::size_t count = 0;
};

// Takes the vector by value so it can sort its own copy. An empty input gives all zeros with count
// 0. The percentiles are nearest-rank from below: with 10 samples p50 is index (10-1)/2 = 4, the
// lower of the two middle values; with 2000 samples p99 is index floor(0.99*1999) = 1979.
Summary Summarise(std::vector<double> v)
{
    Summary s;
    s.count = v.size();
    if (v.empty())
        return s;
    std::sort(v.begin(), v.end());
    double sum = 0;
    for (const double x : v)
        sum += x;
    s.mean = sum / static_cast<double>(v.size());
    s.p50 = v[(v.size() - 1) / 2];
    s.p99 = v[static_cast<std::size_t>(0.99 * static_cast<double>(v.size() - 1))];
    s.worst = v.back();
    return s;
}

// Same lower median as Summarise. An empty vector gives 0, which the idle report relies on for
// threads that only one side had.
double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[(v.size() - 1) / 2];
}

// One busy process per core at normal priority, as a user's other programs:
// each a shell loop that ends by itself after its seconds. Spawned without a
// copy of this process (no fork), so that no page of the library's is shared
// copy-on-write and no fork holds its memory map while the tasks run.
class CBusyProcesses {
public:
    // bash's SECONDS counts from that shell's start, so each child stops by itself once its
    // seconds are up, even if this process dies first. A spawn that fails is skipped, so Count()
    // may be below count.
    CBusyProcesses(int count, int seconds)
    {
        const std::string loop = "while (( SECONDS < " + std::to_string(seconds) + " )); do :; done";
        for (int i = 0; i < count; ++i) {
            char* const argv[]
                = { const_cast<char*>("bash"), const_cast<char*>("-c"), const_cast<char*>(loop.c_str()), nullptr };
            pid_t pid = 0;
            if (posix_spawnp(&pid, "bash", nullptr, nullptr, argv, environ) == 0)
                m_children.push_back(pid);
        }
    }
    // SIGKILL ends the loops at once. waitpid then reaps every child, so none is left as a zombie
    // once the run ends.
    ~CBusyProcesses()
    {
        for (const pid_t pid : m_children)
            kill(pid, SIGKILL);
        for (const pid_t pid : m_children)
            waitpid(pid, nullptr, 0);
    }
    // The number of children that actually started, which the load report prints as busy
    // processes.
    std::size_t Count() const { return m_children.size(); }

private:
    std::vector<pid_t> m_children;
};

// A bare 5 ms loop: one absolute clock_nanosleep a period, at a real-time
// priority or at normal priority; keeps the time between its wake-ups.
class CBareLoop {
public:
    // fifoPriority 0 leaves the thread at normal priority. The loop stops after `periods` samples
    // or at Stop(), whichever comes first, and the reserve keeps push_back from allocating inside
    // the timed loop.
    CBareLoop(int fifoPriority, std::size_t periods)
    {
        m_periods.reserve(periods);
        m_thread = std::thread([this, fifoPriority, periods] {
            if (fifoPriority > 0)
                m_realtime = PlatformSetRealtimePriorityForThisThread(fifoPriority);
            timespec deadline {};
            clock_gettime(CLOCK_MONOTONIC, &deadline);
            double last = NowMs();
            // Each deadline is the previous deadline plus one period, not now plus one period, so
            // a late wake-up does not shift later ones. The first sample also includes the time
            // between thread start and the first deadline.
            while (!m_stop.load(std::memory_order_relaxed) && m_periods.size() < periods) {
                deadline.tv_nsec += static_cast<long>(kPeriodMs * 1e6);
                // A loop rather than one subtraction, so a period of more than a second would
                // still normalise.
                while (deadline.tv_nsec >= 1000000000) {
                    deadline.tv_nsec -= 1000000000;
                    ++deadline.tv_sec;
                }
                clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
                const double now = NowMs();
                m_periods.push_back(now - last);
                last = now;
            }
        });
    }
    // Joining in the destructor keeps the lambda from outliving this object, since it captures
    // this.
    ~CBareLoop() { Stop(); }
    // Periods() and Realtime() are written by the loop thread, so read them only after Stop() has
    // joined it, as BM_Load does.
    void Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    // Each sample is the wall time between two consecutive wake-ups, in ms.
    const std::vector<double>& Periods() const { return m_periods; }
    // False when no real-time priority was asked for or when the platform call refused it; BM_Load
    // then prints the FIFO row as refused.
    bool Realtime() const { return m_realtime; }

private:
    std::vector<double> m_periods;
    std::atomic<bool> m_stop { false };
    bool m_realtime = false;
    std::thread m_thread;
};

// Every run of the library's scheduler, kept while measuring.
struct RunRecorder {
    // Both vectors are sized before measuring begins and never grow, so Run stores into them
    // without allocating on the scheduler's threads.
    std::vector<std::uint32_t> hpStarts;
    std::vector<std::uint32_t> mpRuns;
    std::atomic<std::size_t> hpCount { 0 }, mpCount { 0 };
    std::atomic<bool> measuring { false };

    // Called through the scheduler's run probe with start and end in counter ticks. Samples
    // outside the measuring window and samples past the preallocated size are dropped. The counter
    // is loaded and then stored, not incremented atomically, so it stays exact only while one
    // thread reports each task. The release store publishes the slot before the reader sees the
    // new count.
    static void Run(void* context, SchedulerTask task, std::uint32_t start, std::uint32_t end)
    {
        auto* self = static_cast<RunRecorder*>(context);
        if (!self->measuring.load(std::memory_order_relaxed))
            return;
        if (task == SchedulerTask::High) {
            const std::size_t i = self->hpCount.load(std::memory_order_relaxed);
            if (i < self->hpStarts.size()) {
                self->hpStarts[i] = start;
                self->hpCount.store(i + 1, std::memory_order_release);
            }
        } else if (task == SchedulerTask::Medium) {
            const std::size_t i = self->mpCount.load(std::memory_order_relaxed);
            if (i < self->mpRuns.size()) {
                // Unsigned 32-bit subtraction, so a run that spans the counter's wrap still yields
                // its true length.
                self->mpRuns[i] = end - start;
                self->mpCount.store(i + 1, std::memory_order_release);
            }
        }
    }
};

// One thread's counters from /proc/self/task/<tid>/stat.
struct ThreadCounters {
    char state = '?';
    unsigned long minorFaults = 0, majorFaults = 0;
    int processor = -1;
};

// pread at offset 0 lets the same descriptor be re-read for fresh values. A descriptor that failed
// to open makes the read fail, so this returns false and leaves out unchanged. Parsing starts
// after the last ')' because the name between the parentheses can itself hold spaces or ')'.
bool ReadThreadCounters(int fd, ThreadCounters& out)
{
    char text[1024];
    const ssize_t n = pread(fd, text, sizeof(text) - 1, 0);
    if (n <= 0)
        return false;
    text[n] = '\0';
    const char* p = std::strrchr(text, ')');
    if (p == nullptr)
        return false;
    // After the name: state ppid pgrp session tty tpgid flags minflt cminflt majflt ...
    unsigned long fields[40] = {};
    char state = '?';
    int consumed = 0;
    if (std::sscanf(p + 2, "%c%n", &state, &consumed) != 1)
        return false;
    p += 2 + consumed;
    // fields[i] is the stat field numbered i+4, counting the state as 3: minflt (10) lands in
    // index 6, majflt (12) in 8, processor (39) in 35. Parsing stops early at the first text that
    // is not a number.
    for (int i = 0; i < 36 && *p != '\0'; ++i) {
        char* end = nullptr;
        fields[i] = std::strtoul(p, &end, 10);
        if (end == p)
            break;
        p = end;
    }
    out.state = state;
    out.minorFaults = fields[6];
    out.majorFaults = fields[8];
    out.processor = static_cast<int>(fields[35]);
    return true;
}

// Compares against the thread's comm, so the name must match exactly as the kernel stores it.
// Returns the first matching tid, or -1 when there is none.
int FindThread(const char* name)
{
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string comm;
        std::ifstream(entry.path() / "comm") >> comm;
        if (comm == name)
            return std::atoi(entry.path().filename().c_str());
    }
    return -1;
}

// The ticks of 1/100 s that a processor has counted, from /proc/stat: a
// processor that runs, busy or idle, counts one each 10 ms.
unsigned long ProcessorTicks(int processor)
{
    std::ifstream in("/proc/stat");
    // The trailing space keeps "cpu1" from matching the "cpu10" line. The sum runs over every
    // column of the line, idle included; a processor with no line gives 0.
    const std::string name = "cpu" + std::to_string(processor) + " ";
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(name, 0) != 0)
            continue;
        unsigned long sum = 0;
        const char* p = line.c_str() + name.size();
        for (char* end = nullptr;; p = end) {
            const unsigned long value = std::strtoul(p, &end, 10);
            if (end == p)
                break;
            sum += value;
        }
        return sum;
    }
    return 0;
}

// Cuts each line up to its first space. A line without a space keeps all of it, since npos + 1
// wraps to 0. A file that cannot be read gives an empty string.
std::string KernelStack(const std::filesystem::path& task, int lines)
{
    std::ifstream in(task / "stack");
    std::string stack;
    for (std::string line; lines-- > 0 && std::getline(in, line);)
        stack += " " + line.substr(line.find(' ') + 1);
    return stack;
}

// For the trace: a thread above every other one that looks at the
// high-priority thread each millisecond. Once that thread has not run for two
// periods it notes the thread's state, processor, page faults and kernel
// stack, what the process's other threads and every task runnable on that
// processor were doing, and at the end of the stall how many ticks that
// processor counted meanwhile (none: the processor itself did not run).
class CStallWatcher {
public:
    // Watches the counter RunRecorder advances for each high-priority run. If the "korvalden-hp"
    // thread is not found no watcher thread starts, and the destructor prints nothing.
    explicit CStallWatcher(const std::atomic<std::size_t>& hpRuns)
        : m_hpRuns(hpRuns)
    {
        m_hpTid = FindThread("korvalden-hp");
        if (m_hpTid < 0)
            return;
        m_thread = std::thread([this] { Loop(); });
    }
    // The log is kept in memory and printed only after the watcher thread is joined, so printing
    // never delays sampling and the vector is never touched by two threads at once.
    ~CStallWatcher()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        for (const std::string& line : m_log)
            std::fputs(line.c_str(), stdout);
    }

private:
    void Loop()
    {
        PlatformSetRealtimePriorityForThisThread(50);
        const std::filesystem::path hp = "/proc/self/task/" + std::to_string(m_hpTid);
        const int statFd = open((hp / "stat").c_str(), O_RDONLY | O_CLOEXEC);
        timespec deadline {};
        clock_gettime(CLOCK_MONOTONIC, &deadline);
        // lastRuns and lastRunAt are the count and time at which the high-priority thread was last
        // seen to advance; each stall is measured from them.
        std::size_t lastRuns = m_hpRuns.load();
        double lastRunAt = NowMs();
        bool stalled = false;
        int processor = -1;
        unsigned long ticksAtStart = 0;
        std::string states;
        ThreadCounters before;
        ReadThreadCounters(statFd, before);
        while (!m_stop.load()) {
            deadline.tv_nsec += 1000000;
            if (deadline.tv_nsec >= 1000000000) {
                deadline.tv_nsec -= 1000000000;
                ++deadline.tv_sec;
            }
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
            const double now = NowMs();
            const std::size_t runs = m_hpRuns.load();
            // A new run ends any stall. The counters are read again here, so the fault deltas in
            // the next stall note cover only the time since this run.
            if (runs != lastRuns) {
                if (stalled)
                    Note("  over after %.1f ms; states seen %s; processor %d counted %lu ticks of 10 ms meanwhile\n",
                        now - lastRunAt, states.c_str(), processor, ProcessorTicks(processor) - ticksAtStart);
                stalled = false;
                lastRuns = runs;
                lastRunAt = now;
                ReadThreadCounters(statFd, before);
                continue;
            }
            // Nothing is noted until 2 * kPeriodMs have passed with no new run; with a 5 ms period
            // that is 10 ms.
            if (now - lastRunAt < 2 * kPeriodMs)
                continue;
            ThreadCounters c;
            ReadThreadCounters(statFd, c);
            // Only changes of state are added, so a thread seen R, R, S, S, R gives "RSR".
            if (states.empty() || states.back() != c.state)
                states += c.state;
            if (stalled)
                continue;
            // The full snapshot is taken once per stall. Later samples only add to the states
            // string until the next run ends the stall.
            stalled = true;
            states = std::string(1, c.state);
            processor = c.processor;
            ticksAtStart = ProcessorTicks(processor);
            Note("stall of the high-priority thread at %.1f s after run %zu: state %c on processor %d, page faults "
                 "+%lu minor +%lu major, kernel stack:%s\n",
                (now - m_startMs) / 1000, runs, c.state, c.processor, c.minorFaults - before.minorFaults,
                c.majorFaults - before.majorFaults, KernelStack(hp, 8).c_str());
            for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
                std::string comm;
                std::ifstream(entry.path() / "comm") >> comm;
                const int fd = open((entry.path() / "stat").c_str(), O_RDONLY | O_CLOEXEC);
                ThreadCounters t;
                ReadThreadCounters(fd, t);
                close(fd);
                Note("    thread %-16s state %c cpu %d:%s\n", comm.c_str(), t.state, t.processor,
                    KernelStack(entry.path(), 1).c_str());
            }
            // Scans every process's threads for those in state R on the stalled thread's
            // processor. Processes that vanish or cannot be read are skipped through the error
            // code and the failed open.
            for (const auto& process : std::filesystem::directory_iterator("/proc")) {
                const std::string pid = process.path().filename();
                if (pid.empty() || pid[0] < '0' || pid[0] > '9')
                    continue;
                std::error_code error;
                for (const auto& task : std::filesystem::directory_iterator(process.path() / "task", error)) {
                    const int fd = open((task.path() / "stat").c_str(), O_RDONLY | O_CLOEXEC);
                    if (fd < 0)
                        continue;
                    ThreadCounters t;
                    const bool ok = ReadThreadCounters(fd, t);
                    close(fd);
                    if (!ok || t.state != 'R' || t.processor != c.processor)
                        continue;
                    std::string comm;
                    std::ifstream(task.path() / "comm") >> comm;
                    Note("    runnable there: %s:%s\n", comm.c_str(), KernelStack(task.path(), 2).c_str());
                }
            }
        }
        close(statFd);
    }
    // Formats into a fixed 2048-byte buffer, so longer lines are cut short.
    template <typename... Args> void Note(const char* format, Args... args)
    {
        char line[2048];
        std::snprintf(line, sizeof(line), format, args...);
        m_log.emplace_back(line);
    }

    const std::atomic<std::size_t>& m_hpRuns;
    int m_hpTid = -1;
    // Set when the watcher is built, so stall times are printed as seconds since the measuring
    // window began.
    double m_startMs = NowMs();
    std::atomic<bool> m_stop { false };
    std::vector<std::string> m_log;
    std::thread m_thread;
};

class CFolder {
public:
    // Creates a fresh temporary folder and makes it the working directory, so relative paths used
    // during the run resolve inside it. If mkdtemp fails the working directory stays as it was and
    // the destructor does nothing.
    CFolder()
    {
        char folder[] = "/tmp/korvalden-realtime-XXXXXX";
        if (mkdtemp(folder) != nullptr) {
            m_path = folder;
            m_previous = std::filesystem::current_path();
            std::filesystem::current_path(m_path);
        }
    }
    // The previous directory is restored before the folder is removed, and removal errors are
    // ignored. BM_Load and BM_Idle declare the folder first, so it is destroyed last, after
    // everything that may still use it.
    ~CFolder()
    {
        if (m_path.empty())
            return;
        std::filesystem::current_path(m_previous);
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }

private:
    std::string m_path;
    std::filesystem::path m_previous;
};

// Binding to port 0 makes the kernel choose a port, which getsockname reads back. The socket is
// then closed, so the port is only known to be free, not held.
std::uint16_t FreeTcpPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local {};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof(local));
    socklen_t length = sizeof(local);
    getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
    close(fd);
    return ntohs(local.sin_port);
}

// A terminal client that polls pages until stopped.
class CTerminalClient {
public:
    // Connects once to the OM port. If the connection fails the thread ends at once and Replies()
    // stays 0.
    explicit CTerminalClient(std::uint16_t port)
    {
        m_thread = std::thread([this, port] {
            const int fd = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in peer {};
            peer.sin_family = AF_INET;
            peer.sin_port = htons(port);
            peer.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (connect(fd, reinterpret_cast<sockaddr*>(&peer), sizeof(peer)) != 0) {
                close(fd);
                return;
            }
            const char* pages[] = { "00\r", "66\r", "01\r", "20\r" };
            char buffer[8192];
            // Sends the four page requests in turn. After each one, replies are drained until 50
            // ms pass without data, and the stop flag is checked only between pages. MSG_NOSIGNAL
            // keeps a closed peer from raising SIGPIPE.
            for (std::size_t i = 0; !m_stop.load(); ++i) {
                const char* line = pages[i % std::size(pages)];
                send(fd, line, std::strlen(line), MSG_NOSIGNAL);
                pollfd p { fd, POLLIN, 0 };
                while (poll(&p, 1, 50) > 0 && recv(fd, buffer, sizeof(buffer), MSG_DONTWAIT) > 0)
                    m_bytes += 1;
            }
            close(fd);
        });
    }
    ~CTerminalClient()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    // Counts recv calls that returned data, not bytes.
    std::size_t Replies() const { return m_bytes.load(); }

private:
    std::atomic<bool> m_stop { false };
    std::atomic<std::size_t> m_bytes { 0 };
    std::thread m_thread;
};

// Reads the file as 480 little-endian 16-bit samples per 960-byte block; the bytes 0x34 0x12 give
// 0x1234. A missing or short file still yields one block, so the modulo in the application thread
// never divides by zero.
std::vector<SpeechBlock> SpeechBlocks()
{
    std::ifstream in(std::string(KORVALDEN_TEST_DATA_DIR) + "/acelp/speech_a.pcm", std::ios::binary);
    const std::vector<char> bytes { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    std::vector<SpeechBlock> blocks(std::max<std::size_t>(1, bytes.size() / 960));
    for (std::size_t b = 0; b < bytes.size() / 960; ++b)
        for (std::size_t i = 0; i < 480; ++i)
            blocks[b].samples[i] = static_cast<std::int16_t>(
                static_cast<std::uint8_t>(bytes[960 * b + 2 * i]) | (bytes[960 * b + 2 * i + 1] << 8));
    return blocks;
}

// Gateway slot 0 points at the simulator's port on the loopback address. The user identity
// 1001/1/262 must match network->terminal in BM_Load, and omPort is where the terminal clients
// connect.
void ConfigureGateway(std::uint16_t port, std::uint16_t omPort)
{
    ConfigGatewayParameters gateway {};
    gateway.ipv4 = 0x7F000001;
    gateway.port = port;
    gateway.description.capacity = 24;
    ConfigSetGatewayParameters(0, gateway);
    ConfigUserParameters user {};
    user.identity.kind = TETRA_ADDRESS_TSI;
    user.identity.u.tsi.ssi = 1001;
    user.identity.u.tsi.mnc = 1;
    user.identity.u.tsi.mcc = 262;
    user.pin = 0xFFFFFFFF;
    ConfigSetUserParameters(user);
    g_library.config.SetOmPort(omPort);
    g_library.config.SetOmPin(0);
}

void PrintRow(const char* what, const Summary& s, const char* unit)
{
    std::printf("  %-44s p50 %7.3f  p99 %7.3f  worst %7.3f  mean %7.3f %s (n=%zu)\n", what, s.p50, s.p99, s.worst,
        s.mean, unit, s.count);
}

// Order matters throughout: the probe is set before start-up, the calls come up before the
// register pump starts, and the bare loops measure within the same window as the library. Teardown
// runs in reverse, and the simulator stops before its arrival lists are read.
void BM_Load(benchmark::State& state)
{
    const int seconds = RunSeconds();
    for (auto _ : state) {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        CFolder folder;
        gwsim::CSimulatorThread sim;
        if (sim.Start() != 0) {
            state.SkipWithError("no simulator");
            return;
        }
        // The network's side: calls answered, speech echoed, the register
        // paced by the gateway, the arrival of every speech packet stamped.
        std::unique_ptr<gwsim::CCallNetwork> network;
        std::unique_ptr<gwsim::CVoiceNetwork> voice;
        gwsim::CRegisterFeeder feeder(gwsim::GeneratedRegister({ 1000, 2000, 10000 }));
        std::vector<std::vector<double>> arrivals(kCalls);
        std::atomic<bool> stamping { false };
        std::atomic<bool> pumping { false };
        bool prioritySet = false;
        // Runs on the simulator's side and returns its port. The hooks capture locals of this
        // iteration by reference, so the simulator must be stopped before they go out of scope, as
        // sim.Stop() below ensures.
        const std::uint16_t simPort = sim.With([&](gwsim::CGatewaySimulator& s) {
            network = std::make_unique<gwsim::CCallNetwork>(s);
            network->terminal = gwsim::Tsi { 1001, 1, 262 };
            voice = std::make_unique<gwsim::CVoiceNetwork>(s, *network);
            voice->echo = true;
            feeder.Attach(s);
            // The system's arrival time, not the moment the simulator read it.
            s.OnDatagramArrival([&](const std::vector<std::uint8_t>& d, std::uint64_t arrivalNs) {
                // Byte 4 of the datagram serves as the call index, and anything not below kCalls
                // is ignored. Each call's list is written only by the simulator's thread and read
                // after sim.Stop().
                if (stamping.load(std::memory_order_relaxed) && d.size() > 4 && d[4] < kCalls && arrivalNs != 0)
                    arrivals[d[4]].push_back(static_cast<double>(arrivalNs) / 1e6);
            });
            s.OnPoll([&] {
                if (!prioritySet)
                    prioritySet = PlatformSetRealtimePriorityForThisThread(kSimulatorPriority) || true;
                // The register at the link's rate, a few frames ahead of it,
                // once the calls are up (their signalling would queue behind it).
                if (pumping.load(std::memory_order_relaxed) && s.UnansweredRegisterData() < 4)
                    feeder.Pump(s, 4 - s.UnansweredRegisterData());
            });
            return s.Port();
        });
        const std::uint16_t omPort = FreeTcpPort();
        ConfigureGateway(simPort, omPort);

        RunRecorder recorder;
        // One slot per period plus a margin of 400. With 10 s and a 5 ms period that is 2400
        // slots; runs beyond them are dropped.
        const std::size_t runs = static_cast<std::size_t>(seconds) * 1000 / kSchedulerPeriodMs + 400;
        recorder.hpStarts.assign(runs, 0);
        recorder.mpRuns.assign(runs, 0);
        // The probe is installed before start-up so it is in place from the first run. Only the
        // measuring flag decides what is kept.
        g_library.scheduler.SetRunProbe(SchedulerRunProbe { &RunRecorder::Run, &recorder });
        if (KorvaldenApiStartup(20090219) != 0) {
            state.SkipWithError("start-up failed");
            return;
        }
        const bool registered = sim.WaitFor([](gwsim::CGatewaySimulator& s) { return s.CountOfType(77) > 0; }, 20000);
        std::vector<std::int32_t> handles;
        std::string failure = registered ? "" : "no registration";
        // Calls are set up one at a time. Each gets up to 5 s to reach DuplexGranted, and its
        // streams are then requested whatever its state. Handles are 1-based indexes into
        // calls.api. The first failure stops the loop and is reported with the frames the
        // simulator has received.
        for (int c = 0; registered && c < kCalls; ++c) {
            TetraAddress party {};
            party.kind = TETRA_ADDRESS_TSI;
            party.u.tsi.ssi = 2000 + static_cast<std::uint32_t>(c);
            party.u.tsi.mnc = 1;
            party.u.tsi.mcc = 262;
            const std::int32_t h = CallSetup2(&party, 0, 0, 0);
            if (h <= 0) {
                failure = "set-up refused: " + std::to_string(h);
                break;
            }
            const double until = NowMs() + 5000;
            while (NowMs() < until && g_library.calls.api[h - 1].State() != CallState::DuplexGranted)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            const std::int32_t out = AudioSetStreamOut(h, 1), in = AudioSetStreamIn(h, 1);
            if (out != 0 || in != 0) {
                failure = "streams refused: " + std::to_string(out) + " " + std::to_string(in) + " in state "
                    + std::to_string(static_cast<int>(g_library.calls.api[h - 1].State())) + ", frames "
                    + std::to_string(sim.With([](gwsim::CGatewaySimulator& s) { return s.Received().size(); }))
                    + ", frame types " + sim.With([](gwsim::CGatewaySimulator& s) {
                          std::string t;
                          for (const auto& f : s.Received())
                              t += std::to_string(f.type) + " ";
                          return t;
                      });
                break;
            }
            handles.push_back(h);
        }
        // Fewer than kCalls handles means a failure. The library is shut down before skipping so
        // the next benchmark starts clean.
        if (handles.size() != static_cast<std::size_t>(kCalls)) {
            KorvaldenApiShutdown();
            state.SkipWithError(("the 32 calls did not come up: " + failure).c_str());
            return;
        }

        // The application: keeps each stream-in a few blocks ahead and
        // empties the stream-outs, at normal priority.
        std::atomic<bool> appStop { false };
        std::thread application([&] {
            const std::vector<SpeechBlock> blocks = SpeechBlocks();
            std::size_t next = 0;
            while (!appStop.load()) {
                for (const std::int32_t h : handles) {
                    std::uint32_t level = 0;
                    AudioStreamInGetBufferLevel(h, &level);
                    // Tops each stream-in back up to 40 blocks and cycles through the speech file.
                    // The stream-outs are emptied on every pass, every 20 ms.
                    for (; level < 40; ++level)
                        AudioStreamInSendSpeech(h, blocks[next++ % blocks.size()]);
                    SpeechBlock b;
                    while (AudioStreamOutReceiveSpeech(h, &b) == 1) { }
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        pumping = true;
        std::vector<std::unique_ptr<CTerminalClient>> clients;
        for (int i = 0; i < kTerminalClients; ++i)
            clients.push_back(std::make_unique<CTerminalClient>(omPort));
        std::this_thread::sleep_for(std::chrono::milliseconds(500)); // the streams reach their pace

        const auto acks = [&] { return sim.With([](gwsim::CGatewaySimulator& s) { return s.CountOfType(79); }); };
        // The bare loops get one sample per scheduler period of the run. acks counts frames of
        // type 79, and the register rate below is their growth per second.
        const std::size_t periods = static_cast<std::size_t>(seconds) * 1000 / kSchedulerPeriodMs;
        const std::uint64_t lostBefore = g_library.scheduler.LostTicks();
        const std::size_t acksBefore = acks();
        std::vector<double> mpMs, hpPeriods;
        std::vector<double> fifoPeriods, normalPeriods;
        bool fifoRealtime = false;
        std::size_t busy = 0;
        // The high-priority thread's page faults over the run: each one may
        // wait for the process's memory map.
        const int hpStat = open(
            ("/proc/self/task/" + std::to_string(FindThread("korvalden-hp")) + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
        ThreadCounters hpBefore, hpAfter;
        ReadThreadCounters(hpStat, hpBefore);
        {
            const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
            // seconds + 1, so each child ends by itself at most a second after the window even if
            // the kill is never sent.
            CBusyProcesses load(static_cast<int>(cores), seconds + 1);
            busy = load.Count();
            stamping = true;
            recorder.measuring = true;
            std::unique_ptr<CStallWatcher> watcher;
            if (std::getenv("KORVALDEN_BENCH_TRACE") != nullptr)
                watcher = std::make_unique<CStallWatcher>(recorder.hpCount);
            CBareLoop fifo(kRealtimePriorityHigh, periods);
            CBareLoop normal(0, periods);
            std::this_thread::sleep_for(std::chrono::seconds(seconds));
            recorder.measuring = false;
            stamping = false;
            // Resetting the watcher joins it and prints its stall log ahead of the summary.
            watcher.reset();
            fifo.Stop();
            normal.Stop();
            fifoRealtime = fifo.Realtime();
            fifoPeriods = fifo.Periods();
            normalPeriods = normal.Periods();
        }
        ReadThreadCounters(hpStat, hpAfter);
        close(hpStat);
        const double lost = static_cast<double>(g_library.scheduler.LostTicks() - lostBefore);
        const double registerRate = static_cast<double>(acks() - acksBefore) / seconds;
        const double ticksPerMs = PerformanceCounterFrequency() * 1000.0;
        for (std::size_t i = 0; i < recorder.mpCount.load(); ++i)
            mpMs.push_back(recorder.mpRuns[i] / ticksPerMs);
        // Periods come from start-to-start gaps, so n runs give n-1 periods. The 32-bit
        // subtraction survives a wrap of the counter between two starts.
        for (std::size_t i = 1; i < recorder.hpCount.load(); ++i)
            hpPeriods.push_back(
                static_cast<std::uint32_t>(recorder.hpStarts[i] - recorder.hpStarts[i - 1]) / ticksPerMs);

        // Traffic stops before the library: clients first, then the application, then the register
        // pump. The library then waits up to 5 s for the register data in flight to be
        // acknowledged.
        clients.clear();
        appStop = true;
        application.join();
        // The register data in flight is acknowledged before the link goes.
        pumping = false;
        sim.WaitFor([](gwsim::CGatewaySimulator& s) { return s.UnansweredRegisterData() == 0; }, 5000);
        KorvaldenApiShutdown();
        // Clears the probe before the recorder, a local of this iteration, goes out of scope.
        g_library.scheduler.SetRunProbe(SchedulerRunProbe {});
        std::size_t violations = 0;
        std::string firstViolation;
        std::vector<double> deviation;
        sim.With([&](gwsim::CGatewaySimulator& s) {
            violations = s.Violations().size();
            if (!s.Violations().empty())
                firstViolation = s.Violations().front();
            return 0;
        });
        sim.Stop();
        // The absolute gap from 60 ms between consecutive arrivals of each call: arrivals at
        // 1000.0 and 1061.5 ms give 1.5.
        for (const auto& a : arrivals)
            for (std::size_t i = 1; i < a.size(); ++i)
                deviation.push_back(std::abs(a[i] - a[i - 1] - 60.0));

        if (std::getenv("KORVALDEN_BENCH_TRACE") != nullptr) {
            const auto hpWorst = std::max_element(hpPeriods.begin(), hpPeriods.end());
            const auto mpWorst = std::max_element(mpMs.begin(), mpMs.end());
            if (hpWorst != hpPeriods.end() && mpWorst != mpMs.end())
                std::printf("worst high-priority period at run %zu, worst medium-priority run at run %zu\n",
                    static_cast<std::size_t>(hpWorst - hpPeriods.begin()),
                    static_cast<std::size_t>(mpWorst - mpMs.begin()));
            for (std::size_t i = 0; i < hpPeriods.size(); ++i)
                if (hpPeriods[i] > 10)
                    std::printf("  hp period %zu: %.1f ms\n", i, hpPeriods[i]);
            for (std::size_t i = 0; i < mpMs.size(); ++i)
                if (mpMs[i] > 10)
                    std::printf("  mp run %zu: %.1f ms\n", i, mpMs[i]);
            // Late packets are bucketed by 100 ms since that call's first arrival. A packet 3.75 s
            // in falls in bucket 37 and is printed as near 3.7 s.
            std::map<long, int> late;
            for (const auto& a : arrivals)
                for (std::size_t i = 1; i < a.size(); ++i)
                    if (std::abs(a[i] - a[i - 1] - 60.0) > 10)
                        ++late[static_cast<long>((a[i] - a.front()) / 100)];
            for (const auto& [at, n] : late)
                std::printf("  %d packets off by more than 10 ms near %.1f s\n", n, at / 10.0);
        }
        const Summary packets = Summarise(deviation), mp = Summarise(mpMs), hp = Summarise(hpPeriods),
                      fifo = Summarise(fifoPeriods), normal = Summarise(normalPeriods);
        std::printf("\nLoad: %d s, %zu busy processes, %d duplex calls, %d terminal clients, register %.0f "
                    "records/s, %zu simulator violations\n",
            seconds, busy, kCalls, kTerminalClients, registerRate, violations);
        if (!firstViolation.empty())
            std::printf("  first violation: %s\n", firstViolation.c_str());
        PrintRow("stream-in packet interval, |x - 60 ms|", packets, "ms");
        PrintRow("medium-priority run time", mp, "ms");
        PrintRow("high-priority period", hp, "ms");
        PrintRow(
            fifoRealtime ? "bare SCHED_FIFO one-hop loop, period" : "bare loop (FIFO refused), period", fifo, "ms");
        PrintRow("bare normal-priority loop, period", normal, "ms");
        std::printf("  high-priority thread's page faults in the run: %lu minor, %lu major\n",
            hpAfter.minorFaults - hpBefore.minorFaults, hpAfter.majorFaults - hpBefore.majorFaults);
        // The ratios read 0 when the bare loop recorded nothing, rather than dividing by zero.
        std::printf("  lost ticks %.0f; high-priority period against the bare one-hop loop: p99 %.2fx, worst %.2fx\n",
            lost, fifo.p99 > 0 ? hp.p99 / fifo.p99 : 0.0, fifo.worst > 0 ? hp.worst / fifo.worst : 0.0);

        state.counters["packet_dev_p50_ms"] = packets.p50;
        state.counters["packet_dev_p99_ms"] = packets.p99;
        state.counters["packet_dev_max_ms"] = packets.worst;
        state.counters["mp_mean_ms"] = mp.mean;
        state.counters["mp_p99_ms"] = mp.p99;
        state.counters["mp_max_ms"] = mp.worst;
        state.counters["hp_period_p99_ms"] = hp.p99;
        state.counters["hp_period_max_ms"] = hp.worst;
        state.counters["fifo_period_p99_ms"] = fifo.p99;
        state.counters["fifo_period_max_ms"] = fifo.worst;
        state.counters["normal_period_p99_ms"] = normal.p99;
        state.counters["normal_period_max_ms"] = normal.worst;
        state.counters["lost_ticks"] = lost;
        state.counters["register_per_s"] = registerRate;
        state.counters["hp_minor_faults"] = static_cast<double>(hpAfter.minorFaults - hpBefore.minorFaults);
    }
}

// An empty task, so the bare chain measures only the threads and their wake-ups.
void NoTask(void*) { }

// Processor time of this process's threads by name, in ns.
std::map<std::string, double> ThreadCpuNs()
{
    // Threads are keyed by comm, so several threads with one name are summed. The first field of
    // schedstat is the thread's time on a processor in ns.
    std::map<std::string, double> cpu;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string name;
        std::ifstream(entry.path() / "comm") >> name;
        double ns = 0;
        std::ifstream(entry.path() / "schedstat") >> ns;
        cpu[name] += ns;
    }
    return cpu;
}

// The share of one core each thread took over wallMs, by name, added to shares.
void AddShares(const std::map<std::string, double>& before, const std::map<std::string, double>& after, double wallMs,
    std::map<std::string, std::vector<double>>& shares)
{
    // A thread absent before counts from zero, and one that has ended by the second reading is
    // left out. 40 ms of processor time over 2000 ms of wall time gives a share of 2 %.
    for (const auto& [name, ns] : after) {
        const auto it = before.find(name);
        shares[name].push_back(100.0 * (ns - (it == before.end() ? 0.0 : it->second)) / (wallMs * 1e6));
    }
}

void BM_Idle(benchmark::State& state)
{
    // Half the configured seconds, at least one round: the default 10 s gives 5 rounds, 1 s gives
    // 1.
    const int rounds = std::max(1, RunSeconds() / 2);
    constexpr int kRoundSeconds = 2;
    for (auto _ : state) {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        CFolder folder;
        g_library.config.SetOmPort(FreeTcpPort());
        std::vector<double> library, bare;
        std::map<std::string, std::vector<double>> libraryThreads, bareThreads;
        // Library and bare chain alternate within each round, so drift in the machine's load over
        // the run affects both sides alike. Medians over the rounds are reported.
        for (int r = 0; r < rounds; ++r) {
            // The library: started, no gateway, no call, no client.
            if (KorvaldenApiStartup(20090219) != 0) {
                state.SkipWithError("start-up failed");
                return;
            }
            double cpu = CpuSeconds(), wall = NowMs();
            std::map<std::string, double> threads = ThreadCpuNs();
            std::this_thread::sleep_for(std::chrono::seconds(kRoundSeconds));
            AddShares(threads, ThreadCpuNs(), NowMs() - wall, libraryThreads);
            // CPU share of the whole process as a percentage of one core: 0.02 s of CPU over 2 s
            // of wall time gives 1 %.
            library.push_back(100.0 * (CpuSeconds() - cpu) / ((NowMs() - wall) / 1000.0));
            KorvaldenApiShutdown();

            // The same threads with empty tasks: the call timers' thread, the
            // tick's thread and the two gated ones.
            CTimerThread timers;
            // The same scheduler class the library uses, with the library's high-priority task and
            // two empty ones. Stop is called on the chain before its timer thread.
            CTaskScheduler chain(SchedulerTasks { &HpTask, &NoTask, &NoTask });
            chain.Start(timers, 100);
            cpu = CpuSeconds();
            wall = NowMs();
            threads = ThreadCpuNs();
            std::this_thread::sleep_for(std::chrono::seconds(kRoundSeconds));
            AddShares(threads, ThreadCpuNs(), NowMs() - wall, bareThreads);
            bare.push_back(100.0 * (CpuSeconds() - cpu) / ((NowMs() - wall) / 1000.0));
            chain.Stop();
            timers.Stop();
        }
        const double lib = Median(library), chain = Median(bare);
        std::printf("\nIdle: %d rounds of %d s: library %.3f %% of a core, bare chain %.3f %%, ratio %.2fx (median)\n",
            rounds, kRoundSeconds, lib, chain, chain > 0 ? lib / chain : 0.0);
        // Only threads named with the "korvalden-" prefix are listed. A name the bare chain did
        // not have gets an empty list, printed as 0.
        for (const auto& [name, values] : libraryThreads)
            if (name.rfind("korvalden-", 0) == 0)
                std::printf("  %-16s library %.3f %%, bare chain %.3f %%\n", name.c_str(), Median(values),
                    Median(bareThreads[name]));
        state.counters["library_cpu_pct"] = lib;
        state.counters["bare_chain_cpu_pct"] = chain;
        state.counters["ratio"] = chain > 0 ? lib / chain : 0.0;
    }
}

// Idle first: the load run leaves a gateway in the configuration.
BENCHMARK(BM_Idle)->Iterations(1)->Unit(benchmark::kMillisecond);
// Single iterations, because each run lasts seconds and prints its own report.
BENCHMARK(BM_Load)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
