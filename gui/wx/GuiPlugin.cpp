// libKorvaldenGui.so: the GUI thread and the one symbol the core looks up.
//
// One GUI thread runs the toolkit for both windows: it starts the toolkit,
// creates the windows hidden, runs the event loop and cleans the toolkit up
// again, so that the next start runs anew in the same process (the library
// is never unloaded). Other threads reach it only through posted calls,
// guarded by the runs' lock and accepting flag, so a post that races a stop
// or the end of the thread does nothing.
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
#include "platform/Thread.h"

namespace {

constexpr auto kStartWait = std::chrono::seconds(5);
constexpr auto kStopWait = std::chrono::seconds(5);
constexpr const char* kGuiNotAvailable = "==>Error GUI not available";
constexpr const char* kGuiThreadStuck = "==>Error GUI thread did not stop";

enum class Phase { Idle, Starting, Running, Abandoned, Failed };

// The plugin's side of the runs, one for the process. It is not the
// application object's: that object lives for one run on the GUI thread,
// while this outlives every run. The core's Start, Stop and Post come from
// other threads before, during and after a run; a thread that did not stop
// in time or met a lost display is still there after the run's end, and so
// is the fact that no later start may run beside it. The toolkit's log and
// assertion handlers are process-wide too, and reach the host's log through
// the table kept here.
class CGuiRuns {
public:
    std::int32_t Start(const GuiHostApi* host);
    void Stop();
    void Post(std::uint32_t request);

    // On any thread: a line for the host's log. The toolkit's lines go
    // there only while the windows run.
    void Log(const char* line) const;
    bool ForwardsToolkitLog() const { return m_forwardLog; }
    // On the GUI thread, which is parked for good once this returns: it ends
    // as far as starts and stops are concerned, and the toolkit is not
    // touched.
    void OnDisplayLost();

private:
    void ThreadMain();
    bool RunToolkit();
    bool ReapThread();

    // Guards the phase, the flags and the thread. The host's table is set
    // under it by a start, before the GUI thread that reads it begins.
    std::mutex m_lock;
    std::condition_variable m_changed;
    Phase m_phase = Phase::Idle;
    // Posts reach the windows only while this is set.
    bool m_accepting = false;
    bool m_threadEnded = true;
    bool m_startWaiting = false;
    std::thread m_thread;
    // The table of the last start; the core's tables outlive the runs.
    const GuiHostApi* m_host = nullptr;
    // A display once lost leaves the toolkit without one for good.
    std::atomic<bool> m_displayLost { false };
    // A GUI thread that did not end within its stop keeps the toolkit: no
    // later start runs another beside it.
    bool m_threadStuck = false;
    // Toolkit messages reach the log once the windows exist: a failed start
    // is told by the core's one line.
    std::atomic<bool> m_forwardLog { false };
};

CGuiRuns g_runs;

class CHostLog : public wxLog {
protected:
    void DoLogTextAtLevel(wxLogLevel level, const wxString& text) override
    {
        if (g_runs.ForwardsToolkitLog() && level <= wxLOG_Info)
            g_runs.Log(text.utf8_str());
    }
};

void OnAssert(const wxString& file, int line, const wxString&, const wxString& condition, const wxString& message)
{
    if (!g_runs.ForwardsToolkitLog())
        return;
    char text[128];
    std::snprintf(text, sizeof(text), "==>GUI check failed: %s (%s) at %s:%d",
        static_cast<const char*>(message.utf8_str()), static_cast<const char*>(condition.utf8_str()),
        static_cast<const char*>(file.AfterLast('/').utf8_str()), line);
    g_runs.Log(text);
}

void CGuiRuns::Log(const char* line) const
{
    if (m_host != nullptr && m_host->LogLine != nullptr)
        m_host->LogLine(line);
}

void CGuiRuns::OnDisplayLost()
{
    m_displayLost = true;
    m_forwardLog = false;
    std::lock_guard<std::mutex> lock(m_lock);
    m_accepting = false;
    if (m_phase == Phase::Starting || m_phase == Phase::Abandoned)
        m_phase = Phase::Failed;
    if (m_thread.joinable() && m_thread.get_id() == std::this_thread::get_id())
        m_thread.detach();
    m_threadEnded = true;
    m_changed.notify_all();
}

// True when the windows ran; false when the toolkit did not start.
bool CGuiRuns::RunToolkit()
{
    wxApp::SetInstance(new CGuiApp(*m_host));
    static char name[] = "korvalden";
    int argc = 1;
    char* argv[] = { name, nullptr };
    if (!wxEntryStart(argc, argv))
        return false;
    WatchDisplayLoss([] { g_runs.OnDisplayLost(); });
    CGuiApp& app = CGuiApp::Running();
    if (!app.CallOnInit()) {
        app.OnExit();
        wxEntryCleanup();
        return false;
    }
    bool run = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        run = m_phase == Phase::Starting && !m_displayLost;
        m_phase = run ? Phase::Running : Phase::Failed;
        // Posts now reach the windows; those before are dropped, and those
        // still waiting in the last run's queue went with it.
        m_accepting = run;
        m_changed.notify_all();
    }
    if (run) {
        m_forwardLog = true;
        app.OnRun();
    }
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_accepting = false;
    }
    m_forwardLog = false;
    app.OnExit();
    wxEntryCleanup();
    return true;
}

