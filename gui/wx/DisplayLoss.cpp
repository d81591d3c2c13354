#include "gui/wx/DisplayLoss.h"

#include <X11/Xlib.h>
#include <wx/utils.h>

#include <atomic>
#include <csignal>

#include <pthread.h>
#include <unistd.h>

#include "platform/Thread.h"

namespace {

// One for the process: libX11's I/O error handler is the process's and is
// called without a context, and the parked thread outlives every GUI run.
struct DisplayWatch {
    std::atomic<Display*> display { nullptr };
    XIOErrorHandler previous = nullptr;
    void (*onLost)() = nullptr;
    std::atomic<bool> parked { false };
};

DisplayWatch g_watch;

int OnIoError(Display* display)
{
    // Returning lets libX11 go on to the display's exit handler below.
    if (display == g_watch.display.load())
        return 0;
    return g_watch.previous != nullptr ? g_watch.previous(display) : 0;
}

[[noreturn]] void ParkForGood()
{
    // Signals meant for the process go to the host's threads.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    PlatformNameThisThread(kParkedGuiThreadName);
    // With every signal blocked nothing wakes it. Not a wait on an object:
    // destroying that at the process's exit would wait for this thread.
    for (;;)
        pause();
}

void OnIoErrorExit(Display* display, void*)
{
    // Only the first thread that meets the loss parks; another (the host's
    // exit among them) goes back to libX11, which lets it return.
    if (g_watch.parked.exchange(true))
        return;
    if (g_watch.onLost != nullptr)
        g_watch.onLost();
    // libX11 calls this holding the display's user lock, meant for a thread
    // that exits the process. A parked thread must not keep it: the host's
    // exit handlers (libGLX's among them) take it and would wait for ever.
    XUnlockDisplay(display);
    ParkForGood();
}

} // namespace

void WatchDisplayLoss(void (*onLost)())
{
    const wxDisplayInfo info = wxGetDisplayInfo();
    if (info.type != wxDisplayX11 || info.dpy == nullptr)
        return;
    auto* display = static_cast<Display*>(info.dpy);
    g_watch.onLost = onLost;
    if (g_watch.display.exchange(display) == display)
        return;
    const XIOErrorHandler previous = XSetIOErrorHandler(&OnIoError);
    if (previous != &OnIoError)
        g_watch.previous = previous;
    XSetIOErrorExitHandler(display, &OnIoErrorExit, nullptr);
}
