// What the configuration and subscriber windows share: each is a modeless
// dialog created hidden at the start of the GUI, shown and raised on
// request, hidden (and kept) when closed, and told the connection state.
#pragma once

#include <wx/dialog.h>

#include "gui/logic/ConnectionState.h"

class CGuiDlgBase : public wxDialog {
public:
    CGuiDlgBase(wxWindowID id, const wxString& title);

    // The window exists and is not on its way out.
    bool IsWindowOpen() const { return !IsBeingDeleted(); }
    // The toolkit marks a window shown again when the server's notice of an
    // earlier showing comes after a hide, and would then neither report it
    // hidden nor show it on the next request; here the last request holds.
    bool Show(bool show = true) override;
    // Posts the request to show the window and bring it to the front.
    void PostShowWindow();
    // Tells the window the connection state now, as a message it handles.
    void SendConnectionState(ConnectionState state);

protected:
    // Nothing in the base; each window follows the state its own way.
    virtual void OnConnectionState(ConnectionState state);
    // The default erase of the window's background, but not of the area
    // (client coordinates) of a control that paints all of it itself.
    void EraseBackgroundExcept(wxEraseEvent& event, const wxRect& excluded);

private:
    void OnShowNotice(wxShowEvent& event);
    void OnAppShowWindow(wxThreadEvent& event);
    void OnAppConnectionState(wxThreadEvent& event);

    bool m_requestedShown = false;
};

// The configuration window and the subscriber window.
CGuiDlgBase* CreateConfigurationWindow();
CGuiDlgBase* CreateSubscriberWindow();
