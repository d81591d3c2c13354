// The toolkit's application object of one GUI run: both windows, created
// hidden at its start, and the one-second tick that tells them the
// connection state.
#pragma once

#include <wx/app.h>
#include <wx/timer.h>

#include <cstdint>

#include "gui/logic/ConnectionState.h"

class CGuiDlgBase;

class CGuiApp : public wxApp {
public:
    CGuiApp();

    bool OnInit() override;
    int OnExit() override;

    // A request from the core: shows and raises the window.
    void Open(std::uint32_t request);
    // The stop: every parent-modal loop ends as Cancel, innermost first; the
    // configuration window goes, then the subscriber window, then the loop.
    void Quit();

private:
    void OnTimerTick(wxTimerEvent& event);

    CGuiDlgBase* m_configuration = nullptr;
    CGuiDlgBase* m_subscriber = nullptr;
    wxTimer m_timer;
    wxTimer m_quitRetry;
    CConnectionStateTeller m_teller;
    bool m_ending = false;
};
