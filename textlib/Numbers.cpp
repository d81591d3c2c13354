/*
 * Turns numbers into fixed-width decimal and hex texts and parses such texts back. Unsigned
 * decimal formatters start from a ten-character printout of a u32 (PrintU32Field). CutLeadingFill
 * then trims that printout, or FixedPointSlice cuts it around a decimal point; signed formatters
 * start from PrintSigned's sign-and-digits text instead. Hex formatters index kHexDigits by
 * nibble. Decimal parsers accumulate in 64 bits through textlib_detail::ParseDecimalDigits and
 * range-check only after the whole text is read, and the hex parsers share HexValue. No function
 * keeps state between calls, and IntegerHypot and BearingDegrees stand apart as integer wrappers
 * over sqrt and atan2.
 */
#include "textlib/Numbers.h"

#include "textlib/DecimalDigits.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

// Indexed by a nibble 0..15, so every hex formatter here writes upper-case digits.
constexpr char kHexDigits[] = "0123456789ABCDEF";
// Every u32 fits in ten decimal digits: the fixed-width printouts below are
// the "%10u" / "%010u" / "%011d" fields these texts are cut from.
constexpr int kU32Digits = 10;

// value in ten characters, right-aligned, padded with fill.
void PrintU32Field(std::uint32_t value, char fill, char (&field)[kU32Digits])
{
    // Digits are written from the right end, least significant first, so 42 with fill ' ' becomes
    // eight blanks and then "42"; the do-while writes a single '0' for a zero value.
    int i = kU32Digits;
    do {
        field[--i] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (i > 0)
        field[--i] = fill;
}

// Skips leading fill characters of a ten-character field, keeping at least
// width characters (width taken as 1 to 10).
template <std::uint16_t N>
CBoundedString<N> CutLeadingFill(const char (&field)[kU32Digits], char fill, std::uint16_t width)
{
    // limit caps the skip so at least width characters survive, and never all ten: width 5 gives
    // limit 5, so "        42" keeps "   42"; width 0 gives 9 (one character kept), and widths
    // above 10 make it negative, so nothing is skipped.
    const int limit = std::min(kU32Digits - 1, kU32Digits - static_cast<int>(width));
    int skipped = 0;
    // Stops at the first non-fill character, so a value longer than width keeps all its digits:
    // 1234567 at width 3 skips only its three blanks.
    while (skipped < limit && field[skipped] == fill)
        ++skipped;
    CBoundedString<N> result;
    result.Append(field + skipped, static_cast<std::size_t>(kU32Digits - skipped));
    return result;
}

// The width - decimals characters ending where the last decimals characters
// of the ten-character field begin, ".", and those decimals characters:
// width + 1 characters in all. Widths beyond the field are made up with fill
// in front (none for '\0'), dropped first where the result would pass its 16
// characters.
CBoundedString<16> FixedPointSlice(
    const char (&field)[kU32Digits], std::uint16_t width, std::uint16_t decimals, char fill)
{
    // Worked case from FormatUIntFixedPointZeroPadded(3579545, 10, 6): the field is "0003579545",
    // fraction 6, wanted 4, integer 4, no padding and point 4, giving "0003" + "." + "579545".
    const int fraction = std::min<int>(decimals, kU32Digits);
    const int wanted = std::max(static_cast<int>(width) - static_cast<int>(decimals), 0);
    // integer is clipped to the field left of the point; the shortfall wanted - integer is all
    // that padding can make up.
    const int integer = std::min(wanted, kU32Digits - fraction);
    // Padding is also capped so the whole text stays at most 16 characters: width 20 with 2
    // decimals wants 10 fill characters but gets 5. The cap is never negative, since integer +
    // fraction is at most 10.
    const int padding = fill == '\0' ? 0 : std::min(wanted - integer, 16 - (integer + 1 + fraction));
    const int point = kU32Digits - fraction;
    CBoundedString<16> result;
    for (int i = 0; i < padding; ++i)
        result.AppendChar(fill);
    // Only the integer characters just left of the point are taken, so higher digits are dropped:
    // 123456 at width 4 with 2 decimals gives "34.56".
    result.Append(field + point - integer, static_cast<std::size_t>(integer));
    result.AppendChar('.');
    result.Append(field + point, static_cast<std::size_t>(fraction));
    return result;
}

// Sign and decimal digits of value ("%+d"), returns the character count.
int PrintSigned(std::int32_t value, char (&out)[12])
{
    out[0] = value < 0 ? '-' : '+';
    // Negating in unsigned arithmetic keeps INT32_MIN defined: its magnitude 2147483648 fits in a
    // u32 and prints as ten digits.
    const std::uint32_t magnitude = value < 0 ? static_cast<std::uint32_t>(0u - static_cast<std::uint32_t>(value))
                                              : static_cast<std::uint32_t>(value);
    // After the sign there is room for 11 characters, more than the ten digits any u32 needs.
    const auto end = std::to_chars(out + 1, out + sizeof(out), magnitude).ptr;
    return static_cast<int>(end - out);
}

// Emits nibbles from the most significant one down, so digits fixes the width and keeps leading
// zeros: FormatHex16(0x2A) shifts by 12, 8, 4 and 0 and gives "002A".
template <std::uint16_t N, typename T> CBoundedString<N> HexDigitsOf(T value, int digits)
{
    CBoundedString<N> result;
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        result.AppendChar(kHexDigits[(value >> shift) & 0xF]);
    return result;
}

// Walks the array from its last index down, so {0x01, 0x02} becomes "0201".
template <std::uint16_t N, std::size_t M> CBoundedString<N> HexLastByteFirst(const std::array<std::uint8_t, M>& bytes)
{
    CBoundedString<N> result;
    for (std::size_t i = M; i-- > 0;) {
        result.AppendChar(kHexDigits[bytes[i] >> 4]);
        result.AppendChar(kHexDigits[bytes[i] & 0xF]);
    }
    return result;
}

// Returns -1 for anything that is not a hex digit of either case; callers test for a negative
// value.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Shifts four bits per digit with no overflow check, so only up to 16 digits keep every bit; an
// empty text gives 0, and value is written only when every character is a hex digit.
bool ParseHexDigits(std::string_view digits, std::uint64_t& value)
{
    std::uint64_t sum = 0;
    for (const char c : digits) {
        const int v = HexValue(c);
        if (v < 0)
            return false;
        sum = (sum << 4) | static_cast<std::uint64_t>(v);
    }
    value = sum;
    return true;
}

} // namespace

