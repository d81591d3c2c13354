/*
 * Checks the number library's decimal, fixed-point, signed and hex formatters and parsers, with
 * integer hypotenuse, bearing and byte swaps at the end. Formatter tests fill tables of a name,
 * the produced text and the expected text. ExpectAll compares their Visible forms, so blanks and
 * control bytes can be read in a failure message. Parser tests go through ExpectParses, which
 * presets each output to a sentinel so that a refused text must leave it unchanged. Round-trip and
 * random-text tests feed formatter output back into the parsers and hold the decimal parsers
 * against std::from_chars.
 */
#include "textlib/Numbers.h"

#include <gtest/gtest.h>

#include <charconv>
#include <climits>
#include <cstring>
#include <string>

#include "TextTestSupport.h"

namespace {

// One table row. Text has already turned result into a std::string, so rows built from bounded
// strings of any capacity share this type.
struct FormatCase {
    const char* name;
    std::string result;
    std::string expected;
};

// Walks the half-open range and compares the Visible forms, streaming the row's name so a failure
// says which case it was.
void ExpectAll(const FormatCase* begin, const FormatCase* end)
{
    for (const FormatCase* c = begin; c != end; ++c)
        EXPECT_EQ(Visible(c->result), Visible(c->expected)) << c->name;
}

// Deduces the table length from the array type, so a table is passed without a count.
template <std::size_t N> void ExpectAll(const FormatCase (&cases)[N])
{
    ExpectAll(cases, cases + N);
}

// The rows show that both padded forms clamp the width to between 1 and 10, and never cut a
// number's digits to fit a smaller width.
TEST(DecimalFormat, UnsignedFields)
{
    const FormatCase cases[] = {
        { "plain 0", Text(FormatUInt(0)), "0" },
        { "plain largest", Text(FormatUInt(4294967295u)), "4294967295" },
        { "right 42 in 5", Text(FormatUIntRightAligned(42, 5)), "   42" },
        { "right 42 in 1", Text(FormatUIntRightAligned(42, 1)), "42" },
        { "right longer than width", Text(FormatUIntRightAligned(4294967295u, 3)), "4294967295" },
        { "right width 0 acts as 1", Text(FormatUIntRightAligned(0, 0)), "0" },
        { "right width 10", Text(FormatUIntRightAligned(0, 10)), "         0" },
        { "right width 11 acts as 10", Text(FormatUIntRightAligned(7, 11)), "         7" },
        { "right largest width", Text(FormatUIntRightAligned(123, 65535)), "       123" },
        { "zero 7 in 3", Text(FormatUIntZeroPadded(7, 3)), "007" },
        { "zero 7 in 0", Text(FormatUIntZeroPadded(7, 0)), "7" },
        { "zero 0 in 0 keeps a digit", Text(FormatUIntZeroPadded(0, 0)), "0" },
        { "zero 0 in 10", Text(FormatUIntZeroPadded(0, 10)), "0000000000" },
        { "zero width 12 acts as 10", Text(FormatUIntZeroPadded(5, 12)), "0000000005" },
        { "zero longer than width", Text(FormatUIntZeroPadded(12345, 3)), "12345" },
    };
    ExpectAll(cases);
    // Checks the clamp for every width from 0 to 12 with the one-digit value 9, where the length
    // comes from the padding alone.
    for (std::uint16_t width = 0; width <= 12; ++width) {
        // The expected length is the width held between 1 and 10: width 0 gives 1, width 5 gives 5
        // and width 12 gives 10.
        const std::size_t expected = std::max<std::size_t>(1, std::min<std::size_t>(width, 10));
        EXPECT_EQ(FormatUIntRightAligned(9, width).Length(), expected) << width;
        EXPECT_EQ(FormatUIntZeroPadded(9, width).Length(), expected) << width;
    }
}

// The rows show the layout. With decimals, the field is the width plus one for the point, and the
// whole text never exceeds 16 characters. An integer part longer than the width minus the decimals
// keeps its low digits.
TEST(DecimalFormat, UnsignedFixedPoint)
{
    // Worked row: 123456 with width 4 and decimals 2 gives the fraction 56 and leaves 2 characters
    // for the integer part 1234, which keeps its last two digits, 34. The fraction never shows
    // more than 10 digits, so decimals of 40 print .0000000007. The zero-padded form with width 0
    // and no decimals is empty.
    const FormatCase cases[] = {
        { "counter frequency", Text(FormatUIntFixedPoint(3579545, 10, 6)), "   3.579545" },
        { "one digit kept before the point", Text(FormatUIntFixedPoint(5, 4, 2)), " 0.05" },
        { "task share", Text(FormatUIntFixedPoint(9876, 8, 2)), "    98.76" },
        { "no decimals is right-aligned", Text(FormatUIntFixedPoint(42, 4, 0)), "  42" },
        { "integer part cut to its width", Text(FormatUIntFixedPoint(123456, 4, 2)), "34.56" },
        { "largest in a wide field", Text(FormatUIntFixedPoint(4294967295u, 12, 2)), "  42949672.95" },
        { "wide field padded to width + 1", Text(FormatUIntFixedPoint(5, 11, 2)), "        0.05" },
        { "widest field cut at 16", Text(FormatUIntFixedPoint(123456, 40, 3)), "         123.456" },
        { "decimals fill the field", Text(FormatUIntFixedPoint(7, 12, 10)), "  .0000000007" },
        { "width below decimals", Text(FormatUIntFixedPoint(5, 1, 3)), ".005" },
        { "decimals beyond the printout", Text(FormatUIntFixedPoint(7, 3, 40)), ".0000000007" },
        { "zero-padded frequency", Text(FormatUIntFixedPointZeroPadded(3579545, 10, 6)), "0003.579545" },
        { "zero-padded small", Text(FormatUIntFixedPointZeroPadded(5, 4, 2)), "00.05" },
        { "zero-padded wide field", Text(FormatUIntFixedPointZeroPadded(5, 12, 2)), "0000000000.05" },
        { "zero-padded widest field cut at 16", Text(FormatUIntFixedPointZeroPadded(5, 300, 2)), "0000000000000.05" },
        { "zero-padded no decimals", Text(FormatUIntFixedPointZeroPadded(42, 5, 0)), "00042" },
        { "zero-padded no decimals wide", Text(FormatUIntFixedPointZeroPadded(42, 15, 0)), "0000000042" },
        { "zero-padded width 0", Text(FormatUIntFixedPointZeroPadded(42, 0, 0)), "" },
        { "zero-padded everything", Text(FormatUIntFixedPointZeroPadded(4294967295u, 60000, 60000)), ".4294967295" },
    };
    ExpectAll(cases);
}

// Every signed form writes a sign, '+' for zero too, and INT_MIN comes out with all its digits.
TEST(DecimalFormat, Signed)
{
    // In the aligned form, the digits are zero-padded between the sign and the point, up to 10
    // digits at most: -42 in width 14 gives -0000000042, and width 0 leaves only the sign.
    const FormatCase cases[] = {
        { "zero has a sign", Text(FormatIntSigned(0)), "+0" },
        { "negative", Text(FormatIntSigned(-5)), "-5" },
        { "largest", Text(FormatIntSigned(INT_MAX)), "+2147483647" },
        { "smallest", Text(FormatIntSigned(INT_MIN)), "-2147483648" },
        { "width 3 is 4 characters", Text(FormatIntSignedWidth(5, 3)), "  +5" },
        { "width 0", Text(FormatIntSignedWidth(0, 0)), "+0" },
        { "longer than width", Text(FormatIntSignedWidth(-123, 1)), "-123" },
        { "smallest in width 10", Text(FormatIntSignedWidth(INT_MIN, 10)), "-2147483648" },
        { "fixed point", Text(FormatIntSignedFixedPoint(1234, 6, 2)), "   +12.34" },
        { "fixed point negative fraction", Text(FormatIntSignedFixedPoint(-5, 3, 2)), " -0.05" },
        { "fixed point no padding needed", Text(FormatIntSignedFixedPoint(0, 0, 1)), "+0.0" },
        { "fixed point no decimals", Text(FormatIntSignedFixedPoint(-5, 2, 0)), " -5" },
        { "fixed point smallest", Text(FormatIntSignedFixedPoint(INT_MIN, 0, 3)), "-2147483.648" },
        // Widths of 13 and more used to pad for ever: the result fills up.
        { "fixed point width 13 fills", Text(FormatIntSignedFixedPoint(1, 13, 2)), "           +0.01" },
        { "fixed point width 14 fills", Text(FormatIntSignedFixedPoint(1, 14, 2)), "           +0.01" },
        { "fixed point largest width", Text(FormatIntSignedFixedPoint(-1, 65535, 1)), "            -0.1" },
        { "aligned negative", Text(FormatIntSignedFixedPointAligned(-1234, 6, 2)), "-0012.34" },
        { "aligned positive", Text(FormatIntSignedFixedPointAligned(1234, 6, 2)), "+0012.34" },
        { "aligned zero", Text(FormatIntSignedFixedPointAligned(0, 3, 0)), "+000" },
        { "aligned width 0", Text(FormatIntSignedFixedPointAligned(-7, 0, 0)), "-" },
        { "aligned smallest", Text(FormatIntSignedFixedPointAligned(INT_MIN, 10, 0)), "-2147483648" },
        { "aligned wider than the digits", Text(FormatIntSignedFixedPointAligned(-42, 14, 0)), "-0000000042" },
        { "aligned smallest with decimals", Text(FormatIntSignedFixedPointAligned(INT_MIN, 12, 3)), "-2147483.648" },
        { "aligned width below decimals", Text(FormatIntSignedFixedPointAligned(5, 2, 5)), "+.00005" },
        { "aligned decimals beyond the digits", Text(FormatIntSignedFixedPointAligned(-5, 20, 20)), "-.0000000005" },
    };
    ExpectAll(cases);
    // Sweeps 201 widths and 21 decimal counts with the longest values, INT_MIN and INT_MAX, to
    // hold every result to 16 characters.
    for (std::uint16_t width = 0; width <= 200; ++width)
        for (std::uint16_t decimals = 0; decimals <= 20; ++decimals) {
            EXPECT_LE(FormatIntSignedFixedPoint(INT_MIN, width, decimals).Length(), 16);
            EXPECT_LE(FormatIntSignedWidth(INT_MAX, width).Length(), 16);
        }
}

// Hex digits are upper case and come in a fixed count per width. The fixed-size byte arrays print
// their last byte first, while FormatHexBytes prints a bounded string in storage order.
TEST(HexFormat, NumbersAndBytes)
{
    Bytes10 ten {};
    Bytes16 sixteen {};
    // Byte i of sixteen is i * 0x11, so each byte prints as a doubled digit from 00 to FF and any
    // reversal of order is plain to see; ten holds 0 to 9.
    for (std::uint8_t i = 0; i < 16; ++i) {
        if (i < 10)
            ten[i] = i;
        sixteen[i] = static_cast<std::uint8_t>(i * 0x11);
    }
    // 32 bytes of 0xFF fill a Bytes<32> to capacity for the length checks below.
    const std::string all32(32, '\xFF');
    const FormatCase cases[] = {
        { "hex8 zero", Text(FormatHex8(0)), "00" },
        { "hex8 upper case", Text(FormatHex8(0xAB)), "AB" },
        { "hex16 padded", Text(FormatHex16(0x1F)), "001F" },
        { "hex32", Text(FormatHex32(0xDEADBEEF)), "DEADBEEF" },
        { "hex32 small", Text(FormatHex32(1)), "00000001" },
        { "hex64", Text(FormatHex64(0x0123456789ABCDEFull)), "0123456789ABCDEF" },
        { "hex64 largest", Text(FormatHex64(~0ull)), "FFFFFFFFFFFFFFFF" },
        { "10 bytes last first", Text(FormatHexBytes10(ten)), "09080706050403020100" },
        { "16 bytes last first", Text(FormatHexBytes16(sixteen)), "FFEEDDCCBBAA99887766554433221100" },
        { "16 bytes as text", Text(FormatHexBytes16Text(sixteen)), "FFEEDDCCBBAA99887766554433221100" },
        { "bytes first first", Text(FormatHexBytes(Bytes<32>(std::string_view("\x00\xAB\x10", 3)))), "00AB10" },
        { "bytes spaced", Text(FormatHexBytesSpaced(Bytes<32>(std::string_view("\x00\xAB\x10", 3)))), "00 AB 10" },
        { "one byte spaced", Text(FormatHexBytesSpaced(Bytes<32>("\x7f"))), "7F" },
        { "empty", Text(FormatHexBytes(CBoundedString<32>())), "" },
        { "empty spaced", Text(FormatHexBytesSpaced(CBoundedString<32>())), "" },
    };
    ExpectAll(cases);
    const CBoundedString<128> full = FormatHexBytes(Bytes<32>(all32));
    const CBoundedString<128> spaced = FormatHexBytesSpaced(Bytes<32>(all32));
    // 32 bytes give 64 digits. Spaced, they give 64 digits plus 31 separators, 95 characters, with
    // no blank after the last pair.
    EXPECT_EQ(full.Length(), 64);
    EXPECT_EQ(spaced.Length(), 95);
    EXPECT_EQ(spaced.View().substr(0, 6), "FF FF ");
    EXPECT_NE(spaced.View().back(), ' ');
}

// value is widened to 64 bits so that one table type serves parsers of every output width.
struct ParseCase {
    const char* text;
    bool ok;
    std::uint64_t value;
};

// Each parser is run on an output holding a sentinel, so that a failure that
// writes anyway shows.
template <typename T, typename Parser, std::size_t N>
void ExpectParses(const char* name, Parser parse, const ParseCase (&cases)[N])
{
    for (const ParseCase& c : cases) {
        // Casting the sentinel to T keeps only T's low bytes, so a 16-bit output starts from the
        // low half of the same pattern.
        T out = static_cast<T>(0x5A5A5A5A5A5A5A5Aull);
        const bool ok = parse(c.text, &out);
        EXPECT_EQ(ok, c.ok) << name << " " << Visible(c.text);
        // For a refused text, the expected value is that same truncated sentinel, so a parser that
        // writes before refusing fails here.
        EXPECT_EQ(static_cast<std::uint64_t>(out),
            c.ok ? c.value : static_cast<std::uint64_t>(static_cast<T>(0x5A5A5A5A5A5A5A5Aull)))
            << name << " " << Visible(c.text);
    }
}

// The unsigned parsers take digits only. The empty text gives 0 and succeeds, leading zeros are
// allowed, and a sign or blank anywhere is refused.
TEST(DecimalParse, Unsigned)
{
    const ParseCase u16[] = {
        { "", true, 0 },
        { "0", true, 0 },
        { "65535", true, 65535 },
        { "65536", false, 0 },
        { "12a", false, 0 },
        { "a12", false, 0 },
        { "1a2", false, 0 },
        { " 12", false, 0 },
        { "12 ", false, 0 },
        { "+1", false, 0 },
        { "-0", false, 0 },
        { "0000000000065535", true, 65535 },
        { "9999999999999999", false, 0 },
    };
    const ParseCase i31[] = {
        { "2147483647", true, 2147483647 },
        { "2147483648", false, 0 },
        { "", true, 0 },
        { "1.5", false, 0 },
    };
    const ParseCase u32[] = {
        { "4294967295", true, 4294967295u },
        { "4294967296", false, 0 },
        { "9999999999999999", false, 0 },
        { "00004294967295", true, 4294967295u },
        { "", true, 0 },
        { "7/", false, 0 },
        { ":7", false, 0 },
    };
    ExpectParses<std::uint16_t>("ParseUInt16", ParseUInt16, u16);
    ExpectParses<std::uint32_t>("ParseInt31", ParseInt31, i31);
    ExpectParses<std::uint32_t>("ParseUInt32", ParseUInt32, u32);
    // A text longer than the parser's 16 characters is cut before it is read.
    std::uint32_t out = 1;
    EXPECT_TRUE(ParseUInt32(CBoundedString<32>("0000000000000000123"), &out));
    EXPECT_EQ(out, 0u);
    // A null C string reads as the empty text.
    EXPECT_TRUE(ParseUInt32(static_cast<const char*>(nullptr), &out));
    EXPECT_EQ(out, 0u);
    // A null output pointer makes the parse fail.
    EXPECT_FALSE(ParseUInt32("1", nullptr));
}

// Unlike the unsigned parsers, the signed one demands a leading '+' or '-'. The empty text and a
// bare 5 are refused, while a sign alone reads as 0.
TEST(DecimalParse, Signed)
{
    struct Case {
        const char* text;
        bool ok;
        std::int32_t value;
    };
    const Case cases[] = {
        { "-2147483648", true, INT_MIN },
        { "+2147483647", true, INT_MAX },
        { "+2147483648", false, 0 },
        { "-2147483649", false, 0 },
        { "5", false, 0 },
        { "", false, 0 },
        { "+", true, 0 },
        { "-", true, 0 },
        { "-0", true, 0 },
        { "+007", true, 7 },
        { "+1x", false, 0 },
        { "++1", false, 0 },
        { " +1", false, 0 },
        { "-1 ", false, 0 },
        { "-999999999999999", false, 0 },
    };
    for (const Case& c : cases) {
        // Preset so that a refused text shows whether the output was written.
        std::int32_t out = 0x5A5A;
        EXPECT_EQ(ParseIntSigned(c.text, &out), c.ok) << Visible(c.text);
        EXPECT_EQ(out, c.ok ? c.value : 0x5A5A) << Visible(c.text);
    }
    // ParseSignChar maps '+' to 1 and '-' to -1. A refused character leaves the earlier -1 in
    // place, as the last check shows.
    std::int32_t sign = 0;
    EXPECT_TRUE(ParseSignChar('+', &sign));
    EXPECT_EQ(sign, 1);
    EXPECT_TRUE(ParseSignChar('-', &sign));
    EXPECT_EQ(sign, -1);
    EXPECT_FALSE(ParseSignChar('0', &sign));
    EXPECT_FALSE(ParseSignChar('\0', &sign));
    EXPECT_EQ(sign, -1);
}

// Checks HexDigitValue against a reference built for all 256 char values; a non-hex character must
// leave the preset 99 untouched.
TEST(HexParse, DigitsAndNumbers)
{
    for (int c = 0; c < 256; ++c) {
        const char ch = static_cast<char>(c);
        const std::string_view digits = "0123456789ABCDEF";
        // Lower-case 'a' to 'f' are moved to upper case before the lookup: 'c' (99) becomes 'C',
        // found at index 12, which is its value.
        const std::size_t upper = digits.find(static_cast<char>(c >= 'a' && c <= 'f' ? c - 32 : c));
        const bool hex = upper != std::string_view::npos;
        std::uint8_t value = 99;
        EXPECT_EQ(HexDigitValue(ch, &value), hex) << c;
        EXPECT_EQ(value, hex ? upper : 99u) << c;
    }
    std::uint8_t pair = 0;
    // The first character gives the high nibble, so 'a' then 'F' is 0xAF. Both refusals below
    // leave that value in place.
    EXPECT_TRUE(HexPairValue('a', 'F', &pair));
    EXPECT_EQ(pair, 0xAF);
    EXPECT_FALSE(HexPairValue('0', 'g', &pair));
    EXPECT_FALSE(HexPairValue('G', '0', &pair));
    EXPECT_EQ(pair, 0xAF);

    // ParseHex32 takes at most 8 digits in either case and no prefix, so nine digits or a 0x are
    // refused, and the empty text gives 0.
    const ParseCase hex32[] = {
        { "ffffffff", true, 0xFFFFFFFF },
        { "DeadBeef", true, 0xDEADBEEF },
        { "123456789", false, 0 },
        { "", true, 0 },
        { "0x12", false, 0 },
        { "12G", false, 0 },
        { "G12", false, 0 },
        { "00000001", true, 1 },
        { " 1", false, 0 },
    };
    // ParseHex64 takes up to 16 digits, so the nine-digit text that ParseHex32 refuses passes
    // here.
    const ParseCase hex64[] = {
        { "FFFFFFFFFFFFFFFF", true, ~0ull },
        { "fedcba9876543210", true, 0xFEDCBA9876543210ull },
        { "g", false, 0 },
        { "123456789", true, 0x123456789ull },
        { "", true, 0 },
        { "00000000000000-1", false, 0 },
    };
    ExpectParses<std::uint32_t>("ParseHex32", ParseHex32, hex32);
    ExpectParses<std::uint64_t>("ParseHex64", ParseHex64, hex64);
}

// A bad pair anywhere empties the whole result, while an odd trailing character is dropped and a
// zero byte is kept.
TEST(HexParse, ByteStrings)
{
    const FormatCase cases[] = {
        { "bad pair empties the result", Text(ParseHexBytes("0A1bX0")), "" },
        { "odd last character ignored", Text(ParseHexBytes("0A1")), "\x0A" },
        { "empty", Text(ParseHexBytes("")), "" },
        { "zero byte kept", Text(ParseHexBytes("00ff")), std::string("\x00\xFF", 2) },
        { "bad last pair", Text(ParseHexBytes("0011zz")), "" },
        { "bad pair first", Text(ParseHexBytes(" 011")), "" },
    };
    ExpectAll(cases);
    // 128 'e' characters make 64 pairs, filling the 64-byte result exactly.
    EXPECT_EQ(ParseHexBytes(CBoundedString<128>(std::string(128, 'e').c_str())).Length(), 64);

    Bytes16 bytes {};
    // ParseHexBytes16 stores the last pair first, as FormatHexBytes16 prints. The text 00 01 ...
    // 0F puts 0x0F in bytes[0] and 0x00 in bytes[15], so bytes[i] is 15 - i.
    ASSERT_TRUE(ParseHexBytes16("000102030405060708090a0B0c0D0e0F", &bytes));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(bytes[i], 15 - i);
    // Every refusal below must leave the preset output as it was.
    Bytes16 untouched {};
    untouched.fill(0x5A);
    Bytes16 out = untouched;
    EXPECT_FALSE(ParseHexBytes16("000102030405060708090a0B0c0D0e0", &out)) << "31 digits";
    EXPECT_FALSE(ParseHexBytes16("000102030405060708090a0B0c0D0e0G", &out)) << "bad last digit";
    EXPECT_FALSE(ParseHexBytes16("X00102030405060708090a0B0c0D0e0F", &out)) << "bad first digit";
    EXPECT_EQ(out, untouched);
    // Only the first 32 characters are read, so the trailing xx is never looked at.
    EXPECT_TRUE(ParseHexBytes16("FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFxx", &out)) << "characters after 32 ignored";
    EXPECT_EQ(out[0], 0xFF);
}

// Each formatter's output is handed to its parser and must give the value back.
TEST(Numbers, RoundTrips)
{
    // All 256 byte values are tried; the 2-digit FormatHex8 output also parses through ParseHex32.
    for (std::uint32_t v = 0; v < 256; ++v) {
        std::uint32_t back = 0;
        EXPECT_TRUE(ParseUInt32(FormatUInt(v), &back));
        EXPECT_EQ(back, v);
        EXPECT_TRUE(ParseUInt32(FormatUIntZeroPadded(v, 8), &back));
        EXPECT_EQ(back, v);
        EXPECT_TRUE(ParseHex32(FormatHex8(static_cast<std::uint8_t>(v)), &back));
        EXPECT_EQ(back, v);
        // One byte sent through FormatHexBytes and back through ParseHexBytes must return as that
        // single byte.
        const CBoundedString<64> one = ParseHexBytes(FormatHexBytes(Bytes<32>(std::string(1, static_cast<char>(v)))));
        EXPECT_EQ(one.Length(), 1);
        EXPECT_EQ(static_cast<std::uint8_t>(one[0]), v);
    }
    // A fixed seed makes any failure repeat on the next run.
    CRandomText random(20261215);
    for (int i = 0; i < 20000; ++i) {
        const std::uint32_t v = random.Word();
        // Two words make the high and low halves of a full 64-bit value.
        const std::uint64_t wide = (static_cast<std::uint64_t>(random.Word()) << 32) | random.Word();
        std::uint32_t back = 0;
        std::uint64_t back64 = 0;
        std::int32_t signedBack = 0;
        ASSERT_TRUE(ParseUInt32(FormatUInt(v), &back));
        ASSERT_EQ(back, v);
        ASSERT_TRUE(ParseHex32(FormatHex32(v), &back));
        ASSERT_EQ(back, v);
        // Reading the random word as int32 covers negative values as well as positive ones.
        ASSERT_TRUE(ParseIntSigned(FormatIntSigned(static_cast<std::int32_t>(v)), &signedBack));
        ASSERT_EQ(signedBack, static_cast<std::int32_t>(v));
        // The 16 hex digits of a 64-bit value fill a CBoundedString<16> exactly.
        ASSERT_TRUE(ParseHex64(CBoundedString<16>(FormatHex64(wide)), &back64));
        ASSERT_EQ(back64, wide);
        Bytes16 bytes {};
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(random.Word());
        Bytes16 bytesBack {};
        // Both sides use the last-first order, so the bytes come back in their own order.
        ASSERT_TRUE(ParseHexBytes16(FormatHexBytes16(bytes), &bytesBack));
        ASSERT_EQ(bytesBack, bytes);
    }
}

// Random texts: the decimal parsers agree with std::from_chars on what they
// accept, and a refused text leaves the output as it was.
TEST(Numbers, RandomTexts)
{
    CRandomText random(4711);
    for (int i = 0; i < 50000; ++i) {
        // Lengths run to 18, past the parsers' 16 characters, and the alphabet mixes digits with
        // signs, hex letters and a blank.
        const std::string text = random.Next("0123456789+-aF ", 18);
        const CBoundedString<16> bounded(Bytes<16>(text));
        // The reference is taken from this view, the characters the parsers actually get, not from
        // text.
        const std::string_view seen = bounded.View();

        std::uint64_t reference = 0;
        // from_chars runs only on a non-empty all-digit view. At most 16 digits stay below 10^16
        // and fit the 64-bit reference. An empty view leaves the reference at 0, matching the
        // success with 0 for empty text.
        const bool digitsOnly = seen.find_first_not_of("0123456789") == std::string_view::npos;
        if (digitsOnly && !seen.empty())
            std::from_chars(seen.data(), seen.data() + seen.size(), reference);

        std::uint32_t u32 = 0xA5A5A5A5;
        const bool ok32 = ParseUInt32(bounded, &u32);
        // ParseUInt32 must accept exactly the all-digit texts whose value fits in 32 bits, and
        // then yield that value.
        ASSERT_EQ(ok32, digitsOnly && reference <= 0xFFFFFFFFu) << Visible(text);
        ASSERT_EQ(u32, ok32 ? reference : 0xA5A5A5A5) << Visible(text);

        std::uint16_t u16 = 0xA5A5;
        const bool ok16 = ParseUInt16(bounded, &u16);
        ASSERT_EQ(ok16, digitsOnly && reference <= 0xFFFF) << Visible(text);
        // The 16-bit value on success is not compared here; only a refusal is checked to leave the
        // output untouched.
        if (!ok16) {
            ASSERT_EQ(u16, 0xA5A5);
        }

        // The signed and hex parsers have no reference here; only their refusals are checked to
        // leave the output as it was.
        std::int32_t i32 = 0x5A5A5A5A;
        if (!ParseIntSigned(bounded, &i32)) {
            ASSERT_EQ(i32, 0x5A5A5A5A) << Visible(text);
        }
        std::uint64_t h64 = 0x5A5A;
        if (!ParseHex64(bounded, &h64)) {
            ASSERT_EQ(h64, 0x5A5Au) << Visible(text);
        }
        std::uint32_t h32 = 0x5A5A;
        if (!ParseHex32(bounded, &h32)) {
            ASSERT_EQ(h32, 0x5A5Au) << Visible(text);
        }

        // Up to 140 hex characters go into a Bytes<128>, so the 64-byte result limit is reached.
        const std::string hexText = random.Next("0123456789abcdefABCDEF", 140);
        const CBoundedString<64> parsed = ParseHexBytes(Bytes<128>(hexText));
        ASSERT_LE(parsed.Length(), 64);
        Bytes16 untouched {};
        untouched.fill(0x5A);
        Bytes16 b16 = untouched;
        // ParseHexBytes16 gets at most 32 characters here; a refusal must leave the preset bytes
        // unchanged.
        if (!ParseHexBytes16(Bytes<32>(hexText), &b16)) {
            ASSERT_EQ(b16, untouched) << Visible(hexText);
        }
    }
}

// The rows show the root rounded down, as (1, 1) gives 1. A result past INT_MAX, as with INT_MIN
// on either axis, comes back as INT_MAX.
TEST(Geometry, HypotAndBearing)
{
    struct Case {
        std::int32_t x;
        std::int32_t y;
        std::int32_t hypot;
    };
    // Worked: 46341 squared is 2147488281, and twice that is 4294976562, past 2^32. Its root of
    // about 65536.03 comes back as 65536.
    const Case hypot[] = {
        { 0, 0, 0 },
        { 3, 4, 5 },
        { -3, -4, 5 },
        { 1, 1, 1 },
        { 46341, 0, 46341 },
        // Sums beyond 32 bits: these overflowed when the sum was 32-bit.
        { 30000, 40000, 50000 },
        { 300000, 400000, 500000 },
        { 46341, 46341, 65536 },
        { INT_MAX, 0, INT_MAX },
        { 0, INT_MIN, INT_MAX },
        { INT_MIN, INT_MIN, INT_MAX },
        { 2000000000, 1000, 2000000000 },
        // Just below a perfect square, where a double root rounds up.
        { 2147352578, 65534, 2147352578 },
    };
    for (const Case& c : hypot)
        EXPECT_EQ(IntegerHypot(c.x, c.y), c.hypot) << c.x << "," << c.y;

    // The hypot field holds the expected bearing here, in whole degrees from the positive x axis
    // towards positive y; (1000, 1) is about 0.06 degrees and comes back as 0.
    const Case bearing[] = {
        { 0, 1, 90 },
        { -1, 0, 180 },
        { 1, -1, -45 },
        { 0, 0, 0 },
        { 1, 0, 0 },
        { 0, -1, -90 },
        { -1, -1, -135 },
        { 1000, 1, 0 },
    };
    for (const Case& c : bearing)
        EXPECT_EQ(BearingDegrees(c.x, c.y), c.hypot) << c.x << "," << c.y;
}

TEST(Numbers, ByteSwaps)
{
    EXPECT_EQ(SwapBytes16(0x1234), 0x3412);
    EXPECT_EQ(SwapBytes16(0x00FF), 0xFF00);
    EXPECT_EQ(SwapBytes32(0x12345678u), 0x78563412u);
    EXPECT_EQ(SwapBytes32(0xFF000001u), 0x010000FFu);
}

} // namespace
