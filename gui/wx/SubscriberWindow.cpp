#include <wx/sizer.h>
#include <wx/stattext.h>

#include "gui/wx/GuiDlgBase.h"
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

class CSubscriberPlaceholder : public CGuiDlgBase {
public:
    CSubscriberPlaceholder()
        : CGuiDlgBase(kSubscriberWindowId, "Subscriber Register")
    {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        m_stateText = new wxStaticText(this, kConnectionStateTextId, wxString());
        sizer->Add(m_stateText, 0, wxALL | wxEXPAND, 12);
        SetSizer(sizer);
        SetMinClientSize(wxSize(320, 80));
    }

protected:
    void OnConnectionState(ConnectionState state) override { m_stateText->SetLabel(StateText(state)); }

private:
    wxStaticText* m_stateText = nullptr;
};

} // namespace

CGuiDlgBase* CreateSubscriberWindow()
{
    return new CSubscriberPlaceholder();
}
