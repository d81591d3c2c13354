// The core's side of the windows: start-up starts the GUI thread, shut-down
// stops it, and the two open-window requests reach it as posted messages.
// The window plugin is loaded once, from beside the core, and never unloaded
// (unloading and loading the toolkit again does not work); each start runs
// a new GUI thread with new windows.
#pragma once

#include "gui/host/GuiHostApi.h"

class CRegisterDownload;

// Last step of the start-up: with a display, loads the plugin and starts the
// GUI thread (waiting at most 5 s for both windows). Without a display, without the
// plugin, or with a start that is refused or fails, one log line says so and
// the windows stay away; the start-up goes on either way. The plugin reaches
// the core through the host table; the download holds the subscriber
// window's open request.
void StartGuiThread(CRegisterDownload& download, const GuiHostApi& host);
// Ends the GUI thread and its windows, waiting at most 5 s for it.
void StopGuiThread();
// Ask the GUI thread to show a window and bring it to the front; a request
// while no GUI thread runs (or before its windows exist) is dropped.
void PostOpenConfigWindow();
void PostOpenSubscriberWindow();
// The low-priority task's step: takes the subscriber window's open request
// on every run, posting it when a GUI thread runs.
void GuiPostOpenSubscriberWindowIfRequested(CRegisterDownload& download);

// Tests that link the core statically have no library to stand beside: they
// name the plugin's file, or hand over the entries of a plugin linked into
// the test itself. Neither exists for an application.
void GuiSetPluginPathForTest(const char* path);
void GuiSetPluginEntriesForTest(GuiPluginEntriesFunction entries);

// The table of core calls the plugin gets (the window wrappers), filled by
// the library.
const GuiHostApi& GuiHostTable();
