// Decimal and hexadecimal texts of numbers, byte-order swaps and two integer
// geometry helpers.
//
// Formatters always produce a text (cut at the capacity of their result).
// Parsers return true and write *out on success; on failure, or with a null
// out, they return false and write nothing. Decimal parsers accept only the
// digits 0-9 (an empty text is 0); hex parsers accept 0-9, A-F and a-f.
// Nothing here allocates.
#pragma once

#include <array>
#include <cstdint>

#include "textlib/BoundedString.h"

using Bytes10 = std::array<std::uint8_t, 10>;
using Bytes16 = std::array<std::uint8_t, 16>;

// ---- Decimal formatters ----------------------------------------------------

CBoundedString<16> FormatUInt(std::uint32_t value);
// Blank-padded to width (1 to 10; larger widths act as 10, 0 as 1).
CBoundedString<16> FormatUIntRightAligned(std::uint32_t value, std::uint16_t width);
// At least width digits with leading zeros (larger widths act as 10).
CBoundedString<16> FormatUIntZeroPadded(std::uint32_t value, std::uint16_t width);
// The last `decimals` digits after a ".", the width - decimals characters
// before them blank-padded: width + 1 characters ("   3.579545").
CBoundedString<16> FormatUIntFixedPoint(std::uint32_t value, std::uint16_t width, std::uint16_t decimals);
// The same with the leading zeros kept ("0003.579545").
CBoundedString<16> FormatUIntFixedPointZeroPadded(std::uint32_t value, std::uint16_t width, std::uint16_t decimals);
// Always signed: "+0", "-5".
CBoundedString<16> FormatIntSigned(std::int32_t value);
// Sign and digits right-aligned with blanks in width + 1 characters.
CBoundedString<16> FormatIntSignedWidth(std::int32_t value, std::uint16_t width);
// Sign, at least one integer digit, ".", decimals digits; blanks in front
// until the text without its point has width + 2 characters.
CBoundedString<16> FormatIntSignedFixedPoint(std::int32_t value, std::uint16_t width, std::uint16_t decimals);
// Sign, then zero-padded digits: width - decimals before the point and
// decimals after it ("-0012.34"), or width digits without decimals.
CBoundedString<16> FormatIntSignedFixedPointAligned(std::int32_t value, std::uint16_t width, std::uint16_t decimals);

// ---- Hexadecimal formatters (upper case) -------------------------------------

CBoundedString<16> FormatHex8(std::uint8_t value);
CBoundedString<16> FormatHex16(std::uint16_t value);
CBoundedString<16> FormatHex32(std::uint32_t value);
CBoundedString<32> FormatHex64(std::uint64_t value);
// The last byte first.
CBoundedString<32> FormatHexBytes10(Bytes10 bytes);
CBoundedString<32> FormatHexBytes16(Bytes16 bytes);
CBoundedString<64> FormatHexBytes16Text(Bytes16 bytes);
// The first byte first, no separator.
CBoundedString<128> FormatHexBytes(CBoundedString<32> bytes);
// The first byte first, one blank between bytes.
CBoundedString<128> FormatHexBytesSpaced(CBoundedString<32> bytes);

// ---- Parsers -----------------------------------------------------------------

bool HexDigitValue(char c, std::uint8_t* out);
bool HexPairValue(char high, char low, std::uint8_t* out);
bool ParseUInt16(CBoundedString<16> text, std::uint16_t* out);
// Values below 2^31.
bool ParseInt31(CBoundedString<16> text, std::uint32_t* out);
bool ParseUInt32(CBoundedString<16> text, std::uint32_t* out);
// +1 for '+', -1 for '-'.
bool ParseSignChar(char c, std::int32_t* out);
// A '+' or '-' first, then digits ("-2147483648" to "+2147483647"; a sign
// alone is 0).
bool ParseIntSigned(CBoundedString<16> text, std::int32_t* out);
// At most 8 hex digits.
bool ParseHex32(CBoundedString<16> text, std::uint32_t* out);
bool ParseHex64(CBoundedString<16> text, std::uint64_t* out);
// Up to 64 hex pairs into bytes; an odd last character is ignored and any bad
// pair makes the whole result empty.
CBoundedString<64> ParseHexBytes(CBoundedString<128> text);
// 32 hex digits (characters after them are ignored); the first pair gives
// the last byte.
bool ParseHexBytes16(CBoundedString<32> text, Bytes16* out);

// ---- Byte order and geometry -------------------------------------------------

constexpr std::uint16_t SwapBytes16(std::uint16_t value)
{
    return static_cast<std::uint16_t>((value << 8) | (value >> 8));
}

constexpr std::uint32_t SwapBytes32(std::uint32_t value)
{
    return (value << 24) | ((value << 8) & 0x00FF0000u) | ((value >> 8) & 0x0000FF00u) | (value >> 24);
}

// sqrt(x*x + y*y) truncated toward zero; the sum is taken in 64 bits and the
// root clamps at the largest i32 (32-bit sums overflowed above 46,340).
std::int32_t IntegerHypot(std::int32_t x, std::int32_t y);
// atan2(y, x) in whole degrees, rounded half away from zero (-180 to 180).
std::int32_t BearingDegrees(std::int32_t x, std::int32_t y);
