/*
 * Converts between texts and IPv4 addresses, TEIs, SIM identities, equipment-identity records and
 * packed dial digits. Formatters write characters into a local buffer, or build on the hex
 * formatters, and return a bounded string. Parsers check every character into a local value and
 * store through the pointer only at the end, so a false return leaves the output unchanged.
 */
#include "textlib/Addresses.h"

#include <cstring>

#include "textlib/DecimalDigits.h"

namespace {

// A character's position here is its dial-digit value, so this one string serves as the table for
// both parsing and formatting.
constexpr char kDialCharacters[] = "0123456789*#+DEF";

// The first count characters of text as hex digits, most significant first.
bool HexPrefix(std::string_view text, std::size_t count, std::uint64_t& value)
{
    if (text.size() < count)
        return false;
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t digit = 0;
        if (!HexDigitValue(text[i], &digit))
            return false;
        // Example: "1F" with count 2 gives 0x1 and then 0x1F, which is 31.
        sum = (sum << 4) | digit;
    }
    value = sum;
    return true;
}

// Four numbers of at least digits digits each, separated by dots.
CBoundedString<16> IpText(std::uint32_t address, int digits)
{
    char buffer[16];
    char* end = buffer;
    for (int shift = 24; shift >= 0; shift -= 8) {
        end = textlib_detail::WriteZeroPadded(end, (address >> shift) & 0xFF, digits);
        if (shift != 0)
            *end++ = '.';
    }
    CBoundedString<16> text;
    text.Append(buffer, static_cast<std::size_t>(end - buffer));
    return text;
}

} // namespace

CBoundedString<16> FormatIpAddress(std::uint32_t address)
{
    return IpText(address, 1);
}

CBoundedString<16> FormatIpAddressPadded(std::uint32_t address)
{
    return IpText(address, 3);
}

bool ParseIpAddressPadded(CBoundedString<16> text, std::uint32_t* address)
{
    const std::string_view view = text.View();
    // A size of at least 12 keeps the three dot reads in range; the last group is substr(12, 3),
    // which may hold 0 to 3 characters.
    if (address == nullptr || view.size() < 12 || view[3] != '.' || view[7] != '.' || view[11] != '.')
        return false;
    std::uint32_t result = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        // Each group is read like ParseUInt32 reads it: digits only, empty is 0.
        std::uint64_t group = 0;
        if (!textlib_detail::ParseDecimalDigits(view.substr(4 * k, 3), group) || group > 255)
            return false;
        result |= static_cast<std::uint32_t>(group) << (8 * (3 - k));
    }
    *address = result;
    return true;
}

CBoundedString<16> FormatTei(std::uint64_t tei)
{
    const CBoundedString<32> all = FormatHex64(tei);
    // Keeps 15 characters of FormatHex64's text, starting after its first character.
    return CBoundedString<16>(all.Mid(1, 15));
}

bool ParseTei(CBoundedString<16> text, std::uint64_t* tei)
{
    std::uint64_t value = 0;
    if (tei == nullptr || !HexPrefix(text.View(), 15, value))
        return false;
    *tei = value;
    return true;
}

CBoundedString<32> FormatSimId(Bytes10 sim)
{
    return FormatHexBytes10(sim);
}

bool ParseSimId(CBoundedString<32> text, Bytes10* sim)
{
    if (sim == nullptr || text.Length() < 20)
        return false;
    Bytes10 bytes {};
    for (std::uint16_t k = 0; k < 10; ++k) {
        // Pair k goes to byte 9 - k, so the first two characters are byte 9.
        if (!HexPairValue(
                text[static_cast<std::uint16_t>(2 * k)], text[static_cast<std::uint16_t>(2 * k + 1)], &bytes[9 - k]))
            return false;
    }
    *sim = bytes;
    return true;
}

CBoundedString<32> FormatEquipmentIdentity(EquipmentIdentity identity)
{
    if (identity.kind == kEquipmentKindTei) {
        std::uint64_t tei = 0;
        // Byte 7 is shifted in first and so ends up most significant: bytes 0x01, 0x02 followed by
        // zeros give 0x0201.
        for (int i = 7; i >= 0; --i)
            tei = (tei << 8) | identity.identity[i];
        return CBoundedString<32>("TEI=") + FormatTei(tei);
    }
    if (identity.kind == kEquipmentKindSimId) {
        Bytes10 sim {};
        std::memcpy(sim.data(), identity.identity, sim.size());
        return CBoundedString<32>("SIM=") + FormatSimId(sim);
    }
    return CBoundedString<32>("?");
}

bool DialDigitValue(char c, std::uint8_t* value)
{
    // For '\0', strchr would find the terminating NUL and give it the value 16, so that character
    // is refused first.
    if (c == '\0' || value == nullptr)
        return false;
    const char* found = std::strchr(kDialCharacters, c);
    if (found == nullptr)
        return false;
    *value = static_cast<std::uint8_t>(found - kDialCharacters);
    return true;
}

bool ParseDialString(CBoundedString<32> text, PackedDialDigits* digits)
{
    if (digits == nullptr)
        return false;
    const std::uint16_t count = std::min<std::uint16_t>(text.Length(), kMaxDialDigits);
    PackedDialDigits packed {};
    packed.count = static_cast<std::uint8_t>(count);
    for (std::uint16_t k = 0; k < count; ++k) {
        std::uint8_t value = 0;
        if (!DialDigitValue(text[k], &value))
            return false;
        // Two digits share each byte, with even positions in the high nibble: "12#" gives 0x12,
        // 0xB0 and count 3. An empty text succeeds with count 0.
        packed.digits[k / 2] |= static_cast<std::uint8_t>(k % 2 == 0 ? value << 4 : value);
    }
    *digits = packed;
    return true;
}

CBoundedString<32> FormatDialString(PackedDialDigits digits)
{
    const int count = std::min<int>(digits.count, kMaxDialDigits);
    CBoundedString<32> text;
    for (int k = 0; k < count; ++k) {
        const std::uint8_t byte = digits.digits[k / 2];
        // A nibble is at most 15, so the index stays within the 16 dial characters.
        text.AppendChar(kDialCharacters[k % 2 == 0 ? byte >> 4 : byte & 0xF]);
    }
    return text;
}
