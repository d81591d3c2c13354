// A display that goes away must not end the host application: libX11's
// default answer to a lost connection is to exit the process, and the
// toolkit's own handler does the same. For the GUI's display the exit is
// replaced by onLost (called on the GUI thread, from inside libX11), which
// ends only the GUI; errors of any other display go where they went before.
#pragma once

// Once per display; nothing for a display that is not X11.
void WatchDisplayLoss(void (*onLost)());
