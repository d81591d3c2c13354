// The frames one call event sends. An action queues them while it works on
// the record; the dispatcher sends them once the action is done, in the order
// queued, with the record's lock still held (the gateway link's send lock is
// a leaf), and applies each frame's rule when its send fails.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "calls/CallResult.h"
#include "link/GatewayCatalogue.h"
#include "link/GatewayPorts.h"

enum class PttState : std::uint8_t;

// What a failed send of a frame does to the call.
enum class FrameFailure : std::uint8_t {
    Ignored,      // the frame is lost; the call goes on
    EndsCall,     // the call ends with cause 0
    FreesRecord,  // the record is released and freed (a set-up that never left)
    EndsAllCalls, // every live call of the API ends with cause 0, once the lock is given up
};

struct FrameRule {
    FrameFailure onFailure = FrameFailure::Ignored;
    // The export's result when the send fails (FreesRecord, EndsAllCalls).
    CallResult failedResult = CallResult::Done;
    // The PTT state the call takes once the frame has left.
    bool setsPtt = false;
    PttState pttWhenSent {};
};

// Sends one encoded frame through the gateway sender; false when it failed.
inline bool SendCallFrame(IGatewaySender& sender, std::uint16_t type, const std::uint8_t* payload, std::uint16_t length)
{
    return sender.SendFrame(type, payload, length) == 0;
}

template <typename Msg> bool SendCallMessage(IGatewaySender& sender, const Msg& m)
{
    const auto payload = Encode(m);
    return SendCallFrame(sender, ToWire(Msg::kType), payload.data(), Msg::kLength);
}

class CCallOutbox {
public:
    struct Frame {
        std::uint16_t type;
        std::uint16_t offset;
        std::uint16_t length;
        FrameRule rule;
    };

    explicit CCallOutbox(IGatewaySender& sender)
        : m_sender(sender)
    {
    }

    // A frame that would not fit is sent at once (no event queues that much).
    template <typename Msg> void Queue(const Msg& m, const FrameRule& rule = {})
    {
        if (m_count == m_frames.size() || m_used + Msg::kLength > m_bytes.size()) {
            SendCallMessage(m_sender, m);
            return;
        }
        Encode(CByteCursor(m_bytes.data() + m_used, Msg::kLength), m);
        m_frames[m_count++] = { ToWire(Msg::kType), static_cast<std::uint16_t>(m_used), Msg::kLength, rule };
        m_used += Msg::kLength;
    }

    std::size_t Count() const { return m_count; }
    const Frame& At(std::size_t i) const { return m_frames[i]; }
    const std::uint8_t* Bytes(const Frame& f) const { return m_bytes.data() + f.offset; }

private:
    IGatewaySender& m_sender;
    // The largest event sends a second-table refusal (1,520 bytes) and a
    // disconnect and a channel assignment at most.
    std::array<std::uint8_t, 2048> m_bytes;
    std::array<Frame, 8> m_frames {};
    std::size_t m_count = 0;
    std::size_t m_used = 0;
};
