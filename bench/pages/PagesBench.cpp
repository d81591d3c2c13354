// Time to build the register consistency check on a full register (1,000
// organizations, 2,000 profiles, 10,000 SSIs: the target is one run of the
// low-priority task, 10 ms) and each status page (target: under 100 us),
// with the allocations each page makes (none).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "api/ApiState.h"
#include "api/KorvaldenApi.h"
#include "api/Subsystems.h"
#include "api/register/RegisterDownload.h"
#include "bench/textlib/CountingAllocator.h"
#include "om/OmTerminal.h"

namespace {

class CRecord {
public:
    CRecord()
        : m_bytes(256, 0)
    {
    }
    CRecord& U8(std::size_t at, std::uint8_t v)
    {
        m_bytes[at] = v;
        return *this;
    }
    CRecord& U16(std::size_t at, std::uint16_t v) { return U8(at, v & 0xFF).U8(at + 1, v >> 8); }
    CRecord& U32(std::size_t at, std::uint32_t v) { return U16(at, v & 0xFFFF).U16(at + 2, v >> 16); }
    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
};

void Download(std::uint8_t type, std::uint32_t key, const CRecord& record)
{
    RegisterMessage message;
    const std::uint8_t head[8]
        = { type, SUBSCRIBER_ACTION_PUT, 0, 0, static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(key >> 8),
              static_cast<std::uint8_t>(key >> 16), static_cast<std::uint8_t>(key >> 24) };
    message.Append(reinterpret_cast<const char*>(head), sizeof(head));
    message.Append(reinterpret_cast<const char*>(record.Bytes().data()), record.Bytes().size());
    RegisterApplyDownloadRecord(message);
}

void FillFullRegister()
{
    static bool filled = false;
    if (filled)
        return;
    filled = true;
    RegisterReset();
    for (std::uint16_t n = 0; n < 1000; ++n)
        Download(SUBSCRIBER_RECORD_ORGANIZATION, n, CRecord().U8(0, 1).U16(2, n).U16(4, 24));
    for (std::uint16_t n = 0; n < 2000; ++n)
        Download(SUBSCRIBER_RECORD_PROFILE, n, CRecord().U8(0, 1).U16(2, n).U16(4, 24).U16(96, n % 1000));
    const std::uint8_t kinds[] = { 1, 2, 5, 6, 7 };
    for (std::uint32_t i = 0; i < 10000; ++i) {
        const std::uint8_t kind = kinds[i % 5];
        const std::uint32_t ssi = 1000 + i * 1597;
        Download(SUBSCRIBER_RECORD_SSI, ssi,
            CRecord()
                .U8(0, 1)
                .U8(2, kind)
                .U32(4, ssi)
                .U32(8, 1000000 + i * 7)
                .U32(12, kind == 1 ? 1 + i * 97 : 0)
                .U16(16, static_cast<std::uint16_t>(i % 2000))
                .U16(20, 16)
                .U16(40, 24));
    }
    RegisterSetDownloadComplete();
}

COmTerminal& Terminal()
{
    static COmTerminal terminal;
    terminal.Slot(0).pinAccepted = true;
    terminal.SetCurrentSlot(0);
    return terminal;
}

void RunLine(benchmark::State& state, const char* line)
{
    FillFullRegister();
    COmTerminal& terminal = Terminal();
    const OmLine command(line);
    const std::uint64_t allocationsBefore = AllocationCount();
    for (auto _ : state) {
        terminal.SetCommandLine(command);
        terminal.Dispatch();
        benchmark::DoNotOptimize(terminal.Reply().Length());
    }
    state.counters["allocations_per_page"]
        = static_cast<double>(AllocationCount() - allocationsBefore) / static_cast<double>(state.iterations());
    state.counters["reply_chars"] = terminal.Reply().Length();
}

void BM_RegisterCheck(benchmark::State& state)
{
    RunLine(state, "20/CHECK");
}
BENCHMARK(BM_RegisterCheck)->Unit(benchmark::kMillisecond);

void BM_Page(benchmark::State& state, const char* line)
{
    RunLine(state, line);
}
BENCHMARK_CAPTURE(BM_Page, banner, "00")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Page, versions, "00/A")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Page, options, "00/C")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Page, connections, "00/OM")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Page, gateway_status, "01")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Page, gateway_list, "01/L")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Page, address_test, "09")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Page, register_summary, "20")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Page, queues, "20/QUE")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Page, ssi_record, "30/SUBSCR/SSI1/00001000")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Page, last_command, "51/D")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Page, cpu, "66")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Page, tick, "66/T")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Page, counter, "66/Q")->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
