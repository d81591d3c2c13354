// The audio half of the medium-priority task, run every 5 ms before the link
// task: takes in the waiting voice packets and plays them on their channels,
// sends what the recording devices finished, and paces the applications'
// stream blocks at one per 60 ms and channel.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "audio/AudioChannelTable.h"
#include "audio/VoiceSocket.h"

class IAudioTaskEnvironment {
public:
    virtual ~IAudioTaskEnvironment() = default;
    // Null while the library is not started.
    virtual CAudioChannelTable* Channels() = 0;
    // The channels in use: the smaller of the gateway's grant and 32.
    virtual std::uint32_t UsableChannels() = 0;
    virtual std::uint32_t MsTick() = 0;
};

struct AudioTaskCounters {
    std::atomic<std::uint32_t> runs { 0 };
    std::atomic<std::uint32_t> played { 0 };   // packets decoded on a channel
    std::atomic<std::uint32_t> unusable { 0 }; // packets for a channel beyond the usable count
    std::atomic<std::uint32_t> recorded { 0 }; // recorded blocks coded and handed to the socket
    std::atomic<std::uint32_t> streamed { 0 }; // stream blocks coded and handed to the socket
};

constexpr std::uint32_t kStreamPacingMs = 60;
constexpr std::uint32_t kAudioTaskPeriodMs = 5;
// Stream channels are coded in this many groups, one 5 ms run apart.
constexpr std::uint32_t kStreamPacingGroups = kStreamPacingMs / kAudioTaskPeriodMs;
// Datagrams read in one run at most: 32 channels' worth of a 60 ms burst
// with room to spare, and a bound on the run.
constexpr std::uint32_t kDatagramsPerRun = 32;

class CAudioTask {
public:
    CAudioTask(CVoiceSocket& socket, IAudioTaskEnvironment& environment);

    void Run();
    // The pacing starts again from tick; any thread may call it.
    void SetStreamInPacing(std::uint32_t tick);
    // The first group's stamp: a period starts there.
    std::uint32_t PacingStamp() const;
    const AudioTaskCounters& Counters() const { return m_counters; }

private:
    // usable: the channels a run may serve, read once a run (it takes the
    // API state's lock).
    void Receive(CAudioChannelTable* table, std::uint32_t usable);
    void SendRecorded(CAudioChannelTable& table, std::uint32_t usable);
    void SendStreamed(CAudioChannelTable* table, std::uint32_t usable, std::uint32_t tick);
    void Send(std::uint8_t channel, std::uint8_t sequence, const SpeechFrame& frame1, const SpeechFrame& frame2);

    CVoiceSocket& m_socket;
    IAudioTaskEnvironment& m_environment;
    // Set by the exports on application threads, taken by the task: bit 32
    // marks a new stamp in the low word.
    std::atomic<std::uint64_t> m_pacingRestart { 0 };
    // Group g holds the channels c with c mod 12 = g and is due 5 g ms after
    // the first, so that one run codes a twelfth of the channels instead of
    // all of them. Each group keeps its own 60 ms spacing.
    std::array<std::uint32_t, kStreamPacingGroups> m_groupStamps {};
    std::uint8_t m_waveInCounter = 0;
    AudioTaskCounters m_counters;
};
