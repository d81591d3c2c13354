// One audio channel over fake devices: playback buffers, the received ring,
// recording buffers, the stream-in queue and the coders' switches.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "audio/AudioChannel.h"
#include "tests/support/FakeAudioDevices.h"

namespace {

// Each block is first, first+1, ..., first+99 repeated, so samples[0] names the block and a block
// read back can be matched to the one played.
SpeechBlock Block(std::int16_t first)
{
    SpeechBlock b {};
    for (std::size_t i = 0; i < 480; ++i)
        b.samples[i] = static_cast<std::int16_t>(first + static_cast<std::int16_t>(i % 100));
    return b;
}

class AudioChannelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        channel = std::make_unique<CAudioChannel>();
        channel->SetDevices(&devices);
        channel->Claim(7);
    }
    std::int32_t Play(std::int16_t first)
    {
        const SpeechBlock b = Block(first);
        return channel->PlaySpeech(b.samples, 480);
    }
    // Gives the first sample of the next received block, or -1 when none waits. No test plays a
    // block starting at -1.
    std::int16_t Fetch()
    {
        SpeechBlock b {};
        return channel->ReceiveStreamBlock(b) ? b.samples[0] : -1;
    }

    CFakeAudioDevices devices;
    std::unique_ptr<CAudioChannel> channel;
};

// Whether another thread (the audio task) could take the channel's lock now.
bool LockIsFree(CAudioChannel& channel)
{
    bool free = false;
    // Tried from a fresh thread, so the answer is what another thread would see, not the caller
    // taking a lock it may already hold.
    std::thread([&] {
        free = channel.TryLock();
        if (free)
            channel.Unlock();
    }).join();
    return free;
}

// Devices open and close with the channel's lock free, so the audio task
// never waits for one; a device whose open outlived its claim (the channel
// freed meanwhile) is closed instead of installed.
TEST_F(AudioChannelTest, DevicesOpenAndCloseWithTheLockFree)
{
    std::vector<bool> free;
    // Notes the lock state at each device open and drop. The first open, the drop and open of the
    // reopen, the wave-in open, its close and the wave-out drop under CloseAll make six.
    auto note = [&] { free.push_back(LockIsFree(*channel)); };
    devices.out[0]->onOpen = note;
    devices.out[0]->onDrop = note;
    devices.in[0]->onOpen = note;
    devices.in[0]->onDrop = note;
    ASSERT_EQ(channel->OpenWaveOut(0, 0x3), AudioPathResult::Ok);
    ASSERT_EQ(channel->OpenWaveOut(0, 0x1), AudioPathResult::Ok) << "reopened: closed first";
    ASSERT_EQ(channel->OpenWaveIn(0), AudioPathResult::Ok);
    channel->Close(AudioPath::WaveIn);
    channel->CloseAll();
    EXPECT_EQ(free, std::vector<bool>(6, true));
    EXPECT_EQ(devices.out[0]->opens, 2u);
    EXPECT_FALSE(devices.out[0]->open);

    channel->Claim(8);
    // The open's callback frees the channel from another thread while OpenWaveOut is under way.
    // The open then finds its claim gone, reports Superseded and closes the device instead of
    // installing it.
    devices.out[1]->onOpen = [&] { std::thread([&] { channel->CloseAll(); }).join(); };
    EXPECT_EQ(channel->OpenWaveOut(1, 0x3), AudioPathResult::Superseded);
    EXPECT_FALSE(devices.out[1]->open);
    EXPECT_EQ(channel->GetWaveOutSettings(nullptr), kNoAudioDevice);
    channel->Claim(9);
    // The same race through a new claim: call 10 takes the channel while call 9's wave-in opens.
    devices.in[1]->onOpen = [&] { std::thread([&] { channel->Claim(10); }).join(); };
    EXPECT_EQ(channel->OpenWaveIn(1), AudioPathResult::Superseded);
    EXPECT_FALSE(devices.in[1]->open);
    EXPECT_EQ(channel->WaveInDevice(), kNoAudioDevice);
}