// Ten characters hold any u32, and no padding is added.
CBoundedString<16> FormatUInt(std::uint32_t value)
{
    char buffer[kU32Digits];
    const auto end = std::to_chars(buffer, buffer + sizeof(buffer), value).ptr;
    CBoundedString<16> result;
    result.Append(buffer, static_cast<std::size_t>(end - buffer));
    return result;
}

CBoundedString<16> FormatUIntRightAligned(std::uint32_t value, std::uint16_t width)
{
    char field[kU32Digits];
    PrintU32Field(value, ' ', field);
    return CutLeadingFill<16>(field, ' ', width);
}

// Same cut as FormatUIntRightAligned but with '0' as fill, so 42 at width 5 gives "00042" and
// widths above 10 give all ten digits.
CBoundedString<16> FormatUIntZeroPadded(std::uint32_t value, std::uint16_t width)
{
    char field[kU32Digits];
    PrintU32Field(value, '0', field);
    return CutLeadingFill<16>(field, '0', width);
}

CBoundedString<16> FormatUIntFixedPoint(std::uint32_t value, std::uint16_t width, std::uint16_t decimals)
{
    // With no decimals there is no point to place, so the text is only right-aligned.
    if (decimals == 0)
        return FormatUIntRightAligned(value, width);
    char field[kU32Digits];
    PrintU32Field(value, '0', field);
    // Leading zeros become blanks, but one digit stays before the decimals.
    const int lastBlank = kU32Digits - std::min<int>(decimals, kU32Digits) - 1;
    for (int i = 0; i < lastBlank && field[i] == '0'; ++i)
        field[i] = ' ';
    return FixedPointSlice(field, width, decimals, ' ');
}

CBoundedString<16> FormatUIntFixedPointZeroPadded(std::uint32_t value, std::uint16_t width, std::uint16_t decimals)
{
    char field[kU32Digits];
    PrintU32Field(value, '0', field);
    if (decimals == 0) {
        // Without decimals the last min(width, 10) digits are kept as they are, so higher digits
        // are dropped (12345 at width 3 gives "345") and width 0 gives an empty text.
        const int kept = std::min<int>(width, kU32Digits);
        CBoundedString<16> result;
        result.Append(field + kU32Digits - kept, static_cast<std::size_t>(kept));
        return result;
    }
    return FixedPointSlice(field, width, decimals, '0');
}

