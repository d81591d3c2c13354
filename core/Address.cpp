/*
 * Converts parties between TetraAddress and the two-part form they take inside gateway payloads,
 * and checks, compares and builds them. A dialled address keeps its characters as text. On the way
 * out, PutAddressIntoMessage packs each character into a 4-bit digit through
 * TetraAddressToDialDigits and fills the TSI part with the own network and the fixed dialled SSI.
 * On the way in, GetAddressFromMessage reads a digit count of 0 as a TSI and otherwise unpacks the
 * digits back into characters. The own-network helpers add the own MCC and MNC to a bare TSI
 * before it is sent and remove them before it is handed back.
 */
#include "core/Address.h"

#include <algorithm>
#include <cstring>

namespace {

// A character's position is its 4-bit value: '0' to '9' are 0 to 9, '*' is 10, '#' is 11 and '+'
// is 12, which is why 12 is the last dialled value.
constexpr char kDigitCharacters[] = "0123456789*#+";
constexpr std::uint8_t kLastDialledDigitValue = 12;

// The 4-bit value of a dialled character; 15 ('F', which readers skip) for a
// character that an unchecked address may hold.
std::uint8_t DigitValue(char c)
{
    // strchr also finds the string's terminating zero, so '\0' is excluded by hand; otherwise it
    // would pack as 13.
    const char* found = std::strchr(kDigitCharacters, c);
    return (c != '\0' && found != nullptr) ? static_cast<std::uint8_t>(found - kDigitCharacters) : 15;
}

bool IsDialledCharacter(char c)
{
    return c != '\0' && std::strchr(kDigitCharacters, c) != nullptr;
}

// A count read from an unchecked address never reaches past the characters.
std::uint8_t BoundedCount(const TetraAddress& address)
{
    // Caps the count at 24, so an unchecked count of 200 reads only the 24 character places.
    return std::min(address.u.dialled.count, kMaxDialledCharacters);
}

} // namespace

AddressCheck ValidateTetraAddress(TetraAddress* address)
{
    if (address->kind == TETRA_ADDRESS_TSI) {
        // Ranges are checked before emptiness, so a TSI with SSI 0 and MCC 1024 is Invalid, not
        // Empty.
        if (address->u.tsi.ssi > kMaxSsi || address->u.tsi.mnc > kMaxMnc || address->u.tsi.mcc > kMaxMcc)
            return AddressCheck::Invalid;
        return address->u.tsi.ssi == 0 ? AddressCheck::Empty : AddressCheck::Valid;
    }
    // Every kind other than TSI, the unknown kind included, is checked as dialled characters.
    const std::uint8_t count = address->u.dialled.count;
    if (count > kMaxDialledCharacters)
        return AddressCheck::Invalid;
    for (std::uint8_t i = 0; i < count; ++i)
        if (!IsDialledCharacter(address->u.dialled.digits[i]))
            return AddressCheck::Invalid;
    // Reached only when every counted character is dialled. Count 3 clears places 3 to 23, and
    // count 24 clears none; an invalid address returns earlier with those places as they were.
    std::memset(address->u.dialled.digits + count, 0, kMaxDialledCharacters - count);
    return count == 0 ? AddressCheck::Empty : AddressCheck::Valid;
}

bool CompareTetraAddress(const TetraAddress* a, const TetraAddress* b)
{
    if (a->kind != b->kind)
        return false;
    if (a->kind == TETRA_ADDRESS_TSI)
        return a->u.tsi.ssi == b->u.tsi.ssi && a->u.tsi.mnc == b->u.tsi.mnc && a->u.tsi.mcc == b->u.tsi.mcc;
    if (a->u.dialled.count != b->u.dialled.count)
        return false;
    // The counts are equal here, so bounding by a's count bounds both; a count over 24 compares
    // only the first 24 characters.
    return std::memcmp(a->u.dialled.digits, b->u.dialled.digits, BoundedCount(*a)) == 0;
}

PackedDialDigits* TetraAddressToDialDigits(PackedDialDigits* out, TetraAddress address)
{
    if (address.kind == TETRA_ADDRESS_TSI)
        return out;
    const std::uint8_t count = BoundedCount(address);
    PackedDialDigits packed {};
    packed.count = count;
    for (std::uint8_t i = 0; i < count; ++i) {
        const std::uint8_t value = DigitValue(address.u.dialled.digits[i]);
        // Two digits go into each byte, the first in the high half: "12#" packs as 0x12 then 0xB0,
        // with count 3.
        packed.digits[i / 2] |= (i % 2 == 0) ? static_cast<std::uint8_t>(value << 4) : value;
    }
    *out = packed;
    return out;
}

bool PutAddressIntoMessage(
    const TetraAddress& address, const OwnNetwork& own, CByteCursor& tsiPart, CByteCursor& digitsPart)
{
    // Both parts are taken first, so when either does not fit, nothing is written into either
    // part.
    CByteCursor tsi = tsiPart.Take(kMessageAddressTsiPartSize);
    CByteCursor digits = digitsPart.Take(kMessageAddressDigitsPartSize);
    if (tsi.Failed() || digits.Failed())
        return false;
    if (address.kind == TETRA_ADDRESS_TSI) {
        tsi.PutU16(address.u.tsi.mcc);
        tsi.PutU16(address.u.tsi.mnc);
        tsi.PutU32(address.u.tsi.ssi);
        return true;
    }
    // A dialled address is sent in the own network: its TSI part holds the own MCC and MNC with
    // the fixed dialled SSI, and its digits go into the digits part.
    tsi.PutU16(own.mcc);
    tsi.PutU16(own.mnc);
    tsi.PutU32(kDialledAddressSsi);
    PackedDialDigits packed {};
    TetraAddressToDialDigits(&packed, address);
    digits.PutU8(packed.count);
    digits.PutBytes(packed.digits, sizeof(packed.digits));
    return true;
}

