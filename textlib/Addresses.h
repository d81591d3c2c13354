// Texts of IPv4 addresses, terminal equipment identities and dialled digits.
// Same conventions as the number texts: formatters always produce a text,
// parsers leave their output untouched when they return false.
#pragma once

#include <cstdint>

#include "korvalden/DialDigitsRecord.h"
#include "textlib/BoundedString.h"
#include "textlib/Numbers.h"

constexpr std::uint8_t kEquipmentKindTei = 1;
constexpr std::uint8_t kEquipmentKindSimId = 2;
// Dialled digits held by a PackedDialDigits.
constexpr std::uint8_t kMaxDialDigits = 30;

#pragma pack(push, 1)
// A radio's equipment identity as the register stores it: a TEI is the u64
// (low 60 bits used) in the first 8 identity bytes, little-endian; a SIM
// identity is all 10 bytes.
struct EquipmentIdentity {
    std::uint8_t kind; // kEquipmentKindTei, kEquipmentKindSimId
    std::uint8_t unused;
    std::uint8_t identity[10];
};
#pragma pack(pop)
static_assert(sizeof(EquipmentIdentity) == 12);

// IPv4 addresses: the most significant byte is the first number of the
// dotted form (0xC0A80001 is 192.168.0.1).
CBoundedString<16> FormatIpAddress(std::uint32_t address);
// aaa.bbb.ccc.ddd, 15 characters.
CBoundedString<16> FormatIpAddressPadded(std::uint32_t address);
// Dots at 3, 7 and 11 and groups of digits of at most 255; a last group
// shorter than three digits reads as its value (an empty one as 0).
bool ParseIpAddressPadded(CBoundedString<16> text, std::uint32_t* address);

// 15 hex digits of the low 60 bits.
CBoundedString<16> FormatTei(std::uint64_t tei);
// The first 15 characters must be hex digits; later ones are not read.
bool ParseTei(CBoundedString<16> text, std::uint64_t* tei);
// 20 hex digits, byte 9 first.
CBoundedString<32> FormatSimId(Bytes10 sim);
// The first 20 characters must be hex digits; pair k gives byte 9 - k.
bool ParseSimId(CBoundedString<32> text, Bytes10* sim);
// "TEI=" + FormatTei, "SIM=" + FormatSimId, or "?" for another kind.
CBoundedString<32> FormatEquipmentIdentity(EquipmentIdentity identity);

// '0'-'9' 0 to 9, '*' 10, '#' 11, '+' 12, 'D' 13, 'E' 14, 'F' 15.
bool DialDigitValue(char c, std::uint8_t* value);
// The first 30 characters, each a dial digit; later ones are ignored.
bool ParseDialString(CBoundedString<32> text, PackedDialDigits* digits);
// One character per digit, at most 30 whatever the record's count.
CBoundedString<32> FormatDialString(PackedDialDigits digits);
