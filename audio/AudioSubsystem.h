// The library's audio: the voice socket, the audio task and the channel
// table, with the devices they open. One instance lives from load to unload;
// the table exists only while the library is started.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "audio/AudioChannelTable.h"
#include "audio/AudioTask.h"
#include "audio/VoiceSocket.h"

class CCallRecord;

class CAudioSubsystem final : private IAudioTaskEnvironment {
public:
    CAudioSubsystem();
    ~CAudioSubsystem() override;

    // Start-up and shut-down; false when the table cannot be made.
    bool AllocateChannels();
    void FreeChannels();

    CAudioChannelTable* Channels() override { return m_table.load(std::memory_order_acquire); }
    std::uint32_t UsableChannels() override;
    std::uint32_t MsTick() override;

    CVoiceSocket& Socket() { return m_socket; }
    CAudioTask& Task() { return m_task; }
    // The devices the next start-up's channels open (null: the system's).
    void SetDevices(IAudioDevices* devices) { m_testDevices = devices; }

private:
    CVoiceSocket m_socket;
    CAudioTask m_task;
    std::atomic<CAudioChannelTable*> m_table { nullptr };
    std::unique_ptr<IAudioDevices> m_systemDevices;
    IAudioDevices* m_testDevices = nullptr;
};

CAudioSubsystem& TheAudio();

// What the call records do to the channel they hold, under their own lock.
void AudioCloseChannel(std::uint16_t channel);
// Switches the bound channel's coders by the call's state and id.
void AudioUpdateCall(const CCallRecord& record);
void AudioSetChannelMuted(std::uint16_t channel, bool muted);
