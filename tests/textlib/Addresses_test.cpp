/*
 * Tests the text forms of addresses: dotted IPv4 addresses, plain and with three-digit groups,
 * 15-digit hexadecimal TEIs, 20-digit SIM identities, and dial strings packed two digits per byte.
 * Each test pairs fixed cases with seeded random round trips through format and parse. The fixed
 * cases pin exact texts and the edge rules of the parsers. Every parser is also checked to leave
 * its output exactly as it was when it refuses a text: the output is filled with a marker value
 * first and compared afterwards.
 */
#include "textlib/Addresses.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "TextTestSupport.h"

namespace {

TEST(IpAddressText, FormatAndParse)
{
    struct Case {
        std::uint32_t address;
        const char* plain;
        const char* padded;
    };
    const Case cases[] = {
        { 0, "0.0.0.0", "000.000.000.000" },
        { 0xFFFFFFFF, "255.255.255.255", "255.255.255.255" },
        { 0x0A000102, "10.0.1.2", "010.000.001.002" },
        { 0xC0A80001, "192.168.0.1", "192.168.000.001" },
        { 0x7F000001, "127.0.0.1", "127.000.000.001" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Text(FormatIpAddress(c.address)), c.plain);
        EXPECT_EQ(Text(FormatIpAddressPadded(c.address)), c.padded);
        // back starts at 1, so the zero-address case proves the parser really wrote its result.
        std::uint32_t back = 1;
        EXPECT_TRUE(ParseIpAddressPadded(c.padded, &back)) << c.padded;
        EXPECT_EQ(back, c.address) << c.padded;
    }

    struct ParseCase {
        const char* text;
        bool ok;
        std::uint32_t address;
    };
    const ParseCase parses[] = {
        { "256.000.000.001", false, 0 },
        { "010-000-001-002", false, 0 },
        { "010.000.001.25a", false, 0 },
        { "a10.000.001.002", false, 0 },
        { "010.0 0.001.002", false, 0 },
        { "010.000.001.+02", false, 0 },
        { "010.000.001.256", false, 0 },
        { "010.000.001.", true, 0x0A000100 },  // empty last group
        { "010.000.001.2", true, 0x0A000102 }, // short last group
        { "010.000.001.02", true, 0x0A000102 },
        { "010.000.001.0025", true, 0x0A000102 }, // the 16th character is not read
        { "010.000.001", false, 0 },
        { "", false, 0 },
        { "...............", false, 0 },
        { "10.0.1.2", false, 0 },
    };
    for (const ParseCase& c : parses) {
        // The marker must survive every refused text; an accepted text is compared with its
        // address instead.
        std::uint32_t out = 0xA5A5A5A5;
        EXPECT_EQ(ParseIpAddressPadded(c.text, &out), c.ok) << Visible(c.text);
        EXPECT_EQ(out, c.ok ? c.address : 0xA5A5A5A5) << Visible(c.text);
    }

    // Seeded, so a failing word repeats on every run; every 32-bit word must come back unchanged
    // from its padded text.
    CRandomText random(1103);
    for (int i = 0; i < 20000; ++i) {
        const std::uint32_t address = random.Word();
        std::uint32_t back = 0;
        ASSERT_TRUE(ParseIpAddressPadded(FormatIpAddressPadded(address), &back));
        ASSERT_EQ(back, address);
    }
}

TEST(EquipmentIdentityText, TeiAndSim)
{
    // A TEI shows its low 60 bits as 15 upper-case hex digits, so the top nibble F of the second
    // case is dropped.
    EXPECT_EQ(Text(FormatTei(0x123456789ABCDEFull)), "123456789ABCDEF");
    EXPECT_EQ(Text(FormatTei(0xF123456789ABCDEFull)), "123456789ABCDEF") << "bits above 59 are not shown";
    EXPECT_EQ(Text(FormatTei(0)), "000000000000000");

    struct Case {
        const char* text;
        bool ok;
        std::uint64_t tei;
    };
    // Parsing takes hex digits of either case, needs all 15 of them and does not read what
    // follows.
    const Case teis[] = {
        { "123456789abcdef", true, 0x123456789ABCDEFull },
        { "FFFFFFFFFFFFFFF", true, 0xFFFFFFFFFFFFFFFull },
        { "123456789ABCDEFG", true, 0x123456789ABCDEFull }, // characters after 15 are not read
        { "G23456789ABCDEF", false, 0 },
        { "1234567G9ABCDEF", false, 0 },
        { "123456789ABCDEG", false, 0 },
        { "123456789ABCDE", false, 0 },
        { "", false, 0 },
    };
    for (const Case& c : teis) {
        std::uint64_t out = 7;
        EXPECT_EQ(ParseTei(c.text, &out), c.ok) << c.text;
        EXPECT_EQ(out, c.ok ? c.tei : 7u) << c.text;
    }

    // A SIM identity prints its last byte first: sim[9] = 0xFE gives the leading "FE" and sim[0] =
    // 0x01 the closing "01".
    const Bytes10 sim = { 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x10, 0xFE };
    EXPECT_EQ(Text(FormatSimId(sim)), "FE10EFCDAB8967452301");
    Bytes10 back {};
    EXPECT_TRUE(ParseSimId("fe10efcdab8967452301", &back));
    EXPECT_EQ(back, sim);
    // Each refused text below must leave back exactly as the good parse left it.
    const Bytes10 untouched = back;
    EXPECT_FALSE(ParseSimId("FE10EFCDAB896745230", &back)) << "19 digits";
    EXPECT_FALSE(ParseSimId("FE10EFCDAB896745230X", &back)) << "bad last digit";
    EXPECT_FALSE(ParseSimId("XE10EFCDAB8967452301", &back)) << "bad first digit";
    EXPECT_EQ(back, untouched);
    // Only the first 20 digits are read, and the final pair "01" lands in byte 0.
    EXPECT_TRUE(ParseSimId("00000000000000000001trailing", &back));
    EXPECT_EQ(back[0], 1);

    // The TEI identity's first eight bytes are read low byte first, giving 0xF123456789ABCDEF; its
    // top nibble is then dropped as in FormatTei, and the last two bytes are not shown. Kinds
    // other than TEI and SIM, here 0 and 3, format as "?".
    EquipmentIdentity tei { kEquipmentKindTei, 0, { 0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0xF1, 0x55, 0x66 } };
    EquipmentIdentity simIdentity { kEquipmentKindSimId, 0, {} };
    std::memcpy(simIdentity.identity, sim.data(), sim.size());
    EquipmentIdentity other { 0, 0, {} };
    EquipmentIdentity three { 3, 0, {} };
    EXPECT_EQ(Text(FormatEquipmentIdentity(tei)), "TEI=123456789ABCDEF");
    EXPECT_EQ(Text(FormatEquipmentIdentity(simIdentity)), "SIM=FE10EFCDAB8967452301");
    EXPECT_EQ(Text(FormatEquipmentIdentity(other)), "?");
    EXPECT_EQ(Text(FormatEquipmentIdentity(three)), "?");

    CRandomText random(60);
    for (int i = 0; i < 20000; ++i) {
        // Shifting right by 4 keeps 60 bits, the width a TEI text carries, so the round trip can
        // be exact.
        const std::uint64_t value = ((static_cast<std::uint64_t>(random.Word()) << 32) | random.Word()) >> 4;
        std::uint64_t teiBack = 0;
        ASSERT_TRUE(ParseTei(FormatTei(value), &teiBack));
        ASSERT_EQ(teiBack, value);
        Bytes10 bytes {};
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(random.Word());
        Bytes10 bytesBack {};
        ASSERT_TRUE(ParseSimId(FormatSimId(bytes), &bytesBack));
        ASSERT_EQ(bytesBack, bytes);
    }
}

// Builds an expected packed record: the count, the given bytes at the front, and every later byte
// zero.
PackedDialDigits Packed(std::uint8_t count, std::initializer_list<std::uint8_t> bytes)
{
    PackedDialDigits digits {};
    digits.count = count;
    std::size_t i = 0;
    for (const std::uint8_t b : bytes)
        digits.digits[i++] = b;
    return digits;
}

TEST(DialDigitText, ParseAndFormat)
{
    // A digit's value is its place in this alphabet, so '*' is 10, '#' 11 and 'F' 15, and
    // lower-case letters are refused. A refused character must leave value at 99.
    const std::string alphabet = "0123456789*#+DEF";
    for (int c = 0; c < 256; ++c) {
        const std::size_t expected = c == 0 ? std::string::npos : alphabet.find(static_cast<char>(c));
        std::uint8_t value = 99;
        EXPECT_EQ(DialDigitValue(static_cast<char>(c), &value), expected != std::string::npos) << c;
        EXPECT_EQ(value, expected != std::string::npos ? expected : 99u) << c;
    }

    struct Case {
        const char* text;
        bool ok;
        PackedDialDigits packed;
    };
    // Digits pack high nibble first: "*31#" is 10, 3, 1, 11, so 0xA3 0x1B. An odd count leaves the
    // last low nibble zero, as "7" gives 0x70, and at most 30 digits are read.
    const Case cases[] = {
        { "*31#", true, Packed(4, { 0xA3, 0x1B }) },
        { "", true, Packed(0, {}) },
        { "7", true, Packed(1, { 0x70 }) },
        { "0123456789*#+DEF", true, Packed(16, { 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF }) },
        { "12X", false, {} },
        { "X12", false, {} },
        { "1X2", false, {} },
        { "12d", false, {} },
        { " 12", false, {} },
        { "0123456789012345678901234567890", true,
            Packed(30, { 0x01, 0x23, 0x45, 0x67, 0x89, 0x01, 0x23, 0x45, 0x67, 0x89, 0x01, 0x23, 0x45, 0x67, 0x89 }) },
        { "012345678901234567890123456789X", true, // the 31st character is not read
            Packed(30, { 0x01, 0x23, 0x45, 0x67, 0x89, 0x01, 0x23, 0x45, 0x67, 0x89, 0x01, 0x23, 0x45, 0x67, 0x89 }) },
    };
    for (const Case& c : cases) {
        PackedDialDigits out;
        // The whole record starts as 0x5A, unused bytes included. A refused text must change no
        // byte, and an accepted one must zero every byte past its digits to match the expected
        // record.
        std::memset(&out, 0x5A, sizeof(out));
        PackedDialDigits sentinel = out;
        EXPECT_EQ(ParseDialString(c.text, &out), c.ok) << c.text;
        const PackedDialDigits& expected = c.ok ? c.packed : sentinel;
        EXPECT_EQ(std::memcmp(&out, &expected, sizeof(out)), 0) << c.text;
        if (c.ok) {
            EXPECT_EQ(Text(FormatDialString(out)), std::string(c.text).substr(0, 30));
        }
    }

    PackedDialDigits many {};
    std::memset(&many, 0x12, sizeof(many));
    // Formatting caps the count at 30, so both 40 and 255 still give 30 digits.
    many.count = 40;
    EXPECT_EQ(Text(FormatDialString(many)), "121212121212121212121212121212");
    many.count = 255;
    EXPECT_EQ(FormatDialString(many).Length(), 30);

    // Every nibble value in every place survives formatting and parsing.
    for (int place = 0; place < 30; ++place)
        for (std::uint8_t value = 0; value < 16; ++value) {
            PackedDialDigits digits {};
            digits.count = 30;
            digits.digits[place / 2] = static_cast<std::uint8_t>(place % 2 == 0 ? value << 4 : value);
            PackedDialDigits back {};
            ASSERT_TRUE(ParseDialString(FormatDialString(digits), &back));
            ASSERT_EQ(std::memcmp(&back, &digits, sizeof(back)), 0) << place << " " << int(value);
        }
}

// Random texts never change an output they refuse, and accepted ones
// format back to the same text.
TEST(AddressTexts, RandomTexts)
{
    CRandomText random(9001);
    for (int i = 0; i < 30000; ++i) {
        const std::string ip = random.Next("0123456789.", 16);
        std::uint32_t address = 0xA5A5A5A5;
        if (!ParseIpAddressPadded(Bytes<16>(ip), &address)) {
            ASSERT_EQ(address, 0xA5A5A5A5) << Visible(ip);
        }

        // Up to 34 digits from the alphabet: an accepted text must format back to at most its
        // first 30.
        const std::string dial = random.Next("0123456789*#+DEF", 34);
        PackedDialDigits digits;
        std::memset(&digits, 0x5A, sizeof(digits));
        const PackedDialDigits sentinel = digits;
        if (ParseDialString(Bytes<32>(dial), &digits)) {
            ASSERT_EQ(Text(FormatDialString(digits)), dial.substr(0, std::min<std::size_t>(dial.size(), 30)));
        } else {
            ASSERT_EQ(std::memcmp(&digits, &sentinel, sizeof(digits)), 0) << Visible(dial);
        }

        // These hex texts check only that a refused TEI or SIM leaves the output unchanged;
        // accepted ones are not compared.
        const std::string hex = random.Next("0123456789abcdefABCDEF", 24);
        std::uint64_t tei = 3;
        if (!ParseTei(Bytes<16>(hex), &tei)) {
            ASSERT_EQ(tei, 3u);
        }
        Bytes10 sim {};
        sim.fill(0x5A);
        const Bytes10 simSentinel = sim;
        if (!ParseSimId(Bytes<32>(hex), &sim)) {
            ASSERT_EQ(sim, simSentinel);
        }
    }
}

} // namespace
