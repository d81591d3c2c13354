// CCallAudio: an application's speech sources and sinks for one of its calls.
// The first one opened binds the call to a free channel and tells the
// gateway; closing the last one frees it and tells the gateway again.
//
// Each operation holds the call record's lock for its checks and the
// channel's claim, so that the call cannot be released in between: a channel
// claimed for a call that is gone would never be freed. A device opens with
// that lock given up (the link's handlers take every record's lock in turn)
// and goes only into the claim it was opened for; what an operation closes is
// closed once it holds no lock. Lock order: record, channel table, channel.
#pragma once

#include <cstdint>
#include <mutex>

#include "audio/AudioChannel.h"
#include "korvalden/KorvaldenApi.h"

class CAudioSubsystem;
class CCallRecord;
class CCallTables;

enum class [[nodiscard]] CallAudioResult {
    Done,
    BadArgument,  // a handle outside 1 to 255, or a value out of range
    NoActiveCall, // a free record or an ended call; for speech, no channel
    NoChannel,    // every usable channel is taken
    DeviceFailed, // the device or the stream could not be switched on
    NotStarted,   // no channels: the library is not started
    QueueFull,    // the stream's queue takes no more blocks
    Received,     // a speech block was written
};

class CCallAudio {
public:
    CCallAudio(CCallTables& calls, CAudioSubsystem& audio)
        : m_calls(calls)
        , m_audio(audio)
    {
    }
    CCallAudio(const CCallAudio&) = delete;
    CCallAudio& operator=(const CCallAudio&) = delete;

    // Flags 0 are the front speakers; bits 18 to 30 are refused.
    CallAudioResult SetWaveOut(std::int32_t handle, std::uint32_t device, std::uint32_t flags);
    CallAudioResult SetWaveIn(std::int32_t handle, std::uint32_t device);
    CallAudioResult SetStreamIn(std::int32_t handle, std::int32_t state);
    CallAudioResult SetStreamOut(std::int32_t handle, std::int32_t state);

    // The getters write their empty value for any handle of a record, so
    // that it stands when the call is not active.
    CallAudioResult GetWaveOut(std::int32_t handle, std::uint32_t& device, std::uint32_t& flags);
    CallAudioResult GetWaveIn(std::int32_t handle, std::uint32_t& device);
    CallAudioResult GetStreamIn(std::int32_t handle, std::int32_t& state);
    CallAudioResult GetStreamOut(std::int32_t handle, std::int32_t& state);

    CallAudioResult SendSpeech(std::int32_t handle, const SpeechBlock& block);
    CallAudioResult GetBufferLevel(std::int32_t handle, std::uint32_t& level);
    // Received, or Done when no block is waiting.
    CallAudioResult ReceiveSpeech(std::int32_t handle, SpeechBlock& block);

private:
    using RecordLock = std::unique_lock<CCriticalSection>;
    struct Request;
    // Where an operation meets the library not started: before the call's
    // checks, after them, or never.
    enum class ChannelsCheck { First, AfterCall, None };

    template <class Work, class Empty>
    CallAudioResult OnActiveCall(std::int32_t handle, ChannelsCheck check, Empty&& empty, Work&& work);
    template <class Work> CallAudioResult OnActiveCall(std::int32_t handle, ChannelsCheck check, Work&& work);

    CAudioChannel* ChannelOf(const CCallRecord& r);
    CAudioChannel* Bind(CCallRecord& r, std::int32_t handle);
    void Unbind(CCallRecord& r, CAudioChannel& channel, CAudioDevicesToClose& closing);
    // Closes the path; the channel too when it carried nothing else.
    void Drop(CCallRecord& r, CAudioChannel& channel, AudioPath path, CAudioDevicesToClose& closing);
    AudioPathResult OpenDevice(
        RecordLock& lock, CAudioChannel& channel, const Request& q, CAudioDevicesToClose& closing);
    CallAudioResult SetUp(
        RecordLock& lock, CCallRecord& r, std::int32_t handle, const Request& q, CAudioDevicesToClose& closing);

    CCallTables& m_calls;
    CAudioSubsystem& m_audio;
};
