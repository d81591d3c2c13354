// The codec against the recorded vectors of the standard's reference coder.
#include "audio/codec/SpeechCodec.h"

#include <gtest/gtest.h>

#include "tests/audio/VectorFiles.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

struct DecoderVector {
    const char* frames;
    const char* bfi; // null: all frames good
    const char* expected;
};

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
    std::vector<std::uint8_t> bfi
        = v.bfi ? ReadFile(v.bfi) : std::vector<std::uint8_t>(frames.size() / kSpeechFrameBytes, 0);
    std::vector<std::int16_t> expected = ReadPcm(v.expected);
    const std::size_t count = frames.size() / kSpeechFrameBytes;
    ASSERT_EQ(bfi.size(), count);
    ASSERT_EQ(expected.size(), count * kSpeechFrameSamples);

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
            ASSERT_EQ(out[i], expected[n * kSpeechFrameSamples + i]) << "frame " << n << " sample " << i;
        }
    }
    if (v.bfi) {
        EXPECT_EQ(badFrames, 30);
    }
}

INSTANTIATE_TEST_SUITE_P(Vectors, DecoderVectorTest, ::testing::ValuesIn(kDecoderVectors), [](const auto& info) {
    return std::string(info.param.bfi ? "bad_frames" : (info.index == 0 ? "speech" : "tone"));
});

} // namespace

namespace {

// Channels decode in any interleaving: 32 states, each on its own vector and
// start frame, stepped round-robin, give the outputs of one state alone.
TEST(SpeechDecoder, InterleavedStatesAreIndependent)
{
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
            std::size_t n = r - ch;
            if (n >= s.bfi.size())
                continue;
            std::int16_t out[kSpeechFrameSamples];
            const bool bad = s.bfi[n] != 0;
            SpeechDecode(bad, &s.frames[n * kSpeechFrameBytes], out, states[ch]);
            for (int i = 0; i < kSpeechFrameSamples; i++) {
                ASSERT_EQ(out[i], s.expected[n * kSpeechFrameSamples + i]) << "channel " << ch << " frame " << n;
            }
        }
    }
}

} // namespace
