// A gateway link stepped by the test against simulated gateways on loopback:
// either a link built alone with fakes around it (LinkUnitFixture), or the
// library's own link with everything above it (LinkFixture).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "core/ApiConfig.h"
#include "core/ApiState.h"
#include "core/GatewayStatus.h"
#include "core/LinkWorkingCopy.h"
#include "core/Scheduler.h"
#include "link/GatewayLink.h"
#include "link/GatewayMessages.h"
#include "platform/Clock.h"
#include "platform/Random.h"
#include "root/Library.h"
#include "root/router/GatewayRouter.h"
#include "tools/gwsim/GatewaySimulator.h"

constexpr std::uint32_t kTestPin = 1234;

// Events that go nowhere, for a link that a test only builds.
class CIgnoredLinkEvents final : public ILinkEvents {
public:
    void OnFrame(std::uint16_t, std::span<const std::uint8_t>) override { }
    void OnRegistered(const TetraAddress&) override { }
    void OnLinkLost() override { }
    bool TakeCommandLine(CBoundedString<128>&) override { return false; }
    std::int32_t BindVoiceSocket(std::uint32_t) override { return 0; }
    void GetVoiceSocketAddress(std::uint32_t& address, std::uint16_t& port) override { address = port = 0; }
    void SetVoiceSocketPeer(std::uint32_t, std::uint16_t) override { }
};

// What the library gives a link, in a form a test reads: received frames go
// to a router of the link's own rows and are counted by type; the own TSI
// and a loss reach the state as the library takes them there; the voice
// socket is a fixed address; command lines come from a list.
class CFakeLinkEvents final : public ILinkEvents {
public:
    explicit CFakeLinkEvents(CApiState& state)
        : m_state(state)
    {
    }

    void OnFrame(std::uint16_t type, std::span<const std::uint8_t> payload) override
    {
        frames.push_back(type);
        if (router != nullptr)
            router->Dispatch(type, payload);
    }
    std::int32_t BindVoiceSocket(std::uint32_t localAddress) override
    {
        connectedFrom = localAddress;
        return 0;
    }
    void GetVoiceSocketAddress(std::uint32_t& address, std::uint16_t& port) override
    {
        address = voiceAddress;
        port = voicePort;
    }
    void SetVoiceSocketPeer(std::uint32_t address, std::uint16_t port) override
    {
        peerAddress = address;
        peerPort = port;
    }
    void OnRegistered(const TetraAddress& ownTsi) override { m_state.SetOwnTsi(ownTsi); }
    void OnLinkLost() override
    {
        ++losses;
        m_state.ForgetGatewayData();
        m_state.SetRegisterDownloaded(false);
    }
    bool TakeCommandLine(CBoundedString<128>& line) override
    {
        if (commandLines.empty())
            return false;
        line = commandLines.front().c_str();
        commandLines.erase(commandLines.begin());
        return true;
    }

    const CGatewayRouter* router = nullptr;
    std::vector<std::uint16_t> frames;
    std::uint32_t connectedFrom = 0;
    std::uint32_t voiceAddress = 0x7F000001;
    std::uint16_t voicePort = 43210;
    std::uint32_t peerAddress = 0;
    std::uint16_t peerPort = 0;
    int losses = 0;
    std::vector<std::string> commandLines;

private:
    CApiState& m_state;
};

// The objects a link test steps, and one run of the link task.
struct LinkWorld {
    CGatewayLink& link;
    CApiConfig& config;
    CApiState& state;
    CLinkWorkingCopy& copy;
    CGatewayStatusTable& status;
    std::function<void()> task;
};

class CLinkFixtureBase : public ::testing::Test {
protected:
    explicit CLinkFixtureBase(LinkWorld world)
        : m_world(std::move(world))
    {
    }

    void SetUp() override
    {
        // The system tick (the link's attempt time) moves with the passes.
        SetPlatformClock(&clock);
        ResetSurroundings();
        Link().ResetToLoaded();
        for (int i = 0; i < 2; ++i) {
            sims.push_back(std::make_unique<gwsim::CGatewaySimulator>());
            ASSERT_EQ(sims.back()->Start(), 0);
        }
        config.identityIsTsi = true;
        config.ssi = 1001;
        config.mnc = 1;
        config.mcc = 262;
        config.pin = kNoPin;
        SetGateway(0, kLoopbackAddress, sims[0]->Port());
    }

    void TearDown() override
    {
        EXPECT_EQ(Link().BadTransitions(), 0u);
        Link().ResetToLoaded();
        ResetSurroundings();
        SetPlatformClock(nullptr);
        for (auto& s : sims) {
            EXPECT_TRUE(s->Violations().empty()) << s->Violations().front();
            // Register data left unacknowledged on an open link is a lost answer.
            EXPECT_EQ(s->UnansweredRegisterData(), 0u);
        }
    }

    CGatewayLink& Link() { return m_world.link; }
    CApiConfig& Config() { return m_world.config; }
    CApiState& State() { return m_world.state; }
    CLinkWorkingCopy& Copy() { return m_world.copy; }
    CGatewayStatusTable& StatusTable() { return m_world.status; }

    gwsim::CGatewaySimulator& Sim(std::size_t i = 0) { return *sims.at(i); }
    CManualClock clock;
    static constexpr std::size_t kSameAsEntry = ~std::size_t { 0 };

