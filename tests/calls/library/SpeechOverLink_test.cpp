// Speech of a call between the library and the simulated network, over the
// real voice sockets on loopback: the test steps the medium-priority task
// (audio, then link) and the tick, the simulator checks every datagram.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "audio/AudioSubsystem.h"
#include "core/Address.h"
#include "core/Scheduler.h"
#include "korvalden/KorvaldenApi.h"
#include "platform/Socket.h"
#include "root/Library.h"
#include "tests/audio/VectorFiles.h"
#include "tests/calls/CallFixture.h"
#include "tests/link/LinkTestSupport.h"
#include "tests/support/FakeAudioDevices.h"
#include "tools/gwsim/CallNetwork.h"
#include "tools/gwsim/VoiceNetwork.h"

namespace {

class SpeechOverLink : public LinkFixture {
protected:
    void SetUp() override
    {
        LinkFixture::SetUp();
        timers.Start();
        SetPlatformTimers(&timers);
        g_library.calls.Reset();
        network = std::make_unique<gwsim::CCallNetwork>(Sim());
        network->terminal = gwsim::Tsi { 1001, 1, 262 };
        voice = std::make_unique<gwsim::CVoiceNetwork>(Sim(), *network);
        g_library.audio.SetDevices(&devices);
        ASSERT_TRUE(g_library.audio.AllocateChannels());
        LoadConfiguration();
        ASSERT_TRUE(ConnectAndRegister());
    }
    void TearDown() override
    {
        EXPECT_EQ(g_library.calls.RefusedTransitions(), 0u) << "the life cycle refused an event";
        g_library.calls.Reset();
        g_library.audio.FreeChannels();
        g_library.audio.SetDevices(nullptr);
        SetPlatformTimers(nullptr);
        LinkFixture::TearDown();
    }

    // A duplex call that the network connects with the transmission granted.
    std::int32_t ConnectedCall(std::uint32_t ssi = 2002)
    {
        TetraAddress party = MakeTsiAddress(ssi, 1, 262);
        const std::int32_t h = CallSetup2(&party, 0, 0, 0);
        EXPECT_GT(h, 0);
        EXPECT_TRUE(RunUntil([&] {
            CallInfo info {};
            return CallGetCallParameter(h, &info) == 0 && info.phase == 0;
        }));
        return h;
    }
    std::vector<std::int16_t> Received(std::int32_t h)
    {
        std::vector<std::int16_t> out;
        SpeechBlock b {};
        while (AudioStreamOutReceiveSpeech(h, &b) == 1)
            out.insert(out.end(), b.samples, b.samples + 480);
        return out;
    }
    static std::vector<SpeechBlock> Blocks(const std::vector<std::int16_t>& pcm)
    {
        std::vector<SpeechBlock> blocks(pcm.size() / 480);
        for (std::size_t i = 0; i < blocks.size(); ++i)
            std::copy_n(pcm.begin() + static_cast<std::ptrdiff_t>(480 * i), 480, blocks[i].samples);
        return blocks;
    }

