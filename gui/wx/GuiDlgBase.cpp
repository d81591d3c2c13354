/*
 * Base of the two top-level windows, each with no parent so it stands alone. Show requests arrive
 * as queued thread events, and connection states as events handled at once. Show and OnShowNotice
 * keep the last show request over the toolkit's late shown notices.
 */
#include "gui/wx/GuiDlgBase.h"

#include <wx/dcclient.h>
#include <wx/region.h>

#include <memory>

#include "gui/wx/GuiIds.h"

CGuiDlgBase::CGuiDlgBase(wxWindowID id, const wxString& title)
    : wxDialog(nullptr, id, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxDIALOG_NO_PARENT)
{
    Bind(wxEVT_THREAD, &CGuiDlgBase::OnAppShowWindow, this, kShowWindowMessage);
    Bind(wxEVT_THREAD, &CGuiDlgBase::OnAppConnectionState, this, kConnectionStateMessage);
    Bind(wxEVT_SHOW, &CGuiDlgBase::OnShowNotice, this);
}

bool CGuiDlgBase::Show(bool show)
{
    // When the last request was hide but the toolkit still reports the window shown, clearing the
    // flag first makes wxDialog::Show really show it.
    if (show && !m_requestedShown && IsShown())
        wxWindowBase::Show(false); // the flag alone, so that the toolkit shows it
    m_requestedShown = show;
    return wxDialog::Show(show);
}

void CGuiDlgBase::OnShowNotice(wxShowEvent& event)
{
    if (event.IsShown() && !m_requestedShown)
        wxWindowBase::Show(false); // the flag alone: the window stays hidden
    event.Skip();
}

void CGuiDlgBase::PostShowWindow()
{
    // The event is queued, not handled: the window shows once the GUI thread's loop gets to it.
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

void CGuiDlgBase::OnConnectionState(ConnectionState) { }

void CGuiDlgBase::EraseBackgroundExcept(wxEraseEvent& event, const wxRect& excluded)
{
    std::unique_ptr<wxClientDC> own;
    wxDC* dc = event.GetDC();
    // An erase without a DC of its own paints through a client DC that lives until the end of this
    // call.
    if (dc == nullptr) {
        own = std::make_unique<wxClientDC>(this);
        dc = own.get();
    }
    wxRegion area(wxRect(wxPoint(0, 0), GetClientSize()));
    // An empty rectangle excludes nothing, so the whole client area is filled.
    if (!excluded.IsEmpty())
        area.Subtract(excluded);
    dc->SetPen(*wxTRANSPARENT_PEN);
    dc->SetBrush(wxBrush(GetBackgroundColour()));
    for (wxRegionIterator part(area); part; ++part)
        dc->DrawRectangle(part.GetRect());
}
