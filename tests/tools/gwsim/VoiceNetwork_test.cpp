// The simulator's voice part against a client's own UDP socket: each voice
// datagram is checked as a gateway checks it, and the network plays and
// echoes coded speech.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "tests/tools/gwsim/ScriptedClient.h"
#include "tools/gwsim/CallNetwork.h"
#include "tools/gwsim/VoiceNetwork.h"

namespace {

using gwsimtest::Bytes;

// Each test gets a fresh simulator with a registered client whose voice port is the library's own
// UDP socket, an outgoing call connected as 100, and channel 0 bound to that call, so a datagram
// on channel 0 is valid unless a test changes it.
class VoiceChecks : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(sim.Start(), 0);
        // Port 0 lets the system pick a free port; its number is read back and given to Register
        // as the voice port, and that socket is then the only one the simulator accepts voice
        // from.
        ASSERT_EQ(UdpSocketOpen(kLoopbackAddress, 0, library), 0);
        std::uint32_t a = 0;
        ASSERT_EQ(SocketGetLocalAddress(library, a, libraryPort), 0);
        ASSERT_NO_FATAL_FAILURE(client.Connect());
        ASSERT_NO_FATAL_FAILURE(client.Register(0, libraryPort));
        // An outgoing call, connected as 100, and channel 0 bound to it.
        Bytes setup(116, 0);
        setup[36] = 2;
        ASSERT_NO_FATAL_FAILURE(client.Deliver(23, setup));
        Bytes bind(8, 0);
        gwsim::PutU16(bind, 2, 100);
        gwsim::PutU32(bind, 4, 0x1000 + 100);
        ASSERT_NO_FATAL_FAILURE(client.Deliver(63, bind));
        ASSERT_EQ(calls.BoundCall(0), 100);
        // The message is streamed only on failure, that is when the list is not empty, so front()
        // is never read on an empty list.
        ASSERT_TRUE(sim.Violations().empty()) << sim.Violations().front();
    }
    void TearDown() override
    {
        SocketClose(library);
        SocketClose(stranger);
    }

    // The well-formed datagram is 44 bytes with two 18-byte frames at 8 and 26; each frame byte
    // holds its own index, which is why the first test expects frame1[0] to be 8 and frame2[0] to
    // be 26.
    static Bytes Packet(std::uint8_t channel = 0)
    {
        Bytes d(44, 0);
        d[4] = channel;
        d[6] = 0x81;
        d[7] = 0xC0;
        for (std::size_t i = 8; i < 44; ++i)
            d[i] = static_cast<std::uint8_t>(i);
        // Bytes 25 and 43 end the two frames. A frame carries 137 bits, 17 full bytes and the top
        // bit of the 18th, so the index values 0x19 and 0x2B would set bits past 137 and are
        // overwritten.
        d[25] = 0x80;
        d[43] = 0x00;
        return d;
    }
    // Sends and polls the simulator until it took the datagram in.
    void SendFrom(SocketHandle from, const Bytes& d)
    {
        // Progress is either a new violation or a newly taken packet, whichever the datagram
        // causes; after five seconds the loop gives up silently and leaves the check to the
        // caller.
        const std::size_t before = sim.Violations().size() + voice.Total();
        ASSERT_EQ(UdpSendTo(from, d.data(), d.size(), kLoopbackAddress, sim.VoicePort()), 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // The simulator runs only when polled, so the loop waits on its sockets and then polls it.
        while (sim.Violations().size() + voice.Total() == before && std::chrono::steady_clock::now() < deadline) {
            const auto sockets = sim.Sockets();
            SocketWaitAnyReadable(sockets.data(), sockets.size(), 10);
            sim.Poll();
        }
    }
    // The datagrams the library's socket got: their sizes and flags.
    std::vector<std::pair<std::size_t, std::uint8_t>> Arrived()
    {
        std::vector<std::pair<std::size_t, std::uint8_t>> got;
        std::uint8_t buffer[100];
        std::uint32_t a = 0;
        std::uint16_t p = 0;
        std::int32_t error = 0;
        // The loop stops at the first receive that returns fewer than 8 bytes.
        for (std::int32_t n; (n = UdpReceiveFrom(library, buffer, sizeof(buffer), a, p, error)) >= 8;) {
            EXPECT_EQ(p, sim.VoicePort());
            EXPECT_EQ(buffer[6] & 0x80, 0x80);
            got.emplace_back(static_cast<std::size_t>(n), buffer[7]);
        }
        return got;
    }

    // Declared in this order because each later member takes references to earlier ones, and
    // members are built in declaration order.
    gwsim::CGatewaySimulator sim;
    gwsim::CCallNetwork calls { sim };
    gwsim::CVoiceNetwork voice { sim, calls };
    gwsimtest::CScriptedClient client { sim };
    SocketHandle library = kNoSocket;
    SocketHandle stranger = kNoSocket;
    std::uint16_t libraryPort = 0;
};

