/*
 * Finds the present keys of the register's key spaces in either direction. The SSI, user number
 * and IP host spaces are read from 16-bit index tables, where an entry below kSubscriberSlots
 * marks a present key. Those tables are scanned in aligned 64-entry blocks, and a block of all
 * 0xFFFF entries is skipped with one test. Profiles and organizations have no index and are
 * checked key by key through their in-use byte. The index scans do no bound check of their own, so
 * both ends must lie inside the space.
 */
#include "om/pages/RegisterWalk.h"

#include <cstring>

namespace {

// 64 entries of two bytes are 128 bytes, which BlockEmpty reads as sixteen 64-bit words. Block
// starts are multiples of 64.
constexpr std::uint32_t kBlock = 64;

bool IndexHolds(const std::uint16_t* index, std::uint32_t key)
{
    return index[key] < kSubscriberSlots;
}

// Nearly every index entry is the free mark 0xFFFF: a block whose words are
// all ones holds nothing and is skipped whole.
bool BlockEmpty(const std::uint16_t* entries)
{
    constexpr std::uint32_t kWords = kBlock * sizeof(std::uint16_t) / sizeof(std::uint64_t);
    std::uint64_t words[kWords];
    // The copy puts no alignment or aliasing demand on the entries.
    std::memcpy(words, entries, sizeof(words));
    // The AND stays all ones only if every word, and so every entry, is 0xFFFF. Any other free
    // value makes the block be scanned entry by entry, which gives the same answer.
    std::uint64_t all = ~std::uint64_t { 0 };
    for (const std::uint64_t word : words)
        all &= word;
    return all == ~std::uint64_t { 0 };
}

std::uint32_t IndexUp(const std::uint16_t* index, std::uint32_t from, std::uint32_t to)
{
    std::uint32_t k = from;
    // Single steps until k reaches a block start. For from 70 and to 300: 70..127 one by one, then
    // blocks 128 and 192, then the tail 256..300.
    for (; k <= to && k % kBlock != 0; ++k)
        if (IndexHolds(index, k))
            return k;
    // Testing k <= to first keeps to - k from wrapping. The second test admits a block only if all
    // of [k, k + 63] lies at or below to.
    for (; k <= to && to - k >= kBlock - 1; k += kBlock) {
        if (BlockEmpty(index + k))
            continue;
        for (std::uint32_t i = k; i < k + kBlock; ++i)
            if (IndexHolds(index, i))
                return i;
    }
    for (; k <= to; ++k)
        if (IndexHolds(index, k))
            return k;
    return kOmNoKey;
}

std::uint32_t IndexDown(const std::uint16_t* index, std::uint32_t from, std::uint32_t to)
{
    // k walks down; the block below k is [k - kBlock + 1, k].
    std::uint32_t k = from;
    // Single steps until k is the top of a block. For from 300 and to 10: 300..256 one by one,
    // then the blocks topped by 255, 191 and 127, then the tail 63..10.
    for (; k >= to && (k + 1) % kBlock != 0; --k) {
        if (IndexHolds(index, k))
            return k;
        // This test comes before the decrement, so a walk down to 0 ends here instead of wrapping
        // past it.
        if (k == to)
            return kOmNoKey;
    }
    for (; k >= to && k - to >= kBlock - 1; k -= kBlock) {
        const std::uint32_t low = k - (kBlock - 1);
        if (!BlockEmpty(index + low)) {
            // i starts one above k and decrements before use, so it visits k down to low, and the
            // highest present key in the block is found first.
            for (std::uint32_t i = k + 1; i-- > low;)
                if (IndexHolds(index, i))
                    return i;
        }
        // Stops before k -= kBlock would wrap below a floor of 0.
        if (low == to)
            return kOmNoKey;
    }
    for (; k >= to; --k) {
        if (IndexHolds(index, k))
            return k;
        if (k == to)
            break;
    }
    return kOmNoKey;
}

// Profile and Organization yield null, which sends OmNextPresentKey to its key-by-key path.
const std::uint16_t* IndexOf(const CSubscriberRegister& reg, OmKeyPresence presence)
{
    switch (presence) {
    case OmKeyPresence::Ssi:
        return reg.subscribers.SsiIndex();
    case OmKeyPresence::UserNumber:
        return reg.subscribers.UserNumberIndex();
    case OmKeyPresence::IpHost:
        return reg.subscribers.IpHostIndex();
    case OmKeyPresence::Profile:
    case OmKeyPresence::Organization:
        break;
    }
    return nullptr;
}

} // namespace

bool OmKeyPresent(const CSubscriberRegister& reg, OmKeyPresence presence, std::uint32_t key)
{
    // Each case checks the key against its table size before it reads the table.
    switch (presence) {
    case OmKeyPresence::Profile:
        return key < kProfileCount && reg.profiles.Slot(key).inUse != 0;
    case OmKeyPresence::Organization:
        return key < kOrganizationCount && reg.organizations.Slot(key).inUse != 0;
    case OmKeyPresence::Ssi:
        return key < kSsiIndexSize && IndexHolds(reg.subscribers.SsiIndex(), key);
    case OmKeyPresence::UserNumber:
        return key < kUserNumberIndexSize && IndexHolds(reg.subscribers.UserNumberIndex(), key);
    case OmKeyPresence::IpHost:
        return key < kIpHostIndexSize && IndexHolds(reg.subscribers.IpHostIndex(), key);
    }
    // Reached only for a value outside the enum.
    return false;
}

std::uint32_t OmNextPresentKey(
    const CSubscriberRegister& reg, OmKeyPresence presence, std::uint32_t from, std::uint32_t to)
{
    if (const std::uint16_t* index = IndexOf(reg, presence))
        return from <= to ? IndexUp(index, from, to) : IndexDown(index, from, to);
    if (from <= to) {
        for (std::uint32_t k = from; k <= to; ++k)
            if (OmKeyPresent(reg, presence, k))
                return k;
        return kOmNoKey;
    }
    // The test against to comes after the check, so a backward walk ending at key 0 stops without
    // wrapping.
    for (std::uint32_t k = from;; --k) {
        if (OmKeyPresent(reg, presence, k))
            return k;
        if (k == to)
            return kOmNoKey;
    }
}
