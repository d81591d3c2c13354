/*
 * Checks the bounded-string helpers that pad, trim, escape and make text printable at a capacity
 * of 128. It also checks that a null C string reads as empty text in the text, number, address and
 * dial-string functions. Each flag formatter must give one word for zero and another for any
 * nonzero value.
 */
#include "textlib/TextShaping.h"

#include "textlib/Addresses.h"
#include "textlib/Numbers.h"

#include <gtest/gtest.h>

#include <string>

#include "TextTestSupport.h"

namespace {

TEST(TextShaping, PadTrimEscapePrintable)
{
    // 100 backslashes double to 200 characters, past the capacity, so the escaped text is cut at
    // 128.
    const std::string backslashes100(100, '\\');
    // Every 7-bit byte from NUL to 127, in order.
    const std::string all = [] {
        std::string bytes;
        for (int b = 0; b < 128; ++b)
            bytes += static_cast<char>(b);
        return bytes;
    }();
    // The expected printable form, in which bytes below 32 and byte 127 become '.'.
    std::string printable;
    for (int b = 0; b < 128; ++b)
        printable += (b < 32 || b > 126) ? '.' : static_cast<char>(b);
    std::string high;
    for (int b = 128; b < 256; ++b)
        high += static_cast<char>(b);
    // An embedded NUL that MakeString128 must keep, as it copies by count.
    const char buffer[] = { 'a', 'b', '\0', 'c', 'd' };

    struct Case {
        const char* name;
        std::string result;
        std::string expected;
    };
    // Padding stops at the capacity of 128, even for width 0xFFFFFFFF. Trimming removes trailing
    // blanks only and stops at a tab. In the escape cut mid pair, 127 letters plus one backslash
    // would double to 129, so only one backslash of the pair fits.
    const Case cases[] = {
        { "pad short", Text(PadRight("abc", 5)), "abc  " },
        { "pad cuts long", Text(PadRight("abcdef", 4)), "abcd" },
        { "pad exact", Text(PadRight("abcd", 4)), "abcd" },
        { "pad to 0", Text(PadRight("abc", 0)), "" },
        { "pad empty", Text(PadRight("", 3)), "   " },
        { "pad beyond capacity", Text(PadRight("x", 200)), "x" + std::string(127, ' ') },
        { "pad largest width", Text(PadRight("x", 0xFFFFFFFF)), "x" + std::string(127, ' ') },
        { "trim blanks", Text(TrimRight("ab  ")), "ab" },
        { "trim all blanks", Text(TrimRight("    ")), "" },
        { "trim keeps a tab", Text(TrimRight("ab\t")), "ab\t" },
        { "trim keeps leading blanks", Text(TrimRight("  ab \t ")), "  ab \t" },
        { "trim empty", Text(TrimRight("")), "" },
        { "make from buffer", Text(MakeString128(buffer, 5)), std::string(buffer, 5) },
        { "make zero count", Text(MakeString128(buffer, 0)), "" },
        { "make null", Text(MakeString128(nullptr, 40)), "" },
        { "make cut at 128", Text(MakeString128(std::string(200, 'm').c_str(), 200)), std::string(128, 'm') },
        { "escape path", Text(EscapeBackslashes("C:\\Data")), "C:\\\\Data" },
        { "escape none", Text(EscapeBackslashes("abc")), "abc" },
        { "escape cut at 128", Text(EscapeBackslashes(backslashes100.c_str())), std::string(128, '\\') },
        { "escape cut mid pair", Text(EscapeBackslashes((std::string(127, 'a') + "\\").c_str())),
            std::string(127, 'a') + "\\" },
        { "printable low half", Text(MakePrintable(Bytes<128>(all))), printable },
        { "printable high half", Text(MakePrintable(Bytes<128>(high))), std::string(128, '.') },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Visible(c.result), Visible(c.expected)) << c.name;

    // The argument is a copy: the caller's text stays as it was.
    const CBoundedString<128> original("ab  ");
    (void)TrimRight(original);
    (void)PadRight(original, 1);
    EXPECT_EQ(Text(original), "ab  ");
}

// A null C string handed to any text function is the empty text.
TEST(TextShaping, NullCStringIsEmpty)
{
    const char* none = nullptr;
    EXPECT_EQ(Text(PadRight(none, 3)), "   ");
    EXPECT_EQ(Text(TrimRight(none)), "");
    EXPECT_EQ(Text(EscapeBackslashes(none)), "");
    EXPECT_EQ(Text(MakePrintable(none)), "");
    EXPECT_EQ(Text(FormatHexBytes(none)), "");
    EXPECT_EQ(Text(ParseHexBytes(none)), "");
    std::uint16_t u16 = 1;
    EXPECT_TRUE(ParseUInt16(none, &u16));
    EXPECT_EQ(u16, 0);
    std::int32_t i32 = 1;
    EXPECT_FALSE(ParseIntSigned(none, &i32));
    std::uint32_t address = 1;
    EXPECT_FALSE(ParseIpAddressPadded(none, &address));
    // The count is preset to 5 so that its reset to 0 shows.
    PackedDialDigits digits {};
    digits.count = 5;
    EXPECT_TRUE(ParseDialString(none, &digits));
    EXPECT_EQ(digits.count, 0);
}

// Padded pairs such as On /Off and Ok   /Alarm have equal lengths, so they fill the same column.
TEST(FlagTexts, Words)
{
    struct Case {
        const char* name;
        CBoundedString<16> (*format)(std::uint8_t);
        const char* set;
        const char* clear;
    };
    const Case cases[] = {
        { "PlusMinus", FormatPlusMinus, "+", "-" },
        { "OnOff", FormatOnOff, "On ", "Off" },
        { "YN", FormatYN, "Y", "N" },
        { "YesNo", FormatYesNo, "Yes", "No " },
        { "OneZero", FormatOneZero, "1", "0" },
        { "AlarmOkPadded", FormatAlarmOkPadded, "Alarm", "Ok   " },
        { "AlarmOk", FormatAlarmOk, "Alarm", "Ok" },
        { "MismatchOk", FormatMismatchOk, "Mismatch", "Ok" },
        { "ErrorOk", FormatErrorOk, "Error", "Ok" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Text(c.format(0)), c.clear) << c.name;
        // Bits other than bit 0, and all bits set, still count as set.
        for (const std::uint8_t flag : { 1, 2, 0x80, 0xFF })
            EXPECT_EQ(Text(c.format(flag)), c.set) << c.name << " " << int(flag);
    }
    // A nonzero first flag gives Alarm whatever the second is. Warning needs the first flag zero
    // and the second nonzero.
    EXPECT_EQ(Text(FormatAlarmWarningOk(1, 1)), "Alarm");
    EXPECT_EQ(Text(FormatAlarmWarningOk(0xFF, 0)), "Alarm");
    EXPECT_EQ(Text(FormatAlarmWarningOk(0, 2)), "Warning");
    EXPECT_EQ(Text(FormatAlarmWarningOk(0, 0)), "Ok");
}

} // namespace
