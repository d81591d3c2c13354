// How fast the link task reads, dispatches and answers gateway frames over
// loopback, and what one pass costs with a frame waiting. The library runs
// one pass per 5 ms; a pass far below that leaves the one-frame-per-pass rule
// as the only limit.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/textlib/CountingAllocator.h"
#include "core/Scheduler.h"
#include "platform/Clock.h"
#include "root/Library.h"
#include "tools/gwsim/GatewaySimulator.h"

namespace {

// A registered link to a simulator that the benchmark steps itself.
struct RegisteredLink {
    gwsim::CGatewaySimulator sim;
    CManualClock clock;
    bool ok = false;

    RegisteredLink()
    {
        SetPlatformClock(&clock);
        if (sim.Start() != 0)
            return;
        ApiConfigValues config;
        config.identityIsTsi = true;
        config.ssi = 1001;
        config.pin = kNoPin;
        config.gateways[0].ipv4 = kLoopbackAddress;
        config.gateways[0].port = sim.Port();
        g_library.config.SetValues(config);
        g_library.linkCopy.CopyConfiguration(g_library.config.LinkValues());
        g_library.link.ResetToLoaded();
        AdvanceMsTick(kLinkRetryIntervalMs + 1);
        clock.AdvanceMs(kLinkRetryIntervalMs + 1);
        for (int i = 0; i < 100000 && sim.CountOfType(77) == 0; ++i) {
            AdvanceMsTick(kSchedulerPeriodMs);
            clock.AdvanceMs(kSchedulerPeriodMs);
            g_library.linkEvents.Task();
            sim.Poll();
        }
        ok = g_library.gatewayStatus.Get(0) == GatewayStatus::Connected;
    }
    ~RegisteredLink()
    {
        g_library.link.ResetToLoaded();
        SetPlatformClock(nullptr);
    }
};

// An update record of the register: dispatched, queued, answered with 79.
const std::vector<std::uint8_t> kRecordFrame = gwsim::EncodeFrame(78, { 3, 0, 8, 0, 0, 3, 1, 0, 0, 1, 0, 0, 0 });

void BM_LinkTaskPassWithFrameWaiting(benchmark::State& state)
{
    RegisteredLink link;
    if (!link.ok) {
        state.SkipWithError("no registered link");
        return;
    }
    constexpr int kBatch = 512;
    std::vector<std::uint8_t> batch;
    for (int i = 0; i < kBatch; ++i)
        batch.insert(batch.end(), kRecordFrame.begin(), kRecordFrame.end());
    int waiting = 0;
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        if (waiting == 0) {
            state.PauseTiming();
            link.sim.Poll();
            link.sim.ClearReceived();
            link.sim.SendRaw(batch);
            waiting = kBatch;
            state.ResumeTiming();
        }
        const std::uint64_t before = AllocationCount();
        g_library.linkEvents.Task();
        allocations += AllocationCount() - before;
        --waiting;
    }
    state.counters["allocations_per_pass"] = static_cast<double>(allocations) / state.iterations();
    link.sim.Poll();
    state.counters["frames"] = static_cast<double>(state.iterations());
}
BENCHMARK(BM_LinkTaskPassWithFrameWaiting)->Unit(benchmark::kMicrosecond);

// One frame from the gateway, one pass, the answer read by the gateway.
void BM_FrameRoundTrip(benchmark::State& state)
{
    RegisteredLink link;
    if (!link.ok) {
        state.SkipWithError("no registered link");
        return;
    }
    std::size_t answered = link.sim.CountOfType(79);
    for (auto _ : state) {
        link.sim.SendRaw(kRecordFrame);
        g_library.linkEvents.Task();
        link.sim.Poll();
        if (link.sim.Received().size() > 4096)
            link.sim.ClearReceived();
        ++answered;
    }
    state.SetItemsProcessed(state.iterations());
    benchmark::DoNotOptimize(answered);
}
BENCHMARK(BM_FrameRoundTrip)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
