// The windows under an X server of the test's own, with the library loaded
// the way an application loads it: libKorvaldenApi.so finds the plugin
// beside itself and starts the GUI thread.
#include "korvalden/KorvaldenApi.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "gui/wx/DisplayLoss.h"
#include "gui/wx/GuiIds.h"
#include "tests/gui/support/ChildProcess.h"
#include "tests/gui/support/GuiTestSupport.h"
#include "tests/support/LoopbackGateway.h"
#include "tests/support/WorkingFolder.h"
#include "tools/gwsim/GatewaySimulator.h"

namespace {

// Set in a child whose display went away: its toolkit state stays for good
// with the parked thread and is never cleaned up, so that child's exit is
// checked for ending, not for leaks.
std::atomic<bool> g_toolkitKeptForGood { false };

} // namespace

// Asked by the leak checker when the process ends.
extern "C" __attribute__((visibility("default"))) int __lsan_is_turned_off()
{
    return g_toolkitKeptForGood ? 1 : 0;
}

namespace {

using namespace std::chrono_literals;

// Generous: only a failing wait runs to its end, and a loaded machine starts the toolkit slowly.
constexpr auto kWait = 60s;
constexpr std::uint16_t kNodeInformationType = 82;

class Windows : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ProcessXvfb().Running()) << "Xvfb did not start";
        setenv("DISPLAY", ProcessXvfb().Display().c_str(), 1);
        ASSERT_TRUE(folder.Enter("korvalden-gui"));
    }
    void TearDown() override
    {
        KorvaldenApiShutdown();
        EXPECT_TRUE(folder.Leave());
    }

    static bool Shown(wxWindowID id) { return ViewWindow(id).shown; }

    CWorkingFolder folder;
};

// First in this file: run whole, the binary has not started the windows yet.
// A program that leaves without shutting the library down, after one, two
// or three runs of the windows, shown or not, exits cleanly.
TEST_F(Windows, ProgramThatExitsWithoutShutDownExitsCleanlyAfterAnyRun)
{
    if (GuiRanInThisProcess())
        GTEST_SKIP() << "needs a process where the windows never ran";
    for (const int starts : { 1, 2, 3 }) {
        for (const bool shown : { false, true }) {
            const ChildResult child = RunInChild([starts, shown] {
                alarm(120);
                for (int run = 1; run <= starts; ++run) {
                    if (KorvaldenApiStartup(20090219) != 0 || !WindowComesUp(kConfigurationWindowId))
                        return 2;
                    if (shown && (ConfigOpenGuiWindow() != 0 || SubscriberOpenGuiWindow() != 0))
                        return 3;
                    if (shown && !Eventually([] { return Shown(kConfigurationWindowId); }, kWait))
                        return 4;
                    if (run < starts)
                        KorvaldenApiShutdown();
                }
                std::exit(0);
            });
            EXPECT_EQ(child.exitCode, 0) << starts << " starts, windows " << (shown ? "shown" : "hidden") << ", signal "
                                         << child.signal << "\n"
                                         << child.stderrText;
        }
    }
}

TEST_F(Windows, DisplayThatGoesAwayEndsOnlyTheGuiAndTheProgramStillExits)
{
    if (GuiRanInThisProcess())
        GTEST_SKIP() << "needs a process where the windows never ran";
    const ChildResult child = RunInChild([] {
        // A server of the child's own, which it takes away.
        CXvfb xvfb;
        if (!xvfb.Start())
            return 8;
        if (KorvaldenApiStartup(20090219) != 0 || !WindowComesUp(kConfigurationWindowId) || ConfigOpenGuiWindow() != 0)
            return 2;
        if (!Eventually([] { return Shown(kConfigurationWindowId); }, kWait))
            return 3;
        const long gui = GuiThreadId();
        xvfb.Stop();
        // The GUI thread never goes back into the toolkit on the dead
        // connection: it is parked where the loss met it.
        if (!Eventually([&] { return ThreadName(gui) == kParkedGuiThreadName; }, kWait))
            return 4;
        // The windows are not available any more; the library goes on.
        if (ConfigOpenGuiWindow() != 0 || SubscriberOpenGuiWindow() != 0)
            return 5;
        const auto start = std::chrono::steady_clock::now();
        KorvaldenApiShutdown();
        if (std::chrono::steady_clock::now() - start > 5s)
            return 6;
        if (KorvaldenApiStartup(20090219) != 0)
            return 7;
        KorvaldenApiShutdown();
        // And the program ends as a program does, its exit handlers run:
        // none of them waits for the parked thread.
        g_toolkitKeptForGood = true;
        alarm(20);
        std::exit(0);
    });
    EXPECT_EQ(child.exitCode, 0) << "signal " << child.signal << "\n" << child.stderrText;
}

