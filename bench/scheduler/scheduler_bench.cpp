// Runs the real 5 ms tick (timer thread and three task threads) and reports
// how late the high-priority task starts, how many ticks were lost, and the
// CPU time the idle scheduler costs. KORVALDEN_BENCH_SECONDS overrides the
// default 10 s run.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

#include "core/Scheduler.h"
#include "platform/Clock.h"

namespace {

std::vector<std::uint64_t> g_starts;
std::atomic<std::size_t> g_count { 0 };

void RecordingHpTask(void*)
{
    HpTask();
    const std::size_t i = g_count.load(std::memory_order_relaxed);
    if (i < g_starts.size()) {
        g_starts[i] = PlatformPerformanceCounter();
        g_count.store(i + 1, std::memory_order_relaxed);
    }
}

void NoTask(void*) { }

double CpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_SchedulerTick(benchmark::State& state)
{
    const char* env = std::getenv("KORVALDEN_BENCH_SECONDS");
    const int seconds = env ? std::max(1, std::atoi(env)) : 10;
    for (auto _ : state) {
        g_starts.assign(static_cast<std::size_t>(seconds) * 1000 / kSchedulerPeriodMs + 100, 0);
        g_count = 0;
        CTimerThread timers;
        CTaskScheduler scheduler(SchedulerTasks { &RecordingHpTask, &NoTask, &NoTask });
        const double cpuBefore = CpuSeconds();
        const std::uint64_t wallBefore = PlatformPerformanceCounter();
        scheduler.Start(timers, 0);
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        scheduler.Stop();
        timers.Stop();
        const double wall = (PlatformPerformanceCounter() - wallBefore) / 1e7;
        const double cpu = CpuSeconds() - cpuBefore;

        const std::size_t runs = g_count;
        std::vector<double> lateness;
        lateness.reserve(runs);
        // Each run against its own tick: the nearest one, and never one before
        // the last run's. After a lost tick the runs would otherwise all count
        // a period late (lost ticks are counted on their own below).
        const double period = kSchedulerPeriodMs * 1e4;
        double tick = 0;
        for (std::size_t i = 1; i < runs; ++i) {
            tick = std::max(tick + 1, std::round((g_starts[i] - g_starts[0]) / period));
            lateness.push_back(std::max(0.0, (g_starts[i] - g_starts[0] - tick * period) / 1e4)); // ms
        }
        std::sort(lateness.begin(), lateness.end());
        auto at = [&](double q) {
            return lateness.empty() ? 0.0 : lateness[static_cast<std::size_t>(q * (lateness.size() - 1))];
        };
        const double expected = runs ? (g_starts[runs - 1] - g_starts[0]) / (kSchedulerPeriodMs * 1e4) + 1 : 0;
        state.counters["runs"] = static_cast<double>(runs);
        state.counters["lost_ticks"] = std::max(0.0, expected - runs);
        state.counters["late_median_ms"] = at(0.5);
        state.counters["late_p99_ms"] = at(0.99);
        state.counters["late_max_ms"] = lateness.empty() ? 0.0 : lateness.back();
        state.counters["idle_cpu_pct"] = 100.0 * cpu / wall;
    }
}

BENCHMARK(BM_SchedulerTick)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
