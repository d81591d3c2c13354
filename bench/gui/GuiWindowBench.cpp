// The subscriber window on an X server of the program's own (Xvfb), with
// the full register in the core: from SubscriberOpenGuiWindow to the first
// paint of the filled window's grid.
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/eventfilter.h>
#include <wx/grid.h>
#include <wx/window.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "gui/wx/GuiIds.h"
#include "gui/wx/RegisterPageWindow.h"
#include "gui/wx/SubscriberWindow.h"
#include "korvalden/KorvaldenApi.h"
#include "link/GatewayCatalogue.h"
#include "register/RegisterDownload.h"
#include "root/Library.h"
#include "tests/gui/support/Xvfb.h"
#include "tools/gwsim/RegisterScript.h"

// Given to the library in main, before any benchmark runs, as the source of the GUI entries.
extern "C" const GuiPluginEntries* KorvaldenGuiEntries();

namespace {

using Clock = std::chrono::steady_clock;

// Queues f on the wx event loop with CallAfter and blocks until it has run. It returns false if
// there is no app object or if 30 s pass first. The promise sits in a shared_ptr so the queued
// lambda keeps it alive even after this call has returned.
bool OnGui(std::function<void()> f)
{
    wxAppConsole* app = wxTheApp;
    if (app == nullptr)
        return false;
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    app->CallAfter([f = std::move(f), done] {
        f();
        done->set_value();
    });
    return finished.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
}

// Checks the condition once at the start and then every 1 ms, returning false only when the limit
// passes with the condition still false.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const Clock::time_point end = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

CSubscriberDlg* Window()
{
    return dynamic_cast<CSubscriberDlg*>(wxWindow::FindWindowById(kSubscriberWindowId));
}

// The time of the first paint of the shown page's grid once armed.
class CPaintWatch : public wxEventFilter {
public:
    // Set by the benchmark thread and cleared by the GUI thread at the first matching paint, so
    // only one paint per iteration is stamped.
    std::atomic<bool> armed { false };
    // A steady_clock tick count; 0 means no paint yet.
    std::atomic<Clock::rep> paintedAt { 0 };
    wxWindow* grid = nullptr;

    int FilterEvent(wxEvent& event) override
    {
        if (armed && event.GetEventType() == wxEVT_PAINT && event.GetEventObject() == grid) {
            paintedAt = Clock::now().time_since_epoch().count();
            armed = false;
        }
        // Event_Skip lets every event go on as normal, so the filter only observes.
        return Event_Skip;
    }
};

CPaintWatch g_watch;

bool StartFilled()
{
    if (KorvaldenApiStartup(20090219) != 0)
        return false;
    // Waits for the subscriber window to exist before the register is filled.
    if (!WaitFor([] { return Window() != nullptr; }, std::chrono::seconds(60)))
        return false;
    g_library.reg.Reset();
    for (const gwsim::Bytes& payload : gwsim::GeneratedRegister({ 1000, 2000, 10000 }))
        g_library.reg.Download().OnGatewayMessage(
            ToWire(GatewayMessage::RegisterData::kType), payload.data(), static_cast<std::uint16_t>(payload.size()));
    // The window counts as filled when its SSI count label reads 10000. The label is read on the
    // GUI thread, because wx controls are touched only there.
    const bool filled = WaitFor(
        [] {
            bool done = false;
            OnGui([&] { done = Window()->FindWindow(subscriber_ids::kSsiCount)->GetLabel() == "10000"; });
            return done;
        },
        std::chrono::seconds(60));
    OnGui([] {
        // The grid window of the first tab page is the paint target. The filter stays installed
        // until main removes it.
        g_watch.grid = Window()->Tabs()->Page(0)->Grid()->GetGridWindow();
        wxEvtHandler::AddFilter(&g_watch);
    });
    return filled;
}

void BM_OpenToFirstPaintOfTheFilledWindow(benchmark::State& state)
{
    // Static, so startup and filling run once however often the benchmark is run.
    static const bool started = StartFilled();
    if (!started) {
        state.SkipWithError("the window did not fill");
        return;
    }
    for (auto _ : state) {
        // The open window is closed first, so each iteration measures an open from scratch.
        // paintedAt is reset before arming so a stale stamp can't be read.
        OnGui([] { Window()->Close(); });
        g_watch.paintedAt = 0;
        g_watch.armed = true;
        const Clock::time_point start = Clock::now();
        SubscriberOpenGuiWindow();
        if (!WaitFor([] { return g_watch.paintedAt != 0; }, std::chrono::seconds(10))) {
            state.SkipWithError("no paint");
            break;
        }
        // Rebuilds a steady_clock time point from the raw count stored on the GUI thread,
        // comparable with start.
        const Clock::time_point painted { Clock::duration(g_watch.paintedAt.load()) };
        // Manual time counts only open-to-paint and leaves out the close.
        state.SetIterationTime(std::chrono::duration<double>(painted - start).count());
    }
    state.counters["target_ms"] = 150;
}
BENCHMARK(BM_OpenToFirstPaintOfTheFilledWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    // The X server must be up before the library creates any wx window.
    CXvfb xvfb;
    if (!xvfb.Start()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    g_library.gui.SetPluginEntriesForTest(&KorvaldenGuiEntries);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The filter is removed on the GUI thread before shutdown tears the app down.
    OnGui([] { wxEvtHandler::RemoveFilter(&g_watch); });
    KorvaldenApiShutdown();
    benchmark::Shutdown();
    return 0;
}
