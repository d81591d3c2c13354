/*
 * Checks the codec's fixed-point primitives against exact values or their floating-point
 * definitions. The saturating 16- and 32-bit operators are pinned case by case at their limits.
 * The table-based Log2, Pow2, Inv_sqrt and Div_32 are compared with double-precision maths over
 * inputs from fixed-seed generators, so failures repeat from run to run. The filter helpers
 * (weighting powers, synthesis and inverse filtering, LSP-to-LPC conversion) are checked where
 * their values leave the 16-bit range. Each test builds its own inputs and shares no state with
 * the others.
 */
#include "audio/codec/SpeechBasicOps.h"
#include "audio/codec/SpeechFilters.h"
#include "audio/codec/SpeechModel.h"

#include "codec/SpeechTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

using namespace speech;

namespace {

// Both fields are 32-bit, so 16-bit and 32-bit results compare through one table. Each `got` is
// computed when the array is initialised, and `name` labels the failure.
struct Case16 {
    const char* name;
    std::int32_t got;
    std::int32_t want;
};

TEST(SpeechArithmetic, OperatorsAtTheirEdges)
{
    // In Q15, 3 * 0.5 is 1.5: mult truncates it to 1 and mult_r rounds it to 2.
    const Case16 cases[] = {
        { "add saturates high", add(32767, 1), 32767 },
        { "add saturates low", add(-32768, -1), -32768 },
        { "sub saturates", sub(-32768, 1), -32768 },
        { "abs of -32768", abs_s(-32768), 32767 },
        { "negate of -32768", negate(-32768), 32767 },
        { "mult of -1 * -1", mult(-32768, -32768), 32767 },
        { "mult rounds down", mult(3, 16384), 1 },
        { "mult_r rounds", mult_r(3, 16384), 2 },
        { "L_mult of -1 * -1", L_mult(-32768, -32768), kMax32 },
        { "L_mult doubles", L_mult(3, -5), -30 },
        { "L_add saturates", L_add(kMax32, 1), kMax32 },
        { "L_sub saturates", L_sub(kMin32, 1), kMin32 },
        { "L_mac saturates", L_mac(kMax32 - 1, 1, 1), kMax32 },
        { "shl saturates", shl(0x4000, 1), 32767 },
        { "shl negative saturates", shl(-0x4001, 1), -32768 },
        { "shl by 20", shl(1, 20), 32767 },
        { "shl by 20 of 0", shl(0, 20), 0 },
        { "shl negative count", shl(-8, -2), -2 },
        { "shr by 15 of negative", shr(-1, 15), -1 },
        { "shr by 40", shr(12345, 40), 0 },
        { "shr negative count saturates", shr(0x4000, -1), 32767 },
        { "L_shl saturates", L_shl(0x40000000, 1), kMax32 },
        { "L_shl negative saturates", L_shl(-0x40000001, 1), kMin32 },
        { "L_shl by 40", L_shl(-1, 40), kMin32 },
        { "L_shr by 31 of negative", L_shr(-5, 31), -1 },
        { "L_shr by 99", L_shr(5, 99), 0 },
        { "L_shr negative count", L_shr(3, -2), 12 },
        { "L_shr_r rounds", L_shr_r(3, 1), 2 },
        { "L_shr_r of -3", L_shr_r(-3, 1), -1 },
        { "L_shr_r by 32", L_shr_r(kMax32, 32), 0 },
        { "L_shr_r negative saturates", L_shr_r(0x40000000, -2), kMax32 },
        { "norm_s of 0", norm_s(0), 0 },
        { "norm_s of -1", norm_s(-1), 15 },
        { "norm_s of 1", norm_s(1), 14 },
        { "norm_s of -32768", norm_s(-32768), 0 },
        { "norm_l of 0", norm_l(0), 0 },
        { "norm_l of -1", norm_l(-1), 31 },
        { "norm_l of 1", norm_l(1), 30 },
        { "norm_l of min", norm_l(kMin32), 0 },
        { "norm_l of 0x40000000", norm_l(0x40000000), 0 },
        { "norm_l of -0x40000001", norm_l(-0x40000001), 0 },
        { "round saturates", round16(kMax32), 32767 },
        { "extract_l wraps", extract_l(0x18000), -32768 },
        { "div_s equal", div_s(12345, 12345), 32767 },
        { "div_s zero", div_s(0, 100), 0 },
        { "div_s half", div_s(1, 2), 16384 },
        { "div_s truncates", div_s(1, 3), 10922 },
        { "div_s smallest", div_s(1, 32767), 1 },
        { "div_s above domain", div_s(200, 100), 32767 },
        { "div_s zero denominator", div_s(5, 0), 32767 },
        { "Mpy_32 of 0.5 * 0.5", Mpy_32(16384, 0, 16384, 0), 0x20000000 },
        { "Mpy_32_16 uses lo", Mpy_32_16(0, 16384, 16384), 16384 },
    };
    // EXPECT rather than ASSERT, so every failing case is reported by name in one run.
    for (const Case16& c : cases)
        EXPECT_EQ(c.got, c.want) << c.name;
}

TEST(SpeechArithmetic, DoublePrecisionHoldsFifteenBitLowPart)
{
    // The inputs straddle the 15-bit boundary (0x7FFF, 0x8000) and include negatives. For a
    // negative x, the sign has to sit in hi alone, because lo must stay non-negative while L_Comp
    // still rebuilds x exactly.
    for (std::int32_t x : { 0, 1, 0x7FFF, 0x8000, 123456789, 0x3FFFFFFF, -1, -32768, -123456789 }) {
        DoubleWord d = L_Extract(x);
        EXPECT_GE(d.lo, 0) << x;
        EXPECT_EQ(L_Comp(d.hi, d.lo), x) << x;
    }
}

TEST(SpeechArithmetic, TableFunctionsAtTheirEdges)
{
    struct LogCase {
        std::int32_t x;
        std::int16_t exponent;
        std::int16_t fraction;
    } logCases[] = { { 0, 0, 0 }, { -5, 0, 0 }, { 1, 0, 0 }, { 0x40000000, 30, 0 }, { 2, 1, 0 } };
    for (const LogCase& c : logCases) {
        // The -1 presets make an output that Log2 leaves unwritten show up as a mismatch.
        std::int16_t e = -1, f = -1;
        Log2(c.x, e, f);
        EXPECT_EQ(e, c.exponent) << c.x;
        EXPECT_EQ(f, c.fraction) << c.x;
    }
    // With fraction 0, Pow2 gives 2^exponent: 14 gives 16384 and 0 gives 1, while a negative
    // exponent falls to 0.
    EXPECT_EQ(Pow2(14, 0), 16384);
    EXPECT_EQ(Pow2(0, 0), 1);
    EXPECT_EQ(Pow2(-2, 0), 0);
    EXPECT_EQ(Pow2(40, 0), kMax32); // beyond 2^31: saturating left shift
    // Zero and negative inputs both give 0x3FFFFFFF instead of a division by zero.
    EXPECT_EQ(Inv_sqrt(0), 0x3FFFFFFF);
    EXPECT_EQ(Inv_sqrt(-7), 0x3FFFFFFF);
}

TEST(SpeechArithmetic, TableFunctionsFollowTheirDefinitions)
{
    std::mt19937 rng(1234);
    std::uniform_int_distribution<std::int32_t> any(1, kMax32);
    for (int k = 0; k < 2000; k++) {
        // Shifting by k % 31 spreads x over every magnitude, from full 31-bit values down to a few
        // bits. A shift can reach 0, and the next line skips that case because only positive
        // inputs are defined here.
        std::int32_t x = any(rng) >> (k % 31);
        if (x <= 0)
            continue;
        std::int16_t e, f;
        Log2(x, e, f);
        // The fraction is Q15, so the tolerance of 2.5e-4 is about 8 units of f.
        EXPECT_NEAR(e + f / 32768.0, std::log2(double(x)), 2.5e-4) << x;

        // Inv_sqrt(x) approximates 2^30 / sqrt(x).
        double want = std::ldexp(1.0, 30) / std::sqrt(double(x));
        EXPECT_NEAR(Inv_sqrt(x) / want, 1.0, 5e-4) << x;
    }
    for (int exponent = 0; exponent <= 30; exponent++) {
        for (std::int16_t fraction : { 0, 1000, 16384, 30000, 32767 }) {
            double want = std::ldexp(std::exp2(fraction / 32768.0), exponent);
            // The tolerance is relative (1e-4) plus one unit, because small exponents give integer
            // results. For example, exponent 0 with fraction 32767 wants just under 2.
            EXPECT_NEAR(Pow2(static_cast<std::int16_t>(exponent), fraction), want, want * 1e-4 + 1.0)
                << exponent << " " << fraction;
        }
    }
}

TEST(SpeechArithmetic, Div32DividesNormalisedValues)
{
    std::mt19937 rng(99);
    // Denominators lie in [2^29, 2^30) and numerators below them, so every quotient is under 1.0
    // in Q31. The expected value is n / d * 2^31, with a tolerance of 2e-4 of full scale.
    std::uniform_int_distribution<std::int32_t> den(0x20000000, 0x3FFFFFFF);
    for (int k = 0; k < 1000; k++) {
        std::int32_t d = den(rng);
        std::int32_t n = std::uniform_int_distribution<std::int32_t>(0, d - 1)(rng);
        DoubleWord dd = L_Extract(d);
        double want = double(n) / double(d) * 2147483648.0;
        EXPECT_NEAR(Div_32(n, dd.hi, dd.lo), want, 2e-4 * 2147483648.0) << n << "/" << d;
    }
}

TEST(SpeechFilters, PowersOfTheWeightingFactorsMatchTheirTable)
{
    // In each pair the second argument is twice the first. Row f of the table holds powers 1 to
    // kOrder of that pair's result.
    const Powers got[4]
        = { MakePowers(31130, 62260), MakePowers(19661, 39322), MakePowers(24576, 49152), MakePowers(27853, 55706) };
    for (int f = 0; f < 4; f++)
        for (int i = 0; i < kOrder; i++)
            EXPECT_EQ(got[f][i], tables::kWeightingPowers[f * kOrder + i]) << "factor " << f << " power " << i + 1;
}

TEST(SpeechFilters, SynthesisSaturatesWhereTheInverseFilterWraps)
{
    // A sharply resonant 1/A(z) (poles near z = 1) driven at full scale.
    Lpc a { 4096, -8000, 3950, 0, 0, 0, 0, 0, 0, 0, 0 };
    std::int16_t x[kSubframe];
    for (int n = 0; n < kSubframe; n++)
        x[n] = 32767;
    std::int16_t y[kSubframe];
    std::int16_t mem[kOrder] = {};
    // Full-scale constant input into poles near z = 1 drives the output to the rails within a few
    // samples.
    Syn_filt(a, x, y, kSubframe, mem, true);
    int clipped = 0;
    for (int n = 1; n < kSubframe; n++) {
        // When the previous sample was positive, the current one must not be negative. That is the
        // sign a wrapped sum would produce.
        EXPECT_GE(y[n], y[n - 1] > 0 ? 0 : -32768) << n; // no sign flip from a wrap
        clipped += y[n] == 32767;
    }
    EXPECT_GT(clipped, 10);
    // mem must end holding the last kOrder outputs, so that a following call continues the filter
    // from them.
    for (int i = 0; i < kOrder; i++)
        EXPECT_EQ(mem[i], y[kSubframe - kOrder + i]);

    // A(z) applied to a full-scale step: the saturating inverse filter
    // stays at the rails instead of wrapping.
    std::int16_t buf[kOrder + kSubframe] = {};
    for (int n = 0; n < kSubframe; n++)
        buf[kOrder + n] = (n % 2) ? 32767 : -32768;
    std::int16_t r[kSubframe];
    Residu(a, buf + kOrder, r, kSubframe);
    // r[5] and r[6] are samples where the sum runs past the range: they must sit at opposite
    // rails.
    EXPECT_EQ(r[5], 32767);
    EXPECT_EQ(r[6], -32768);
}

TEST(SpeechFilters, LspOfAFlatSpectrumGivesTheUnitFilter)
{
    // Cosines of the equally spaced frequencies k * pi / 11 are the LSPs of A(z) = 1.
    Lsp lsp;
    for (int k = 0; k < kOrder; k++)
        lsp[k] = static_cast<std::int16_t>(std::lround(32767.0 * std::cos((k + 1) * M_PI / 11.0)));
    Lpc a = Lsp_Az(lsp);
    // 4096 is 1.0 in Q12. The other coefficients may stay up to 4 units from zero, which allows
    // for the rounded cosines.
    EXPECT_EQ(a[0], 4096);
    for (int i = 1; i <= kOrder; i++)
        EXPECT_LE(std::abs(a[i]), 4) << i;

    // Interpolating a set with itself reproduces it in every subframe.
    std::array<Lpc, kSubframes> az;
    // Int_Lpc4 fills one coefficient set per subframe from the old and new LSP sets.
    Int_Lpc4(lsp, lsp, az);
    for (const Lpc& sub : az)
        EXPECT_EQ(sub, a);
}

// A received LSP set can ask for coefficients beyond the Q12 range: they
// saturate, never wrap to the other sign.
TEST(SpeechFilters, CoefficientsBeyondTheirRangeSaturate)
{
    Lsp lsp;
    // ASSERT, because the rest of the test needs a valid lsp.
    ASSERT_TRUE(ReconstructLsp(0, 78, 505, lsp));
    // A(z) = (F1(z) + F2(z)) / 2 from the cosines, in double precision.
    std::vector<double> f1 { 1, 1 }, f2 { 1, -1 };
    // Multiplies p in place by 1 - 2q z^-1 + z^-2, the quadratic factor of one root.
    auto times = [](std::vector<double>& p, double q) {
        std::vector<double> r(p.size() + 2, 0.0);
        for (std::size_t i = 0; i < p.size(); i++) {
            r[i] += p[i];
            r[i + 1] -= 2 * q * p[i];
            r[i + 2] += p[i];
        }
        p = r;
    };
    for (int k = 0; k < kOrder; k++)
        times(k % 2 == 0 ? f1 : f2, lsp[k] / 32768.0);
    Lpc a = Lsp_Az(lsp);
    int beyond = 0;
    for (int i = 1; i <= kOrder; i++) {
        // The exact Q12 coefficient is the mean of the two polynomials, scaled by 4096.
        const double exact = 4096 * (f1[i] + f2[i]) / 2;
        if (exact > 32767 || exact < -32768) {
            ++beyond;
            EXPECT_EQ(a[i], exact > 0 ? 32767 : -32768) << i;
        } else {
            // Coefficients still in range may differ from the double-precision value by up to 64
            // Q12 units.
            EXPECT_NEAR(a[i], exact, 64) << i;
        }
    }
    // Makes sure the chosen set really drives at least one coefficient into saturation. Without
    // that, the test would pass without exercising anything.
    EXPECT_GT(beyond, 0) << "the set should need a coefficient beyond the range";
}

} // namespace