void CGuiRuns::ThreadMain()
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

    std::lock_guard<std::mutex> lock(m_lock);
    if (!ran) {
        m_phase = Phase::Failed;
        // A start that no longer waits for the windows tells it here.
        if (!m_startWaiting)
            Log(kGuiNotAvailable);
    } else if (!lowered)
        Log("==>GUI thread priority not lowered");
    m_threadEnded = true;
    m_changed.notify_all();
}

// With m_lock held: joins a GUI thread that has ended; false while one
// still runs (a start or stop that waited in vain).
bool CGuiRuns::ReapThread()
{
    if (!m_threadEnded)
        return false;
    if (m_thread.joinable())
        m_thread.join();
    return true;
}

std::int32_t CGuiRuns::Start(const GuiHostApi* host)
{
    if (host == nullptr || host->version != KORVALDEN_GUI_HOST_API_VERSION || host->size < sizeof(GuiHostApi))
        return -1;
    std::unique_lock<std::mutex> lock(m_lock);
    if (m_displayLost || m_threadStuck || m_phase == Phase::Running || !ReapThread())
        return -1;
    m_host = host;
    m_phase = Phase::Starting;
    m_threadEnded = false;
    try {
        m_thread = std::thread(&CGuiRuns::ThreadMain, this);
    } catch (const std::system_error&) {
        m_phase = Phase::Idle;
        m_threadEnded = true;
        return -1;
    }
    PlatformNameThread(m_thread, "korvalden-gui");
    m_startWaiting = true;
    m_changed.wait_for(lock, kStartWait, [this] { return m_phase != Phase::Starting; });
    m_startWaiting = false;
    // A toolkit slower than the wait still brings its windows up later.
    if (m_phase == Phase::Running || m_phase == Phase::Starting)
        return 0;
    m_changed.wait_for(lock, kStopWait, [this] { return m_threadEnded; });
    ReapThread();
    return -1;
}

void CGuiRuns::Stop()
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (m_accepting) {
        m_accepting = false;
        wxTheApp->CallAfter([] { CGuiApp::Running().Quit(); });
    } else if (m_phase == Phase::Starting) {
        m_phase = Phase::Abandoned; // the thread ends on its own once it gets there
    }
    // A lost display counts as ended, so this never waits on a parked
    // thread. A toolkit that hangs must not hang the host's shut-down too:
    // after the bound the thread is left where it is, and the windows stay
    // away for the rest of the process, as after a lost display.
    if (!m_changed.wait_for(lock, kStopWait, [this] { return m_threadEnded; })) {
        m_threadStuck = true;
        m_forwardLog = false;
        if (m_thread.joinable())
            m_thread.detach();
        Log(kGuiThreadStuck);
    }
    ReapThread();
    m_phase = Phase::Idle;
}

void CGuiRuns::Post(std::uint32_t request)
{
    if (request != KORVALDEN_GUI_OPEN_CONFIG_WINDOW && request != KORVALDEN_GUI_OPEN_SUBSCRIBER_WINDOW)
        return;
    // While posts are accepted the run's application object stands: it is
    // built before and ends after.
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_accepting)
        CGuiApp::Running().PostOpen(request);
}

constexpr GuiPluginEntries kEntries {
    KORVALDEN_GUI_PLUGIN_VERSION,
    [](const GuiHostApi* host) { return g_runs.Start(host); },
    [] { g_runs.Stop(); },
    [](std::uint32_t request) { g_runs.Post(request); },
};

} // namespace

extern "C" __attribute__((visibility("default"))) const GuiPluginEntries* KorvaldenGuiEntries()
{
    return &kEntries;
}
