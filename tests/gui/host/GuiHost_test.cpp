// The core's side of the windows without a display: the library starts
// with its windows away, says so once, and the open exports do nothing.
#include "gui/host/GuiHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/Log.h"
#include "korvalden/KorvaldenApi.h"
#include "register/RegisterDownload.h"
#include "root/Library.h"
#include "tests/gui/support/ChildProcess.h"
#include "tests/gui/support/ProcessView.h"
#include "tests/support/RuntimeThreads.h"
#include "tests/support/WorkingFolder.h"

namespace {

// The one line start-up must log when no window can be shown; the report must carry it exactly
// once, after the "log " prefix.
constexpr const char* kNotAvailable = "==>Error GUI not available";

// Log observer: context is the vector handed to SetLogObserver, and each line is copied into it as
// a std::string, so the observer has to be removed before that vector goes out of scope.
void CollectLine(void* context, const CBoundedString<128>& line)
{
    static_cast<std::vector<std::string>*>(context)->emplace_back(line.View());
}

// display and wayland follow the same rule: nullptr removes the variable, while "" sets it empty.
// toolkitMayLoad lets the "toolkit mapped" report line take either value.
struct HeadlessCase {
    const char* name;
    const char* display; // nullptr: unset
    const char* wayland;
    const char* plugin;
    bool toolkitMayLoad;
};

// Gives each instantiated test its case's name as suffix, so the names in the table must differ
// from one another.
std::string PrintCase(const testing::TestParamInfo<HeadlessCase>& info)
{
    return info.param.name;
}

class HeadlessStart : public testing::TestWithParam<HeadlessCase> { };

// In the child: start, both open exports, shut down; a report line for each
// thing the parent checks.
int StartAndStopHeadless(const HeadlessCase& c)
{
    // These changes happen only in the child, so the parent's environment and plugin path stay as
    // they were for the other tests.
    c.display ? setenv("DISPLAY", c.display, 1) : unsetenv("DISPLAY");
    c.wayland ? setenv("WAYLAND_DISPLAY", c.wayland, 1) : unsetenv("WAYLAND_DISPLAY");
    g_library.gui.SetPluginPathForTest(c.plugin);
    CWorkingFolder folder;
    if (!folder.Enter("korvalden-gui-headless"))
        return 2;
    std::vector<std::string> lines;
    SetLogObserver(&CollectLine, &lines);
    // Runtime threads are settled first so that helpers coming up late are not counted as threads
    // the library left behind.
    SettleRuntimeThreads();
    const int threadsBefore = CountThreadsNamed("");
    ChildReport("startup " + std::to_string(KorvaldenApiStartup(20090219)));
    // Only start-up's log lines are collected; the observer is removed before the open exports
    // run, so anything they log never reaches the report.
    SetLogObserver(nullptr, nullptr);
    ChildReport("config " + std::to_string(ConfigOpenGuiWindow()));
    ChildReport("subscriber " + std::to_string(SubscriberOpenGuiWindow()));
    ChildReport("gui threads " + std::to_string(CountThreadsNamed("korvalden-gui")));
    KorvaldenApiShutdown();
    // Thread count after shut-down minus the count before start-up; anything but 0 means a thread
    // outlived KorvaldenApiShutdown.
    ChildReport("threads left " + std::to_string(CountThreadsNamed("") - threadsBefore));
    ChildReport("toolkit mapped " + std::to_string(!MappedFiles("libwx_").empty()));
    // Only the lines GuiLines picks from the collected log are reported, each one prefixed with
    // "log ".
    for (const std::string& line : GuiLines(lines))
        ChildReport("log " + line);
    return 0;
}

TEST_P(HeadlessStart, StartsWithoutWindowsAndSaysSoOnce)
{
    const HeadlessCase& c = GetParam();
    // Runs in a child process so the environment, the plugin path and any toolkit the plugin maps
    // do not carry into other tests; the report lines and stderr come back in ChildResult.
    const ChildResult child = RunInChild([&] { return StartAndStopHeadless(c); });
    ASSERT_EQ(child.exitCode, 0) << child.report << child.stderrText;
    std::string expected = "startup 0\nconfig 0\nsubscriber 0\ngui threads 0\nthreads left 0\n";
    const std::string logLine = std::string("log ") + kNotAvailable + "\n";
    // For example, DisplayWithoutServer must report the five fixed lines, then a "toolkit mapped"
    // line with any value, then the single log line.
    if (c.toolkitMayLoad) {
        // Loading the plugin maps the toolkit, which stays; the rest holds.
        const std::size_t mapped = child.report.find("toolkit mapped ");
        ASSERT_NE(mapped, std::string::npos);
        EXPECT_EQ(child.report.substr(0, mapped), expected);
        // Everything after the end of the toolkit line must be exactly one log line, so a second
        // "GUI not available" message fails here.
        EXPECT_EQ(child.report.substr(child.report.find('\n', mapped) + 1), logLine);
    } else {
        EXPECT_EQ(child.report, expected + "toolkit mapped 0\n" + logLine);
    }
    EXPECT_EQ(child.stderrText, "");
}

// A display number no server has; Xvfb picks the lowest free ones.
INSTANTIATE_TEST_SUITE_P(Gui, HeadlessStart,
    testing::Values(HeadlessCase { "NoDisplay", nullptr, nullptr, KORVALDEN_GUI_PLUGIN_PATH, false },
        HeadlessCase { "EmptyDisplay", "", "", KORVALDEN_GUI_PLUGIN_PATH, false },
        HeadlessCase { "DisplayWithoutServer", ":32099", nullptr, KORVALDEN_GUI_PLUGIN_PATH, true },
        HeadlessCase { "WaylandWithoutServer", nullptr, "korvalden-no-compositor", KORVALDEN_GUI_PLUGIN_PATH, true },
        HeadlessCase { "PluginMissing", ":32099", nullptr, "/nonexistent/libKorvaldenGui.so", false },
        HeadlessCase { "PluginPathNotAbsolute", ":32099", nullptr, "libKorvaldenGui.so", false }),
    PrintCase);

TEST(GuiRequests, SubscriberWindowRequestIsTakenWithoutAGui)
{
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    CWorkingFolder folder;
    ASSERT_TRUE(folder.Enter("korvalden-gui-requests"));
    // Before start-up there is nothing to raise.
    EXPECT_EQ(SubscriberOpenGuiWindow(), 0);
    EXPECT_FALSE(g_library.reg.Download().TakeSubscriberWindowRequest());

    ASSERT_EQ(KorvaldenApiStartup(20090219), 0);
    // The request is posted while no GUI runs; the check below shows that posting takes it anyway,
    // so it is not left pending.
    g_library.reg.Download().RequestSubscriberWindow();
    g_library.gui.PostOpenSubscriberWindowIfRequested(g_library.reg.Download());
    EXPECT_FALSE(g_library.reg.Download().TakeSubscriberWindowRequest()) << "taken though no GUI runs";
    EXPECT_EQ(SubscriberOpenGuiWindow(), 0);
    EXPECT_EQ(ConfigOpenGuiWindow(), 0);
    KorvaldenApiShutdown();
}

} // namespace
