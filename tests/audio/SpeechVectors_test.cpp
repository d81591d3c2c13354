// The codec against the recorded vectors of the standard's reference coder.
#include "audio/codec/SpeechCodec.h"

#include <gtest/gtest.h>

#include "tests/audio/EncoderHarness.h"
#include "tests/audio/VectorFiles.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// One recorded decoder run: the frame file, an optional file with one bad-frame flag per frame,
// and the 16-bit samples the reference decoder produced for it.
struct DecoderVector {
    const char* frames;
    const char* bfi; // null: all frames good
    const char* expected;
};

// Only the third vector has a flag file; the interleaving test below reads this array at indices 0
// to 2 and relies on this order.
const DecoderVector kDecoderVectors[] = {
    { "speech_a.frames", nullptr, "speech_a.out.pcm" },
    { "tone1k.frames", nullptr, "tone1k.out.pcm" },
    { "speech_a_bfi7.frames", "speech_a_bfi7.bfi", "speech_a_bfi7.out.pcm" },
};

class DecoderVectorTest : public ::testing::TestWithParam<DecoderVector> { };

TEST_P(DecoderVectorTest, DecodesBitExactly)
{
    const DecoderVector& v = GetParam();
    std::vector<std::uint8_t> frames = ReadFile(v.frames);
    // Without a flag file every frame is good: one zero flag per whole frame, so a trailing
    // partial frame gets none.
    std::vector<std::uint8_t> bfi
        = v.bfi ? ReadFile(v.bfi) : std::vector<std::uint8_t>(frames.size() / kSpeechFrameBytes, 0);
    std::vector<std::int16_t> expected = ReadPcm(v.expected);
    const std::size_t count = frames.size() / kSpeechFrameBytes;
    // Both asserts stop the test before any indexing when a file's length disagrees with the frame
    // count, e.g. 10 frames need 10 flags and 10 × kSpeechFrameSamples expected samples.
    ASSERT_EQ(bfi.size(), count);
    ASSERT_EQ(expected.size(), count * kSpeechFrameSamples);

    // One state from one reset decodes the whole file in order; the decoder carries history from
    // frame to frame, so the expected output holds only for frames fed in file order.
    auto state = std::make_unique<SpeechDecoderState>();
    SpeechDecoderReset(*state);
    int badFrames = 0;
    for (std::size_t n = 0; n < count; n++) {
        std::int16_t out[kSpeechFrameSamples];
        const bool bad = bfi[n] != 0;
        // A bad frame's bytes are not read: hand over none.
        SpeechDecode(bad, bad ? nullptr : &frames[n * kSpeechFrameBytes], out, *state);
        badFrames += bad;
        for (int i = 0; i < kSpeechFrameSamples; i++) {
            // ASSERT stops at the first differing sample, so the failure names where the streams
            // part instead of flooding the log.
            ASSERT_EQ(out[i], expected[n * kSpeechFrameSamples + i]) << "frame " << n << " sample " << i;
        }
    }
    if (v.bfi) {
        // Counting bad frames confirms the concealment path actually ran, not only good-frame
        // decoding.
        EXPECT_EQ(badFrames, 30);
    }
}

// Test names: the vector with a flag file becomes bad_frames, the others go by index, 0 speech and
// 1 tone.
INSTANTIATE_TEST_SUITE_P(Vectors, DecoderVectorTest, ::testing::ValuesIn(kDecoderVectors), [](const auto& info) {
    return std::string(info.param.bfi ? "bad_frames" : (info.index == 0 ? "speech" : "tone"));
});

} // namespace

