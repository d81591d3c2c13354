// libKorvaldenGui.so: the GUI thread and the one symbol the core looks up.
//
// One GUI thread runs the toolkit for both windows: it starts the toolkit,
// creates the windows hidden, runs the event loop and cleans the toolkit up
// again, so that the next start runs anew in the same process (the library
// is never unloaded). Other threads reach it only through posted calls,
// guarded by g_lock and the accepting flag, so a post that races a stop or
// the end of the thread does nothing.
#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/thread.h>

#include <glib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "gui/host/GuiHostApi.h"
#include "gui/wx/DisplayLoss.h"
#include "gui/wx/GuiApp.h"
#include "gui/wx/GuiHostAccess.h"
#include "platform/Thread.h"

namespace {

constexpr auto kStartWait = std::chrono::seconds(5);
constexpr auto kStopWait = std::chrono::seconds(5);
constexpr const char* kGuiNotAvailable = "==>Error GUI not available";
constexpr const char* kGuiThreadStuck = "==>Error GUI thread did not stop";

enum class Phase { Idle, Starting, Running, Abandoned, Failed };

std::mutex g_lock;
std::condition_variable g_changed;
Phase g_phase = Phase::Idle;
bool g_accepting = false;
bool g_threadEnded = true;
bool g_startWaiting = false;
std::thread g_thread;
// A display once lost leaves the toolkit without one for good.
std::atomic<bool> g_displayLost { false };
// A GUI thread that did not end within its stop keeps the toolkit: no later
// start runs another beside it.
bool g_threadStuck = false;
// Toolkit messages reach the log once the windows exist: a failed start is
// told by the core's one line.
std::atomic<bool> g_forwardLog { false };

const GuiHostApi* g_host = nullptr;
// One request of each kind waits at most: an application that asks again
// and again does not flood the GUI thread, whose stop would wait behind them.
std::atomic<bool> g_openWaiting[2] {};
std::atomic<std::uint32_t> g_accessLevel { 0 };

void HostLog(const char* line)
{
    if (g_host != nullptr && g_host->LogLine != nullptr)
        g_host->LogLine(line);
}

class CHostLog : public wxLog {
protected:
    void DoLogTextAtLevel(wxLogLevel level, const wxString& text) override
    {
        if (g_forwardLog && level <= wxLOG_Info)
            HostLog(text.utf8_str());
    }
};

void OnAssert(const wxString& file, int line, const wxString&, const wxString& condition, const wxString& message)
{
    if (!g_forwardLog)
        return;
    char text[128];
    std::snprintf(text, sizeof(text), "==>GUI check failed: %s (%s) at %s:%d",
        static_cast<const char*>(message.utf8_str()), static_cast<const char*>(condition.utf8_str()),
        static_cast<const char*>(file.AfterLast('/').utf8_str()), line);
    HostLog(text);
}

// On the GUI thread, which is parked for good once this returns: it ends
// as far as starts and stops are concerned, and the toolkit is not touched.
void OnDisplayLost()
{
    g_displayLost = true;
    g_forwardLog = false;
    std::lock_guard<std::mutex> lock(g_lock);
    g_accepting = false;
    if (g_phase == Phase::Starting || g_phase == Phase::Abandoned)
        g_phase = Phase::Failed;
    if (g_thread.joinable() && g_thread.get_id() == std::this_thread::get_id())
        g_thread.detach();
    g_threadEnded = true;
    g_changed.notify_all();
}

// True when the windows ran; false when the toolkit did not start.
bool RunToolkit()
{
    wxApp::SetInstance(new CGuiApp());
    static char name[] = "korvalden";
    int argc = 1;
    char* argv[] = { name, nullptr };
    if (!wxEntryStart(argc, argv))
        return false;
    WatchDisplayLoss(&OnDisplayLost);
    auto* app = static_cast<CGuiApp*>(wxTheApp);
    if (!app->CallOnInit()) {
        app->OnExit();
        wxEntryCleanup();
        return false;
    }
    bool run = false;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        run = g_phase == Phase::Starting && !g_displayLost;
        // Requests still waiting in the last run's queue went with it.
        for (std::atomic<bool>& waiting : g_openWaiting)
            waiting = false;
        g_phase = run ? Phase::Running : Phase::Failed;
        // Posts now reach the windows; those before are dropped.
        g_accepting = run;
        g_changed.notify_all();
    }
    if (run) {
        g_forwardLog = true;
        app->OnRun();
    }
    {
        std::lock_guard<std::mutex> lock(g_lock);
        g_accepting = false;
    }
    g_forwardLog = false;
    app->OnExit();
    wxEntryCleanup();
    return true;
}