TEST_F(AudioChannelTest, StereoWaveOutGetsEverySampleOnBothSides)
{
    ASSERT_EQ(channel->OpenWaveOut(1, 0x3), AudioPathResult::Ok);
    channel->EnableDecoder(true);
    ASSERT_EQ(Play(100), 0);
    FakeDeviceState& out = *devices.out[1];
    // Mask 0x3 gives two channels. 480 frames of left and right are 960 samples, the 1920 bytes
    // checked next.
    ASSERT_EQ(out.channels, 2u);
    ASSERT_EQ(out.written.size(), 1u);
    ASSERT_EQ(out.written[0].size() * 2, 1920u) << "bytes of one 60 ms block";
    for (std::size_t i = 0; i < 480; ++i) {
        ASSERT_EQ(out.written[0][2 * i], 100 + static_cast<int>(i % 100));
        // Interleaved: the right sample repeats the left.
        ASSERT_EQ(out.written[0][2 * i + 1], out.written[0][2 * i]);
    }
    std::uint32_t mask = 0;
    EXPECT_EQ(channel->GetWaveOutSettings(&mask), 1u);
    EXPECT_EQ(mask, 0x3u);
}

TEST_F(AudioChannelTest, ABlockFindingAllFourBuffersBusyIsNotPlayed)
{
    ASSERT_EQ(channel->OpenWaveOut(0, 0x4), AudioPathResult::Ok);
    channel->EnableDecoder(true);
    // The fake takes four blocks and then holds them, so the fifth, Play(4), is never written
    // rather than waiting for a buffer.
    for (int i = 0; i < 5; ++i)
        Play(static_cast<std::int16_t>(i));
    FakeDeviceState& out = *devices.out[0];
    ASSERT_EQ(out.written.size(), 4u) << "the fifth found no buffer";
    out.queued = 3; // the device finished the first
    Play(5);
    ASSERT_EQ(out.written.size(), 5u);
    EXPECT_EQ(out.written[4][0], 5);
}

TEST_F(AudioChannelTest, WaveOutOpenResults)
{
    EXPECT_EQ(channel->OpenWaveOut(2, 0x3), AudioPathResult::NoSuchDevice)
        << "device id equal to the number of devices";
    devices.out[0]->failOpen = true;
    EXPECT_EQ(channel->OpenWaveOut(0, 0x3), AudioPathResult::DeviceFailed);
    EXPECT_EQ(channel->OpenWaveOut(1, 0x80000001), AudioPathResult::Ok);
    EXPECT_EQ(devices.out[1]->channels, 2u) << "bit 31 is a speaker too";
    EXPECT_EQ(channel->OpenWaveOut(kNoAudioDevice, 0x3), AudioPathResult::Ok);
    EXPECT_FALSE(devices.out[1]->open);
    EXPECT_EQ(channel->GetWaveOutSettings(nullptr), kNoAudioDevice);
}

TEST_F(AudioChannelTest, TheRingKeepsTheNewestEightAndGivesThemOldestFirst)
{
    ASSERT_EQ(channel->SetStreamOut(kStreamOn), AudioPathResult::Ok);
    channel->EnableDecoder(true);
    EXPECT_EQ(Fetch(), -1);
    for (int i = 1; i <= 9; ++i)
        Play(static_cast<std::int16_t>(i * 1000));
    // Blocks 1000 to 9000 went into eight slots, so 9000 replaced 1000 and the oldest left is
    // 2000.
    EXPECT_EQ(Fetch(), 2000) << "the ninth overwrote the oldest";
    // A fetched block is copied out and its slot free at once: nothing
    // more is lost while the application holds it.
    Play(10000);
    // After 2000 left and 10000 came in, the ring again holds eight blocks, 3000 to 10000, in
    // order.
    for (int i = 3; i <= 10; ++i)
        EXPECT_EQ(Fetch(), i * 1000);
    EXPECT_EQ(Fetch(), -1);
    ASSERT_EQ(channel->SetStreamOut(kStreamOff), AudioPathResult::Ok);
    Play(1);
    EXPECT_EQ(Fetch(), -1) << "stream-out off";
}

TEST_F(AudioChannelTest, ReceivingOffOrMutedNeitherPlaysNorQueues)
{
    ASSERT_EQ(channel->OpenWaveOut(0, 0x1), AudioPathResult::Ok);
    ASSERT_EQ(channel->SetStreamOut(kStreamOn), AudioPathResult::Ok);
    // PlaySpeech returns 1 while receiving is off and 2 while muted. 0 means the block was written
    // to the device and queued for fetching.
    EXPECT_EQ(Play(1), 1);
    channel->EnableDecoder(true);
    channel->SetMuted(true);
    EXPECT_EQ(Play(2), 2);
    EXPECT_TRUE(devices.out[0]->written.empty());
    EXPECT_EQ(Fetch(), -1);
    channel->SetMuted(false);
    EXPECT_EQ(Play(3), 0);
    EXPECT_EQ(devices.out[0]->written.size(), 1u);
    EXPECT_EQ(Fetch(), 3);
}

