/*
 * Formats the local time, pads a text with blanks, and renders a flag as a three-character answer.
 */
#include "om/InterimText.h"
#include <cstdio>
#include "platform/Clock.h"
CBoundedString<32> FormatLocalNow()
{
    const PlatformLocalTime t = PlatformGetLocalTime();
    char b[40];
    // Nineteen characters: year, month, day, hour, minute and second, each zero-padded.
    std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return CBoundedString<32>(b);
}
CBoundedString<128> PadRight(CBoundedString<128> text, std::uint32_t width)
{
    while (text.Length() < width && text.Length() < 128) text.AppendChar(' ');
    return text;
}
// The blank after "No" keeps both answers three characters wide, so columns line up.
CBoundedString<16> FormatYesNo(std::uint8_t flag) { return flag ? "Yes" : "No "; }
