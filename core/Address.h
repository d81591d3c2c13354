// Addresses of parties: the checks and comparisons of TetraAddress, its
// dialled digits in packed form, and the MessageAddress form in which an
// address travels inside gateway payloads.
#pragma once

#include <cstddef>
#include <cstdint>

#include "korvalden/KorvaldenApi.h"
#include "platform/ByteCursor.h"

// Inside a gateway payload a party is a TSI part followed by a digits part.
// Some messages keep the two parts apart, so the functions below take a
// cursor for each part.
#pragma pack(push, 1)
struct MessageAddress {
    std::uint16_t mcc;
    std::uint16_t mnc;
    std::uint32_t ssi;
    PackedDialDigits digits; // count 0 when the address is a TSI
};
#pragma pack(pop)
static_assert(sizeof(MessageAddress) == 24);
static_assert(offsetof(MessageAddress, mnc) == 2 && offsetof(MessageAddress, ssi) == 4);
static_assert(offsetof(MessageAddress, digits) == 8);

constexpr std::size_t kMessageAddressTsiPartSize = offsetof(MessageAddress, digits);
constexpr std::size_t kMessageAddressDigitsPartSize = sizeof(PackedDialDigits);

constexpr std::uint32_t kMaxSsi = 0xFFFFFF;
constexpr std::uint32_t kMaxMnc = 16383;
constexpr std::uint32_t kMaxMcc = 1023;
constexpr std::uint8_t kMaxDialledCharacters = 24;
constexpr std::uint8_t kMaxPackedDigits = 30;
// The SSI that stands in the TSI part of a dialled address.
constexpr std::uint32_t kDialledAddressSsi = 0xFFFFE0;

enum class [[nodiscard]] AddressCheck {
    Valid,
    // A TSI part or a count out of range, or a character that is not dialled.
    Invalid,
    // SSI 0, or no dialled character.
    Empty,
};

// A dialled address (any kind but 0) has the character places behind its
// count set to zero, unless it is invalid.
AddressCheck ValidateTetraAddress(TetraAddress* address);

// Kinds, then SSI, MNC and MCC of a TSI, or the counted characters of any
// other kind; bytes beyond the count do not matter.
bool CompareTetraAddress(const TetraAddress* a, const TetraAddress* b);

// The dialled characters as 4-bit digits; a TSI leaves the output as it is
// (callers clear it first). Returns out.
PackedDialDigits* TetraAddressToDialDigits(PackedDialDigits* out, TetraAddress address);

// The own network: MCC and MNC of the own TSI, 0 and 0 while the own
// identity is not a TSI.
struct OwnNetwork {
    std::uint16_t mcc = 0;
    std::uint16_t mnc = 0;
};
OwnNetwork GetOwnNetwork(const TetraAddress& ownTsi);

// Writes the address at the two cursors, moving each past its part (8 and 16
// bytes). A TSI fills the TSI part only; dialled digits put the own MCC and
// MNC with the SSI 0xFFFFE0 into the TSI part. False when a part does not fit.
bool PutAddressIntoMessage(
    const TetraAddress& address, const OwnNetwork& own, CByteCursor& tsiPart, CByteCursor& digitsPart);
// The two parts side by side, as a MessageAddress.
bool PutAddressIntoMessage(const TetraAddress& address, const OwnNetwork& own, CByteCursor& messageAddress);

// Reads the two parts back. Digits 13 to 15 are skipped, at most 30 digits
// are read and 24 characters kept. A part that does not fit reads as zeros
// and leaves the cursor failed.
TetraAddress GetAddressFromMessage(CByteReader& tsiPart, CByteReader& digitsPart);
TetraAddress GetAddressFromMessage(CByteReader& messageAddress);

// A TSI without MNC and MCC is in the own network (that of ownTsi): it is
// completed before it is stored and sent, and one of the own network is
// handed to the application without them.
void CompleteWithOwnNetwork(TetraAddress& address, const TetraAddress& ownTsi);
void StripOwnNetwork(TetraAddress& address, const TetraAddress& ownTsi);

TetraAddress MakeTsiAddress(std::uint32_t ssi, std::uint16_t mnc, std::uint16_t mcc);
// Characters beyond 24 are dropped.
TetraAddress MakeDialledAddress(const char* characters);
// The placeholder of an identity not yet known: kind 99, every other byte 0.
TetraAddress MakeUnknownIdentity();
// The decimal digits of a number as a dialled address; none for 0.
TetraAddress MakeUserNumberAddress(std::uint32_t number);
