// The library's audio: the voice socket, the audio task and the channel
// table, with the devices they open. One instance lives from load to unload;
// the table exists only while the library is started. It is the calls' audio
// port: the call records switch the channel they hold through it, under
// their own lock (lock order record, channel table, channel).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "audio/AudioChannelTable.h"
#include "audio/AudioTask.h"
#include "audio/VoiceSocket.h"
#include "calls/CallPorts.h"

class CApiState;

class CAudioSubsystem final : public ICallAudio, private IAudioTaskEnvironment {
public:
    // The granted channel count comes from the state, the stream pacing's
    // time from the library's millisecond tick; only sets defaults.
    using MsTickFunction = std::uint32_t (*)();
    CAudioSubsystem(CApiState& state, MsTickFunction msTick)
        : m_state(state)
        , m_msTick(msTick)
        , m_task(m_socket, *this)
    {
    }
    ~CAudioSubsystem() override;
    CAudioSubsystem(const CAudioSubsystem&) = delete;
    CAudioSubsystem& operator=(const CAudioSubsystem&) = delete;

    // False when the speech codec cannot run on this processor.
    bool CheckCpuFeatures() const;

    // Start-up and shut-down; false when the table cannot be made.
    bool AllocateChannels();
    void FreeChannels();

    CAudioChannelTable* Channels() override { return m_table.load(std::memory_order_acquire); }
    std::uint32_t UsableChannels() override;
    std::uint32_t MsTick() override;

    // The voice socket, bound after each TCP connect to the link's local
    // address; the audio task on the medium-priority thread.
    CVoiceSocket& Socket() { return m_socket; }
    CAudioTask& Task() { return m_task; }

    // The calls' port.
    void CloseChannel(std::uint16_t channel) override;
    void UpdateChannel(std::uint16_t channel, const CallSpeech& speech) override;
    void SetChannelMuted(std::uint16_t channel, bool muted) override;

    // The devices the next start-up's channels open (null: the system's).
    void SetDevices(IAudioDevices* devices) { m_testDevices = devices; }

private:
    CAudioChannel* UsableChannel(std::uint16_t index);

    CApiState& m_state;
    MsTickFunction m_msTick;
    CVoiceSocket m_socket;
    CAudioTask m_task;
    std::atomic<CAudioChannelTable*> m_table { nullptr };
    std::unique_ptr<IAudioDevices> m_systemDevices;
    IAudioDevices* m_testDevices = nullptr;
};
