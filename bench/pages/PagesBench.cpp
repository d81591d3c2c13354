// Time to build the register consistency check on a full register (1,000
// organizations, 2,000 profiles, 10,000 SSIs: the target is one run of the
// low-priority task, 10 ms) and each status and register page (target:
// under 100 us), with the allocations each page makes (none). The longest
// walks (22/F and 22/- over the whole SSI index, 16.7 M entries) run on a
// nearly empty register (target: 10 ms) while a writer takes the register
// lock as the link task does and counts how often it got in; one hold of the
// lock in a walk is measured on its own (target: under 1 ms). The heaviest
// change lines run from the line to the queue (target: under 50 us, no
// allocation).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "bench/textlib/CountingAllocator.h"
#include "core/ApiState.h"
#include "korvalden/KorvaldenApi.h"
#include "om/OmTerminal.h"
#include "om/pages/RegisterWalk.h"
#include "register/RegisterDownload.h"
#include "root/Library.h"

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
    g_library.reg.Download().ApplyMessage(false, message);
}

enum class RegisterFill { None, Full, NearlyEmpty };
RegisterFill g_fill = RegisterFill::None;

void FillFullRegister()
{
    if (g_fill == RegisterFill::Full)
        return;
    g_fill = RegisterFill::Full;
    g_library.reg.Reset();
    TetraAddress own {};
    own.kind = TETRA_ADDRESS_TSI;
    own.u.tsi.ssi = 1000; // profile 0, at home in organization 0
    g_library.state.SetOwnTsi(own);
    g_library.state.SetNetworkPrefixBits(12);
    g_library.state.SetNetworkBaseAddress(0x0A000000);
    // Every organization may add SSIs, user numbers, host parts and profiles
    // of any value, so that change lines run all their checks.
    for (std::uint16_t n = 0; n < 1000; ++n)
        Download(SUBSCRIBER_RECORD_ORGANIZATION, n,
            CRecord()
                .U8(0, 1)
                .U16(2, n)
                .U16(4, 24)
                .U32(36, 0xFFFFFF)
                .U32(40, 1)
                .U32(44, 9999999)
                .U32(48, 1)
                .U32(52, 0xFFFFF)
                .U16(58, 1999));
    for (std::uint16_t n = 0; n < 2000; ++n) {
        // Full detail tables: 16 associated organizations, 16 group permissions.
        CRecord profile;
        profile.U8(0, 1).U16(2, n).U16(4, 24).U16(96, n % 1000).U32(64, 0x55555555u);
        for (std::uint16_t k = 0; k < 16; ++k) {
            profile.U16(100 + 2 * k, static_cast<std::uint16_t>((n + k + 1) % 1000));
            profile.U32(192 + 4 * k, 1000000 + 7 * (5 * k + 1));
        }
        Download(SUBSCRIBER_RECORD_PROFILE, n, profile);
    }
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
                .U16(18, 2) // may change the register
                .U16(20, 16)
                .U16(40, 24));
        if (i % 2 == 0) {
            CRecord registration;
            registration.U8(0, 3).U16(2, 7).U32(4, ssi);
            for (std::uint32_t g = 0; g < 32; ++g)
                registration.U32(128 + 4 * g, (1000 + (5 * g + 1) * 1597) | (4u << 24));
            Download(SUBSCRIBER_RECORD_REGISTRATION, ssi, registration);
        }
    }
    g_library.reg.Download().SetDownloadComplete();
}

// One SSI, at the top of the index: every walk of the benchmarks crosses
// the index whole, forward to it or backward from it.
void FillNearlyEmptyRegister()
{
    if (g_fill == RegisterFill::NearlyEmpty)
        return;
    g_fill = RegisterFill::NearlyEmpty;
    g_library.reg.Reset();
    Download(SUBSCRIBER_RECORD_PROFILE, 0, CRecord().U8(0, 1).U16(4, 24));
    Download(SUBSCRIBER_RECORD_SSI, 0xFFFFFF,
        CRecord().U8(0, 1).U8(2, 1).U32(4, 0xFFFFFF).U32(8, 9999999).U16(20, 16).U16(40, 24));
    g_library.reg.Download().SetDownloadComplete();
}

