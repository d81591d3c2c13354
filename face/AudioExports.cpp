// The Audio* exports: an application's speech sources and sinks for one of
// its calls. The first one opened binds the call to a free channel and tells
// the gateway; closing the last one frees it and tells the gateway again.
//
// Each export holds the call record's lock for its checks and the channel's
// claim, so that the call cannot be released in between: a channel claimed
// for a call that is gone would never be freed. A device opens with that
// lock given up (the link's handlers take every record's lock in turn) and
// goes only into the claim it was opened for; what the export closes is
// closed once it holds no lock. Lock order: record, channel table, channel.
#include <cstring>
#include <mutex>

#include "audio/AudioSubsystem.h"
#include "calls/CallTables.h"
#include "core/Scheduler.h"
#include "korvalden/KorvaldenApi.h"
#include "root/Library.h"

namespace {

constexpr std::uint32_t kSpeakerFlagsRefused = 0x7FFC0000; // bits 18 to 30
constexpr std::uint32_t kDefaultSpeakers = 0x3;            // front left and front right

CCallRecord* RecordOf(std::int32_t handle)
{
    return g_library.calls.RecordOf(handle);
}

bool IsActive(const CCallRecord& r)
{
    return r.State() != CallState::Free && IsLiveCallId(r.CallId());
}

CAudioChannelTable* Table()
{
    return g_library.audio.Channels();
}

CAudioChannel* ChannelOf(const CCallRecord& r)
{
    CAudioChannelTable* table = Table();
    if (table == nullptr || r.AudioChannel() >= g_library.audio.UsableChannels())
        return nullptr;
    return &(*table)[r.AudioChannel()];
}

using RecordLock = std::unique_lock<CCriticalSection>;

void Unbind(CCallRecord& r, CAudioChannel& channel, CAudioDevicesToClose& closing)
{
    const std::uint16_t index = r.AudioChannel();
    channel.CloseAll(&closing);
    g_library.calls.SendChannelAssignment(0, r.CallId(), index);
    r.SetAudioChannel(kNoAudioChannel);
}

// Only the API record holds the channel: a copy in another call's record
// would let that call's end free this channel at the gateway.
CAudioChannel* Bind(CCallRecord& r, std::int32_t handle)
{
    CAudioChannelTable* table = Table();
    const auto index = table->ClaimFree(static_cast<std::uint32_t>(handle), g_library.audio.UsableChannels());
    if (!index)
        return nullptr;
    r.SetAudioChannel(*index);
    g_library.calls.SendChannelAssignment(r.VoiceReference(), r.CallId(), *index);
    return &(*table)[*index];
}

struct Request {
    AudioPath path;
    std::uint32_t device = kNoAudioDevice; // wave-in and wave-out
    std::uint32_t mask = 0;                // wave-out
    std::int32_t state = kStreamOff;       // streams
    bool Closes() const
    {
        return path == AudioPath::WaveIn || path == AudioPath::WaveOut ? device == kNoAudioDevice : state != kStreamOn;
    }
};

bool OpensDevice(AudioPath path)
{
    return path == AudioPath::WaveIn || path == AudioPath::WaveOut;
}

AudioPathResult SwitchStreamOn(CAudioChannel& channel, AudioPath path)
{
    return path == AudioPath::StreamOut ? channel.SetStreamOut(kStreamOn) : channel.SetStreamIn(kStreamOn);
}

// Opens the device with the record's lock given up, after closing what the
// export took out (a device may not open twice). Superseded when the call
// lost the channel meanwhile (released, or bound anew by another thread).
AudioPathResult OpenDevice(RecordLock& lock, CAudioChannel& channel, const Request& q, CAudioDevicesToClose& closing)
{
    const std::uint32_t claim = channel.ClaimNumber();
    lock.unlock();
    closing.CloseNow();
    AudioPathResult result = q.path == AudioPath::WaveOut ? channel.OpenWaveOut(q.device, q.mask, claim)
                                                          : channel.OpenWaveIn(q.device, claim);
    lock.lock();
    if (channel.ClaimNumber() != claim)
        result = AudioPathResult::Superseded;
    return result;
}

// The set-up of one source or sink, with the record's lock held and the
// call's checks passed.
std::int32_t SetUp(
    RecordLock& lock, CCallRecord& r, std::int32_t handle, const Request& q, CAudioDevicesToClose& closing)
{
    CAudioChannel* channel = ChannelOf(r);
    if (channel != nullptr) {
        if (q.path == AudioPath::WaveIn && channel->WaveInDevice() == q.device)
            return 0;
        if (q.path == AudioPath::StreamIn && channel->StreamIn() == q.state)
            return 0;
        if (channel->CarriesOnly(q.path)) {
            Unbind(r, *channel, closing);
            channel = nullptr;
        } else {
            channel->Close(q.path, &closing);
        }
    }
    if (q.Closes())
        return 0;
    if (channel == nullptr && (channel = Bind(r, handle)) == nullptr)
        return -3;
    if (OpensDevice(q.path)) {
        const AudioPathResult opened = OpenDevice(lock, *channel, q, closing);
        if (opened == AudioPathResult::Superseded)
            return -2;
        // Ended while the device opened: nothing more opens for it.
        if (!IsActive(r)) {
            channel->Close(q.path, &closing);
            return -2;
        }
        if (opened != AudioPathResult::Ok) {
            if (channel->CarriesOnly(q.path))
                Unbind(r, *channel, closing);
            else
                channel->Close(q.path, &closing);
            return -4;
        }
        // A stream-in switched on by another thread meanwhile gives way:
        // the two never send together.
        if (q.path == AudioPath::WaveIn)
            static_cast<void>(channel->SetStreamIn(kStreamOff));
    } else if (SwitchStreamOn(*channel, q.path) != AudioPathResult::Ok) {
        if (channel->CarriesOnly(q.path))
            Unbind(r, *channel, closing);
        else
            channel->Close(q.path, &closing);
        return -4;
    }
    switch (q.path) {
    case AudioPath::WaveOut:
    case AudioPath::StreamOut:
        channel->EnableDecoder(true);
        channel->SetMuted(r.ReceiveMuted() != 0);
        break;
    case AudioPath::WaveIn:
    case AudioPath::StreamIn:
        channel->EnableEncoder(r.State() == CallState::DuplexGranted || r.State() == CallState::OwnTransmission);
        break;
    }
    if (q.path == AudioPath::StreamIn)
        g_library.audio.Task().SetStreamInPacing(GetMsTick());
    return 0;
}

} // namespace

