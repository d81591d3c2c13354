// Throughput of the number, address and date texts against the standard
// library's own conversions, with every heap allocation counted: a text
// function that allocates fails its benchmark.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>

#include "CountingAllocator.h"
#include "textlib/Addresses.h"
#include "textlib/DateTime.h"
#include "textlib/Numbers.h"
#include "textlib/TextShaping.h"

namespace {

// Values that take every digit count.
constexpr std::uint32_t kValues[] = { 0, 7, 42, 999, 65535, 1234567, 305419896, 4294967295u };
// Eight values.
constexpr std::size_t kValueCount = sizeof(kValues) / sizeof(kValues[0]);

// Reads the allocation counter before and after the whole loop. Any allocation inside it, however
// few, skips the benchmark after its timings were taken. The callers' text arrays are built before
// this runs, so they are not counted.
template <typename Body> void Measure(benchmark::State& state, Body body)
{
    const std::uint64_t before = AllocationCount();
    std::size_t i = 0;
    for (auto _ : state) {
        body(kValues[i]);
        // Cycles through all eight values, one per iteration.
        i = (i + 1) % kValueCount;
    }
    const std::uint64_t allocations = AllocationCount() - before;
    state.counters["allocations"] = static_cast<double>(allocations);
    if (allocations != 0)
        state.SkipWithError("the text function allocated");
}

void BM_StdToChars(benchmark::State& state)
{
    Measure(state, [](std::uint32_t v) {
        char buffer[16];
        // 16 chars is room for the ten digits of 4294967295.
        auto r = std::to_chars(buffer, buffer + sizeof(buffer), v);
        benchmark::DoNotOptimize(r.ptr);
        benchmark::DoNotOptimize(buffer);
    });
}

void BM_StdToCharsHex(benchmark::State& state)
{
    Measure(state, [](std::uint32_t v) {
        char buffer[16];
        auto r = std::to_chars(buffer, buffer + sizeof(buffer), v, 16);
        benchmark::DoNotOptimize(r.ptr);
        benchmark::DoNotOptimize(buffer);
    });
}

void BM_StdFromChars(benchmark::State& state)
{
    // The same eight values in decimal. The lambda ignores its argument and steps its own index i,
    // which cycles in the same order.
    const CBoundedString<16> texts[] = { "0", "7", "42", "999", "65535", "1234567", "305419896", "4294967295" };
    std::size_t i = 0;
    Measure(state, [&](std::uint32_t) {
        std::uint32_t out = 0;
        const std::string_view t = texts[i++ % kValueCount].View();
        auto r = std::from_chars(t.data(), t.data() + t.size(), out);
        benchmark::DoNotOptimize(r.ptr);
        benchmark::DoNotOptimize(out);
    });
}

void BM_FormatUInt(benchmark::State& state)
{
    Measure(state, [](std::uint32_t v) { benchmark::DoNotOptimize(FormatUInt(v)); });
}

void BM_FormatUIntZeroPadded(benchmark::State& state)
{
    Measure(state, [](std::uint32_t v) { benchmark::DoNotOptimize(FormatUIntZeroPadded(v, 5)); });
}

void BM_FormatUIntFixedPoint(benchmark::State& state)
{
    Measure(state, [](std::uint32_t v) { benchmark::DoNotOptimize(FormatUIntFixedPoint(v, 10, 6)); });
}

void BM_FormatIntSignedFixedPoint(benchmark::State& state)
{
    Measure(state, [](std::uint32_t v) {
        // The cast makes 4294967295u into -1, while the other seven values stay positive.
        benchmark::DoNotOptimize(FormatIntSignedFixedPoint(static_cast<std::int32_t>(v), 6, 2));
    });
}

void BM_FormatHex32(benchmark::State& state)
{
    Measure(state, [](std::uint32_t v) { benchmark::DoNotOptimize(FormatHex32(v)); });
}

void BM_ParseUInt32(benchmark::State& state)
{
    const CBoundedString<16> texts[] = { "0", "7", "42", "999", "65535", "1234567", "305419896", "4294967295" };
    std::size_t i = 0;
    Measure(state, [&](std::uint32_t) {
        std::uint32_t out = 0;
        // Parses from the bounded string directly, where BM_StdFromChars goes through View().
        benchmark::DoNotOptimize(ParseUInt32(texts[i++ % kValueCount], &out));
        benchmark::DoNotOptimize(out);
    });
}

void BM_ParseHex32(benchmark::State& state)
{
    // The same eight values in hex, for example 1234567 as 12D687. The last one is lowercase, so
    // both letter cases are parsed.
    const CBoundedString<16> texts[] = { "0", "7", "2A", "3E7", "FFFF", "12D687", "12345678", "ffffffff" };
    std::size_t i = 0;
    Measure(state, [&](std::uint32_t) {
        std::uint32_t out = 0;
        benchmark::DoNotOptimize(ParseHex32(texts[i++ % kValueCount], &out));
        benchmark::DoNotOptimize(out);
    });
}

void BM_FormatIpAddressPadded(benchmark::State& state)
{
    // The values as addresses range from all-zero octets (0) to all-255 octets (4294967295).
    Measure(state, [](std::uint32_t v) { benchmark::DoNotOptimize(FormatIpAddressPadded(v)); });
}

void BM_FormatIpAddress(benchmark::State& state)
{
    Measure(state, [](std::uint32_t v) { benchmark::DoNotOptimize(FormatIpAddress(v)); });
}

void BM_ParseIpAddressPadded(benchmark::State& state)
{
    // One fixed text with three-digit octets, parsed on every iteration.
    const CBoundedString<16> text = "192.168.000.001";
    Measure(state, [&](std::uint32_t) {
        std::uint32_t out = 0;
        benchmark::DoNotOptimize(ParseIpAddressPadded(text, &out));
        benchmark::DoNotOptimize(out);
    });
}

void BM_FormatPackedDateTime(benchmark::State& state)
{
    Measure(state, [](std::uint32_t v) { benchmark::DoNotOptimize(FormatPackedDateTime(v)); });
}

void BM_FormatSystemTimeMs(benchmark::State& state)
{
    Measure(state, [](std::uint32_t v) {
        // The two fields vary with v so that the text differs between calls. For example, v =
        // 4294967295 gives 15 and 295.
        const SystemTime t { 2026, 12, 2, 15, static_cast<std::uint16_t>(v % 24), 4, 9,
            static_cast<std::uint16_t>(v % 1000) };
        benchmark::DoNotOptimize(FormatSystemTimeMs(t));
    });
}

void BM_FormatLatitude(benchmark::State& state)
{
    // The same cast as in BM_FormatIntSignedFixedPoint, so one of the latitudes is negative.
    Measure(state, [](std::uint32_t v) { benchmark::DoNotOptimize(FormatLatitude(static_cast<std::int32_t>(v))); });
}

void BM_PadRight(benchmark::State& state)
{
    const CBoundedString<128> text = "Gateway 1";
    // Pads the 9-character text out to 24.
    Measure(state, [&](std::uint32_t) { benchmark::DoNotOptimize(PadRight(text, 24)); });
}

} // namespace

// Benchmarks run and are reported in this registration order.
BENCHMARK(BM_StdToChars);
BENCHMARK(BM_StdToCharsHex);
BENCHMARK(BM_StdFromChars);
BENCHMARK(BM_FormatUInt);
BENCHMARK(BM_FormatUIntZeroPadded);
BENCHMARK(BM_FormatUIntFixedPoint);
BENCHMARK(BM_FormatIntSignedFixedPoint);
BENCHMARK(BM_FormatHex32);
BENCHMARK(BM_ParseUInt32);
BENCHMARK(BM_ParseHex32);
BENCHMARK(BM_FormatIpAddress);
BENCHMARK(BM_FormatIpAddressPadded);
BENCHMARK(BM_ParseIpAddressPadded);
BENCHMARK(BM_FormatPackedDateTime);
BENCHMARK(BM_FormatSystemTimeMs);
BENCHMARK(BM_FormatLatitude);
BENCHMARK(BM_PadRight);

// Supplies main, which runs every registered benchmark.
BENCHMARK_MAIN();