struct DatagramCase {
    const char* name;
    std::function<void(Bytes&)> change;
    const char* violation; // null: taken
};

TEST_F(VoiceChecks, EachDatagramIsCheckedAsAGatewayDoes)
{
    const DatagramCase cases[] = {
        { "well formed", [](Bytes&) {}, nullptr },
        { "one byte short", [](Bytes& d) { d.pop_back(); }, "voice packet of 43 bytes" },
        { "with both blocks",
            [](Bytes& d) {
                d[7] = 0xF0;
                d.resize(76);
            },
            "voice packet of 76 bytes" },
        { "first frame only", [](Bytes& d) { d[7] = 0x80; }, "flags 128" },
        { "reserved flag", [](Bytes& d) { d[7] = 0xC1; }, "flags 193" },
        { "sequence without its mark", [](Bytes& d) { d[6] = 0x01; }, "sequence without bit 7" },
        { "a header byte set", [](Bytes& d) { d[5] = 1; }, "header bytes not zero" },
        { "first word set", [](Bytes& d) { d[2] = 1; }, "header bytes not zero" },
        { "frame bits past 137", [](Bytes& d) { d[43] = 0x01; }, "frame with bits beyond its 137" },
        { "channel bound to no call", [](Bytes& d) { d[4] = 1; }, "voice packet on channel 1, bound to no live call" },
    };
    // All cases share one fixture, so the counts are taken before each send and compared after it.
    for (const DatagramCase& c : cases) {
        Bytes d = Packet();
        c.change(d);
        const std::size_t violations = sim.Violations().size();
        const std::size_t taken = voice.Total();
        ASSERT_NO_FATAL_FAILURE(SendFrom(library, d));
        if (c.violation == nullptr) {
            EXPECT_EQ(sim.Violations().size(), violations) << c.name;
            EXPECT_EQ(voice.Total(), taken + 1) << c.name;
            continue;
        }
        ASSERT_GT(sim.Violations().size(), violations) << c.name;
        EXPECT_NE(sim.Violations().back().find(c.violation), std::string::npos)
            << c.name << ": " << sim.Violations().back();
    }
    // The seven are the 44-byte cases on channel 0, kept whether or not they broke a rule; the two
    // wrong sizes and the unbound channel are not kept.
    ASSERT_EQ(voice.From(0).size(), 7u) << "every packet of a bound channel is kept";
    EXPECT_EQ(voice.From(0)[0].frame1[0], 8);
    EXPECT_EQ(voice.From(0)[0].frame2[0], 26);
}

TEST_F(VoiceChecks, OnlyTheLibrarysVoiceSocketSpeaks)
{
    // A second socket on another port sends the well-formed packet; the simulator records one
    // violation and takes nothing.
    ASSERT_EQ(UdpSocketOpen(kLoopbackAddress, 0, stranger), 0);
    ASSERT_NO_FATAL_FAILURE(SendFrom(stranger, Packet()));
    ASSERT_EQ(sim.Violations().size(), 1u);
    EXPECT_NE(sim.Violations()[0].find("not the library's voice socket"), std::string::npos);
    EXPECT_EQ(voice.Total(), 0u);
}

TEST_F(VoiceChecks, ABadFrameIsPlayedWithoutItsFrameAndFlag)
{
    Bytes frames(4 * 18, 0);
    // Four frames of 18 bytes with frames 1 to 3 marked bad: expected first a 26-byte datagram
    // holding frame 0 alone with flags 0x80, then an 8-byte one with flags 0 for the remaining bad
    // frames, then the second play's two 44-byte datagrams with 0xC0.
    voice.Play(0, frames, { 0, 1, 1, 1 });
    voice.Play(0, frames);
    // Four polls are enough to drain both plays, as the check of Playing(0) confirms.
    for (int i = 0; i < 4; ++i)
        sim.Poll();
    EXPECT_EQ(Arrived(),
        (std::vector<std::pair<std::size_t, std::uint8_t>> { { 26, 0x80 }, { 8, 0x00 }, { 44, 0xC0 }, { 44, 0xC0 } }));
    EXPECT_EQ(voice.Playing(0), 0u);
}

TEST_F(VoiceChecks, EchoSendsEachPacketBack)
{
    // With echo on, the taken packet comes back to the library's socket as one 44-byte datagram
    // with flags 0xC0.
    voice.echo = true;
    ASSERT_NO_FATAL_FAILURE(SendFrom(library, Packet()));
    EXPECT_EQ(Arrived(), (std::vector<std::pair<std::size_t, std::uint8_t>> { { 44, 0xC0 } }));
}

} // namespace
