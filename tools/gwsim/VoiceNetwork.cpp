/*
 * Carries voice on the network side. Each datagram from the library must be 8 header bytes
 * followed by two 18-byte frames. It is recorded per channel when that channel is bound to a live
 * call of the CCallNetwork, and it can be echoed back. Play() queues coded frames per channel, and
 * OnPoll() sends the head of every channel's queue, paced by intervalMs when a clock is set.
 * SendPacket() builds the header for both paths.
 */
#include "tools/gwsim/VoiceNetwork.h"

#include <string>

namespace gwsim {

namespace {

// A received packet must have exactly this length.
constexpr std::size_t kPacketBytes = 8 + 2 * 18;
// Returned for a channel that has received nothing, so From() can always return a reference.
const std::vector<CVoiceNetwork::Received> kNothing;

} // namespace

CVoiceNetwork::CVoiceNetwork(CGatewaySimulator& sim, const CCallNetwork& calls)
    : m_sim(sim)
    , m_calls(calls)
{
    sim.OnDatagram([this](CGatewaySimulator&, const std::vector<std::uint8_t>& d) { OnDatagram(d); });
    sim.OnPoll([this] { OnPoll(); });
}

void CVoiceNetwork::OnDatagram(const std::vector<std::uint8_t>& d)
{
    // The library sends 60 ms of its speech at a time: both frames, no blocks.
    if (d.size() != kPacketBytes) {
        m_sim.ReportViolation("voice packet of " + std::to_string(d.size()) + " bytes");
        return;
    }
    // Byte 4 names the channel, which keys the received, queued and sequence maps.
    const std::uint8_t channel = d[4];
    const std::string which = "voice packet on channel " + std::to_string(channel);
    if (d[0] != 0 || d[1] != 0 || d[2] != 0 || d[3] != 0 || d[5] != 0)
        m_sim.ReportViolation(which + ": header bytes not zero");
    // SendPacket() sets this mark above a 7-bit counter, and received packets must carry it too.
    if ((d[6] & 0x80) == 0)
        m_sim.ReportViolation(which + ": sequence without bit 7");
    // The value 0xC0 has both frame-present flags set (0x80 for frame 1, 0x40 for frame 2).
    if (d[7] != 0xC0)
        m_sim.ReportViolation(which + ": flags " + std::to_string(d[7]));
    // The last byte of a speech frame carries one bit.
    if ((d[8 + 17] & 0x7F) != 0 || (d[26 + 17] & 0x7F) != 0)
        m_sim.ReportViolation(which + ": frame with bits beyond its 137");
    // A packet that fails the header checks is still recorded if its channel has a live call; only
    // a wrong length or a missing binding stop the handling.
    const auto call = m_calls.BoundCall(channel);
    if (!call || !m_calls.IsLiveCall(*call)) {
        m_sim.ReportViolation(which + ", bound to no live call");
        return;
    }
    Received r;
    r.sequence = d[6];
    // Frame 1 occupies bytes 8 to 25 and frame 2 bytes 26 to 43.
    std::copy(d.begin() + 8, d.begin() + 26, r.frame1.begin());
    std::copy(d.begin() + 26, d.begin() + 44, r.frame2.begin());
    m_received[channel].push_back(r);
    ++m_total;
    // An echo goes out with this side's own sequence number for the channel, not the received one.
    if (echo)
        SendPacket(channel, &r.frame1, &r.frame2);
}

void CVoiceNetwork::Play(
    std::uint8_t channel, const std::vector<std::uint8_t>& frames, const std::vector<std::uint8_t>& bfi)
{
    // Trailing bytes short of a full frame are dropped; for example, 40 bytes give a count of 2
    // and one packet.
    const std::size_t count = frames.size() / 18;
    auto& queue = m_playing[channel];
    // Frames pair up into packets; with a count of 3, the second packet carries the third frame
    // alone and has2 stays false.
    for (std::size_t n = 0; n < count; n += 2) {
        Outgoing o;
        auto take = [&](std::size_t k, bool& has, CodedFrame& f) {
            // A frame is left out past the end or when its bfi byte is non-zero; a bfi shorter
            // than the frames leaves the remaining frames in.
            if (k >= count || (k < bfi.size() && bfi[k] != 0))
                return;
            has = true;
            std::copy(frames.begin() + static_cast<std::ptrdiff_t>(18 * k),
                frames.begin() + static_cast<std::ptrdiff_t>(18 * k + 18), f.begin());
        };
        take(n, o.has1, o.frame1);
        take(n + 1, o.has2, o.frame2);
        // Packets are appended, so a second Play() on a busy channel plays after the first.
        queue.push_back(o);
    }
}

std::size_t CVoiceNetwork::Playing(std::uint8_t channel) const
{
    const auto it = m_playing.find(channel);
    // Counts packets still queued, not frames.
    return it == m_playing.end() ? 0 : it->second.size();
}

const std::vector<CVoiceNetwork::Received>& CVoiceNetwork::From(std::uint8_t channel) const
{
    const auto it = m_received.find(channel);
    return it == m_received.end() ? kNothing : it->second;
}

void CVoiceNetwork::Clear()
{
    // Queued playback and the sequence counters are kept; only what was received is reset.
    m_received.clear();
    m_total = 0;
}

void CVoiceNetwork::OnPoll()
{
    // Without an interval or a clock, every poll sends one packet per channel.
    if (intervalMs != 0 && clock) {
        const std::uint32_t now = clock();
        // The unsigned subtraction keeps the comparison right when the 32-bit clock wraps.
        if (m_sentOnce && now - m_lastSent < intervalMs)
            return;
        // After an idle time the pace starts anew rather than catching up.
        m_lastSent = m_sentOnce && now - m_lastSent < 2 * intervalMs ? m_lastSent + intervalMs : now;
        // For example, with intervalMs 20 and the last send at 100, a poll at 125 moves the mark
        // to 120, so the next packet goes at 140; a poll at 150 resets the mark to 150.
        m_sentOnce = true;
    }
    for (auto& [channel, queue] : m_playing) {
        if (queue.empty())
            continue;
        // The packet is copied before pop_front() destroys the element.
        const Outgoing o = queue.front();
        queue.pop_front();
        // A missing frame is passed as a null pointer, so the packet is shorter and its flag bit
        // is clear.
        SendPacket(channel, o.has1 ? &o.frame1 : nullptr, o.has2 ? &o.frame2 : nullptr);
    }
}

void CVoiceNetwork::SendPacket(std::uint8_t channel, const CodedFrame* frame1, const CodedFrame* frame2)
{
    // Bytes 0 to 3 and byte 5 stay zero, as OnDatagram() requires of received packets.
    std::vector<std::uint8_t> d(8);
    d[4] = channel;
    // The per-channel counter starts at 0 on first use and wraps within 7 bits under the mark:
    // 0x80, 0x81 up to 0xFF, then 0x80 again.
    d[6] = static_cast<std::uint8_t>(0x80 | (m_sequence[channel]++ & 0x7F));
    // Two frames give flags 0xC0 and 44 bytes; one frame gives 26 bytes, and none gives 8.
    d[7] = static_cast<std::uint8_t>((frame1 ? 0x80 : 0) | (frame2 ? 0x40 : 0));
    if (frame1)
        d.insert(d.end(), frame1->begin(), frame1->end());
    if (frame2)
        d.insert(d.end(), frame2->begin(), frame2->end());
    m_sim.SendDatagram(d);
}

} // namespace gwsim