namespace {

// Channels decode in any interleaving: 32 states, each on its own vector and
// start frame, stepped round-robin, give the outputs of one state alone.
TEST(SpeechDecoder, InterleavedStatesAreIndependent)
{
    // Each stream is loaded once and shared by every channel that plays it; channel ch reads
    // streams[ch % 3].
    struct Stream {
        std::vector<std::uint8_t> frames;
        std::vector<std::uint8_t> bfi;
        std::vector<std::int16_t> expected;
    };
    Stream streams[3];
    for (int v = 0; v < 3; v++) {
        streams[v].frames = ReadFile(kDecoderVectors[v].frames);
        std::size_t count = streams[v].frames.size() / kSpeechFrameBytes;
        streams[v].bfi
            = kDecoderVectors[v].bfi ? ReadFile(kDecoderVectors[v].bfi) : std::vector<std::uint8_t>(count, 0);
        streams[v].expected = ReadPcm(kDecoderVectors[v].expected);
    }
    constexpr int kChannels = 32;
    auto states = std::make_unique<SpeechDecoderState[]>(kChannels);
    for (int ch = 0; ch < kChannels; ch++)
        SpeechDecoderReset(states[ch]);
    // Channel ch plays vector ch % 3 and joins after ch frames of silence-free
    // waiting, so neighbours are never in step.
    const std::size_t rounds = 216 + kChannels;
    for (std::size_t r = 0; r < rounds; r++) {
        for (int ch = 0; ch < kChannels; ch++) {
            const Stream& s = streams[ch % 3];
            if (r < std::size_t(ch))
                continue;
            // n is this channel's own frame number, e.g. channel 5 in round 12 decodes frame 7.
            std::size_t n = r - ch;
            if (n >= s.bfi.size())
                continue;
            std::int16_t out[kSpeechFrameSamples];
            const bool bad = s.bfi[n] != 0;
            // The bytes are passed even for a bad frame; the decoder gives the same output with or
            // without them, as BadFrameIgnoresItsBytes checks.
            SpeechDecode(bad, &s.frames[n * kSpeechFrameBytes], out, states[ch]);
            for (int i = 0; i < kSpeechFrameSamples; i++) {
                ASSERT_EQ(out[i], s.expected[n * kSpeechFrameSamples + i]) << "channel " << ch << " frame " << n;
            }
        }
    }
}

} // namespace

