#include "audio/codec/SpeechBasicOps.h"
#include "audio/codec/SpeechCodec.h"
#include "audio/codec/SpeechEncoderSteps.h"

#include <gtest/gtest.h>

#include "tests/audio/EncoderHarness.h"
#include "tests/audio/VectorFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace speech;

namespace {

std::vector<std::int16_t> Sine(double period, double amplitude, int frames)
{
    std::vector<std::int16_t> pcm(frames * kSpeechFrameSamples);
    for (std::size_t i = 0; i < pcm.size(); i++)
        pcm[i] = static_cast<std::int16_t>(std::lround(amplitude * std::sin(2 * M_PI * i / period)));
    return pcm;
}

TEST(SpeechEncoder, ToneOfPeriod25GivesAnOpenLoopLagNear25)
{
    // The weighted speech of a steady tone is itself a tone of that period.
    std::vector<std::int16_t> tone = Sine(25.0, 8000.0, 3);
    std::int16_t wsp[SpeechEncoderState::kWeightedPast + kFrame];
    for (int i = 0; i < SpeechEncoderState::kWeightedPast + kFrame; i++)
        wsp[i] = tone[i];
    std::int16_t lag = OpenLoopLag(wsp + SpeechEncoderState::kWeightedPast);
    EXPECT_GE(lag, 24);
    EXPECT_LE(lag, 26);

    // Through the whole encoder: the first subframe's lag settles near 25 too.
    EncodeRun run = EncodeAndDecode(Sine(25.0, 8000.0, 12));
    EXPECT_EQ(run.mismatchedSamples, 0);
    Lag lag1 = DecodeLagAbsolute(SpeechSerialToParameters(SpeechUnpackFrame(false, run.frames.back().data()))[4]);
    EXPECT_NEAR(lag1.t + lag1.f / 3.0, 25.0, 1.0);
}

TEST(SpeechEncoder, FirstSubframeWindowStaysInsideTheLagRange)
{
    struct Case {
        std::int16_t openLoop, tmin, tmax;
    } cases[] = { { 20, 20, 24 }, { 22, 20, 24 }, { 23, 21, 25 }, { 80, 78, 82 }, { 141, 139, 143 }, { 142, 139, 143 },
        { 143, 139, 143 } };
    for (const Case& c : cases) {
        LagWindow w = FirstSubframeWindow(c.openLoop);
        EXPECT_EQ(w.tmin, c.tmin) << c.openLoop;
        EXPECT_EQ(w.tmax, c.tmax) << c.openLoop;
    }
}

// A sum whose products reach 2^31 (samples of -32768) overflows and is
// formed again from y / 4: the ratio of a vector to itself stays 1.
TEST(SpeechEncoder, GainRatioOfFullScaleVectors)
{
    struct Case {
        std::int16_t value;
        int count; // samples of that value, the rest 0
    } cases[] = { { -32768, 1 }, { -32768, 3 }, { 32767, 3 }, { 100, 60 } };
    for (const Case& c : cases) {
        std::int16_t y[kSubframe] = {};
        std::fill_n(y, c.count, c.value);
        EXPECT_NEAR(GainRatio(y, y, false), 4096, 8) << c.value << " x " << c.count;
        EXPECT_NEAR(GainRatio(y, y, true), 4096, 8) << c.value << " x " << c.count;
    }
}

TEST(SpeechEncoder, FullScaleInputStaysDecodable)
{
    // A full-scale sine overflows the autocorrelation; full-scale noise every
    // correlation of the searches. Both must code into frames the decoder
    // follows bit for bit.
    std::mt19937 rng(4711);
    std::uniform_int_distribution<int> any(-32768, 32767);
    std::vector<std::int16_t> noise(20 * kSpeechFrameSamples);
    for (auto& x : noise)
        x = static_cast<std::int16_t>(any(rng));
    struct Case {
        const char* name;
        std::vector<std::int16_t> pcm;
    } cases[] = { { "sine", Sine(8.0, 32767.0, 20) }, { "slow sine", Sine(80.0, 32767.0, 20) }, { "noise", noise } };
    for (const Case& c : cases) {
        EncodeRun run = EncodeAndDecode(c.pcm);
        EXPECT_EQ(run.mismatchedSamples, 0) << c.name;
        std::int64_t energy = 0;
        auto dec = std::make_unique<SpeechDecoderState>();
        SpeechDecoderReset(*dec);
        for (const SpeechFrame& f : run.frames) {
            std::int16_t out[kSpeechFrameSamples];
            SpeechDecode(false, f.data(), out, *dec);
            for (std::int16_t x : out)
                energy += std::int32_t(x) * x;
        }
        EXPECT_GT(energy, 0) << c.name;
    }
}

TEST(SpeechEncoder, AnalysisRescalesAnOverflowingWindow)
{
    std::vector<std::int16_t> sine = Sine(40.0, 32767.0, 2);
    Lpc stable { 4096, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    Lpc a = AnalyseLpc(sine.data(), stable);
    EXPECT_EQ(a, stable); // accepted as the new stable set
    Lsp lsp;
    EXPECT_TRUE(Az_lsp(a, lsp));
    for (int i = 0; i + 1 < kOrder; i++)
        EXPECT_GT(lsp[i], lsp[i + 1]);
}

// The ranking criterion on degenerate correlations: every energy is 0 (rr
// all 0), which the comparison takes as it is, so the first candidate with a
// non-zero correlation is never beaten. Equal magnitudes over both shifts keep
// shift 0.
TEST(SpeechEncoder, CodeSearchKeepsAZeroEnergyCandidate)
{
    struct Case {
        const char* name;
        std::int16_t first, second; // dn at the first two p3 points
        Code code;
    } cases[] = {
        // Correlations 4242 - first and 4242 - second: the second is larger.
        { "first negative", 5000, -2000, { 0, 1, 0 } },
        { "first positive", 3000, -2000, { 0, 0, 0 } },
        { "first zero", 4242, -2000, { 2048, 0, 0 } },
    };
    for (const Case& c : cases) {
        CodeSearchInput in {};
        in.dn[0] = in.dn[1] = 3000; // the first pulse on point 0, the next two on zeros
        in.dn[6] = in.dn[7] = c.first;
        in.dn[14] = in.dn[15] = c.second;
        Code code = SearchCode(in).code;
        EXPECT_EQ(code.index, c.code.index) << c.name;
        EXPECT_EQ(code.sign, c.code.sign) << c.name;
        EXPECT_EQ(code.shift, c.code.shift) << c.name;
    }
}

// Roots of the sum and difference polynomials of a, as cosines in Q15, found
// in double precision on a fine grid.
std::vector<double> ExactLsp(const Lpc& a)
{
    double p[12] = {}, q[12] = {};
    for (int k = 0; k <= 11; k++) {
        double ak = k <= 10 ? a[k] / 4096.0 : 0, ar = 11 - k <= 10 ? a[11 - k] / 4096.0 : 0;
        p[k] = ak + ar;
        q[k] = ak - ar;
    }
    auto fp = [&](double w) {
        double s = 0;
        for (int k = 0; k < 6; k++)
            s += p[k] * std::cos((5.5 - k) * w);
        return s;
    };
    auto fq = [&](double w) {
        double s = 0;
        for (int k = 0; k < 6; k++)
            s += q[k] * std::sin((5.5 - k) * w);
        return s;
    };
    std::vector<double> roots;
    for (auto f : { std::function<double(double)>(fp), std::function<double(double)>(fq) }) {
        const int steps = 200000;
        double prev = f(1e-9);
        for (int i = 1; i < steps; i++) {
            double w = M_PI * i / steps, v = f(w);
            if (prev * v <= 0)
                roots.push_back(32768 * std::cos(w - M_PI / (2 * steps)));
            prev = v;
        }
    }
    std::sort(roots.rbegin(), roots.rend());
    return roots;
}

TEST(SpeechEncoder, RootSearchPlacesTheCloseRootsOfAToneInOrder)
{
    // A steady 1 kHz tone gives five roots within a few grid steps of its
    // frequency, where the two polynomials differ by a unit or two between
    // bisection points: the slope ratio must saturate, never wrap.
    for (double amplitude : { 16000.0, 4000.0 }) {
        std::vector<std::int16_t> tone = Sine(8.0, amplitude, 2);
        Lpc stable { 4096, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
        Lpc a = AnalyseLpc(tone.data() + 7, stable);
        Lsp lsp;
        ASSERT_TRUE(Az_lsp(a, lsp));
        std::vector<double> exact = ExactLsp(a);
        ASSERT_EQ(exact.size(), std::size_t(kOrder));
        for (int i = 0; i < kOrder; i++) {
            if (i + 1 < kOrder) {
                EXPECT_GT(lsp[i], lsp[i + 1]) << amplitude << " root " << i;
            }
            EXPECT_NEAR(lsp[i], exact[i], 64) << amplitude << " root " << i;
        }
    }
}

// The search's matrix is the correlation of the scaled pulse response at
// every pair of grid points, its sums saturating as they go.
TEST(SpeechEncoder, CodeSearchMatrixIsTheSaturatedCorrelation)
{
    std::mt19937 rng(8);
    for (int amplitude : { 300, 4000, 32767 }) {
        std::uniform_int_distribution<int> d(-amplitude, amplitude);
        std::int16_t h2[kSubframe], xn2[kSubframe] = {};
        for (auto& x : h2)
            x = static_cast<std::int16_t>(d(rng));
        CodeSearchInput in;
        ComputeCodeSearchInput(xn2, h2, in);
        std::int32_t e = 0;
        for (std::int16_t x : h2)
            e = L_add(e, std::int32_t(x) * x);
        const std::int16_t k = static_cast<std::int16_t>((norm_l(e) - 1) >> 1);
        std::int16_t h[kSubframe];
        for (int n = 0; n < kSubframe; n++)
            h[n] = shl(h2[n], k);
        for (int i = 0; i < 32; i++)
            for (int j = 0; j < 32; j++) {
                std::int32_t sum = 0;
                for (int n = 2 * std::max(i, j); n < kSubframe; n++)
                    sum = L_mac(sum, h[n - 2 * i], h[n - 2 * j]);
                ASSERT_EQ(in.rr[i][j], extract_h(sum)) << amplitude << ": " << i << ", " << j;
            }
    }
}

TEST(SpeechEncoder, CodeSearchStaysWithinItsBudget)
{
    std::mt19937 rng(5);
    for (int k = 0; k < 50; k++) {
        CodeSearchInput in {};
        std::uniform_int_distribution<int> d(-4000, 4000);
        for (int m = 0; m < 60; m++)
            in.dn[m] = static_cast<std::int16_t>(d(rng));
        for (int i = 0; i < 32; i++)
            for (int j = 0; j < 32; j++)
                in.rr[i][j] = static_cast<std::int16_t>(i == j ? 16000 : (i * 7 + j * 3) % 200);
        EXPECT_LE(SearchCode(in).completeSets, 117);
    }

    // Only the first pulse's track correlates: every combination passes both
    // thresholds and the budget alone ends the search. Each (p0, p1) pair costs
    // 8 x 3 + 4, so 12 pairs are searched whole and the 13th for 5 sets.
    CodeSearchInput open {};
    for (int g = 0; g < 30; g += 4)
        open.dn[2 * g] = open.dn[2 * g + 1] = 3000;
    for (int i = 0; i < 32; i++)
        open.rr[i][i] = 8000;
    EXPECT_EQ(SearchCode(open).completeSets, 12 * 8 + 5);

    // A one-signed correlation (a DC target): the track extremes count 0, so
    // the pair threshold is 0.586 x 2830 and no pair of the flat -2000 passes
    // (with extremes taken over the sums alone it would be 0.586 x 830).
    CodeSearchInput flat {};
    for (int m = 0; m < 60; m++)
        flat.dn[m] = -2000;
    for (int i = 0; i < 32; i++)
        flat.rr[i][i] = 8000;
    EXPECT_EQ(SearchCode(flat).completeSets, 0);

    // Nothing to correlate: no combination passes, the search keeps its start.
    CodeSearchInput silent {};
    CodeSearchResult r = SearchCode(silent);
    EXPECT_EQ(r.code.index, 0);
    EXPECT_EQ(r.code.sign, 0);
    EXPECT_EQ(r.code.shift, 0);
}

} // namespace

namespace {

// The LSP analysis of single frames of the vectors (it depends on the input
// alone): in these frames a root lands on the other side of a dictionary
// boundary unless the bisection takes the exact midpoint, the search goes on
// from the next grid point after a root, and the Levinson division keeps its
// 2^30 and its low parts.
TEST(SpeechEncoder, LspAnalysisOfSingleFramesGivesTheReferenceIndices)
{
    struct Case {
        const char* vector;
        std::size_t frame;
    } cases[] = { { "speech_a", 9 }, { "tone1k", 19 }, { "tone1k", 73 }, { "tone1k", 76 }, { "tone1k", 82 } };
    for (const Case& c : cases) {
        std::vector<std::int16_t> pcm = ReadPcm(std::string(c.vector) + ".pcm");
        std::vector<std::uint8_t> reference = ReadFile(std::string(c.vector) + ".frames");
        auto enc = std::make_unique<SpeechEncoderState>();
        SpeechEncoderReset(*enc);
        std::uint8_t frame[kSpeechFrameBytes];
        for (std::size_t n = 0; n < c.frame; n++)
            SpeechEncode(&pcm[n * kSpeechFrameSamples], frame, *enc);
        HighPass(&pcm[c.frame * kSpeechFrameSamples], *enc);
        Lpc stable = enc->lastStable;
        constexpr int kWindowOffset = 34; // the analysis window in the speech buffer
        Lpc a = AnalyseLpc(enc->speechBuf.data() + kWindowOffset, stable);
        Lsp lsp;
        ASSERT_TRUE(Az_lsp(a, lsp)) << c.vector << " frame " << c.frame;
        std::uint16_t index[3];
        QuantizeLsp(lsp, index);
        SpeechParameters want
            = SpeechSerialToParameters(SpeechUnpackFrame(false, &reference[c.frame * kSpeechFrameBytes]));
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(index[i], want[1 + i]) << c.vector << " frame " << c.frame << " split " << i;
    }
}

// The roots of two of those frames' coefficients, as the reference's Q14
// Chebyshev values place them (its open-loop weighting uses them unquantized).
TEST(SpeechEncoder, RootSearchOnQ14Values)
{
    struct Case {
        Lpc a;
        Lsp lsp;
    } cases[] = {
        { { 4096, -7114, 1997, -1375, 6285, -2566, -567, -3944, 3268, 1497, -1410 },
            { 32057, 31588, 30197, 27392, 22020, -7375, -8992, -17691, -24805, -27485 } },
        { { 4096, -6549, 4858, 1956, -939, -543, 1183, 1703, 316, -1281, 1282 },
            { 25735, 24422, 23560, 22206, 21185, 16150, -7068, -16897, -25971, -30937 } },
    };
    for (const Case& c : cases) {
        Lsp lsp;
        ASSERT_TRUE(Az_lsp(c.a, lsp));
        EXPECT_EQ(lsp, c.lsp) << c.a[1];
    }
}

// The division of the recursion, num / den in Q31, against values worked out
// by hand from its form: rows where 2^30 in place of 2^31 - 1 (halved) moves
// the quotient, where the low parts' 2 * floor(lo * x / 2^16) does, and both.
TEST(SpeechEncoder, LevinsonDivisionKeepsItsLowParts)
{
    struct Case {
        std::int32_t num;
        DoubleWord den;
        std::int32_t quotient;
    } cases[] = {
        { 1272686665, { 24181, 20479 }, 1724590304 }, // 2^30 - 1 would give 1724590288
        { 1161732570, { 31793, 19485 }, 1197337136 }, // floor(lo * x / 2^15) would give 1197337152
        { 1322416000, { 28721, 22762 }, 1508717632 },
        { 0, { 16384, 0 }, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(LevinsonDivide(c.num, c.den), c.quotient) << c.num;
}

// Only the frame's even samples are scaled for the open-loop search. A
// full-scale square wave saturates the energy check: they are scaled by 1/64,
// no correlation saturates and the period wins (by 1/16 the correlations near
// it would saturate and tie). A quiet frame is scaled by 16, but a loud odd
// sample in the past (outside the energy check) stays as it is and sets the
// lag (scaled by 16 it would wrap negative).
TEST(SpeechEncoder, OpenLoopLagScalesTheFrameAlone)
{
    constexpr int kPast = SpeechEncoderState::kWeightedPast;
    auto square = [](int period) {
        return [period](int i) { return std::int16_t(((i + kPast) % period) < period / 2 ? 32767 : -32767); };
    };
    auto spike = [](int i) { return std::int16_t(i == 0 ? 100 : (i == -51 ? 3000 : 0)); };
    struct Case {
        const char* name;
        std::function<std::int16_t(int)> wsp; // of the sample index, -143..239
        std::int16_t lag;
    } cases[] = {
        { "square, period 50", square(50), 50 },
        { "square, period 30", square(30), 30 },
        { "square, period 100", square(100), 100 },
        { "quiet frame, loud odd past sample", spike, 51 },
    };
    for (const Case& c : cases) {
        std::int16_t buf[kPast + kFrame];
        for (int i = -kPast; i < kFrame; i++)
            buf[kPast + i] = c.wsp(i);
        EXPECT_EQ(OpenLoopLag(buf + kPast), c.lag) << c.name;
    }
}

// A quiet past excitation (a tone of period 37) and a target loud enough that
// the normalised correlations near the best lag pass 16 bits: they wrap
// (negative), and the search takes the best lag whose value did not (71 of
// 70..79 around the true 74, then 71 - 1/3).
TEST(SpeechEncoder, ClosedLoopLagComparesWrappedCorrelations)
{
    struct Case {
        double amplitude; // of the target
        Lag lag;
    } cases[] = { { 2000, { 74, 0 } }, { 14000, { 71, -1 } } };
    for (const Case& c : cases) {
        std::int16_t buf[kHistory + kSubframe] = {};
        std::int16_t* exc = buf + kHistory;
        for (int i = -kHistory; i < 0; i++)
            exc[i] = static_cast<std::int16_t>(std::lround(1000 * std::sin(2 * M_PI * i / 37)));
        std::int16_t xn[kSubframe], h[kSubframe] = { 4096 };
        for (int n = 0; n < kSubframe; n++)
            xn[n] = static_cast<std::int16_t>(std::lround(c.amplitude * std::sin(2 * M_PI * (n - 74) / 37)));
        Lag lag = ClosedLoopLag(exc, xn, h, 70, 79, false);
        EXPECT_EQ(lag.t, c.lag.t) << c.amplitude;
        EXPECT_EQ(lag.f, c.lag.f) << c.amplitude;
    }
}

// Sums that overflow are formed again from every product shifted right by 6;
// the truncated products move the ratio (44 / 6007 is 30.003 in Q12).
TEST(SpeechEncoder, GainRatioOfOverflowingSums)
{
    struct Case {
        const char* name;
        std::int16_t x, y; // constant vectors, except as noted
        bool alternating;  // x and y alternate in sign
        std::int16_t pitch, code;
    } cases[] = {
        { "yy overflows, x small", 44, 6007, false, 29, 29 },
        { "yy overflows, x tiny", 3, 10000, false, 1, 1 },
        { "both overflow, x = y / 2", 16383, 32767, true, 2047, 2047 },
        { "x loud, y moderate", 32767, 6000, false, 4915, 22368 },
        { "x = -y", -5990, 5990, false, 0, 0 },
    };
    for (const Case& c : cases) {
        std::int16_t x[kSubframe], y[kSubframe];
        for (int n = 0; n < kSubframe; n++) {
            const bool odd = c.alternating && n % 2 == 0;
            x[n] = odd ? static_cast<std::int16_t>(-c.x - 1) : c.x;
            y[n] = odd ? static_cast<std::int16_t>(-c.y - 1) : c.y;
        }
        EXPECT_EQ(GainRatio(x, y, true), c.pitch) << c.name;
        EXPECT_EQ(GainRatio(x, y, false), c.code) << c.name;
    }
}

} // namespace
