// Speech codec cost per 30 ms frame, for one channel and for 32 (the most
// one audio task run serves).
#include "audio/codec/SpeechCodec.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// Reads the whole named file from the test data's acelp folder as raw bytes, with no text
// translation.
std::vector<std::uint8_t> ReadVector(const char* name)
{
    std::ifstream in(std::string(KORVALDEN_TEST_DATA_DIR) + "/acelp/" + name, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// Each iteration decodes one frame for every channel, and each channel keeps its own decoder
// state. Channel ch reads frame (n + ch) mod count, so the channels stay staggered and wrap around
// the file. For example, with count 100, n 99 and ch 3, it reads frame 2.
void DecodeChannels(benchmark::State& bench, int channels)
{
    const std::vector<std::uint8_t> frames = ReadVector("speech_a.frames");
    // Only whole frames count; any trailing partial frame is never read.
    const std::size_t count = frames.size() / kSpeechFrameBytes;
    auto states = std::make_unique<SpeechDecoderState[]>(channels);
    for (int ch = 0; ch < channels; ch++)
        SpeechDecoderReset(states[ch]);
    // All channels decode into this one buffer, and DoNotOptimize keeps each decode from being
    // dropped.
    std::int16_t out[kSpeechFrameSamples];
    std::size_t n = 0;
    for (auto _ : bench) {
        for (int ch = 0; ch < channels; ch++) {
            SpeechDecode(false, &frames[((n + ch) % count) * kSpeechFrameBytes], out, states[ch]);
            benchmark::DoNotOptimize(out);
        }
        n++;
    }
    // One item is one frame on one channel, so the per-item time is the cost of one frame.
    bench.SetItemsProcessed(bench.iterations() * channels);
}

void BM_DecodeFrame(benchmark::State& bench)
{
    DecodeChannels(bench, 1);
}
void BM_Decode32Channels(benchmark::State& bench)
{
    DecodeChannels(bench, 32);
}

void EncodeChannels(benchmark::State& bench, int channels)
{
    const std::vector<std::uint8_t> bytes = ReadVector("speech_a.pcm");
    // Samples are 16-bit little-endian byte pairs: bytes 0x34, 0x12 give 0x1234. An odd last byte
    // is dropped by the halving.
    std::vector<std::int16_t> pcm(bytes.size() / 2);
    for (std::size_t i = 0; i < pcm.size(); i++)
        pcm[i] = static_cast<std::int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    // Whole frames of samples only; leftover samples are never encoded.
    const std::size_t count = pcm.size() / kSpeechFrameSamples;
    auto states = std::make_unique<SpeechEncoderState[]>(channels);
    for (int ch = 0; ch < channels; ch++)
        SpeechEncoderReset(states[ch]);
    std::uint8_t frame[kSpeechFrameBytes];
    std::size_t n = 0;
    for (auto _ : bench) {
        for (int ch = 0; ch < channels; ch++) {
            // Channels are staggered the same way as in decoding, one frame offset apart.
            SpeechEncode(&pcm[((n + ch) % count) * kSpeechFrameSamples], frame, states[ch]);
            benchmark::DoNotOptimize(frame);
        }
        n++;
    }
    bench.SetItemsProcessed(bench.iterations() * channels);
}

void BM_EncodeFrame(benchmark::State& bench)
{
    EncodeChannels(bench, 1);
}
void BM_Encode32Channels(benchmark::State& bench)
{
    EncodeChannels(bench, 32);
}

BENCHMARK(BM_EncodeFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Encode32Channels)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Decode32Channels)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
