#include "gui/wx/GuiDlgBase.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

#include "gui/wx/GuiIds.h"

namespace {

const char* StateText(ConnectionState state)
{
    switch (state) {
    case ConnectionState::NotConnected:
        return "Not connected";
    case ConnectionState::ConnectedNoNode:
        return "Connected, node information not yet received";
    case ConnectionState::Connected:
        return "Connected";
    case ConnectionState::Unknown:
        break;
    }
    return "";
}

} // namespace

CGuiDlgBase::CGuiDlgBase(wxWindowID id, const wxString& title)
    : wxDialog(nullptr, id, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxDIALOG_NO_PARENT)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_stateText = new wxStaticText(this, kConnectionStateTextId, wxString());
    sizer->Add(m_stateText, 0, wxALL | wxEXPAND, 12);
    SetSizer(sizer);
    SetMinClientSize(wxSize(320, 80));
    Bind(wxEVT_THREAD, &CGuiDlgBase::OnAppShowWindow, this, kShowWindowMessage);
    Bind(wxEVT_THREAD, &CGuiDlgBase::OnAppConnectionState, this, kConnectionStateMessage);
}

void CGuiDlgBase::PostShowWindow()
{
    if (IsWindowOpen()) {
        auto* event = new wxThreadEvent(wxEVT_THREAD, kShowWindowMessage);
        event->SetEventObject(this);
        GetEventHandler()->QueueEvent(event);
    }
}

void CGuiDlgBase::SendConnectionState(ConnectionState state)
{
    if (!IsWindowOpen())
        return;
    wxThreadEvent event(wxEVT_THREAD, kConnectionStateMessage);
    event.SetEventObject(this);
    event.SetInt(static_cast<int>(state));
    HandleWindowEvent(event);
}

void CGuiDlgBase::OnAppShowWindow(wxThreadEvent&)
{
    Show();
    Raise();
}

void CGuiDlgBase::OnAppConnectionState(wxThreadEvent& event)
{
    OnConnectionState(static_cast<ConnectionState>(event.GetInt()));
}

void CGuiDlgBase::OnConnectionState(ConnectionState state)
{
    m_stateText->SetLabel(StateText(state));
}
