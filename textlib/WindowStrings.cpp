/*
 * Converts between std::string and raw buffers. IP texts come from the Addresses formatters, and
 * BufferToString copies a length-bounded or NUL-terminated buffer. The two hex functions move
 * bytes to and from upper-case hex digits: BytesToHexString writes the last byte first, and
 * HexStringToBytes with fromEnd reads that order back into buffer[0] onward. No state is kept
 * between calls.
 */
#include "textlib/WindowStrings.h"

#include <cstring>

#include "textlib/Addresses.h"

std::string IpAddressToString(std::uint32_t address, bool padded)
{
    return std::string((padded ? FormatIpAddressPadded(address) : FormatIpAddress(address)).View());
}

std::string BufferToString(const char* chars, std::int32_t length)
{
    if (chars == nullptr)
        return {};
    // -1 marks a NUL-terminated buffer; any other length below 1 gives an empty string.
    if (length == -1)
        return std::string(chars);
    if (length <= 0)
        return {};
    // A NUL within length ends the copy early: "ab\0cd" with length 5 gives "ab".
    const void* nul = std::memchr(chars, '\0', static_cast<std::size_t>(length));
    const auto n = nul == nullptr ? static_cast<std::size_t>(length)
                                  : static_cast<std::size_t>(static_cast<const char*>(nul) - chars);
    return std::string(chars, n);
}

namespace {

// Only digits and upper-case letters map; any other character reads as 0 instead of failing, which
// is why HexStringToBytes upper-cases its text first.
std::uint8_t HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<std::uint8_t>(c - '0');
    if (c >= 'A' && c <= 'F')
        return static_cast<std::uint8_t>(c - 'A' + 10);
    return 0;
}

std::string WithoutCarriageReturns(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\r')
            out.push_back(c);
    return out;
}

} // namespace

std::int32_t HexStringToBytes(std::uint8_t* buffer, std::int32_t size, std::string text, bool fromEnd)
{
    if (buffer == nullptr || size < 1)
        return 0;
    // Dropping every CR drops the CR of each CR LF pair and leaves its LF,
    // which the pair's removal would not: take the pairs out first.
    std::string joined;
    joined.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
            continue;
        }
        joined.push_back(text[i]);
    }
    text = WithoutCarriageReturns(joined);
    // Bytes the digits do not reach stay 0.
    std::memset(buffer, 0, static_cast<std::size_t>(size));
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    // From the end the digits go in pairs; an odd count would make the last
    // pair start before the text.
    const bool padded = fromEnd && text.size() % 2 != 0;
    if (padded)
        text.insert(text.begin(), '0');
    const std::size_t length = text.size();
    const auto capacity = static_cast<std::size_t>(size);
    std::size_t i = 0;
    for (; i < length && i / 2 < capacity; ++i) {
        // From the end, digit i reads pair i / 2 counted from the back, high digit first: with
        // "012345", digits 0 and 1 are "45", so buffer[0] = 0x45, buffer[1] = 0x23 and buffer[2] =
        // 0x01.
        const char c = fromEnd ? text[length - 2 * (i / 2 + 1) + i % 2] : text[i];
        const std::uint8_t value = HexValue(c);
        // Even digits set the high nibble and odd ones OR in the low one; reading "ABC" from the
        // front gives 0xAB and 0xC0.
        if (i % 2 == 0)
            buffer[i / 2] = static_cast<std::uint8_t>(value << 4);
        else
            buffer[i / 2] = static_cast<std::uint8_t>(buffer[i / 2] | value);
    }
    // The count is of digits read; the inserted '0' is not counted when all were read, so "12345"
    // returns 5. Reading stops after size bytes, at i = 2 * size.
    if (padded && i == length)
        --i;
    return static_cast<std::int32_t>(i);
}

std::int32_t BytesToHexString(std::string& output, const std::uint8_t* bytes, std::int32_t count)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    output.clear();
    if (bytes == nullptr || count < 1)
        return 0;
    output.reserve(static_cast<std::size_t>(count) * 2);
    // The last byte goes out first, so {0x01, 0x02} gives "0201"; output is cleared even when
    // nothing is written.
    for (std::int32_t i = count - 1; i >= 0; --i) {
        output.push_back(kDigits[bytes[i] >> 4]);
        output.push_back(kDigits[bytes[i] & 0x0F]);
    }
    return count;
}
