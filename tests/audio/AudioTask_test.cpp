// The audio task stepped tick by tick against a gateway's UDP socket on
// loopback: what it takes in per run and how it paces stream blocks.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "audio/AudioTask.h"
#include "tests/support/FakeAudioDevices.h"

namespace {

// The fixture is also the task's environment. It hands the task the channel table, the usable
// channel count and a clock it moves by hand, and it plays the gateway with a plain UDP socket on
// loopback.
class AudioTaskTest : public ::testing::Test, public IAudioTaskEnvironment {
protected:
    void SetUp() override
    {
        table = std::make_unique<CAudioChannelTable>(devices);
        ASSERT_EQ(UdpSocketOpen(kLoopbackAddress, 0, gateway), 0);
        std::uint32_t a = 0;
        ASSERT_EQ(SocketGetLocalAddress(gateway, a, gatewayPort), 0);
        ASSERT_EQ(socket.Bind(kLoopbackAddress, 0), 0);
        socket.GetLocalAddress(a, libraryPort);
        // The library's socket sends to the gateway's port and SendToLibrary sends to the
        // library's port, so both directions stay on loopback.
        socket.SetPeer(kLoopbackAddress, gatewayPort);
        // Pacing starts at tick 1000, the time the stream periods below count from.
        task.SetStreamInPacing(tick);
    }
    void TearDown() override { SocketClose(gateway); }

    CAudioChannelTable* Channels() override { return table.get(); }
    std::uint32_t UsableChannels() override { return usable; }
    std::uint32_t MsTick() override { return tick; }

    void Run(std::uint32_t ms = 5)
    {
        // Twelve runs of the default 5 ms make one 60 ms period.
        tick += ms;
        task.Run();
    }
    // The datagrams the gateway got since the last call: channel -> sequence bytes.
    std::map<int, std::vector<std::uint8_t>> Take()
    {
        std::map<int, std::vector<std::uint8_t>> got;
        std::uint8_t buffer[100];
        std::uint32_t a = 0;
        std::uint16_t p = 0;
        std::int32_t error = 0;
        // Reads until the receive gives anything other than a 44-byte datagram. Byte 4 names the
        // channel and byte 6 is kept as the sequence.
        while (UdpReceiveFrom(gateway, buffer, sizeof(buffer), a, p, error) == 44)
            got[buffer[4]].push_back(buffer[6]);
        return got;
    }
    void StreamOn(std::uint32_t c, int blocks)
    {
        CAudioChannel& ch = (*table)[c];
        ch.Claim(c + 1);
        ASSERT_EQ(ch.SetStreamIn(kStreamOn), AudioPathResult::Ok);
        ch.EnableEncoder(true);
        for (int i = 0; i < blocks; ++i)
            ch.QueueStreamBlock(SpeechBlock {});
    }
    void SendToLibrary(std::uint8_t channel, std::uint8_t flags, std::size_t size = 8)
    {
        // An 8-byte datagram is the header alone: byte 4 is the channel, byte 6 is 0x80 and byte 7
        // holds the flags. Some tests pad it to 26 or 44 bytes.
        std::vector<std::uint8_t> d(size, 0);
        d[4] = channel;
        d[6] = 0x80;
        d[7] = flags;
        ASSERT_EQ(UdpSendTo(gateway, d.data(), d.size(), kLoopbackAddress, libraryPort), 0);
    }

