// Register figures: applying a full download (13,000 record messages) once
// they are received, look-ups per second by SSI, user number and IPv4
// address through the exports, and the memory the register's fixed tables
// take.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "core/ApiState.h"
#include "korvalden/KorvaldenApi.h"
#include "register/RegisterDownload.h"
#include "root/Library.h"

using namespace GatewayMessage;

namespace {

// Step between successive SSIs. For i from 0 to 9999, SsiOf gives 1000 to 1000 + 9999 * 1597 =
// 15,969,403, and every value is distinct.
constexpr std::uint32_t kSsiStep = 1597;
// Gives the i-th subscriber's SSI. FullDownload uses it to build the type-3 records, and
// BM_LookupBySsi uses it to look them up, so every lookup hits a stored record.
std::uint32_t SsiOf(std::uint32_t i)
{
    return 1000 + i * kSsiStep;
}
// For i = 9999 this gives 1,069,993. BM_LookupByUserNumber walks the same sequence that was
// stored.
std::uint32_t UserNumberOf(std::uint32_t i)
{
    return 1000000 + i * 7;
}
// The largest host is 1 + 9999 * 97 = 969,904 (0xECCB0). That fits in the 20 host bits left by the
// 12-bit prefix set in BM_LookupByIpAddress.
std::uint32_t HostOf(std::uint32_t i)
{
    return 1 + i * 97;
}

// Writes v little-endian. For example, 264 (0x0108) becomes 0x08 at b[at] and 0x01 at b[at + 1].
// The caller must have sized b to cover at + 1.
void Put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v)
{
    b[at] = v & 0xFF;
    b[at + 1] = v >> 8;
}
// Low half first, so the whole 32-bit value ends up little-endian.
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

// One register data payload (kind 1) carrying a put of the given record.
std::vector<std::uint8_t> PutPayload(std::uint8_t type, std::uint32_t key, const std::vector<std::uint8_t>& record)
{
    // 5 header bytes, 8 bytes, then the 256-byte record: 269 bytes in all, zero-filled so any
    // field not written reads as zero.
    std::vector<std::uint8_t> p(5 + 8 + 256, 0);
    p[0] = 1;
    // 264 is the 8 + 256 bytes that follow the 5-byte header.
    Put16(p, 2, 264);
    p[5] = type;
    p[6] = 1;
    Put32(p, 9, key);
    // Copies exactly 256 bytes, so the record must hold at least that many.
    std::memcpy(p.data() + 13, record.data(), 256);
    return p;
}

// Builds 1000 type-1 frames, then 2000 type-2 frames, then 10,000 type-3 frames: 13,000 in that
// order.
std::vector<std::vector<std::uint8_t>> FullDownload()
{
    std::vector<std::vector<std::uint8_t>> frames;
    std::vector<std::uint8_t> r(256);
    for (std::uint16_t n = 0; n < 1000; ++n) {
        // Cleared on each pass, so no byte of the previous record carries into the next.
        std::fill(r.begin(), r.end(), 0);
        r[0] = 1;
        Put16(r, 2, n);
        Put16(r, 4, 24);
        frames.push_back(PutPayload(1, n, r));
    }
    for (std::uint16_t n = 0; n < 2000; ++n) {
        std::fill(r.begin(), r.end(), 0);
        r[0] = 1;
        Put16(r, 2, n);
        Put16(r, 4, 24);
        // Holds n % 1000, which is one of the keys 0 to 999 the type-1 records were put under.
        Put16(r, 96, n % 1000);
        frames.push_back(PutPayload(2, n, r));
    }
    for (std::uint32_t i = 0; i < 10000; ++i) {
        std::fill(r.begin(), r.end(), 0);
        r[0] = 1;
        r[2] = SSI_KIND_MOBILE;
        Put32(r, 4, SsiOf(i));
        Put32(r, 8, UserNumberOf(i));
        Put32(r, 12, HostOf(i));
        // Holds i % 2000, which is one of the type-2 keys 0 to 1999. Each type-3 record is keyed
        // by its own SSI.
        Put16(r, 16, i % 2000);
        frames.push_back(PutPayload(3, SsiOf(i), r));
    }
    return frames;
}

// The static_cast cannot truncate, because every payload is 269 bytes.
void Deliver(const std::vector<std::uint8_t>& p)
{
    g_library.reg.Download().OnGatewayMessage(
        ToWire(RegisterData::kType), p.data(), static_cast<std::uint16_t>(p.size()));
}

void LoadFullRegister()
{
    // Static, so the 13,000 frames are built once and shared by the three lookup benchmarks.
    static const std::vector<std::vector<std::uint8_t>> frames = FullDownload();
    g_library.reg.Reset();
    for (const auto& f : frames)
        Deliver(f);
    // After the puts, a kind-2 payload of five bytes. BM_ApplyFullDownload omits it and times only
    // the puts.
    const std::uint8_t complete[] = { 2, 0, 0, 0, 0 };
    g_library.reg.Download().OnGatewayMessage(ToWire(RegisterData::kType), complete, sizeof(complete));
}

void BM_ApplyFullDownload(benchmark::State& state)
{
    const std::vector<std::vector<std::uint8_t>> frames = FullDownload();
    for (auto _ : state) {
        // The reset is kept out of the timed region, so only the deliveries are measured.
        state.PauseTiming();
        g_library.reg.Reset();
        state.ResumeTiming();
        for (const auto& f : frames)
            Deliver(f);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(frames.size()));
    // The link dispatches one frame per 5 ms pass: the download's own pace.
    state.counters["link_pace_s"] = frames.size() * 0.005;
}
BENCHMARK(BM_ApplyFullDownload)->Unit(benchmark::kMillisecond);

void BM_LookupBySsi(benchmark::State& state)
{
    LoadFullRegister();
    SsiRecord record;
    std::uint32_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(SubscriberGetSsiRecord1(SsiOf(i), &record));
        i = (i + 1) % 10000;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LookupBySsi);

void BM_LookupByUserNumber(benchmark::State& state)
{
    LoadFullRegister();
    std::uint32_t ssi = 0;
    std::uint32_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(SubscriberGetSsiFromUserNo(UserNumberOf(i), &ssi));
        i = (i + 1) % 10000;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LookupByUserNumber);

void BM_LookupByIpAddress(benchmark::State& state)
{
    LoadFullRegister();
    // With a 12-bit prefix, 0x0A000000 | HostOf(i) keeps the base's top bits intact for every host
    // used.
    g_library.state.SetNetworkPrefixBits(12);
    g_library.state.SetNetworkBaseAddress(0x0A000000);
    std::uint32_t ssi = 0;
    std::uint32_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(SubscriberGetSsiFromIpAddr(0x0A000000 | HostOf(i), &ssi));
        i = (i + 1) % 10000;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LookupByIpAddress);

void BM_RegisterMemory(benchmark::State& state)
{
    // Called once before the loop, so the loop times only the repeated call.
    g_library.reg.Register();
    for (auto _ : state)
        benchmark::DoNotOptimize(&g_library.reg.Register());
    // An estimate computed from the counts rather than measured: 3000 * 256 + 4000 * 4 = 784,000
    // bytes.
    const double tables = (1000.0 + 2000.0) * 256 + (1000.0 * 2 + 2000.0) * 4;
    state.counters["subscriber_MB"] = CSubscriberTable::kMemoryBytes / 1e6;
    state.counters["register_MB"] = (CSubscriberTable::kMemoryBytes + tables) / 1e6;
    state.counters["download_object_kB"] = sizeof(CRegisterDownload) / 1e3;
}
BENCHMARK(BM_RegisterMemory)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
