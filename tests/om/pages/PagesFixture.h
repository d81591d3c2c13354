// A terminal on a fake transport with one client logged in (OM PIN 0), and
// the library's shared state put back after each test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "api/ApiState.h"
#include "api/GatewayStatus.h"
#include "api/Library.h"
#include "api/LinkEdge.h"
#include "api/LinkWorkingCopy.h"
#include "api/link/GatewayLink.h"
#include "api/register/RegisterDownload.h"
#include "om/OmTerminal.h"
#include "tests/om/FakeTransport.h"
#include "tests/om/TestSupport.h"
#include "tests/support/FakeLinkStatus.h"

inline void ResetSharedState()
{
    g_library.sender.SetTarget(nullptr);
    ResetConfiguration();
    g_library.gatewayStatus.SetAll(GatewayStatus::None);
    g_library.link.SetForcedGateway(kAutomaticGateway);
    g_library.linkCopy.ClearReconnectRequest();
    TheApiState().ForgetGatewayData();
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
        ResetConfiguration(0);
        g_library.sender.SetTarget(&link);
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

    CFakeLinkStatus link;
    CFakeTransport fake;
    COmTerminal terminal { g_library.omContext, fake };
    TcpServerSocket client = kNoTcpServerSocket;
};
