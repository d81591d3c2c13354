/*
 * Builds the call-control frames the library sends and routes the gateway's decoded call messages
 * to the record each one concerns. Each builder fills one message struct from its arguments, and
 * Routes binds each routed message type to a CCallTables handler. The handlers here drop ids that
 * fail IsLiveCallId, look up the record (usually the secondary table first, then the API table,
 * the outgoing set-up or a free record) and hand the locked record and its event to Deliver.
 * Incoming set-ups refused without a record get their refusal frame sent straight from the
 * handler, so no record is claimed for them.
 */
#include "calls/CallMessages.h"

#include <cstring>

#include "calls/CallLifeCycle.h"
#include "calls/CallTables.h"
#include "core/ApiState.h"

using namespace GatewayMessage;

namespace {

// Values 0 to 4 pass unchanged; for example 9 goes out as 4.
std::uint32_t PttPriority(std::uint32_t priority)
{
    return priority > 3 ? 4 : priority;
}

} // namespace

IncomingCallAcknowledge AcknowledgeMessage(std::uint16_t callId, bool duplex)
{
    IncomingCallAcknowledge m;
    m.callId = callId;
    m.duplex = duplex ? 1 : 0;
    return m;
}

IncomingCallConnect IncomingConnectMessage(std::uint16_t callId, bool hookSignalling, bool duplex)
{
    IncomingCallConnect m;
    m.callId = callId;
    m.hookMethod = hookSignalling ? 1 : 0;
    m.duplex = duplex ? 1 : 0;
    return m;
}

OutgoingCallSetup OutgoingSetupMessage(const TetraAddress& party, const OwnNetwork& own, std::uint8_t callType,
    std::uint32_t hookMethod, std::uint8_t priority)
{
    OutgoingCallSetup m;
    const auto type = static_cast<CallType>(callType);
    m.hookMethod = hookMethod;
    // Only IndividualDuplex is marked duplex; communicationType is 1 for Group, 3 for Broadcast
    // and 0 for every individual type.
    m.duplex = type == CallType::IndividualDuplex ? 1 : 0;
    m.communicationType = type == CallType::Group ? 1 : (type == CallType::Broadcast ? 3 : 0);
    m.priority = priority;
    m.setupWord = 2;
    // Fills both calledTsi and calledDigits from the party, relative to the own network.
    PartyIntoParts(party, own, m.calledTsi, m.calledDigits);
    // Only the marked simplex type sets marks; every other type keeps the struct's default.
    if (type == CallType::IndividualSimplexMarked)
        m.marks = 1;
    return m;
}

CallDisconnectRequest DisconnectMessage(std::uint16_t callId, std::uint8_t cause)
{
    CallDisconnectRequest m;
    m.callId = callId;
    m.cause = cause;
    return m;
}

CallDisconnectRequest ExtendedDisconnectMessage(std::uint16_t callId, std::uint8_t cause)
{
    // The same frame as the plain disconnect, plus the extended mark and the call id repeated in
    // repeatedCallId.
    CallDisconnectRequest m = DisconnectMessage(callId, cause);
    m.extendedMarks = 1;
    m.repeatedCallId = callId;
    return m;
}

TransmissionCeaseRequest CeaseMessage(std::uint16_t callId)
{
    TransmissionCeaseRequest m;
    m.callId = callId;
    return m;
}

TransmissionDemand DemandMessage(std::uint16_t callId, std::uint32_t pttPriority)
{
    TransmissionDemand m;
    m.callId = callId;
    m.priority = PttPriority(pttPriority);
    return m;
}

GroupSetupRefusal SecondTableRefusalMessage(std::uint16_t callId)
{
    GroupSetupRefusal m;
    m.callId = callId;
    return m;
}

std::optional<AudioChannelAssign> ChannelAssignmentMessage(
    std::uint32_t voiceReference, std::uint16_t callId, std::uint16_t channel, std::uint16_t grantedChannels)
{
    // The channel has to fit the one-byte field and lie below the granted count: with 4 granted,
    // channel 3 yields a message and channel 4 none, and channel 300 is refused even if more are
    // granted.
    if (channel > 0xFF || channel >= grantedChannels)
        return std::nullopt;
    AudioChannelAssign m;
    m.channel = static_cast<std::uint8_t>(channel);
    m.callId = callId;
    m.voiceReference = voiceReference;
    return m;
}

