/*
 * Turns received call messages into call-record events and builds the messages the records send.
 * Each receive handler first checks that the call id is live. It then finds and locks the matching
 * record, usually searching the second table before the API table, and moves the lock together
 * with the message into DispatchCallEvent. A message with no matching record is dropped. Incoming
 * set-ups go through a ladder of refusals that picks a disconnect cause. The builder functions
 * fill message structures, and CallGatewayRoutes lists the handlers for the router.
 */
#include "api/calls/CallMessages.h"

#include <cstring>

#include "api/Address.h"
#include "api/ApiState.h"
#include "api/calls/CallEnvironment.h"
#include "api/calls/CallLifeCycle.h"
#include "api/calls/CallRecord.h"
#include "api/calls/CommandRecord.h"

using namespace GatewayMessage;

namespace {

OwnNetwork OwnNetworkNow()
{
    // Read again on every build, so an outgoing set-up splits the party address against the
    // current own TSI.
    return GetOwnNetwork(TheApiState().GetOwnTsi());
}

std::uint32_t PttPriority(std::uint32_t priority)
{
    // Caps the priority at 4: for example, 2 stays 2, while 5 and 9 both become 4.
    return priority > 3 ? 4 : priority;
}

// Messages for a live call: ids 0 and 16384 and up never match a record.
CallLock SecondThenApi(std::uint16_t id)
{
    // An empty lock makes every caller's owns_lock test fail, so a dead id reaches no record.
    if (!IsLiveCallId(id))
        return CallLock();
    CallLock lock = FindSecondaryCallRecordById(id);
    if (!lock.owns_lock())
        lock = FindCallRecordById(id);
    return lock;
}

// The handlers below find the record a message is for and hand it the
// message as an event; one for which no record is found is ignored.
template <typename Msg> void ToCallById(CallEvent event, const Msg& m)
{
    CallLock lock = SecondThenApi(m.callId);
    if (lock.owns_lock())
        DispatchCallEvent(std::move(lock), event, MessageInput(m));
}

template <typename Msg> void ToOutgoingCall(CallEvent event, const Msg& m)
{
    // Only outgoing records are searched, so proceeding or alerting for any other call is dropped.
    if (!IsLiveCallId(m.callId))
        return;
    CallLock lock = FindOutgoingCallRecord(m.callId);
    if (lock.owns_lock())
        DispatchCallEvent(std::move(lock), event, MessageInput(m));
}

void OnProceeding(const OutgoingCallProgress& m)
{
    ToOutgoingCall(CallEvent::Proceeding, m);
}

void OnAlerting(const OutgoingCallAlert& m)
{
    ToOutgoingCall(CallEvent::Alerting, m);
}

void OnConnect(const CallConnected& m)
{
    if (!IsLiveCallId(m.callId))
        return;
    // A connect can reach a second-table record or an outgoing API record, but not an incoming
    // one.
    CallLock lock = FindSecondaryCallRecordById(m.callId);
    if (!lock.owns_lock())
        lock = FindOutgoingCallRecord(m.callId);
    if (lock.owns_lock())
        DispatchCallEvent(std::move(lock), CallEvent::Connect, MessageInput(m));
}

void OnTransmissionState(const CallTransmissionState& m)
{
    ToCallById(CallEvent::TransmissionState, m);
}

bool OutgoingSetupWithoutId()
{
    // Each record is locked only while its own state and id are read.
    for (CCallRecord& record : TheCallTables().api) {
        CLockGuard guard(record);
        if (record.State() == CallState::OutgoingSetup && record.CallId() == 0)
            return true;
    }
    return false;
}

bool ApiRecordWithId(std::uint16_t id)
{
    // The returned lock is released at the end of the expression; only whether a record was found
    // matters.
    return FindCallRecordById(id).owns_lock();
}

// An incoming set-up: of a call of the second table, of a group call, or of
// an individual call. Refusals that need no record are sent from here, so a
// refused call leaves no record behind.
void OnIncomingSetup(const IncomingCallSetup& m)
{
    const std::uint16_t id = m.callId;
    if (m.ignoreMark != 0 || !IsLiveCallId(id))
        return;
    if ((m.secondTableMarks & 1) != 0) {
        CallLock lock = FindSecondaryCallRecordById(id);
        if (!lock.owns_lock()) {
            // A second-table set-up with no record is refused: a group type gets the group
            // refusal, and an individual one gets an extended disconnect with cause 2.
            if (m.communicationType != 0)
                SendCallMessage(SecondTableRefusalMessage(id));
            else
                SendCallMessage(ExtendedDisconnectMessage(id, 2));
            return;
        }
        DispatchCallEvent(std::move(lock), CallEvent::IncomingSetup, MessageInput(m));
        return;
    }
    const bool refuse = (m.refuseMarks & 1) != 0;
    if (m.communicationType != 0) {
        // These group set-ups are ignored without a reply, as are those arriving while an outgoing
        // set-up still waits for its id.
        if (refuse || m.voiceReference == 0 || OutgoingSetupWithoutId())
            return;
        // A repeated set-up of a live group call is dropped untouched.
        if (ApiRecordWithId(id))
            return;
        CallLock lock = FindFreeCallRecord();
        // With no free record a group set-up is dropped silently, unlike an individual one.
        if (lock.owns_lock())
            DispatchCallEvent(std::move(lock), CallEvent::IncomingSetup, MessageInput(m));
        return;
    }
    // An individual set-up carrying the refuse mark gets cause 0.
    if (refuse) {
        SendCallMessage(DisconnectMessage(id, 0));
        return;
    }
    if (ApiRecordWithId(id))
        return;
    // The checks run in order and the first one that fails sets the cause. For example, an
    // encrypted set-up with slots 1 gets cause 8, not 4.
    if (m.circuitMode != 0 || m.slots != 0) {
        SendCallMessage(DisconnectMessage(id, 8));
        return;
    }
    if (m.encryption != 0) {
        SendCallMessage(DisconnectMessage(id, 4));
        return;
    }
    CallLock lock = FindFreeCallRecord();
    if (!lock.owns_lock()) {
        // With all records busy an individual set-up is refused with cause 2.
        SendCallMessage(DisconnectMessage(id, 2));
        return;
    }
    DispatchCallEvent(std::move(lock), CallEvent::IncomingSetup, MessageInput(m));
}

void OnRelease(const CallReleased& m)
{
    ToCallById(CallEvent::Released, m);
}

void OnInformation(const CallStateInformation& m)
{
    ToCallById(CallEvent::Information, m);
}

void OnTransmissionCeased(const TransmissionCeased& m)
{
    ToCallById(CallEvent::TransmissionCeased, m);
}

void OnTransmissionGranted(const TransmissionGranted& m)
{
    ToCallById(CallEvent::TransmissionGranted, m);
}

void OnTransmissionGrantedOther(const TransmissionGrantedOther& m)
{
    ToCallById(CallEvent::TransmissionGrantedOther, m);
}

// The permission is received but has no effect.
void OnTransmissionPermission(const TransmissionPermission&) { }

void OnOtherCall(const OtherCallInformation& m)
{
    if (!IsLiveCallId(m.callId))
        return;
    CallLock lock = FindSecondaryCallRecordById(m.callId);
    // The first information for an unknown id takes a free second-table record. When that table is
    // full, the message is dropped.
    if (!lock.owns_lock())
        lock = FindFreeSecondaryCallRecord();
    if (lock.owns_lock())
        DispatchCallEvent(std::move(lock), CallEvent::OtherCall, MessageInput(m));
}

void OnOtherCallReleased(const OtherCallRelease& m)
{
    if (!IsLiveCallId(m.callId))
        return;
    // A release never takes a free record; it only reaches an existing entry.
    CallLock lock = FindSecondaryCallRecordById(m.callId);
    if (lock.owns_lock())
        DispatchCallEvent(std::move(lock), CallEvent::OtherCallReleased, MessageInput(m));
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

OutgoingCallSetup OutgoingSetupMessage(
    const TetraAddress& party, std::uint8_t callType, std::uint32_t hookMethod, std::uint8_t priority)
{
    OutgoingCallSetup m;
    const auto type = static_cast<CallType>(callType);
    m.hookMethod = hookMethod;
    m.duplex = type == CallType::IndividualDuplex ? 1 : 0;
    // Group maps to 1, broadcast to 3, and every individual type to 0.
    m.communicationType = type == CallType::Group ? 1 : (type == CallType::Broadcast ? 3 : 0);
    m.priority = priority;
    m.setupWord = 2;
    PartyIntoParts(party, OwnNetworkNow(), m.calledTsi, m.calledDigits);
    // Only the marked simplex type sets the marks word.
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
    CallDisconnectRequest m = DisconnectMessage(callId, cause);
    // The extended form also repeats the call id in its own field.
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
    std::uint32_t voiceReference, std::uint16_t callId, std::uint16_t channel)
{
    // The channel must fit a byte and be below the granted count. For example, with 4 channels
    // granted, channel 4 returns nullopt.
    if (channel > 0xFF || channel >= CallEnvironment().GrantedChannelCount())
        return std::nullopt;
    AudioChannelAssign m;
    m.channel = static_cast<std::uint8_t>(channel);
    m.callId = callId;
    m.voiceReference = voiceReference;
    return m;
}

bool SendChannelAssignment(std::uint32_t voiceReference, std::uint16_t callId, std::uint16_t channel)
{
    const std::optional<AudioChannelAssign> m = ChannelAssignmentMessage(voiceReference, callId, channel);
    // Nothing is sent when the message cannot be built, and the result is false in that case and
    // on a failed send.
    return m && SendCallMessage(*m);
}

std::span<const GatewayRoute> CallGatewayRoutes()
{
    // A static array, so the returned span stays valid after return.
    static constexpr GatewayRoute kRoutes[] = {
        RouteTo<OutgoingCallProgress, OnProceeding>(),
        RouteTo<OutgoingCallAlert, OnAlerting>(),
        RouteTo<CallConnected, OnConnect>(),
        RouteTo<CallTransmissionState, OnTransmissionState>(),
        RouteTo<IncomingCallSetup, OnIncomingSetup>(),
        RouteTo<CallReleased, OnRelease>(),
        RouteTo<CallStateInformation, OnInformation>(),
        RouteTo<TransmissionCeased, OnTransmissionCeased>(),
        RouteTo<TransmissionGranted, OnTransmissionGranted>(),
        RouteTo<TransmissionGrantedOther, OnTransmissionGrantedOther>(),
        RouteTo<TransmissionPermission, OnTransmissionPermission>(),
        RouteWithPayloadTo<EnableDisableResult, OnEnableDisableResult>(),
        RouteWithPayloadTo<DgnaResult, OnDgnaResult>(),
        RouteTo<OtherCallInformation, OnOtherCall>(),
        RouteTo<OtherCallRelease, OnOtherCallReleased>(),
    };
    return kRoutes;
}
