// Groups 00, 01, 09 and 66: each page byte for byte against its golden
// file, the edge cases of the forms, and what the actions change.
#include <gtest/gtest.h>

#include "core/Address.h"
#include "core/Scheduler.h"
#include "om/pages/OmPages.h"
#include "platform/Clock.h"
#include "root/Library.h"
#include "tests/om/pages/PagesFixture.h"
#include "textlib/Numbers.h"

namespace {

// Gateway entries 0, 2 and 5 get an address, a port and a description on top of the own TSI
// configuration; the other entries keep what OwnTsiConfiguration gave them.
class StatusPagesTest : public PagesTest {
protected:
    void SetUp() override
    {
        PagesTest::SetUp();
        ApiConfigValues values = OwnTsiConfiguration();
        values.gateways[0] = { 0x0A000001, 42380, "GW-A" };
        values.gateways[2] = { 0xC0A80A14, 42381, "Main gateway" };
        values.gateways[5] = { 0xAC100005, 42380, "Backup" };
        g_library.config.SetValues(values);
    }

    // Gateway 2 connected, the node information in, the register downloaded.
    void Connect()
    {
        ConnectGateway2("Harbour North", "Dispatcher");
        // Marks the download finished; PagesWhileConnected clears it again to see the "In
        // progress" line.
        g_library.state.SetRegisterDownloaded(true);
    }
};

TEST_F(StatusPagesTest, PagesWhileSearching)
{
    ExpectGolden("banner-not-connected.txt", Run("00"));
    ExpectGolden("versions.txt", Run("00/A"));
    ExpectGolden("options.txt", Run("00/C"));
    ExpectGolden("connections.txt", Run("00/OM"));
    // No current gateway: number 0 and entry 0's address and description.
    ExpectGolden("gateway-status-searching.txt", Run("01"));
    ExpectGolden("address-test.txt", Run("09"));
}

TEST_F(StatusPagesTest, PagesWhileConnected)
{
    Connect();
    // The forced selection of gateway 2 is in place for both golden pages that follow.
    g_library.link.SetForcedGateway(2);
    ExpectGolden("banner-connected.txt", Run("00"));
    ExpectGolden("gateway-status-connected.txt", Run("01"));
    g_library.state.SetRegisterDownloaded(false);
    EXPECT_NE(Run("01").find("Subscr. Reg. DL:  In progress                \r"), std::string::npos);
}

TEST_F(StatusPagesTest, BannerOfANewClientFollowsTheConnection)
{
    // A new client receives the banner on its first poll. One connecting before Connect sees "Not
    // connected!", and one connecting after sees the node number and description.
    const TcpServerSocket second = fake.Connect();
    terminal.Poll();
    const std::string searching = fake.TakeSent(second);
    EXPECT_NE(searching.find("Gateway Node:  Not connected!\rDLL Version.:  7.30 2009-02-19\r\r\n"), std::string::npos)
        << Visible(searching);
    Connect();
    const TcpServerSocket third = fake.Connect();
    terminal.Poll();
    EXPECT_NE(
        fake.TakeSent(third).find("Gateway Node:  007 [BSC2]\rNode Descr..:  Harbour North\r"), std::string::npos);
}

TEST_F(StatusPagesTest, GatewayListShowsEveryKindOfStatus)
{
    ApiConfigValues values = g_library.config.Values();
    // With every entry cleared, the list shows only its three header lines: entries without an
    // address produce no row.
    values.gateways = {};
    g_library.config.SetValues(values);
    EXPECT_EQ(Run("01/L"),
        "***************************** Gateway Status ******************************\r"
        "GW  IP Address       Description               Status                      \r"
        "--  ---------------  ------------------------  ----------------------------\r\n")
        << "no entry has an address";

    // One status for each of the ten entries, covering the empty, connected, configuration, link,
    // forced, refused, WinSock and rejection groups, with 19 and 99 as rejection codes.
    const std::uint32_t statuses[kGatewayCount]
        = { GatewayStatus::None, GatewayStatus::Connected, GatewayStatus::InvalidConfiguration, GatewayStatus::LinkLost,
              GatewayStatus::ForcedDisconnect, GatewayStatus::ConnectRefused, GatewayStatus::WinSock(10060),
              GatewayStatus::WinSock(10054), GatewayStatus::Rejected(19), GatewayStatus::Rejected(99) };
    for (std::uint32_t n = 0; n < kGatewayCount; ++n) {
        values.gateways[n].ipv4 = 0x0A000001 + n;
        values.gateways[n].description = CBoundedString<24>("Gateway ") + FormatUInt(n);
        g_library.gatewayStatus.Set(n, statuses[n]);
    }
    // Exactly 24 characters, the full width of the bounded description.
    values.gateways[9].description = "A description of 24 char";
    g_library.config.SetValues(values);
    ExpectGolden("gateway-list.txt", Run("01/L"));
}

TEST(GatewayListStatusText, EveryGroupOfValues)
{
    // The high 16 bits choose a group and the low 16 bits the code. 0x2274C is group 2, code
    // 10060, printed as "WS: TCP connect failed", and 0x30013 is group 3, code 19. Unnamed codes
    // in groups 2 and 3 print in decimal after "WS: " or "GW: ", while unknown values in other
    // groups print as "Error: " with eight hex digits padded to width.
    const std::pair<std::uint32_t, const char*> cases[] = {
        { 0, "" },
        { 1, "OK Connected" },
        { 2, "DLL Version mismatch" },
        { 3, "Invalid Configuration" },
        { 4, "Connect in progress" },
        { 5, "PIN code missing" },
        { 6, "User Identity missing" },
        { 7, "Error: 00000007         " },
        { 0x10001, "Gateway link lost" },
        { 0x1FFFD, "Forced disconnect" },
        { 0x1FFFE, "Error: 0001FFFE         " },
        { 0x1FFFF, "Error: 0001FFFF         " },
        { 0x2274C, "WS: TCP connect failed" },
        { 0x2274D, "WS: TCP connect refused" },
        { 0x20000, "WS: 0" },
        { 0x2FFFF, "WS: 65535" },
        { 0x30001, "GW: ITSI unknown" },
        { 0x3000C, "GW: Migration not supported" },
        { 0x3000D, "GW: 13" },
        { 0x30013, "GW: Authentication failure" },
        { 0x40000, "Error: 00040000         " },
        { 0xFFFFFFFF, "Error: FFFFFFFF         " },
    };
    for (const auto& [status, text] : cases)
        EXPECT_EQ(Str(OmGatewayListStatusText(status)), text) << std::hex << status;
    // The exports keep their own table: the same word reads differently there.
    EXPECT_EQ(Str(GatewayStatusText(0)), "not scanned yet");
}

TEST_F(StatusPagesTest, EdgeCasesOfTheForms)
{
    // Any extra character, lower case or a two-digit gateway number is refused. "01/" followed by
    // one digit forces that gateway, and "09" prints the address both zero-padded and plain.
    const std::pair<const char*, const char*> cases[] = {
        { "00/", "Invalid parameter\r\n" },
        { "00/a", "Invalid parameter\r\n" },
        { "00/OMX", "Invalid parameter\r\n" },
        { "000", "Invalid parameter\r\n" },
        { "01/", "Invalid parameter\r\n" },
        { "01/55", "Invalid parameter\r\n" },
        { "01/X", "Invalid parameter\r\n" },
        { "01/l", "Invalid parameter\r\n" },
        { "01/5", "Gateway select:  5 Forced\r\n" },
        { "01/0", "Gateway select:  0 Forced\r\n" },
        { "01/A", "Gateway select:  Auto\r\n" },
        { "01/C", "Gateway errors cleared!\r\n" },
        { "01/+", "Gateway reconnect requested!\r\n" },
        { "09", "192.168.001.010\r192.168.1.10\r\n" },
        { "09/", "Invalid parameter\r\n" },
        { "090", "Invalid parameter\r\n" },
        { "66/", "Invalid parameter\r\n" },
        { "66/t", "Invalid parameter\r\n" },
        { "66/CC", "Invalid parameter\r\n" },
    };
    for (const auto& [line, reply] : cases)
        EXPECT_EQ(Run(line), reply) << line;
}

TEST_F(StatusPagesTest, GatewayActions)
{
    g_library.gatewayStatus.Set(0, GatewayStatus::LinkLost);
    g_library.gatewayStatus.Set(2, GatewayStatus::Connected);
    g_library.gatewayStatus.Set(5, GatewayStatus::WinSock(10061));
    g_library.gatewayStatus.Set(9, GatewayStatus::Rejected(1));
    // Clearing zeroes every status except Connected: entry 2 keeps it while LinkLost, WinSock and
    // Rejected go to 0.
    Run("01/C");
    const std::array<std::uint32_t, kGatewayCount> cleared { 0, 0, GatewayStatus::Connected, 0, 0, 0, 0, 0, 0, 0 };
    EXPECT_EQ(g_library.gatewayStatus.Snapshot(), cleared);

    // Reconnect sets a request on linkCopy that TakeReconnectRequest consumes; forcing a gateway
    // with "01/5" sets the same request.
    Run("01/+");
    EXPECT_TRUE(g_library.linkCopy.TakeReconnectRequest());

    Run("01/5");
    EXPECT_EQ(g_library.link.GetForcedGateway(), 5);
    EXPECT_TRUE(g_library.linkCopy.TakeReconnectRequest());
    EXPECT_NE(Run("01").find("Gateway select.:  Forced"), std::string::npos);
    Run("01/A");
    // "01/A" stores kAutomaticGateway, and the status page then reads "Auto".
    EXPECT_EQ(g_library.link.GetForcedGateway(), kAutomaticGateway);
    EXPECT_NE(Run("01").find("Gateway select.:  Auto"), std::string::npos);
}

// Config.txt runs before the link, the scheduler and the windows exist: the
// lines that would reload, reset the load peaks or call exports build their
// replies (which are discarded) and change nothing. A gateway command is
// queued as from a client and goes out once the library is registered.
TEST_F(StatusPagesTest, ActionsFromConfigFile)
{
    // Each line is dispatched from kOmConfigFileSlot. Afterwards no reload, no window request and
    // no queued command may be left, even from the "30/SUBSCR/CMD" form.
    for (const char* line : { "20/RELOAD", "30/SUBSCR/GUI", "30/CONFIG/GUI", "30/SUBSCR/CMD/22/00001234/DEL", "66/C" })
        Dispatched(line, kOmConfigFileSlot);
    EXPECT_FALSE(g_library.reg.Download().TakeReloadRequest());
    EXPECT_FALSE(g_library.reg.Download().TakeSubscriberWindowRequest());
    EXPECT_EQ(g_library.reg.Download().Commands().Waiting(), 0u);

    Dispatched("51/22/00001234/DEL", kOmConfigFileSlot);
    CBoundedString<128> queued;
    ASSERT_TRUE(g_library.reg.Download().Commands().Get(queued));
    // The queued entry is the gateway command itself, with the "51/" prefix removed.
    EXPECT_EQ(Str(queued), "22/00001234/DEL");
    // The read-only pages still run.
    EXPECT_EQ(Dispatched("09", kOmConfigFileSlot), "192.168.001.010\r192.168.1.10\r");
}

// The gateway selection is a setting: a Config.txt line may force a gateway
// or give it back to the automatic choice.
TEST_F(StatusPagesTest, ConfigFileLinesSelectTheGateway)
{
    Dispatched("01/5", kOmConfigFileSlot);
    EXPECT_EQ(g_library.link.GetForcedGateway(), 5);
    Dispatched("01/A", kOmConfigFileSlot);
    EXPECT_EQ(g_library.link.GetForcedGateway(), kAutomaticGateway);
    g_library.gatewayStatus.Set(3, GatewayStatus::LinkLost);
    Dispatched("01/C", kOmConfigFileSlot);
    // "01/C" from the config file clears a LinkLost status just as it does from a client.
    EXPECT_EQ(g_library.gatewayStatus.Get(3), 0u);
}

TEST_F(StatusPagesTest, ClocksOfGroup66)
{
    CManualClock clock;
    SetPlatformClock(&clock);
    InitPerformanceCounter();
    clock.AdvanceCounter(1234567);
    // At 10 MHz the counter prints as ten zero-padded decimal digits.
    EXPECT_EQ(Run("66/Q"), "QPC Counter..:  0001234567\rQPC Frequency:    10.000000MHz\r\n");
    clock.AdvanceCounter(0x100000000ull);
    // Advancing by 2^32 leaves the low 32 bits as they were, so the page shows the same count.
    EXPECT_EQ(Run("66/Q").substr(0, 27), "QPC Counter..:  0001234567\r") << "the low 32 bits";
    // Restores the platform clock and re-initializes the counter so later tests run on the real
    // clock.
    SetPlatformClock(nullptr);
    InitPerformanceCounter();

    const std::uint32_t tick = GetMsTick();
    // The expected text uses the tick read just before the page, zero-padded to ten digits.
    EXPECT_EQ(Run("66/T"), "1msec. Timer:  " + Str(FormatUIntZeroPadded(tick, 10)) + " msec.\r\n");
}

TEST(CpuPage, StatisticsAsSharesOfThePeriod)
{
    CManualClock clock;
    SetPlatformClock(&clock);
    InitPerformanceCounter(); // 10 ticks per microsecond
    CTaskStatistics hp(kHpWindowRuns, true), mp(kMpWindowRuns, false), lp(kLpWindowRuns, false);
    // One full window and one run more, so that average, peak and peak hold
    // are set: the high-priority task starts every 5 ms and runs 25 us, once
    // 125 us; the medium-priority task runs 1 ms, once 2.5 ms; the
    // low-priority task runs 3 ms every 10 ms, once 10 ms.
    std::uint32_t start = 0;
    // At 10 ticks per microsecond, 50000 ticks are the 5 ms between starts, and run 7 starts 10 us
    // late. 250 and 1250 ticks are 25 and 125 us, 10000 and 25000 are 1 and 2.5 ms, and the
    // low-priority task records only on even runs, 30000 or 100000 ticks. The loop runs
    // kHpWindowRuns + 1 times.
    for (std::uint32_t run = 0; run <= kHpWindowRuns; ++run) {
        start += run == 7 ? 50100 : 50000;
        hp.Record(start, start + (run == 9 ? 1250 : 250));
        mp.Record(start, start + (run == 11 ? 25000 : 10000));
        if (run % 2 == 0)
            lp.Record(start, start + (run == 40 ? 100000 : 30000));
    }
    OmReply reply;
    OmAppendCpuPage(reply, hp, mp, lp);
    ExpectGolden("cpu.txt", Str(reply));
    // Restores the real clock for the tests that follow.
    SetPlatformClock(nullptr);
    InitPerformanceCounter();
}

} // namespace
