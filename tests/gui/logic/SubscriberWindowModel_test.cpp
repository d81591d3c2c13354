// The subscriber window's waiting and following, stepped tick by tick on a
// fake host table and a recording view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/logic/SubscriberWindowModel.h"
#include "tests/gui/logic/FakeGuiHost.h"

namespace {

using guitest::CFakeGuiHost;

// Stands in for the window: each call from the model only lands in a public field, so a test can
// read the window's state after any step without a real toolkit.
class CRecordingView : public ISubscriberWindowView {
public:
    std::string title;
    std::string status;
    bool statusShown = true; // the template shows it
    std::array<std::string, 3> counters { "0", "0", "0" };
    // Counts SetCounterText calls per counter, so a test can prove that an unchanged counter was
    // not rewritten, which equal texts alone would not show.
    std::array<int, 3> counterWrites {};
    bool downloadTimer = false;
    bool updateTimer = false;

    void SetTitle(const std::string& t) override { title = t; }
    void SetStatusText(const std::string& text) override { status = text; }
    void ShowStatus(bool shown) override { statusShown = shown; }
    // at() throws for an index above 2, so a model touching a fourth counter fails the test
    // instead of reading past the array.
    std::string CounterText(std::size_t counter) const override { return counters.at(counter); }
    void SetCounterText(std::size_t counter, const std::string& text) override
    {
        counters.at(counter) = text;
        ++counterWrites.at(counter);
    }
    // The conditional picks which flag to set by reference; any timer other than Download sets
    // updateTimer.
    void StartTimer(SubscriberTimer timer) override
    {
        (timer == SubscriberTimer::Download ? downloadTimer : updateTimer) = true;
    }
    void StopTimer(SubscriberTimer timer) override
    {
        (timer == SubscriberTimer::Download ? downloadTimer : updateTimer) = false;
    }
};

class SubscriberWindow : public testing::Test {
protected:
    // After the download, the three counters read 1, 2 and 1, matching the one organization, two
    // profiles and one SSI added here; OnInitDialog runs last, so every test starts from the
    // dialog's initial state.
    void SetUp() override
    {
        host.AddOrganization(1, "One");
        host.AddProfile(1, 1, "P");
        host.AddProfile(2, 1, "Q");
        host.AddSsi(3003, SSI_KIND_MOBILE, 1, "Own").flags = 2;
        model.OnInitDialog();
    }
    // One tick of whichever timer runs.
    void Tick()
    {
        // An equal pair means both timers or neither, and either breaks the model's rule of one
        // running timer; an ASSERT here only leaves Tick, so the test goes on after a failure.
        ASSERT_NE(view.downloadTimer, view.updateTimer) << "exactly one timer runs";
        model.OnTimer(view.downloadTimer ? SubscriberTimer::Download : SubscriberTimer::Update);
    }
    std::array<std::string, 3> Counters() const { return view.counters; }

