/*
 * Turns coded parameters back into model values the same way for encoder and decoder. LSPs come
 * from three dictionary splits, and lags from absolute or relative indices. Pred_Lt builds the
 * adaptive vector from the past excitation, and PulseShape with CodeVector builds the algebraic
 * one. ComputeGainTerms gives the log energies that GainsFromMemory needs. ReconstructGains
 * predicts from GainMemory before overwriting it, so each subframe's prediction uses the previous
 * subframe's memory.
 */
#include "audio/codec/SpeechModel.h"

#include "audio/codec/SpeechBasicOps.h"
#include "codec/SpeechTables.h"

namespace speech {

bool ReconstructLsp(std::uint16_t index1, std::uint16_t index2, std::uint16_t index3, Lsp& lsp)
{
    // Indices are masked to 8, 9 and 9 bits, selecting entries of 3, 3 and 4 values.
    const std::int16_t* p1 = &tables::kLspDictionary1[(index1 & 0xFF) * 3];
    const std::int16_t* p2 = &tables::kLspDictionary2[(index2 & 0x1FF) * 3];
    const std::int16_t* p3 = &tables::kLspDictionary3[(index3 & 0x1FF) * 4];
    for (int i = 0; i < 3; i++) {
        lsp[i] = p1[i];
        lsp[3 + i] = p2[i];
    }
    for (int i = 0; i < 4; i++)
        lsp[6 + i] = p3[i];

    // When the lower of the pair falls short of its neighbour by less than gap, both move by half
    // the shortfall. For example, 1000 and 500 with gap 917 become 1208 and 292.
    auto space = [&lsp](int low, std::int16_t gap) {
        std::int32_t d = std::int32_t(lsp[low + 1]) - lsp[low] + gap;
        if (d > 0) {
            d >>= 1;
            lsp[low] = static_cast<std::int16_t>(lsp[low] + d);
            lsp[low + 1] = static_cast<std::int16_t>(lsp[low + 1] - d);
        }
    };
    space(2, 917);
    space(5, 1245);
    // Equal neighbours also reject the set.
    for (int i = 0; i < kOrder - 1; i++)
        if (lsp[i] <= lsp[i + 1])
            return false;
    return true;
}

// Each decoder cuts its index to the field's width, as the code vector does,
// so a parameter vector that no frame makes still stays in range.
Lag DecodeLagAbsolute(std::uint16_t index)
{
    // Indices above 196 are whole lags. For example, 197 gives 85 and 255 gives 143.
    std::int16_t i = static_cast<std::int16_t>(index & 0xFF);
    if (i > 196)
        return { static_cast<std::int16_t>(i - 112), 0 };
    // For example, i = 100 gives t = 53 and f = -1, and EncodeLagAbsolute maps 53 - 1/3 back to 3
    // * 53 - 58 - 1 = 100.
    std::int16_t t = static_cast<std::int16_t>((i + 2) / 3 + 19);
    return { t, static_cast<std::int16_t>(i - 3 * t + 58) };
}

std::uint16_t EncodeLagAbsolute(Lag lag)
{
    if (lag.t <= 85)
        return static_cast<std::uint16_t>(3 * lag.t - 58 + lag.f);
    return static_cast<std::uint16_t>(lag.t + 112);
}

Lag DecodeLagRelative(std::uint16_t index, std::int16_t tmin)
{
    index &= 0x1F;
    // Index 2 is tmin itself; index 0 is tmin - 2/3, and index 8 gives k = 2, f = 0.
    std::int16_t k = static_cast<std::int16_t>((index + 2) / 3 - 1);
    return { static_cast<std::int16_t>(tmin + k), static_cast<std::int16_t>(index - 2 - 3 * k) };
}

std::uint16_t EncodeLagRelative(Lag lag, std::int16_t tmin)
{
    return static_cast<std::uint16_t>(3 * (lag.t - tmin) + 2 + lag.f);
}

std::int16_t RelativeLagMin(std::int16_t t1)
{
    // Keeps tmin..tmin + 9 inside [20, 143]. For example, t1 = 22 gives 20, and t1 = 140 gives
    // 134.
    std::int16_t tmin = static_cast<std::int16_t>(t1 - 5);
    if (tmin < kLagMin)
        tmin = kLagMin;
    if (tmin + 9 > kLagMax)
        tmin = kLagMax - 9;
    return tmin;
}

void Pred_Lt(std::int16_t* exc, Lag lag)
{
    const std::int16_t* a = tables::kPitchInterpolation;
    for (int n = 0; n < kSubframe; n++) {
        // For n at or past lag.t, x reads samples written earlier in this loop, so a lag shorter
        // than the subframe repeats its own output.
        const std::int16_t* x = exc + n - lag.t;
        if (lag.f == 0) {
            exc[n] = *x;
            continue;
        }
        // Phase A for -1 (taps on x[-15..16]), its mirror for +1 (x[-16..15]);
        // summed in 32 bits with wrap-around, as the format defines.
        std::int32_t s = 0;
        if (lag.f < 0) {
            for (int k = -15; k <= 16; k++)
                s = wrapAdd(s, std::int32_t(x[k]) * a[k + 15]);
        } else {
            for (int k = -16; k <= 15; k++)
                s = wrapAdd(s, std::int32_t(x[k]) * a[15 - k]);
        }
        // Doubling then adding 0x8000 rounds the high half into the output sample.
        exc[n] = wrap16(wrapAdd(wrapMul(s, 2), 0x8000) >> 16);
    }
}

void PulseShape(const Lpc& aq, const Powers& g075, const Powers& g085, std::int16_t t, std::int16_t* s)
{
    Lpc ap1 = Weight_Ai(aq, g075);
    Lpc ap2 = Weight_Ai(aq, g085);
    std::int16_t x[kSubframe] = {};
    // The weighted numerator's coefficients act as its impulse response, which is filtered by
    // 1/Ap2 from zero memory without keeping state.
    for (int i = 0; i <= kOrder; i++)
        x[i] = ap1[i];
    std::int16_t zero[kOrder] = {};
    Syn_filt(ap2, x, s, kSubframe, zero, false);
    // Adds about 0.8 times the sample t earlier, in place, so repeated periods accumulate.
    for (int n = t; n < kSubframe; n++)
        s[n] = add(s[n], mult(s[n - t], 26216));
}

void CodeVector(const std::int16_t* s, Code code, std::int16_t* c)
{
    int h = code.shift & 1;
    // Pulse 0 uses 5 bits on even positions 0..62, and pulses 1-3 use 3 bits each on grids of step
    // 8 offset by 2, 4 and 6. The shift bit moves all four by one; a position past 59 contributes
    // nothing.
    int pos[4] = { 2 * (code.index & 31) + h, 8 * ((code.index >> 5) & 7) + 2 + h, 8 * ((code.index >> 8) & 7) + 4 + h,
        8 * ((code.index >> 11) & 7) + 6 + h };
    // The weights are Q11 (2896 is about 1.414, the others plus or minus 1), which the shift by 11
    // removes.
    static constexpr std::int32_t kWeight[4] = { 2896, -2048, 2048, -2048 };
    for (int n = 0; n < kSubframe; n++) {
        std::int32_t sum = 0;
        for (int p = 0; p < 4; p++)
            if (n >= pos[p])
                sum += kWeight[p] * s[n - pos[p]];
        if (code.sign & 1)
            sum = L_negate(sum);
        // Kept to the low 16 bits: the reconstruction wraps here.
        c[n] = wrap16(sum >> 11);
    }
}

GainTerms ComputeGainTerms(const Lpc& aq, const std::int16_t* v, const std::int16_t* c)
{
    std::int16_t impulse[kSubframe] = { 1024 };
    std::int16_t h[kSubframe];
    std::int16_t zero[kOrder] = {};
    Syn_filt(aq, impulse, h, kSubframe, zero, false);

    // ev starts at 1 so that its log stays defined when v is all zero.
    std::int32_t eh = 0, ev = 1, ec = 0;
    for (int n = 0; n < kSubframe; n++) {
        eh = L_add(eh, std::int32_t(h[n]) * h[n]);
        ev = L_add(ev, std::int32_t(v[n]) * v[n]);
        ec = L_add(ec, std::int32_t(c[n]) * c[n]);
    }
    std::int16_t nh = norm_l(eh);
    std::int16_t hh = extract_h(L_shl(eh, nh));
    std::int16_t nv = norm_l(ev);
    std::int16_t e, f;

    Log2(std::int32_t(extract_h(L_shl(ev, nv))) * hh, e, f);
    // The log2 in Q16 has the normalisation shifts nv and nh removed, and the shift by 8 leaves it
    // in Q8.
    std::int32_t lv = ((std::int32_t(e) * 32768 + f) * 2 + 437760 - (std::int32_t(nv) + nh) * 65536) >> 8;

    Log2(std::int32_t(extract_h(ec)) * hh, e, f);
    std::int32_t lc = ((std::int32_t(e) * 32768 + f) * 2 - 1135104 - std::int32_t(nh) * 65536) >> 8;
    return { wrap16(lv), wrap16(lc) };
}

Predictions PredictGains(const GainMemory& mem)
{
    auto predict = [](std::int32_t own, std::int32_t other) {
        // Twice its own memory plus the other's, less 3072, floored at zero and quartered. For
        // example, own 2048 and other 1024 gives 512.
        std::int32_t x = (other + 2 * own - 3072) * 128;
        return static_cast<std::int16_t>((x < 0 ? 0 : x) >> 9);
    };
    return { predict(mem.mp, mem.mc), predict(mem.mc, mem.mp) };
}

Gains GainsFromMemory(const GainMemory& mem, GainTerms terms)
{
    std::int32_t u = (std::int32_t(mem.mp) + 6144) * 64 - std::int32_t(terms.lv) * 64;
    // The high bits of u form the exponent and the low 15 bits the fraction that Pow2 interpolates
    // with.
    std::int32_t gp = Pow2(static_cast<std::int16_t>(u >> 15), static_cast<std::int16_t>(u & 0x7FFF));
    // Only the pitch gain is capped at 1.2; the code gain wraps to 16 bits.
    if (gp > kPitchGainMax)
        gp = kPitchGainMax;
    u = std::int32_t(mem.mc) * 64 - std::int32_t(terms.lc) * 64;
    std::int32_t gc = Pow2(static_cast<std::int16_t>(u >> 15), static_cast<std::int16_t>(u & 0x7FFF));
    return { static_cast<std::int16_t>(gp), wrap16(gc) };
}

Gains ReconstructGains(std::uint16_t g, GainTerms terms, GainMemory& mem)
{
    Predictions p = PredictGains(mem);
    const std::int16_t* row = &tables::kGainTable[(g & 63) * 2];
    std::int32_t mp = std::int32_t(row[0]) + p.pp;
    std::int32_t mc = std::int32_t(row[1]) + p.pc;
    // Only an upper bound applies to each memory.
    mem.mp = static_cast<std::int16_t>(mp > 6912 ? 6912 : mp);
    mem.mc = static_cast<std::int16_t>(mc > 6400 ? 6400 : mc);
    return GainsFromMemory(mem, terms);
}

void BuildExcitation(const std::int16_t* c, std::int16_t gc, const std::int16_t* v, std::int16_t gp, std::int16_t* exc)
{
    for (int n = 0; n < kSubframe; n++) {
        // The Q12 gains make a Q12 sum, which 0x800 rounds before the shift.
        std::int32_t s = wrapAdd(wrapAdd(std::int32_t(c[n]) * gc, std::int32_t(v[n]) * gp), 0x800);
        exc[n] = wrap16(s >> 12);
    }
}

} // namespace speech
