// The voice socket against a gateway's UDP socket on loopback.
#include <gtest/gtest.h>

#include <vector>

#include "audio/VoiceSocket.h"

namespace {

// Fixture: a gateway UDP socket and the socket under test, both on loopback ports the system
// picks; the stranger socket is opened only by the test that needs it.
class VoiceSocketTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(UdpSocketOpen(kLoopbackAddress, 0, gateway), 0);
        std::uint32_t a = 0;
        ASSERT_EQ(SocketGetLocalAddress(gateway, a, gatewayPort), 0);
        ASSERT_EQ(socket.Bind(kLoopbackAddress, 0), 0);
        // The socket's own address and port are where SendFrom aims.
        socket.GetLocalAddress(localAddress, localPort);
    }
    void TearDown() override
    {
        SocketClose(gateway);
        SocketClose(stranger);
    }

    void SendFrom(SocketHandle from, const std::vector<std::uint8_t>& bytes)
    {
        ASSERT_EQ(UdpSendTo(from, bytes.data(), bytes.size(), localAddress, localPort), 0);
    }
    // Test datagram with filler 0x5A, so a received frame's bytes can be told apart from the
    // header; byte 6 is 0x81.
    static std::vector<std::uint8_t> Packet(std::uint8_t channel, std::uint8_t flags, std::size_t size)
    {
        std::vector<std::uint8_t> d(size, 0x5A);
        d[0] = d[1] = d[2] = d[3] = d[5] = 0;
        d[4] = channel;
        d[6] = 0x81;
        d[7] = flags;
        return d;
    }
    // Keeps the packet in last whatever the result, so a test can read it after a Packet result.
    CVoiceSocket::ReceiveResult Receive()
    {
        VoicePacket p;
        const auto r = socket.Receive(p);
        last = p;
        return r;
    }

    CVoiceSocket socket;
    SocketHandle gateway = kNoSocket;
    SocketHandle stranger = kNoSocket;
    std::uint16_t gatewayPort = 0;
    std::uint32_t localAddress = 0;
    std::uint16_t localPort = 0;
    VoicePacket last;
};

using R = CVoiceSocket::ReceiveResult;

TEST_F(VoiceSocketTest, BindsAnEphemeralPortAndSendsOnlyOnceThePeerIsKnown)
{
    EXPECT_EQ(localAddress, kLoopbackAddress);
    EXPECT_NE(localPort, 0);
    VoicePacket p;
    p.channel = 2;
    p.sequence = 0x05;
    p.hasFrame1 = p.hasFrame2 = true;
    p.frame1.fill(1);
    p.frame2.fill(2);
    EXPECT_EQ(socket.Send(p), -1) << "no peer yet";
    socket.SetPeer(kLoopbackAddress, gatewayPort);
    ASSERT_EQ(socket.Send(p), 0);
    std::uint8_t buffer[100];
    std::uint32_t from = 0;
    std::uint16_t fromPort = 0;
    std::int32_t error = 0;
    // 44 bytes = 8-byte header + two 18-byte frames; frame1 starts at 8 and frame2 at 26, and
    // sequence 0x05 goes out as 0x85.
    ASSERT_EQ(UdpReceiveFrom(gateway, buffer, sizeof(buffer), from, fromPort, error), 44);
    EXPECT_EQ(fromPort, localPort);
    EXPECT_EQ(buffer[4], 2);
    EXPECT_EQ(buffer[6], 0x85);
    EXPECT_EQ(buffer[7], 0xC0);
    EXPECT_EQ(buffer[8], 1);
    EXPECT_EQ(buffer[26], 2);

    // A new bind forgets the peer: nothing leaves until the gateway names it again.
    ASSERT_EQ(socket.Bind(kLoopbackAddress, 0), 0);
    EXPECT_EQ(socket.Send(p), -1);
    socket.Close();
    EXPECT_FALSE(socket.IsOpen());
    EXPECT_EQ(socket.Send(p), -1);
}

