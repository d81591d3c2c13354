/*
 * Gives an application's calls their speech sources and sinks: wave-out, wave-in, stream-in and
 * stream-out. Every public operation passes through OnActiveCall, which looks up the record, runs
 * the checks in order and then runs the operation's work with the record's lock held. The setters
 * build a Request and hand it to SetUp. SetUp drops the path's old state, binds a channel through
 * Bind when none is held and opens the device through OpenDevice. Devices taken out on the way
 * collect in a CAudioDevicesToClose and close only once no lock is held.
 */
#include "root/CallAudioBinding.h"

#include <utility>

#include "audio/AudioSubsystem.h"
#include "calls/CallTables.h"

namespace {

// Any of these bits makes SetWaveOut return BadArgument; bits 0 to 17 and bit 31 pass through to
// the device.
constexpr std::uint32_t kSpeakerFlagsRefused = 0x7FFC0000; // bits 18 to 30
constexpr std::uint32_t kDefaultSpeakers = 0x3;            // front left and front right

// A record counts as a live call only when it is not Free and its call id passes IsLiveCallId.
bool IsActive(const CCallRecord& r)
{
    return r.State() != CallState::Free && IsLiveCallId(r.CallId());
}

bool OpensDevice(AudioPath path)
{
    return path == AudioPath::WaveIn || path == AudioPath::WaveOut;
}

AudioPathResult SwitchStreamOn(CAudioChannel& channel, AudioPath path)
{
    return path == AudioPath::StreamOut ? channel.SetStreamOut(kStreamOn) : channel.SetStreamIn(kStreamOn);
}

bool ValidStreamState(std::int32_t state)
{
    return state == kStreamOn || state == kStreamOff;
}

} // namespace

// One setter's wish for one path; only the fields its path uses are read.
struct CCallAudio::Request {
    AudioPath path;
    std::uint32_t device = kNoAudioDevice; // wave-in and wave-out
    std::uint32_t mask = 0;                // wave-out
    std::int32_t state = kStreamOff;       // streams
    // Wave paths close on kNoAudioDevice and stream paths on any state but kStreamOn. For example,
    // SetStreamOut(handle, kStreamOff) only closes.
    bool Closes() const { return OpensDevice(path) ? device == kNoAudioDevice : state != kStreamOn; }
};

// The checks every operation starts with, in the order the interface has
// them: the handle, then the library not started (First), the call being
// active, the library not started (AfterCall). The devices an operation
// takes out are closed once the record's lock is given up. Empty writes a
// getter's empty value once the handle names a record.
template <class Work, class Empty>
CallAudioResult CCallAudio::OnActiveCall(std::int32_t handle, ChannelsCheck check, Empty&& empty, Work&& work)
{
    CCallRecord* r = m_calls.RecordOf(handle);
    if (r == nullptr)
        return CallAudioResult::BadArgument;
    // Runs before the NotStarted check, so a getter's output holds its empty value even when the
    // library is not started.
    empty();
    if (check == ChannelsCheck::First && m_audio.Channels() == nullptr)
        return CallAudioResult::NotStarted;
    // Declared before the lock so that it is destroyed after it: the collected devices close with
    // the record unlocked.
    CAudioDevicesToClose closing;
    RecordLock lock(*r);
    if (!IsActive(*r))
        return CallAudioResult::NoActiveCall;
    if (check == ChannelsCheck::AfterCall && m_audio.Channels() == nullptr)
        return CallAudioResult::NotStarted;
    return work(lock, *r, closing);
}

template <class Work> CallAudioResult CCallAudio::OnActiveCall(std::int32_t handle, ChannelsCheck check, Work&& work)
{
    return OnActiveCall(
        handle, check, [] {}, std::forward<Work>(work));
}

CAudioChannel* CCallAudio::ChannelOf(const CCallRecord& r)
{
    CAudioChannelTable* table = m_audio.Channels();
    // Gives nullptr when there is no table or when the record's index is not below the usable
    // channel count.
    if (table == nullptr || r.AudioChannel() >= m_audio.UsableChannels())
        return nullptr;
    return &(*table)[r.AudioChannel()];
}

void CCallAudio::Unbind(CCallRecord& r, CAudioChannel& channel, CAudioDevicesToClose& closing)
{
    const std::uint16_t index = r.AudioChannel();
    channel.CloseAll(&closing);
    // A voice reference of 0 tells the gateway the channel is free; the send's result is ignored.
    static_cast<void>(m_calls.SendChannelAssignment(0, r.CallId(), index));
    r.SetAudioChannel(kNoAudioChannel);
}

// Only the API record holds the channel: a copy in another call's record
// would let that call's end free this channel at the gateway.
CAudioChannel* CCallAudio::Bind(CCallRecord& r, std::int32_t handle)
{
    CAudioChannelTable* table = m_audio.Channels();
    // The handle is the claim's owner, and only the first UsableChannels entries are searched; an
    // empty result means every one is taken.
    const auto index = table->ClaimFree(static_cast<std::uint32_t>(handle), m_audio.UsableChannels());
    if (!index)
        return nullptr;
    r.SetAudioChannel(*index);
    // The gateway learns the new index together with the record's voice reference.
    static_cast<void>(m_calls.SendChannelAssignment(r.VoiceReference(), r.CallId(), *index));
    return &(*table)[*index];
}