bool CCallTables::SendChannelAssignment(std::uint32_t voiceReference, std::uint16_t callId, std::uint16_t channel)
{
    // The granted count is read from the API state at the moment of the call.
    const std::optional<AudioChannelAssign> m
        = ChannelAssignmentMessage(voiceReference, callId, channel, m_state.GetGrantedAudioChannels());
    // False both when no message could be built and when the send fails; by short-circuit nothing
    // is sent for a refused channel.
    return m && SendCallMessage(m_sender, *m);
}

std::array<GatewayRoute, 13> CCallTables::Routes()
{
    // The array size of 13 has to match the number of routes listed, one for each message type.
    return {
        RouteTo<OutgoingCallProgress, &CCallTables::OnProceeding>(*this),
        RouteTo<OutgoingCallAlert, &CCallTables::OnAlerting>(*this),
        RouteTo<CallConnected, &CCallTables::OnConnect>(*this),
        RouteTo<CallTransmissionState, &CCallTables::OnTransmissionState>(*this),
        RouteTo<IncomingCallSetup, &CCallTables::OnIncomingSetup>(*this),
        RouteTo<CallReleased, &CCallTables::OnRelease>(*this),
        RouteTo<CallStateInformation, &CCallTables::OnInformation>(*this),
        RouteTo<TransmissionCeased, &CCallTables::OnTransmissionCeased>(*this),
        RouteTo<TransmissionGranted, &CCallTables::OnTransmissionGranted>(*this),
        RouteTo<TransmissionGrantedOther, &CCallTables::OnTransmissionGrantedOther>(*this),
        RouteTo<TransmissionPermission, &CCallTables::OnTransmissionPermission>(*this),
        RouteTo<OtherCallInformation, &CCallTables::OnOtherCall>(*this),
        RouteTo<OtherCallRelease, &CCallTables::OnOtherCallReleased>(*this),
    };
}

// ---- The gateway's call messages ----------------------------------------------

// Messages for a live call: ids 0 and 16384 and up never match a record.
CallLock CCallTables::SecondThenApi(std::uint16_t id)
{
    // A non-live id gives an unlocked CallLock, which every caller treats as no record.
    if (!IsLiveCallId(id))
        return CallLock();
    // The secondary table is searched first, so an id found in both tables goes to the
    // second-table record.
    CallLock lock = FindSecondaryCallRecordById(id);
    if (!lock.owns_lock())
        lock = FindCallRecordById(id);
    return lock;
}

template <typename Msg> void CCallTables::ToCallById(CallEvent event, const Msg& m)
{
    // Without a locked record the message is dropped and nothing is sent.
    CallLock lock = SecondThenApi(m.callId);
    if (lock.owns_lock())
        Deliver(std::move(lock), event, MessageInput(m));
}

template <typename Msg> void CCallTables::ToOutgoingCall(CallEvent event, const Msg& m)
{
    if (!IsLiveCallId(m.callId))
        return;
    // Progress and alert messages are matched only against the outgoing set-up record for that id.
    CallLock lock = FindOutgoingCallRecord(m.callId);
    if (lock.owns_lock())
        Deliver(std::move(lock), event, MessageInput(m));
}

void CCallTables::OnProceeding(const OutgoingCallProgress& m)
{
    ToOutgoingCall(CallEvent::Proceeding, m);
}

void CCallTables::OnAlerting(const OutgoingCallAlert& m)
{
    ToOutgoingCall(CallEvent::Alerting, m);
}

void CCallTables::OnConnect(const CallConnected& m)
{
    if (!IsLiveCallId(m.callId))
        return;
    // Like ToCallById it tries the secondary table first, but its fallback is the outgoing set-up
    // record, not any API record with that id.
    CallLock lock = FindSecondaryCallRecordById(m.callId);
    if (!lock.owns_lock())
        lock = FindOutgoingCallRecord(m.callId);
    if (lock.owns_lock())
        Deliver(std::move(lock), CallEvent::Connect, MessageInput(m));
}

void CCallTables::OnTransmissionState(const CallTransmissionState& m)
{
    ToCallById(CallEvent::TransmissionState, m);
}

bool CCallTables::OutgoingSetupWithoutId()
{
    // Each record is locked only for its own test; true while an outgoing set-up still waits for
    // its id (id 0).
    for (CCallRecord& record : api) {
        CLockGuard guard(record);
        if (record.State() == CallState::OutgoingSetup && record.CallId() == 0)
            return true;
    }
    return false;
}

