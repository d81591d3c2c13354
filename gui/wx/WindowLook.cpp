#include "gui/wx/WindowLook.h"

#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/dcmemory.h>
#include <wx/icon.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <algorithm>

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

namespace {

// The reference text's width in the font of the window's top-level window,
// as for dialog units.
int ReferenceWidth(const wxWindow* window)
{
    const wxWindow* top = wxGetTopLevelParent(const_cast<wxWindow*>(window));
    return (top != nullptr ? top : window)->GetTextExtent(kReferenceText).x;
}

// Design pixels times the reference's width over its design width, rounded.
int Scaled(const wxWindow* window, int numerator, int denominator)
{
    const long long scaled = static_cast<long long>(numerator) * ReferenceWidth(window);
    const long long divisor = static_cast<long long>(denominator) * kReferenceDesignWidth;
    return static_cast<int>((scaled + divisor / 2) / divisor);
}

// The 8-point face's dialog base unit: 4 horizontal and 8 vertical dialog
// units of it.
constexpr int kBaseUnitWidth = 6;
constexpr int kBaseUnitHeight = 13;

} // namespace

int DesignPixels(const wxWindow* window, int pixels)
{
    return pixels <= 0 ? pixels : Scaled(window, pixels, 1);
}

wxSize DesignPixels(const wxWindow* window, const wxSize& pixels)
{
    return { DesignPixels(window, pixels.x), DesignPixels(window, pixels.y) };
}

int DesignDialogUnitsX(const wxWindow* window, int units)
{
    return units <= 0 ? units : Scaled(window, units * kBaseUnitWidth, 4);
}

wxSize DesignDialogUnits(const wxWindow* window, const wxSize& units)
{
    return { DesignDialogUnitsX(window, units.x),
        units.y <= 0 ? units.y : Scaled(window, units.y * kBaseUnitHeight, 8) };
}

wxPoint DesignDialogUnits(const wxWindow* window, const wxPoint& units)
{
    const wxSize size = DesignDialogUnits(window, wxSize(units.x, units.y));
    return { size.x, size.y };
}

int FieldWidth(const wxControl* field, int units, const std::vector<const char*>& widest)
{
    int width = DesignDialogUnitsX(field, units);
    for (const char* text : widest)
        width = std::max(width, field->GetSizeFromTextSize(field->GetTextExtent(text).x).x);
    return width;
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