    // Members are built in this order: browser and model take references to host's table, the
    // browser and the view, so those must be declared before them.
    CFakeGuiHost host;
    CRegisterBrowser browser { host.Table() };
    CRecordingView view;
    CSubscriberWindowModel model { host.Table(), browser, view };
};

TEST_F(SubscriberWindow, WaitsNotConnectedUntilTheNodeIsKnownThenForTheDownload)
{
    EXPECT_EQ(view.title, "Subscriber Register");
    EXPECT_EQ(view.status, "Not connected");
    EXPECT_TRUE(view.statusShown);
    EXPECT_TRUE(view.downloadTimer);
    // Neither a missing connection nor a connection without a node starts the download: status and
    // timer stay as they were and nothing is followed.
    for (ConnectionState state : { ConnectionState::NotConnected, ConnectionState::ConnectedNoNode }) {
        model.OnConnectionState(state);
        EXPECT_EQ(view.status, "Not connected") << static_cast<int>(state);
        Tick();
        EXPECT_TRUE(view.downloadTimer);
        EXPECT_FALSE(model.Following());
    }
    EXPECT_EQ(browser.OwnSsi(), 0u);

    // The own SSI must be set before the Connected event, because that event is what reads it into
    // the title and the browser.
    host.SetOwnSsi(3003);
    model.OnConnectionState(ConnectionState::Connected);
    EXPECT_EQ(view.status, "Download in progress");
    EXPECT_TRUE(view.statusShown);
    EXPECT_EQ(view.title, "SSI: 3003 - Subscriber Register");
    EXPECT_EQ(browser.OwnSsi(), 3003u);
    Tick();
    EXPECT_TRUE(view.statusShown) << "not downloaded yet";
    EXPECT_EQ(Counters(), (std::array<std::string, 3> { "0", "0", "0" }));

    // One tick after the download completes switches from the download timer to the update timer,
    // hides the status and fills the counters.
    host.downloaded = true;
    Tick();
    EXPECT_TRUE(model.Following());
    EXPECT_FALSE(view.statusShown);
    EXPECT_FALSE(view.downloadTimer);
    EXPECT_TRUE(view.updateTimer);
    EXPECT_EQ(Counters(), (std::array<std::string, 3> { "1", "2", "1" }));
    EXPECT_TRUE(browser.ChangesPermitted());

    // A long user number names the window.
    KorvaldenApiUserInformation user = *host.user;
    // With a seven-digit dialled number present, the title shows "2620001" in place of "SSI:
    // 3003".
    user.longUserNumber.u.dialled.count = 7;
    std::memcpy(user.longUserNumber.u.dialled.digits, "2620001", 7);
    host.user = user;
    model.UpdateTitle();
    EXPECT_EQ(view.title, "2620001 - Subscriber Register");
}

TEST_F(SubscriberWindow, FollowsUpdatesAndRewritesOnlyChangedCounters)
{
    host.downloaded = true;
    Tick();
    ASSERT_TRUE(model.Following());
    const std::array<int, 3> writes = view.counterWrites;
    Tick();
    EXPECT_EQ(view.counterWrites, writes) << "nothing changed";
    host.AddSsi(12, SSI_KIND_GROUP, 2, "G");
    // Putting 3003 again replaces an existing record, so the SSI counter rises by one, for 12
    // only, and only that counter is written once more.
    host.Put(SUBSCRIBER_RECORD_SSI, 12);
    host.Put(SUBSCRIBER_RECORD_SSI, 3003);
    Tick();
    EXPECT_EQ(Counters(), (std::array<std::string, 3> { "1", "2", "2" }));
    EXPECT_EQ(view.counterWrites[0], writes[0]);
    EXPECT_EQ(view.counterWrites[1], writes[1]);
    EXPECT_EQ(view.counterWrites[2], writes[2] + 1);
}

TEST_F(SubscriberWindow, ReloadAndALostRegisterGoBackToWaiting)
{
    host.downloaded = true;
    Tick();
    // OnReload asks the host for one reload with argument 1.
    model.OnReload();
    EXPECT_EQ(host.reloads, (std::vector<std::uint8_t> { 1 }));

    // A download that completed while following: empty pages, waiting.
    model.OnConnectionState(ConnectionState::Connected);
    host.endResults = { -4 };
    Tick();
    EXPECT_FALSE(model.Following());
    EXPECT_TRUE(view.downloadTimer);
    EXPECT_FALSE(view.updateTimer);
    EXPECT_TRUE(view.statusShown);
    EXPECT_EQ(view.status, "Download in progress") << "the text last set";
    EXPECT_EQ(Counters(), (std::array<std::string, 3> { "0", "0", "0" }));
    // The browser's row counts and change permission are cleared together with the counters.
    EXPECT_EQ(browser.GetRowCounts(), (std::array<std::uint32_t, 3> { 0, 0, 0 }));
    EXPECT_FALSE(browser.ChangesPermitted());
    Tick();
    EXPECT_TRUE(model.Following()) << "the new download is read";
    EXPECT_EQ(Counters(), (std::array<std::string, 3> { "1", "2", "1" }));

    // The register gone (reload, lost link).
    host.downloaded = false;
    // With the register gone and the link lost, one tick drops to waiting; the next tick stays
    // there because downloaded is still false.
    model.OnConnectionState(ConnectionState::NotConnected);
    Tick();
    EXPECT_FALSE(model.Following());
    EXPECT_EQ(view.status, "Not connected");
    EXPECT_EQ(Counters(), (std::array<std::string, 3> { "0", "0", "0" }));
    Tick();
    EXPECT_FALSE(model.Following());

    // OnDestroy stops whichever timer was running.
    model.OnDestroy();
    EXPECT_FALSE(view.downloadTimer);
    EXPECT_FALSE(view.updateTimer);
}

} // namespace
