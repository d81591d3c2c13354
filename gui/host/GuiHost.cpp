#include "gui/host/GuiHost.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>

#include "core/Log.h"
#include "platform/SharedLibrary.h"
#include "register/RegisterDownload.h"

namespace {

constexpr const char* kGuiNotAvailable = "==>Error GUI not available";

// Start and stop come from start-up and shut-down, which the core already
// serialises; this lock keeps the plugin's entries and the running flag
// whole for the posts that come from the exports and the low-priority task.
std::mutex g_lock;
const GuiPluginEntries* g_plugin = nullptr;
std::atomic<bool> g_running { false };
std::string g_testPath;
GuiPluginEntriesFunction g_testEntries = nullptr;

bool HasDisplay()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && x11[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
}

// Loaded at most once: a plugin once open stays for the life of the process.
const GuiPluginEntries* LoadPlugin()
{
    if (g_plugin != nullptr)
        return g_plugin;
    GuiPluginEntriesFunction entries = g_testEntries;
    if (entries == nullptr) {
        const std::string path
            = g_testPath.empty() ? PlatformPathBesideThisBinary(KORVALDEN_GUI_PLUGIN_FILE) : g_testPath;
        void* library = PlatformOpenLibraryForGood(path);
        entries
            = reinterpret_cast<GuiPluginEntriesFunction>(PlatformLibrarySymbol(library, KORVALDEN_GUI_PLUGIN_ENTRY));
    }
    if (entries == nullptr)
        return nullptr;
    const GuiPluginEntries* plugin = entries();
    if (plugin == nullptr || plugin->version != KORVALDEN_GUI_PLUGIN_VERSION || plugin->Start == nullptr
        || plugin->Stop == nullptr || plugin->Post == nullptr)
        return nullptr;
    g_plugin = plugin;
    return g_plugin;
}

void Post(std::uint32_t request)
{
    // Never waits for a start in progress: the low-priority task posts too.
    if (!g_running)
        return;
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_running)
        g_plugin->Post(request);
}

} // namespace

void StartGuiThread(CRegisterDownload& download, const GuiHostApi& host)
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (g_running)
        return;
    // A request from before this start would open the window unasked.
    download.TakeSubscriberWindowRequest();
    const GuiPluginEntries* plugin = HasDisplay() ? LoadPlugin() : nullptr;
    if (plugin == nullptr || plugin->Start(&host) != 0) {
        LogLine(kGuiNotAvailable);
        return;
    }
    g_running = true;
}

void StopGuiThread()
{
    const GuiPluginEntries* plugin = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        g_running = false;
        plugin = g_plugin;
    }
    // Outside the lock: the GUI thread may be posting to itself through the
    // core while it ends.
    if (plugin != nullptr)
        plugin->Stop();
}

void PostOpenConfigWindow()
{
    Post(KORVALDEN_GUI_OPEN_CONFIG_WINDOW);
}

void PostOpenSubscriberWindow()
{
    Post(KORVALDEN_GUI_OPEN_SUBSCRIBER_WINDOW);
}

void GuiPostOpenSubscriberWindowIfRequested(CRegisterDownload& download)
{
    if (download.TakeSubscriberWindowRequest())
        PostOpenSubscriberWindow();
}

void GuiSetPluginPathForTest(const char* path)
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_testPath = path == nullptr ? "" : path;
}

void GuiSetPluginEntriesForTest(GuiPluginEntriesFunction entries)
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_testEntries = entries;
}
