#include "gui/wx/CustomTab.h"

#include <wx/grid.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

#include "gui/wx/WindowLook.h"

namespace {

bool InGrid(wxWindow* window)
{
    for (; window != nullptr && !window->IsTopLevel(); window = window->GetParent())
        if (dynamic_cast<wxGrid*>(window) != nullptr)
            return true;
    return false;
}

bool IsMultiLineText(wxWindow* window)
{
    auto* text = dynamic_cast<wxTextCtrl*>(window);
    return text != nullptr && text->IsMultiLine();
}

} // namespace

bool CCustomTabDialog::CreatePage(wxWindow* notebook, const wxString& title, wxWindowID id)
{
    m_title = title;
    if (!Create(notebook, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL))
        return false;
    m_shade = wxSystemSettings::GetColour(wxSYS_COLOUR_MENU);
    m_headerFont = ::HeaderFont();
    Bind(wxEVT_CHAR_HOOK, &CCustomTabDialog::OnCharHook, this);
    // Handled, and nothing erased.
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    return true;
}

void CCustomTabDialog::OnInitDialog()
{
    SetHeaderLook(FindWindow(kHeaderTextId));
}

void CCustomTabDialog::ShowPage()
{
    m_active = true;
    Show();
}

void CCustomTabDialog::HidePage()
{
    // The notebook hides it; a hidden page is one it would not switch to.
    m_active = false;
}

void CCustomTabDialog::OnCharHook(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if (event.ControlDown() && (key == WXK_TAB || key == WXK_F6)) {
        // To the window that holds the notebook, as it came.
        wxWindow* notebook = GetParent();
        wxWindow* holder = notebook != nullptr ? notebook->GetParent() : nullptr;
        if (holder != nullptr) {
            auto* copy = new wxKeyEvent(event);
            copy->SetEventType(wxEVT_KEY_DOWN);
            copy->SetEventObject(holder);
            copy->SetId(holder->GetId());
            holder->GetEventHandler()->QueueEvent(copy);
            return;
        }
    }
    const bool enter = key == WXK_RETURN || key == WXK_NUMPAD_ENTER;
    if (!enter && key != WXK_ESCAPE) {
        event.Skip();
        return;
    }
    // Kept from the window around the page. A grid (or its cell editor)
    // still gets the key as a key-down; a multi-line text its Enter.
    wxWindow* focus = wxWindow::FindFocus();
    if (InGrid(focus)) {
        wxKeyEvent down(event);
        down.SetEventType(wxEVT_KEY_DOWN);
        down.SetEventObject(focus);
        focus->GetEventHandler()->ProcessEvent(down);
    } else if (enter && IsMultiLineText(focus)) {
        event.Skip();
    }
}

CCustomTabCtrl::CCustomTabCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxNotebook(parent, id, pos, size)
{
    Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, [this](wxBookCtrlEvent& event) {
        // The event's page: the selection may not be updated yet.
        if (event.GetEventObject() == this)
            ShowPageAt(event.GetSelection());
        event.Skip();
    });
}

void CCustomTabCtrl::AddTabPage(CCustomTabDialog* page)
{
    m_pages.push_back(page);
    AddPage(page, page->GetTitle(), m_pages.size() == 1);
    page->OnInitDialog();
    ShowCurrentPage();
}

int CCustomTabCtrl::ShowCurrentPage()
{
    return ShowPageAt(GetSelection());
}

int CCustomTabCtrl::ShowPageAt(int selected)
{
    m_current = selected;
    for (std::size_t i = 0; i < m_pages.size(); ++i)
        if (static_cast<int>(i) != selected)
            m_pages[i]->HidePage();
    if (selected >= 0 && static_cast<std::size_t>(selected) < m_pages.size())
        m_pages[static_cast<std::size_t>(selected)]->ShowPage();
    return selected;
}
