// The life cycle of a call as one state machine. A record's phase is derived
// from its fields (state, call id, deleted mark); events are the decoded
// gateway messages, the timers' expiries and the exports' calls. One table
// names for each (phase, event) the action, the phases it may lead to and
// the timer slots it stops and starts; one dispatcher (CCallTables::Dispatch)
// runs an event under the record's lock and sends the frames its action
// queued, by the lock rule of CallTables.h.
//
// An event for which the table has no row is refused: nothing happens and
// the refusal is counted, as is an action that left a phase its row does not
// name. The library refuses none; the tests check the count stays 0.
#pragma once

#include <cstdint>
#include <span>
#include <variant>

#include "calls/CallRecord.h"
#include "calls/CallResult.h"
#include "link/GatewayCatalogue.h"

enum class CallPhase : std::uint8_t {
    Free,          // state 0 without an id
    Announced,     // second table: state 0 holding the id of message 91
    OutgoingSetup, // state 1, without an id until the gateway gives one
    DeletedSetup,  // state 1 that the application deleted before its id came
    IncomingSetup, // state 2
    Connected,     // states 3 to 7: who talks is the state number
    Ended,         // Ended(cause): call id 65535 - cause, the state kept
};
constexpr std::size_t kCallPhaseCount = 7;

enum class CallEvent : std::uint8_t {
    // Decoded messages.
    Proceeding,
    Alerting,
    Connect,
    TransmissionState,
    IncomingSetup,
    Released,
    Information,
    TransmissionCeased,
    TransmissionGranted,
    TransmissionGrantedOther,
    OtherCall,
    OtherCallReleased,
    // Timer expiries.
    SetupTimerExpired,
    ConnectTimerExpired,
    TransmissionTimerExpired,
    // Export calls and the link.
    Setup,
    Accept,
    Disconnect,
    Delete,
    ActivatePtt,
    ReleasePtt,
    LinkLost,
    SendFailed,
};
constexpr std::size_t kCallEventCount = 23;

CallPhase PhaseOf(const CCallRecord& record);
// The cause of an ended call (Ended(cause)).
std::uint8_t EndCauseOf(const CCallRecord& record);
const char* CallPhaseName(CallPhase phase);
const char* CallEventName(CallEvent event);

// What an event carries: its decoded message, or the export's arguments.
struct CallEventInput {
    std::variant<std::monostate, const GatewayMessage::OutgoingCallProgress*, const GatewayMessage::OutgoingCallAlert*,
        const GatewayMessage::CallConnected*, const GatewayMessage::CallTransmissionState*,
        const GatewayMessage::IncomingCallSetup*, const GatewayMessage::CallReleased*,
        const GatewayMessage::CallStateInformation*, const GatewayMessage::TransmissionCeased*,
        const GatewayMessage::TransmissionGranted*, const GatewayMessage::TransmissionGrantedOther*,
        const GatewayMessage::OtherCallInformation*, const GatewayMessage::OtherCallRelease*>
        message;
    const TetraAddress* party = nullptr;
    std::uint8_t callType = 0;
    std::uint8_t priority = 0;
    std::uint32_t hook = 0;
    std::uint8_t cause = 0;
};

template <typename Msg> CallEventInput MessageInput(const Msg& m)
{
    CallEventInput input;
    input.message = &m;
    return input;
}

using CallTimerSet = std::uint8_t;
constexpr CallTimerSet TimerBit(CallTimer slot)
{
    return static_cast<CallTimerSet>(1u << static_cast<unsigned>(slot));
}

// What an action works with beside the record: its input, the frames it
// queues and the timers it asks to start (those of its row only).
class CCallEventContext {
public:
    CCallEventContext(const CallEventInput& input, IGatewaySender& sender)
        : m_input(input)
        , m_outbox(sender)
    {
    }
    const CallEventInput& Input() const { return m_input; }
    template <typename Msg> const Msg& Message() const { return *std::get<const Msg*>(m_input.message); }
    CCallOutbox& Outbox() { return m_outbox; }
    template <typename Msg> void Queue(const Msg& m, const FrameRule& rule = {}) { m_outbox.Queue(m, rule); }
    void StartTimer(CallTimer slot, std::uint32_t seconds)
    {
        m_starts |= TimerBit(slot);
        m_seconds[static_cast<std::size_t>(slot)] = seconds;
    }
    // The transmission timer runs the record's call time-out as it is once
    // the action is done.
    void StartTransmissionTimer() { StartTimer(CallTimer::Transmission, 0); }
    CallTimerSet Starts() const { return m_starts; }
    std::uint32_t Seconds(CallTimer slot) const { return m_seconds[static_cast<std::size_t>(slot)]; }

private:
    const CallEventInput& m_input;
    CCallOutbox m_outbox;
    CallTimerSet m_starts = 0;
    std::uint32_t m_seconds[3] = {};
};

using CallAction = CallResult (*)(CCallRecord& record, CCallEventContext& context);

using CallPhaseSet = std::uint8_t;
constexpr CallPhaseSet PhaseBit(CallPhase phase)
{
    return static_cast<CallPhaseSet>(1u << static_cast<unsigned>(phase));
}

struct CallTransition {
    CallPhase phase;
    CallEvent event;
    CallAction action;
    CallPhaseSet next;
    CallTimerSet stops;
    CallTimerSet starts;
};

std::span<const CallTransition> CallTransitions();
const CallTransition* FindCallTransition(CallPhase phase, CallEvent event);