bool PutAddressIntoMessage(const TetraAddress& address, const OwnNetwork& own, CByteCursor& messageAddress)
{
    // Passing one cursor twice puts the digits part right after the TSI part, giving the 24-byte
    // MessageAddress layout.
    return PutAddressIntoMessage(address, own, messageAddress, messageAddress);
}

TetraAddress GetAddressFromMessage(CByteReader& tsiPart, CByteReader& digitsPart)
{
    TetraAddress address {};
    // Both parts are read in full before the count is looked at, so each cursor moves past its
    // part whichever kind the address turns out to be.
    CByteReader tsi = tsiPart.Take(kMessageAddressTsiPartSize);
    const std::uint16_t mcc = tsi.GetU16();
    const std::uint16_t mnc = tsi.GetU16();
    const std::uint32_t ssi = tsi.GetU32();
    CByteReader digits = digitsPart.Take(kMessageAddressDigitsPartSize);
    const std::uint8_t count = digits.GetU8();
    std::uint8_t packed[sizeof(PackedDialDigits::digits)] = {};
    digits.GetBytes(packed, sizeof(packed));

    // A count of 0 marks a TSI. Its SSI, MNC and MCC are taken as read, without range checks.
    if (count == 0) {
        address.kind = TETRA_ADDRESS_TSI;
        address.u.tsi.ssi = ssi;
        address.u.tsi.mnc = mnc;
        address.u.tsi.mcc = mcc;
        return address;
    }
    address.kind = TETRA_ADDRESS_DIALLED;
    std::uint8_t kept = 0;
    // At most 30 packed digits are looked at and 24 characters kept. Values 13 to 15 are skipped
    // without using a character place, so the digits 1, 15, 2 give "12" with count 2.
    for (std::uint8_t i = 0; i < std::min(count, kMaxPackedDigits) && kept < kMaxDialledCharacters; ++i) {
        const std::uint8_t byte = packed[i / 2];
        const std::uint8_t value = (i % 2 == 0) ? (byte >> 4) : (byte & 0x0F);
        if (value <= kLastDialledDigitValue)
            address.u.dialled.digits[kept++] = kDigitCharacters[value];
    }
    address.u.dialled.count = kept;
    return address;
}

TetraAddress GetAddressFromMessage(CByteReader& messageAddress)
{
    return GetAddressFromMessage(messageAddress, messageAddress);
}

OwnNetwork GetOwnNetwork(const TetraAddress& own)
{
    if (own.kind != TETRA_ADDRESS_TSI)
        return {};
    return { own.u.tsi.mcc, own.u.tsi.mnc };
}

void CompleteWithOwnNetwork(TetraAddress& address, const TetraAddress& ownTsi)
{
    // Only a TSI with MNC and MCC both 0 is completed; a TSI with either one set, or any other
    // kind, is kept as it is.
    if (address.kind != TETRA_ADDRESS_TSI || address.u.tsi.mnc != 0 || address.u.tsi.mcc != 0)
        return;
    const OwnNetwork own = GetOwnNetwork(ownTsi);
    address.u.tsi.mnc = own.mnc;
    address.u.tsi.mcc = own.mcc;
}

void StripOwnNetwork(TetraAddress& address, const TetraAddress& ownTsi)
{
    if (address.kind != TETRA_ADDRESS_TSI)
        return;
    const OwnNetwork own = GetOwnNetwork(ownTsi);
    // Both must match the own network, so a TSI of a foreign network keeps them. While the own
    // identity is not a TSI, own is 0 and 0, and nothing changes.
    if (address.u.tsi.mnc == own.mnc && address.u.tsi.mcc == own.mcc) {
        address.u.tsi.mnc = 0;
        address.u.tsi.mcc = 0;
    }
}

TetraAddress MakeTsiAddress(std::uint32_t ssi, std::uint16_t mnc, std::uint16_t mcc)
{
    TetraAddress address {};
    address.kind = TETRA_ADDRESS_TSI;
    address.u.tsi.ssi = ssi;
    address.u.tsi.mnc = mnc;
    address.u.tsi.mcc = mcc;
    return address;
}

TetraAddress MakeDialledAddress(const char* characters)
{
    TetraAddress address {};
    address.kind = TETRA_ADDRESS_DIALLED;
    // A null pointer gives an empty dialled address. Longer text is cut at 24 characters, and no
    // terminator is stored.
    const std::size_t length = characters == nullptr ? 0 : std::strlen(characters);
    const auto count = static_cast<std::uint8_t>(std::min<std::size_t>(length, kMaxDialledCharacters));
    std::memcpy(address.u.dialled.digits, characters, count);
    address.u.dialled.count = count;
    return address;
}

TetraAddress MakeUnknownIdentity()
{
    TetraAddress address {};
    address.kind = TETRA_ADDRESS_UNKNOWN;
    return address;
}

TetraAddress MakeUserNumberAddress(std::uint32_t number)
{
    // Ten places hold any 32-bit value (4294967295 has 10 digits). Digits are collected least
    // significant first and then reversed, so 407 gives "407"; for 0 the loop never runs and the
    // address is empty.
    char digits[11] = {};
    int length = 0;
    char reversed[11];
    for (std::uint32_t n = number; n != 0; n /= 10)
        reversed[length++] = static_cast<char>('0' + n % 10);
    for (int i = 0; i < length; ++i)
        digits[i] = reversed[length - 1 - i];
    return MakeDialledAddress(digits);
}
