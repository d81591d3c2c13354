// Controls placed where the window's design puts them and kept at their
// distances to the edges they are anchored to when the window is resized:
//   240 all four (grows both ways), 224 left, right and bottom (grows in
//   width, keeps the bottom), 208 left, right and top (grows in width),
//   160 right and bottom (keeps the bottom-right corner), 144 right and top
//   (keeps the right), 96 left and bottom (keeps the bottom).
// A control anchored on neither side of a direction keeps its place at the
// centre of the growth in it.
#pragma once

#include <wx/sizer.h>

enum AnchorFlag : unsigned {
    kAnchorTop = 16,
    kAnchorBottom = 32,
    kAnchorLeft = 64,
    kAnchorRight = 128,
};

class CAnchorSizer : public wxSizer {
public:
    // The size the places are given for; without one, the extent of the
    // places themselves.
    explicit CAnchorSizer(const wxSize& designSize = wxDefaultSize);

    // place: at the design size, in pixels of the sizer's area.
    wxSizerItem* AddAnchored(wxWindow* control, const wxRect& place, unsigned anchors);

    wxSize CalcMin() override;
    void RepositionChildren(const wxSize& minSize) override;

    // Where the control goes in an area of that size.
    static wxRect Place(const wxRect& place, unsigned anchors, const wxSize& design, const wxSize& area);

private:
    wxSize m_designSize;
};