COmTerminal& Terminal()
{
    static COmTerminal terminal { g_library.omContext };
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

// A change line from the line to the queue, the queue emptied after each.
void BM_Change(benchmark::State& state, const char* line)
{
    FillFullRegister();
    COmTerminal& terminal = Terminal();
    const OmLine command(line);
    CBoundedString<128> queued;
    const std::uint64_t allocationsBefore = AllocationCount();
    for (auto _ : state) {
        terminal.SetCommandLine(command);
        terminal.Dispatch();
        benchmark::DoNotOptimize(terminal.Reply().Length());
        while (g_library.reg.Download().Commands().Get(queued)) { }
    }
    state.counters["allocations_per_line"]
        = static_cast<double>(AllocationCount() - allocationsBefore) / static_cast<double>(state.iterations());
    state.counters["queued"] = terminal.Reply() == "Command sent to Gateway" ? 1 : 0;
}
BENCHMARK_CAPTURE(BM_Change, ssi_add_mobile, "22/00000500/ADD/M/0000/0000500/010.000.000.002")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Change, ssi_security_set,
    "22/01598000/SECSET/E/0123456789ABCDEF0123/0123456789ABCDEF0123456789ABCDEF/0123456789ABCDEF0123456789ABCDEF")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Change, profile_group_permission, "21/0000/GROUPPERM/1000007/ADD/+/-")
    ->Unit(benchmark::kMicrosecond);

// A writer that takes the register lock again and again, as download
// records do, and counts how often it got it: a walk that held the lock
// throughout would let it in once per walk at most.
class CLockWriter {
public:
    CLockWriter()
        : m_thread([this] { Run(); })
    {
    }
    ~CLockWriter()
    {
        m_stop = true;
        m_thread.join();
    }
    std::uint64_t Locks() const { return m_locks; }

private:
    void Run()
    {
        while (!m_stop) {
            {
                const CRegisterWriteLock lock(g_library.reg.Register());
                ++m_locks;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    }

    std::atomic<bool> m_stop { false };
    std::atomic<std::uint64_t> m_locks { 0 };
    std::thread m_thread;
};

// A walk across the whole SSI index, from a cursor set before each run.
void BM_Walk(benchmark::State& state, const char* line, std::uint32_t cursor)
{
    FillNearlyEmptyRegister();
    COmTerminal& terminal = Terminal();
    const OmLine command(line);
    CLockWriter writer;
    const std::uint64_t locksBefore = writer.Locks();
    const std::uint64_t allocationsBefore = AllocationCount();
    for (auto _ : state) {
        terminal.Slot(0).cursors[OmSlot::Ssi] = cursor;
        terminal.SetCommandLine(command);
        terminal.Dispatch();
        benchmark::DoNotOptimize(terminal.Reply().Length());
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["allocations_per_page"] = static_cast<double>(AllocationCount() - allocationsBefore) / iterations;
    state.counters["writer_locks_per_walk"] = static_cast<double>(writer.Locks() - locksBefore) / iterations;
    state.counters["reply_chars"] = terminal.Reply().Length();
}

// One hold of the register lock in a walk: one chunk of free index entries.
void BM_WalkChunk(benchmark::State& state)
{
    FillNearlyEmptyRegister();
    std::uint32_t start = 0;
    for (auto _ : state) {
        const COmRegisterAccess access { g_library.reg.Register() };
        benchmark::DoNotOptimize(
            OmNextPresentKey(access.Register(), OmKeyPresence::Ssi, start, start + kOmWalkChunk - 1));
        start = (start + kOmWalkChunk) % (kSsiIndexSize - kOmWalkChunk);
    }
    state.counters["keys_per_hold"] = kOmWalkChunk;
}
BENCHMARK(BM_WalkChunk)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Walk, ssi_first, "22/F", 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Walk, ssi_previous, "22/-", 0xFFFFFF)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Walk, ssi_list_first, "22/LF", 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Walk, ssi_page_back, "22/L-", 0xFFFFFF)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Walk, user_number_first, "23/F", 0)->Unit(benchmark::kMillisecond);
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
BENCHMARK_CAPTURE(BM_Page, organization, "26/005")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Page, organization_list, "26/L/100/+00/50")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Page, profile, "21/0005")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Page, profile_list, "21/L/0100/+00/50")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Page, ssi, "22/00001000")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Page, ssi_next, "22/+")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Page, registration, "22/00001000/REG")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Page, attached_groups, "22/00001000/REG/GROUP")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Page, ssi_list, "22/L/00001000/+00/45")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Page, user_number, "23/1000007")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Page, user_number_list, "23/L/1000000/+00/45")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Page, ip_address, "24/010.000.000.001")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Page, ip_list, "24/L/010.000.000.001/+00/45")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Page, associated_organizations, "21/0000/ASSORG")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Page, service_permissions, "21/0005/SERVPERM/M")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Page, group_restrictions, "21/0000/GROUPRESTR")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Page, radio_cells, "21/0000/CELL")->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