TEST_F(Windows, ExistHiddenAndOpenOnRequest)
{
    // Before start-up there is nothing to open, and nothing stays asked for.
    EXPECT_EQ(ConfigOpenGuiWindow(), 0);
    EXPECT_EQ(SubscriberOpenGuiWindow(), 0);
    EXPECT_EQ(wxTheApp, nullptr);

    GuiRanInThisProcess() = true;
    ASSERT_EQ(KorvaldenApiStartup(20090219), 0);
    ASSERT_TRUE(WindowComesUp(kConfigurationWindowId));
    ASSERT_TRUE(WindowComesUp(kSubscriberWindowId));
    const WindowView configuration = ViewWindow(kConfigurationWindowId);
    const WindowView subscriber = ViewWindow(kSubscriberWindowId, subscriber_ids::kStatusLine);
    ASSERT_TRUE(configuration.exists);
    ASSERT_TRUE(subscriber.exists);
    EXPECT_FALSE(configuration.shown);
    EXPECT_FALSE(subscriber.shown);
    EXPECT_EQ(configuration.title, "Configuration");
    EXPECT_EQ(subscriber.title, "Subscriber Register");

    // The first tick tells both windows; by then the low-priority task has
    // run a hundred times and would have found a request from before.
    ASSERT_TRUE(Eventually(
        [] { return ViewWindow(kSubscriberWindowId, subscriber_ids::kStatusLine).text == "Not connected"; }, kWait));
    EXPECT_FALSE(Shown(kSubscriberWindowId));
    EXPECT_FALSE(Shown(kConfigurationWindowId));

    EXPECT_EQ(ConfigOpenGuiWindow(), 0);
    ASSERT_TRUE(Eventually([] { return Shown(kConfigurationWindowId); }, kWait));
    EXPECT_FALSE(Shown(kSubscriberWindowId));
    EXPECT_EQ(SubscriberOpenGuiWindow(), 0);
    ASSERT_TRUE(Eventually([] { return Shown(kSubscriberWindowId); }, kWait));
    RunOnGui([] { Screenshot(wxWindow::FindWindowById(kConfigurationWindowId), "configuration-placeholder"); });

    // Closing hides the window and keeps it; it opens again on request.
    ASSERT_TRUE(RunOnGui([] { wxWindow::FindWindowById(kSubscriberWindowId)->Close(); }));
    const WindowView closed = ViewWindow(kSubscriberWindowId);
    EXPECT_TRUE(closed.exists);
    EXPECT_FALSE(closed.shown);
    EXPECT_EQ(closed.identity, subscriber.identity);
    EXPECT_EQ(SubscriberOpenGuiWindow(), 0);
    ASSERT_TRUE(Eventually([] { return Shown(kSubscriberWindowId); }, kWait));
    // A window already shown is only brought to the front.
    EXPECT_EQ(ConfigOpenGuiWindow(), 0);
    EXPECT_TRUE(RunOnGui([] {}));
    EXPECT_TRUE(Shown(kConfigurationWindowId));
}

