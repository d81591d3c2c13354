/*
 * Gives every channel the same device set, and claims free channels for calls under the table's
 * lock.
 */
#include "audio/AudioChannelTable.h"

#include <algorithm>

CAudioChannelTable::CAudioChannelTable(IAudioDevices& devices)
{
    for (CAudioChannel& c : m_channels)
        c.SetDevices(&devices);
}

std::optional<std::uint16_t> CAudioChannelTable::ClaimFree(std::uint32_t callHandle, std::uint32_t usable)
{
    CLockGuard lock(m_lock);
    // A usable count above 32 is capped at 32.
    const std::uint32_t count = std::min(usable, kAudioChannels);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (m_channels[i].Owner() == 0) {
            m_channels[i].Claim(callHandle);
            return static_cast<std::uint16_t>(i);
        }
    }
    return std::nullopt;
}
