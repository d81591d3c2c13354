// Subscriber window figures on the full register (1,000 organizations,
// 2,000 profiles, 10,000 SSIs) in the core, read through the window's host
// table: loading every record into the three pages, and one update tick of
// 1,000 SSI updates with the SSI page sorted by Description.
#include <benchmark/benchmark.h>

#include <vector>

#include "gui/host/GuiCoreAccess.h"
#include "gui/logic/RegisterPages.h"
#include "korvalden/KorvaldenApi.h"
#include "link/GatewayCatalogue.h"
#include "register/RegisterDownload.h"
#include "root/Library.h"
#include "tools/gwsim/RegisterScript.h"

namespace {

void Deliver(const gwsim::Bytes& payload)
{
    g_library.reg.Download().OnGatewayMessage(
        ToWire(GatewayMessage::RegisterData::kType), payload.data(), static_cast<std::uint16_t>(payload.size()));
}

void LoadFullRegister()
{
    static const std::vector<gwsim::Bytes> download = gwsim::GeneratedRegister({ 1000, 2000, 10000 });
    g_library.reg.Reset();
    for (const gwsim::Bytes& payload : download)
        Deliver(payload);
}

void BM_LoadAllIntoThreePages(benchmark::State& state)
{
    LoadFullRegister();
    const GuiHostApi& host = g_library.guiAccess.Table();
    CRegisterBrowser browser(host);
    for (auto _ : state) {
        if (host.InitDownload() != 0) {
            state.SkipWithError("register not downloaded");
            break;
        }
        browser.ClearAll();
        browser.LoadAll();
    }
    const auto counts = browser.GetRowCounts();
    state.counters["records"] = counts[0] + counts[1] + counts[2];
    state.counters["target_ms"] = 300;
}
BENCHMARK(BM_LoadAllIntoThreePages)->Unit(benchmark::kMillisecond);

// 1,000 updates of SSIs spread over the page, each with a new description,
// applied to the register as the low-priority task applies them.
void ApplySsiUpdates(std::uint32_t round)
{
    constexpr std::uint32_t kUpdates = 1000;
    constexpr std::uint32_t kQueueRoom = 500;
    for (std::uint32_t n = 0; n < kUpdates; ++n) {
        const std::uint32_t i = (n * 10 + round) % 10000;
        const std::uint32_t ssi = gwsim::GeneratedSsi(i);
        const gwsim::Bytes record = gwsim::SsiRecordBytes(ssi, SSI_KIND_MOBILE, static_cast<std::uint16_t>(i % 2000),
            gwsim::GeneratedUserNumber(i), 0, "Renamed " + std::to_string((n * 7919 + round) % 10000));
        Deliver(gwsim::RegisterDataPayload(
            gwsim::RegisterKind::UpdateRecord, gwsim::RegisterPut(gwsim::RegisterType::Ssi, ssi, record)));
        if ((n + 1) % kQueueRoom == 0)
            g_library.reg.ProcessQueuedMessages();
    }
    g_library.reg.ProcessQueuedMessages();
}

void BM_UpdateTickOf1000SsisSortedByDescription(benchmark::State& state)
{
    LoadFullRegister();
    const GuiHostApi& host = g_library.guiAccess.Table();
    CRegisterBrowser browser(host);
    host.InitDownload();
    browser.ClearAll();
    browser.LoadAll();
    CRegisterPage& ssis = browser.Page(RegisterPageKind::Ssis);
    ssis.SortBy(2);
    ssis.SelectCell(5000, 0);
    std::uint32_t round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ApplySsiUpdates(round++);
        state.ResumeTiming();
        const std::int32_t result = browser.ProcessUpdates();
        if (result != -3) {
            state.SkipWithError("the updates did not all read");
            break;
        }
    }
    state.counters["rows"] = ssis.DataRowCount();
    state.counters["target_ms"] = 100;
}
BENCHMARK(BM_UpdateTickOf1000SsisSortedByDescription)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
