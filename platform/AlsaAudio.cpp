// The audio devices on ALSA: each PCM opened non-blocking with a ring of four
// periods of 480 frames, the four buffers of a channel.
#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/AudioDevice.h"

namespace {

// Splits at ';' and drops empty pieces, so "a;;b;" gives "a" and "b".
std::vector<std::string> SplitNames(const char* text)
{
    std::vector<std::string> names;
    std::string current;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == ';') {
            if (!current.empty())
                names.push_back(current);
            current.clear();
        } else {
            current += *p;
        }
    }
    if (!current.empty())
        names.push_back(current);
    return names;
}

// The PCMs the system announces for one direction ("Input" or "Output").
std::vector<std::string> HintedNames(const char* direction)
{
    std::vector<std::string> names;
    void** hints = nullptr;
    // If the hints can't be read, the list is empty and no device of either direction is offered.
    if (snd_device_name_hint(-1, "pcm", &hints) != 0)
        return names;
    // The hint array ends with a null entry.
    for (void** h = hints; *h != nullptr; ++h) {
        char* name = snd_device_name_get_hint(*h, "NAME");
        char* io = snd_device_name_get_hint(*h, "IOID");
        // No IOID: the PCM works both ways.
        if (name != nullptr && (io == nullptr || std::string(io) == direction))
            names.emplace_back(name);
        // The hint strings are allocated copies owned by the caller. Passing null to free does
        // nothing.
        std::free(name);
        std::free(io);
    }
    snd_device_name_free_hint(hints);
    return names;
}

std::vector<std::string> DeviceNames(const char* variable, const char* direction)
{
    // A non-empty variable replaces the system's hints entirely, and device indices then count its
    // names.
    const char* set = std::getenv(variable);
    if (set != nullptr && *set != '\0')
        return SplitNames(set);
    return HintedNames(direction);
}

class CAlsaDevice final : public IAudioDevice {
public:
    CAlsaDevice(snd_pcm_t* pcm, bool capture)
        : m_pcm(pcm)
        , m_capture(capture)
    {
    }
    ~CAlsaDevice() override { snd_pcm_close(m_pcm); }

    std::uint32_t BlocksReady() override
    {
        const snd_pcm_sframes_t avail = Available();
        // A negative count, meaning an error that was not recovered, reports no blocks.
        return avail > 0 ? static_cast<std::uint32_t>(avail / kAudioBlockFrames) : 0;
    }

    std::uint32_t BlocksQueued() override
    {
        const snd_pcm_sframes_t avail = Available();
        // The ring is four blocks of 480 frames, that is 1920 frames.
        const snd_pcm_sframes_t ring = static_cast<snd_pcm_sframes_t>(kAudioDeviceBlocks * kAudioBlockFrames);
        if (avail < 0 || avail >= ring)
            return 0;
        // For playback, avail is free space, so the ring minus avail is what is still queued,
        // rounded up to whole blocks. With avail at 1000, 920 frames remain, which counts as 2
        // blocks.
        return static_cast<std::uint32_t>((ring - avail + kAudioBlockFrames - 1) / kAudioBlockFrames);
    }

    bool ReadBlock(std::int16_t* samples) override
    {
        // Some plugins ("null") report frames read without writing any.
        std::fill_n(samples, kAudioBlockFrames, std::int16_t { 0 });
        const snd_pcm_sframes_t n = snd_pcm_readi(m_pcm, samples, kAudioBlockFrames);
        if (n < 0)
            Recover(static_cast<int>(n));
        // A short read counts as a failure.
        return n == static_cast<snd_pcm_sframes_t>(kAudioBlockFrames);
    }

    bool WriteBlock(const std::int16_t* frames) override
    {
        snd_pcm_sframes_t n = snd_pcm_writei(m_pcm, frames, kAudioBlockFrames);
        // After a recovered underrun, the block is written once more.
        if (n < 0 && Recover(static_cast<int>(n)))
            n = snd_pcm_writei(m_pcm, frames, kAudioBlockFrames);
        return n == static_cast<snd_pcm_sframes_t>(kAudioBlockFrames);
    }

    void Restart() override
    {
        // Drop discards what is pending, prepare makes the stream ready again, and start begins it
        // at once, without waiting for data.
        snd_pcm_drop(m_pcm);
        snd_pcm_prepare(m_pcm);
        snd_pcm_start(m_pcm);
    }

