// A terminal on a fake transport with one client logged in (OM PIN 0), over
// the library's objects with a link status set by hand, and the library's
// shared state put back after each test.
#pragma once

#include <gtest/gtest.h>

#include <string>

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

    CFakeLinkStatus link;
    OmContext context { g_library.config, g_library.state, link, g_library.link, g_library.gatewayStatus,
        g_library.linkCopy, g_library.reg, g_library.scheduler, g_library.omContext.api };
    CFakeTransport fake;
    COmTerminal terminal { context, fake };
    TcpServerSocket client = kNoTcpServerSocket;
};