CBoundedString<16> FormatIntSigned(std::int32_t value)
{
    char buffer[12];
    const int n = PrintSigned(value, buffer);
    CBoundedString<16> result;
    result.Append(buffer, static_cast<std::size_t>(n));
    return result;
}

CBoundedString<16> FormatIntSignedWidth(std::int32_t value, std::uint16_t width)
{
    char buffer[12];
    const int n = PrintSigned(value, buffer);
    // The field of width + 1 characters, cut at the result's capacity like
    // every other text.
    const std::uint32_t field
        = std::max<std::uint32_t>(static_cast<std::uint32_t>(width) + 1, static_cast<std::uint32_t>(n));
    // Example: -5 at width 4 has n 2 and a field of 5, so three blanks precede it: "   -5".
    // Because of the max, a printout longer than width + 1 gets no blanks and is not shortened.
    CBoundedString<16> result;
    for (std::uint32_t blanks = field - static_cast<std::uint32_t>(n);
         blanks > 0 && result.Length() < result.Capacity(); --blanks)
        result.AppendChar(' ');
    result.Append(buffer, static_cast<std::size_t>(n));
    return result;
}

CBoundedString<16> FormatIntSignedFixedPoint(std::int32_t value, std::uint16_t width, std::uint16_t decimals)
{
    if (decimals == 0)
        return FormatIntSignedWidth(value, width);
    // "%+0<decimals + 2>d": the sign and at least decimals + 1 digits.
    char buffer[12];
    const int n = PrintSigned(value, buffer);
    CBoundedString<16> text;
    // The sign goes first so the zeros land between it and the digits: -5 with 2 decimals gets
    // max(4, 2) - 2 = 2 zeros, making "-005", and the point then gives "-0.05".
    text.AppendChar(buffer[0]);
    for (std::uint32_t zeros
         = std::max<std::uint32_t>(static_cast<std::uint32_t>(decimals) + 2, static_cast<std::uint32_t>(n))
             - static_cast<std::uint32_t>(n);
         zeros > 0 && text.Length() < text.Capacity(); --zeros)
        text.AppendChar('0');
    text.Append(buffer + 1, static_cast<std::size_t>(n - 1));
    // The point goes before the last decimals characters, but never before
    // the sign when the printout was cut.
    const std::uint16_t fraction = std::min<std::uint16_t>(decimals, static_cast<std::uint16_t>(text.Length() - 1));
    text.Insert(static_cast<std::uint16_t>(text.Length() - fraction), 1, ".");
    // Blanks in front until the text without its point has width + 2
    // characters; a full result ends the padding (wide fields never would).
    while (static_cast<std::uint32_t>(text.Length() - 1) < static_cast<std::uint32_t>(width) + 2
        && text.Length() < text.Capacity())
        text.Insert(0, 1, " ");
    // Continuing the example at width 4: "-0.05" has 4 characters without its point, fewer than 6,
    // so two blanks are added and the result is "  -0.05", width + 3 characters.
    return text;
}

CBoundedString<16> FormatIntSignedFixedPointAligned(std::int32_t value, std::uint16_t width, std::uint16_t decimals)
{
    // "%011d" is a '-' or '0' and then the ten digits of the magnitude; the
    // slices below stay within those ten digits.
    const std::uint32_t magnitude = value < 0 ? static_cast<std::uint32_t>(0u - static_cast<std::uint32_t>(value))
                                              : static_cast<std::uint32_t>(value);
    char field[kU32Digits];
    PrintU32Field(magnitude, '0', field);
    // A placeholder first character holds the sign's slot so the digits follow it; it is
    // overwritten once the digits are in place.
    CBoundedString<16> result;
    if (decimals == 0) {
        const int kept = std::min<int>(width, kU32Digits);
        result.AppendChar(' ');
        result.Append(field + kU32Digits - kept, static_cast<std::size_t>(kept));
    } else {
        result.AppendChar(' ');
        // '\0' turns padding off, so only the slice follows: -1234 at width 6 with 2 decimals
        // takes "0012", "." and "34" from "0000001234" and, after the sign, gives "-0012.34".
        result += FixedPointSlice(field, width, decimals, '\0');
    }
    // Zero counts as non-negative and gets '+'.
    result[0] = value < 0 ? '-' : '+';
    return result;
}

