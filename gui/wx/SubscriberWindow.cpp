#include "gui/wx/SubscriberWindow.h"

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "gui/wx/ColorEdit.h"
#include "gui/wx/GuiHostAccess.h"
#include "gui/wx/GuiIds.h"
#include "gui/wx/ParentModal.h"
#include "gui/wx/RegisterPageWindow.h"
#include "gui/wx/WindowLook.h"

using namespace subscriber_ids;

namespace {

constexpr int kCounterIds[kRegisterPageCount] = { kOrganizationCount, kProfileCount, kSsiCount };
constexpr const char* kCaption = "Subscriber Register";

} // namespace

// ---- The tabs ---------------------------------------------------------------

CMasterTabCtrl::CMasterTabCtrl(wxWindow* parent, CRegisterBrowser& browser)
    : wxNotebook(parent, kBrowser)
{
    for (std::size_t i = 0; i < kRegisterPageCount; ++i) {
        m_pages[i] = new CMasterTabDlgCustom(this, browser.Page(i));
        AddPage(m_pages[i], browser.Page(i).Texts().tab, i == 0);
    }
    Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& event) {
        event.Skip();
        ShowCurrentPage();
    });
}

void CMasterTabCtrl::SyncPages()
{
    for (CMasterTabDlgCustom* page : m_pages)
        page->Sync();
}

int CMasterTabCtrl::ShowCurrentPage()
{
    const int selected = GetSelection();
    if (selected >= 0 && static_cast<std::size_t>(selected) < m_pages.size())
        m_pages[static_cast<std::size_t>(selected)]->OnPageShown();
    return selected;
}

// ---- The window -------------------------------------------------------------

CSubscriberDlg::CSubscriberDlg()
    : CGuiDlgBase(kSubscriberWindowId, kCaption)
    , m_browser(Host())
    , m_model(Host(), m_browser, *this)
    , m_downloadTimer(this, static_cast<int>(SubscriberTimer::Download))
    , m_updateTimer(this, static_cast<int>(SubscriberTimer::Update))
{
    SetWindowStyleFlag(GetWindowStyleFlag() | wxRESIZE_BORDER | wxCLIP_CHILDREN);
    SetIcons(WindowIcons(WindowIcon::Other));

    auto* header = new wxStaticText(this, kHeader, "System Subscribers");
    SetHeaderLook(header);
    auto* reload = new wxButton(this, kReload, "Reload");

    auto* counts = new wxBoxSizer(wxHORIZONTAL);
    const char* labels[kRegisterPageCount] = { "Org.:", "Profiles:", "SSIs:" };
    const int labelIds[kRegisterPageCount] = { kOrganizationLabel, kProfileLabel, kSsiLabel };
    for (std::size_t i = 0; i < kRegisterPageCount; ++i) {
        counts->Add(new wxStaticText(this, labelIds[i], labels[i]), 0, wxALIGN_CENTRE_VERTICAL | wxRIGHT, 4);
        m_counters[i] = new wxStaticText(
            this, kCounterIds[i], "0", wxDefaultPosition, ConvertDialogToPixels(wxSize(24, 8)), wxST_NO_AUTORESIZE);
        counts->Add(m_counters[i], 0, wxALIGN_CENTRE_VERTICAL | wxRIGHT, 6);
    }
    m_status = new CColorEdit(this, kStatusLine, 0, false, wxTE_CENTRE | wxBORDER_NONE);
    m_status->SetReadOnly(true);
    wxFont statusFont = m_status->GetFont();
    statusFont.SetWeight(wxFONTWEIGHT_BOLD);
    m_status->SetFont(statusFont);
    m_status->SetTextColor(wxColour(254, 2, 2));
    m_status->SetBkColor(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    counts->Add(m_status, 1, wxALIGN_CENTRE_VERTICAL);

    m_tabs = new CMasterTabCtrl(this, m_browser);

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(header, 1, wxALIGN_CENTRE_VERTICAL);
    top->Add(reload, 0, wxALIGN_CENTRE_VERTICAL);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(top, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 6);
    sizer->Add(counts, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 4);
    sizer->Add(m_tabs, 1, wxEXPAND | wxALL, 4);
    SetSizer(sizer);
    SetClientSize(ConvertDialogToPixels(wxSize(410, 299)));
    SetMinClientSize(ConvertDialogToPixels(wxSize(300, 180)));

    m_dialogs = MakeRecordDialogs(this);
    m_browser.SetDialogs(m_dialogs.Pointers());
    m_browser.SetPrompts(this);

    Bind(wxEVT_TIMER, &CSubscriberDlg::OnTimer, this);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { m_model.OnReload(); }, kReload);
    // Each showing starts on the current page's grid, not in a search edit.
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        event.Skip();
        if (event.IsShown())
            CallAfter([this] { m_tabs->ShowCurrentPage(); });
    });
    m_model.OnInitDialog();
    m_tabs->SyncPages();
}

// Here and not on the toolkit's destroy event, which the base's destructor
// sends when this object's members are gone.
CSubscriberDlg::~CSubscriberDlg()
{
    m_model.OnDestroy();
}

void CSubscriberDlg::OnConnectionState(ConnectionState state)
{
    m_model.OnConnectionState(state);
    m_tabs->SyncPages();
}

void CSubscriberDlg::OnTimer(wxTimerEvent& event)
{
    m_model.OnTimer(static_cast<SubscriberTimer>(event.GetId()));
    if (!IsBeingDeleted())
        m_tabs->SyncPages();
}

void CSubscriberDlg::SetTitle(const std::string& title)
{
    const wxString text = wxString::FromUTF8(title);
    if (GetTitle() != text)
        wxDialog::SetTitle(text);
}

void CSubscriberDlg::SetStatusText(const std::string& text)
{
    m_status->ChangeValue(wxString::FromUTF8(text));
}

void CSubscriberDlg::ShowStatus(bool shown)
{
    m_status->Show(shown);
}

std::string CSubscriberDlg::CounterText(std::size_t counter) const
{
    return m_counters.at(counter)->GetLabel().utf8_string();
}

void CSubscriberDlg::SetCounterText(std::size_t counter, const std::string& text)
{
    m_counters.at(counter)->SetLabel(wxString::FromUTF8(text));
}

void CSubscriberDlg::StartTimer(SubscriberTimer timer)
{
    (timer == SubscriberTimer::Download ? m_downloadTimer : m_updateTimer).Start(kSubscriberTimerMs);
}

void CSubscriberDlg::StopTimer(SubscriberTimer timer)
{
    (timer == SubscriberTimer::Download ? m_downloadTimer : m_updateTimer).Stop();
}

bool CSubscriberDlg::AskYesNo(const std::string& text)
{
    return GuiMessageBox(this, wxString::FromUTF8(text), kCaption, wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION)
        == wxID_YES;
}

void CSubscriberDlg::Inform(const std::string& text)
{
    GuiMessageBox(this, wxString::FromUTF8(text), kCaption, wxOK | wxICON_INFORMATION);
}

CGuiDlgBase* CreateSubscriberWindow()
{
    return new CSubscriberDlg();
}
