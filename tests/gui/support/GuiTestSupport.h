// Reaching the plugin's windows from a test: the test links the same
// toolkit, so the GUI thread's application object and windows are found
// through it. Everything that touches a window runs on the GUI thread.
#pragma once

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/textctrl.h>
#include <wx/window.h>

#include <chrono>
#include <dirent.h>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <vector>
#include <wx/eventfilter.h>
#include <wx/timer.h>

#include "tests/gui/support/PngFile.h"
#include "tests/gui/support/ProcessView.h"
#include "tests/gui/support/Xvfb.h"

// Runs f on the GUI thread and waits up to thirty seconds for it; false when
// no GUI runs or f did not come back in time.
inline bool RunOnGui(std::function<void()> f, std::chrono::milliseconds wait = std::chrono::seconds(30))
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
    return finished.wait_for(wait) == std::future_status::ready;
}

// The GUI thread's id; 0 when no GUI runs.
inline long GuiThreadId()
{
    long tid = 0;
    RunOnGui([&] { tid = gettid(); });
    return tid;
}

// What a window looks like to a test, read on the GUI thread.
struct WindowView {
    bool exists = false;
    bool shown = false;
    bool enabled = false;
    std::string title;
    std::string text; // the label (an edit's text) of the child with textId, if any
    const void* identity = nullptr;
};

inline WindowView ViewWindow(wxWindowID id, wxWindowID textId = wxID_ANY)
{
    WindowView view;
    RunOnGui([&] {
        wxWindow* window = wxWindow::FindWindowById(id);
        if (window == nullptr || window->IsBeingDeleted())
            return;
        view.exists = true;
        view.shown = window->IsShown();
        view.enabled = window->IsEnabled();
        view.title = window->GetLabel().utf8_string();
        view.identity = window;
        if (textId != wxID_ANY)
            if (wxWindow* text = window->FindWindow(textId)) {
                auto* edit = dynamic_cast<wxTextCtrl*>(text);
                view.text = (edit != nullptr ? edit->GetValue() : text->GetLabel()).utf8_string();
            }
    });
    return view;
}

// Waits up to wait for the condition, checked every 20 ms.
inline bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds wait)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        usleep(20000);
    }
    return true;
}

// Start-up waits at most 5 s for the windows; on a busy machine they may
// come a little later.
inline bool WindowComesUp(wxWindowID id)
{
    return Eventually([id] { return ViewWindow(id).exists; }, std::chrono::seconds(60));
}

// A picture of a shown window into <build>/gui-screenshots/<name>.png, for a
// reader of a failed run; on the GUI thread.
inline bool Screenshot(wxWindow* window, const std::string& name)
{
    if (window == nullptr || !window->IsShown())
        return false;
    // Drawn first, or the picture shows what was there before. The client
    // area is read from the screen: a client DC of this toolkit cannot be
    // read back, and the X server has no compositor that hides a window.
    window->Update();
    const wxSize size = window->GetClientSize();
    const wxPoint origin = window->ClientToScreen(wxPoint(0, 0));
    wxBitmap bitmap(size);
    wxMemoryDC memory(bitmap);
    wxScreenDC screen;
    memory.Blit(0, 0, size.x, size.y, &screen, origin.x, origin.y);
    memory.SelectObject(wxNullBitmap);
    return SavePicture(bitmap.ConvertToImage(), name);
}

// Watches, on the GUI thread, the connection states the windows are told (in
// order, with the window told) and the one-second ticks. Install and Remove
// go through RunOnGui.
class CMessageRecorder : public wxEventFilter {
public:
    struct Tell {
        wxWindowID window;
        int state;
        bool operator==(const Tell&) const = default;
    };

    CMessageRecorder(int stateMessage)
        : m_stateMessage(stateMessage)
    {
    }
    ~CMessageRecorder() override { Remove(); }

    bool Install()
    {
        return RunOnGui([this] {
            wxEvtHandler::AddFilter(this);
            m_installed = true;
        });
    }
    void Remove()
    {
        if (m_installed)
            RunOnGui([this] {
                wxEvtHandler::RemoveFilter(this);
                m_installed = false;
            });
    }

    int FilterEvent(wxEvent& event) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (event.GetEventType() == wxEVT_TIMER)
            ++m_ticks;
        else if (event.GetEventType() == wxEVT_THREAD && event.GetId() == m_stateMessage) {
            auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
            m_tells.push_back({ window != nullptr ? window->GetId() : wxID_NONE,
                static_cast<int>(static_cast<wxThreadEvent&>(event).GetInt()) });
        }
        return Event_Skip;
    }

    std::vector<Tell> Tells()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_tells;
    }
    int Ticks()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_ticks;
    }

private:
    const int m_stateMessage;
    std::mutex m_mutex;
    std::vector<Tell> m_tells;
    int m_ticks = 0;
    bool m_installed = false;
};
