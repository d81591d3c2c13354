/*
 * Parses decimal digits into a 32-bit value, and formats a value right-aligned in a given width.
 */
#include "om/InterimNumbers.h"
#include <cstdio>
bool ParseUInt32(CBoundedString<16> text, std::uint32_t* out)
{
    std::uint64_t v = 0;
    for (char c : text.View()) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
        // Checked after each digit, so a value above 4294967295 fails early. An empty text parses
        // as 0 and returns true.
        if (v > 0xFFFFFFFFull) return false;
    }
    *out = static_cast<std::uint32_t>(v);
    return true;
}
CBoundedString<16> FormatUIntRightAligned(std::uint32_t value, std::uint16_t width)
{
    char b[24]; std::snprintf(b, sizeof b, "%*u", width, value); return CBoundedString<16>(b);
}
