// A gateway link stepped by the test against simulated gateways on loopback.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "api/ApiConfig.h"
#include "api/ApiState.h"
#include "api/GatewayRouter.h"
#include "api/GatewayStatus.h"
#include "api/Library.h"
#include "api/LinkWorkingCopy.h"
#include "api/Scheduler.h"
#include "api/Subsystems.h"
#include "api/link/GatewayLink.h"
#include "api/link/GatewayMessages.h"
#include "platform/Clock.h"
#include "tools/gwsim/GatewaySimulator.h"

constexpr std::uint32_t kTestPin = 1234;

// Events that go nowhere, for a link that a test only builds.
class CIgnoredLinkEvents final : public ILinkEvents {
public:
    void OnFrame(std::uint16_t, std::span<const std::uint8_t>) override {}
    void OnRegistered(const TetraAddress&) override {}
    void OnLinkLost() override {}
    bool TakeCommandLine(CBoundedString<128>&) override { return false; }
    std::int32_t BindVoiceSocket(std::uint32_t) override { return 0; }
    void GetVoiceSocketAddress(std::uint32_t& address, std::uint16_t& port) override { address = port = 0; }
    void SetVoiceSocketPeer(std::uint32_t, std::uint16_t) override {}
};

class LinkFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The system tick (the link's attempt time) moves with the passes.
        SetPlatformClock(&clock);
        ResetLinkSurroundings();
        TheGatewayLink().ResetToLoaded();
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
        EXPECT_EQ(TheGatewayLink().BadTransitions(), 0u);
        TheGatewayLink().ResetToLoaded();
        ResetLinkSurroundings();
        SetPlatformClock(nullptr);
        for (auto& s : sims) {
            EXPECT_TRUE(s->Violations().empty()) << s->Violations().front();
            // Register data left unacknowledged on an open link is a lost answer.
            EXPECT_EQ(s->UnansweredRegisterData(), 0u);
        }
    }

    gwsim::CGatewaySimulator& Sim(std::size_t i = 0) { return *sims.at(i); }
    CManualClock clock;
    static constexpr std::size_t kSameAsEntry = ~std::size_t { 0 };

public:
    static void ResetLinkSurroundings()
    {
        TheApiConfig().SetValues(ApiConfigValues {});
        LinkCopyConfiguration();
        TheLinkWorkingCopy().ClearReconnectRequest();
        TheGatewayStatus().SetAll(GatewayStatus::None);
        TheApiState().ForgetGatewayData();
        TheApiState().SetRegisterDownloaded(false);
        TheApiState().SetGrantedAudioChannels(0);
    }

protected:
    void SetGateway(std::uint32_t entry, std::uint32_t address, std::uint16_t port)
    {
        config.gateways[entry].ipv4 = address;
        config.gateways[entry].port = port;
    }

    // As start-up does: the configuration, and the link's copies filled from it.
    void LoadConfiguration()
    {
        TheApiConfig().SetValues(config);
        LinkCopyConfiguration();
        TheLinkWorkingCopy().ClearReconnectRequest();
    }
    // A change made while the library runs, as the exports and the terminal make it.
    void ChangeConfiguration() { TheApiConfig().SetValues(config); }

    // One 5 ms run of the medium-priority task (audio, then link), then
    // the gateways answer.
    void Pass()
    {
        AdvanceMsTick(kSchedulerPeriodMs);
        clock.AdvanceMs(kSchedulerPeriodMs);
        g_library.audio.Task().Run();
        LinkTask();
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
        return RunUntil([&] { return TheGatewayStatus().Get(entry) == GatewayStatus::Connected; })
            && RunUntil([&] { return gateway.CountOfType(77) == requests + 1; });
    }

    std::uint32_t Status(std::uint32_t entry = 0) { return TheGatewayStatus().Get(entry); }

    ApiConfigValues config;
    std::vector<std::unique_ptr<gwsim::CGatewaySimulator>> sims;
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
