// The toolkit's application object of one GUI run: both windows, created
// hidden at its start, the one-second tick that tells them the connection
// state, and what the run's windows read: the core's table and the access
// level.
#pragma once

#include <wx/app.h>
#include <wx/timer.h>

#include <atomic>
#include <cstdint>

#include "gui/host/GuiHostApi.h"
#include "gui/logic/ConnectionState.h"

class CGuiDlgBase;

class CGuiApp : public wxApp {
public:
    // host: the core's calls for this run; it outlives the run.
    explicit CGuiApp(const GuiHostApi& host);

    // The application object of the run on this thread; only the GUI thread
    // while it runs, and a post while the run accepts them, reach it.
    static CGuiApp& Running() { return *static_cast<CGuiApp*>(wxTheApp); }

    bool OnInit() override;
    int OnExit() override;

    const GuiHostApi& Host() const { return m_host; }
    // 1: the windows and dialogs may change data. Set before the windows
    // are created, read by them afterwards.
    void SetAccessLevel(std::uint32_t level) { m_accessLevel = level; }
    std::uint32_t AccessLevel() const { return m_accessLevel; }

    // From the core's threads: has the GUI thread open the window of a
    // request. One request of each kind waits at most: an application that
    // asks again and again does not flood the GUI thread, whose stop would
    // wait behind them.
    void PostOpen(std::uint32_t request);
    // A request from the core: shows and raises the window.
    void Open(std::uint32_t request);
    // The stop: every parent-modal loop ends as Cancel, innermost first; the
    // configuration window goes, then the subscriber window, then the loop.
    void Quit();

private:
    void OnTimerTick(wxTimerEvent& event);

    const GuiHostApi& m_host;
    std::uint32_t m_accessLevel = 0;
    std::atomic<bool> m_openWaiting[2] {};
    CGuiDlgBase* m_configuration = nullptr;
    CGuiDlgBase* m_subscriber = nullptr;
    wxTimer m_timer;
    wxTimer m_quitRetry;
    CConnectionStateTeller m_teller;
    bool m_ending = false;
};
