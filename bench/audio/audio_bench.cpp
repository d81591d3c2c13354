// 32 duplex calls streaming speech both ways over loopback: each call's
// stream-in goes to the simulated network, which echoes every packet back to
// the call's stream-out. One iteration is one 5 ms run of the medium-priority
// task (audio, then link) followed by the network's turn. Reports the audio
// task's share of one core, the longest run of the task against its 5 ms
// tick, and whether any datagram or block was left behind.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>

#include "audio/AudioSubsystem.h"
#include "calls/CallRecord.h"
#include "core/Address.h"
#include "core/ApiConfig.h"
#include "core/ApiState.h"
#include "core/GatewayStatus.h"
#include "core/LinkWorkingCopy.h"
#include "core/Scheduler.h"
#include "link/GatewayLink.h"
#include "platform/Clock.h"
#include "platform/System.h"
#include "platform/Timer.h"
#include "root/Library.h"
#include "tools/gwsim/CallNetwork.h"
#include "tools/gwsim/GatewaySimulator.h"
#include "tools/gwsim/VoiceNetwork.h"

namespace {

constexpr int kCalls = 32;

std::vector<SpeechBlock> SpeechBlocks()
{
    std::ifstream in(std::string(KORVALDEN_TEST_DATA_DIR) + "/acelp/speech_a.pcm", std::ios::binary);
    const std::vector<char> bytes { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    std::vector<SpeechBlock> blocks(bytes.size() / 960);
    for (std::size_t b = 0; b < blocks.size(); ++b)
        for (std::size_t i = 0; i < 480; ++i)
            blocks[b].samples[i] = static_cast<std::int16_t>(
                static_cast<std::uint8_t>(bytes[960 * b + 2 * i]) | (bytes[960 * b + 2 * i + 1] << 8));
    return blocks;
}

class CDuplexCalls {
public:
    CDuplexCalls()
    {
        SetPlatformClock(&m_clock);
        m_timers.Start();
        SetPlatformTimers(&m_timers);
        g_library.calls.Reset();
        if (m_sim.Start() != 0 || !g_library.audio.AllocateChannels()) {
            m_failure = "no simulator or channels";
            return;
        }
        m_voice.echo = true;
        m_network.terminal = gwsim::Tsi { 1001, 1, 262 };
        ApiConfigValues config;
        config.identityIsTsi = true;
        config.ssi = 1001;
        config.mnc = 1;
        config.mcc = 262;
        config.pin = kNoPin;
        config.gateways[0].ipv4 = kLoopbackAddress;
        config.gateways[0].port = m_sim.Port();
        g_library.config.SetValues(config);
        g_library.linkCopy.CopyConfiguration(g_library.config.LinkValues());
        g_library.link.ResetToLoaded();
        Advance(kLinkRetryIntervalMs + 1);
        for (int i = 0; i < 100000 && m_sim.CountOfType(77) == 0; ++i)
            Pass();
        if (g_library.gatewayStatus.Get(0) != GatewayStatus::Connected) {
            m_failure = "not connected";
            return;
        }
        for (int c = 0; c < kCalls; ++c) {
            TetraAddress party = MakeTsiAddress(2000 + static_cast<std::uint32_t>(c), 1, 262);
            const std::int32_t h = CallSetup2(&party, 0, 0, 0);
            if (h <= 0) {
                m_failure = "set-up refused";
                return;
            }
            m_handles.push_back(h);
            // One set-up at a time: the next waits for this one's id.
            for (int i = 0; i < 1000 && g_library.calls.api[h - 1].State() != CallState::DuplexGranted; ++i)
                Pass();
        }
        for (const std::int32_t h : m_handles)
            if (AudioSetStreamOut(h, 1) != 0 || AudioSetStreamIn(h, 1) != 0) {
                m_failure = "streams refused";
                return;
            }
        for (int i = 0; i < 10; ++i)
            Pass();
        m_ok = true;
    }
    ~CDuplexCalls()
    {
        g_library.calls.Reset();
        g_library.link.ResetToLoaded();
        g_library.audio.FreeChannels();
        SetPlatformTimers(nullptr);
        SetPlatformClock(nullptr);
    }
    bool Ok() const { return m_ok; }
    const char* Failure() const { return m_failure; }

    // Keeps two blocks queued per call, as an application that paces itself.
    void Feed()
    {
        for (const std::int32_t h : m_handles) {
            std::uint32_t level = 0;
            AudioStreamInGetBufferLevel(h, &level);
            for (; level < 2; ++level, ++m_queued)
                AudioStreamInSendSpeech(h, m_blocks[m_next++ % m_blocks.size()]);
        }
    }
    void Drain()
    {
        SpeechBlock b;
        for (const std::int32_t h : m_handles)
            while (AudioStreamOutReceiveSpeech(h, &b) == 1)
                ++m_fetched;
    }
    // One run of the medium-priority task: the processor time it took in
    // microseconds (the machine may be shared, so not the wall clock).
    double Run(double& audioMicroseconds)
    {
        Advance(kSchedulerPeriodMs);
        const std::uint64_t start = PlatformThreadCpuNanoseconds();
        g_library.audio.Task().Run();
        const std::uint64_t audioEnd = PlatformThreadCpuNanoseconds();
        g_library.linkEvents.Task();
        const std::uint64_t end = PlatformThreadCpuNanoseconds();
        audioMicroseconds = static_cast<double>(audioEnd - start) / 1000.0;
        return static_cast<double>(end - start) / 1000.0;
    }
    void NetworkTurn() { m_sim.Poll(); }
    std::size_t Queued() const { return m_queued; }
    std::size_t Fetched() const { return m_fetched; }
    std::size_t NetworkGot() const { return m_voice.Total(); }
    std::size_t Violations() const { return m_sim.Violations().size(); }
    std::uint32_t Levels()
    {
        std::uint32_t total = 0;
        for (const std::int32_t h : m_handles) {
            std::uint32_t level = 0;
            AudioStreamInGetBufferLevel(h, &level);
            total += level;
        }
        return total;
    }

private:
    void Advance(std::uint32_t ms)
    {
        AdvanceMsTick(ms);
        m_clock.AdvanceMs(ms);
    }
    void Pass()
    {
        Advance(kSchedulerPeriodMs);
        g_library.audio.Task().Run();
        g_library.linkEvents.Task();
        m_sim.Poll();
    }

    CManualClock m_clock;
    CManualTimerSource m_timers;
    gwsim::CGatewaySimulator m_sim;
    gwsim::CCallNetwork m_network { m_sim };
    gwsim::CVoiceNetwork m_voice { m_sim, m_network };
    std::vector<std::int32_t> m_handles;
    std::vector<SpeechBlock> m_blocks = SpeechBlocks();
    std::size_t m_next = 0;
    std::size_t m_queued = 0;
    std::size_t m_fetched = 0;
    bool m_ok = false;
    const char* m_failure = "";
};

void BM_ThirtyTwoDuplexCalls(benchmark::State& state)
{
    g_library.state.SetOwnTsi(MakeTsiAddress(1001, 1, 262));
    CDuplexCalls calls;
    if (!calls.Ok()) {
        state.SkipWithError(calls.Failure());
        return;
    }
    double audioTotal = 0, longest = 0, longestAudio = 0;
    std::vector<double> runs;
    runs.reserve(static_cast<std::size_t>(state.max_iterations));
    std::size_t overruns = 0;
    const CAudioTask& task = g_library.audio.Task();
    const std::uint32_t playedBefore = task.Counters().played;
    const std::uint32_t streamedBefore = task.Counters().streamed;
    const std::size_t queuedBefore = calls.Queued();
    const std::size_t levelBefore = calls.Levels();
    for (auto _ : state) {
        state.PauseTiming();
        calls.Feed();
        state.ResumeTiming();
        double audio = 0;
        const double run = calls.Run(audio);
        state.PauseTiming();
        calls.NetworkTurn();
        calls.Drain();
        state.ResumeTiming();
        audioTotal += audio;
        longestAudio = std::max(longestAudio, audio);
        longest = std::max(longest, run);
        runs.push_back(run);
        overruns += run >= kSchedulerPeriodMs * 1000.0;
    }
    const std::size_t streamed = task.Counters().streamed - streamedBefore;
    const std::size_t taken = calls.Queued() - queuedBefore + levelBefore - calls.Levels();
    // A last run takes in the echoes of the packets sent in the last one.
    double audio = 0;
    calls.Run(audio);
    calls.Drain();
    const std::size_t played = task.Counters().played - playedBefore;
    state.counters["audio_core_percent"] = 100.0 * audioTotal / (state.iterations() * kSchedulerPeriodMs * 1000.0);
    state.counters["longest_run_ms"] = longest / 1000.0;
    state.counters["longest_audio_run_ms"] = longestAudio / 1000.0;
    std::sort(runs.begin(), runs.end());
    state.counters["run_p99_ms"] = runs.empty() ? 0 : runs[runs.size() * 99 / 100] / 1000.0;
    state.counters["lost_ticks"] = static_cast<double>(overruns);
    state.counters["packets_sent"] = static_cast<double>(streamed);
    // Packets the network echoed and the task has not played, and blocks
    // the applications queued beyond what the task coded and still holds.
    state.counters["datagrams_left"] = static_cast<double>(streamed) - static_cast<double>(played);
    state.counters["blocks_left"] = static_cast<double>(taken) - static_cast<double>(streamed);
    state.counters["violations"] = static_cast<double>(calls.Violations());
}
// 2,400 runs: 12 s of speech on 32 channels each way.
BENCHMARK(BM_ThirtyTwoDuplexCalls)->Iterations(2400)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
