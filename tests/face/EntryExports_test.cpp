// The PIN and identity entry and the connection exports against a fake link,
// with the library's own state objects.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/Address.h"
#include "core/ApiConfig.h"
#include "core/ApiState.h"
#include "core/GatewayStatus.h"
#include "core/LinkWorkingCopy.h"
#include "korvalden/KorvaldenApi.h"
#include "root/Library.h"
#include "root/LinkEdge.h"
#include "tests/support/FakeLinkStatus.h"

namespace {

// Every test works on the process-wide g_library, so Restore puts it back to defaults before and
// after each test, and the sender is aimed at the fake link whose connected and current fields the
// tests set.
class EntryExportsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_library.sender.SetTarget(&link);
        Restore();
    }
    void TearDown() override
    {
        Restore();
        // The target is cleared only after Restore, so the fake link owned by this fixture is not
        // left as the sender's target once the fixture is destroyed.
        g_library.sender.SetTarget(nullptr);
    }
    static void Restore()
    {
        g_library.config.SetValues(ApiConfigValues {});
        g_library.config.ClearSaveRequest();
        g_library.gatewayStatus.SetAll(GatewayStatus::None);
        // This copies from the configuration reset just above, so the working copy also returns to
        // defaults; swapping these two steps would copy the previous test's values.
        g_library.linkCopy.CopyConfiguration(g_library.config.LinkValues());
        g_library.linkCopy.ClearReconnectRequest();
        g_library.state.Reset();
    }
    // The link connected to entry 2; the others failed in various ways.
    void ConnectToEntry2()
    {
        link.connected = true;
        link.current = 2;
        // Entry 2 is connected while the other entries show different failures, so a test can see
        // which statuses an accepted entry clears.
        CGatewayStatusTable& status = g_library.gatewayStatus;
        status.SetAll(GatewayStatus::PinMissing);
        status.Set(2, GatewayStatus::Connected);
        status.Set(3, GatewayStatus::WinSock(10061));
        status.Set(4, GatewayStatus::InvalidConfiguration);
    }
    // After an entry accepted while connected, entry 2 keeps Connected and every other status,
    // whatever its failure, is back to None.
    static void ExpectOnlyEntry2Connected(const char* what)
    {
        const auto status = g_library.gatewayStatus.Snapshot();
        for (std::uint32_t i = 0; i < kGatewayCount; ++i)
            EXPECT_EQ(status[i], i == 2 ? GatewayStatus::Connected : GatewayStatus::None) << what << ", entry " << i;
    }

    CFakeLinkStatus link;
};

TEST_F(EntryExportsTest, PinWhileConnectedReconnectsAndResetsTheOthers)
{
    ConnectToEntry2();
    ASSERT_EQ(KorvaldenApiEnterPinCode(123456), 0);
    EXPECT_EQ(g_library.linkCopy.Values().pin, 123456u);
    EXPECT_TRUE(g_library.linkCopy.IsReconnectRequested());
    ExpectOnlyEntry2Connected("PIN");
    // The PIN reaches only the working copy used for the reconnect: no save is requested, and the
    // configuration's own PIN stays at its default 0.
    EXPECT_FALSE(g_library.config.IsSaveRequested());
    EXPECT_EQ(g_library.config.GetPin(), 0u) << "the configuration keeps its PIN";
}

TEST_F(EntryExportsTest, IdentityWhileConnectedReconnectsAndResetsTheOthers)
{
    g_library.config.SetIdentityPrompt(true);
    ConnectToEntry2();
    // MakeTsiAddress takes SSI, MNC and MCC in that order, as the checks below show; identity
    // entry needs prompting switched on first.
    ASSERT_EQ(KorvaldenApiEnterUserIdentity(MakeTsiAddress(0xFFFFFF, 16383, 1023)), 0);
    const LinkConfigValues working = g_library.linkCopy.Values();
    EXPECT_TRUE(working.identityIsTsi);
    EXPECT_EQ(working.ssi, 0xFFFFFFu);
    EXPECT_EQ(working.mnc, 16383u);
    EXPECT_EQ(working.mcc, 1023u);
    EXPECT_TRUE(g_library.linkCopy.IsReconnectRequested());
    ExpectOnlyEntry2Connected("identity");
    EXPECT_FALSE(g_library.config.IsSaveRequested());
    EXPECT_FALSE(g_library.config.IdentityIsTsi());

    // A second identity replaces the first one, and "0047" is stored as the number 47, so leading
    // zeros are not kept in userNumber.
    ASSERT_EQ(KorvaldenApiEnterUserIdentity(MakeDialledAddress("0047")), 0);
    EXPECT_EQ(g_library.linkCopy.Values().userNumber, 47u);
    EXPECT_FALSE(g_library.linkCopy.Values().identityIsTsi);
}

