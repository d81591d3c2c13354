/*
 * Builds the subscriber register window and its three tabs. CSubscriberDlg owns the register
 * browser, the window model and the download and update timers. The model is constructed on the
 * browser and on this window as its view. The constructor creates and anchors the controls, gives
 * the browser the record dialogs and this window's prompts, binds events, and only then starts the
 * model. After every model call made for a timer or a connection change, each tab page is
 * repainted from its model through SyncPages. The model in turn drives the title, status line,
 * counters and timers through the private view methods.
 */
#include "gui/wx/SubscriberWindow.h"

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "gui/wx/AnchorSizer.h"
#include "gui/wx/ColorEdit.h"
#include "gui/wx/GuiHostAccess.h"
#include "gui/wx/GuiIds.h"
#include "gui/wx/ParentModal.h"
#include "gui/wx/RegisterPageWindow.h"
#include "gui/wx/WindowLook.h"

using namespace subscriber_ids;

namespace {

// Index i here, in m_counters and in the labels below all refer to the same register page i.
constexpr int kCounterIds[kRegisterPageCount] = { kOrganizationCount, kProfileCount, kSsiCount };
constexpr const char* kCaption = "Subscriber Register";

} // namespace

// ---- The tabs ---------------------------------------------------------------

CMasterTabCtrl::CMasterTabCtrl(wxWindow* parent, CRegisterBrowser& browser)
    : CCustomTabCtrl(parent, kBrowser)
    , m_browser(browser)
{
    InitPages();
}

void CMasterTabCtrl::InitPages()
{
    // Organizations, profiles, SSIs; the first tab is shown.
    for (std::size_t i = 0; i < kRegisterPageCount; ++i) {
        // Page i shows the browser's page i, so the tab order follows the browser's page order.
        m_pages[i] = new CMasterTabDlgCustom(this, m_browser.Page(i));
        AddTabPage(m_pages[i]);
    }
}

void CMasterTabCtrl::SyncPages()
{
    // Relies on InitPages having filled every slot, which the constructor guarantees.
    for (CMasterTabDlgCustom* page : m_pages)
        page->Sync();
}

wxRect CMasterTabCtrl::GetCurrentGridRect() const
{
    const int current = GetSelection();
    // A negative or too-large selection yields an empty rectangle, which OnEraseBkgnd reads as
    // nothing to spare.
    if (current < 0 || static_cast<std::size_t>(current) >= m_pages.size())
        return {};
    const wxWindow* grid = m_pages[static_cast<std::size_t>(current)]->Grid();
    return grid != nullptr ? grid->GetScreenRect() : wxRect();
}

// ---- The window -------------------------------------------------------------

