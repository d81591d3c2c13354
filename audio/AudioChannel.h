// An audio channel joins one call to its speech: a recording device or the
// application's stream of PCM blocks on the sending side, a playback device
// and/or a ring of received blocks on the receiving side, and one speech
// encoder and decoder. Devices are polled, never waited for.
//
// Every operation holds the channel's lock for its whole length, except that
// devices are opened and closed with no lock held: a device may take seconds
// to open (a sound server, Bluetooth, a network PCM), and the audio task
// takes each channel's lock every 5 ms. An opened device is installed under
// the lock, and only into the claim it was opened for. Lock order: a call
// record, then the channel table, then a channel; never two channels.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "audio/codec/SpeechCodec.h"
#include "korvalden/KorvaldenApi.h"
#include "platform/AudioDevice.h"
#include "platform/Lock.h"

constexpr std::uint32_t kAudioChannels = 32;
constexpr std::uint32_t kNoAudioDevice = 0xFFFFFFFF;
constexpr std::int32_t kStreamOn = 1;
constexpr std::int32_t kStreamOff = -1;
constexpr std::uint32_t kSpeechBlockSamples = 480;
constexpr std::size_t kStreamOutSlots = 8;
constexpr std::size_t kDeviceBuffers = kAudioDeviceBlocks;

// The sources and sinks a channel carries.
enum class AudioPath : std::uint8_t { WaveOut, StreamOut, WaveIn, StreamIn };

// What opening or switching one path of a channel did.
enum class [[nodiscard]] AudioPathResult {
    Ok,           // opened or switched, or closed as asked
    NoSuchDevice, // no devices, or a device number beyond them
    DeviceFailed, // the device did not open, or no speaker was asked for
    OutOfMemory,  // a playback buffer could not be allocated
    BadState,     // a stream state other than on and off: the stream is closed
    Superseded,   // the channel was freed or claimed again while the device opened
};

// Devices taken out of a channel, closed when this goes: declared before the
// locks of an operation, it closes them once every lock is given up.
class CAudioDevicesToClose {
public:
    CAudioDevicesToClose() = default;
    ~CAudioDevicesToClose();
    CAudioDevicesToClose(const CAudioDevicesToClose&) = delete;
    CAudioDevicesToClose& operator=(const CAudioDevicesToClose&) = delete;

    void Take(std::unique_ptr<IAudioDevice> device);
    void CloseNow();

private:
    std::array<std::unique_ptr<IAudioDevice>, 4> m_devices;
};

class CAudioChannel : public CCriticalSection {
public:
    CAudioChannel();
    ~CAudioChannel();
    CAudioChannel(const CAudioChannel&) = delete;
    CAudioChannel& operator=(const CAudioChannel&) = delete;

    // The devices the channel opens; set before any use.
    void SetDevices(IAudioDevices* devices) { m_devices = devices; }

    // Both close wave-out, stream-out, wave-in and stream-in (in this order)
    // and empty the stream-in queue, so nothing of an earlier call reaches
    // the next one. Each starts a new claim. The devices are closed once the
    // channel's lock is given up, or handed to closing when one is given.
    void Claim(std::uint32_t callHandle);
    void CloseAll(CAudioDevicesToClose* closing = nullptr);
    // The current claim, for opening a device into it.
    std::uint32_t ClaimNumber();

    // Ok, NoSuchDevice (also for kNoAudioDevice), DeviceFailed; Superseded
    // when the channel was claimed anew while the device opened (claim: the
    // claim it opens for, by default the current one).
    AudioPathResult OpenWaveIn(std::uint32_t device);
    AudioPathResult OpenWaveIn(std::uint32_t device, std::uint32_t claim);
    void CloseWaveIn();
    // Ok (also for kNoAudioDevice, which only closes), NoSuchDevice,
    // DeviceFailed, OutOfMemory, Superseded.
    AudioPathResult OpenWaveOut(std::uint32_t device, std::uint32_t speakerMask);
    AudioPathResult OpenWaveOut(std::uint32_t device, std::uint32_t speakerMask, std::uint32_t claim);
    void CloseWaveOut();
    // Ok for kStreamOn and kStreamOff; BadState for any other.
    AudioPathResult SetStreamIn(std::int32_t state);
    AudioPathResult SetStreamOut(std::int32_t state);
    void Close(AudioPath path, CAudioDevicesToClose* closing = nullptr);
    // True when nothing but path is open (path itself may be open or not).
    bool CarriesOnly(AudioPath path);