TEST_F(EntryExportsTest, EntryWithoutAConnectedGatewayOnlyResetsStatuses)
{
    g_library.gatewayStatus.SetAll(GatewayStatus::PinMissing);
    // Entry 0 is current but not Connected, so the entry gives no reconnect, yet every status is
    // cleared, PinMissing included.
    link.current = 0; // tried, not connected
    ASSERT_EQ(KorvaldenApiEnterPinCode(0xFFFFFFFF), 0);
    EXPECT_FALSE(g_library.linkCopy.IsReconnectRequested());
    for (std::uint32_t status : g_library.gatewayStatus.Snapshot())
        EXPECT_EQ(status, GatewayStatus::None);

    // Connected status on an entry that is not the current one does not count.
    g_library.gatewayStatus.Set(5, GatewayStatus::Connected);
    // kNoCurrentGateway means no entry is current, so the Connected status set on entry 5 just
    // above does not trigger a reconnect.
    link.current = kNoCurrentGateway;
    ASSERT_EQ(KorvaldenApiEnterPinCode(0), 0);
    EXPECT_FALSE(g_library.linkCopy.IsReconnectRequested());
    EXPECT_EQ(g_library.linkCopy.Values().pin, 0u) << "0 makes the PIN missing again";
}

TEST_F(EntryExportsTest, RefusedEntriesChangeNothing)
{
    ConnectToEntry2();
    // The working copy now holds 0xFFFFFFFF from the configuration, and the checks at the end show
    // that no refused entry changed it.
    g_library.config.SetPin(0xFFFFFFFF);
    g_library.linkCopy.CopyConfiguration(g_library.config.LinkValues());
    // While the configuration holds 0xFFFFFFFF, even PIN 1 is refused with -2; once it holds 0,
    // the ten-digit 1000000000 gets -1 instead.
    EXPECT_EQ(KorvaldenApiEnterPinCode(1), -2);
    g_library.config.SetPin(0);
    EXPECT_EQ(KorvaldenApiEnterPinCode(1000000000), -1);
    EXPECT_EQ(KorvaldenApiEnterUserIdentity(MakeTsiAddress(1, 0, 0)), -2) << "prompting is off";
    g_library.config.SetIdentityPrompt(true);
    // Eight dialled digits are refused with -1 once prompting is on.
    EXPECT_EQ(KorvaldenApiEnterUserIdentity(MakeDialledAddress("12345678")), -1);
    EXPECT_EQ(g_library.linkCopy.Values().pin, 0xFFFFFFFFu);
    EXPECT_FALSE(g_library.linkCopy.IsReconnectRequested());
    // The statuses stay as ConnectToEntry2 set them, so a refused entry does not clear them the
    // way an accepted one does.
    EXPECT_EQ(g_library.gatewayStatus.Get(0), GatewayStatus::PinMissing);
}