    CManualTimerSource timers;
    CFakeAudioDevices devices;
    std::unique_ptr<gwsim::CCallNetwork> network;
    std::unique_ptr<gwsim::CVoiceNetwork> voice;
};

struct PlayedVector {
    const char* name;
    const char* frames;
    const char* bfi;
    const char* expected;
};

TEST_F(SpeechOverLink, FramesThatTheNetworkPlaysArriveAsTheDecodedSpeech)
{
    const PlayedVector vectors[] = {
        { "good frames", "speech_a.frames", nullptr, "speech_a.out.pcm" },
        { "every seventh frame bad", "speech_a_bfi7.frames", "speech_a_bfi7.bfi", "speech_a_bfi7.out.pcm" },
    };
    for (const PlayedVector& v : vectors) {
        const std::int32_t h = ConnectedCall();
        ASSERT_EQ(AudioSetStreamOut(h, 1), 0) << v.name;
        const std::uint8_t channel = static_cast<std::uint8_t>(g_library.calls.api[h - 1].AudioChannel());
        ASSERT_TRUE(RunUntil([&] { return network->BoundCall(channel) == network->LastCallId(); }));
        voice->Play(channel, ReadFile(v.frames), v.bfi ? ReadFile(v.bfi) : std::vector<std::uint8_t> {});
        const std::vector<std::int16_t> expected = ReadPcm(v.expected);
        std::vector<std::int16_t> got;
        // Fetched after every run, as an application keeps up with the ring.
        ASSERT_TRUE(RunUntil([&] {
            const std::vector<std::int16_t> more = Received(h);
            got.insert(got.end(), more.begin(), more.end());
            return got.size() >= expected.size();
        })) << v.name;
        ASSERT_EQ(got.size(), expected.size()) << v.name;
        EXPECT_TRUE(got == expected) << v.name;
        ASSERT_EQ(CallDeleteItem(h), 0);
        ASSERT_TRUE(RunUntil([&] { return !network->BoundCall(channel); })) << "freed at the gateway";
    }
}

TEST_F(SpeechOverLink, StreamedSpeechArrivesAsTheEncodersFramesPacedAtSixtyMs)
{
    const std::int32_t h = ConnectedCall();
    ASSERT_EQ(AudioSetStreamIn(h, 1), 0);
    const std::vector<SpeechBlock> blocks = Blocks(ReadPcm("speech_a.pcm"));
    for (const SpeechBlock& b : blocks)
        ASSERT_EQ(AudioStreamInSendSpeech(h, b), 0);
    std::uint32_t level = 0;
    ASSERT_EQ(AudioStreamInGetBufferLevel(h, &level), 0);
    EXPECT_EQ(level, blocks.size());
    ASSERT_TRUE(RunUntil([&] { return voice->From(0).size() == blocks.size(); }, 20000));

    auto encoder = std::make_unique<SpeechEncoderState>();
    SpeechEncoderReset(*encoder);
    const auto& got = voice->From(0);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        gwsim::CodedFrame f1 {}, f2 {};
        SpeechEncode(blocks[i].samples, f1.data(), *encoder);
        SpeechEncode(blocks[i].samples + 240, f2.data(), *encoder);
        ASSERT_EQ(got[i].frame1, f1) << "block " << i;
        ASSERT_EQ(got[i].frame2, f2) << "block " << i;
        // The stream counter after its advance, with bit 7 always set.
        ASSERT_EQ(got[i].sequence, 0x80 | ((i + 1) & 0x7F)) << "block " << i;
    }
    EXPECT_EQ(AudioStreamInGetBufferLevel(h, &level), 0);
    EXPECT_EQ(level, 0u);
}

TEST_F(SpeechOverLink, RecordedSpeechCarriesTheWaveInCounter)
{
    const std::int32_t h = ConnectedCall();
    ASSERT_EQ(AudioSetWavIn(h, 1), 0);
    for (int i = 0; i < 6; ++i)
        devices.in[1]->Record(static_cast<std::int16_t>(i * 500));
    ASSERT_TRUE(RunUntil([&] { return voice->From(0).size() == 6; }));
    const auto& got = voice->From(0);
    for (std::size_t i = 1; i < got.size(); ++i)
        EXPECT_EQ(got[i].sequence, 0x80 | ((got[i - 1].sequence + 1) & 0x7F));
}

TEST_F(SpeechOverLink, AStalledTaskCatchesUpThreeBlocksOneARun)
{
    const std::int32_t h = ConnectedCall();
    ASSERT_EQ(AudioSetStreamIn(h, 1), 0);
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(AudioStreamInSendSpeech(h, SpeechBlock {}), 0);
    ASSERT_TRUE(RunUntil([&] { return voice->From(0).size() == 2; }));
    AdvanceMsTick(200);
    clock.AdvanceMs(200);
    std::vector<std::size_t> perRun;
    for (int i = 0; i < 6; ++i) {
        const std::size_t before = voice->From(0).size();
        Pass();
        Sim().Poll();
        perRun.push_back(voice->From(0).size() - before);
    }
    EXPECT_EQ(perRun, (std::vector<std::size_t> { 1, 1, 1, 0, 0, 0 }));
}