CBoundedString<16> FormatHex8(std::uint8_t value)
{
    return HexDigitsOf<16>(value, 2);
}
CBoundedString<16> FormatHex16(std::uint16_t value)
{
    return HexDigitsOf<16>(value, 4);
}
CBoundedString<16> FormatHex32(std::uint32_t value)
{
    return HexDigitsOf<16>(value, 8);
}
CBoundedString<32> FormatHex64(std::uint64_t value)
{
    // Sixteen digits need the 32-character result.
    return HexDigitsOf<32>(value, 16);
}

CBoundedString<32> FormatHexBytes10(Bytes10 bytes)
{
    return HexLastByteFirst<32>(bytes);
}
CBoundedString<32> FormatHexBytes16(Bytes16 bytes)
{
    return HexLastByteFirst<32>(bytes);
}
CBoundedString<64> FormatHexBytes16Text(Bytes16 bytes)
{
    return HexLastByteFirst<64>(bytes);
}

CBoundedString<128> FormatHexBytes(CBoundedString<32> bytes)
{
    CBoundedString<128> result;
    // The cast to unsigned char keeps bytes above 127 in 0..255, so both nibbles index kHexDigits.
    for (const char c : bytes.View()) {
        const auto b = static_cast<unsigned char>(c);
        result.AppendChar(kHexDigits[b >> 4]);
        result.AppendChar(kHexDigits[b & 0xF]);
    }
    return result;
}

CBoundedString<128> FormatHexBytesSpaced(CBoundedString<32> bytes)
{
    CBoundedString<128> result;
    for (const char c : bytes.View()) {
        const auto b = static_cast<unsigned char>(c);
        // A blank goes before every byte but the first, so 32 bytes make 95 characters, within
        // 128.
        if (!result.IsEmpty())
            result.AppendChar(' ');
        result.AppendChar(kHexDigits[b >> 4]);
        result.AppendChar(kHexDigits[b & 0xF]);
    }
    return result;
}

bool HexDigitValue(char c, std::uint8_t* out)
{
    const int v = HexValue(c);
    // A null out is refused before anything is written.
    if (v < 0 || out == nullptr)
        return false;
    *out = static_cast<std::uint8_t>(v);
    return true;
}

bool HexPairValue(char high, char low, std::uint8_t* out)
{
    // high gives the upper nibble: 'a' and '5' give 0xA5.
    const int h = HexValue(high);
    const int l = HexValue(low);
    if (h < 0 || l < 0 || out == nullptr)
        return false;
    *out = static_cast<std::uint8_t>((h << 4) | l);
    return true;
}

bool ParseUInt16(CBoundedString<16> text, std::uint16_t* out)
{
    std::uint64_t value = 0;
    // At most 16 digits sum exactly in 64 bits, so the range check sees the true value: "65536"
    // fails and "00065535" passes.
    if (out == nullptr || !textlib_detail::ParseDecimalDigits(text.View(), value) || value > 0xFFFF)
        return false;
    *out = static_cast<std::uint16_t>(value);
    return true;
}

bool ParseInt31(CBoundedString<16> text, std::uint32_t* out)
{
    std::uint64_t value = 0;
    if (out == nullptr || !textlib_detail::ParseDecimalDigits(text.View(), value) || value > 0x7FFFFFFF)
        return false;
    *out = static_cast<std::uint32_t>(value);
    return true;
}

bool ParseUInt32(CBoundedString<16> text, std::uint32_t* out)
{
    std::uint64_t value = 0;
    if (out == nullptr || !textlib_detail::ParseDecimalDigits(text.View(), value) || value > 0xFFFFFFFF)
        return false;
    *out = static_cast<std::uint32_t>(value);
    return true;
}

bool ParseSignChar(char c, std::int32_t* out)
{
    if ((c != '+' && c != '-') || out == nullptr)
        return false;
    *out = c == '+' ? 1 : -1;
    return true;
}