TEST_F(EntryExportsTest, StartUpOverwritesWhatWasEnteredBeforeIt)
{
    // Startup works in the current folder, so the test moves into a fresh temporary folder and
    // returns to the saved one before removing it.
    char folder[] = "/tmp/korvalden-entry-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    ASSERT_EQ(chdir(folder), 0);

    ApiConfigValues config;
    config.identityPrompt = true;
    config.pin = 0;
    config.gateways[1].ipv4 = 0x7F000001;
    g_library.config.SetValues(config);
    ASSERT_EQ(KorvaldenApiEnterPinCode(4711), 0);
    ASSERT_EQ(KorvaldenApiEnterUserIdentity(MakeDialledAddress("815")), 0);
    ASSERT_EQ(g_library.linkCopy.Values().userNumber, 815u);

    // Startup copies the configuration into the working copy, replacing the entered PIN 4711 and
    // number 815 with the configured zeros while keeping prompting and gateway 1.
    ASSERT_EQ(KorvaldenApiStartup(20090219), 0);
    const LinkConfigValues working = g_library.linkCopy.Values();
    // Everything is read before the shut-down, so the library is stopped even if a check below
    // fails.
    const ApiStateValues state = g_library.state.Snapshot();
    const bool started = g_library.state.IsStarted();
    KorvaldenApiShutdown();
    EXPECT_TRUE(started);
    EXPECT_FALSE(g_library.state.IsStarted());
    EXPECT_EQ(working.pin, 0u);
    EXPECT_EQ(working.userNumber, 0u);
    EXPECT_TRUE(working.identityPrompt);
    EXPECT_EQ(working.gateways[1].ipv4, 0x7F000001u);
    EXPECT_EQ(state.ownTsi.kind, TETRA_ADDRESS_UNKNOWN);

    // The shut-down resets identity prompting in the working copy but keeps the gateway addresses.
    const LinkConfigValues afterShutdown = g_library.linkCopy.Values();
    EXPECT_FALSE(afterShutdown.identityPrompt);
    EXPECT_EQ(afterShutdown.gateways[1].ipv4, 0x7F000001u) << "shut-down keeps the gateways";

    ASSERT_EQ(chdir(previous), 0);
    std::system((std::string("rm -rf '") + folder + "'").c_str());
}

TEST_F(EntryExportsTest, ConnectionStatusOfAConnectedLink)
{
    ConnectToEntry2();
    g_library.config.SetGateway(2, { 0xC0A80102, 42390, "second" });
    {
        CApiState& state = g_library.state;
        // The guard holds the state's lock for the three setters and releases it at the end of the
        // block.
        CLockGuard guard(state);
        state.SetNodeNumber(300);
        state.SetBscIndex(4);
        state.SetNodeDescription("Node of exactly 32 characters ok");
    }
    std::uint16_t node = 0, port = 0;
    std::uint8_t bsc = 0;
    std::uint32_t ipv4 = 0;
    const char* description = nullptr;
    ASSERT_EQ(KorvaldenApiGetConnectionStatus(&node, &bsc, &ipv4, &port, &description), 1);
    EXPECT_EQ(node, 300);
    EXPECT_EQ(bsc, 5) << "BSC number = index + 1";
    EXPECT_EQ(ipv4, 0xC0A80102u);
    EXPECT_EQ(port, 42390);
    EXPECT_STREQ(description, "Node of exactly 32 characters ok");

    KorvaldenApiConnectionRecord record;
    // Filling the record with 0xEE shows which bytes the export writes and which it leaves alone.
    std::memset(&record, 0xEE, sizeof(record));
    ASSERT_EQ(KorvaldenApiGetConnectionStatus2(&record), 1);
    // This is the expected start of the record, low byte first: gateway index 2 in four bytes,
    // node 300 = 0x012C as 2C 01, BSC 5, one byte left at 0xEE, then capacity 32 and length 32 in
    // two bytes each.
    const std::uint8_t head[] = { 2, 0, 0, 0, 0x2C, 0x01, 5, 0xEE, 32, 0, 32, 0 };
    EXPECT_EQ(std::memcmp(&record, head, sizeof(head)), 0);
    EXPECT_EQ(std::memcmp(record.nodeDescription.text, description, 32), 0);

    // A shorter description after the long one: nothing of the old one
    // behind the new length.
    g_library.state.ForgetGatewayData();
    // Once the gateway data is forgotten, the description becomes a 29-character placeholder, so
    // bytes 29 to 31 must be zero rather than the tail of the earlier 32-character text.
    ASSERT_EQ(KorvaldenApiGetConnectionStatus2(&record), 1);
    const std::string shorter(record.nodeDescription.text, record.nodeDescription.length);
    EXPECT_EQ(shorter, "Description not available yet");
    for (std::size_t i = shorter.size(); i < 32; ++i)
        EXPECT_EQ(record.nodeDescription.text[i], '\0') << i;

    // With no current gateway, the link still counts as connected and the export returns 1, but
    // the address and port come back as 0.
    link.current = kNoCurrentGateway;
    ASSERT_EQ(KorvaldenApiGetConnectionStatus(&node, &bsc, &ipv4, &port, &description), 1);
    EXPECT_EQ(ipv4, 0u);
    EXPECT_EQ(port, 0);
    ASSERT_EQ(KorvaldenApiGetConnectionStatus2(&record), 1);
    EXPECT_EQ(record.gatewayIndex, 0u) << "0 when there is no current gateway";
}