// Senders on other loopback addresses flood the voice socket with datagrams
// of up to 65,507 bytes between each read of the audio task and the
// network's next packet, while a call carries speech both ways at its 60 ms
// pace. Only the gateway's voice endpoint is heard, so not one packet of
// either direction is lost: the decoded speech is the vector's, and every
// streamed block reaches the network.
TEST_F(SpeechOverLink, FloodsFromOtherSendersCostNoSpeech)
{
    const std::int32_t h = ConnectedCall();
    ASSERT_EQ(AudioSetStreamOut(h, 1), 0);
    ASSERT_EQ(AudioSetStreamIn(h, 1), 0);
    const auto channel = static_cast<std::uint8_t>(g_library.calls.api[h - 1].AudioChannel());
    ASSERT_TRUE(RunUntil([&] { return network->BoundCall(channel) == network->LastCallId(); }));
    const std::vector<SpeechBlock> blocks = Blocks(ReadPcm("speech_a.pcm"));
    for (const SpeechBlock& b : blocks)
        ASSERT_EQ(AudioStreamInSendSpeech(h, b), 0);
    voice->intervalMs = kStreamPacingMs;
    voice->clock = [] { return GetMsTick(); };
    voice->Play(channel, ReadFile("speech_a.frames"));
    const std::vector<std::int16_t> expected = ReadPcm("speech_a.out.pcm");

    std::uint32_t address = 0;
    std::uint16_t port = 0;
    g_library.audio.Socket().GetLocalAddress(address, port);
    struct Flood {
        std::uint32_t from;
        std::size_t bytes;
        int count;
    };
    // Large ones, then smaller ones that fill what room the large ones left.
    const Flood floods[] = { { 0x7F000002, 65507, 4 }, { 0x7F000003, 2000, 40 }, { 0x7F000004, 1, 40 } };
    std::vector<SocketHandle> senders;
    for (const Flood& f : floods) {
        senders.push_back(kNoSocket);
        ASSERT_EQ(UdpSocketOpen(f.from, 0, senders.back()), 0);
    }
    const std::vector<std::uint8_t> junk(65507, 0x00);

    std::vector<std::int16_t> got;
    const int passes = static_cast<int>(blocks.size() * kStreamPacingGroups) + 48;
    for (int i = 0; i < passes && (got.size() < expected.size() || voice->From(channel).size() < blocks.size()); ++i) {
        AdvanceMsTick(kSchedulerPeriodMs);
        clock.AdvanceMs(kSchedulerPeriodMs);
        g_library.audio.Task().Run();
        g_library.linkEvents.Task();
        for (std::size_t k = 0; k < senders.size(); ++k)
            for (int n = 0; n < floods[k].count; ++n)
                static_cast<void>(UdpSendTo(senders[k], junk.data(), floods[k].bytes, address, port));
        Sim().Poll();
        const std::vector<std::int16_t> more = Received(h);
        got.insert(got.end(), more.begin(), more.end());
    }
    for (SocketHandle& s : senders)
        SocketClose(s);
    EXPECT_EQ(got.size(), expected.size()) << "speech received";
    EXPECT_TRUE(got == expected);
    EXPECT_EQ(voice->From(channel).size(), blocks.size()) << "speech sent";
    EXPECT_EQ(g_library.audio.Socket().Counters().malformed.load(), 0u);
}

// What the thread with that id waits for in the kernel ("wait_for_partner"
// while it opens a FIFO that no one reads).
std::string KernelWait(pid_t tid)
{
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/wchan");
    std::string text;
    std::getline(in, text);
    return text;
}

