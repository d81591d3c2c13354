// The gateway simulator as the network of a real velquist program: it listens
// on the library's default gateway port on a loopback address of its own, and
// the working folder's Config.txt points the library at it.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tests/service/FakeInbox.h"
#include "tools/gwsim/CallNetwork.h"
#include "tools/gwsim/GatewaySimulator.h"
#include "tools/gwsim/SdsNetwork.h"

class CSimulatedNetwork {
public:
    static constexpr std::uint32_t kWaitMs = 30000;
    static constexpr std::uint16_t kGatewayPort = 42380;

    // The terminal's own TSI: 1001 in network 262/1.
    static constexpr std::uint16_t kOwnMcc = 262;
    static constexpr std::uint16_t kOwnMnc = 1;

    // Starts the simulator; the address stays 0 when no loopback address was free.
    void Start()
    {
        // The gateway port is not part of Config.txt, so the simulator takes
        // the library's default port on a loopback address of its own.
        const unsigned pid = static_cast<unsigned>(getpid());
        for (unsigned attempt = 0; attempt < 16; ++attempt) {
            const unsigned b = 1 + (pid + attempt) % 250, c = 1 + (pid / 250 + attempt) % 250;
            address = 0x7F000001u | (b << 16) | (c << 8);
            if (sim.Start(kGatewayPort, address) == 0)
                break;
            address = 0;
        }
        if (address == 0)
            return;
        sim.With([this](gwsim::CGatewaySimulator& s) {
            s.GetScript().pin = 4711;
            s.GetScript().assignedSsi = 1001;
            s.GetScript().assignedMnc = kOwnMnc;
            s.GetScript().assignedMcc = kOwnMcc;
            sds = std::make_unique<gwsim::CSdsNetwork>(s);
            sds->terminal = { 1001, kOwnMnc, kOwnMcc };
            calls = std::make_unique<gwsim::CCallNetwork>(s);
            return 0;
        });
    }

    // The gateway goes away (connections refused) and comes back on the same
    // address, with what it has seen so far.
    void GoAway() { sim.Stop(); }
    bool ComeBack() { return sim.Start(kGatewayPort, address) == 0; }

    // Fails the test on anything the simulator found wrong in what it received.
    void Finish()
    {
        sim.With([](gwsim::CGatewaySimulator& s) {
            EXPECT_TRUE(s.Violations().empty()) << s.Violations().front();
            return 0;
        });
        sim.Stop();
    }

    void WriteConfig(const CTempDir& dir) const
    {
        char gateway[64];
        std::snprintf(gateway, sizeof(gateway), "72/0/127.%03u.%03u.001/simulator\r\n", (address >> 16) & 0xFF,
            (address >> 8) & 0xFF);
        WriteText(dir / "Config.txt", std::string("71/IDPROMPT/-\r\n71/USERNO/0001001\r\n71/PIN/4711\r\n") + gateway);
    }

    std::size_t Registrations()
    {
        return sim.With([](gwsim::CGatewaySimulator& s) { return s.CountOfType(77); });
    }
    bool WaitForRegistrations(std::size_t n)
    {
        return sim.WaitFor([n](gwsim::CGatewaySimulator& s) { return s.CountOfType(77) >= n; }, kWaitMs);
    }

    // The library answers a call set-up with hook signalling at once; frames
    // are handled in order, so once that answer is in, so is everything the
    // network sent before it. Call numbers from 901 on, one per barrier.
    bool Barrier()
    {
        const std::uint16_t callId = m_nextCall++;
        sim.With([this, callId](gwsim::CGatewaySimulator&) {
            calls->OfferIndividualCall(callId, { 5005, kOwnMnc, kOwnMcc }, true, false);
            return 0;
        });
        return sim.WaitFor(
            [this, callId](gwsim::CGatewaySimulator&) { return calls->Count(21) >= callId - 900u; }, kWaitMs);
    }

    // A text message's user data: the coding byte, then the Latin-1 text.
    static std::vector<std::uint8_t> Text(const std::string& latin1)
    {
        const std::string bytes = "\x01" + latin1;
        return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    }

    gwsim::CSimulatorThread sim;
    std::unique_ptr<gwsim::CSdsNetwork> sds;
    std::unique_ptr<gwsim::CCallNetwork> calls;
    std::uint32_t address = 0;

private:
    std::uint16_t m_nextCall = 901;
};
