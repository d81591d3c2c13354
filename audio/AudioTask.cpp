/*
 * Does the work of one task period. Run reads the table and the usable count once, then Receive
 * decodes and plays waiting datagrams, SendRecorded sends blocks the recording devices finished,
 * and SendStreamed paces stream-in blocks in twelve groups. A pacing restart crosses threads
 * through a single 64-bit atomic: SetStreamInPacing stores the mark with the tick, and the next
 * run takes it and restamps every group. Counters use relaxed atomics, so other threads read them
 * without ordering.
 */
#include "audio/AudioTask.h"

#include <algorithm>

namespace {

// The mark lies above any 32-bit tick, so a restart at tick 0 still differs from "nothing
// pending", which is 0.
constexpr std::uint64_t kRestartMark = std::uint64_t { 1 } << 32;

} // namespace

CAudioTask::CAudioTask(CVoiceSocket& socket, IAudioTaskEnvironment& environment)
    : m_socket(socket)
    , m_environment(environment)
{
    // Stamps start at 0, 5, …, 55, so the groups fall due on successive runs rather than all
    // together.
    for (std::uint32_t g = 0; g < kStreamPacingGroups; ++g)
        m_groupStamps[g] = g * kAudioTaskPeriodMs;
}

void CAudioTask::SetStreamInPacing(std::uint32_t tick)
{
    m_pacingRestart.store(kRestartMark | tick);
}

std::uint32_t CAudioTask::PacingStamp() const
{
    const std::uint64_t pending = m_pacingRestart.load();
    // A restart the task has not yet taken is reported, so a caller sees its own tick straight
    // after SetStreamInPacing.
    return (pending & kRestartMark) != 0 ? static_cast<std::uint32_t>(pending) : m_groupStamps[0];
}

void CAudioTask::Run()
{
    m_counters.runs.fetch_add(1, std::memory_order_relaxed);
    CAudioChannelTable* table = m_environment.Channels();
    // Without a table the count is 0, so Receive still drains the socket but counts each packet as
    // unusable.
    const std::uint32_t usable = table != nullptr ? std::min(m_environment.UsableChannels(), kAudioChannels) : 0;
    Receive(table, usable);
    if (table != nullptr)
        SendRecorded(*table, usable);
    SendStreamed(table, usable, m_environment.MsTick());
}

void CAudioTask::Receive(CAudioChannelTable* table, std::uint32_t usable)
{
    // Every waiting datagram, up to a bound: one a run would fall behind
    // beyond 12 talking channels and let the socket's backlog overflow.
    for (std::uint32_t i = 0; i < kDatagramsPerRun; ++i) {
        VoicePacket packet;
        const CVoiceSocket::ReceiveResult result = m_socket.Receive(packet);
        if (result == CVoiceSocket::ReceiveResult::Nothing)
            return;
        if (result != CVoiceSocket::ReceiveResult::Packet)
            continue;
        if (table == nullptr || packet.channel >= usable) {
            m_counters.unusable.fetch_add(1, std::memory_order_relaxed);
            continue;
        }
        CAudioChannel& channel = (*table)[packet.channel];
        SpeechBlock block;
        // The two frames are decoded into the two halves of the block, frame 2 starting
        // kSpeechFrameSamples in; each call gets its frame's presence flag.
        channel.DecodeFrame(packet.hasFrame1, packet.frame1.data(), block.samples);
        channel.DecodeFrame(packet.hasFrame2, packet.frame2.data(), block.samples + kSpeechFrameSamples);
        channel.PlaySpeech(block.samples, kSpeechBlockSamples);
        m_counters.played.fetch_add(1, std::memory_order_relaxed);
    }
}

void CAudioTask::Send(std::uint8_t channel, std::uint8_t sequence, const SpeechFrame& frame1, const SpeechFrame& frame2)
{
    VoicePacket packet;
    packet.channel = channel;
    packet.sequence = sequence;
    packet.hasFrame1 = packet.hasFrame2 = true;
    packet.frame1 = frame1;
    packet.frame2 = frame2;
    m_socket.Send(packet);
}

void CAudioTask::SendRecorded(CAudioChannelTable& table, std::uint32_t usable)
{
    for (std::uint32_t c = 0; c < usable; ++c) {
        CAudioChannel& channel = table[c];
        if (channel.WaveInDevice() == kNoAudioDevice)
            continue;
        for (std::size_t k = 0; k < kDeviceBuffers; ++k) {
            std::uint8_t sequence = 0;
            SpeechFrame frame1, frame2;
            if (channel.ReadWaveIn(k, m_waveInCounter, sequence, frame1, frame2)) {
                Send(static_cast<std::uint8_t>(c), sequence, frame1, frame2);
                m_counters.recorded.fetch_add(1, std::memory_order_relaxed);
            }
        }
    }
}

void CAudioTask::SendStreamed(CAudioChannelTable* table, std::uint32_t usable, std::uint32_t tick)
{
    // The exchange clears the mark so a restart applies once; two SetStreamInPacing calls between
    // runs leave only the second.
    const std::uint64_t restart = m_pacingRestart.exchange(0);
    if ((restart & kRestartMark) != 0)
        for (std::uint32_t g = 0; g < kStreamPacingGroups; ++g)
            m_groupStamps[g] = static_cast<std::uint32_t>(restart) + g * kAudioTaskPeriodMs;
    for (std::uint32_t g = 0; g < kStreamPacingGroups; ++g) {
        // More than a period since the group's stamp, read as a signed
        // distance: a group's first stamp may lie ahead of the tick.
        if (static_cast<std::int32_t>(tick - m_groupStamps[g]) <= static_cast<std::int32_t>(kStreamPacingMs))
            continue;
        // One period on, not to the tick: a task held up catches up by one
        // block a run.
        m_groupStamps[g] += kStreamPacingMs;
        if (table == nullptr)
            continue;
        // Group g serves channels g, g+12, g+24 below the usable count.
        for (std::uint32_t c = g; c < usable; c += kStreamPacingGroups) {
            CAudioChannel& channel = (*table)[c];
            if (channel.StreamIn() != kStreamOn)
                continue;
            std::uint8_t sequence = 0;
            SpeechFrame frame1, frame2;
            if (channel.ReadStreamIn(sequence, frame1, frame2)) {
                Send(static_cast<std::uint8_t>(c), sequence, frame1, frame2);
                m_counters.streamed.fetch_add(1, std::memory_order_relaxed);
            }
        }
    }
}
