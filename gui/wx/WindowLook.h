// What the windows and dialogs look alike in: the bold header font of the
// static text 1006 and the window icons.
#pragma once

#include <wx/font.h>
#include <wx/iconbndl.h>

class wxWindow;

inline constexpr int kHeaderTextId = 1006;

// Bold (700), 18 pixels high, the system's default face.
wxFont HeaderFont();
void SetHeaderLook(wxWindow* header);

// Icon 104: the configuration window; icon 107: every other window.
enum class WindowIcon { Configuration, Other };
wxIconBundle WindowIcons(WindowIcon which);
