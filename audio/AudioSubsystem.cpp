#include "audio/AudioSubsystem.h"

#include <algorithm>
#include <new>

#include "api/ApiState.h"
#include "api/Scheduler.h"
#include "api/Subsystems.h"
#include "api/calls/CallRecord.h"

CAudioSubsystem::CAudioSubsystem()
    : m_task(m_socket, *this)
{
}

CAudioSubsystem::~CAudioSubsystem()
{
    FreeChannels();
}

bool CAudioSubsystem::AllocateChannels()
{
    FreeChannels();
    IAudioDevices* devices = m_testDevices;
    if (devices == nullptr) {
        // The device lists as they are at this start-up.
        m_systemDevices = MakeAlsaAudioDevices();
        devices = m_systemDevices.get();
    }
    auto* table = new (std::nothrow) CAudioChannelTable(*devices);
    if (table == nullptr)
        return false;
    m_table.store(table, std::memory_order_release);
    return true;
}

void CAudioSubsystem::FreeChannels()
{
    delete m_table.exchange(nullptr, std::memory_order_acq_rel);
}

std::uint32_t CAudioSubsystem::UsableChannels()
{
    return std::min<std::uint32_t>(TheApiState().GetGrantedAudioChannels(), kAudioChannels);
}

std::uint32_t CAudioSubsystem::MsTick()
{
    return GetMsTick();
}

namespace {

CAudioChannel* UsableChannel(std::uint16_t index)
{
    CAudioSubsystem& audio = TheAudio();
    CAudioChannelTable* table = audio.Channels();
    if (table == nullptr || index >= audio.UsableChannels())
        return nullptr;
    return &(*table)[index];
}

} // namespace

void AudioCloseChannel(std::uint16_t channel)
{
    // Whatever the grant is now: a channel bound under a larger one still closes.
    CAudioChannelTable* table = TheAudio().Channels();
    if (table != nullptr && channel < kAudioChannels)
        (*table)[channel].CloseAll();
}

void AudioUpdateCall(const CCallRecord& record)
{
    CAudioChannel* channel = UsableChannel(record.AudioChannel());
    if (channel == nullptr)
        return;
    bool sending = false, receiving = false, copyMuted = false;
    if (record.CallId() <= kMaxLiveCallId) {
        switch (record.State()) {
        case CallState::DuplexGranted:
        case CallState::DuplexNotGranted:
            sending = receiving = copyMuted = true;
            break;
        case CallState::OtherTalking:
            receiving = copyMuted = true;
            break;
        case CallState::OwnTransmission:
            sending = true;
            break;
        default:
            break;
        }
    }
    channel->EnableEncoder(sending);
    channel->EnableDecoder(receiving);
    if (copyMuted)
        channel->SetMuted(record.ReceiveMuted() != 0);
}

void AudioSetChannelMuted(std::uint16_t channel, bool muted)
{
    if (CAudioChannel* c = UsableChannel(channel))
        c->SetMuted(muted);
}

// The steps of start-up, shut-down and the tasks.
bool AudioChannelsAllocate()
{
    return TheAudio().AllocateChannels();
}
void AudioChannelsFree()
{
    TheAudio().FreeChannels();
}
void AudioSetStreamInPacing(std::uint32_t msTick)
{
    TheAudio().Task().SetStreamInPacing(msTick);
}
void AudioTask()
{
    TheAudio().Task().Run();
}
std::int32_t VoiceSocketBind(std::uint32_t address, std::uint16_t port)
{
    return TheAudio().Socket().Bind(address, port);
}
void VoiceSocketGetLocalAddress(std::uint32_t& address, std::uint16_t& port)
{
    TheAudio().Socket().GetLocalAddress(address, port);
}
void VoiceSocketSetPeer(std::uint32_t address, std::uint16_t port)
{
    TheAudio().Socket().SetPeer(address, port);
}
void VoiceSocketClose()
{
    TheAudio().Socket().Close();
}
