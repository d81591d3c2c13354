#include "gui/wx/CustomGrid.h"

namespace {

bool IsEnter(const wxKeyEvent& event)
{
    return event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER;
}

bool IsDelete(const wxKeyEvent& event)
{
    return event.GetKeyCode() == WXK_DELETE || event.GetKeyCode() == WXK_NUMPAD_DELETE;
}

} // namespace

CCustomGrid::CCustomGrid(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : CGridCtrlNusk(parent, id, pos, size)
{
    // The hook comes before the window around the grid sees the key (not
    // while a cell is edited: the editor has the keys then).
    Bind(wxEVT_CHAR_HOOK, &CCustomGrid::OnCharHook, this);
    Bind(wxEVT_KEY_DOWN, &CCustomGrid::OnKeyDown, this);
}

CGridPage* CCustomGrid::Page() const
{
    return m_page != nullptr ? m_page : dynamic_cast<CGridPage*>(GetParent());
}

void CCustomGrid::OnCharHook(wxKeyEvent& event)
{
    if (IsEnter(event) && !IsCellEditControlShown()) {
        // Consumed here, so no default button of the window sees it; the
        // grid gets its key-down all the same, as if it had come.
        wxKeyEvent down(event);
        down.SetEventType(wxEVT_KEY_DOWN);
        down.SetEventObject(GetGridWindow());
        GetGridWindow()->GetEventHandler()->ProcessEvent(down);
        return;
    }
    event.Skip();
}

void CCustomGrid::OnKeyDown(wxKeyEvent& event)
{
    if (!IsCellEditControlShown()) {
        if (IsEnter(event)) {
            if (CGridPage* page = Page())
                CallAfter([page] { page->OnChange(); });
            if (!m_bEnterMovesCursor)
                return;
        } else if (IsDelete(event)) {
            if (CGridPage* page = Page())
                CallAfter([page] { page->OnDelete(); });
        }
    }
    // The grid's own handling of every key.
    event.Skip();
}