void GuiThreadMain()
{
    const bool lowered = PlatformLowestPriorityForThisThread();
    wxSetAssertHandler(&OnAssert);
    // wxEntryCleanup deletes the active target. Until the toolkit starts on
    // this thread an earlier run's thread counts as its main one, whose
    // messages would wait for it: this thread gets a target of its own too.
    wxLog::SetActiveTarget(new CHostLog());
    CHostLog threadLog;
    const bool ownTarget = !wxThread::IsMain();
    if (ownTarget)
        wxLog::SetThreadActiveTarget(&threadLog);

    // The toolkit needs GLib's default main context; a host that runs its
    // own GLib loop (a GTK application, Qt on GLib) owns it, and two loops
    // on it would take each other's events.
    GMainContext* context = g_main_context_default();
    bool ran = false;
    if (g_main_context_acquire(context)) {
        ran = RunToolkit();
        g_main_context_release(context);
    }
    if (ownTarget)
        wxLog::SetThreadActiveTarget(nullptr);
    delete wxLog::SetActiveTarget(nullptr);

    std::lock_guard<std::mutex> lock(g_lock);
    if (!ran) {
        g_phase = Phase::Failed;
        // A start that no longer waits for the windows tells it here.
        if (!g_startWaiting)
            HostLog(kGuiNotAvailable);
    } else if (!lowered)
        HostLog("==>GUI thread priority not lowered");
    g_threadEnded = true;
    g_changed.notify_all();
}

// With g_lock held: joins a GUI thread that has ended; false while one
// still runs (a start or stop that waited in vain).
bool ReapThread()
{
    if (!g_threadEnded)
        return false;
    if (g_thread.joinable())
        g_thread.join();
    return true;
}

std::int32_t Start(const GuiHostApi* host)
{
    if (host == nullptr || host->version != KORVALDEN_GUI_HOST_API_VERSION || host->size < sizeof(GuiHostApi))
        return -1;
    std::unique_lock<std::mutex> lock(g_lock);
    if (g_displayLost || g_threadStuck || g_phase == Phase::Running || !ReapThread())
        return -1;
    g_host = host;
    g_phase = Phase::Starting;
    g_threadEnded = false;
    try {
        g_thread = std::thread(&GuiThreadMain);
    } catch (const std::system_error&) {
        g_phase = Phase::Idle;
        g_threadEnded = true;
        return -1;
    }
    PlatformNameThread(g_thread, "korvalden-gui");
    g_startWaiting = true;
    g_changed.wait_for(lock, kStartWait, [] { return g_phase != Phase::Starting; });
    g_startWaiting = false;
    // A toolkit slower than the wait still brings its windows up later.
    if (g_phase == Phase::Running || g_phase == Phase::Starting)
        return 0;
    g_changed.wait_for(lock, kStopWait, [] { return g_threadEnded; });
    ReapThread();
    return -1;
}

void Stop()
{
    std::unique_lock<std::mutex> lock(g_lock);
    if (g_accepting) {
        g_accepting = false;
        wxTheApp->CallAfter([] { static_cast<CGuiApp*>(wxTheApp)->Quit(); });
    } else if (g_phase == Phase::Starting) {
        g_phase = Phase::Abandoned; // the thread ends on its own once it gets there
    }
    // A lost display counts as ended, so this never waits on a parked
    // thread. A toolkit that hangs must not hang the host's shut-down too:
    // after the bound the thread is left where it is, and the windows stay
    // away for the rest of the process, as after a lost display.
    if (!g_changed.wait_for(lock, kStopWait, [] { return g_threadEnded; })) {
        g_threadStuck = true;
        g_forwardLog = false;
        if (g_thread.joinable())
            g_thread.detach();
        HostLog(kGuiThreadStuck);
    }
    ReapThread();
    g_phase = Phase::Idle;
}

void Post(std::uint32_t request)
{
    if (request != KORVALDEN_GUI_OPEN_CONFIG_WINDOW && request != KORVALDEN_GUI_OPEN_SUBSCRIBER_WINDOW)
        return;
    std::atomic<bool>& waiting = g_openWaiting[request == KORVALDEN_GUI_OPEN_SUBSCRIBER_WINDOW ? 1 : 0];
    std::lock_guard<std::mutex> lock(g_lock);
    if (!g_accepting || waiting.exchange(true))
        return;
    wxTheApp->CallAfter([request, &waiting] {
        waiting = false;
        static_cast<CGuiApp*>(wxTheApp)->Open(request);
    });
}

constexpr GuiPluginEntries kEntries { KORVALDEN_GUI_PLUGIN_VERSION, &Start, &Stop, &Post };

} // namespace

const GuiHostApi& Host()
{
    return *g_host;
}

void SetGuiAccessLevel(std::uint32_t level)
{
    g_accessLevel = level;
}

std::uint32_t GetGuiAccessLevel()
{
    return g_accessLevel;
}

extern "C" __attribute__((visibility("default"))) const GuiPluginEntries* KorvaldenGuiEntries()
{
    return &kEntries;
}