// A wave-out on ALSA's file plugin writing into a FIFO blocks in its open
// until someone reads the FIFO, as a slow sound server or Bluetooth PCM
// does. While one call's wave-out opens so, another call's stream keeps its
// pace, one packet per 60 ms of stepped ticks, and the link handles a
// message for the very call whose device opens. Only then is the FIFO read
// and the open allowed to end. (Should the passes wait for the device, a
// rescue reads the FIFO after a while, and the test fails on the order of
// events, not on a time.)
TEST_F(SpeechOverLink, ADeviceSlowToOpenStallsNoOtherCallNorTheLink)
{
    char folder[] = "/tmp/korvalden-slowpcm-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string fifo = std::string(folder) + "/out.wav";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    g_library.audio.FreeChannels();
    g_library.audio.SetDevices(nullptr);
    setenv("KORVALDEN_WAVE_OUT", ("file:FILE=" + fifo + ",FORMAT=wav").c_str(), 1);
    setenv("KORVALDEN_WAVE_IN", "null", 1);
    ASSERT_TRUE(g_library.audio.AllocateChannels());
    unsetenv("KORVALDEN_WAVE_OUT");
    unsetenv("KORVALDEN_WAVE_IN");

    const std::int32_t streaming = ConnectedCall(2002);
    const std::uint16_t streamingId = network->LastCallId();
    ASSERT_EQ(AudioSetStreamIn(streaming, 1), 0);
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(AudioStreamInSendSpeech(streaming, SpeechBlock {}), 0);
    const std::int32_t slow = ConnectedCall(3003);
    const std::uint16_t slowId = network->LastCallId();
    ASSERT_NE(slowId, streamingId);
    ASSERT_TRUE(RunUntil([&] { return voice->From(0).size() == 1; }));

    std::atomic<pid_t> openerTid { 0 };
    std::atomic<std::int32_t> opened { 99 };
    std::thread opener([&] {
        openerTid = gettid();
        opened = AudioSetWavOut(slow, 0, 0x3);
    });
    int reader = -1;
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::thread rescue([&] {
        std::unique_lock<std::mutex> lock(m);
        if (!cv.wait_for(lock, std::chrono::seconds(10), [&] { return done; }))
            reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    });
    // Bounded: the thread gets into its open soon, or the check below fails.
    for (int i = 0; i < 2000000 && (openerTid == 0 || KernelWait(openerTid) != "wait_for_partner"); ++i)
        std::this_thread::yield();
    ASSERT_EQ(KernelWait(openerTid), "wait_for_partner") << "the wave-out's open blocks";

    const std::size_t before = voice->From(0).size();
    network->Information(slowId, 1); // queued: a message for the call whose device opens
    Passes(48);                      // 240 ms
    const bool stillOpening = KernelWait(openerTid) == "wait_for_partner";
    EXPECT_EQ(voice->From(0).size() - before, 4u) << "one block a period";
    CallInfo info {};
    EXPECT_EQ(CallGetCallParameter(slow, &info), 0);
    EXPECT_TRUE(stillOpening) << "the passes waited for the device";

    {
        std::lock_guard<std::mutex> lock(m);
        done = true;
    }
    cv.notify_one();
    rescue.join();
    if (reader < 0)
        reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    opener.join();
    EXPECT_TRUE(stillOpening && (info.flags & 1) != 0) << "the link handled the message meanwhile";
    EXPECT_EQ(opened.load(), 0);
    std::uint32_t device = 0, flags = 0;
    EXPECT_EQ(AudioGetWavOut(slow, &device, &flags), 0);
    EXPECT_EQ(device, 0u);
    // Closed while the FIFO still has its reader: the plugin's last writes go somewhere.
    EXPECT_EQ(AudioSetWavOut(slow, kNoAudioDevice, 0), 0);
    close(reader);
    unlink(fifo.c_str());
    rmdir(folder);
}

TEST_F(SpeechOverLink, NothingQueuedInOneCallGoesOutInTheNext)
{
    const std::int32_t first = ConnectedCall();
    ASSERT_EQ(AudioSetStreamOut(first, 1), 0);
    // Queued with the stream-in off: they wait for a stream-in of this call.
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(AudioStreamInSendSpeech(first, SpeechBlock {}), 0);
    ASSERT_EQ(CallDeleteItem(first), 0);
    ASSERT_TRUE(RunUntil([&] { return !network->BoundCall(0); }));

    const std::int32_t second = ConnectedCall(3003);
    ASSERT_EQ(AudioSetStreamIn(second, 1), 0);
    ASSERT_EQ(g_library.calls.api[second - 1].AudioChannel(), 0) << "the same channel";
    std::uint32_t level = 9;
    ASSERT_EQ(AudioStreamInGetBufferLevel(second, &level), 0);
    EXPECT_EQ(level, 0u);
    Passes(12 * 5);
    EXPECT_EQ(voice->Total(), 0u);
}

} // namespace
