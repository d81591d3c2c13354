// The core's side of the windows: start-up starts the GUI thread, shut-down
// stops it, and the two open-window requests reach it as posted messages.
// The window plugin is loaded once, from beside the core, and never unloaded
// (unloading and loading the toolkit again does not work); each start runs
// a new GUI thread with new windows.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "gui/host/GuiHostApi.h"

class CRegisterDownload;

class CGuiHost {
public:
    // table: the core calls the plugin gets (the window wrappers); it
    // outlives the host.
    explicit CGuiHost(const GuiHostApi& table);
    CGuiHost(const CGuiHost&) = delete;
    CGuiHost& operator=(const CGuiHost&) = delete;

    // Last step of the start-up: with a display, loads the plugin and starts
    // the GUI thread (waiting at most 5 s for both windows). Without a
    // display, without the plugin, or with a start that is refused or fails,
    // one log line says so and the windows stay away; the start-up goes on
    // either way. The download holds the subscriber window's open request.
    void Start(CRegisterDownload& download);
    // Ends the GUI thread and its windows, waiting at most 5 s for it.
    void Stop();
    // Ask the GUI thread to show a window and bring it to the front; a
    // request while no GUI thread runs (or before its windows exist) is
    // dropped.
    void PostOpenConfigWindow();
    void PostOpenSubscriberWindow();
    // The low-priority task's step: takes the subscriber window's open
    // request on every run, posting it when a GUI thread runs.
    void PostOpenSubscriberWindowIfRequested(CRegisterDownload& download);

    // Tests that link the core statically have no library to stand beside:
    // they name the plugin's file, or hand over the entries of a plugin
    // linked into the test itself. Neither exists for an application.
    void SetPluginPathForTest(const char* path);
    void SetPluginEntriesForTest(GuiPluginEntriesFunction entries);

private:
    const GuiPluginEntries* LoadPlugin();
    void Post(std::uint32_t request);

    const GuiHostApi& m_table;
    // Start and stop come from start-up and shut-down, which the core
    // already serialises; this lock keeps the plugin's entries and the
    // running flag whole for the posts that come from the exports and the
    // low-priority task.
    std::mutex m_lock;
    // Loaded at most once: a plugin once open stays for the life of the
    // process.
    const GuiPluginEntries* m_plugin = nullptr;
    std::atomic<bool> m_running { false };
    std::string m_testPath;
    GuiPluginEntriesFunction m_testEntries = nullptr;
};
