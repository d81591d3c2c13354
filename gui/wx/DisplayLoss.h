// A display that goes away must not end the host application: libX11's
// default answer to a lost connection is to exit the process, and the
// toolkit's own handler does the same. Nor may the GUI thread go back into
// the toolkit: libX11 lets the exit handler return, but the toolkit then
// goes on dispatching on the dead connection and frees what it no longer
// owns. So for the GUI's display the exit is replaced by onLost (called on
// the thread that met the loss, from inside libX11) and then that thread is
// parked for good: it never returns into the toolkit, holds nothing the
// library or the host needs, and takes no signals. Errors of any other
// display go where they went before.
#pragma once

// Once per display; nothing for a display that is not X11. onLost must not
// touch the toolkit.
void WatchDisplayLoss(void (*onLost)());

// The name the parked thread goes by (at most 15 characters).
inline constexpr const char* kParkedGuiThreadName = "GuiDisplayLost";
