// What the windows and dialogs look alike in: the bold header font of the
// static text 1006 and the window icons.
#pragma once

#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/iconbndl.h>

#include <vector>

class wxControl;
class wxWindow;

inline constexpr int kHeaderTextId = 1006;

// Bold (700), 18 pixels high, the system's default face.
wxFont HeaderFont();
void SetHeaderLook(wxWindow* header);

// The windows' pixel sizes were made for an 8-point system font at 96 dpi;
// the system's font here is usually wider. They grow with the window's font
// by one factor from a reference text's extent (as dialog units grow with
// the font), so a column still shows the texts it was made for and the
// columns keep their proportions. Sizes of 0 or less (the toolkit's
// default) stay as they are.
int DesignPixels(const wxWindow* window, int pixels);
wxSize DesignPixels(const wxWindow* window, const wxSize& pixels);

// Dialog units of the same 8-point face (a base unit of 6 by 13 pixels)
// grown by the same factor, so that fields and columns grow alike.
int DesignDialogUnitsX(const wxWindow* window, int units);
wxSize DesignDialogUnits(const wxWindow* window, const wxSize& units);
wxPoint DesignDialogUnits(const wxWindow* window, const wxPoint& units);

// The width of a field that must show its widest values whole: its design
// width in dialog units, or what the toolkit's padding and font need for
// the widest of those texts where that is more.
int FieldWidth(const wxControl* field, int units, const std::vector<const char*>& widest);

// Icon 104: the configuration window; icon 107: every other window.
enum class WindowIcon { Configuration, Other };
wxIconBundle WindowIcons(WindowIcon which);
