/*
 * Lays out controls by design rectangles and anchor bits. Each control's place and anchors ride on
 * its sizer item as user data. On every reposition, Grow spreads the difference between the
 * sizer's size and the design size over each place, one direction at a time.
 */
#include "gui/wx/AnchorSizer.h"

#include <algorithm>

namespace {

class CAnchor : public wxObject {
public:
    CAnchor(const wxRect& place, unsigned anchors)
        : m_place(place)
        , m_anchors(anchors)
    {
    }
    wxRect m_place;
    unsigned m_anchors;
};

// One direction: start and length for a growth by d.
void Grow(int& start, int& length, int d, bool nearSide, bool farSide)
{
    // For d = 40: anchored on both sides, the length grows by 40; far side only, the start moves
    // by 40; neither side, the start moves by 20 to stay centred; near side only, nothing changes.
    if (nearSide && farSide)
        length += d;
    else if (farSide)
        start += d;
    else if (!nearSide)
        start += d / 2;
    // If the area shrinks below the design size, this clamp keeps the length from going negative.
    length = std::max(0, length);
}

} // namespace

CAnchorSizer::CAnchorSizer(const wxSize& designSize)
    : m_designSize(designSize)
{
}

wxSizerItem* CAnchorSizer::AddAnchored(wxWindow* control, const wxRect& place, unsigned anchors)
{
    wxSizerItem* item = Add(control);
    item->SetUserData(new CAnchor(place, anchors));
    return item;
}

wxSize CAnchorSizer::CalcMin()
{
    // With no design size, the extent of all places from the origin is used. A place at x 10 with
    // width 50 has GetRight 59 and gives width 60.
    if (m_designSize != wxDefaultSize)
        return m_designSize;
    wxSize extent;
    for (wxSizerItem* item : m_children)
        if (const auto* anchor = dynamic_cast<const CAnchor*>(item->GetUserData())) {
            extent.x = std::max(extent.x, anchor->m_place.GetRight() + 1);
            extent.y = std::max(extent.y, anchor->m_place.GetBottom() + 1);
        }
    return extent;
}

wxRect CAnchorSizer::Place(const wxRect& place, unsigned anchors, const wxSize& design, const wxSize& area)
{
    wxRect result = place;
    Grow(result.x, result.width, area.x - design.x, (anchors & kAnchorLeft) != 0, (anchors & kAnchorRight) != 0);
    Grow(result.y, result.height, area.y - design.y, (anchors & kAnchorTop) != 0, (anchors & kAnchorBottom) != 0);
    return result;
}

void CAnchorSizer::RepositionChildren(const wxSize&)
{
    const wxSize design = CalcMin();
    const wxSize area = GetSize();
    for (wxSizerItem* item : m_children) {
        const auto* anchor = dynamic_cast<const CAnchor*>(item->GetUserData());
        // Hidden ones too: they are in place when they are shown again.
        if (anchor == nullptr)
            continue;
        const wxRect place = Place(anchor->m_place, anchor->m_anchors, design, area);
        // Places are relative to the sizer's own position.
        item->SetDimension(GetPosition() + place.GetPosition(), place.GetSize());
    }
}