CSubscriberDlg::CSubscriberDlg()
    : CGuiDlgBase(kSubscriberWindowId, kCaption)
    , m_browser(Host())
    , m_model(Host(), m_browser, *this)
    , m_downloadTimer(this, static_cast<int>(SubscriberTimer::Download))
    , m_updateTimer(this, static_cast<int>(SubscriberTimer::Update))
{
    // wxCLIP_CHILDREN keeps the window's own painting off its child controls.
    SetWindowStyleFlag(GetWindowStyleFlag() | wxRESIZE_BORDER | wxCLIP_CHILDREN);
    SetIcons(WindowIcons(WindowIcon::Other));

    auto* header = new wxStaticText(this, kHeader, "System Subscribers");
    SetHeaderLook(header);
    auto* reload = new wxButton(this, kReload, "Reload");
    const char* labels[kRegisterPageCount] = { "Org.:", "Profiles:", "SSIs:" };
    const int labelIds[kRegisterPageCount] = { kOrganizationLabel, kProfileLabel, kSsiLabel };
    for (std::size_t i = 0; i < kRegisterPageCount; ++i) {
        new wxStaticText(this, labelIds[i], labels[i], wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE);
        // wxST_NO_AUTORESIZE keeps the counter at the size the sizer gives it when the model
        // changes its text.
        m_counters[i]
            = new wxStaticText(this, kCounterIds[i], "0", wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE);
    }
    m_status = new CColorEdit(this, kStatusLine, 0, false, wxTE_CENTRE | wxBORDER_NONE);
    m_status->SetReadOnly(true);
    wxFont statusFont = m_status->GetFont();
    statusFont.SetWeight(wxFONTWEIGHT_BOLD);
    m_status->SetFont(statusFont);
    m_status->SetTextColor(wxColour(254, 2, 2));
    m_status->SetBkColor(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));

    m_tabs = new CMasterTabCtrl(this, m_browser);

    // Template 106 in dialog units; its own size is the size the places are
    // given for. The browser grows with the window, Reload keeps to the
    // right and the status line grows in width; the rest stays.
    struct Place {
        wxWindow* control;
        int x, y, width, height;
        unsigned anchors;
    };
    const unsigned stays = kAnchorLeft | kAnchorTop;
    // Right edges in the 410-unit design: Reload ends at 404 and the status line at 403, so
    // anchoring them right keeps those gaps as the window grows.
    const Place places[] = {
        { header, 6, 6, 144, 12, stays },
        { FindWindow(kOrganizationLabel), 6, 21, 18, 8, stays },
        { m_counters[0], 31, 21, 24, 8, stays },
        { FindWindow(kProfileLabel), 61, 21, 30, 8, stays },
        { m_counters[1], 94, 21, 24, 8, stays },
        { FindWindow(kSsiLabel), 125, 21, 17, 8, stays },
        { m_counters[2], 149, 21, 24, 8, stays },
        { m_status, 174, 21, 229, 12, kAnchorLeft | kAnchorRight | kAnchorTop },
        { reload, 354, 6, 50, 14, kAnchorRight | kAnchorTop },
        { m_tabs, 6, 34, 402, 262, kAnchorLeft | kAnchorRight | kAnchorTop | kAnchorBottom },
    };
    // With a reference width of 50 pixels, the 410 by 299 units become 615 by 486 pixels (299 × 13
    // / 8 = 485.9, rounded).
    const wxSize design = DesignDialogUnits(this, wxSize(410, 299));
    auto* sizer = new CAnchorSizer(design);
    for (const Place& place : places)
        sizer->AddAnchored(place.control,
            wxRect(DesignDialogUnits(this, wxPoint(place.x, place.y)),
                DesignDialogUnits(this, wxSize(place.width, place.height))),
            place.anchors);
    SetSizer(sizer);
    // The client starts at the design size, so the anchors start from the designed layout.
    SetClientSize(design);
    SetMinClientSize(DesignDialogUnits(this, wxSize(300, 180)));

    // The browser keeps only pointers, so the set must stay alive in m_dialogs.
    m_dialogs = MakeRecordDialogs(this);
    m_browser.SetDialogs(m_dialogs.Pointers());
    m_browser.SetPrompts(this);

    Bind(wxEVT_TIMER, &CSubscriberDlg::OnTimer, this);
    Bind(wxEVT_ERASE_BACKGROUND, &CSubscriberDlg::OnEraseBkgnd, this);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { m_model.OnReload(); }, kReload);
    // Escape hides the window as its close box does; the window has no
    // Cancel button for the toolkit to press.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE)
            Close();
        else
            event.Skip();
    });
    // Each showing starts on the current page's grid, not in a search edit.
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        event.Skip();
        if (event.IsShown())
            CallAfter([this] { m_tabs->ShowCurrentPage(); });
    });
    // Must come after every control exists, because the model writes to the counters, the status
    // line and the timers through this window.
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
    // The model updates first, so the pages repaint from its new state.
    m_model.OnConnectionState(state);
    m_tabs->SyncPages();
}

void CSubscriberDlg::OnTimer(wxTimerEvent& event)
{
    // The event id is the SubscriberTimer value that the timer was constructed with.
    m_model.OnTimer(static_cast<SubscriberTimer>(event.GetId()));
    // The model's handling may have started this window's destruction; the pages are not touched
    // then.
    if (!IsBeingDeleted())
        m_tabs->SyncPages();
}

void CSubscriberDlg::OnEraseBkgnd(wxEraseEvent& event)
{
    // m_tabs is null until the constructor creates it, and an empty rectangle erases the whole
    // background.
    wxRect grid = m_tabs != nullptr ? m_tabs->GetCurrentGridRect() : wxRect();
    if (!grid.IsEmpty())
        grid.SetPosition(ScreenToClient(grid.GetPosition()));
    EraseBackgroundExcept(event, grid);
}

void CSubscriberDlg::SetTitle(const std::string& title)
{
    const wxString text = wxString::FromUTF8(title);
    // A model that repeats the same title causes no call to the toolkit.
    if (GetTitle() != text)
        wxDialog::SetTitle(text);
}

void CSubscriberDlg::SetStatusText(const std::string& text)
{
    // ChangeValue, unlike SetValue, sends no text-change event.
    m_status->ChangeValue(wxString::FromUTF8(text));
}

void CSubscriberDlg::ShowStatus(bool shown)
{
    m_status->Show(shown);
}

std::string CSubscriberDlg::CounterText(std::size_t counter) const
{
    // at() throws std::out_of_range for a counter of 3 or more.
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
    // No is the default button; only Yes returns true.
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
