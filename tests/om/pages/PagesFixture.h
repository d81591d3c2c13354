// A terminal on a fake transport with one client logged in (OM PIN 0), over
// the library's objects with a link status set by hand, and the library's
// shared state put back after each test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/Address.h"
#include "core/ApiState.h"
#include "core/GatewayStatus.h"
#include "core/LinkWorkingCopy.h"
#include "link/GatewayLink.h"
#include "om/OmTerminal.h"
#include "register/RegisterDownload.h"
#include "root/Library.h"
#include "root/LinkEdge.h"
#include "tests/om/FakeTransport.h"
#include "tests/om/TestSupport.h"
#include "tests/support/FakeLinkStatus.h"

inline void ResetSharedState()
{
    ResetConfiguration(g_library.config);
    g_library.gatewayStatus.SetAll(GatewayStatus::None);
    g_library.link.SetForcedGateway(kAutomaticGateway);
    g_library.linkCopy.ClearReconnectRequest();
    g_library.state.ForgetGatewayData();
    g_library.reg.Download().Reset();
    g_library.reg.Download().TakeReloadRequest();
    g_library.reg.Download().TakeSubscriberWindowRequest();
    CBoundedString<128> line;
    while (g_library.reg.Download().Commands().Get(line)) { }
}

class PagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSharedState();
        ResetConfiguration(g_library.config, 0);
        ASSERT_TRUE(terminal.Server().Open(0));
        client = fake.Connect(0x0A010203);
        terminal.Poll();
        fake.TakeSent(client);
    }
    void TearDown() override { ResetSharedState(); }

    // The bytes the client receives for one line.
    std::string Run(const std::string& line)
    {
        fake.Feed(client, line + "\r");
        // A line longer than one receive takes a second poll.
        terminal.Poll();
        terminal.Poll();
        return fake.TakeSent(client);
    }

    // The reply Dispatch leaves for a line of a slot other than the client's.
    std::string Dispatched(const std::string& line, std::uint32_t slot)
    {
        terminal.SetCurrentSlot(slot);
        terminal.SetCommandLine(OmLine(line.c_str()));
        terminal.Dispatch();
        return Str(terminal.Reply());
    }

    // The configuration with the own identity TSI 3003 of network 262/1; the
    // caller adds its gateway entries.
    static ApiConfigValues OwnTsiConfiguration()
    {
        ApiConfigValues values = g_library.config.Values();
        values.identityIsTsi = true;
        values.mcc = 262;
        values.mnc = 1;
        values.ssi = 3003;
        return values;
    }

    // Gateway 2 connected as node 7 of BSC 2, and the own user's information
    // in, with the descriptions given.
    void ConnectGateway2(const CBoundedString<32>& nodeDescription, const CBoundedString<24>& userDescription)
    {
        link.connected = true;
        link.current = 2;
        g_library.gatewayStatus.Set(2, GatewayStatus::Connected);
        CApiState& state = g_library.state;
        state.SetNodeNumber(7);
        state.SetBscIndex(1);
        state.SetNodeDescription(nodeDescription);
        state.SetUserDescription(userDescription);
        state.SetLongUserNumber(MakeDialledAddress("5550123"));
        state.SetOwnTsi(MakeTsiAddress(3003, 1, 262));
        state.SetNetworkBaseAddress(0x0A400000);
        state.SetNetworkPrefixBits(12);
    }

    CFakeLinkStatus link;
    OmContext context { g_library.config, g_library.state, link, g_library.link, g_library.gatewayStatus,
        g_library.linkCopy, g_library.reg, g_library.scheduler, g_library.omContext.api };
    CFakeTransport fake;
    COmTerminal terminal { context, fake };
    TcpServerSocket client = kNoTcpServerSocket;
};
