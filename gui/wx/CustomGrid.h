// The register grid: Enter asks its page for the change of the row at the
// cursor and Delete for its deletion, both once the key's own handling is
// over; then the grid's own keys run. Enter never reaches a default button
// of the window around the grid.
#pragma once

#include "gui/wx/GridCtrlNusk.h"

// What a page that holds a register grid does with the grid's keys.
class CGridPage {
public:
    virtual ~CGridPage() = default;
    virtual void OnChange() = 0;
    virtual void OnDelete() = 0;
};

class CCustomGrid : public CGridCtrlNusk {
public:
    // The page is the grid's parent unless one is set.
    CCustomGrid(
        wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);

    void SetPage(CGridPage* page) { m_page = page; }

    // Cleared: Enter asks the page and leaves the cursor where it is (the
    // toolkit's own Enter moves it a row down).
    bool m_bEnterMovesCursor = true;

private:
    CGridPage* Page() const;
    void OnCharHook(wxKeyEvent& event);
    void OnKeyDown(wxKeyEvent& event);

    CGridPage* m_page = nullptr;
};
