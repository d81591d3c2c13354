// A picture for the reader of a run, as <build>/gui-screenshots/<name>.png.
// On the GUI thread.
#pragma once

#include <wx/image.h>
#include <wx/log.h>

#include <string>
#include <sys/stat.h>

inline bool SavePicture(const wxImage& image, const std::string& name)
{
    // Each run of the toolkit cleans its image handlers up, so a later run
    // in the same process has none until one is added again.
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
        wxImage::AddHandler(new wxPNGHandler);
    const std::string folder = std::string(KORVALDEN_BINARY_DIR) + "/gui-screenshots";
    mkdir(folder.c_str(), 0755);
    // A picture that cannot be written opens no message box to wait on.
    wxLogNull quiet;
    return image.IsOk() && image.SaveFile(folder + "/" + name + ".png", wxBITMAP_TYPE_PNG);
}