    // False when no memory is left; the queue has no limit of its own.
    bool QueueStreamBlock(const SpeechBlock& block);
    // The oldest received block, copied out under the lock; false when the
    // stream-out is off or holds nothing.
    bool ReceiveStreamBlock(SpeechBlock& block);

    // Recording buffer k (0 to 3): true with two coded frames when the device
    // had filled it and sending is on. waveInCounter is the library's, moved
    // on for every filled buffer taken back.
    bool ReadWaveIn(
        std::size_t k, std::uint8_t& waveInCounter, std::uint8_t& sequence, SpeechFrame& frame1, SpeechFrame& frame2);
    // One paced step of the stream-in: true with two coded frames when a
    // queued block was taken and sending is on.
    bool ReadStreamIn(std::uint8_t& sequence, SpeechFrame& frame1, SpeechFrame& frame2);
    // 0 handled, 1 receiving off, 2 muted.
    std::int32_t PlaySpeech(const std::int16_t* samples, std::uint32_t count);
    // One frame, or a missing one when present is false, into 240 samples.
    void DecodeFrame(bool present, const std::uint8_t* frame, std::int16_t* samples);

    // Each switch restarts the coder from its reset state, whatever the value.
    void EnableEncoder(bool on);
    void EnableDecoder(bool on);
    void SetMuted(bool muted);

    std::uint32_t Owner();
    std::uint32_t WaveInDevice();
    std::uint32_t GetWaveOutSettings(std::uint32_t* speakerMask);
    std::int32_t StreamIn();
    std::int32_t StreamOut();
    std::uint32_t QueueLength();
    bool Sending();
    bool Receiving();
    bool Muted();
    std::uint8_t StreamInCounter();

private:
    struct DeviceBuffer {
        bool prepared = false; // with the device, or filled and not taken back
        bool done = false;
        std::uint64_t serial = 0; // order in which buffers went to the device
    };

    // Under the lock: the device goes to closing, the bookkeeping is reset.
    void CloseWaveInLocked(CAudioDevicesToClose& closing);
    void CloseWaveOutLocked(CAudioDevicesToClose& closing);
    void CloseAllLocked(CAudioDevicesToClose& closing);
    void CloseStreamIn();
    void CloseStreamOut();
    void EmptyQueue();
    void GiveRecordingBuffer(std::size_t k);
    void CollectRecordings();
    void Encode(const std::int16_t* samples, SpeechFrame& frame1, SpeechFrame& frame2);

    IAudioDevices* m_devices = nullptr;
    std::uint32_t m_owner = 0;
    std::uint32_t m_claim = 0;

    bool m_sending = false;
    std::unique_ptr<SpeechEncoderState> m_encoder;
    std::uint32_t m_waveInDevice = kNoAudioDevice;
    std::int32_t m_streamIn = kStreamOff;
    std::unique_ptr<IAudioDevice> m_waveIn;
    std::array<DeviceBuffer, kDeviceBuffers> m_recording {};
    std::array<SpeechBlock, kDeviceBuffers> m_recorded {};
    std::uint64_t m_recordingSerial = 0;

    bool m_receiving = false;
    std::unique_ptr<SpeechDecoderState> m_decoder;
    std::uint32_t m_waveOutDevice = kNoAudioDevice;
    std::uint32_t m_speakerMask = 0;
    std::uint32_t m_speakers = 0;
    std::int32_t m_streamOut = kStreamOff;
    bool m_muted = false;
    std::unique_ptr<IAudioDevice> m_waveOut;
    std::array<DeviceBuffer, kDeviceBuffers> m_playback {};
    std::array<std::vector<std::int16_t>, kDeviceBuffers> m_playbackData;
    std::uint64_t m_playbackSerial = 0;

    struct Slot {
        std::uint32_t sequence = 0; // 0: empty
        SpeechBlock block {};
    };
    std::array<Slot, kStreamOutSlots> m_ring {};
    std::uint32_t m_ringSequence = 0;

    std::deque<SpeechBlock> m_queue;
    std::uint8_t m_streamInCounter = 0;
};
