// What one SDS costs the store: a record write (journal, record, two flushes)
// and a whole incoming SDS through its handler into the inbox file. The link
// delivers at most one frame per 5 ms pass, 200 per second; the "headroom"
// counter says how many times over the store keeps up with that.
//
// The files live in KORVALDEN_BENCH_DIR (default: a folder under /tmp); run
// it on the disk the application will use, since the flushes dominate.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdlib>
#include <string>

#include "core/Address.h"
#include "core/ApiState.h"
#include "link/GatewayPorts.h"
#include "platform/File.h"
#include "sds/SdsService.h"
#include "sds/SdsStore.h"

namespace {

constexpr double kLinkFramesPerSecond = 200.0;

std::string BenchFolder()
{
    const char* base = std::getenv("KORVALDEN_BENCH_DIR");
    std::string folder = std::string(base != nullptr ? base : "/tmp") + "/korvalden-sds-bench-XXXXXX";
    if (mkdtemp(folder.data()) == nullptr)
        std::abort();
    return folder;
}

void SetHeadroom(benchmark::State& state)
{
    state.counters["per_second"]
        = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["headroom"] = benchmark::Counter(
        static_cast<double>(state.iterations()) / kLinkFramesPerSecond, benchmark::Counter::kIsRate);
}

// The disk's own price: one record-sized write and one flush, for comparing
// the store's two flushes (journal, then file) with.
void BM_PlainFlush(benchmark::State& state)
{
    const std::string folder = BenchFolder();
    CPlatformFile file;
    if (file.OpenLocked((folder + "/plain").c_str()) == CPlatformFile::OpenResult::Failed)
        state.SkipWithError("open failed");
    std::array<std::uint8_t, sizeof(SdsOutboxRecord)> record {};
    for (auto _ : state) {
        ++record[0];
        if (!file.WriteAt(7 * record.size(), record.data(), record.size()) || !file.Sync())
            state.SkipWithError("write failed");
    }
    SetHeadroom(state);
    file.Close();
    std::system(("rm -rf '" + folder + "'").c_str());
}
BENCHMARK(BM_PlainFlush)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_RecordWrite(benchmark::State& state)
{
    const std::string folder = BenchFolder();
    CSdsOutbox outbox(folder + "/SDS_Outbox.dcs");
    if (outbox.Open() != SdsStoreResult::Ok)
        state.SkipWithError("open failed");
    SdsOutboxRecord record = outbox.Record(7);
    for (auto _ : state) {
        record.item.bitLength = static_cast<std::uint16_t>(record.item.bitLength + 1);
        ComputeRecordChecksum(
            reinterpret_cast<std::uint8_t*>(&record), sizeof(record), offsetof(SdsOutboxRecord, checksum));
        if (outbox.WriteRecord(7, record) != SdsStoreResult::Ok)
            state.SkipWithError("write failed");
    }
    SetHeadroom(state);
    static_cast<void>(outbox.Close());
    std::system(("rm -rf '" + folder + "'").c_str());
}
BENCHMARK(BM_RecordWrite)->Unit(benchmark::kMicrosecond)->UseRealTime();

// An incoming SDS sends nothing; the service is handed a link that is down.
struct CNoLink final : IGatewaySender {
    std::int32_t SendFrame(std::uint16_t, const std::uint8_t*, std::uint16_t) override { return -1; }
    bool IsConnected() const override { return false; }
    std::uint32_t CurrentGateway() const override { return kNoCurrentGateway; }
};

class CNoSubscribers final : public ISdsSubscribers {
public:
    bool IsIndividual(const TetraAddress&) override { return false; }
};

void BM_IncomingSdsIntoInbox(benchmark::State& state)
{
    const std::string folder = BenchFolder();
    CNoLink link;
    CApiState apiState;
    CSdsInbox inbox(folder + "/SDS_Inbox.dcs");
    CSdsOutbox outbox(folder + "/SDS_Outbox.dcs");
    CNoSubscribers subscribers;
    CSdsService sds(link, apiState, inbox, outbox, subscribers);
    if (inbox.Open() != SdsStoreResult::Ok)
        state.SkipWithError("open failed");
    apiState.SetOwnTsi(MakeTsiAddress(1000, 1, 262));
    // Message 42 with 140 bytes of text to the own identity.
    std::array<std::uint8_t, 38 + 140> payload {};
    payload[0] = 6; // source MCC 262
    payload[1] = 1;
    payload[4] = 0x34; // source SSI
    payload[24] = 130;
    payload[28] = 6; // destination MCC 262, MNC 1, SSI 1000
    payload[29] = 1;
    payload[30] = 1;
    payload[32] = 0xE8;
    payload[33] = 0x03;
    payload[36] = 0x60; // 1120 bits
    payload[37] = 0x04;
    int stored = 0;
    for (auto _ : state) {
        sds.OnSdsReceived(payload);
        // The application empties the inbox now and then, as the service does.
        if (++stored == 256) {
            state.PauseTiming();
            CLockGuard guard(inbox.Lock());
            static_cast<void>(inbox.DeleteAll());
            stored = 0;
            state.ResumeTiming();
        }
    }
    SetHeadroom(state);
    static_cast<void>(inbox.Close());
    std::system(("rm -rf '" + folder + "'").c_str());
}
BENCHMARK(BM_IncomingSdsIntoInbox)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