namespace {

// Pairs an input recording with the frames the reference encoder made from it.
struct EncoderVector {
    const char* input;
    const char* frames;
};

const EncoderVector kEncoderVectors[] = {
    { "speech_a.pcm", "speech_a.frames" },
    { "tone1k.pcm", "tone1k.frames" },
};

// Reads reference frame n as a good frame and splits it into parameter words; n must be below the
// number of whole frames in the file.
SpeechParameters ReferenceParameters(const std::vector<std::uint8_t>& frames, std::size_t n)
{
    return SpeechSerialToParameters(SpeechUnpackFrame(false, &frames[n * kSpeechFrameBytes]));
}

class EncoderVectorTest : public ::testing::TestWithParam<EncoderVector> { };

// Free-running from a reset, every frame equals the reference encoder's, and
// the local synthesis equals what a decoder makes of the frames.
TEST_P(EncoderVectorTest, CodesTheReferenceFrames)
{
    std::vector<std::int16_t> pcm = ReadPcm(GetParam().input);
    std::vector<std::uint8_t> reference = ReadFile(GetParam().frames);
    EncodeRun run = EncodeAndDecode(pcm);
    ASSERT_EQ(run.frames.size() * kSpeechFrameBytes, reference.size());
    EXPECT_EQ(run.mismatchedSamples, 0);

    int differing = 0, first = -1;
    std::string fields;
    // Every differing frame is counted, but only the first is broken into fields, since after one
    // differing decision the later frames differ too.
    for (std::size_t n = 0; n < run.frames.size(); n++) {
        if (std::equal(run.frames[n].begin(), run.frames[n].end(), &reference[n * kSpeechFrameBytes]))
            continue;
        differing++;
        if (first < 0) {
            first = static_cast<int>(n);
            SpeechParameters mine = SpeechSerialToParameters(SpeechUnpackFrame(false, run.frames[n].data()));
            SpeechParameters want = ReferenceParameters(reference, n);
            // Word 0 is not compared; each differing word from 1 up is listed as its index, its
            // own value and the reference value.
            for (int i = 1; i < kSpeechParameters; i++)
                if (mine[i] != want[i])
                    fields
                        += " " + std::to_string(i) + ": " + std::to_string(mine[i]) + " not " + std::to_string(want[i]);
        }
    }
    EXPECT_EQ(differing, 0) << "of " << run.frames.size() << " frames; the first is frame " << first << fields;
}

class EncoderDecisionTest : public ::testing::TestWithParam<EncoderVector> { };

// One differing decision makes every later frame differ; fed the reference's
// earlier choices, each decision is compared on its own.
TEST_P(EncoderDecisionTest, MakesTheReferenceDecisions)
{
    std::vector<std::int16_t> pcm = ReadPcm(GetParam().input);
    std::vector<std::uint8_t> reference = ReadFile(GetParam().frames);
    const std::size_t frames = reference.size() / kSpeechFrameBytes;
    ASSERT_EQ(pcm.size() / kSpeechFrameSamples, frames);
    auto enc = std::make_unique<SpeechEncoderState>();
    SpeechEncoderReset(*enc);
    EncoderAgreement agreement;
    for (std::size_t n = 0; n < frames; n++)
        EncodeFollowing(&pcm[n * kSpeechFrameSamples], ReferenceParameters(reference, n), *enc, agreement);
    // Per frame: three LSP indices and, for each of the four subframes, one lag, one code and one
    // gain decision.
    struct Kind {
        const char* name;
        const Agreement& a;
        std::size_t perFrame;
    } kinds[] = { { "lsp", agreement.lsp, 3 }, { "lag", agreement.lag, 4 }, { "code", agreement.code, 4 },
        { "gain", agreement.gain, 4 } };
    for (const Kind& k : kinds) {
        // Each kind must be decided exactly perFrame times per frame, e.g. 4 × 100 = 400 for 100
        // frames, and every decision must agree.
        EXPECT_EQ(k.a.decisions, int(k.perFrame * frames)) << k.name;
        EXPECT_EQ(k.a.equal, k.a.decisions) << k.name;
    }
}

// Shared by both suites; the names follow the order of kEncoderVectors, 0 speech and 1 tone.
auto VectorName = [](const auto& info) { return std::string(info.index == 0 ? "speech" : "tone"); };
INSTANTIATE_TEST_SUITE_P(Vectors, EncoderVectorTest, ::testing::ValuesIn(kEncoderVectors), VectorName);
INSTANTIATE_TEST_SUITE_P(Vectors, EncoderDecisionTest, ::testing::ValuesIn(kEncoderVectors), VectorName);

// Subframes where the best two pulse combinations are nearly tied: the
// reference's choice follows the energies truncated stage by stage (the first
// three) and the first pulse's weight 23170 / 2^14 in the energy (the last). The search's input is taken on the way to
// that subframe with the reference's earlier choices.
TEST(SpeechEncoder, CodeSearchBreaksNearTiesAsTheReference)
{
    struct Case {
        const EncoderVector& vector;
        std::size_t frame;
        int subframe;
    } cases[] = { { kEncoderVectors[0], 189, 0 }, { kEncoderVectors[0], 213, 0 }, { kEncoderVectors[1], 10, 3 },
        { kEncoderVectors[0], 165, 3 } };
    for (const Case& c : cases) {
        std::vector<std::int16_t> pcm = ReadPcm(c.vector.input);
        std::vector<std::uint8_t> reference = ReadFile(c.vector.frames);
        auto enc = std::make_unique<SpeechEncoderState>();
        SpeechEncoderReset(*enc);
        EncoderAgreement agreement;
        speech::CodeSearchInput in {};
        // The encoder is replayed from reset through the case's frame; the callback copies the
        // search input whenever the target frame reaches the target subframe.
        for (std::size_t n = 0; n <= c.frame; n++)
            EncodeFollowing(&pcm[n * kSpeechFrameSamples], ReferenceParameters(reference, n), *enc, agreement,
                [&](const speech::FrameCoder& coder) {
                    if (n == c.frame && coder.subframe() == c.subframe)
                        in = coder.codeSearchInput();
                });
        const SpeechParameters want = ReferenceParameters(reference, c.frame);
        // Each subframe owns five parameter words and its code fields start at 5 + 5 × subframe,
        // e.g. words 20, 21 and 22 for subframe 3: index, sign, shift.
        const std::uint16_t* code = &want[5 + 5 * c.subframe];
        // The search runs alone on the captured input, so only its choice is compared, not the
        // encoder's path up to it.
        speech::Code mine = speech::SearchCode(in).code;
        EXPECT_EQ(mine.index, code[0]) << c.vector.input << " frame " << c.frame;
        EXPECT_EQ(mine.sign, code[1]) << c.vector.input << " frame " << c.frame;
        EXPECT_EQ(mine.shift, code[2]) << c.vector.input << " frame " << c.frame;
    }
}

} // namespace
