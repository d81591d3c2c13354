// A real click on one arrow of a spin button, through the X server, and a
// look at whether the GUI thread still answers afterwards.
#pragma once

#include <wx/spinbutt.h>
#include <wx/uiaction.h>

#include <chrono>

#include "tests/gui/support/GuiTestSupport.h"

enum class SpinArrow { Up, Down };

// From the test thread. False when the click could not be made (no spin, or
// the GUI thread is not answering).
inline bool RealClickSpin(wxSpinButton* spin, SpinArrow arrow)
{
    return RunOnGui(
        [spin, arrow] {
            // Side by side ("-" left, "+" right, as GTK 3 draws it) or one
            // above the other ("+" on top).
            const wxSize size = spin->GetClientSize();
            const bool up = arrow == SpinArrow::Up;
            const wxPoint point = size.x > size.y ? wxPoint(up ? size.x * 3 / 4 : size.x / 4, size.y / 2)
                                                  : wxPoint(size.x / 2, up ? size.y / 4 : size.y * 3 / 4);
            wxUIActionSimulator input;
            input.MouseMove(spin->ClientToScreen(point));
            input.MouseClick();
        },
        std::chrono::seconds(5));
}

// The GUI thread takes the next input at once: a call posted to it comes
// back within a second, twice over (the click's own events come first).
inline bool GuiAnswersWithinASecond()
{
    return RunOnGui([] {}, std::chrono::seconds(1)) && RunOnGui([] {}, std::chrono::seconds(1));
}
