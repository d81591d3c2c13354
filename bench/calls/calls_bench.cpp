// Cost of the call timers and of a whole call cycle through the call tables'
// export work and message handlers (the tables built alone, against a fake
// link that takes every message).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "bench/textlib/CountingAllocator.h"
#include "calls/CallPorts.h"
#include "calls/CallTables.h"
#include "core/ApiState.h"
#include "korvalden/KorvaldenApi.h"
#include "platform/Timer.h"
#include "root/router/GatewayRouter.h"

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

class CSinkPeers final : public ICallAudio, public IGatewaySender {
public:
    bool IsConnected() const override { return true; }
    std::uint32_t CurrentGateway() const override { return 0; }
    std::int32_t SendFrame(std::uint16_t, const std::uint8_t*, std::uint16_t) override { return 0; }
    void CloseChannel(std::uint16_t) override { }
    void UpdateChannel(std::uint16_t, const CallSpeech&) override { }
    void SetChannelMuted(std::uint16_t, bool) override { }
};

// 255 calls set up, connected by the gateway's connect and released, per
// iteration: the table full at once, as the busiest gateway would have it.
void BM_FullTableCallCycle(benchmark::State& state)
{
    CSinkPeers peers;
    CApiState apiState;
    CTimerThread timers;
    timers.Start();
    const auto calls = std::make_unique<CCallTables>(peers, apiState, timers, peers);
    const CGatewayRouter router { calls->Routes() };
    TetraAddress own {};
    own.kind = TETRA_ADDRESS_TSI;
    own.u.tsi.ssi = 1;
    own.u.tsi.mcc = 262;
    apiState.SetOwnTsi(own);
    std::uint8_t connect[80] = {};
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        const std::uint64_t before = AllocationCount();
        std::int32_t handles[kCallRecords];
        for (std::size_t i = 0; i < kCallRecords; ++i) {
            TetraAddress party = own;
            party.u.tsi.ssi = static_cast<std::uint32_t>(100 + i);
            handles[i] = calls->Setup(party, 0, 1, 0).handle;
            const auto id = static_cast<std::uint16_t>(1 + i);
            connect[0] = static_cast<std::uint8_t>(id);
            connect[1] = static_cast<std::uint8_t>(id >> 8);
            router.Dispatch(ToWire(CallConnected::kType), connect);
        }
        for (std::int32_t h : handles)
            static_cast<void>(calls->DeleteItem(h));
        allocations += AllocationCount() - before;
    }
    state.SetItemsProcessed(state.iterations() * kCallRecords);
    state.counters["allocations_per_pass"] = static_cast<double>(allocations) / state.iterations();
    timers.Stop();
}
BENCHMARK(BM_FullTableCallCycle)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
