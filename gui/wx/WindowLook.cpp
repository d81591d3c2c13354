#include "gui/wx/WindowLook.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/icon.h>
#include <wx/toplevel.h>
#include <wx/window.h>

wxFont HeaderFont()
{
    wxFont font(wxFontInfo(wxSize(0, 18)));
    font.SetNumericWeight(700);
    return font;
}

void SetHeaderLook(wxWindow* header)
{
    if (header != nullptr)
        header->SetFont(HeaderFont());
}

namespace {

// The columns hold numbers mostly: the ten digits measured in the window's
// font against their 50 pixels in the 8-point face the sizes were made for.
constexpr const char* kReferenceText = "0123456789";
constexpr int kReferenceDesignWidth = 50;

} // namespace

int DesignPixels(const wxWindow* window, int pixels)
{
    if (pixels <= 0)
        return pixels;
    // The font of the window's top-level window, as for dialog units.
    const wxWindow* top = wxGetTopLevelParent(const_cast<wxWindow*>(window));
    const int reference = (top != nullptr ? top : window)->GetTextExtent(kReferenceText).x;
    return (pixels * reference + kReferenceDesignWidth / 2) / kReferenceDesignWidth;
}

wxSize DesignPixels(const wxWindow* window, const wxSize& pixels)
{
    return { DesignPixels(window, pixels.x), DesignPixels(window, pixels.y) };
}

namespace {

// A plain drawn icon: a filled square with a frame and a mark, in both sizes.
wxIcon DrawIcon(int size, const wxColour& fill, bool gear)
{
    wxBitmap bitmap(size, size, 32);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetPen(wxPen(*wxBLACK, size / 16 + 1));
        dc.SetBrush(wxBrush(fill));
        dc.DrawRoundedRectangle(1, 1, size - 2, size - 2, size / 6);
        dc.SetBrush(*wxWHITE_BRUSH);
        if (gear) {
            dc.DrawCircle(size / 2, size / 2, size / 4);
        } else {
            dc.DrawRectangle(size / 4, size / 4, size / 2, size / 8 + 1);
            dc.DrawRectangle(size / 4, size / 2, size / 2, size / 8 + 1);
        }
    }
    wxIcon icon;
    icon.CopyFromBitmap(bitmap);
    return icon;
}

} // namespace

wxIconBundle WindowIcons(WindowIcon which)
{
    const bool configuration = which == WindowIcon::Configuration;
    const wxColour fill = configuration ? wxColour(40, 96, 160) : wxColour(48, 128, 64);
    wxIconBundle icons;
    icons.AddIcon(DrawIcon(16, fill, configuration));
    icons.AddIcon(DrawIcon(32, fill, configuration));
    return icons;
}
