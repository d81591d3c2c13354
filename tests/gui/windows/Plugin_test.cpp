// The plugin linked into the test beside the static core: what only the
// plugin's own code reaches (its dialogs), and the start refused when the
// host owns GLib's main context.
#include <gtest/gtest.h>

#include <glib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/Log.h"
#include "gui/wx/GuiIds.h"
#include "gui/wx/HostLocalConfiguration.h"
#include "gui/wx/ParentModal.h"
#include "korvalden/KorvaldenApi.h"
#include "root/Library.h"
#include "tests/gui/support/ChildProcess.h"
#include "tests/gui/support/GuiTestSupport.h"
#include "tests/support/WorkingFolder.h"

// The plugin's table of GUI entries, linked into this binary. SetUp hands it to the library so the
// core's startup starts the plugin's windows from it.
extern "C" const GuiPluginEntries* KorvaldenGuiEntries();

namespace {

using namespace std::chrono_literals;

// Generous: only a failing wait runs to its end, and a loaded machine starts the toolkit slowly.
constexpr auto kWait = 60s;

// Log observer. context must be the test's vector of strings, and each line is appended as text.
// It has to be removed before that vector goes out of scope.
void CollectLine(void* context, const CBoundedString<128>& line)
{
    static_cast<std::vector<std::string>*>(context)->emplace_back(line.View());
}

// Before each test, the plugin's entries are set, an Xvfb display is exported as DISPLAY and a
// working folder is entered. TearDown undoes all three.
class Plugin : public testing::Test {
protected:
    void SetUp() override
    {
        g_library.gui.SetPluginEntriesForTest(&KorvaldenGuiEntries);
        ASSERT_TRUE(ProcessXvfb().Running()) << "Xvfb did not start";
        // Overwrite is 1, so any DISPLAY already set is replaced and the toolkit connects to the
        // Xvfb server.
        setenv("DISPLAY", ProcessXvfb().Display().c_str(), 1);
        ASSERT_TRUE(folder.Enter("korvalden-gui-plugin"));
    }
    void TearDown() override
    {
        // Removed before the shutdown, so shutdown lines never reach a vector whose test has
        // ended.
        SetLogObserver(nullptr, nullptr);
        KorvaldenApiShutdown();
        EXPECT_TRUE(folder.Leave());
    }

    CWorkingFolder folder;
};

// First in this file: run whole, the binary has not started the windows yet.
TEST_F(Plugin, AWindowThreadThatDoesNotStopLeavesTheShutDownWithinItsBoundAndLaterStartsWithoutWindows)
{
    if (GuiRanInThisProcess())
        GTEST_SKIP() << "needs a process where the windows never ran";
    // Runs in a child process, so a window thread that never stops, or the alarm, ends only the
    // child. Each nonzero exit code names the step that failed.
    const ChildResult child = RunInChild([] {
        // A shut-down that waits for ever ends the child here.
        alarm(60);
        std::vector<std::string> lines;
        SetLogObserver(&CollectLine, &lines);
        const auto count = [&lines](const std::string& line) { return std::count(lines.begin(), lines.end(), line); };
        // The first startup must bring up the configuration window, so the window thread is
        // running.
        if (KorvaldenApiStartup(20090219) != 0 || !WindowComesUp(kConfigurationWindowId))
            return 2;
        // The window thread held inside a handler, as a toolkit that hangs
        // holds it.
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::promise<void> held;
        // The queued handler blocks the window thread until release is set. held reports that the
        // handler has started, so the shutdown only begins once the thread is stuck.
        wxTheApp->CallAfter([released, &held] {
            held.set_value();
            released.wait();
        });
        held.get_future().wait();
        // The shutdown must return within 30 s even though the thread never stops.
        const auto start = std::chrono::steady_clock::now();
        KorvaldenApiShutdown();
        if (std::chrono::steady_clock::now() - start > 30s)
            return 3;
        // Exactly one such error line is logged.
        if (count("==>Error GUI thread did not stop") != 1)
            return 4;
        // Cleared, so only the second startup's lines are counted.
        lines.clear();
        // The second startup still returns 0, but it logs once that the GUI is not available.
        if (KorvaldenApiStartup(20090219) != 0 || count("==>Error GUI not available") != 1)
            return 5;
        // Without a GUI, opening either window still returns 0.
        if (ConfigOpenGuiWindow() != 0 || SubscriberOpenGuiWindow() != 0)
            return 6;
        KorvaldenApiShutdown();
        SetLogObserver(nullptr, nullptr);
        // Released last, so the held handler can finish before the child exits.
        release.set_value();
        return 0;
    });
    EXPECT_EQ(child.exitCode, 0) << "signal " << child.signal << "\n" << child.stderrText;
}

// A second thread stands in for a host that owns GLib's default main context.
TEST_F(Plugin, RefusedWhileAnotherThreadOwnsGlibsMainContext)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool owned = false;
    bool release = false;
    std::thread host([&] {
        GMainContext* context = g_main_context_default();
        std::unique_lock<std::mutex> lock(mutex);
        // Records whether this thread got the context; the main thread waits until it has.
        owned = g_main_context_acquire(context);
        changed.notify_all();
        // The context stays held until the main thread sets release.
        changed.wait(lock, [&] { return release; });
        if (owned)
            g_main_context_release(context);
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return owned; });
    }
    std::vector<std::string> lines;
    SetLogObserver(&CollectLine, &lines);
    // The startup succeeds, but it logs one GUI error and starts no window thread.
    EXPECT_EQ(KorvaldenApiStartup(20090219), 0);
    SetLogObserver(nullptr, nullptr);
    EXPECT_EQ(GuiLines(lines), std::vector<std::string> { "==>Error GUI not available" });
    EXPECT_EQ(CountThreadsNamed("korvalden-gui"), 0);
    // Opening a window without the GUI still returns 0.
    EXPECT_EQ(ConfigOpenGuiWindow(), 0);
    // Shut down while the context is still held by the other thread.
    KorvaldenApiShutdown();
    {
        // Set under the mutex, so the host's wait predicate sees it.
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    changed.notify_all();
    host.join();

    // With the context free the same process gets its windows.
    GuiRanInThisProcess() = true;
    // A second startup in the same process, with the context free, now brings up the windows.
    ASSERT_EQ(KorvaldenApiStartup(20090219), 0);
    EXPECT_TRUE(WindowComesUp(kConfigurationWindowId));
}

