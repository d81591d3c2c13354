/*
 * Builds and tears down the audio channel table and answers the calls' and the audio task's
 * lookups on it. AllocateChannels makes a table over the devices given to SetDevices or, when none
 * were given, over a fresh system set, and publishes it through an atomic pointer. FreeChannels
 * swaps that pointer to null and deletes what it held, which the destructor and each new
 * allocation rely on. Channel operations go through UsableChannel, which checks the index against
 * the granted count; CloseChannel checks only the fixed cap.
 */
#include "audio/AudioSubsystem.h"

#include <algorithm>
#include <new>

#include "core/ApiState.h"

CAudioSubsystem::~CAudioSubsystem()
{
    FreeChannels();
}

bool CAudioSubsystem::AllocateChannels()
{
    // The earlier table, if any, is deleted before a new one is made, so a second start-up without
    // a shut-down leaves just one table.
    FreeChannels();
    IAudioDevices* devices = m_testDevices;
    if (devices == nullptr) {
        // The device lists as they are at this start-up.
        m_systemDevices = MakeAlsaAudioDevices();
        devices = m_systemDevices.get();
    }
    // With nothrow new, a failed allocation gives null and so a false return rather than an
    // exception.
    auto* table = new (std::nothrow) CAudioChannelTable(*devices);
    if (table == nullptr)
        return false;
    // The release store pairs with the acquire load in Channels(), so a thread that sees the
    // pointer also sees the fully built table.
    m_table.store(table, std::memory_order_release);
    return true;
}

void CAudioSubsystem::FreeChannels()
{
    // The exchange hands the pointer to exactly one caller; when no table exists it yields null
    // and the delete does nothing.
    delete m_table.exchange(nullptr, std::memory_order_acq_rel);
}

std::uint32_t CAudioSubsystem::UsableChannels()
{
    // A grant above kAudioChannels is cut to kAudioChannels; a grant of 0 makes every
    // UsableChannel lookup fail.
    return std::min<std::uint32_t>(m_state.GetGrantedAudioChannels(), kAudioChannels);
}

std::uint32_t CAudioSubsystem::MsTick()
{
    return m_msTick();
}

CAudioChannel* CAudioSubsystem::UsableChannel(std::uint16_t index)
{
    CAudioChannelTable* table = Channels();
    if (table == nullptr || index >= UsableChannels())
        return nullptr;
    return &(*table)[index];
}

void CAudioSubsystem::CloseChannel(std::uint16_t channel)
{
    // Whatever the grant is now: a channel bound under a larger one still closes.
    CAudioChannelTable* table = Channels();
    if (table != nullptr && channel < kAudioChannels)
        (*table)[channel].CloseAll();
}

void CAudioSubsystem::UpdateChannel(std::uint16_t index, const CallSpeech& speech)
{
    CAudioChannel* channel = UsableChannel(index);
    if (channel == nullptr)
        return;
    // Encoder and decoder follow the speech flags on each update; mute is copied only when
    // copyMuted is set, otherwise the channel keeps its current mute.
    channel->EnableEncoder(speech.sending);
    channel->EnableDecoder(speech.receiving);
    if (speech.copyMuted)
        channel->SetMuted(speech.muted);
}

void CAudioSubsystem::SetChannelMuted(std::uint16_t channel, bool muted)
{
    if (CAudioChannel* c = UsableChannel(channel))
        c->SetMuted(muted);
}
