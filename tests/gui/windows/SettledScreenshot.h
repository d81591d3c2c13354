// A dialog's picture once the X server shows it drawn and still: a window
// just shown or just changed may not be painted yet, so the picture is taken
// only when two grabs some event-loop rounds apart agree. From the test
// thread; into <build>/gui-screenshots/<name>.png. It brings the X headers,
// whose macros clash with names of the windows' code: include it last.
#pragma once

#include <unistd.h>
#include <wx/image.h>
#include <wx/window.h>

#include <cstring>
#include <string>
#include <sys/stat.h>

#include "tests/gui/support/GuiTestSupport.h"
#include "tests/gui/support/ScreenGrab.h"

namespace guitest {

inline bool SameImage(const wxImage& a, const wxImage& b)
{
    return a.IsOk() && b.IsOk() && a.GetSize() == b.GetSize()
        && std::memcmp(a.GetData(), b.GetData(), static_cast<std::size_t>(a.GetWidth() * a.GetHeight() * 3)) == 0;
}

// The window's client area as the server shows it; on the GUI thread.
inline wxImage GrabClientArea(wxWindow* window)
{
    const wxSize size = window->GetClientSize();
    if (!window->IsShown() || size.x <= 0 || size.y <= 0)
        return wxImage();
    return GrabScreen(wxRect(window->ClientToScreen(wxPoint(0, 0)), size));
}

inline bool SettledScreenshot(wxWindow* window, const std::string& name)
{
    wxImage last;
    wxImage now;
    for (int round = 0; round < 40; ++round) {
        RunOnGui([window] {
            window->Refresh();
            window->Update();
        });
        usleep(50000);
        RunOnGui([&] { now = GrabClientArea(window); });
        if (round >= 2 && SameImage(now, last))
            break;
        last = now;
    }
    if (!now.IsOk())
        return false;
    bool saved = false;
    RunOnGui([&] { saved = SavePicture(now, name); });
    return saved;
}

} // namespace guitest
