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

struct EncodeRun {
    std::vector<SpeechFrame> frames;
    int mismatchedSamples = 0; // decoder output that differs from the local synthesis
};

// Encodes pcm from a reset and decodes each frame with a decoder that starts
// from the same initial state (no zero frame), comparing with the local synthesis.
EncodeRun EncodeAndDecode(const std::vector<std::int16_t>& pcm)
{
    EncodeRun run;
    auto enc = std::make_unique<SpeechEncoderState>();
    auto dec = std::make_unique<SpeechDecoderState>();
    SpeechEncoderReset(*enc);
    SpeechDecoderInitialise(*dec);
    for (std::size_t n = 0; n + kSpeechFrameSamples <= pcm.size(); n += kSpeechFrameSamples) {
        SpeechFrame frame;
        std::int16_t local[kSpeechFrameSamples], out[kSpeechFrameSamples];
        SpeechEncode(&pcm[n], frame.data(), *enc, local);
        run.frames.push_back(frame);
        SpeechDecodeFrame(SpeechSerialToParameters(SpeechUnpackFrame(false, frame.data())), out, *dec);
        for (int i = 0; i < kSpeechFrameSamples; i++)
            run.mismatchedSamples += out[i] != local[i];
    }
    return run;
}

struct EncoderVector {
    const char* input;
    const char* frames;
    // Where the coder leaves choices open the reference may choose otherwise;
    // these floors hold what this encoder reaches so that a change that loses
    // agreement shows.
    int leadingEqualFrames;
    int leastEqualFrames;
};

class EncoderVectorTest : public ::testing::TestWithParam<EncoderVector> { };

TEST_P(EncoderVectorTest, MatchesTheReferenceFramesAndItsOwnDecoder)
{
    std::vector<std::int16_t> pcm = ReadPcm(GetParam().input);
    std::vector<std::uint8_t> reference = ReadFile(GetParam().frames);
    EncodeRun run = EncodeAndDecode(pcm);
    ASSERT_EQ(run.frames.size() * kSpeechFrameBytes, reference.size());
    EXPECT_EQ(run.mismatchedSamples, 0);

    int differing = 0, leading = -1;
    int fields[24] = {};
    for (std::size_t n = 0; n < run.frames.size(); n++) {
        SpeechFrame want;
        std::copy_n(&reference[n * kSpeechFrameBytes], kSpeechFrameBytes, want.begin());
        if (want != run.frames[n]) {
            if (leading < 0)
                leading = static_cast<int>(n);
            differing++;
            SpeechParameters a = SpeechSerialToParameters(SpeechUnpackFrame(false, run.frames[n].data()));
            SpeechParameters b = SpeechSerialToParameters(SpeechUnpackFrame(false, want.data()));
            for (int i = 1; i < 24; i++)
                fields[i] += a[i] != b[i];
        }
    }
    std::string detail;
    for (int i = 1; i < 24; i++)
        detail += std::to_string(fields[i]) + " ";
    RecordProperty("differing_frames", differing);
    std::printf("%s: %d of %zu frames differ from the reference; per parameter: %s\n", GetParam().input, differing,
        run.frames.size(), detail.c_str());
    EXPECT_GE(leading < 0 ? int(run.frames.size()) : leading, GetParam().leadingEqualFrames);
    EXPECT_GE(int(run.frames.size()) - differing, GetParam().leastEqualFrames);
}

// One differing decision makes every later frame differ, so the frame counts
// above say little about the rest; fed the reference's earlier choices, each
// decision is compared on its own.
struct FollowedVector {
    const char* input;
    const char* frames;
    int lsp, lag, code, gain; // least equal decisions
};

class EncoderDecisionTest : public ::testing::TestWithParam<FollowedVector> { };

TEST_P(EncoderDecisionTest, AgreesWithTheReferenceDecisionByDecision)
{
    std::vector<std::int16_t> pcm = ReadPcm(GetParam().input);
    std::vector<std::uint8_t> reference = ReadFile(GetParam().frames);
    ASSERT_EQ(pcm.size() / kSpeechFrameSamples * kSpeechFrameBytes, reference.size());
    auto enc = std::make_unique<SpeechEncoderState>();
    SpeechEncoderReset(*enc);
    EncoderAgreement agreement;
    for (std::size_t n = 0; n * kSpeechFrameSamples < pcm.size(); n++) {
        SpeechParameters want = SpeechSerialToParameters(SpeechUnpackFrame(false, &reference[n * kSpeechFrameBytes]));
        EncodeFollowing(&pcm[n * kSpeechFrameSamples], want, *enc, agreement);
    }
    const int frames = static_cast<int>(reference.size() / kSpeechFrameBytes);
    EXPECT_EQ(agreement.lsp.decisions, 3 * frames);
    EXPECT_EQ(agreement.lag.decisions, 4 * frames);
    std::printf("%s: equal decisions lsp %d/%d lag %d/%d code %d/%d gain %d/%d\n", GetParam().input, agreement.lsp.equal,
        agreement.lsp.decisions, agreement.lag.equal, agreement.lag.decisions, agreement.code.equal,
        agreement.code.decisions, agreement.gain.equal, agreement.gain.decisions);
    EXPECT_GE(agreement.lsp.equal, GetParam().lsp);
    EXPECT_GE(agreement.lag.equal, GetParam().lag);
    EXPECT_GE(agreement.code.equal, GetParam().code);
    EXPECT_GE(agreement.gain.equal, GetParam().gain);
}

INSTANTIATE_TEST_SUITE_P(Vectors, EncoderDecisionTest,
    ::testing::Values(FollowedVector { "speech_a.pcm", "speech_a.frames", 648, 864, 862, 864 },
        FollowedVector { "tone1k.pcm", "tone1k.frames", 264, 347, 351, 352 }),
    [](const auto& info) { return std::string(info.index == 0 ? "speech" : "tone"); });

INSTANTIATE_TEST_SUITE_P(Vectors, EncoderVectorTest,
    ::testing::Values(EncoderVector { "speech_a.pcm", "speech_a.frames", 189, 212 },
        EncoderVector { "tone1k.pcm", "tone1k.frames", 10, 10 }),
    [](const auto& info) { return std::string(info.index == 0 ? "speech" : "tone"); });

} // namespace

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
