// The 32 audio channels of the library, made at start-up and freed at
// shut-down. The table's lock makes the search for a free channel and its
// claim one step, so two calls never claim the same channel.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "audio/AudioChannel.h"

class CAudioChannelTable {
public:
    explicit CAudioChannelTable(IAudioDevices& devices);

    CAudioChannel& operator[](std::size_t index) { return m_channels[index]; }
    // The first free channel below usable, claimed for the call; none when
    // every one is taken.
    std::optional<std::uint16_t> ClaimFree(std::uint32_t callHandle, std::uint32_t usable);

private:
    CCriticalSection m_lock;
    std::array<CAudioChannel, kAudioChannels> m_channels;
};