bool ParseIntSigned(CBoundedString<16> text, std::int32_t* out)
{
    std::int32_t sign = 0;
    std::uint64_t value = 0;
    // The sign is required as text[0] and the digits are the rest, so "+" alone parses as 0 and
    // "12" fails.
    if (out == nullptr || text.IsEmpty() || !ParseSignChar(text[0], &sign)
        || !textlib_detail::ParseDecimalDigits(text.View().substr(1), value))
        return false;
    // A '-' allows one more than a '+', so "-2147483648" parses while "+2147483648" fails; the
    // negation is done in 64 bits, where 2147483648 is representable.
    if (value > (sign > 0 ? 0x7FFFFFFFull : 0x80000000ull))
        return false;
    *out = static_cast<std::int32_t>(sign > 0 ? static_cast<std::int64_t>(value) : -static_cast<std::int64_t>(value));
    return true;
}

bool ParseHex32(CBoundedString<16> text, std::uint32_t* out)
{
    std::uint64_t value = 0;
    // The limit counts characters, not value: "000000001" is refused although its value fits.
    if (out == nullptr || text.Length() > 8 || !ParseHexDigits(text.View(), value))
        return false;
    *out = static_cast<std::uint32_t>(value);
    return true;
}

bool ParseHex64(CBoundedString<16> text, std::uint64_t* out)
{
    std::uint64_t value = 0;
    if (out == nullptr || !ParseHexDigits(text.View(), value))
        return false;
    *out = value;
    return true;
}

CBoundedString<64> ParseHexBytes(CBoundedString<128> text)
{
    CBoundedString<64> result;
    // Pairs come from the length rounded down, so an odd last character is never read; 64 pairs
    // fill the result.
    const std::uint16_t pairs = std::min<std::uint16_t>(text.Length() / 2, 64);
    for (std::uint16_t k = 0; k < pairs; ++k) {
        std::uint8_t byte = 0;
        if (!HexPairValue(text[static_cast<std::uint16_t>(2 * k)], text[static_cast<std::uint16_t>(2 * k + 1)], &byte))
            return CBoundedString<64>();
        result.AppendChar(static_cast<char>(byte));
    }
    return result;
}

bool ParseHexBytes16(CBoundedString<32> text, Bytes16* out)
{
    if (out == nullptr || text.Length() < 32)
        return false;
    // Decoding into a local array leaves *out untouched when a later pair is bad.
    Bytes16 bytes {};
    for (std::uint16_t k = 0; k < 16; ++k) {
        // Pair k lands in byte 15 - k, the reverse of FormatHexBytes16, which prints the last byte
        // first.
        if (!HexPairValue(
                text[static_cast<std::uint16_t>(2 * k)], text[static_cast<std::uint16_t>(2 * k + 1)], &bytes[15 - k]))
            return false;
    }
    *out = bytes;
    return true;
}

std::int32_t IntegerHypot(std::int32_t x, std::int32_t y)
{
    // Each square is taken in 64 bits; the largest, (-2^31)^2 = 2^62, fits, and two of them give
    // at most 2^63, within u64.
    const auto square = [](std::int32_t v) {
        const std::int64_t wide = v;
        return static_cast<std::uint64_t>(wide * wide);
    };
    const std::uint64_t sum = square(x) + square(y); // at most 2^63
    // The double root can be one off above 2^53; settle it on the exact floor.
    std::uint64_t root = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(sum)));
    // Both loops settle root on the exact floor: x 3 and y 4 give sum 25 and root 5. root stays
    // near or below 3.04e9, so (root + 1) squared does not overflow u64.
    while (root > 0 && root * root > sum)
        --root;
    while ((root + 1) * (root + 1) <= sum)
        ++root;
    // The root of 2^63 is about 3.04e9, above INT32_MAX, so IntegerHypot(INT32_MIN, INT32_MIN)
    // returns 2147483647.
    return static_cast<std::int32_t>(std::min<std::uint64_t>(root, std::numeric_limits<std::int32_t>::max()));
}

std::int32_t BearingDegrees(std::int32_t x, std::int32_t y)
{
    // The factor turns radians into degrees: x 0 and y 1 give atan2 = pi/2 and the result 90.
    return static_cast<std::int32_t>(
        std::lround(std::atan2(static_cast<double>(y), static_cast<double>(x)) * 57.2957795));
}
