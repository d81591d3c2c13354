// The key spaces the register groups walk and the one walker over them.
// Presence is read from the raw tables: an index entry below the table size,
// or a record's configured byte. There is no list of present keys, so a walk
// scans; it takes the register's read lock per chunk of keys, never for a
// whole walk of up to 16.7 M index entries.
#pragma once

#include <cstdint>

#include "om/pages/RegisterAccess.h"

enum class OmKeyPresence : std::uint8_t { Profile, Ssi, UserNumber, IpHost, Organization };

struct OmKeySpace {
    OmKeyPresence presence;
    std::uint32_t floor; // the lowest key a backward walk reaches
    std::uint32_t top;   // the forward bound
};

constexpr std::uint32_t kOmNoKey = 0xFFFFFFFFu;
// Keys per hold of the register lock: 64 K index entries are 128 KB.
constexpr std::uint32_t kOmWalkChunk = 1u << 16;

bool OmKeyPresent(const CSubscriberRegister& reg, OmKeyPresence presence, std::uint32_t key);
// The present key nearest to from in [from, to] (to may lie below from for a
// backward search), or kOmNoKey. Both ends lie inside the key space.
std::uint32_t OmNextPresentKey(
    const CSubscriberRegister& reg, OmKeyPresence presence, std::uint32_t from, std::uint32_t to);

// Visits the present keys from `from` towards `to` in order. visit(reg, key)
// runs under the lock and returns false to stop; the walk returns the key it
// stopped at, or kOmNoKey when it ran out of keys.
template <typename Visit>
std::uint32_t OmWalkKeys(
    COmRegisterAccess& access, OmKeyPresence presence, std::uint32_t from, std::uint32_t to, Visit&& visit)
{
    const bool up = from <= to;
    std::uint32_t k = from;
    for (;;) {
        const std::uint32_t span = up ? to - k : k - to;
        const std::uint32_t end = span < kOmWalkChunk ? to : (up ? k + kOmWalkChunk - 1 : k - (kOmWalkChunk - 1));
        for (;;) {
            const std::uint32_t found = OmNextPresentKey(access.Register(), presence, k, end);
            if (found == kOmNoKey)
                break;
            if (!visit(access.Register(), found))
                return found;
            if (found == end)
                break;
            k = up ? found + 1 : found - 1;
        }
        if (end == to)
            return kOmNoKey;
        k = up ? end + 1 : end - 1;
        access.Pause();
    }
}
