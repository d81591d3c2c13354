#include "audio/codec/SpeechBasicOps.h"
#include "audio/codec/SpeechCodec.h"
#include "audio/codec/SpeechEncoderSteps.h"
#include "codec/SpeechTables.h"

#include <algorithm>
#include <cstdlib>

using namespace speech;

namespace {

constexpr int kWindow = 256;
constexpr int kFrameOffset = 10;  // first sample of the coded frame in the speech buffer
constexpr int kWindowOffset = 34; // first sample of the analysis window
constexpr int kLspSplit[4] = { 0, 3, 6, 10 };

// Double precision on the full 32-bit scale (hi * 65536 + lo * 2): the
// Levinson recursion's 2.0 and its Q31 reflection coefficients need the top bit.
DoubleWord Split(std::int32_t x)
{
    std::int16_t hi = extract_h(x);
    return { hi, extract_l(L_msu(L_shr(x, 1), hi, 16384)) };
}
std::int32_t Join(DoubleWord d)
{
    return L_mac(L_deposit_h(d.hi), d.lo, 1);
}
// x * y / 2^31 of two doubles. Each cross term with a low part keeps one bit
// less than Mpy_32 does (4 * ((hi * lo) >> 16)), the product form of the
// LSP-to-LPC conversion; the reference coder's LPC coefficients, and with them
// its LSP and open-loop lag choices, follow this form.
std::int32_t Mul(DoubleWord a, DoubleWord b)
{
    auto cross
        = [](std::int16_t hi, std::int16_t lo) { return static_cast<std::int16_t>((std::int32_t(hi) * lo) >> 16); };
    return L_mac(L_mac(L_mult(a.hi, b.hi), cross(a.hi, b.lo), 2), cross(b.hi, a.lo), 2);
}
} // namespace

// The Newton step runs on the 15-bit-low scale, where 2.0 is 2^30 and a
// product with a low part keeps 2 * floor(lo * x / 2^16).
std::int32_t speech::LevinsonDivide(std::int32_t num, DoubleWord den)
{
    auto times = [](DoubleWord d, std::int16_t x) {
        return L_add(std::int32_t(d.hi) * x, 2 * ((std::int32_t(d.lo) * x) >> 16));
    };
    const std::int16_t approx = div_s(0x3FFF, den.hi);
    std::int32_t t = L_sub(std::int32_t(1) << 30, times(den, approx));
    const DoubleWord inv = L_Extract(times(L_Extract(t), approx));
    const DoubleWord n = Split(num);
    std::int32_t q = L_add(std::int32_t(n.hi) * inv.hi, 2 * ((std::int32_t(n.hi) * inv.lo) >> 16));
    q = L_add(q, 2 * ((std::int32_t(n.lo) * inv.hi) >> 16));
    // Back from the 15-bit-low scale to the full one.
    return L_shl(L_shl(q, 2), 1);
}

namespace {

// Largest magnitude of x[0..n).
std::int32_t Peak(const std::int16_t* x, int n)
{
    std::int32_t m = 0;
    for (int i = 0; i < n; i++)
        m = std::max(m, std::abs(std::int32_t(x[i])));
    return m;
}

// Sum of the plain products a[i] * b[i], saturating as it goes. When bound (n
// times the largest magnitudes) stays within 32 bits no partial sum can
// saturate, and the plain sum, which vectorises, is the same.
std::int32_t Dot(const std::int16_t* a, const std::int16_t* b, int n, std::int64_t bound)
{
    std::int32_t s = 0;
    if (bound <= kMax32) {
        for (int i = 0; i < n; i++)
            s += std::int32_t(a[i]) * b[i];
    } else {
        for (int i = 0; i < n; i++)
            s = L_add(s, std::int32_t(a[i]) * b[i]);
    }
    return s;
}

// A correlation over the square root of an energy, (corr / 2) *
// Inv_sqrt(energy) / 2^30 on the 15-bit-low scale, kept to its low 16 bits:
// the pitch searches compare lags on this value, which wraps for a loud target.
std::int16_t NormalisedCorrelation(std::int32_t corr, std::int32_t energy)
{
    const DoubleWord c = L_Extract(corr >> 1), inv = L_Extract(Inv_sqrt(energy));
    std::int32_t v = L_add(std::int32_t(c.hi) * inv.hi, 2 * ((std::int32_t(c.hi) * inv.lo) >> 16));
    v = L_add(v, 2 * ((std::int32_t(c.lo) * inv.hi) >> 16));
    return wrap16(v);
}

// Chebyshev evaluation of the Q11 polynomial f at the cosine x: a Q24
// recursion whose products with the cosine use the 15-bit-low double format,
// as the LSP-to-LPC conversion does; result in Q14. The reference frames
// place the roots as this coarse a value does, not as a Q15 one would.
std::int16_t Chebps(std::int16_t x, const std::int16_t* f)
{
    auto twice = [x](std::int32_t b) {
        DoubleWord d = L_Extract(b);
        return 2 * std::int32_t(d.hi) * x + 4 * ((std::int32_t(d.lo) * x) >> 16);
    };
    std::int32_t b2 = 1 << 24;
    std::int32_t b1 = L_add(std::int32_t(x) * 1024, std::int32_t(f[1]) * 8192);
    for (int i = 2; i < 5; i++) {
        std::int32_t b0 = L_add(L_sub(twice(b1), b2), std::int32_t(f[i]) * 8192);
        b2 = b1;
        b1 = b0;
    }
    DoubleWord d = L_Extract(b1);
    std::int32_t t = std::int32_t(d.hi) * x + 2 * ((std::int32_t(d.lo) * x) >> 16);
    t = L_add(L_sub(t, b2), std::int32_t(f[5]) * 4096);
    return extract_h(L_shl(t, 6));
}

} // namespace