TEST_F(Windows, ConnectionStateIsToldOnceForEachChangeConfigurationWindowFirst)
{
    gwsim::CSimulatorThread sim;
    ASSERT_EQ(sim.Start(), 0);
    const std::uint16_t port = sim.With([](gwsim::CGatewaySimulator& s) {
        s.GetScript().sendNodeInformation = false;
        s.GetScript().node.nodeNumber = 42;
        return s.Port();
    });
    GuiRanInThisProcess() = true;
    ASSERT_EQ(KorvaldenApiStartup(20090219), 0);
    ASSERT_TRUE(WindowComesUp(kSubscriberWindowId));
    CMessageRecorder recorder(kConnectionStateMessage);
    ASSERT_TRUE(recorder.Install());
    using Tell = CMessageRecorder::Tell;
    const auto told
        = [&](std::vector<Tell> expected) { return Eventually([&] { return recorder.Tells() == expected; }, kWait); };
    ASSERT_TRUE(told({ { kConfigurationWindowId, 1 }, { kSubscriberWindowId, 1 } }));

    // Configured now, so that the link comes up after the first tick.
    ConfigureLoopbackGateway(port, 3003, 7, 262, 0xFFFFFFFF);
    ASSERT_TRUE(told({ { kConfigurationWindowId, 1 }, { kSubscriberWindowId, 1 }, { kConfigurationWindowId, 2 },
        { kSubscriberWindowId, 2 } }))
        << "connected, no node information yet";
    ASSERT_TRUE(sim.With([](gwsim::CGatewaySimulator& s) {
        return s.Send(kNodeInformationType, gwsim::NodeInformationPayload(s.GetScript().node));
    }));
    const std::vector<Tell> all { { kConfigurationWindowId, 1 }, { kSubscriberWindowId, 1 },
        { kConfigurationWindowId, 2 }, { kSubscriberWindowId, 2 }, { kConfigurationWindowId, 3 },
        { kSubscriberWindowId, 3 } };
    ASSERT_TRUE(told(all));

    // Three more ticks with the state unchanged tell nothing.
    const int ticks = recorder.Ticks();
    ASSERT_TRUE(Eventually([&] { return recorder.Ticks() >= ticks + 3; }, kWait));
    EXPECT_EQ(recorder.Tells(), all);
    EXPECT_EQ(ViewWindow(kSubscriberWindowId, subscriber_ids::kStatusLine).text, "Download in progress");
    // The configuration window's title follows: the gateway has given the identity.
    EXPECT_EQ(ViewWindow(kConfigurationWindowId).title, "SSI: 3003 - Configuration");
    recorder.Remove();
    KorvaldenApiShutdown();
    sim.Stop();
}

TEST_F(Windows, EachStartRunsNewWindowsOnOneLoadedPlugin)
{
    GuiRanInThisProcess() = true;
    // Requests that keep coming across every start and stop do nothing
    // before the windows exist and after they are gone.
    struct CPoster {
        std::atomic<bool> posting { true };
        std::thread thread { [this] {
            while (posting) {
                ConfigOpenGuiWindow();
                SubscriberOpenGuiWindow();
                std::this_thread::yield();
            }
        } };
        ~CPoster()
        {
            posting = false;
            thread.join();
        }
    } poster;
    for (int cycle = 0; cycle < 3; ++cycle) {
        ASSERT_EQ(KorvaldenApiStartup(20090219), 0) << "cycle " << cycle;
        ASSERT_TRUE(WindowComesUp(kConfigurationWindowId)) << "cycle " << cycle;
        ASSERT_TRUE(WindowComesUp(kSubscriberWindowId));
        const long gui = GuiThreadId();
        ASSERT_NE(gui, 0);
        EXPECT_EQ(ConfigOpenGuiWindow(), 0);
        ASSERT_TRUE(Eventually([] { return Shown(kConfigurationWindowId); }, kWait)) << "cycle " << cycle;

        KorvaldenApiShutdown();
        EXPECT_FALSE(ThreadExists(gui)) << "cycle " << cycle;
        EXPECT_EQ(wxTheApp, nullptr) << "the toolkit of the run is cleaned up";
        EXPECT_EQ(ConfigOpenGuiWindow(), 0);
    }
    EXPECT_EQ(MappedFiles("libKorvaldenGui.so").size(), 1u);
}

TEST_F(Windows, ProgramThatExitsWithoutShutDownExitsCleanly)
{
    if (GuiRanInThisProcess())
        GTEST_SKIP() << "needs a process where the windows never ran";
    const ChildResult child = RunInChild([] {
        if (KorvaldenApiStartup(20090219) != 0 || !WindowComesUp(kConfigurationWindowId) || ConfigOpenGuiWindow() != 0)
            return 2;
        if (!Eventually([] { return Shown(kConfigurationWindowId); }, kWait))
            return 3;
        std::exit(0);
    });
    EXPECT_EQ(child.exitCode, 0) << "signal " << child.signal << "\n" << child.stderrText;
}

} // namespace
