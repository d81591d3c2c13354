// Cost of the call timers and of a whole call cycle through the exports and
// handlers (against a fake link that takes every message).
#include <benchmark/benchmark.h>

#include <cstring>

#include "api/ApiState.h"
#include "api/GatewayRouter.h"
#include "api/KorvaldenApi.h"
#include "api/Library.h"
#include "api/LinkEdge.h"
#include "api/calls/CallEnvironment.h"
#include "api/calls/CallMessages.h"
#include "api/calls/CallRecord.h"
#include "bench/textlib/CountingAllocator.h"
#include "platform/Timer.h"

using namespace GatewayMessage;

namespace {

void Nothing(void*, std::uint32_t) { }

void BM_TimerArmAndCancel(benchmark::State& state)
{
    CTimerThread timers;
    timers.Start();
    for (auto _ : state) {
        const std::uint32_t id = timers.SetOneShot(30000, &Nothing, nullptr);
        timers.Kill(id);
        benchmark::DoNotOptimize(id);
    }
    timers.Stop();
}
BENCHMARK(BM_TimerArmAndCancel);

class CSinkEnvironment final : public ICallEnvironment, public IGatewaySender {
public:
    bool IsConnected() const override { return true; }
    std::uint32_t CurrentGateway() const override { return 0; }
    std::int32_t SendFrame(std::uint16_t, const std::uint8_t*, std::uint16_t) override { return 0; }
    std::uint16_t GrantedChannelCount() override { return 0; }
    void CloseAudioChannel(std::uint16_t) override { }
    void UpdateAudio(const CCallRecord&) override { }
    void SetAudioMuted(std::uint16_t, bool) override { }
};

// 255 calls set up, connected by the gateway's connect and released, per
// iteration: the table full at once, as the busiest gateway would have it.
void BM_FullTableCallCycle(benchmark::State& state)
{
    CSinkEnvironment env;
    SetCallEnvironment(&env);
    g_library.sender.SetTarget(&env);
    CTimerThread timers;
    timers.Start();
    SetPlatformTimers(&timers);
    TetraAddress own {};
    own.kind = TETRA_ADDRESS_TSI;
    own.u.tsi.ssi = 1;
    own.u.tsi.mcc = 262;
    TheApiState().SetOwnTsi(own);
    std::uint8_t connect[80] = {};
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        const std::uint64_t before = AllocationCount();
        std::int32_t handles[kCallRecords];
        for (std::size_t i = 0; i < kCallRecords; ++i) {
            TetraAddress party = own;
            party.u.tsi.ssi = static_cast<std::uint32_t>(100 + i);
            handles[i] = CallSetup2(&party, 0, 1, 0);
            const auto id = static_cast<std::uint16_t>(1 + i);
            connect[0] = static_cast<std::uint8_t>(id);
            connect[1] = static_cast<std::uint8_t>(id >> 8);
            g_library.router.Dispatch(ToWire(CallConnected::kType), connect);
        }
        for (std::int32_t h : handles)
            CallDeleteItem(h);
        allocations += AllocationCount() - before;
    }
    state.SetItemsProcessed(state.iterations() * kCallRecords);
    state.counters["allocations_per_pass"] = static_cast<double>(allocations) / state.iterations();
    SetPlatformTimers(nullptr);
    timers.Stop();
    g_library.sender.SetTarget(nullptr);
    SetCallEnvironment(nullptr);
    TheApiState().Reset();
}
BENCHMARK(BM_FullTableCallCycle)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
