/*
 * Checks the std::string helpers: dotted IP address text, BufferToString reading fixed fields, and
 * hex conversion between text and byte buffers. BytesToHexString writes the last byte first, and
 * HexStringToBytes can fill from either end.
 */
#include "textlib/WindowStrings.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

TEST(WindowStrings, IpAddressPlainAndPadded)
{
    // The first octet sits in the top byte; the padded form gives each octet three digits.
    EXPECT_EQ(IpAddressToString(0xC0A80001, true), "192.168.000.001");
    EXPECT_EQ(IpAddressToString(0xC0A80001, false), "192.168.0.1");
    EXPECT_EQ(IpAddressToString(0, false), "0.0.0.0");
    EXPECT_EQ(IpAddressToString(0xFFFFFFFF, true), "255.255.255.255");
    EXPECT_FALSE(IsVisualThemeActive());
}

TEST(WindowStrings, BufferToStringReadsFieldsAndTexts)
{
    char field[24] = { 'a', 'b', 'c' };
    char full[4] = { 'w', 'x', 'y', 'z' };
    char inner[6] = { 'a', '\0', 'b', 'c', 'd', 'e' };
    struct Case {
        const char* name;
        const char* chars;
        std::int32_t length;
        std::string expected;
    };
    // A length of -1 reads a NUL-terminated text, any other negative or zero length gives empty,
    // and a positive length stops at the first NUL within it.
    const Case cases[] = {
        { "field with zeros", field, 24, "abc" },
        { "length 0", field, 0, "" },
        { "length -2", field, -2, "" },
        { "NUL-terminated", "hello", -1, "hello" },
        { "full field without NUL", full, 4, "wxyz" },
        { "shorter than the field", full, 2, "wx" },
        { "cut at the first NUL", inner, 6, "a" },
        { "null pointer", nullptr, 5, "" },
        { "null pointer, NUL-terminated", nullptr, -1, "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(BufferToString(c.chars, c.length), c.expected) << c.name;
}

TEST(WindowStrings, HexStringToBytes)
{
    struct Case {
        const char* name;
        std::string text;
        std::int32_t size;
        bool fromEnd;
        std::int32_t used;
        std::vector<std::uint8_t> bytes;
    };
    // Worked: "0123456789" read into 2 bytes from the end takes the pairs 89 then 67, using 4
    // digits; read forwards, it takes 01 and 23. CR LF pairs and lone CRs are skipped, so
    // "1\r\n2\r3" reads as 123 and the used count is 3.
    const Case cases[] = {
        { "mixed case", "0a1B", 4, false, 4, { 0x0A, 0x1B, 0, 0 } },
        { "mixed case from the end", "0a1B", 4, true, 4, { 0x1B, 0x0A, 0, 0 } },
        { "a letter beyond F counts as 0", "0G", 1, false, 2, { 0x00 } },
        { "ten digits into two bytes", "0123456789", 2, false, 4, { 0x01, 0x23 } },
        { "ten digits from the end into two bytes", "0123456789", 2, true, 4, { 0x89, 0x67 } },
        { "CR LF pairs and lone CRs dropped", "1\r\n2\r3", 2, false, 3, { 0x12, 0x30 } },
        { "a lone LF is a digit 0", "1\n", 1, false, 2, { 0x10 } },
        { "odd count forwards", "ABC", 2, false, 3, { 0xAB, 0xC0 } },
        // From the end an odd count reads as if one leading '0' stood
        // before it; the count is of the text's own characters.
        { "odd count from the end", "ABC", 2, true, 3, { 0xBC, 0x0A } },
        { "one digit from the end", "7", 1, true, 1, { 0x07 } },
        { "odd count from the end, buffer full first", "12345", 2, true, 4, { 0x45, 0x23 } },
        { "empty text zeroes the buffer", "", 3, false, 0, { 0, 0, 0 } },
    };
    for (const Case& c : cases) {
        // Preset to 0xEE so that bytes the text does not reach must show as zeroed.
        std::vector<std::uint8_t> buffer(static_cast<std::size_t>(c.size), 0xEE);
        EXPECT_EQ(HexStringToBytes(buffer.data(), c.size, c.text, c.fromEnd), c.used) << c.name;
        EXPECT_EQ(buffer, c.bytes) << c.name;
    }
}

TEST(WindowStrings, HexStringToBytesWithoutRoomUsesNothing)
{
    std::uint8_t byte = 0xEE;
    // A null buffer or a size of zero or less uses nothing and writes nothing.
    EXPECT_EQ(HexStringToBytes(nullptr, 4, "0102", false), 0);
    EXPECT_EQ(HexStringToBytes(&byte, 0, "0102", false), 0);
    EXPECT_EQ(HexStringToBytes(&byte, -1, "0102", true), 0);
    EXPECT_EQ(byte, 0xEE) << "nothing is written without room";
}

TEST(WindowStrings, BytesToHexStringPutsTheLastByteFirst)
{
    std::string text = "old";
    const std::uint8_t pair[] = { 0x00, 0xAB };
    // The result replaces the old text, and the count returned is of bytes.
    EXPECT_EQ(BytesToHexString(text, pair, 2), 2);
    EXPECT_EQ(text, "AB00");

    const std::uint32_t number = 0x0012F3A4;
    // The number's bytes in little-endian order, so printing them last first gives back the
    // number's own hex.
    std::array<std::uint8_t, 4> little { static_cast<std::uint8_t>(number), static_cast<std::uint8_t>(number >> 8),
        static_cast<std::uint8_t>(number >> 16), static_cast<std::uint8_t>(number >> 24) };
    EXPECT_EQ(BytesToHexString(text, little.data(), 4), 4);
    EXPECT_EQ(text, "0012F3A4");

    // A null pointer or a zero count empties the text and returns 0.
    EXPECT_EQ(BytesToHexString(text, nullptr, 3), 0);
    EXPECT_EQ(text, "");
    text = "old";
    EXPECT_EQ(BytesToHexString(text, pair, 0), 0);
    EXPECT_EQ(text, "");
}

TEST(WindowStrings, HexRoundTripFromTheEnd)
{
    const std::uint8_t bytes[] = { 0x01, 0x9F, 0xE0, 0x5C, 0x00 };
    std::string text;
    ASSERT_EQ(BytesToHexString(text, bytes, 5), 5);
    std::uint8_t back[5] = {};
    // 5 bytes make 10 digits, and reading from the end undoes the last-first order.
    EXPECT_EQ(HexStringToBytes(back, 5, text, true), 10);
    EXPECT_EQ(std::vector<std::uint8_t>(back, back + 5), std::vector<std::uint8_t>(bytes, bytes + 5));
}

} // namespace