TEST_F(VoiceSocketTest, OnlyThePeerIsHeard)
{
    ASSERT_EQ(UdpSocketOpen(kLoopbackAddress, 0, stranger), 0);
    SendFrom(gateway, Packet(1, 0x80, 26));
    // The gateway's packet before SetPeer counts as foreign; with the stranger's queued packet,
    // that makes the two foreign ones counted below.
    EXPECT_EQ(Receive(), R::Dropped) << "before the peer is known";
    // Waiting when the peer is named: still checked on receipt.
    SendFrom(stranger, Packet(1, 0x80, 26));
    socket.SetPeer(kLoopbackAddress, gatewayPort);
    EXPECT_EQ(Receive(), R::Dropped) << "queued before the peer was known";
    // From now on the system keeps the stranger out: the socket sees nothing.
    SendFrom(stranger, Packet(1, 0x80, 26));
    SendFrom(gateway, Packet(1, 0x80, 26));
    // Only the gateway's packet arrives; received counts all three datagrams the socket read,
    // dropped ones included.
    EXPECT_EQ(Receive(), R::Packet);
    EXPECT_TRUE(last.hasFrame1);
    EXPECT_EQ(last.frame1[0], 0x5A);
    EXPECT_EQ(Receive(), R::Nothing);
    EXPECT_EQ(socket.Counters().foreign.load(), 2u);
    EXPECT_EQ(socket.Counters().received.load(), 3u);
}

// 200 ms of 32 channels fit the receive buffer; the system doubles what it
// is asked for to cover its own bookkeeping, and caps it at its maximum.
TEST_F(VoiceSocketTest, TheReceiveBufferHoldsABurstOfEveryChannel)
{
    EXPECT_GE(SocketReceiveBuffer(socket.Handle()), kVoiceReceiveBufferBytes);
    ASSERT_EQ(socket.Bind(kLoopbackAddress, 0), 0);
    // Checked again after a rebind: the buffer size must hold for the handle the new bind leaves.
    EXPECT_GE(SocketReceiveBuffer(socket.Handle()), kVoiceReceiveBufferBytes) << "after a new bind";
}

TEST_F(VoiceSocketTest, ShortOversizedAndFlaggedDatagramsAreDropped)
{
    socket.SetPeer(kLoopbackAddress, gatewayPort);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        R result;
    };
    const Case cases[] = {
        { "empty", {}, R::Dropped },
        { "header only", Packet(0, 0x00, 8), R::Packet },
        { "frames announced, header sent", Packet(0, 0xC0, 8), R::Dropped },
        { "reserved flag", Packet(0, 0x81, 26), R::Dropped },
        // The system cuts a long datagram to the read size silently.
        { "2,001 bytes", Packet(0, 0xC0, 2001), R::Dropped },
        { "65,000 bytes", Packet(0, 0xC0, 65000), R::Dropped },
        { "2,000 bytes", Packet(0, 0xC0, 2000), R::Packet },
    };
    // Each case sends one datagram; the second Receive returning Nothing shows that one call
    // consumes exactly one datagram.
    for (const Case& c : cases) {
        SendFrom(gateway, c.bytes);
        EXPECT_EQ(Receive(), c.result) << c.name;
        EXPECT_EQ(Receive(), R::Nothing) << c.name;
    }
    // Five of the seven cases are dropped as malformed: empty, announced frames missing, reserved
    // flag, and both datagrams over 2000 bytes.
    EXPECT_EQ(socket.Counters().malformed.load(), 5u);
}

TEST_F(VoiceSocketTest, AFailedBindLeavesNoSocket)
{
    // An address of no interface here.
    EXPECT_EQ(socket.Bind(0xC0000201, 0), -1);
    // A failed bind leaves the socket closed, and receiving on it reports Nothing rather than
    // Dropped.
    EXPECT_FALSE(socket.IsOpen());
    EXPECT_EQ(Receive(), R::Nothing);
}

} // namespace
