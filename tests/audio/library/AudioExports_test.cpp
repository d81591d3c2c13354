// The audio exports over the library's call records and audio channels, with
// fake devices and a fake link that keeps the channel assignments.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "audio/AudioSubsystem.h"
#include "root/Library.h"
#include "root/LinkEdge.h"
#include "tests/calls/CallFixture.h"
#include "tests/support/FakeAudioDevices.h"

namespace {

constexpr std::uint32_t kNone = kNoAudioDevice;

// Fixture that wires the global library to fakes. The sender targets env, so every channel
// assignment the calls send lands in env.assignments, the call timers advance only by hand, and
// the audio subsystem gets the fake devices and its channel table. Each test starts with no calls
// and with 32 granted channels.
class AudioExportsTest : public ::testing::Test {
protected:
    // The own TSI, the granted count, the sender and the timers are set up before the call table
    // is reset and the channels are allocated. If allocation fails, the ASSERT stops the test
    // before any export runs.
    void SetUp() override
    {
        env.own = Tsi(1001);
        g_library.state.SetOwnTsi(env.own);
        g_library.state.SetGrantedAudioChannels(32);
        g_library.sender.SetTarget(&env);
        timers.Start();
        SetPlatformTimers(&timers);
        g_library.calls.Reset();
        g_library.audio.SetDevices(&devices);
        ASSERT_TRUE(g_library.audio.AllocateChannels());
    }
    // Undoes SetUp in reverse order. The calls are reset while their channels still exist. Then
    // the channels are freed, the devices, timers and sender are detached, and the API state is
    // reset last.
    void TearDown() override
    {
        g_library.calls.Reset();
        g_library.audio.FreeChannels();
        g_library.audio.SetDevices(nullptr);
        SetPlatformTimers(nullptr);
        g_library.sender.SetTarget(nullptr);
        g_library.state.Reset();
    }

    // Handles are 1-based, so handle h is api[h - 1] and handle 1 is api[0]. There is no range
    // check here, so tests pass only handles of existing records.
    CCallRecord& Record(std::int32_t h) { return g_library.calls.api[static_cast<std::size_t>(h - 1)]; }
    // A connected call: duplex (state 3 with the transmission, 4 without) or simplex.
    std::int32_t Call(std::int32_t h, std::uint16_t id, CallType type = CallType::IndividualDuplex, bool granted = true,
        std::uint8_t muted = 0)
    {
        CCallRecord& r = Record(h);
        // The remote party's SSI is 2000 + h, so each handle gets its own party; handle 3 calls
        // SSI 2003.
        EXPECT_TRUE(r.Begin(Tsi(2000 + static_cast<std::uint32_t>(h)), type, 0, muted, 0));
        r.SetCallId(id);
        // The voice reference is 0x1000 + id, so call id 100 gives 0x1064, the reference the
        // expected assignments below carry. An assignment with reference 0 is the one that frees a
        // channel.
        r.SetVoiceReference(0x1000u + id);
        r.SetTransmission(granted);
        return h;
    }
    CAudioChannel& Channel(std::uint16_t index) { return (*g_library.audio.Channels())[index]; }
    // ChannelOf indexes the table with the record's own channel index, so it is only meaningful
    // while the call holds a channel.
    CAudioChannel& ChannelOf(std::int32_t h) { return Channel(Record(h).AudioChannel()); }
    // Returns the assignments sent since the last call and clears them. Each comparison therefore
    // sees only what the preceding steps sent.
    std::vector<std::tuple<std::uint32_t, std::uint16_t, std::uint16_t>> Assignments()
    {
        std::vector<std::tuple<std::uint32_t, std::uint16_t, std::uint16_t>> out;
        for (const auto& a : env.assignments)
            out.emplace_back(a.reference, a.callId, a.channel);
        env.assignments.clear();
        return out;
    }

