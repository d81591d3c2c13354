/*
 * Loads the window plugin once, starts it only when a display is present, and forwards window
 * requests to it while it runs. m_lock guards starting, stopping, posting and the test settings.
 * Post checks m_running before the lock, so a post never waits on a start. Start clears any
 * subscriber window request that is still pending. Stop clears m_running under the lock but calls
 * the plugin outside it. The plugin pointer is kept after a stop, so a later start reuses it
 * without loading again.
 */
#include "gui/host/GuiHost.h"

#include <cstdlib>

#include "core/Log.h"
#include "platform/SharedLibrary.h"
#include "register/RegisterDownload.h"

namespace {

constexpr const char* kGuiNotAvailable = "==>Error GUI not available";

bool HasDisplay()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A set but empty DISPLAY or WAYLAND_DISPLAY counts as no display.
    return (x11 != nullptr && x11[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
}

} // namespace

CGuiHost::CGuiHost(const GuiHostApi& table)
    : m_table(table)
{
}

const GuiPluginEntries* CGuiHost::LoadPlugin()
{
    if (m_plugin != nullptr)
        return m_plugin;
    // Test entries take precedence over loading, and a test path replaces the file beside the
    // binary.
    GuiPluginEntriesFunction entries = m_testEntries;
    if (entries == nullptr) {
        const std::string path
            = m_testPath.empty() ? PlatformPathBesideThisBinary(KORVALDEN_GUI_PLUGIN_FILE) : m_testPath;
        void* library = PlatformOpenLibraryForGood(path);
        entries
            = reinterpret_cast<GuiPluginEntriesFunction>(PlatformLibrarySymbol(library, KORVALDEN_GUI_PLUGIN_ENTRY));
    }
    if (entries == nullptr)
        return nullptr;
    const GuiPluginEntries* plugin = entries();
    // A plugin with the wrong version or a missing Start, Stop or Post is not kept, so the next
    // start tries again.
    if (plugin == nullptr || plugin->version != KORVALDEN_GUI_PLUGIN_VERSION || plugin->Start == nullptr
        || plugin->Stop == nullptr || plugin->Post == nullptr)
        return nullptr;
    m_plugin = plugin;
    return m_plugin;
}

void CGuiHost::Post(std::uint32_t request)
{
    // Never waits for a start in progress: the low-priority task posts too.
    if (!m_running)
        return;
    std::lock_guard<std::mutex> lock(m_lock);
    // Checked again under the lock, since Stop may have cleared the flag after the first check.
    if (m_running)
        m_plugin->Post(request);
}

void CGuiHost::Start(CRegisterDownload& download)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_running)
        return;
    // A request from before this start would open the window unasked.
    download.TakeSubscriberWindowRequest();
    const GuiPluginEntries* plugin = HasDisplay() ? LoadPlugin() : nullptr;
    // On failure the line is logged and m_running stays false, so posts are dropped.
    if (plugin == nullptr || plugin->Start(&m_table) != 0) {
        LogLine(kGuiNotAvailable);
        return;
    }
    m_running = true;
}

void CGuiHost::Stop()
{
    const GuiPluginEntries* plugin = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_running = false;
        plugin = m_plugin;
    }
    // Outside the lock: the GUI thread may be posting to itself through the
    // core while it ends.
    if (plugin != nullptr)
        plugin->Stop();
}

void CGuiHost::PostOpenConfigWindow()
{
    Post(KORVALDEN_GUI_OPEN_CONFIG_WINDOW);
}

void CGuiHost::PostOpenSubscriberWindow()
{
    Post(KORVALDEN_GUI_OPEN_SUBSCRIBER_WINDOW);
}

void CGuiHost::PostOpenSubscriberWindowIfRequested(CRegisterDownload& download)
{
    // Taking the request clears it, so each request opens the window once.
    if (download.TakeSubscriberWindowRequest())
        PostOpenSubscriberWindow();
}

void CGuiHost::SetPluginPathForTest(const char* path)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // A null path restores the default file beside the binary.
    m_testPath = path == nullptr ? "" : path;
}

void CGuiHost::SetPluginEntriesForTest(GuiPluginEntriesFunction entries)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_testEntries = entries;
}