// An incoming set-up: of a call of the second table, of a group call, or of
// an individual call. Refusals that need no record are sent from here, so a
// refused call leaves no record behind.
void CCallTables::OnIncomingSetup(const IncomingCallSetup& m)
{
    const std::uint16_t id = m.callId;
    // Marked or non-live set-ups are dropped without any reply.
    if (m.ignoreMark != 0 || !IsLiveCallId(id))
        return;
    // Bit 0 of the second-table marks sends the set-up to the secondary table, where its record
    // must already exist.
    if ((m.secondTableMarks & 1) != 0) {
        CallLock lock = FindSecondaryCallRecordById(id);
        if (!lock.owns_lock()) {
            // An unknown second-table call is refused with the group refusal when
            // communicationType is nonzero, otherwise with the extended disconnect, cause 2.
            if (m.communicationType != 0)
                SendCallMessage(m_sender, SecondTableRefusalMessage(id));
            else
                SendCallMessage(m_sender, ExtendedDisconnectMessage(id, 2));
            return;
        }
        Deliver(std::move(lock), CallEvent::IncomingSetup, MessageInput(m));
        return;
    }
    const bool refuse = (m.refuseMarks & 1) != 0;
    // The group path answers nothing when it drops a call: refused, no voice reference, or while
    // an own outgoing set-up still lacks its id.
    if (m.communicationType != 0) {
        if (refuse || m.voiceReference == 0 || OutgoingSetupWithoutId())
            return;
        // A repeated set-up of a live group call is dropped untouched.
        if (FindCallRecordById(id).owns_lock())
            return;
        CallLock lock = FindFreeCallRecord();
        // With no free record the group call is dropped silently, unlike the individual path,
        // which sends cause 2.
        if (lock.owns_lock())
            Deliver(std::move(lock), CallEvent::IncomingSetup, MessageInput(m));
        return;
    }
    if (refuse) {
        SendCallMessage(m_sender, DisconnectMessage(id, 0));
        return;
    }
    // A repeated individual set-up of a call that already has a record is ignored.
    if (FindCallRecordById(id).owns_lock())
        return;
    // The checks run in order, so a set-up with both a circuit mode and encryption is refused with
    // cause 8, not 4.
    if (m.circuitMode != 0 || m.slots != 0) {
        SendCallMessage(m_sender, DisconnectMessage(id, 8));
        return;
    }
    if (m.encryption != 0) {
        SendCallMessage(m_sender, DisconnectMessage(id, 4));
        return;
    }
    CallLock lock = FindFreeCallRecord();
    if (!lock.owns_lock()) {
        SendCallMessage(m_sender, DisconnectMessage(id, 2));
        return;
    }
    Deliver(std::move(lock), CallEvent::IncomingSetup, MessageInput(m));
}

void CCallTables::OnRelease(const CallReleased& m)
{
    ToCallById(CallEvent::Released, m);
}

void CCallTables::OnInformation(const CallStateInformation& m)
{
    ToCallById(CallEvent::Information, m);
}

void CCallTables::OnTransmissionCeased(const TransmissionCeased& m)
{
    ToCallById(CallEvent::TransmissionCeased, m);
}

void CCallTables::OnTransmissionGranted(const TransmissionGranted& m)
{
    ToCallById(CallEvent::TransmissionGranted, m);
}

void CCallTables::OnTransmissionGrantedOther(const TransmissionGrantedOther& m)
{
    ToCallById(CallEvent::TransmissionGrantedOther, m);
}

void CCallTables::OnOtherCall(const OtherCallInformation& m)
{
    if (!IsLiveCallId(m.callId))
        return;
    // An unknown other call claims a free secondary record; if none is free the message is
    // dropped.
    CallLock lock = FindSecondaryCallRecordById(m.callId);
    if (!lock.owns_lock())
        lock = FindFreeSecondaryCallRecord();
    if (lock.owns_lock())
        Deliver(std::move(lock), CallEvent::OtherCall, MessageInput(m));
}

void CCallTables::OnOtherCallReleased(const OtherCallRelease& m)
{
    if (!IsLiveCallId(m.callId))
        return;
    // A release never claims a record; only an existing secondary record receives it.
    CallLock lock = FindSecondaryCallRecordById(m.callId);
    if (lock.owns_lock())
        Deliver(std::move(lock), CallEvent::OtherCallReleased, MessageInput(m));
}