TEST_F(AudioChannelTest, TheDecoderRunsWithReceivingOffAndRestartsWhenSwitched)
{
    SpeechFrame frame {};
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<std::uint8_t>(37 * i + 11);
    frame[17] &= 0x80;
    std::int16_t fresh[240], moved[240], restarted[240];
    auto reference = std::make_unique<SpeechDecoderState>();
    SpeechDecoderReset(*reference);
    // Reference output: one frame decoded from a reset state.
    SpeechDecode(false, frame.data(), fresh, *reference);

    channel->DecodeFrame(true, frame.data(), moved);
    // Two decodes with receiving never switched on. The second output differs from the fresh one,
    // so the state advanced.
    channel->DecodeFrame(true, frame.data(), moved);
    EXPECT_FALSE(std::equal(fresh, fresh + 240, moved)) << "the state moved on with receiving off";
    channel->EnableDecoder(false);
    // EnableDecoder(false) on a decoder already off still resets it, so the next decode matches
    // the fresh one again.
    channel->DecodeFrame(true, frame.data(), restarted);
    EXPECT_TRUE(std::equal(fresh, fresh + 240, restarted)) << "switching resets, whatever the value";
}

// Four blocks recorded: with sending on each is coded from a reset encoder
// in recording order with the library's counter as it was.
TEST_F(AudioChannelTest, RecordedBlocksAreCodedWithTheWaveInCounter)
{
    ASSERT_EQ(channel->OpenWaveIn(1), AudioPathResult::Ok);
    channel->EnableEncoder(true);
    FakeDeviceState& in = *devices.in[1];
    std::vector<SpeechBlock> blocks;
    for (int i = 0; i < 4; ++i) {
        blocks.push_back(Block(static_cast<std::int16_t>(i * 300 - 600)));
        in.Record(blocks.back().samples);
    }
    auto encoder = std::make_unique<SpeechEncoderState>();
    SpeechEncoderReset(*encoder);
    // The counter starts at 0x7E so the four reads cross 0x80. Each frame pair carries the counter
    // before its step, 0x7E to 0x81, and the counter ends at 0x82.
    std::uint8_t counter = 0x7E;
    for (std::size_t k = 0; k < 4; ++k) {
        std::uint8_t sequence = 0;
        SpeechFrame f1, f2, e1, e2;
        ASSERT_TRUE(channel->ReadWaveIn(k, counter, sequence, f1, f2)) << k;
        SpeechEncode(blocks[k].samples, e1.data(), *encoder);
        // The second frame codes samples 240 to 479 of the same block.
        SpeechEncode(blocks[k].samples + 240, e2.data(), *encoder);
        EXPECT_EQ(f1, e1);
        EXPECT_EQ(f2, e2);
        EXPECT_EQ(sequence, static_cast<std::uint8_t>(0x7E + k));
    }
    EXPECT_EQ(counter, 0x82) << "wraps through 0x80";
    std::uint8_t sequence = 0;
    SpeechFrame f1, f2;
    EXPECT_FALSE(channel->ReadWaveIn(0, counter, sequence, f1, f2)) << "nothing more recorded";
    EXPECT_EQ(in.restarts, 0u) << "buffers went back to the device at once";
}

TEST_F(AudioChannelTest, WithSendingOffRecordingStopsAfterFourBuffersAndResumes)
{
    ASSERT_EQ(channel->OpenWaveIn(0), AudioPathResult::Ok);
    FakeDeviceState& in = *devices.in[0];
    // Six blocks are recorded into a device with four buffers, so two find none.
    for (int i = 0; i < 6; ++i)
        in.Record(static_cast<std::int16_t>(i));
    std::uint8_t counter = 0, sequence = 0;
    SpeechFrame f1, f2;
    // Twelve reads with sending off return nothing. The first pass takes each of the four buffers
    // back and counts it; the later passes count nothing more, leaving the counter at 4.
    for (int run = 0; run < 3; ++run)
        for (std::size_t k = 0; k < 4; ++k)
            EXPECT_FALSE(channel->ReadWaveIn(k, counter, sequence, f1, f2));
    EXPECT_EQ(counter, 4) << "each buffer taken back counts, sent or not";
    EXPECT_EQ(in.recorded.size(), 2u) << "no buffer left with the device";

    channel->EnableEncoder(true);
    // With sending on, buffer 0 first goes back to the device, which counts one restart. The block
    // recorded next fills it and is sent with sequence 4.
    EXPECT_FALSE(channel->ReadWaveIn(0, counter, sequence, f1, f2)) << "buffer 0 goes back first";
    EXPECT_EQ(in.restarts, 1u) << "what was recorded meanwhile had no buffer";
    in.Record(9);
    EXPECT_TRUE(channel->ReadWaveIn(0, counter, sequence, f1, f2));
    EXPECT_EQ(sequence, 4);
}