namespace speech {

// Normalised ratio <x, y> / <y, y> in Q12 as the pitch and code gains use
// it. When either sum overflows, both are formed again from products shifted
// right by 6, which leaves their ratio as it was.
std::int16_t GainRatio(const std::int16_t* x, const std::int16_t* y, bool pitchGain)
{
    auto dot = [](const std::int16_t* a, const std::int16_t* b, int shift, bool& overflow) {
        std::int32_t s = 1;
        for (int n = 0; n < kSubframe; n++) {
            std::int64_t t = std::int64_t(s) + ((std::int32_t(a[n]) * b[n]) >> shift);
            overflow |= t > kMax32 || t < kMin32;
            s = saturate32(t);
        }
        return s;
    };
    bool overflow = false;
    std::int32_t yy = dot(y, y, 0, overflow);
    std::int32_t xy = dot(x, y, 0, overflow);
    if (overflow) {
        yy = dot(y, y, 6, overflow);
        xy = dot(x, y, 6, overflow);
    }

    // The normalised sums are truncated to 16 bits, not rounded: the last unit
    // of the pitch gain moves samples of the second target by one.
    const std::int16_t expYy = norm_l(yy);
    const std::int16_t nyy = extract_h(L_shl(yy, expYy));
    const std::int16_t expXy = norm_l(xy);
    const std::int16_t nxy = extract_h(L_shl(xy, expXy));
    if (pitchGain ? nxy < 4 : nxy <= 0)
        return 0;
    // xy / yy = (nxy / nyy) * 2^(expYy - expXy); div_s gives half of nxy / nyy in Q15.
    std::int16_t gain = shr(div_s(shr(nxy, 1), nyy), static_cast<std::int16_t>(expXy + 2 - expYy));
    if (pitchGain && gain > kPitchGainMax)
        gain = kPitchGainMax;
    return gain;
}

Lpc AnalyseLpc(const std::int16_t* window, Lpc& lastStable)
{
    std::int16_t y[kWindow];
    for (int n = 0; n < kWindow; n++)
        y[n] = mult_r(window[n], tables::kLpcWindow[n]);

    std::int64_t energy;
    for (;;) {
        energy = 1;
        for (int n = 0; n < kWindow; n++)
            energy += std::int32_t(y[n]) * y[n];
        if (energy <= kMax32)
            break;
        for (int n = 0; n < kWindow; n++)
            y[n] = static_cast<std::int16_t>(y[n] >> 2);
    }
    std::int32_t r0 = static_cast<std::int32_t>(energy);
    std::int16_t norm = norm_l(r0);
    // r[0] and r[k] on the 15-bit-low double scale, then doubled to the full scale.
    DoubleWord r[kOrder + 1];
    r[0] = Split(static_cast<std::int32_t>(std::uint32_t(r0) << norm) & ~1);
    for (int k = 1; k <= kOrder; k++) {
        std::int32_t s = 0;
        for (int n = k; n < kWindow; n++)
            s += std::int32_t(y[n]) * y[n - k];
        std::int32_t held = wrapMul(s >> 1, std::int32_t(1) << norm);
        r[k] = Split(wrapMul(held, 2));
        DoubleWord lag { tables::kLagWindow[2 * (k - 1)], tables::kLagWindow[2 * (k - 1) + 1] };
        r[k] = Split(Mul(r[k], lag));
    }

    // Levinson-Durbin in double precision, coefficients in Q27.
    DoubleWord a[kOrder + 1] {}, an[kOrder + 1] {};
    std::int32_t t1 = Join(r[1]);
    std::int32_t t0 = LevinsonDivide(L_abs(t1), r[0]);
    if (t1 > 0)
        t0 = L_negate(t0);
    // The first reflection coefficient is not tested: |r1| <= r0 and the lag
    // window keep it below the limit.
    DoubleWord k = Split(t0);
    a[1] = Split(L_shr(t0, 4));
    t0 = L_sub(kMax32, L_abs(Mul(k, k)));
    t0 = Mul(r[0], Split(t0));
    // The prediction error is normalised by at most 12 left shifts.
    auto normalise = [](std::int32_t x) { return std::min<std::int16_t>(norm_l(x), 12); };
    std::int16_t alpExp = normalise(t0);
    DoubleWord alp = Split(L_shl(t0, alpExp));

    for (int i = 2; i <= kOrder; i++) {
        t0 = 0;
        for (int j = 1; j < i; j++)
            t0 = L_add(t0, Mul(r[j], a[i - j]));
        t0 = L_add(L_shl(t0, 4), Join(r[i]));
        std::int32_t t2 = LevinsonDivide(L_abs(t0), alp);
        if (t0 > 0)
            t2 = L_negate(t2);
        t2 = L_shl(t2, alpExp);
        k = Split(t2);
        if (abs_s(k.hi) > 32750)
            return lastStable;
        for (int j = 1; j < i; j++)
            an[j] = Split(L_add(Mul(k, a[i - j]), Join(a[j])));
        an[i] = Split(L_shr(t2, 4));
        t0 = L_sub(kMax32, L_abs(Mul(k, k)));
        t0 = Mul(alp, Split(t0));
        std::int16_t j = normalise(t0);
        alp = Split(L_shl(t0, j));
        alpExp = add(alpExp, j);
        for (int m = 1; m <= i; m++)
            a[m] = an[m];
    }
    Lpc out;
    out[0] = 4096;
    for (int i = 1; i <= kOrder; i++)
        // (A in Q26 + 2^13) >> 14, kept to its low 16 bits.
        out[i] = wrap16(wrapAdd(L_Comp(a[i].hi, a[i].lo), 1 << 13) >> 14);
    lastStable = out;
    return out;
}

bool Az_lsp(const Lpc& a, Lsp& lsp)
{
    std::int16_t f1[6], f2[6];
    f1[0] = 2048;
    f2[0] = 2048;
    for (int i = 0; i < 5; i++) {
        f1[i + 1] = sub(extract_h(L_mac(L_mult(a[i + 1], 16384), a[kOrder - i], 16384)), f1[i]);
        f2[i + 1] = add(extract_h(L_msu(L_mult(a[i + 1], 16384), a[kOrder - i], 16384)), f2[i]);
    }
    const std::int16_t* grid = tables::kLspGrid;
    constexpr int kGridLast = 60;
    Lsp found {};
    int nf = 0;
    const std::int16_t* coef = f1;
    std::int16_t xlow = grid[0];
    std::int16_t ylow = Chebps(xlow, coef);
    int j = 0;
    while (nf < kOrder && j < kGridLast) {
        j++;
        std::int16_t xhigh = xlow, yhigh = ylow;
        xlow = grid[j];
        ylow = Chebps(xlow, coef);
        if (L_mult(ylow, yhigh) > 0)
            continue;
        for (int i = 0; i < 4; i++) {
            std::int16_t xmid = static_cast<std::int16_t>((std::int32_t(xlow) + xhigh) >> 1);
            std::int16_t ymid = Chebps(xmid, coef);
            if (L_mult(ylow, ymid) <= 0) {
                yhigh = ymid;
                xhigh = xmid;
            } else {
                ylow = ymid;
                xlow = xmid;
            }
        }
        std::int16_t x = sub(xhigh, xlow);
        std::int16_t y = sub(yhigh, ylow);
        std::int16_t xint;
        if (y == 0) {
            xint = xlow;
        } else {
            std::int16_t sign = y;
            y = abs_s(y);
            std::int16_t e = norm_s(y);
            y = div_s(16383, shl(y, e));
            // dx / dy in Q10, saturated: near a double root (a pure tone) dy
            // is a unit or two and the ratio would overflow. The correction
            // ylow * dx / dy is truncated toward zero, not floored; the
            // reference coder places such roots this way.
            y = saturate(L_shr(L_mult(x, y), static_cast<std::int16_t>(20 - e)));
            if (sign < 0)
                y = negate(y);
            std::int32_t t = L_mult(ylow, y);
            t = t < 0 ? L_negate(L_shr(L_negate(t), 11)) : L_shr(t, 11);
            xint = sub(xlow, extract_l(t));
        }
        found[nf++] = xint;
        xlow = xint;
        coef = coef == f1 ? f2 : f1;
        // The search goes on from the next grid point, the next interval
        // running from it up to the root.
        ylow = Chebps(xlow, coef);
    }
    if (nf < kOrder)
        return false;
    lsp = found;
    return true;
}

void QuantizeLsp(const Lsp& lsp, std::uint16_t index[3])
{
    const std::int16_t* dictionaries[3] = { tables::kLspDictionary1, tables::kLspDictionary2, tables::kLspDictionary3 };
    const int sizes[3] = { 256, 512, 512 };
    for (int s = 0; s < 3; s++) {
        const int first = kLspSplit[s], width = kLspSplit[s + 1] - kLspSplit[s];
        std::int32_t best = kMax32;
        int bestIndex = 0;
        for (int e = 0; e < sizes[s]; e++) {
            const std::int16_t* row = dictionaries[s] + e * width;
            std::int32_t dist = 0;
            for (int i = 0; i < width; i++) {
                std::int16_t d = sub(lsp[first + i], row[i]);
                dist = L_mac(dist, d, d);
            }
            if (dist < best) {
                best = dist;
                bestIndex = e;
            }
        }
        index[s] = static_cast<std::uint16_t>(bestIndex);
    }
}

std::int16_t OpenLoopLag(const std::int16_t* wsp)
{
    // The frame's even samples, scaled so that their products keep precision;
    // the delayed samples they are correlated with stay as they are.
    std::int32_t energy = 0;
    for (int i = -142; i < kFrame; i += 2)
        energy = L_add(energy, std::int32_t(wsp[i]) * wsp[i]);
    std::int16_t dec[kFrame / 2];
    for (int j = 0; j < kFrame / 2; j++) {
        if (energy == kMax32)
            dec[j] = static_cast<std::int16_t>(wsp[2 * j] >> 6);
        else if (energy < 4194304)
            dec[j] = wrap16(std::int32_t(wsp[2 * j]) * 16);
        else
            dec[j] = wsp[2 * j];
    }

    // wsp[2j - t] for even t is even[j + (142 - t) / 2], for odd t odd[j + (143 - t) / 2].
    constexpr int kPast = 143, kHalf = kFrame / 2;
    std::int16_t even[(kPast + kFrame) / 2], odd[(kPast + kFrame + 1) / 2];
    for (int m = 0; m < (kPast + kFrame) / 2; m++)
        even[m] = wsp[2 * m - 142];
    for (int m = 0; m < (kPast + kFrame + 1) / 2; m++)
        odd[m] = wsp[2 * m - 143];
    auto delayed = [&](int t) { return t % 2 == 0 ? even + (142 - t) / 2 : odd + (143 - t) / 2; };
    const std::int64_t peak = std::max(Peak(even, (kPast + kFrame) / 2), Peak(odd, (kPast + kFrame + 1) / 2));
    const std::int64_t corrBound = kHalf * Peak(dec, kHalf) * peak;

    struct Range {
        std::int16_t hi, lo;
    };
    static constexpr Range kRanges[3] = { { 142, 80 }, { 79, 40 }, { 39, 20 } };
    std::int16_t lag[3], norm[3];
    for (int r = 0; r < 3; r++) {
        std::int32_t max = kMin32;
        std::int16_t best = kRanges[r].hi;
        for (std::int16_t t = kRanges[r].hi; t >= kRanges[r].lo; t--) {
            std::int32_t c = Dot(dec, delayed(t), kHalf, corrBound);
            if (c >= max) {
                max = c;
                best = t;
            }
        }
        const std::int16_t* d = delayed(best);
        std::int32_t e = Dot(d, d, kHalf, kHalf * peak * peak);
        lag[r] = best;
        norm[r] = NormalisedCorrelation(max, e);
    }
    std::int16_t t = lag[0], max = norm[0];
    for (int r = 1; r < 3; r++) {
        if (mult(max, 27856) < norm[r]) {
            max = norm[r];
            t = lag[r];
        }
    }
    return t;
}

LagWindow FirstSubframeWindow(std::int16_t openLoopLag)
{
    std::int16_t tmin = std::max<std::int16_t>(kLagMin, static_cast<std::int16_t>(openLoopLag - 2));
    if (tmin + 4 > kLagMax)
        tmin = kLagMax - 4;
    return { tmin, static_cast<std::int16_t>(tmin + 4) };
}

void ComputeCodeSearchInput(const std::int16_t* xn2, const std::int16_t* h2, CodeSearchInput& in)
{
    std::int32_t e = 0;
    for (int n = 0; n < kSubframe; n++)
        e = L_add(e, std::int32_t(h2[n]) * h2[n]);
    std::int16_t k = static_cast<std::int16_t>((norm_l(e) - 1) >> 1);
    std::int16_t h[kSubframe];
    for (int n = 0; n < kSubframe; n++)
        h[n] = shl(h2[n], k);

    // rr[i][j] sums h[n - 2i] h[n - 2j] for n = 2j..59. Along a diagonal the
    // sum of (i, j) is that of (i + 1, j + 1) followed by the terms n = 58 and
    // 59, so walking each diagonal up from its end adds the very same terms in
    // the very same order (saturation included) at a tenth of the work.
    for (int d = 0; d < 32; d++) {
        std::int32_t s = 0;
        for (int i = 31 - d; i >= 0; i--) {
            const int j = i + d;
            for (int n = std::max(2 * j, kSubframe - 2); n < kSubframe; n++)
                s = L_mac(s, h[n - 2 * i], h[n - 2 * j]);
            in.rr[i][j] = in.rr[j][i] = extract_h(s);
        }
    }

    std::int32_t d[kSubframe];
    std::int32_t peak = 0;
    for (int m = 0; m < kSubframe; m++) {
        std::int32_t s = 0;
        for (int n = m; n < kSubframe; n++)
            s = L_add(s, std::int32_t(xn2[n]) * h2[n - m]);
        d[m] = s;
        peak = std::max(peak, L_abs(s));
    }
    std::int16_t nrm = std::min<std::int16_t>(norm_l(peak), 16);
    for (int m = 0; m < kSubframe; m++)
        in.dn[m] = saturate(L_shr(d[m], static_cast<std::int16_t>(18 - nrm)));
    for (int m = kSubframe; m < 64; m++)
        in.dn[m] = 0;
}

CodeSearchResult SearchCode(const CodeSearchInput& in)
{
    // The first pulse weighs sqrt(2): 2896 / 2^11 in the correlations, 23170 / 2^14
    // (11585 / 2^13) in the energy.
    auto weighted = [](std::int32_t x) { return (x * 2896) >> 11; };

    // Track extremes of the per-point sums over both shifts; they start from 0,
    // so a track whose sums all have one sign keeps 0 as its maximum (or
    // minimum) and a one-signed (DC) target raises the thresholds.
    std::int16_t max[3] = {}, min[3] = {};
    auto visit = [&](int track, int g) {
        std::int16_t s = add(in.dn[2 * g], in.dn[2 * g + 1]);
        max[track] = std::max(max[track], s);
        min[track] = std::min(min[track], s);
    };
    for (int g = 0; g < 30; g++)
        visit(0, g);
    for (int k = 0; k < 8; k++) {
        visit(1, 4 * k + 1);
        visit(2, 4 * k + 2);
    }
    for (int t = 0; t < 3; t++) {
        max[t] = static_cast<std::int16_t>(max[t] >> 1);
        min[t] = static_cast<std::int16_t>(min[t] >> 1);
    }
    max[0] = static_cast<std::int16_t>(weighted(max[0]));
    min[0] = static_cast<std::int16_t>(weighted(min[0]));
    const std::int16_t a = sub(max[0], min[1]), b = add(a, max[2]);
    const std::int16_t c = sub(max[1], min[0]), d = sub(c, min[2]);
    const std::int32_t th1 = L_deposit_h(static_cast<std::int16_t>((std::int32_t(std::max(a, c)) * 19200) >> 15));
    const std::int32_t th2 = L_deposit_h(static_cast<std::int16_t>((std::int32_t(std::max(b, d)) * 19200) >> 15));
    // A partial correlation passes when half its sum over both shifts exceeds
    // the threshold, compared on the 32-bit scale with saturation.
    auto passes = [](const std::int16_t* ps, std::int32_t th) {
        std::int32_t sum = saturate32(std::int64_t(ps[0] + ps[1]) * 32768);
        return L_sub(L_abs(sum), th) > 0;
    };
    auto product = [](std::int32_t x, std::int32_t y) { return saturate32(2 * std::int64_t(x) * y); };

    const auto& rr = in.rr;
    const std::int16_t* dn = in.dn;
    CodeSearchResult result { { 0, 0, 0 }, 0 };
    std::int32_t bestSq = 0, bestEn = 255;
    int budget = 350;
    for (int g0 = 0; g0 < 30 && budget > 0; g0++) {
        const std::int32_t ps0[2] = { weighted(dn[2 * g0]), weighted(dn[2 * g0 + 1]) };
        for (int k1 = 0; k1 < 8 && budget > 0; k1++) {
            const int g1 = 4 * k1 + 1;
            const std::int16_t ps1[2] = { saturate(ps0[0] - dn[2 * g1]), saturate(ps0[1] - dn[2 * g1 + 1]) };
            if (!passes(ps1, th1))
                continue;
            // The energy of the pulse vector in three truncated stages, each
            // kept to its saturated high half.
            std::int32_t e = L_add(std::int32_t(rr[g0][g0]) * 16384, std::int32_t(rr[g1][g1]) * 8192);
            const std::int16_t e1 = extract_h(L_sub(e, std::int32_t(rr[g0][g1]) * 23170));
            for (int k2 = 0; k2 < 8 && budget > 0; k2++) {
                const int g2 = 4 * k2 + 2;
                const std::int16_t ps2[2] = { saturate(ps1[0] + dn[2 * g2]), saturate(ps1[1] + dn[2 * g2 + 1]) };
                if (!passes(ps2, th2))
                    continue;
                const int h = abs_s(ps2[1]) > abs_s(ps2[0]) ? 1 : 0;
                e = L_add(std::int32_t(e1) * 32768, std::int32_t(rr[g2][g2]) * 4096);
                e = L_add(e, std::int32_t(rr[g0][g2]) * 11585);
                const std::int16_t e2 = extract_h(L_sub(e, std::int32_t(rr[g1][g2]) * 8192));
                for (int k3 = 0; k3 < 8; k3++) {
                    const int g3 = 4 * k3 + 3;
                    e = L_add(L_deposit_h(e2), std::int32_t(rr[g3][g3]) * 4096);
                    e = L_add(e, std::int32_t(rr[g1][g3]) * 8192);
                    e = L_sub(e, std::int32_t(rr[g0][g3]) * 11585);
                    const std::int16_t e3 = extract_h(L_sub(e, std::int32_t(rr[g2][g3]) * 8192));
                    // The correlation is squared at half scale.
                    const std::int32_t half = (std::int32_t(ps2[h]) - dn[2 * g3 + h]) >> 1;
                    const std::int32_t sq = (half * half) >> 15;
                    if (L_sub(product(sq, bestEn), product(bestSq, e3)) > 0) {
                        bestSq = sq;
                        bestEn = e3;
                        result.code.index = static_cast<std::uint16_t>(g0 + 32 * k1 + 256 * k2 + 2048 * k3);
                        result.code.shift = static_cast<std::uint16_t>(h);
                        result.code.sign = half < 0 ? 1 : 0;
                    }
                }
                result.completeSets++;
                budget -= 3;
            }
            budget -= 4;
        }
    }
    return result;
}

} // namespace speech