void CCallAudio::Drop(CCallRecord& r, CAudioChannel& channel, AudioPath path, CAudioDevicesToClose& closing)
{
    if (channel.CarriesOnly(path))
        Unbind(r, channel, closing);
    else
        channel.Close(path, &closing);
}

// Opens the device with the record's lock given up, after closing what the
// operation took out (a device may not open twice). Superseded when the call
// lost the channel meanwhile (released, or bound anew by another thread).
AudioPathResult CCallAudio::OpenDevice(
    RecordLock& lock, CAudioChannel& channel, const Request& q, CAudioDevicesToClose& closing)
{
    // The claim number is read while locked, so that a release or a new binding during the
    // unlocked open shows up as a change.
    const std::uint32_t claim = channel.ClaimNumber();
    lock.unlock();
    // Closes what this operation already took out before opening, so the same device is never open
    // twice.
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
CallAudioResult CCallAudio::SetUp(
    RecordLock& lock, CCallRecord& r, std::int32_t handle, const Request& q, CAudioDevicesToClose& closing)
{
    CAudioChannel* channel = ChannelOf(r);
    if (channel != nullptr) {
        // Asking for the wave-in device or stream-in state already in place changes nothing.
        // Wave-out and stream-out have no such shortcut and are always closed and reopened.
        if (q.path == AudioPath::WaveIn && channel->WaveInDevice() == q.device)
            return CallAudioResult::Done;
        if (q.path == AudioPath::StreamIn && channel->StreamIn() == q.state)
            return CallAudioResult::Done;
        // This has to be read before Drop, which may unbind the channel and clear the record's
        // index.
        const bool unbinds = channel->CarriesOnly(q.path);
        Drop(r, *channel, q.path, closing);
        // After an unbind the old channel is no longer the call's, so Bind below claims a channel
        // afresh.
        if (unbinds)
            channel = nullptr;
    }
    // A closing request ends here, once the path has been dropped.
    if (q.Closes())
        return CallAudioResult::Done;
    if (channel == nullptr && (channel = Bind(r, handle)) == nullptr)
        return CallAudioResult::NoChannel;
    if (OpensDevice(q.path)) {
        const AudioPathResult opened = OpenDevice(lock, *channel, q, closing);
        // The call lost the channel while unlocked, so the channel is no longer this call's to
        // touch.
        if (opened == AudioPathResult::Superseded)
            return CallAudioResult::NoActiveCall;
        // Ended while the device opened: nothing more opens for it.
        if (!IsActive(r)) {
            channel->Close(q.path, &closing);
            return CallAudioResult::NoActiveCall;
        }
        if (opened != AudioPathResult::Ok) {
            Drop(r, *channel, q.path, closing);
            return CallAudioResult::DeviceFailed;
        }
        // A stream-in switched on by another thread meanwhile gives way:
        // the two never send together.
        if (q.path == AudioPath::WaveIn)
            static_cast<void>(channel->SetStreamIn(kStreamOff));
    } else if (SwitchStreamOn(*channel, q.path) != AudioPathResult::Ok) {
        Drop(r, *channel, q.path, closing);
        return CallAudioResult::DeviceFailed;
    }
    switch (q.path) {
    case AudioPath::WaveOut:
    case AudioPath::StreamOut:
        channel->EnableDecoder(true);
        channel->SetMuted(r.ReceiveMuted() != 0);
        break;
    case AudioPath::WaveIn:
    case AudioPath::StreamIn:
        // Only a duplex-granted call or one with its own transmission sends speech, so only those
        // get the encoder.
        channel->EnableEncoder(r.State() == CallState::DuplexGranted || r.State() == CallState::OwnTransmission);
        break;
    }
    if (q.path == AudioPath::StreamIn)
        m_audio.Task().SetStreamInPacing(m_audio.MsTick());
    return CallAudioResult::Done;
}

CallAudioResult CCallAudio::SetWaveOut(std::int32_t handle, std::uint32_t device, std::uint32_t flags)
{
    if ((flags & kSpeakerFlagsRefused) != 0)
        return CallAudioResult::BadArgument;
    // Flags of 0 become kDefaultSpeakers (0x3); any other allowed value is passed as given.
    const Request q { AudioPath::WaveOut, device, flags == 0 ? kDefaultSpeakers : flags };
    return OnActiveCall(
        handle, ChannelsCheck::First, [&](RecordLock& lock, CCallRecord& r, CAudioDevicesToClose& closing) {
            return SetUp(lock, r, handle, q, closing);
        });
}

// A wave-in and a stream-in exclude each other: opening one closes the other.
CallAudioResult CCallAudio::SetWaveIn(std::int32_t handle, std::uint32_t device)
{
    return OnActiveCall(
        handle, ChannelsCheck::AfterCall, [&](RecordLock& lock, CCallRecord& r, CAudioDevicesToClose& closing) {
            // Only opening a device switches stream-in off. That nested call passes kStreamOff, so
            // it does not call back into SetWaveIn.
            if (device != kNoAudioDevice)
                static_cast<void>(SetStreamIn(handle, kStreamOff));
            return SetUp(lock, r, handle, { AudioPath::WaveIn, device }, closing);
        });
}

CallAudioResult CCallAudio::SetStreamIn(std::int32_t handle, std::int32_t state)
{
    if (!ValidStreamState(state))
        return CallAudioResult::BadArgument;
    return OnActiveCall(
        handle, ChannelsCheck::AfterCall, [&](RecordLock& lock, CCallRecord& r, CAudioDevicesToClose& closing) {
            // Only switching on closes the wave-in. The nested call passes kNoAudioDevice, so it
            // does not call back into SetStreamIn.
            if (state == kStreamOn)
                static_cast<void>(SetWaveIn(handle, kNoAudioDevice));
            Request q { AudioPath::StreamIn };
            q.state = state;
            return SetUp(lock, r, handle, q, closing);
        });
}

CallAudioResult CCallAudio::SetStreamOut(std::int32_t handle, std::int32_t state)
{
    if (!ValidStreamState(state))
        return CallAudioResult::BadArgument;
    return OnActiveCall(
        handle, ChannelsCheck::First, [&](RecordLock& lock, CCallRecord& r, CAudioDevicesToClose& closing) {
            Request q { AudioPath::StreamOut };
            q.state = state;
            return SetUp(lock, r, handle, q, closing);
        });
}

CallAudioResult CCallAudio::GetWaveOut(std::int32_t handle, std::uint32_t& device, std::uint32_t& flags)
{
    return OnActiveCall(
        handle, ChannelsCheck::None, [&] { device = kNoAudioDevice; },
        [&](RecordLock&, CCallRecord& r, CAudioDevicesToClose&) {
            // Without a channel the empty device set in the first lambda stands, and the result is
            // still Done.
            if (CAudioChannel* channel = ChannelOf(r))
                device = channel->GetWaveOutSettings(&flags);
            return CallAudioResult::Done;
        });
}

CallAudioResult CCallAudio::GetWaveIn(std::int32_t handle, std::uint32_t& device)
{
    return OnActiveCall(
        handle, ChannelsCheck::AfterCall, [&] { device = kNoAudioDevice; },
        [&](RecordLock&, CCallRecord& r, CAudioDevicesToClose&) {
            if (CAudioChannel* channel = ChannelOf(r))
                device = channel->WaveInDevice();
            return CallAudioResult::Done;
        });
}

CallAudioResult CCallAudio::GetStreamIn(std::int32_t handle, std::int32_t& state)
{
    return OnActiveCall(
        handle, ChannelsCheck::AfterCall, [&] { state = kStreamOff; },
        [&](RecordLock&, CCallRecord& r, CAudioDevicesToClose&) {
            if (CAudioChannel* channel = ChannelOf(r))
                state = channel->StreamIn();
            return CallAudioResult::Done;
        });
}

CallAudioResult CCallAudio::GetStreamOut(std::int32_t handle, std::int32_t& state)
{
    return OnActiveCall(
        handle, ChannelsCheck::None, [&] { state = kStreamOff; },
        [&](RecordLock&, CCallRecord& r, CAudioDevicesToClose&) {
            if (CAudioChannel* channel = ChannelOf(r))
                state = channel->StreamOut();
            return CallAudioResult::Done;
        });
}

CallAudioResult CCallAudio::SendSpeech(std::int32_t handle, const SpeechBlock& block)
{
    return OnActiveCall(handle, ChannelsCheck::First, [&](RecordLock&, CCallRecord& r, CAudioDevicesToClose&) {
        CAudioChannel* channel = ChannelOf(r);
        // A call with no bound channel cannot send speech, so this reports NoActiveCall rather
        // than Done.
        if (channel == nullptr)
            return CallAudioResult::NoActiveCall;
        // When QueueStreamBlock refuses the block, the block is not taken, and the caller sees
        // QueueFull.
        return channel->QueueStreamBlock(block) ? CallAudioResult::Done : CallAudioResult::QueueFull;
    });
}

CallAudioResult CCallAudio::GetBufferLevel(std::int32_t handle, std::uint32_t& level)
{
    return OnActiveCall(
        handle, ChannelsCheck::First, [&] { level = 0; },
        [&](RecordLock&, CCallRecord& r, CAudioDevicesToClose&) {
            CAudioChannel* channel = ChannelOf(r);
            if (channel == nullptr)
                return CallAudioResult::NoActiveCall;
            level = channel->QueueLength();
            return CallAudioResult::Done;
        });
}

CallAudioResult CCallAudio::ReceiveSpeech(std::int32_t handle, SpeechBlock& block)
{
    return OnActiveCall(handle, ChannelsCheck::None, [&](RecordLock&, CCallRecord& r, CAudioDevicesToClose&) {
        CAudioChannel* channel = ChannelOf(r);
        // Having no channel and having no waiting block both give Done; only a written block gives
        // Received.
        if (channel == nullptr || !channel->ReceiveStreamBlock(block))
            return CallAudioResult::Done;
        return CallAudioResult::Received;
    });
}