TEST_F(Plugin, DialogBlocksOnlyItsParentAndAStopEndsItAndItsMessageBox)
{
    GuiRanInThisProcess() = true;
    ASSERT_EQ(KorvaldenApiStartup(20090219), 0);
    ASSERT_TRUE(WindowComesUp(kConfigurationWindowId));
    CMessageRecorder recorder(kConnectionStateMessage);
    ASSERT_TRUE(recorder.Install());

    std::atomic<int> dialogResult { 0 };
    std::atomic<int> boxResult { 0 };
    constexpr wxWindowID kDialogId = wxID_HIGHEST + 500;
    // Queued on the GUI thread. It shows the configuration window, opens a parent-modal dialog
    // over it, and queues a message box over that dialog. The box runs inside the dialog's loop.
    wxTheApp->CallAfter([&] {
        wxWindow* configuration = wxWindow::FindWindowById(kConfigurationWindowId);
        configuration->Show();
        TParentModal<wxDialog> dialog(configuration, kDialogId, "Dialog");
        wxTheApp->CallAfter([&] { boxResult = GuiMessageBox(&dialog, "Message", "Box", wxOK | wxCANCEL); });
        dialogResult = RunParentModal(dialog, configuration);
    });
    // Depth 2 means the box's loop runs nested inside the dialog's.
    ASSERT_TRUE(Eventually(
        [] {
            std::size_t depth = 0;
            RunOnGui([&] { depth = ParentModalDepth(); });
            return depth == 2;
        },
        kWait));
    EXPECT_FALSE(ViewWindow(kConfigurationWindowId).enabled) << "the dialog's parent waits for it";
    EXPECT_FALSE(ViewWindow(kDialogId).enabled) << "the box's parent waits for it";
    EXPECT_TRUE(ViewWindow(kSubscriberWindowId).enabled) << "the other window goes on";
    RunOnGui([] { Screenshot(wxWindow::FindWindowById(kConfigurationWindowId), "configuration-under-dialog"); });
    // Timers fire inside the nested loops.
    const int ticks = recorder.Ticks();
    // The recorder counts connection state messages. Two more ticks show that timers still fire
    // inside the nested loops.
    ASSERT_TRUE(Eventually([&] { return recorder.Ticks() >= ticks + 2; }, kWait));
    recorder.Remove();

    // The GUI thread's id is taken before the shutdown, so its end can be checked afterwards.
    const long gui = GuiThreadId();
    const auto start = std::chrono::steady_clock::now();
    KorvaldenApiShutdown();
    // Under the stop's own 5 s limit for the GUI thread: nothing kept it waiting.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    // The shutdown ends the box and then the dialog, and both report Cancel.
    EXPECT_EQ(boxResult.load(), wxID_CANCEL);
    EXPECT_EQ(dialogResult.load(), wxID_CANCEL);
    EXPECT_FALSE(ThreadExists(gui));
}