    void ResetSurroundings()
    {
        m_world.config.SetValues(ApiConfigValues {});
        m_world.copy.CopyConfiguration(m_world.config.LinkValues());
        m_world.copy.ClearReconnectRequest();
        m_world.status.SetAll(GatewayStatus::None);
        m_world.state.ForgetGatewayData();
        m_world.state.SetRegisterDownloaded(false);
        m_world.state.SetGrantedAudioChannels(0);
    }

    void SetGateway(std::uint32_t entry, std::uint32_t address, std::uint16_t port)
    {
        config.gateways[entry].ipv4 = address;
        config.gateways[entry].port = port;
    }

    // As start-up does: the configuration, and the link's copies filled from it.
    void LoadConfiguration()
    {
        m_world.config.SetValues(config);
        m_world.copy.CopyConfiguration(m_world.config.LinkValues());
        m_world.copy.ClearReconnectRequest();
    }
    // A change made while the library runs, as the exports and the terminal make it.
    void ChangeConfiguration() { m_world.config.SetValues(config); }

    // One 5 ms run of the medium-priority task, then the gateways answer.
    void Pass()
    {
        AdvanceMsTick(kSchedulerPeriodMs);
        clock.AdvanceMs(kSchedulerPeriodMs);
        m_world.task();
        for (auto& s : sims)
            s->Poll();
    }

    // Runs passes until the condition holds. Loopback delivers at once, so
    // passes follow each other; now and then one waits briefly for the
    // gateways' sockets in case the system is slow.
    bool RunUntil(const std::function<bool()>& condition, int maxPasses = 4000)
    {
        for (int i = 0; i < maxPasses; ++i) {
            if (condition())
                return true;
            Pass();
            if (i % 32 != 31)
                continue;
            std::vector<SocketHandle> sockets;
            for (auto& s : sims)
                for (SocketHandle h : s->Sockets())
                    sockets.push_back(h);
            SocketWaitAnyReadable(sockets.data(), sockets.size(), 1);
        }
        return condition();
    }

    void Passes(int n)
    {
        for (int i = 0; i < n; ++i)
            Pass();
    }

    // Lets the retry interval run out, so the next pass may attempt.
    void WaitRetryInterval()
    {
        AdvanceMsTick(kLinkRetryIntervalMs + 1);
        clock.AdvanceMs(kLinkRetryIntervalMs + 1);
    }

    // Until entry (served by simulator sim, by default the entry's own) is
    // connected and its gateway got the register download request.
    bool ConnectAndRegister(std::uint32_t entry = 0, std::size_t sim = kSameAsEntry)
    {
        auto& gateway = Sim(sim == kSameAsEntry ? entry : sim);
        const std::size_t requests = gateway.CountOfType(77);
        WaitRetryInterval();
        return RunUntil([&] { return m_world.status.Get(entry) == GatewayStatus::Connected; })
            && RunUntil([&] { return gateway.CountOfType(77) == requests + 1; });
    }

    std::uint32_t Status(std::uint32_t entry = 0) { return m_world.status.Get(entry); }

    ApiConfigValues config;
    std::vector<std::unique_ptr<gwsim::CGatewaySimulator>> sims;

private:
    LinkWorld m_world;
};

// A link built alone: its own state, configuration, working copy and status
// table, and fake events.
struct LinkUnderTest {
    CApiState state;
    CApiConfig config { PlatformRandom() };
    CLinkWorkingCopy copy;
    CGatewayStatusTable status;
    CFakeLinkEvents events { state };
    CGatewayLink link { events, copy, status, config, state };
    const CGatewayRouter router { link.Routes() };

    LinkUnderTest() { events.router = &router; }
    // The link task's pass as the library makes it, without the register.
    void Task()
    {
        copy.MirrorConfiguration(config.LinkValues());
        link.Step();
    }
};

struct LinkUnderTestHolder {
    std::unique_ptr<LinkUnderTest> unit = std::make_unique<LinkUnderTest>();
};

class LinkUnitFixture : private LinkUnderTestHolder, public CLinkFixtureBase {
protected:
    LinkUnitFixture()
        : CLinkFixtureBase(
            { unit->link, unit->config, unit->state, unit->copy, unit->status, [this] { unit->Task(); } })
    {
    }

    CFakeLinkEvents& Events() { return unit->events; }
    const CGatewayRouter& Router() { return unit->router; }
};

// The library's own link with everything above it, stepped the way its
// medium-priority task runs: the audio task, then the link task.
class LinkFixture : public CLinkFixtureBase {
protected:
    LinkFixture()
        : CLinkFixtureBase(
            { g_library.link, g_library.config, g_library.state, g_library.linkCopy, g_library.gatewayStatus, [] {
                 g_library.audio.Task().Run();
                 g_library.linkEvents.Task();
             } })
    {
    }
};

inline std::vector<std::uint16_t> Types(const gwsim::CGatewaySimulator& sim)
{
    std::vector<std::uint16_t> types;
    for (const auto& f : sim.Received())
        types.push_back(f.type);
    return types;
}

inline std::uint32_t U32At(const std::vector<std::uint8_t>& p, std::size_t at)
{
    return p[at] | (p[at + 1] << 8) | (p[at + 2] << 16) | (static_cast<std::uint32_t>(p[at + 3]) << 24);
}
inline std::uint16_t U16At(const std::vector<std::uint8_t>& p, std::size_t at)
{
    return static_cast<std::uint16_t>(p[at] | (p[at + 1] << 8));
}

inline std::string DialledText(const TetraAddress& a)
{
    return std::string(a.u.dialled.digits, a.u.dialled.count);
}
