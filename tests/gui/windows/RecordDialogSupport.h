// Driving the record dialogs from a test: the plugin is linked in beside the
// core, the subscriber window is the dialogs' parent, and every touch of a
// window runs on the GUI thread.
#pragma once

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/grid.h>
#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>

#include "gui/wx/GuiIds.h"
#include "gui/wx/ParentModal.h"
#include "korvalden/KorvaldenApi.h"
#include "root/Library.h"
#include "tests/gui/support/GuiTestSupport.h"
#include "tests/support/WorkingFolder.h"

// The plugin's entry table, resolved at link time; SetUp hands this function to the library before
// startup so the dialogs come from the linked plugin.
extern "C" const GuiPluginEntries* KorvaldenGuiEntries();

namespace guitest {

using namespace std::chrono_literals;
// The longest any poll in this header waits for a window to come up, for a dialog to end or for a
// message box to close.
inline constexpr auto kDialogWait = 60s;

// Starts the whole application under the virtual display for each test and shuts it down after;
// Open and Ends are used as a pair, since Ends watches the result that Open resets.
class RecordDialogTest : public testing::Test {
protected:
    // The order matters: the plugin entries and DISPLAY must be in place before
    // KorvaldenApiStartup creates any window, and each ASSERT stops SetUp at the first step that
    // fails.
    void SetUp() override
    {
        g_library.gui.SetPluginEntriesForTest(&KorvaldenGuiEntries);
        ASSERT_TRUE(ProcessXvfb().Running()) << "Xvfb did not start";
        setenv("DISPLAY", ProcessXvfb().Display().c_str(), 1);
        ASSERT_TRUE(folder.Enter("korvalden-record-dialogs"));
        GuiRanInThisProcess() = true;
        ASSERT_EQ(KorvaldenApiStartup(20090219), 0);
        // Startup only counts as done once the subscriber window is up, since Open looks it up by
        // id as the dialogs' parent.
        ASSERT_TRUE(WindowComesUp(kSubscriberWindowId));
    }
    void TearDown() override
    {
        // The application is shut down while the test is still inside its working folder, which is
        // left only afterwards.
        KorvaldenApiShutdown();
        EXPECT_TRUE(folder.Leave());
    }

    // Runs the dialog that make builds, parent-modal on the subscriber
    // window, and waits until it is shown; its code lands in result.
    template <typename Make> wxDialog* Open(Make make, std::atomic<int>& result)
    {
        // Reset first: Ends treats any non-zero value as the dialog's code, so a code left from an
        // earlier dialog would make it return at once.
        result = 0;
        // CallAfter queues the dialog on the GUI thread's event loop, so make's modal loop runs
        // there while this thread goes on polling; make receives the subscriber window as found at
        // that moment.
        wxTheApp->CallAfter([make, &result] {
            wxWindow* parent = wxWindow::FindWindowById(kSubscriberWindowId);
            result = make(parent);
        });
        wxDialog* shown = nullptr;
        Eventually(
            [&] {
                RunOnGui([&] {
                    for (wxWindow* window : wxTopLevelWindows) {
                        auto* dialog = dynamic_cast<wxDialog*>(window);
                        // A dialog counts only while it is shown, exactly one parent-modal level
                        // runs, and its id is neither the subscriber's nor the configuration
                        // window's, which would otherwise match; if several match, the last one in
                        // wxTopLevelWindows wins.
                        if (dialog != nullptr && dialog->IsShown() && ParentModalDepth() == 1
                            && dialog->GetId() != kSubscriberWindowId && dialog->GetId() != kConfigurationWindowId)
                            shown = dialog;
                    }
                });
                return shown != nullptr;
            },
            kDialogWait);
        // Time for the server to map and paint it: only the screenshots read
        // the screen, no check does.
        for (int round = 0; shown != nullptr && round < 10; ++round) {
            RunOnGui([shown] { shown->Update(); });
            usleep(30000);
        }
        // Null when no such dialog was shown within kDialogWait.
        return shown;
    }
    // True once the dialog stored its non-zero code in result; false if that did not happen within
    // kDialogWait.
    bool Ends(std::atomic<int>& result)
    {
        return Eventually([&] { return result.load() != 0; }, kDialogWait);
    }