TEST_F(EntryExportsTest, ConnectionStatusOfALinkThatIsDown)
{
    // The fake link is not marked connected here, so the first export returns 0 and leaves every
    // output as it was.
    link.current = 7;
    std::uint16_t node = 11, port = 12;
    std::uint8_t bsc = 13;
    std::uint32_t ipv4 = 14;
    const char* description = "untouched";
    ASSERT_EQ(KorvaldenApiGetConnectionStatus(&node, &bsc, &ipv4, &port, &description), 0);
    EXPECT_EQ(node + bsc + ipv4 + port, 11u + 13 + 14 + 12);
    EXPECT_STREQ(description, "untouched");

    KorvaldenApiConnectionRecord record;
    std::memset(&record, 0xEE, sizeof(record));
    // The record export still writes the current index 7 and an empty 32-character description,
    // while node and BSC keep the caller's 0xEE bytes.
    ASSERT_EQ(KorvaldenApiGetConnectionStatus2(&record), 0);
    EXPECT_EQ(record.gatewayIndex, 7u);
    EXPECT_EQ(record.nodeNumber, 0xEEEE) << "left as the caller had it";
    EXPECT_EQ(record.bscNumber, 0xEE);
    EXPECT_EQ(record.nodeDescription.capacity, 32);
    EXPECT_EQ(record.nodeDescription.length, 0);
}

TEST_F(EntryExportsTest, IdentityExportsAfterRegistrationAndAfterLinkLoss)
{
    CApiState& state = g_library.state;
    state.SetOwnTsi(MakeTsiAddress(0x123456, 1, 262));
    state.SetLongUserNumber(MakeDialledAddress("4711234"));
    state.SetShortUserNumber(MakeDialledAddress("234"));
    state.SetUserDescription("Dispatcher");

    TetraAddress tsi {};
    ASSERT_EQ(ConfigGetUserTsi(&tsi), 0);
    EXPECT_EQ(tsi.u.tsi.ssi, 0x123456u);
    TetraAddress number {};
    ASSERT_EQ(ConfigGetUserNumberShort(&number), 0);
    EXPECT_EQ(std::string(number.u.dialled.digits, number.u.dialled.count), "234");
    KorvaldenApiUserInformation info;
    std::memset(&info, 0xEE, sizeof(info));
    ASSERT_EQ(KorvaldenApiGetUserInformation(&info), 0);
    EXPECT_EQ(info.ownSsi, 0x123456u);
    EXPECT_EQ(info.ownTsi.u.tsi.mcc, 262);
    EXPECT_EQ(info.longUserNumber.u.dialled.count, 7);
    EXPECT_EQ(std::string(info.userDescription.text, info.userDescription.length), "Dispatcher");

    // Only the long number known: the SSI stays as the caller had it.
    state.SetOwnIdentityUnknown();
    // With the own identity unknown, the export zeroes ownTsi but leaves ownSsi as the caller's
    // bytes.
    std::memset(&info, 0xEE, sizeof(info));
    ASSERT_EQ(KorvaldenApiGetUserInformation(&info), 0);
    EXPECT_EQ(info.ownSsi, 0xEEEEEEEEu);
    const TetraAddress zero {};
    EXPECT_EQ(std::memcmp(&info.ownTsi, &zero, sizeof(zero)), 0);

    // Forgetting the gateway data makes every identity export return -2.
    state.ForgetGatewayData();
    EXPECT_EQ(ConfigGetUserTsi(&tsi), -2) << "a lost link knows no own identity";
    EXPECT_EQ(KorvaldenApiGetUserInformation(&info), -2);
    EXPECT_EQ(ConfigGetUserNumberLong(&number), -2);
    EXPECT_EQ(ConfigGetUserNumberShort(&number), -2);
}

} // namespace
