// Speech as the network side carries it: every voice datagram the library
// sends is checked as a gateway checks it (its zero bytes, the sequence
// mark, both frames and nothing else, its exact length, a channel bound to a
// live call; the simulator has checked the sender), its frames are kept per
// channel, and the network plays coded speech into a channel or echoes what
// it gets.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <vector>

#include "tools/gwsim/CallNetwork.h"
#include "tools/gwsim/GatewaySimulator.h"

namespace gwsim {

using CodedFrame = std::array<std::uint8_t, 18>;

class CVoiceNetwork {
public:
    CVoiceNetwork(CGatewaySimulator& sim, const CCallNetwork& calls);

    // Echo: every packet received goes back on its channel.
    bool echo = false;
    // Played packets leave one per channel and Poll() when 0, else one per
    // channel every intervalMs of the clock.
    std::uint32_t intervalMs = 0;
    std::function<std::uint32_t()> clock;

    // Plays frames (18 bytes each, two to a packet) into a channel; a bad
    // frame (a non-zero byte of bfi, when given) goes without its frame and
    // with its flag clear.
    void Play(std::uint8_t channel, const std::vector<std::uint8_t>& frames, const std::vector<std::uint8_t>& bfi = {});
    std::size_t Playing(std::uint8_t channel) const;

    struct Received {
        std::uint8_t sequence = 0;
        CodedFrame frame1 {};
        CodedFrame frame2 {};
    };
    const std::vector<Received>& From(std::uint8_t channel) const;
    std::size_t Total() const { return m_total; }
    void Clear();

private:
    void OnDatagram(const std::vector<std::uint8_t>& d);
    void OnPoll();
    void SendPacket(std::uint8_t channel, const CodedFrame* frame1, const CodedFrame* frame2);

    struct Outgoing {
        bool has1 = false, has2 = false;
        CodedFrame frame1 {}, frame2 {};
    };
    CGatewaySimulator& m_sim;
    const CCallNetwork& m_calls;
    std::map<std::uint8_t, std::vector<Received>> m_received;
    std::map<std::uint8_t, std::deque<Outgoing>> m_playing;
    std::map<std::uint8_t, std::uint8_t> m_sequence;
    std::uint32_t m_lastSent = 0;
    bool m_sentOnce = false;
    std::size_t m_total = 0;
};

} // namespace gwsim