TEST_F(AudioChannelTest, StreamInStepsCountAlsoWithAnEmptyQueue)
{
    // Each ReadStreamIn is one step of the stream counter, sent or not. Steps 1 and 2 send nothing
    // (an empty queue, then sending off, which drops the block), and step 3 sends Block(6).
    ASSERT_EQ(channel->SetStreamIn(kStreamOn), AudioPathResult::Ok);
    std::uint8_t sequence = 0;
    SpeechFrame f1, f2;
    EXPECT_FALSE(channel->ReadStreamIn(sequence, f1, f2));
    ASSERT_TRUE(channel->QueueStreamBlock(Block(5)));
    EXPECT_FALSE(channel->ReadStreamIn(sequence, f1, f2)) << "sending off: dropped at its step";
    EXPECT_EQ(channel->QueueLength(), 0u);
    channel->EnableEncoder(true);
    ASSERT_TRUE(channel->QueueStreamBlock(Block(6)));
    ASSERT_TRUE(channel->ReadStreamIn(sequence, f1, f2));
    EXPECT_EQ(sequence, 3) << "the counter after its advance, which skipped values";

    ASSERT_TRUE(channel->QueueStreamBlock(Block(7)));
    ASSERT_TRUE(channel->QueueStreamBlock(Block(8)));
    ASSERT_EQ(channel->SetStreamIn(kStreamOff), AudioPathResult::Ok);
    EXPECT_EQ(channel->QueueLength(), 0u) << "switching off discards the queue";
    // Setting 0 is refused with BadState and leaves the stream off.
    EXPECT_EQ(channel->SetStreamIn(0), AudioPathResult::BadState);
    EXPECT_EQ(channel->StreamIn(), kStreamOff);
}

TEST_F(AudioChannelTest, BlocksQueuedWithTheStreamOffGoWithTheCall)
{
    // Queued while stream-in is off. The block stays until CloseAll ends the call, which also
    // resets the owner to 0.
    ASSERT_TRUE(channel->QueueStreamBlock(Block(1)));
    ASSERT_EQ(channel->SetStreamIn(kStreamOff), AudioPathResult::Ok);
    EXPECT_EQ(channel->QueueLength(), 1u) << "closing a stream that is off keeps them";
    channel->CloseAll();
    EXPECT_EQ(channel->QueueLength(), 0u);
    EXPECT_EQ(channel->Owner(), 0u);
    channel->Claim(8);
    ASSERT_TRUE(channel->QueueStreamBlock(Block(2)));
    // Claiming for another call drops what the previous call queued.
    channel->Claim(9);
    EXPECT_EQ(channel->QueueLength(), 0u) << "nothing of call 8 for call 9";
    EXPECT_EQ(channel->Owner(), 9u);
}

TEST_F(AudioChannelTest, ClosingDropsDevicesThatStillHoldTheirBuffers)
{
    ASSERT_EQ(channel->OpenWaveIn(0), AudioPathResult::Ok);
    ASSERT_EQ(channel->OpenWaveOut(0, 0x3), AudioPathResult::Ok);
    ASSERT_EQ(channel->SetStreamOut(kStreamOn), AudioPathResult::Ok);
    channel->EnableDecoder(true);
    // Four blocks leave every wave-out buffer with the device.
    for (int i = 0; i < 4; ++i)
        Play(1);
    // Neither device has given back a buffer; the close does not wait for them.
    channel->CloseAll();
    EXPECT_FALSE(devices.in[0]->open);
    EXPECT_FALSE(devices.out[0]->open);
    EXPECT_EQ(devices.in[0]->drops, 1u);
    EXPECT_EQ(devices.out[0]->drops, 1u);
    EXPECT_EQ(channel->WaveInDevice(), kNoAudioDevice);
    EXPECT_EQ(channel->StreamOut(), kStreamOff);
    EXPECT_TRUE(channel->CarriesOnly(AudioPath::WaveIn));
}

TEST_F(AudioChannelTest, AWaveInThatCannotBeOpenedReportsIt)
{
    EXPECT_NE(channel->OpenWaveIn(2), AudioPathResult::Ok) << "past the list";
    devices.in[0]->failOpen = true;
    EXPECT_NE(channel->OpenWaveIn(0), AudioPathResult::Ok);
    EXPECT_EQ(channel->WaveInDevice(), kNoAudioDevice);
}

} // namespace