extern "C" KORVALDEN_API std::int32_t AudioSetWavOut(std::int32_t handle, std::uint32_t device, std::uint32_t flags)
{
    CCallRecord* r = RecordOf(handle);
    if (r == nullptr || (flags & kSpeakerFlagsRefused) != 0)
        return -1;
    if (Table() == nullptr)
        return -99;
    CAudioDevicesToClose closing;
    RecordLock lock(*r);
    if (!IsActive(*r))
        return -2;
    return SetUp(lock, *r, handle, { AudioPath::WaveOut, device, flags == 0 ? kDefaultSpeakers : flags }, closing);
}

extern "C" KORVALDEN_API std::int32_t AudioGetWavOut(std::int32_t handle, std::uint32_t* device, std::uint32_t* flags)
{
    CCallRecord* r = RecordOf(handle);
    if (r == nullptr || device == nullptr || flags == nullptr)
        return -1;
    *device = kNoAudioDevice;
    CLockGuard lock(*r);
    if (!IsActive(*r))
        return -2;
    if (CAudioChannel* channel = ChannelOf(*r))
        *device = channel->GetWaveOutSettings(flags);
    return 0;
}

extern "C" KORVALDEN_API std::int32_t AudioSetWavIn(std::int32_t handle, std::uint32_t device)
{
    CCallRecord* r = RecordOf(handle);
    if (r == nullptr)
        return -1;
    CAudioDevicesToClose closing;
    RecordLock lock(*r);
    if (!IsActive(*r))
        return -2;
    if (device != kNoAudioDevice)
        AudioSetStreamIn(handle, kStreamOff);
    if (Table() == nullptr)
        return -99;
    return SetUp(lock, *r, handle, { AudioPath::WaveIn, device }, closing);
}