    CFakeAudioDevices devices;
    std::unique_ptr<CAudioChannelTable> table;
    CVoiceSocket socket;
    CAudioTask task { socket, *this };
    std::uint32_t tick = 1000;
    std::uint32_t usable = 32;
    SocketHandle gateway = kNoSocket;
    std::uint16_t gatewayPort = 0;
    std::uint16_t libraryPort = 0;
};

// Coding every channel in one run would hold the medium-priority thread for
// longer than its tick at 32 channels: channel c is coded in run c mod 12 of
// the period, and every channel still once in 60 ms.
TEST_F(AudioTaskTest, StreamChannelsAreCodedInTwelveGroupsEachEverySixtyMs)
{
    // Ten blocks each keep all 32 channels sending through the five periods. Twelve groups over 32
    // channels put at most three channels in a run.
    for (std::uint32_t c = 0; c < 32; ++c)
        StreamOn(c, 10);
    std::map<int, std::vector<std::uint32_t>> when;
    for (int run = 0; run < 12 * 5; ++run) {
        Run();
        const auto got = Take();
        std::size_t coded = 0;
        for (const auto& [c, sequences] : got) {
            coded += sequences.size();
            EXPECT_EQ(sequences.size(), 1u);
            when[c].push_back(tick);
        }
        EXPECT_LE(coded, 3u) << "run at " << tick;
    }
    ASSERT_EQ(when.size(), 32u);
    for (const auto& [c, ticks] : when) {
        ASSERT_GE(ticks.size(), 4u) << c;
        // The first period starts 61 ms or more after the stamp, the group's share of it later.
        EXPECT_EQ(ticks[0], 1000 + 65 + 5 * (c % 12)) << c;
        for (std::size_t i = 1; i < ticks.size(); ++i)
            EXPECT_EQ(ticks[i] - ticks[i - 1], 60u) << c;
    }
}

TEST_F(AudioTaskTest, AStalledTaskCatchesUpOneBlockARun)
{
    StreamOn(0, 20);
    for (int run = 0; run < 13; ++run)
        Run();
    ASSERT_EQ(Take()[0].size(), 1u);
    const std::uint32_t stamp = task.PacingStamp();
    // A 200 ms gap between runs. Three more periods fell due, each sent in its own run rather than
    // together, and the stamp moves by whole periods, 180 ms in all.
    Run(200);
    std::vector<std::size_t> perRun { Take()[0].size() };
    for (int run = 0; run < 6; ++run) {
        Run();
        perRun.push_back(Take()[0].size());
    }
    // The three blocks due in the stall follow one per run.
    EXPECT_EQ(perRun, (std::vector<std::size_t> { 1, 1, 1, 0, 0, 0, 0 }));
    EXPECT_EQ(task.PacingStamp(), stamp + 3 * 60);
}

TEST_F(AudioTaskTest, TheSequenceByteCarriesTheStreamCounterAfterItsAdvance)
{
    StreamOn(0, 0);
    // Two periods with an empty queue: the counter still advances.
    for (int run = 0; run < 25; ++run)
        Run();
    (*table)[0].QueueStreamBlock(SpeechBlock {});
    // With runs 5 ms apart from 1000, periods fall at 1065, 1125 and 1185. The first two find the
    // queue empty. The block queued after run 25 goes out in the third and carries the counter's
    // third advance.
    for (int run = 0; run < 12; ++run)
        Run();
    EXPECT_EQ(Take()[0], (std::vector<std::uint8_t> { 0x83 }));
}

TEST_F(AudioTaskTest, EveryWaitingDatagramUpToThirtyTwoARun)
{
    (*table)[0].EnableDecoder(true);
    // Forty datagrams wait. A run takes at most 32, and the other eight go in the next run.
    for (int i = 0; i < 40; ++i)
        SendToLibrary(0, 0xC0, 44);
    Run();
    EXPECT_EQ(task.Counters().played.load(), 32u);
    Run();
    EXPECT_EQ(task.Counters().played.load(), 40u);
}

TEST_F(AudioTaskTest, APacketWithoutFramesIsSixtyMsOfConcealment)
{
    // Only channels 0 to 3 are usable, so the packet for channel 4 is counted unusable. The
    // 26-byte packet is counted malformed and plays nothing.
    usable = 4;
    CAudioChannel& ch = (*table)[3];
    ch.Claim(1);
    ASSERT_EQ(ch.SetStreamOut(kStreamOn), AudioPathResult::Ok);
    ch.EnableDecoder(true);
    SendToLibrary(3, 0x00);
    SendToLibrary(4, 0x00);
    SendToLibrary(3, 0x81, 26);
    Run();
    EXPECT_EQ(task.Counters().played.load(), 1u);
    EXPECT_EQ(task.Counters().unusable.load(), 1u) << "channel 4 is the usable count";
    EXPECT_EQ(socket.Counters().malformed.load(), 1u);

    auto decoder = std::make_unique<SpeechDecoderState>();
    SpeechDecoderReset(*decoder);
    SpeechBlock expected {};
    // A packet without frames decodes as two 240-sample halves of concealment from a reset
    // decoder.
    SpeechDecode(true, nullptr, expected.samples, *decoder);
    SpeechDecode(true, nullptr, expected.samples + 240, *decoder);
    SpeechBlock got {};
    ASSERT_TRUE(ch.ReceiveStreamBlock(got));
    EXPECT_TRUE(std::equal(got.samples, got.samples + 480, expected.samples));
}

TEST_F(AudioTaskTest, WithoutAPeerSpeechIsCodedAndGoesNowhere)
{
    // Binding again leaves the socket without the peer SetUp gave it, so coded blocks are counted
    // but none is sent.
    ASSERT_EQ(socket.Bind(kLoopbackAddress, 0), 0);
    StreamOn(0, 2);
    CAudioChannel& ch = (*table)[1];
    ch.Claim(2);
    ASSERT_EQ(ch.OpenWaveIn(0), AudioPathResult::Ok);
    ch.EnableEncoder(true);
    devices.in[0]->Record(1);
    for (int run = 0; run < 13; ++run)
        Run();
    EXPECT_EQ(task.Counters().streamed.load(), 1u);
    EXPECT_EQ(task.Counters().recorded.load(), 1u);
    EXPECT_EQ(socket.Counters().sent.load(), 0u);
    EXPECT_TRUE(Take().empty());
}

TEST_F(AudioTaskTest, RecordedBlocksCarryTheLibraryWideWaveInCounter)
{
    // Channels 0 and 5 record from wave-ins 0 and 1. The sequence bytes checked below run on from
    // one channel to the other, so both channels draw on one counter.
    for (std::uint32_t c : { 0u, 5u }) {
        CAudioChannel& ch = (*table)[c];
        ch.Claim(c + 1);
        ASSERT_EQ(ch.OpenWaveIn(c == 0 ? 0 : 1), AudioPathResult::Ok);
        ch.EnableEncoder(true);
    }
    devices.in[0]->Record(1);
    devices.in[0]->Record(2);
    devices.in[1]->Record(3);
    Run();
    auto got = Take();
    EXPECT_EQ(got[0], (std::vector<std::uint8_t> { 0x80, 0x81 }));
    EXPECT_EQ(got[5], (std::vector<std::uint8_t> { 0x82 }));
}

} // namespace
