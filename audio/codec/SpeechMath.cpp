#include "audio/codec/SpeechBasicOps.h"

#include "codec/SpeechTables.h"

namespace speech {

std::int16_t div_s(std::int16_t num, std::int16_t den)
{
    if (num == 0)
        return 0;
    // Outside 0 <= num <= den, den > 0 no caller should arrive; answer the
    // saturated quotient rather than trap.
    if (num < 0 || den <= 0 || num >= den)
        return kMax16;
    return static_cast<std::int16_t>((std::int32_t(num) << 15) / den);
}

std::int32_t Div_32(std::int32_t num, std::int16_t denHi, std::int16_t denLo)
{
    // The Newton step needs the 2.0 of its correction term, which the 15-bit
    // double format cannot hold: it runs on halves of 16 and 15 bits of the
    // doubled operands (den_hi at least 16384 puts the denominator in
    // [0.5, 1.0) of that scale).
    auto split = [](std::int32_t x) {
        std::int16_t hi = extract_h(x);
        return DoubleWord { hi, extract_l(L_msu(L_shr(x, 1), hi, 16384)) };
    };
    std::int32_t den = L_shl(L_Comp(denHi, denLo), 1);
    DoubleWord d = split(den);
    std::int16_t approx = div_s(0x3FFF, d.hi);
    std::int32_t t = L_sub(kMax32, Mpy_32_16(d.hi, d.lo, approx));
    DoubleWord e = split(t);
    t = Mpy_32_16(e.hi, e.lo, approx);
    DoubleWord n = split(L_shl(num, 1));
    DoubleWord i = split(t);
    t = Mpy_32(n.hi, n.lo, i.hi, i.lo);
    return L_shl(t, 2);
}

std::int32_t Pow2(std::int16_t exponent, std::int16_t fraction)
{
    const std::int16_t* tab = tables::kPow2Table;
    std::int32_t x = L_mult(fraction, 32);
    std::int16_t i = extract_h(x);
    std::int16_t a = static_cast<std::int16_t>(extract_l(L_shr(x, 1)) & 0x7FFF);
    std::int32_t t = L_deposit_h(tab[i]);
    t = L_msu(t, sub(tab[i], tab[i + 1]), a);
    return L_shr_r(t, sub(30, exponent));
}

void Log2(std::int32_t x, std::int16_t& exponent, std::int16_t& fraction)
{
    if (x <= 0) {
        exponent = 0;
        fraction = 0;
        return;
    }
    const std::int16_t* tab = tables::kLog2Table;
    std::int16_t n = norm_l(x);
    x = L_shl(x, n);
    exponent = sub(30, n);
    x = L_shr(x, 9);
    std::int16_t i = sub(extract_h(x), 32);
    std::int16_t a = static_cast<std::int16_t>(extract_l(L_shr(x, 1)) & 0x7FFF);
    std::int32_t t = L_deposit_h(tab[i]);
    t = L_msu(t, sub(tab[i], tab[i + 1]), a);
    fraction = extract_h(t);
}

std::int32_t Inv_sqrt(std::int32_t x)
{
    if (x <= 0)
        return 0x3FFFFFFF;
    const std::int16_t* tab = tables::kInvSqrtTable;
    std::int16_t e = norm_l(x);
    x = L_shl(x, e);
    e = sub(30, e);
    if ((e & 1) == 0)
        x = L_shr(x, 1);
    e = add(shr(e, 1), 1);
    x = L_shr(x, 9);
    std::int16_t i = sub(extract_h(x), 16);
    std::int16_t a = static_cast<std::int16_t>(extract_l(L_shr(x, 1)) & 0x7FFF);
    std::int32_t t = L_deposit_h(tab[i]);
    t = L_msu(t, sub(tab[i], tab[i + 1]), a);
    return L_shr(t, e);
}

} // namespace speech
