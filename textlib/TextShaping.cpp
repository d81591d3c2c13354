/*
 * Builds new bounded texts from page lines and flags. The line shapers copy or rebuild a
 * 128-character text character by character, and each flag formatter picks between two fixed words
 * through Word. Nothing is shared between calls.
 */
#include "textlib/TextShaping.h"

#include <algorithm>

namespace {

// Any non-zero flag selects set, so 2 and 255 count as set just like 1.
CBoundedString<16> Word(std::uint8_t flag, const char* set, const char* clear)
{
    return CBoundedString<16>(flag != 0 ? set : clear);
}

} // namespace

CBoundedString<128> PadRight(CBoundedString<128> text, std::uint32_t width)
{
    // Widths above 128 act as 128; a longer text is cut with Mid, so "abcdef" at width 3 gives
    // "abc".
    const auto target = static_cast<std::uint16_t>(std::min<std::uint32_t>(width, 128));
    if (text.Length() >= target)
        return text.Mid(0, target);
    CBoundedString<128> result(text);
    while (result.Length() < target)
        result.AppendChar(' ');
    return result;
}

CBoundedString<128> TrimRight(CBoundedString<128> text)
{
    std::uint16_t length = text.Length();
    // Steps back over blanks only; an all-blank text ends empty.
    while (length > 0 && text[static_cast<std::uint16_t>(length - 1)] == ' ')
        --length;
    return text.Mid(0, length);
}

CBoundedString<128> MakeString128(const char* characters, std::uint16_t count)
{
    CBoundedString<128> result;
    // A null buffer yields an empty text and is never read; otherwise count is taken as given.
    if (characters != nullptr)
        result.Append(characters, count);
    return result;
}

CBoundedString<128> EscapeBackslashes(CBoundedString<128> text)
{
    CBoundedString<128> result;
    for (const char c : text.View()) {
        result.AppendChar(c);
        if (c == '\\')
            result.AppendChar('\\');
    }
    return result;
}

CBoundedString<128> MakePrintable(CBoundedString<128> text)
{
    CBoundedString<128> result;
    for (const char c : text.View()) {
        const auto b = static_cast<unsigned char>(c);
        // The cast makes bytes above 127 compare as 128..255, so they become '.' too.
        result.AppendChar(b < 32 || b > 126 ? '.' : c);
    }
    return result;
}

CBoundedString<16> FormatPlusMinus(std::uint8_t flag)
{
    return Word(flag, "+", "-");
}
CBoundedString<16> FormatOnOff(std::uint8_t flag)
{
    return Word(flag, "On ", "Off");
}
CBoundedString<16> FormatYN(std::uint8_t flag)
{
    return Word(flag, "Y", "N");
}
CBoundedString<16> FormatYesNo(std::uint8_t flag)
{
    return Word(flag, "Yes", "No ");
}
CBoundedString<16> FormatOneZero(std::uint8_t flag)
{
    return Word(flag, "1", "0");
}
CBoundedString<16> FormatAlarmOkPadded(std::uint8_t flag)
{
    return Word(flag, "Alarm", "Ok   ");
}
CBoundedString<16> FormatAlarmOk(std::uint8_t flag)
{
    return Word(flag, "Alarm", "Ok");
}
CBoundedString<16> FormatMismatchOk(std::uint8_t flag)
{
    return Word(flag, "Mismatch", "Ok");
}
CBoundedString<16> FormatErrorOk(std::uint8_t flag)
{
    return Word(flag, "Error", "Ok");
}

CBoundedString<16> FormatAlarmWarningOk(std::uint8_t alarm, std::uint8_t warning)
{
    // alarm is tested first, so alarm and warning both set give "Alarm".
    if (alarm != 0)
        return CBoundedString<16>("Alarm");
    return CBoundedString<16>(warning != 0 ? "Warning" : "Ok");
}
