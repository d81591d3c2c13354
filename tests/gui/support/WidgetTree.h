// A window's controls as text, for tests that compare a whole dialog.
#pragma once

#include <wx/grid.h>
#include <wx/textctrl.h>
#include <wx/window.h>

#include <string>

#include "tests/gui/support/GuiTestSupport.h"

// The dialog's controls in creation order, one a line: class, id, label or
// text, and whether hidden or disabled. Ids the toolkit chose show as "-";
// the inside of a grid is the toolkit's and is left out.
inline void DumpTree(wxWindow* window, int depth, std::string& out)
{
    for (wxWindow* child : window->GetChildren()) {
        if (child->IsTopLevel())
            continue;
        out += std::string(static_cast<std::size_t>(depth) * 2, ' ');
        out += wxString(child->GetClassInfo()->GetClassName()).utf8_string();
        out += " ";
        out += child->GetId() >= 0 && child->GetId() < wxID_LOWEST ? std::to_string(child->GetId()) : "-";
        const wxString label = dynamic_cast<wxTextCtrl*>(child) != nullptr ? static_cast<wxTextCtrl*>(child)->GetValue()
                                                                           : child->GetLabel();
        if (!label.empty())
            out += " \"" + label.utf8_string() + "\"";
        if (!child->IsShown())
            out += " hidden";
        if (!child->IsEnabled())
            out += " disabled";
        out += "\n";
        if (dynamic_cast<wxGrid*>(child) == nullptr)
            DumpTree(child, depth + 1, out);
    }
}

inline std::string WidgetTree(wxWindowID id)
{
    std::string out;
    RunOnGui([&] { DumpTree(wxWindow::FindWindowById(id), 0, out); });
    return out;
}