void SpeechEncoderReset(SpeechEncoderState& state)
{
    state.hpX1 = 0;
    state.hpYHi = 0;
    state.hpYLo = 0;
    state.speechBuf.fill(0);
    state.weighted.fill(0);
    state.exc.fill(0);
    std::copy_n(tables::kInitialLsp, kOrder, state.lspOld.begin());
    state.lspOldQ = state.lspOld;
    state.lspLastUsable = state.lspOld;
    state.lastStable.fill(0);
    state.lastStable[0] = 4096;
    state.memOpenLoop.fill(0);
    state.memError.fill(0);
    state.memSynthesis.fill(0);
    state.gains = {};
    state.g095 = MakePowers(31130, 62260);
    state.g060 = MakePowers(19661, 39322);
    state.g075 = MakePowers(24576, 49152);
    state.g085 = MakePowers(27853, 55706);
    for (auto& row : state.rr)
        std::fill(std::begin(row), std::end(row), 0);
}

Lag speech::ClosedLoopLag(const std::int16_t* exc, const std::int16_t* xn, const std::int16_t* h, std::int16_t tmin,
    std::int16_t tmax, bool firstSubframe)
{
    const int lo = tmin - 4, hi = tmax + 4;
    std::int16_t corrStore[kLagMax + 10 + 4];
    std::int16_t* corr = corrStore - lo;
    std::int16_t y[kSubframe];
    const bool convolutionSaturates = std::int64_t(kSubframe) * Peak(exc - lo, kSubframe) * Peak(h, kSubframe) > kMax32;
    for (int n = 0; n < kSubframe; n++) {
        std::int32_t s = 0;
        for (int i = 0; i <= n; i++) {
            const std::int32_t p = std::int32_t(exc[i - lo]) * h[n - i];
            s = convolutionSaturates ? L_add(s, p) : s + p;
        }
        y[n] = wrap16(s >> 12);
    }
    const std::int64_t peakXn = Peak(xn, kSubframe);
    for (int t = lo; t <= hi; t++) {
        const std::int64_t peakY = Peak(y, kSubframe);
        std::int32_t c = Dot(xn, y, kSubframe, kSubframe * peakXn * peakY);
        std::int32_t en = Dot(y, y, kSubframe, kSubframe * peakY * peakY);
        corr[t] = NormalisedCorrelation(c, en);
        if (t == hi)
            break;
        const std::int32_t x = exc[-t - 1];
        for (int n = kSubframe - 1; n > 0; n--)
            y[n] = wrap16((std::int32_t(y[n - 1]) * 4096 + x * h[n]) >> 12);
        y[0] = wrap16((x * h[0]) >> 12);
    }

    std::int16_t t = tmin;
    std::int16_t max = corr[tmin];
    for (int i = tmin + 1; i <= tmax; i++)
        if (corr[i] >= max) {
            max = corr[i];
            t = static_cast<std::int16_t>(i);
        }
    if (firstSubframe && t >= 85)
        return { t, 0 };

    const std::int16_t* third = &tables::kCorrelationInterpolation[0];
    const std::int16_t* twoThirds = &tables::kCorrelationInterpolation[8];
    auto interpolate = [&](const std::int16_t* filter, int first) {
        std::int32_t s = 0;
        for (int k = 0; k < 8; k++)
            s += std::int32_t(filter[k]) * corr[first + k];
        return s;
    };
    struct Candidate {
        std::int32_t value;
        Lag lag;
    } candidates[4] = {
        { interpolate(third, t - 3), { t, 1 } },
        { interpolate(twoThirds, t - 3), { static_cast<std::int16_t>(t + 1), -1 } },
        { interpolate(third, t - 4), { static_cast<std::int16_t>(t - 1), 1 } },
        { interpolate(twoThirds, t - 4), { t, -1 } },
    };
    std::int32_t best = std::int32_t(max) * 32768;
    Lag lag { t, 0 };
    for (const Candidate& c : candidates)
        if (c.value >= best) {
            best = c.value;
            lag = c.lag;
        }
    return lag;
}

