// Sound devices as the audio channels use them: 8,000 frames a second of
// 16-bit samples, moved in blocks of 60 ms (480 frames) without waiting. A
// recording device is mono; a playback device has one sample per speaker
// position of its mask in each frame. The devices of the system are two
// lists, recording and playback, addressed by index.
#pragma once

#include <cstdint>
#include <memory>

constexpr std::uint32_t kAudioBlockFrames = 480;
constexpr std::uint32_t kAudioSampleRate = 8000;
// The blocks a device holds at most: the four buffers of a channel.
constexpr std::uint32_t kAudioDeviceBlocks = 4;

class IAudioDevice {
public:
    virtual ~IAudioDevice() = default;
    // Recording: whole blocks recorded and not read yet.
    virtual std::uint32_t BlocksReady() = 0;
    // Playback: blocks written and not played yet.
    virtual std::uint32_t BlocksQueued() = 0;
    // Recording: the oldest recorded block, 480 samples; false when none is ready.
    virtual bool ReadBlock(std::int16_t* samples) = 0;
    // Playback: one block of 480 frames, interleaved; false when it was not taken.
    virtual bool WriteBlock(const std::int16_t* frames) = 0;
    // Recording: forgets what was recorded and records on from now.
    virtual void Restart() = 0;
    // Stops at once, dropping what is recorded or queued; the device is
    // closed when the object goes.
    virtual void Drop() = 0;
};

class IAudioDevices {
public:
    virtual ~IAudioDevices() = default;
    virtual std::uint32_t WaveInCount() = 0;
    virtual std::uint32_t WaveOutCount() = 0;
    // Null when the device cannot be opened (an index past the list included).
    virtual std::unique_ptr<IAudioDevice> OpenWaveIn(std::uint32_t index) = 0;
    virtual std::unique_ptr<IAudioDevice> OpenWaveOut(std::uint32_t index, std::uint32_t channels) = 0;
};

// The system's ALSA PCMs. The lists come from KORVALDEN_WAVE_IN and
// KORVALDEN_WAVE_OUT (PCM names separated by ';', as a name may hold commas),
// else from the PCM names the system announces for capture and playback.
// Read when the object is made.
std::unique_ptr<IAudioDevices> MakeAlsaAudioDevices();