    CFakeCallPeers env;
    CManualTimerSource timers;
    CFakeAudioDevices devices;
};

using Export = std::function<std::int32_t(std::int32_t)>;
// One export as a function of the handle alone, with its expected result in three library states.
// The -1 results for handles out of range and the -2 result for a free record are common to every
// export and are checked in the test itself.
struct ExportCase {
    const char* name;
    Export call;
    std::int32_t notStarted;         // no table and so no active call
    std::int32_t inSetUp;            // the call's id still 0
    std::int32_t activeWithoutTable; // an active call after the shut-down of the channels
};

// Shared output targets for the table's lambdas. Only the return codes are checked, never what is
// written here.
SpeechBlock g_block {};
std::uint32_t g_u32 = 0;
std::int32_t g_i32 = 0;

// Most exports answer -99 without a started library or without a channel table. GetWavOut,
// GetStreamOut and StreamOutReceiveSpeech answer 0 on an active call even without the table, while
// the others answer -2 or -99 there.
const ExportCase kExports[] = {
    { "SetWavOut", [](std::int32_t h) { return AudioSetWavOut(h, 0, 0); }, -99, -2, -99 },
    { "GetWavOut", [](std::int32_t h) { return AudioGetWavOut(h, &g_u32, &g_u32); }, -2, -2, 0 },
    { "SetWavIn", [](std::int32_t h) { return AudioSetWavIn(h, 0); }, -2, -2, -99 },
    { "GetWavIn", [](std::int32_t h) { return AudioGetWavIn(h, &g_u32); }, -2, -2, -99 },
    { "SetStreamIn", [](std::int32_t h) { return AudioSetStreamIn(h, 1); }, -2, -2, -99 },
    { "GetStreamIn", [](std::int32_t h) { return AudioGetStreamIn(h, &g_i32); }, -2, -2, -99 },
    { "StreamInSendSpeech", [](std::int32_t h) { return AudioStreamInSendSpeech(h, g_block); }, -99, -2, -99 },
    { "StreamInGetBufferLevel", [](std::int32_t h) { return AudioStreamInGetBufferLevel(h, &g_u32); }, -99, -2, -99 },
    { "SetStreamOut", [](std::int32_t h) { return AudioSetStreamOut(h, 1); }, -99, -2, -99 },
    { "GetStreamOut", [](std::int32_t h) { return AudioGetStreamOut(h, &g_i32); }, -2, -2, 0 },
    { "StreamOutReceiveSpeech", [](std::int32_t h) { return AudioStreamOutReceiveSpeech(h, &g_block); }, -2, -2, 0 },
};

// A record in set-up has call id 0. The first loop checks handle 0 and handle 256, both refused
// with -1, then the set-up record and then free record 2. None of these may bind a channel.
TEST_F(AudioExportsTest, ResultsForBadHandlesCallsInSetUpAndANotStartedLibrary)
{
    CCallRecord& setUp = Record(1);
    ASSERT_TRUE(setUp.Begin(Tsi(2002), CallType::IndividualDuplex, 0, 0, 0));
    for (const ExportCase& e : kExports) {
        EXPECT_EQ(e.call(0), -1) << e.name;
        EXPECT_EQ(e.call(256), -1) << e.name;
        EXPECT_EQ(e.call(1), e.inSetUp) << e.name;
        EXPECT_EQ(e.call(2), -2) << e.name << ": a free record";
    }
    EXPECT_TRUE(env.assignments.empty());
    // Freeing only the channels takes the table away while the call table stays started. This
    // gives the activeWithoutTable column.
    g_library.audio.FreeChannels();
    Call(3, 300);
    for (const ExportCase& e : kExports)
        EXPECT_EQ(e.call(3), e.activeWithoutTable) << e.name << " on an active call";
    // Resetting the calls gives the notStarted column. Handle 3 is now a free record, yet several
    // exports answer -99 rather than the -2 a free record gets above.
    g_library.calls.Reset();
    for (const ExportCase& e : kExports)
        EXPECT_EQ(e.call(3), e.notStarted) << e.name << " before start-up";
}

// The flags word is checked before any device opens. Bits 18 and 30 are refused with -1 and bit 31
// is accepted. 0x3FFFF sets bits 0 to 17, and the device opens with 18 channels, one per set bit.
TEST_F(AudioExportsTest, ArgumentsAreCheckedFirst)
{
    const std::int32_t h = Call(1, 100);
    EXPECT_EQ(AudioSetWavOut(h, 0, 0x00040000), -1) << "bit 18";
    EXPECT_EQ(AudioSetWavOut(h, 0, 0x40000000), -1) << "bit 30";
    EXPECT_EQ(AudioSetWavOut(h, 0, 0x80000000), 0) << "bit 31";
    EXPECT_EQ(AudioSetWavOut(h, 0, 0x3FFFF), 0);
    EXPECT_EQ(devices.out[0]->channels, 18u);
    // Only 1 and -1 are accepted as stream states; 0, 2 and -2 are all refused with -1.
    for (const std::int32_t state : { 0, 2, -2 }) {
        EXPECT_EQ(AudioSetStreamIn(h, state), -1);
        EXPECT_EQ(AudioSetStreamOut(h, state), -1);
    }
    // A null output pointer is refused with -1 even on a connected call with no channel, so the
    // argument check comes before the channel lookup.
    EXPECT_EQ(AudioGetWavOut(h, nullptr, &g_u32), -1);
    EXPECT_EQ(AudioGetWavOut(h, &g_u32, nullptr), -1);
    EXPECT_EQ(AudioGetWavIn(h, nullptr), -1);
    EXPECT_EQ(AudioGetStreamIn(h, nullptr), -1);
    EXPECT_EQ(AudioGetStreamOut(h, nullptr), -1);
    EXPECT_EQ(AudioStreamInGetBufferLevel(h, nullptr), -1);
    EXPECT_EQ(AudioStreamOutReceiveSpeech(h, nullptr), -1);
}

TEST_F(AudioExportsTest, GettersReadTheChannelAndTheirEmptyValuesWithout)
{
    const std::int32_t h = Call(1, 100);
    std::uint32_t device = 5, flags = 77;
    std::int32_t state = 5;
    // With no channel the wave-out reads back as kNone, and flags keeps its old 77 because only
    // the device is written.
    EXPECT_EQ(AudioGetWavOut(h, &device, &flags), 0);
    EXPECT_EQ(device, kNone);
    EXPECT_EQ(flags, 77u) << "not written without a channel";
    ASSERT_EQ(AudioSetWavOut(h, 1, 0), 0);
    ASSERT_EQ(AudioSetWavIn(h, 0), 0);
    ASSERT_EQ(AudioSetStreamOut(h, 1), 0);
    EXPECT_EQ(AudioGetWavOut(h, &device, &flags), 0);
    EXPECT_EQ(device, 1u);
    // Flags 0 given to SetWavOut read back as 0x3, the front-left and front-right pair.
    EXPECT_EQ(flags, 0x3u) << "flags 0 are front left and right";
    EXPECT_EQ(AudioGetWavIn(h, &device), 0);
    EXPECT_EQ(device, 0u);
    EXPECT_EQ(AudioGetStreamOut(h, &state), 0);
    EXPECT_EQ(state, 1);
    // The stream-in was never set, so it reads as -1, the off state.
    EXPECT_EQ(AudioGetStreamIn(h, &state), 0);
    EXPECT_EQ(state, -1);
    EXPECT_EQ(AudioStreamOutReceiveSpeech(h, &g_block), 0) << "nothing received";
}

TEST_F(AudioExportsTest, WaveInAndStreamInExcludeEachOther)
{
    const std::int32_t h = Call(1, 100);
    // Binding the first channel sends the assignment {0x1064, 100, 0}: voice reference 0x1000 +
    // 100, call 100, channel 0.
    ASSERT_EQ(AudioSetWavIn(h, 1), 0);
    EXPECT_EQ(Assignments(), (decltype(Assignments()) { { 0x1064, 100, 0 } }));
    ASSERT_EQ(AudioSetStreamIn(h, 1), 0);
    std::uint32_t device = 0;
    EXPECT_EQ(AudioGetWavIn(h, &device), 0);
    EXPECT_EQ(device, kNone);
    EXPECT_FALSE(devices.in[1]->open);
    EXPECT_EQ(ChannelOf(h).StreamIn(), kStreamOn);
    // The wave-in was the channel's only source: its close freed the
    // channel, and the stream-in bound the first free one again.
    EXPECT_EQ(Assignments(), (decltype(Assignments()) { { 0, 100, 0 }, { 0x1064, 100, 0 } }));
    // The exclusion works both ways: a new wave-in turns the stream-in off and opens device 0.
    ASSERT_EQ(AudioSetWavIn(h, 0), 0);
    EXPECT_EQ(ChannelOf(h).StreamIn(), kStreamOff);
    EXPECT_TRUE(devices.in[0]->open);
}

TEST_F(AudioExportsTest, SettingAgainReopensAWaveOutButNotAWaveIn)
{
    const std::int32_t h = Call(1, 100);
    // Setting the same wave-in device twice opens it only once.
    ASSERT_EQ(AudioSetWavIn(h, 1), 0);
    ASSERT_EQ(AudioSetWavIn(h, 1), 0);
    EXPECT_EQ(devices.in[1]->opens, 1u);
    ASSERT_EQ(AudioSetStreamOut(h, 1), 0);
    // The stream-out is opened before the wave-out so the channel carries more than the wave-out
    // alone. Then the wave-out is set twice with the same device and it opens twice.
    ASSERT_EQ(AudioSetWavOut(h, 0, 0x3), 0);
    ASSERT_EQ(AudioSetWavOut(h, 0, 0x3), 0);
    EXPECT_EQ(devices.out[0]->opens, 2u);
    EXPECT_EQ(Assignments().size(), 1u) << "the channel carried more, so it stayed bound";
}

TEST_F(AudioExportsTest, ClosingTheOnlySinkFreesTheChannel)
{
    const std::int32_t h = Call(1, 100);
    ASSERT_EQ(AudioSetWavOut(h, 0, 0), 0);
    const std::uint16_t index = Record(h).AudioChannel();
    // The first free channel is index 0.
    ASSERT_EQ(index, 0);
    EXPECT_EQ(AudioSetWavOut(h, kNone, 0), 0);
    EXPECT_EQ(Record(h).AudioChannel(), kNoAudioChannel);
    EXPECT_EQ(Channel(index).Owner(), 0u);
    EXPECT_FALSE(devices.out[0]->open);
    // The wave-out was the channel's only sink, so closing it with kNone sends the freeing
    // assignment {0, 100, 0} after the binding one.
    EXPECT_EQ(Assignments(), (decltype(Assignments()) { { 0x1064, 100, 0 }, { 0, 100, 0 } }));
    // With no channel, turning the stream-out off answers 0 and sends no assignment.
    EXPECT_EQ(AudioSetStreamOut(h, -1), 0) << "nothing to close";
    EXPECT_TRUE(Assignments().empty());
}

TEST_F(AudioExportsTest, ADeviceThatCannotOpenLeavesNoChannel)
{
    const std::int32_t h = Call(1, 100);
    // Device index 2 answers -4, and the comment names it past the list. Index 1 is used as a
    // valid device elsewhere in this file.
    EXPECT_EQ(AudioSetWavOut(h, 2, 0), -4) << "past the list";
    devices.in[0]->failOpen = true;
    EXPECT_EQ(AudioSetWavIn(h, 0), -4);
    EXPECT_EQ(Record(h).AudioChannel(), kNoAudioChannel);
    EXPECT_EQ(Channel(0).Owner(), 0u);
    // Each failed open first bound channel 0 and then freed it again, giving two assignments per
    // attempt and four in all.
    EXPECT_EQ(Assignments().size(), 4u) << "bound and freed twice";
    ASSERT_EQ(AudioSetStreamOut(h, 1), 0);
    // Once the stream-out holds the channel, a failing wave-in still answers -4 but leaves the
    // channel bound with its stream-out on.
    EXPECT_EQ(AudioSetWavIn(h, 0), -4);
    EXPECT_EQ(ChannelOf(h).StreamOut(), kStreamOn) << "the channel carries the stream-out on";
}

TEST_F(AudioExportsTest, NoFreeChannelPastTheUsableCount)
{
    // With 4 granted channels, 4 calls are usable. With 40 granted, the usable count is capped at
    // 32. Handles 1 to usable take channels 0 to usable - 1 in order, and the next call is refused
    // with -3.
    for (const std::uint8_t granted : { 4, 40 }) {
        g_library.calls.Reset();
        g_library.audio.AllocateChannels();
        g_library.state.SetGrantedAudioChannels(granted);
        const std::int32_t usable = granted < 32 ? granted : 32;
        for (std::int32_t h = 1; h <= usable; ++h) {
            Call(h, static_cast<std::uint16_t>(100 + h));
            ASSERT_EQ(AudioSetStreamOut(h, 1), 0) << h;
            EXPECT_EQ(Record(h).AudioChannel(), h - 1);
        }
        const std::int32_t next = Call(usable + 1, 200);
        EXPECT_EQ(AudioSetStreamIn(next, 1), -3) << "granted " << int(granted);
        EXPECT_EQ(Record(next).AudioChannel(), kNoAudioChannel);
        // Freed by the first call, the channel goes to the next.
        ASSERT_EQ(AudioSetStreamOut(1, -1), 0);
        EXPECT_EQ(AudioSetStreamIn(next, 1), 0);
        EXPECT_EQ(Record(next).AudioChannel(), 0);
    }
}

// Only the API record holds the channel: another call's record of the same
// index in the second table would free it at the gateway when that call ends.
TEST_F(AudioExportsTest, TheChannelIsBoundToTheApiRecordOnly)
{
    const std::int32_t h = Call(1, 100);
    // second[0] shares index 0 with the API record that gets the channel, yet it must keep
    // kNoAudioChannel.
    ASSERT_TRUE(g_library.calls.second[0].BeginSecondary(500));
    ASSERT_EQ(AudioSetStreamOut(h, 1), 0);
    EXPECT_EQ(Record(h).AudioChannel(), 0);
    EXPECT_EQ(g_library.calls.second[0].AudioChannel(), kNoAudioChannel);
}

// Expected coder states after the step. mutedCopied says whether the record's receive mute, 1
// here, is copied onto the channel again by that state change.
struct SwitchCase {
    const char* name;
    CallType type;
    std::function<void(CCallRecord&)> step;
    bool sending, receiving, mutedCopied;
};

TEST_F(AudioExportsTest, TheCallsStateSwitchesTheCoders)
{
    const SwitchCase cases[] = {
        { "duplex granted", CallType::IndividualDuplex, [](CCallRecord& r) { r.SetTransmission(true); }, true, true,
            true },
        { "duplex not granted", CallType::IndividualDuplex, [](CCallRecord& r) { r.SetTransmission(false); }, true,
            true, true },
        { "another talks", CallType::Group, [](CCallRecord& r) { r.SetOtherTalking(); }, false, true, true },
        { "own transmission", CallType::Group, [](CCallRecord& r) { r.SetTransmission(true); }, true, false, false },
        { "nobody talks", CallType::Group, [](CCallRecord& r) { r.SetNobodyTalking(); }, false, false, false },
        { "ended", CallType::IndividualDuplex, [](CCallRecord& r) { r.ReleaseWithCause(1); }, false, false, false },
    };
    for (const SwitchCase& c : cases) {
        g_library.calls.Reset();
        g_library.audio.AllocateChannels();
        // Group calls start without the grant, and every call starts with receive mute 1.
        const std::int32_t h = Call(1, 100, c.type, c.type != CallType::Group, 1);
        ASSERT_EQ(AudioSetStreamOut(h, 1), 0) << c.name;
        CAudioChannel& channel = ChannelOf(h);
        ASSERT_TRUE(channel.Muted()) << "copied when the stream-out opened";
        // The mute is cleared and each coder is set opposite to its expected value. The step's
        // state change therefore has to set all three for the expectations to hold.
        channel.SetMuted(false);
        channel.EnableEncoder(!c.sending);
        channel.EnableDecoder(!c.receiving);
        c.step(Record(h));
        EXPECT_EQ(channel.Sending(), c.sending) << c.name;
        EXPECT_EQ(channel.Receiving(), c.receiving) << c.name;
        EXPECT_EQ(channel.Muted(), c.mutedCopied) << c.name;
    }
}

TEST_F(AudioExportsTest, ReceiveMutingReachesTheChannelAtOnce)
{
    const std::int32_t h = Call(1, 100);
    ASSERT_EQ(AudioSetWavOut(h, 0, 0), 0);
    EXPECT_FALSE(ChannelOf(h).Muted());
    // Changing the record's receive mute reaches the channel with no export in between.
    Record(h).SetReceiveMuted(1);
    EXPECT_TRUE(ChannelOf(h).Muted());
    Record(h).SetReceiveMuted(0);
    EXPECT_FALSE(ChannelOf(h).Muted());
}

TEST_F(AudioExportsTest, AnOpenSwitchesByTheStateUntilTheNextChange)
{
    const std::int32_t own = Call(1, 100, CallType::Group, true);
    // A granted group call starts in OwnTransmission.
    ASSERT_EQ(Record(own).State(), CallState::OwnTransmission);
    ASSERT_EQ(AudioSetWavOut(own, 0, 0), 0);
    EXPECT_TRUE(ChannelOf(own).Receiving()) << "a wave-out always starts receiving";
    // The state is applied only at the next change, so granting again stops the receiving the open
    // started.
    Record(own).SetTransmission(true);
    EXPECT_FALSE(ChannelOf(own).Receiving());

    // A duplex call without the grant is in state 4, so its wave-in open does not start sending.
    // Granting the transmission switches sending on.
    const std::int32_t duplex = Call(2, 101, CallType::IndividualDuplex, false);
    ASSERT_EQ(AudioSetWavIn(duplex, 1), 0);
    EXPECT_FALSE(ChannelOf(duplex).Sending()) << "state 4";
    Record(duplex).SetTransmission(true);
    EXPECT_TRUE(ChannelOf(duplex).Sending());
}

TEST_F(AudioExportsTest, StreamInBlocksQueueOnTheChannel)
{
    const std::int32_t h = Call(1, 100);
    // Without a channel, sending answers -2. Reading the level also answers -2, but it still
    // writes 0 to level, overwriting the 9.
    EXPECT_EQ(AudioStreamInSendSpeech(h, g_block), -2) << "no channel";
    std::uint32_t level = 9;
    EXPECT_EQ(AudioStreamInGetBufferLevel(h, &level), -2);
    EXPECT_EQ(level, 0u);
    ASSERT_EQ(AudioSetStreamIn(h, 1), 0);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(AudioStreamInSendSpeech(h, g_block), 0);
    EXPECT_EQ(AudioStreamInGetBufferLevel(h, &level), 0);
    EXPECT_EQ(level, 3u);
    // Setting the stream-in on again answers 0 and keeps the three queued blocks.
    EXPECT_EQ(AudioSetStreamIn(h, 1), 0) << "already on: nothing changes";
    EXPECT_EQ(AudioStreamInGetBufferLevel(h, &level), 0);
    EXPECT_EQ(level, 3u);
}

// A call released while its device opens (on another thread) must not keep
// the channel: the release waits for the export and then frees it.
// The device opens with no lock held, so the call can be released meanwhile:
// the device that opened for it is closed at once and the channel stays free.
TEST_F(AudioExportsTest, ACallReleasedWhileItsDeviceOpensLeavesNoChannel)
{
    const std::int32_t h = Call(1, 100);
    // The hook runs inside the device open. The delete runs on its own thread and is joined, so it
    // has finished before the open returns to the export.
    devices.in[0]->onOpen = [&] { std::thread([h] { EXPECT_EQ(CallDeleteItem(h), 0); }).join(); };
    EXPECT_EQ(AudioSetWavIn(h, 0), -2) << "the call is gone";
    EXPECT_TRUE(Record(h).IsFree());
    EXPECT_EQ(Record(h).AudioChannel(), kNoAudioChannel);
    EXPECT_EQ(Channel(0).Owner(), 0u);
    EXPECT_EQ(Channel(0).WaveInDevice(), kNone);
    EXPECT_FALSE(devices.in[0]->open);
    // The channel was bound for the open and freed by the deletion: {0x1064, 100, 0} then {0, 100,
    // 0}.
    EXPECT_EQ(Assignments(), (decltype(Assignments()) { { 0x1064, 100, 0 }, { 0, 100, 0 } }));
}

// Ended by the network while the device opens: the export answers -2 and
// opens nothing for the dead call; its channel goes with its deletion.
TEST_F(AudioExportsTest, ACallEndedWhileItsDeviceOpensKeepsNoDevice)
{
    const std::int32_t h = Call(1, 100);
    // The release runs on another thread under the record's lock while device 1 opens. It ends the
    // call with cause 1 but does not delete it.
    devices.out[1]->onOpen = [&] {
        std::thread([&] {
            CLockGuard lock(Record(h));
            Record(h).ReleaseWithCause(1);
        }).join();
    };
    EXPECT_EQ(AudioSetWavOut(h, 1, 0x3), -2);
    EXPECT_FALSE(devices.out[1]->open);
    // The wave-out settings on channel 0 report kNone, so the device that opened was not kept.
    EXPECT_EQ(Channel(0).GetWaveOutSettings(nullptr), kNone);
    // The channel stays owned until CallDeleteItem. Only after it does channel 0 report owner 0.
    EXPECT_EQ(CallDeleteItem(h), 0);
    EXPECT_EQ(Channel(0).Owner(), 0u);
}

} // namespace
