// Saturating 16/32-bit fixed-point operators of the speech codec. The codec's
// output depends on every rounding and saturation, so each operator keeps
// the exact semantics of the classic fixed-point speech-codec operator set.
#pragma once

#include <cstdint>
#include <limits>

namespace speech {

constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int16_t kMax16 = 32767;
constexpr std::int16_t kMin16 = -32768;

inline std::int16_t saturate(std::int32_t x)
{
    // Clamps to the 16-bit range: 40000 gives 32767 and −40000 gives −32768.
    return x > kMax16 ? kMax16 : (x < kMin16 ? kMin16 : static_cast<std::int16_t>(x));
}
inline std::int32_t saturate32(std::int64_t x)
{
    return x > kMax32 ? kMax32 : (x < kMin32 ? kMin32 : static_cast<std::int32_t>(x));
}
// Two's complement wrap of a 32-bit value to 16 bits.
inline std::int16_t wrap16(std::int32_t x)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(x));
}
// Two's complement 32-bit arithmetic without saturation (and without undefined behaviour).
inline std::int32_t wrapAdd(std::int32_t a, std::int32_t b)
{
    // Casting to unsigned makes overflow wrap modulo 2^32 instead of being undefined.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
inline std::int32_t wrapSub(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
inline std::int32_t wrapMul(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

inline std::int16_t add(std::int16_t a, std::int16_t b)
{
    return saturate(std::int32_t(a) + b);
}
inline std::int16_t sub(std::int16_t a, std::int16_t b)
{
    return saturate(std::int32_t(a) - b);
}
inline std::int16_t abs_s(std::int16_t a)
{
    // +32768 does not fit in 16 bits, so abs_s(−32768) is 32767.
    return a == kMin16 ? kMax16 : static_cast<std::int16_t>(a < 0 ? -a : a);
}
inline std::int16_t negate(std::int16_t a)
{
    return a == kMin16 ? kMax16 : static_cast<std::int16_t>(-a);
}
inline std::int16_t mult(std::int16_t a, std::int16_t b)
{
    // The product is in Q15: mult(16384, 16384) = 268435456 >> 15 = 8192, that is 0.5 × 0.5 =
    // 0.25. Only (−32768)² gives 32768, which saturates to 32767.
    return saturate((std::int32_t(a) * b) >> 15);
}
inline std::int16_t mult_r(std::int16_t a, std::int16_t b)
{
    // 0x4000 is half of 2^15, so the product is rounded to nearest instead of floored.
    return saturate((std::int32_t(a) * b + 0x4000) >> 15);
}

inline std::int32_t L_mult(std::int16_t a, std::int16_t b)
{
    std::int32_t p = std::int32_t(a) * b;
    // Only (−32768)² gives 0x40000000, whose double overflows 32 bits; it becomes kMax32.
    return p == 0x40000000 ? kMax32 : p * 2;
}
inline std::int32_t L_add(std::int32_t a, std::int32_t b)
{
    return saturate32(std::int64_t(a) + b);
}
inline std::int32_t L_sub(std::int32_t a, std::int32_t b)
{
    return saturate32(std::int64_t(a) - b);
}
inline std::int32_t L_mac(std::int32_t acc, std::int16_t a, std::int16_t b)
{
    return L_add(acc, L_mult(a, b));
}
inline std::int32_t L_msu(std::int32_t acc, std::int16_t a, std::int16_t b)
{
    return L_sub(acc, L_mult(a, b));
}
inline std::int32_t L_negate(std::int32_t a)
{
    return a == kMin32 ? kMax32 : -a;
}
inline std::int32_t L_abs(std::int32_t a)
{
    return a == kMin32 ? kMax32 : (a < 0 ? -a : a);
}

// shl is declared here because shr and shl call each other for negative counts.
std::int16_t shl(std::int16_t a, std::int16_t n);
inline std::int16_t shr(std::int16_t a, std::int16_t n)
{
    // A negative count shifts the other way, its size capped at 16. Counts of 15 or more leave
    // only the sign: shr(−5, 20) is −1.
    if (n < 0)
        return shl(a, static_cast<std::int16_t>(n < -16 ? 16 : -n));
    if (n >= 15)
        return a < 0 ? -1 : 0;
    return static_cast<std::int16_t>(a >> n);
}
inline std::int16_t shl(std::int16_t a, std::int16_t n)
{
    if (n < 0)
        return shr(a, static_cast<std::int16_t>(n < -16 ? 16 : -n));
    if (n > 15)
        return a == 0 ? 0 : (a > 0 ? kMax16 : kMin16);
    // shl(20000, 1) = 40000 saturates to 32767.
    std::int32_t r = std::int32_t(a) * (1 << n);
    return saturate(r);
}

// L_shl is declared here because L_shr and L_shl call each other for negative counts.
std::int32_t L_shl(std::int32_t a, std::int16_t n);
inline std::int32_t L_shr(std::int32_t a, std::int16_t n)
{
    if (n < 0)
        return L_shl(a, static_cast<std::int16_t>(n < -32 ? 32 : -n));
    if (n >= 31)
        return a < 0 ? -1 : 0;
    return a >> n;
}
inline std::int32_t L_shl(std::int32_t a, std::int16_t n)
{
    if (n <= 0)
        return L_shr(a, static_cast<std::int16_t>(n < -32 ? 32 : -n));
    if (n >= 31)
        return a == 0 ? 0 : (a > 0 ? kMax32 : kMin32);
    std::int64_t r = std::int64_t(a) * (std::int64_t(1) << n);
    return saturate32(r);
}
// Shift right with rounding (the last bit shifted out is added).
inline std::int32_t L_shr_r(std::int32_t a, std::int16_t n)
{
    if (n > 31)
        return 0;
    std::int32_t r = L_shr(a, n);
    // L_shr_r(5, 1): L_shr gives 2, and the shifted-out bit 0 is set, so the result is 3.
    if (n > 0 && (a & (std::int32_t(1) << (n - 1))) != 0)
        r++;
    return r;
}

inline std::int16_t extract_h(std::int32_t a)
{
    // The arithmetic shift keeps the sign of the high half.
    return static_cast<std::int16_t>(a >> 16);
}
inline std::int16_t extract_l(std::int32_t a)
{
    return wrap16(a);
}
inline std::int32_t L_deposit_h(std::int16_t a)
{
    return std::int32_t(a) * 65536;
}
inline std::int32_t L_deposit_l(std::int16_t a)
{
    return a;
}
inline std::int16_t round16(std::int32_t a)
{
    // 0x8000 is half of 2^16: 0x18000 becomes 0x20000, giving 2; the add saturates, so values near
    // kMax32 give 32767.
    return extract_h(L_add(a, 0x8000));
}

inline std::int16_t norm_s(std::int16_t a)
{
    if (a == 0)
        return 0;
    if (a == -1)
        return 15;
    // Counts the left shifts that bring the magnitude into 0x4000..0x7FFF, taking negatives
    // through their ones' complement: norm_s(1) = 14 and norm_s(0x4000) = 0.
    std::int32_t v = a < 0 ? ~std::int32_t(a) : a;
    std::int16_t n = 0;
    while (v < 0x4000) {
        v <<= 1;
        n++;
    }
    return n;
}
inline std::int16_t norm_l(std::int32_t a)
{
    if (a == 0)
        return 0;
    if (a == -1)
        return 31;
    std::uint32_t v = static_cast<std::uint32_t>(a < 0 ? ~a : a);
    // a == 0 and a == −1 are handled above, so v is nonzero here, as __builtin_clz needs. One is
    // taken off for the sign bit: norm_l(1) = 30.
    return static_cast<std::int16_t>(__builtin_clz(v) - 1);
}

// Double precision: a non-negative-or-signed 31-bit value held as hi * 32768 + lo,
// lo in 0..32767.
struct DoubleWord {
    std::int16_t hi;
    std::int16_t lo;
};
inline DoubleWord L_Extract(std::int32_t x)
{
    // For 0x12345, hi is 0x12345 >> 15 = 2 and lo is 0x2345 = 9029; L_Comp(2, 9029) gives 0x12345
    // back.
    return { static_cast<std::int16_t>(x >> 15), static_cast<std::int16_t>(x & 0x7FFF) };
}
inline std::int32_t L_Comp(std::int16_t hi, std::int16_t lo)
{
    return std::int32_t(hi) * 32768 + lo;
}
inline std::int32_t Mpy_32(std::int16_t hi1, std::int16_t lo1, std::int16_t hi2, std::int16_t lo2)
{
    // The lo × lo term is left out; the two cross terms are each added through a multiply by 1,
    // which doubles them with saturation.
    std::int32_t r = L_mult(hi1, hi2);
    r = L_mac(r, mult(hi1, lo2), 1);
    return L_mac(r, mult(lo1, hi2), 1);
}
inline std::int32_t Mpy_32_16(std::int16_t hi, std::int16_t lo, std::int16_t n)
{
    return L_mac(L_mult(hi, n), mult(lo, n), 1);
}

// Division and table functions.
std::int16_t div_s(std::int16_t num, std::int16_t den);
std::int32_t Div_32(std::int32_t num, std::int16_t denHi, std::int16_t denLo);
std::int32_t Pow2(std::int16_t exponent, std::int16_t fraction);
void Log2(std::int32_t x, std::int16_t& exponent, std::int16_t& fraction);
std::int32_t Inv_sqrt(std::int32_t x);

} // namespace speech
