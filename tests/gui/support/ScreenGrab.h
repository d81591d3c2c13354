// What the X server shows, read back from it: the tests look at the real
// pixels of a window, not at what the toolkit was told to paint.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <wx/image.h>
#include <wx/window.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "tests/gui/support/PngFile.h"

// The screen's pixels under rect (screen coordinates); an empty image when
// the server cannot be read.
inline wxImage GrabScreen(const wxRect& rect)
{
    const char* name = std::getenv("DISPLAY");
    Display* display = XOpenDisplay(name);
    if (display == nullptr)
        return wxImage();
    wxImage image;
    XSync(display, False);
    XImage* shot = XGetImage(display, DefaultRootWindow(display), rect.x, rect.y, static_cast<unsigned>(rect.width),
        static_cast<unsigned>(rect.height), AllPlanes, ZPixmap);
    if (shot != nullptr) {
        image.Create(rect.width, rect.height);
        for (int y = 0; y < rect.height; ++y)
            for (int x = 0; x < rect.width; ++x) {
                const unsigned long pixel = XGetPixel(shot, x, y);
                image.SetRGB(x, y, (pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
            }
        XDestroyImage(shot);
    }
    XCloseDisplay(display);
    return image;
}

// A window's title, or that title after what the window puts in front of
// it (the configuration window's "<identity> - Configuration" once the
// gateway has given the identity, which may come at any tick).
inline bool TitleNames(const std::string& shown, const std::string& title)
{
    const std::string suffix = " - " + title;
    return shown == title
        || (shown.size() > suffix.size() && shown.compare(shown.size() - suffix.size(), suffix.size(), suffix) == 0);
}

// Whether the server shows a top-level window of that title: what the user
// sees, whatever the toolkit's own flags say.
inline bool ServerShowsWindow(const std::string& title)
{
    Display* display = XOpenDisplay(std::getenv("DISPLAY"));
    if (display == nullptr)
        return false;
    bool shown = false;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0) {
        for (unsigned i = 0; i < count && !shown; ++i) {
            char* name = nullptr;
            XWindowAttributes attributes;
            if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
                shown = TitleNames(name, title) && XGetWindowAttributes(display, children[i], &attributes) != 0
                    && attributes.map_state == IsViewable;
                XFree(name);
            }
        }
        if (children != nullptr)
            XFree(children);
    }
    XCloseDisplay(display);
    return shown;
}

// The window as shown, into <build>/gui-screenshots/<name>.png for a reader
// of a failed run. Call on the GUI thread.
inline wxImage GrabWindow(wxWindow* window, const std::string& name = std::string())
{
    const wxImage image = GrabScreen(window->GetScreenRect());
    if (!name.empty())
        SavePicture(image, name);
    return image;
}