TEST_F(Plugin, DialogEndsWithTheButtonPressed)
{
    GuiRanInThisProcess() = true;
    ASSERT_EQ(KorvaldenApiStartup(20090219), 0);
    ASSERT_TRUE(WindowComesUp(kSubscriberWindowId));
    struct Case {
        const char* name;
        int button;
        int expected;
    };
    const Case cases[] = {
        { "OK", wxID_OK, wxID_OK },
        { "Cancel", wxID_CANCEL, wxID_CANCEL },
        { "Yes", wxID_YES, wxID_YES },
        { "No", wxID_NO, wxID_NO },
    };
    for (const Case& c : cases) {
        std::atomic<int> result { 0 };
        std::atomic<bool> enabledAfter { false };
        wxTheApp->CallAfter([&] {
            wxWindow* subscriber = wxWindow::FindWindowById(kSubscriberWindowId);
            // Yes and No cases need a Yes/No box; the others use OK/Cancel.
            const long style = c.button == wxID_YES || c.button == wxID_NO ? wxYES_NO : wxOK | wxCANCEL;
            result = GuiMessageBox(subscriber, "Continue?", "Question", style);
            enabledAfter = subscriber->IsEnabled();
        });
        // The box's button, pressed as a user presses it, once the box is up.
        const auto press = [&] {
            bool pressed = false;
            RunOnGui([&] {
                // The box is the shown top-level window labelled "Question" while exactly one
                // parent-modal loop runs. Its button is pressed by sending the button's command
                // event.
                for (wxWindow* box : wxTopLevelWindows) {
                    if (!box->IsShown() || box->GetLabel() != "Question" || ParentModalDepth() != 1)
                        continue;
                    if (wxWindow* button = box->FindWindow(c.button)) {
                        wxCommandEvent click(wxEVT_BUTTON, c.button);
                        click.SetEventObject(button);
                        button->GetEventHandler()->ProcessEvent(click);
                        pressed = true;
                    }
                }
            });
            return pressed;
        };
        // Retried until the box is up and its button was found.
        ASSERT_TRUE(Eventually(press, kWait)) << c.name;
        // The queued handler sets result once the box returns. Box codes are never 0.
        ASSERT_TRUE(Eventually([&] { return result.load() != 0; }, kWait)) << c.name;
        EXPECT_EQ(result.load(), c.expected) << c.name;
        // Read after the box ended: the parent is enabled again.
        EXPECT_TRUE(enabledAfter.load()) << c.name << ": the parent is enabled again";
    }
}

} // namespace

namespace {

TEST_F(Plugin, ConfigurationWindowsStoreReachesTheCoresConfiguration)
{
    GuiRanInThisProcess() = true;
    ASSERT_EQ(KorvaldenApiStartup(20090219), 0);
    ASSERT_TRUE(WindowComesUp(kConfigurationWindowId));
    CHostLocalConfiguration store;
    LocalConfiguration values;
    ASSERT_TRUE(store.GetLocalConfiguration(values));
    // The port is kept so the test can show the store leaves it unchanged.
    const std::uint32_t port = values.gateways[2].port;
    values.ssi = 3003;
    values.identityKind = 1;
    values.gateways[2].ipv4 = 0x7F000001;
    values.gateways[2].port = port + 1;
    // 100 characters are written, and 24 of them come back.
    values.gateways[2].description = std::string(100, 'd');
    ASSERT_TRUE(store.SetLocalConfiguration(values));

    LocalConfiguration back;
    ASSERT_TRUE(store.GetLocalConfiguration(back));
    EXPECT_EQ(back.ssi, 3003u);
    EXPECT_EQ(back.identityKind, 1);
    EXPECT_EQ(back.gateways[2].ipv4, 0x7F000001u);
    EXPECT_EQ(back.gateways[2].port, port) << "the window does not set ports";
    EXPECT_EQ(back.gateways[2].description, std::string(24, 'd'));
}

} // namespace
