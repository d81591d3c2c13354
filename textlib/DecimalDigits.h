// Digit loops shared by the text functions of this folder (not for callers:
// they use the formatters and parsers of Numbers.h).
#pragma once

#include <cstdint>
#include <string_view>

namespace textlib_detail {

// Writes value with at least minDigits digits (leading zeros) and returns the
// end. out needs room for max(minDigits, 10) characters.
inline char* WriteZeroPadded(char* out, std::uint32_t value, int minDigits)
{
    char digits[10];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = n; i < minDigits; ++i)
        *out++ = '0';
    while (n > 0)
        *out++ = digits[--n];
    return out;
}

// Digits 0-9 only, an empty text is 0. Callers pass at most 16 characters,
// so the 64-bit sum is exact.
inline bool ParseDecimalDigits(std::string_view digits, std::uint64_t& value)
{
    std::uint64_t sum = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return false;
        sum = sum * 10 + static_cast<std::uint64_t>(c - '0');
    }
    value = sum;
    return true;
}

} // namespace textlib_detail
