// Shaping of page lines (padding, trimming, escaping, printable bytes) and
// the short words pages show for yes/no states. Every function returns a new
// text and leaves its argument alone.
#pragma once

#include <cstdint>

#include "textlib/BoundedString.h"

// Blanks appended up to width characters, or cut to width (at most 128).
CBoundedString<128> PadRight(CBoundedString<128> text, std::uint32_t width);
// Only trailing blanks go; tabs and other bytes stay.
CBoundedString<128> TrimRight(CBoundedString<128> text);
// The first count bytes of a buffer, cut at 128; a null buffer is empty.
CBoundedString<128> MakeString128(const char* characters, std::uint16_t count);
// Every backslash doubled, cut at 128.
CBoundedString<128> EscapeBackslashes(CBoundedString<128> text);
// Bytes below 32 and above 126 become '.'.
CBoundedString<128> MakePrintable(CBoundedString<128> text);

// A flag is set when it is not 0. The padded words ("On ", "No ", "Ok   ")
// have the length of their partner so columns stay aligned.
CBoundedString<16> FormatPlusMinus(std::uint8_t flag);     // "+" / "-"
CBoundedString<16> FormatOnOff(std::uint8_t flag);         // "On " / "Off"
CBoundedString<16> FormatYN(std::uint8_t flag);            // "Y" / "N"
CBoundedString<16> FormatYesNo(std::uint8_t flag);         // "Yes" / "No "
CBoundedString<16> FormatOneZero(std::uint8_t flag);       // "1" / "0"
CBoundedString<16> FormatAlarmOkPadded(std::uint8_t flag); // "Alarm" / "Ok   "
CBoundedString<16> FormatAlarmOk(std::uint8_t flag);       // "Alarm" / "Ok"
CBoundedString<16> FormatMismatchOk(std::uint8_t flag);    // "Mismatch" / "Ok"
CBoundedString<16> FormatErrorOk(std::uint8_t flag);       // "Error" / "Ok"
// "Alarm" over "Warning" over "Ok".
CBoundedString<16> FormatAlarmWarningOk(std::uint8_t alarm, std::uint8_t warning);