namespace {

std::uint16_t QuantizeGains(std::int16_t gp, std::int16_t gc, GainTerms terms, const GainMemory& mem)
{
    Predictions p = PredictGains(mem);
    std::int16_t e, f;
    Log2(std::int32_t(gp) * gp + 1, e, f);
    std::int16_t tp = wrap16((((std::int32_t(e) - 24) * 32768 + f) * 2 >> 8) + terms.lv - p.pp);
    Log2(std::int32_t(gc) * gc + 1, e, f);
    std::int16_t tc = wrap16(((std::int32_t(e) * 32768 + f) * 2 >> 8) + terms.lc - p.pc);
    std::int32_t best = kMax32;
    std::uint16_t index = 0;
    for (int g = 0; g < 64; g++) {
        std::int16_t dp = sub(tables::kGainTable[2 * g], tp);
        std::int16_t dc = sub(tables::kGainTable[2 * g + 1], tc);
        std::int32_t dist = L_add(std::int32_t(dp) * dp, std::int32_t(dc) * dc);
        if (dist < best) {
            best = dist;
            index = static_cast<std::uint16_t>(g);
        }
    }
    return index;
}

} // namespace

namespace speech {

FrameCoder::FrameCoder(SpeechEncoderState& state, SpeechParameters& parameters, std::int16_t* synth)
    : state_(state)
    , parameters_(parameters)
    , synth_(synth)
{
    parameters_.fill(0);
}

FrameCoder::LspIndex FrameCoder::ChooseLsp()
{
    Lpc a = AnalyseLpc(state_.speechBuf.data() + kWindowOffset, state_.lastStable);
    lspNew_ = state_.lspOld;
    Az_lsp(a, lspNew_);
    LspIndex index;
    QuantizeLsp(lspNew_, index.data());
    return index;
}

void FrameCoder::TakeLsp(const LspIndex& index)
{
    Lsp lspQ;
    if (ReconstructLsp(index[0], index[1], index[2], lspQ))
        state_.lspLastUsable = lspQ;
    else
        lspQ = state_.lspLastUsable;
    for (int i = 0; i < 3; i++)
        parameters_[1 + i] = index[i];

    std::array<Lpc, kSubframes> at;
    Int_Lpc4(state_.lspOld, lspNew_, at);
    Int_Lpc4(state_.lspOldQ, lspQ, aq_);
    state_.lspOld = lspNew_;
    state_.lspOldQ = lspQ;

    // Open-loop lag on the weighted speech of the whole frame.
    const std::int16_t* speechFrame = state_.speechBuf.data() + kFrameOffset;
    std::int16_t* wsp = state_.weighted.data() + SpeechEncoderState::kWeightedPast;
    for (int sf = 0; sf < kSubframes; sf++) {
        std::int16_t res[kSubframe];
        Residu(Weight_Ai(at[sf], state_.g095), speechFrame + sf * kSubframe, res, kSubframe);
        Syn_filt(Weight_Ai(at[sf], state_.g060), res, wsp + sf * kSubframe, kSubframe, state_.memOpenLoop.data(), true);
    }
    LagWindow w = FirstSubframeWindow(OpenLoopLag(wsp));
    tmin_ = w.tmin;
    tmax_ = w.tmax;
}

std::uint16_t FrameCoder::ChooseLag()
{
    const Lpc& q = aq_[sf_];
    ap2_ = Weight_Ai(q, state_.g085);
    std::int16_t* e = state_.exc.data() + kHistory + sf_ * kSubframe;
    std::int16_t zero[kOrder] = {};

    std::fill(std::begin(h1_), std::end(h1_), 0);
    h1_[0] = 4096;
    Syn_filt(ap2_, h1_, h1_, kSubframe, zero, false);

    Residu(q, state_.speechBuf.data() + kFrameOffset + sf_ * kSubframe, res_, kSubframe);
    std::copy_n(res_, kSubframe, e);
    std::int16_t mem[kOrder];
    std::copy(state_.memError.begin(), state_.memError.end(), mem);
    Syn_filt(ap2_, res_, xn_, kSubframe, mem, false);

    Lag lag = ClosedLoopLag(e, xn_, h1_, tmin_, tmax_, sf_ == 0);
    return sf_ == 0 ? EncodeLagAbsolute(lag) : EncodeLagRelative(lag, tmin_);
}

void FrameCoder::TakeLag(std::uint16_t index)
{
    std::uint16_t* prm = parameters_.data() + 4 + 5 * sf_;
    prm[0] = index;
    if (sf_ == 0) {
        lag_ = DecodeLagAbsolute(index);
        tmin_ = RelativeLagMin(lag_.t);
        tmax_ = static_cast<std::int16_t>(tmin_ + 9);
    } else {
        lag_ = DecodeLagRelative(index, tmin_);
    }

    std::int16_t* e = state_.exc.data() + kHistory + sf_ * kSubframe;
    std::int16_t zero[kOrder] = {};
    Pred_Lt(e, lag_);
    Syn_filt(ap2_, e, y1_, kSubframe, zero, false);
    gp_ = GainRatio(xn_, y1_, true);
    for (int n = 0; n < kSubframe; n++)
        xn2_[n] = extract_h(L_sub(L_deposit_h(xn_[n]), L_shl(L_mult(y1_[n], gp_), 3)));

    PulseShape(aq_[sf_], state_.g075, state_.g085, lag_.t, s_);
    Syn_filt(ap2_, s_, h2_, kSubframe, zero, false);
    ComputeCodeSearchInput(xn2_, h2_, in_);
    std::copy(&in_.rr[0][0], &in_.rr[0][0] + 32 * 32, &state_.rr[0][0]);
}

Code FrameCoder::ChooseCode()
{
    return SearchCode(in_).code;
}

void FrameCoder::TakeCode(Code code)
{
    std::uint16_t* prm = parameters_.data() + 4 + 5 * sf_;
    prm[1] = code.index;
    prm[2] = code.sign;
    prm[3] = code.shift;
    std::int16_t y2[kSubframe];
    CodeVector(s_, code, c_);
    CodeVector(h2_, code, y2);
    gc_ = GainRatio(xn2_, y2, false);
    terms_ = ComputeGainTerms(aq_[sf_], state_.exc.data() + kHistory + sf_ * kSubframe, c_);
}

std::uint16_t FrameCoder::ChooseGain()
{
    return QuantizeGains(gp_, gc_, terms_, state_.gains);
}

void FrameCoder::TakeGain(std::uint16_t index)
{
    parameters_[8 + 5 * sf_] = index;
    Gains g = ReconstructGains(index, terms_, state_.gains);
    std::int16_t* e = state_.exc.data() + kHistory + sf_ * kSubframe;
    BuildExcitation(c_, g.gc, e, g.gp, e);
    std::int16_t err[kSubframe];
    for (int n = 0; n < kSubframe; n++)
        err[n] = sub(res_[n], e[n]);
    Syn_filt(ap2_, err, err, kSubframe, state_.memError.data(), true);
    Syn_filt(aq_[sf_], e, synth_ + sf_ * kSubframe, kSubframe, state_.memSynthesis.data(), true);
    sf_++;
}

void FrameCoder::Finish()
{
    auto& st = state_;
    std::copy(st.speechBuf.end() - SpeechEncoderState::kPast, st.speechBuf.end(), st.speechBuf.begin());
    std::copy(st.weighted.end() - SpeechEncoderState::kWeightedPast, st.weighted.end(), st.weighted.begin());
    std::copy(st.exc.end() - kHistory, st.exc.end(), st.exc.begin());
}

void HighPass(const std::int16_t* samples, SpeechEncoderState& state)
{
    std::int16_t* x = state.speechBuf.data() + SpeechEncoderState::kPast;
    for (int n = 0; n < kSpeechFrameSamples; n++) {
        // y = 0.5 (x - x1) + (32735 / 32768) y1 with a 15-bit low part kept
        // across samples; the sum wraps like the filter it reproduces.
        std::int32_t in = samples[n];
        std::int32_t l = wrapSub(in * 32768, std::int32_t(state.hpX1) * 32768);
        l = wrapAdd(l, 2 * std::int32_t(state.hpYHi) * 32735);
        l = wrapAdd(l, ((std::int32_t(state.hpYLo) * 32735) >> 14) & ~1);
        state.hpX1 = samples[n];
        state.hpYHi = static_cast<std::int16_t>(l >> 16);
        state.hpYLo = static_cast<std::int16_t>((l >> 1) - std::int32_t(state.hpYHi) * 32768);
        x[n] = state.hpYHi;
    }
}

} // namespace speech

void SpeechEncodeFrame(SpeechParameters& parameters, std::int16_t* synth, SpeechEncoderState& state)
{
    FrameCoder coder(state, parameters, synth);
    coder.TakeLsp(coder.ChooseLsp());
    for (int sf = 0; sf < kSubframes; sf++) {
        coder.TakeLag(coder.ChooseLag());
        coder.TakeCode(coder.ChooseCode());
        coder.TakeGain(coder.ChooseGain());
    }
    coder.Finish();
}

void SpeechEncode(const std::int16_t* samples, std::uint8_t* frame, SpeechEncoderState& state, std::int16_t* synth)
{
    HighPass(samples, state);
    SpeechParameters parameters;
    std::int16_t local[kSpeechFrameSamples];
    SpeechEncodeFrame(parameters, synth ? synth : local, state);
    SpeechFrame packed = SpeechPackSerial(SpeechParametersToSerial(parameters));
    std::copy(packed.begin(), packed.end(), frame);
}