    void Drop() override { snd_pcm_drop(m_pcm); }

private:
    snd_pcm_sframes_t Available()
    {
        snd_pcm_sframes_t avail = snd_pcm_avail_update(m_pcm);
        if (avail < 0 && Recover(static_cast<int>(avail)))
            avail = snd_pcm_avail_update(m_pcm);
        return avail;
    }

    // An overrun or underrun (the task came late) starts the stream anew.
    bool Recover(int error)
    {
        // Only overrun, underrun and suspend errors are handled; any other error is passed back as
        // unrecovered.
        if (error != -EPIPE && error != -ESTRPIPE)
            return false;
        if (snd_pcm_prepare(m_pcm) != 0)
            return false;
        // Capture does not restart by itself after prepare. Playback restarts on its next write,
        // because its start threshold is one frame.
        if (m_capture)
            snd_pcm_start(m_pcm);
        return true;
    }

    snd_pcm_t* m_pcm;
    bool m_capture;
};

std::unique_ptr<IAudioDevice> OpenPcm(const std::string& name, bool capture, unsigned channels)
{
    snd_pcm_t* pcm = nullptr;
    // Non-blocking, so reads, writes and avail queries return at once instead of waiting for the
    // device.
    if (snd_pcm_open(&pcm, name.c_str(), capture ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK)
        != 0)
        return nullptr;
    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    snd_pcm_uframes_t period = kAudioBlockFrames;
    snd_pcm_uframes_t buffer = kAudioBlockFrames * kAudioDeviceBlocks;
    unsigned rate = kAudioSampleRate;
    int dir = 0;
    // The rate must come back exact, while the period and buffer sizes may be moved by the near
    // calls.
    bool ok = snd_pcm_hw_params_any(pcm, hw) >= 0
        && snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) == 0
        && snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_S16_LE) == 0
        && snd_pcm_hw_params_set_channels(pcm, hw, channels) == 0
        && snd_pcm_hw_params_set_rate_near(pcm, hw, &rate, &dir) == 0 && rate == kAudioSampleRate
        && snd_pcm_hw_params_set_period_size_near(pcm, hw, &period, &dir) == 0
        && snd_pcm_hw_params_set_buffer_size_near(pcm, hw, &buffer) == 0 && snd_pcm_hw_params(pcm, hw) == 0;
    if (ok) {
        snd_pcm_sw_params_t* sw = nullptr;
        snd_pcm_sw_params_alloca(&sw);
        // Playback starts with the first block: the device plays what it has.
        ok = snd_pcm_sw_params_current(pcm, sw) == 0 && snd_pcm_sw_params_set_start_threshold(pcm, sw, 1) == 0
            && snd_pcm_sw_params(pcm, sw) == 0 && snd_pcm_prepare(pcm) == 0;
    }
    // Capture runs from the moment it is opened. Playback waits for its first block.
    if (ok && capture)
        ok = snd_pcm_start(pcm) == 0;
    if (!ok) {
        snd_pcm_close(pcm);
        return nullptr;
    }
    return std::make_unique<CAlsaDevice>(pcm, capture);
}

class CAlsaDevices final : public IAudioDevices {
public:
    // The name lists are fixed when the object is built.
    CAlsaDevices()
        : m_in(DeviceNames("KORVALDEN_WAVE_IN", "Input"))
        , m_out(DeviceNames("KORVALDEN_WAVE_OUT", "Output"))
    {
    }
    std::uint32_t WaveInCount() override { return static_cast<std::uint32_t>(m_in.size()); }
    std::uint32_t WaveOutCount() override { return static_cast<std::uint32_t>(m_out.size()); }
    std::unique_ptr<IAudioDevice> OpenWaveIn(std::uint32_t index) override
    {
        // Capture is always opened with one channel.
        return index < m_in.size() ? OpenPcm(m_in[index], true, 1) : nullptr;
    }
    std::unique_ptr<IAudioDevice> OpenWaveOut(std::uint32_t index, std::uint32_t channels) override
    {
        return index < m_out.size() ? OpenPcm(m_out[index], false, channels) : nullptr;
    }

private:
    std::vector<std::string> m_in;
    std::vector<std::string> m_out;
};

} // namespace

std::unique_ptr<IAudioDevices> MakeAlsaAudioDevices()
{
    return std::make_unique<CAlsaDevices>();
}
