// Sound devices that a test feeds and reads: a recording device returns the
// blocks the test put in, a playback device keeps what was written and
// holds as many blocks "playing" as the test says.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/AudioDevice.h"

struct FakeDeviceState {
    bool failOpen = false;
    // Run inside the open and the drop before a close, as a slow device
    // would let other threads run.
    std::function<void()> onOpen;
    std::function<void()> onDrop;
    bool open = false;
    std::uint32_t opens = 0;
    std::uint32_t channels = 0;
    std::uint32_t drops = 0;
    std::uint32_t restarts = 0;
    // Recording: blocks of 480 samples not read yet.
    std::deque<std::vector<std::int16_t>> recorded;
    // Playback: every block written, interleaved; and how many of them are
    // still playing (a write adds one, the test takes them away).
    std::vector<std::vector<std::int16_t>> written;
    std::uint32_t queued = 0;
    // Playback: the device has played everything as soon as it is written.
    bool playsAtOnce = false;

    void Record(const std::int16_t* samples) { recorded.emplace_back(samples, samples + kAudioBlockFrames); }
    void Record(std::int16_t value) { recorded.emplace_back(kAudioBlockFrames, value); }
};

class CFakeAudioDevice final : public IAudioDevice {
public:
    explicit CFakeAudioDevice(std::shared_ptr<FakeDeviceState> state)
        : m_state(std::move(state))
    {
        m_state->open = true;
        ++m_state->opens;
    }
    ~CFakeAudioDevice() override { m_state->open = false; }
    std::uint32_t BlocksReady() override { return static_cast<std::uint32_t>(m_state->recorded.size()); }
    std::uint32_t BlocksQueued() override { return m_state->playsAtOnce ? 0 : m_state->queued; }
    bool ReadBlock(std::int16_t* samples) override
    {
        if (m_state->recorded.empty())
            return false;
        std::copy(m_state->recorded.front().begin(), m_state->recorded.front().end(), samples);
        m_state->recorded.pop_front();
        return true;
    }
    bool WriteBlock(const std::int16_t* frames) override
    {
        m_state->written.emplace_back(frames, frames + kAudioBlockFrames * m_state->channels);
        ++m_state->queued;
        return true;
    }
    void Restart() override
    {
        ++m_state->restarts;
        m_state->recorded.clear();
    }
    void Drop() override
    {
        if (m_state->onDrop)
            m_state->onDrop();
        ++m_state->drops;
        m_state->recorded.clear();
        m_state->queued = 0;
    }

private:
    std::shared_ptr<FakeDeviceState> m_state;
};

class CFakeAudioDevices final : public IAudioDevices {
public:
    CFakeAudioDevices(std::size_t waveIn = 2, std::size_t waveOut = 2)
    {
        for (std::size_t i = 0; i < waveIn; ++i)
            in.push_back(std::make_shared<FakeDeviceState>());
        for (std::size_t i = 0; i < waveOut; ++i)
            out.push_back(std::make_shared<FakeDeviceState>());
    }
    std::uint32_t WaveInCount() override { return static_cast<std::uint32_t>(in.size()); }
    std::uint32_t WaveOutCount() override { return static_cast<std::uint32_t>(out.size()); }
    std::unique_ptr<IAudioDevice> OpenWaveIn(std::uint32_t index) override
    {
        if (index >= in.size() || in[index]->failOpen)
            return nullptr;
        in[index]->channels = 1;
        if (in[index]->onOpen)
            in[index]->onOpen();
        return std::make_unique<CFakeAudioDevice>(in[index]);
    }
    std::unique_ptr<IAudioDevice> OpenWaveOut(std::uint32_t index, std::uint32_t channels) override
    {
        if (index >= out.size() || out[index]->failOpen)
            return nullptr;
        out[index]->channels = channels;
        if (out[index]->onOpen)
            out[index]->onOpen();
        return std::make_unique<CFakeAudioDevice>(out[index]);
    }

    std::vector<std::shared_ptr<FakeDeviceState>> in;
    std::vector<std::shared_ptr<FakeDeviceState>> out;
};