extern "C" KORVALDEN_API std::int32_t AudioGetWavIn(std::int32_t handle, std::uint32_t* device)
{
    CCallRecord* r = RecordOf(handle);
    if (r == nullptr || device == nullptr)
        return -1;
    *device = kNoAudioDevice;
    CLockGuard lock(*r);
    if (!IsActive(*r))
        return -2;
    if (Table() == nullptr)
        return -99;
    if (CAudioChannel* channel = ChannelOf(*r))
        *device = channel->WaveInDevice();
    return 0;
}

extern "C" KORVALDEN_API std::int32_t AudioSetStreamIn(std::int32_t handle, std::int32_t state)
{
    CCallRecord* r = RecordOf(handle);
    if (r == nullptr || (state != kStreamOn && state != kStreamOff))
        return -1;
    CAudioDevicesToClose closing;
    RecordLock lock(*r);
    if (!IsActive(*r))
        return -2;
    if (state == kStreamOn)
        AudioSetWavIn(handle, kNoAudioDevice);
    if (Table() == nullptr)
        return -99;
    Request q { AudioPath::StreamIn };
    q.state = state;
    return SetUp(lock, *r, handle, q, closing);
}

extern "C" KORVALDEN_API std::int32_t AudioGetStreamIn(std::int32_t handle, std::int32_t* state)
{
    CCallRecord* r = RecordOf(handle);
    if (r == nullptr || state == nullptr)
        return -1;
    *state = kStreamOff;
    CLockGuard lock(*r);
    if (!IsActive(*r))
        return -2;
    if (Table() == nullptr)
        return -99;
    if (CAudioChannel* channel = ChannelOf(*r))
        *state = channel->StreamIn();
    return 0;
}

extern "C" KORVALDEN_API std::int32_t AudioStreamInSendSpeech(std::int32_t handle, SpeechBlock block)
{
    CCallRecord* r = RecordOf(handle);
    if (r == nullptr)
        return -1;
    if (Table() == nullptr)
        return -99;
    CLockGuard lock(*r);
    CAudioChannel* channel = IsActive(*r) ? ChannelOf(*r) : nullptr;
    if (channel == nullptr)
        return -2;
    return channel->QueueStreamBlock(block) ? 0 : -9;
}

extern "C" KORVALDEN_API std::int32_t AudioStreamInGetBufferLevel(std::int32_t handle, std::uint32_t* level)
{
    CCallRecord* r = RecordOf(handle);
    if (r == nullptr || level == nullptr)
        return -1;
    *level = 0;
    if (Table() == nullptr)
        return -99;
    CLockGuard lock(*r);
    CAudioChannel* channel = IsActive(*r) ? ChannelOf(*r) : nullptr;
    if (channel == nullptr)
        return -2;
    *level = channel->QueueLength();
    return 0;
}

extern "C" KORVALDEN_API std::int32_t AudioSetStreamOut(std::int32_t handle, std::int32_t state)
{
    CCallRecord* r = RecordOf(handle);
    if (r == nullptr || (state != kStreamOn && state != kStreamOff))
        return -1;
    if (Table() == nullptr)
        return -99;
    CAudioDevicesToClose closing;
    RecordLock lock(*r);
    if (!IsActive(*r))
        return -2;
    Request q { AudioPath::StreamOut };
    q.state = state;
    return SetUp(lock, *r, handle, q, closing);
}

extern "C" KORVALDEN_API std::int32_t AudioGetStreamOut(std::int32_t handle, std::int32_t* state)
{
    CCallRecord* r = RecordOf(handle);
    if (r == nullptr || state == nullptr)
        return -1;
    *state = kStreamOff;
    CLockGuard lock(*r);
    if (!IsActive(*r))
        return -2;
    if (CAudioChannel* channel = ChannelOf(*r))
        *state = channel->StreamOut();
    return 0;
}

extern "C" KORVALDEN_API std::int32_t AudioStreamOutReceiveSpeech(std::int32_t handle, SpeechBlock* block)
{
    CCallRecord* r = RecordOf(handle);
    if (r == nullptr || block == nullptr)
        return -1;
    CLockGuard lock(*r);
    if (!IsActive(*r))
        return -2;
    CAudioChannel* channel = ChannelOf(*r);
    if (channel == nullptr)
        return 0;
    return channel->ReceiveStreamBlock(*block) ? 1 : 0;
}
