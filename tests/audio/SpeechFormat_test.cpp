#include "audio/codec/SpeechBasicOps.h"
#include "audio/codec/SpeechCodec.h"

#include "codec/SpeechTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

using namespace speech;

namespace {

constexpr int kWidths[23] = { 8, 9, 9, 8, 14, 1, 1, 6, 5, 14, 1, 1, 6, 5, 14, 1, 1, 6, 5, 14, 1, 1, 6 };

TEST(SpeechFrameFormat, RandomParametersRoundTrip)
{
    std::mt19937 rng(2024);
    for (int k = 0; k < 500; k++) {
        SpeechParameters p {};
        for (int i = 0; i < 23; i++)
            p[i + 1] = static_cast<std::uint16_t>(rng() & ((1u << kWidths[i]) - 1));
        SpeechFrame frame = SpeechPackSerial(SpeechParametersToSerial(p));
        EXPECT_EQ(frame[17] & 0x7F, 0);
        SpeechParameters back = SpeechSerialToParameters(SpeechUnpackFrame(false, frame.data()));
        EXPECT_EQ(back, p);
    }
}

TEST(SpeechFrameFormat, AllMaximumParametersFillTheFrame)
{
    SpeechParameters p {};
    for (int i = 0; i < 23; i++)
        p[i + 1] = static_cast<std::uint16_t>((1u << kWidths[i]) - 1);
    SpeechSerial serial = SpeechParametersToSerial(p);
    EXPECT_EQ(serial[0], 0);
    SpeechFrame frame = SpeechPackSerial(serial);
    for (int i = 0; i < 17; i++)
        EXPECT_EQ(frame[i], 0xFF) << i;
    EXPECT_EQ(frame[17], 0x80);
}

TEST(SpeechFrameFormat, BitsAreMostSignificantFirstInParameterOrder)
{
    SpeechParameters p {};
    p[1] = 0x80; // top bit of the first LSP index: serial bit 1
    p[23] = 1;   // last bit of the last gain index: serial bit 137
    SpeechFrame frame = SpeechPackSerial(SpeechParametersToSerial(p));
    SpeechFrame want {};
    want[0] = 0x80;
    want[17] = 0x80;
    EXPECT_EQ(frame, want);
}

TEST(SpeechFrameFormat, LowBitsOfTheLastByteAreIgnored)
{
    std::mt19937 rng(7);
    SpeechFrame frame;
    for (auto& b : frame)
        b = static_cast<std::uint8_t>(rng());
    SpeechFrame dirty = frame;
    frame[17] &= 0x80;
    dirty[17] |= 0x7F;
    EXPECT_EQ(SpeechUnpackFrame(false, frame.data()), SpeechUnpackFrame(false, dirty.data()));

    auto a = std::make_unique<SpeechDecoderState>();
    auto b = std::make_unique<SpeechDecoderState>();
    SpeechDecoderReset(*a);
    SpeechDecoderReset(*b);
    std::int16_t outA[kSpeechFrameSamples], outB[kSpeechFrameSamples];
    SpeechDecode(false, frame.data(), outA, *a);
    SpeechDecode(false, dirty.data(), outB, *b);
    EXPECT_TRUE(std::equal(outA, outA + kSpeechFrameSamples, outB));
}

TEST(SpeechFrameFormat, BadFrameIgnoresItsBytes)
{
    SpeechFrame ones;
    ones.fill(0xFF);
    SpeechSerial want {};
    want[0] = 1;
    EXPECT_EQ(SpeechUnpackFrame(true, ones.data()), want);
    EXPECT_EQ(SpeechUnpackFrame(true, nullptr), want);

    auto a = std::make_unique<SpeechDecoderState>();
    auto b = std::make_unique<SpeechDecoderState>();
    SpeechDecoderReset(*a);
    SpeechDecoderReset(*b);
    std::int16_t outA[kSpeechFrameSamples], outB[kSpeechFrameSamples];
    SpeechDecode(true, ones.data(), outA, *a);
    SpeechDecode(true, nullptr, outB, *b);
    EXPECT_TRUE(std::equal(outA, outA + kSpeechFrameSamples, outB));
}

TEST(SpeechParameterModel, AbsoluteLagIndices)
{
    struct Case {
        std::uint16_t index;
        std::int16_t t, f;
    } cases[] = { { 0, 19, 1 }, { 1, 20, -1 }, { 2, 20, 0 }, { 3, 20, 1 }, { 196, 85, -1 }, { 197, 85, 0 },
        { 198, 86, 0 }, { 255, 143, 0 } };
    for (const Case& c : cases) {
        Lag lag = DecodeLagAbsolute(c.index);
        EXPECT_EQ(lag.t, c.t) << c.index;
        EXPECT_EQ(lag.f, c.f) << c.index;
    }
    // Every index the encoder can produce comes back unchanged.
    for (std::uint16_t i = 1; i < 256; i++)
        EXPECT_EQ(EncodeLagAbsolute(DecodeLagAbsolute(i)), i) << i;
}

TEST(SpeechParameterModel, RelativeLagsRoundTripForEveryWindow)
{
    for (std::int16_t t1 = kLagMin; t1 <= kLagMax; t1++) {
        std::int16_t tmin = RelativeLagMin(t1);
        ASSERT_GE(tmin, kLagMin);
        ASSERT_LE(tmin + 9, kLagMax);
        for (std::uint16_t i = 0; i < 32; i++) {
            Lag lag = DecodeLagRelative(i, tmin);
            EXPECT_GE(lag.f, -1);
            EXPECT_LE(lag.f, 1);
            EXPECT_EQ(EncodeLagRelative(lag, tmin), i) << "tmin " << tmin << " index " << i;
        }
    }
    struct Case {
        std::int16_t t1, tmin;
    } windows[] = { { 20, 20 }, { 25, 20 }, { 30, 25 }, { 138, 133 }, { 139, 134 }, { 143, 134 } };
    for (const Case& c : windows)
        EXPECT_EQ(RelativeLagMin(c.t1), c.tmin) << c.t1;
    Lag top = DecodeLagRelative(31, 50);
    EXPECT_EQ(top.t, 60);
    EXPECT_EQ(top.f, -1);
    Lag bottom = DecodeLagRelative(0, 50);
    EXPECT_EQ(bottom.t, 49);
    EXPECT_EQ(bottom.f, 1);
}

TEST(SpeechParameterModel, LspSplitBordersAreSpacedAndOrdered)
{
    Lsp lsp;
    // First entries (32462, 32182, 31364) (15128, -586, -5086) (4516, ...): the
    // second border is pulled apart to 337 / -907, which leaves lsp[4] = -586
    // below lsp[5], so the all-zero frame's set is unusable.
    EXPECT_FALSE(ReconstructLsp(0, 0, 0, lsp));
    EXPECT_EQ(lsp[2], 31364);
    EXPECT_EQ(lsp[3], 15128);
    EXPECT_EQ(lsp[5], 337);
    EXPECT_EQ(lsp[6], -907);

    // Search the dictionaries for border pairs closer than the minimum gaps
    // and check they are moved apart symmetrically.
    int moved = 0;
    for (int i1 = 0; i1 < 256 && moved < 20; i1++) {
        for (int i2 = 0; i2 < 512 && moved < 20; i2++) {
            std::int32_t a = tables::kLspDictionary1[i1 * 3 + 2], b = tables::kLspDictionary2[i2 * 3];
            std::int32_t d = b - a + 917;
            if (d <= 0)
                continue;
            ReconstructLsp(static_cast<std::uint16_t>(i1), static_cast<std::uint16_t>(i2), 0, lsp);
            EXPECT_EQ(lsp[2], a + (d >> 1));
            EXPECT_EQ(lsp[3], b - (d >> 1));
            moved++;
        }
    }
    EXPECT_GT(moved, 0);
}

TEST(SpeechParameterModel, CodeIndexZeroPlacesFourAlternatingPulses)
{
    std::int16_t s[kSubframe] = {};
    s[0] = 4096; // a unit pulse shape shows the pulses themselves
    std::int16_t c[kSubframe];
    CodeVector(s, { 0, 0, 0 }, c);
    for (int n = 0; n < kSubframe; n++) {
        std::int16_t want = n == 0 ? 5792 : n == 2 ? -4096 : n == 4 ? 4096 : n == 6 ? -4096 : 0;
        EXPECT_EQ(c[n], want) << n;
    }
    // Sign and shift: negated, one position later; p0 at 62 + 1 is beyond the subframe.
    CodeVector(s, { static_cast<std::uint16_t>(31 | (7 << 5)), 1, 1 }, c);
    EXPECT_EQ(c[59], 4096); // p1 = 8 * 7 + 2 + 1, weight -1, negated
    EXPECT_EQ(c[5], -4096); // p2 = 4 + 1
    EXPECT_EQ(c[7], 4096);  // p3 = 6 + 1
    EXPECT_EQ(c[63 - 60], 0);
}

TEST(SpeechParameterModel, GainMemoriesStayBelowTheirLimits)
{
    GainMemory mem;
    Predictions p = PredictGains(mem);
    EXPECT_EQ(p.pp, 0);
    EXPECT_EQ(p.pc, 0);
    GainTerms terms { 0, 0 };
    for (int k = 0; k < 50; k++) {
        ReconstructGains(50, terms, mem); // the largest code value of the table
        EXPECT_LE(mem.mp, 6912);
        EXPECT_LE(mem.mc, 6400);
    }
    EXPECT_EQ(mem.mc, 6400);
    Gains g = GainsFromMemory(mem, terms);
    EXPECT_EQ(g.gp, kPitchGainMax);
}

TEST(SpeechDecoder, BadFrameAfterResetRepeatsTheZeroFrameAtLag19)
{
    // After the reset's zero frame the concealment works from lag 19 and the
    // zero frame's parameters; a good zero frame decoded instead differs
    // only through the gains, so both stay finite and the fade is quieter.
    auto bad = std::make_unique<SpeechDecoderState>();
    SpeechDecoderReset(*bad);
    EXPECT_EQ(bad->lastLag, 19);
    const GainMemory before = bad->gains;
    std::int16_t out[kSpeechFrameSamples];
    SpeechDecode(true, nullptr, out, *bad);
    EXPECT_EQ(bad->gains.mp, std::max(0, before.mp - 4 * 128));
    EXPECT_EQ(bad->gains.mc, std::max(0, before.mc - 4 * 128));
    EXPECT_EQ(bad->lastLag, 19);
    // Long losses fade to the floor of the memories and stay there.
    for (int k = 0; k < 200; k++)
        SpeechDecode(true, nullptr, out, *bad);
    EXPECT_EQ(bad->gains.mp, 0);
    EXPECT_EQ(bad->gains.mc, 0);
}

// A parameter vector that no frame makes: every word beyond its field width.
// It decodes as its fields cut to their widths (the sanitizer build checks
// that nothing reads outside the excitation history).
TEST(SpeechDecoder, ParameterWordsBeyondTheirWidthsDecodeAsTheirFields)
{
    const int widths[kSpeechParameters]
        = { 1, 8, 9, 9, 8, 14, 1, 1, 6, 5, 14, 1, 1, 6, 5, 14, 1, 1, 6, 5, 14, 1, 1, 6 };
    std::mt19937 random(20090219);
    for (int run = 0; run < 50; run++) {
        auto wide = std::make_unique<SpeechDecoderState>();
        auto cut = std::make_unique<SpeechDecoderState>();
        SpeechDecoderReset(*wide);
        SpeechDecoderReset(*cut);
        for (int frame = 0; frame < 4; frame++) {
            SpeechParameters p {}, q {};
            for (int i = 1; i < kSpeechParameters; i++) {
                p[i] = static_cast<std::uint16_t>(random());
                if (run == 0)
                    p[i] = 0xFFFF;
                q[i] = static_cast<std::uint16_t>(p[i] & ((1u << widths[i]) - 1));
            }
            std::int16_t a[kSpeechFrameSamples], b[kSpeechFrameSamples];
            SpeechDecodeFrame(p, a, *wide);
            SpeechDecodeFrame(q, b, *cut);
            ASSERT_TRUE(std::equal(a, a + kSpeechFrameSamples, b)) << "run " << run << " frame " << frame;
        }
    }
}

TEST(SpeechDecoder, OutputIsDoubledWithSaturation)
{
    struct Case {
        std::int16_t in, out;
    } cases[] = { { 16384, 32767 }, { -16384, -32768 }, { 100, 200 }, { 16383, 32766 }, { -16385, -32768 } };
    for (const Case& c : cases)
        EXPECT_EQ(shl(c.in, 1), c.out) << c.in;
}

} // namespace