    // Entered in SetUp and left in TearDown.
    CWorkingFolder folder;
};

// On the GUI thread.
template <typename T> T* Child(wxWindow* dialog, int id)
{
    // Null when the id is absent or the control is of another type.
    return dynamic_cast<T*>(dialog->FindWindow(id));
}

// Sends the event the control's own kind would raise: a check box is toggled first and the event
// carries its new value, a radio button is selected first, and any other control gets a button
// event with its id.
inline void Click(wxWindow* dialog, int id)
{
    wxWindow* window = dialog->FindWindow(id);
    // An ASSERT in a void function returns from Click only, not from the test; the streamed id
    // names the missing control.
    ASSERT_NE(window, nullptr) << id;
    if (auto* check = dynamic_cast<wxCheckBox*>(window)) {
        // Example: an unchecked box becomes checked and the event's int is 1, as a real click
        // reports it.
        check->SetValue(!check->GetValue());
        wxCommandEvent event(wxEVT_CHECKBOX, id);
        event.SetEventObject(check);
        event.SetInt(check->GetValue());
        check->GetEventHandler()->ProcessEvent(event);
        return;
    }
    if (auto* radio = dynamic_cast<wxRadioButton*>(window)) {
        radio->SetValue(true);
        wxCommandEvent event(wxEVT_RADIOBUTTON, id);
        event.SetEventObject(radio);
        radio->GetEventHandler()->ProcessEvent(event);
        return;
    }
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

inline void Type(wxWindow* dialog, int id, const std::string& text)
{
    auto* edit = Child<wxTextCtrl>(dialog, id);
    ASSERT_NE(edit, nullptr) << id;
    // SetValue, unlike ChangeValue, raises the text event, so the dialog reacts as it would to
    // typing.
    edit->SetValue(wxString::FromUTF8(text));
}

// Returns what a test compares: an edit's contents, a choice's selected string, otherwise the
// label; "<missing>" for an absent id lets the comparison fail with a readable value.
inline std::string TextOf(wxWindow* dialog, int id)
{
    wxWindow* window = dialog->FindWindow(id);
    if (window == nullptr)
        return "<missing>";
    if (auto* edit = dynamic_cast<wxTextCtrl*>(window))
        return std::string(edit->GetValue().utf8_str());
    if (auto* combo = dynamic_cast<wxChoice*>(window))
        return std::string(combo->GetStringSelection().utf8_str());
    return std::string(window->GetLabel().utf8_str());
}

// A grid cell of a window row (the header is row 0).
inline std::string Cell(wxWindow* dialog, int row, int column, int gridId = 1063)
{
    auto* grid = Child<wxGrid>(dialog, gridId);
    if (grid == nullptr)
        return "<no grid>";
    // Window row 1 is grid row 0, because the window counts the header as row 0 and wxGrid does
    // not.
    return std::string(grid->GetCellValue(row - 1, column).utf8_str());
}

inline std::string Header(wxWindow* dialog, int column, int gridId = 1063)
{
    auto* grid = Child<wxGrid>(dialog, gridId);
    // Column labels come from the grid's header, which is not a row of cells.
    return grid == nullptr ? "<no grid>" : std::string(grid->GetColLabelValue(column).utf8_str());
}

// A left click on a grid cell, as the grid reports it.
inline void ClickCell(wxWindow* dialog, int row, int column, int gridId = 1063)
{
    auto* grid = Child<wxGrid>(dialog, gridId);
    ASSERT_NE(grid, nullptr);
    // The same row shift as Cell; the event goes straight to the grid's handler, so neither the
    // mouse nor the screen is involved.
    wxGridEvent event(grid->GetId(), wxEVT_GRID_CELL_LEFT_CLICK, grid, row - 1, column);
    grid->GetEventHandler()->ProcessEvent(event);
}

// The kind and the state of one control, for the widget tables.
struct ControlView {
    std::string kind;
    std::string label;
    bool shown = false;
    bool enabled = false;
    bool editable = false;
    int maxLength = -1;
};

// Shown, enabled and label are read from any control found; the casts then pick the kind and, for
// edits and choices, replace the label with the value they show. A missing id gives kind "missing"
// with the other fields at their defaults.
inline ControlView ViewControl(wxWindow* dialog, int id)
{
    ControlView view;
    wxWindow* window = dialog->FindWindow(id);
    if (window == nullptr) {
        view.kind = "missing";
        return view;
    }
    view.shown = window->IsShown();
    view.enabled = window->IsEnabled();
    view.label = std::string(window->GetLabel().utf8_str());
    if (auto* edit = dynamic_cast<wxTextCtrl*>(window)) {
        view.kind = "edit";
        view.editable = edit->IsEditable();
        // An edit's label is not what the operator sees, so its value takes its place.
        view.label = std::string(edit->GetValue().utf8_str());
    } else if (dynamic_cast<wxCheckBox*>(window) != nullptr) {
        view.kind = "check";
    } else if (dynamic_cast<wxRadioButton*>(window) != nullptr) {
        view.kind = "radio";
    } else if (dynamic_cast<wxButton*>(window) != nullptr) {
        view.kind = "button";
    } else if (auto* combo = dynamic_cast<wxChoice*>(window)) {
        view.kind = "combo";
        view.label = std::string(combo->GetStringSelection().utf8_str());
    } else if (dynamic_cast<wxStaticText*>(window) != nullptr) {
        view.kind = "static";
    } else if (dynamic_cast<wxGrid*>(window) != nullptr) {
        view.kind = "grid";
    } else {
        view.kind = "other";
    }
    return view;
}

// A message box of the dialog, answered with OK once it is up; its text.
inline std::string AnswerMessageBox()
{
    std::string text;
    Eventually(
        [&] {
            RunOnGui([&] {
                // Depth 2 means a box runs modal inside the dialog's own modal loop; at any other
                // depth this pass answers nothing.
                if (ParentModalDepth() != 2)
                    return;
                for (wxWindow* window : wxTopLevelWindows) {
                    auto* box = dynamic_cast<wxGenericMessageDialog*>(window);
                    if (box == nullptr || !box->IsShown())
                        continue;
                    text = std::string(box->GetMessage().utf8_str());
                    // Ends the box's modal run with wxID_OK, which the dialog code that raised it
                    // receives.
                    box->EndModal(wxID_OK);
                }
            });
            // Done only once a message has been captured.
            return !text.empty();
        },
        kDialogWait);
    // Back in the dialog's own loop before the test goes on.
    Eventually(
        [] {
            std::size_t depth = 0;
            RunOnGui([&] { depth = ParentModalDepth(); });
            return depth < 2;
        },
        kDialogWait);
    // The box's message, or empty when none came up within kDialogWait.
    return text;
}

} // namespace guitest
