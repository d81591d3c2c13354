/*
 * Runs each call record through a table of (phase, event) rows, where each row names an action,
 * the phases the record may end up in, the timers to stop before the action and the timers the
 * action may start. Dispatch gets the phase from the locked record with PhaseOf and looks up the
 * row. It stops the row's timers and runs the action with a context that collects outgoing frames
 * and timer requests. SendQueued then sends the frames, applying the failure rule of the first
 * frame that fails. Timer requests are honoured only if the row permits them and the call is still
 * live, and any mismatch with the row is counted as a refusal.
 */
#include "calls/CallLifeCycle.h"

#include <array>
#include <atomic>
#include <cstring>

#include "calls/CallMessages.h"
#include "calls/CallTables.h"
#include "core/Address.h"

using namespace GatewayMessage;

namespace {

// ---- Steps the actions share ------------------------------------------------

TetraAddress OwnNetworkSsi(const CCallRecord& r, std::uint32_t ssi)
{
    // Keeps the network part of the record's own TSI, clears the reserved bytes and puts in the
    // given SSI. Used for a group's temporary SSI and, with SSI 0, for a calling party the message
    // does not give.
    TetraAddress address = r.OwnTsi();
    address.kind = TETRA_ADDRESS_TSI;
    std::memset(address.u.tsi.reserved, 0, sizeof(address.u.tsi.reserved));
    address.u.tsi.ssi = ssi;
    return address;
}

bool IsSimplexOrGroup(const CCallRecord& r)
{
    // Every type except individual duplex counts here, including marked simplex and broadcast.
    return r.Type() != CallType::IndividualDuplex;
}

// Frees the call's audio channel at the gateway, for a channel it granted.
void QueueChannelRelease(CCallRecord& r, CCallEventContext& c, std::uint16_t id, std::uint16_t channel)
{
    // Only a channel below the granted count is released. Nothing is queued when
    // ChannelAssignmentMessage yields no message.
    const std::uint16_t granted = r.GrantedChannelCount();
    if (channel < granted)
        if (const auto assignment = ChannelAssignmentMessage(0, id, channel, granted))
            c.Queue(*assignment);
}

// Ends the call with a cause. freeChannel frees the call's audio channel at
// the gateway; disconnectCause >= 0 tells the gateway with that cause.
void EndCall(CCallRecord& r, CCallEventContext& c, std::uint8_t cause, bool freeChannel, int disconnectCause)
{
    // Id and channel are read before ReleaseWithCause, so the messages that follow use the call's
    // values as they were before the release.
    const std::uint16_t id = r.CallId();
    const std::uint16_t channel = r.AudioChannel();
    r.ReleaseWithCause(cause);
    // An id of 0 (an outgoing set-up not yet numbered) gets no channel release. Whether a
    // disconnect is sent is decided by IsLiveCallId on the same id.
    if (freeChannel && id != 0)
        QueueChannelRelease(r, c, id, channel);
    if (disconnectCause >= 0 && IsLiveCallId(id))
        c.Queue(DisconnectMessage(id, static_cast<std::uint8_t>(disconnectCause)));
}

// The basic service fields shared by the progress, alert and connect messages, gathered so that
// one check serves all three.
struct BasicService {
    bool present;
    std::uint32_t circuitMode;
    std::uint32_t encryption;
    std::uint32_t communicationType;
    std::uint8_t slots;
};

template <typename Msg> BasicService ServiceOf(const Msg& m)
{
    return { m.basicServicePresent != 0, m.circuitMode, m.encryption, m.communicationType, m.slots };
}

// The basic service check of the set-up progress messages; false when it
// ended the call.
bool CheckBasicService(
    CCallRecord& r, CCallEventContext& c, const BasicService& service, CallType& type, bool freeChannel)
{
    // With no basic service in the message there is nothing to check, and the type is left as it
    // is.
    if (!service.present)
        return true;
    const bool individual = IsIndividualType(r.Type());
    // The gateway is told of the ending when the service is individual (communication type 0) or
    // the record holds an individual call.
    const bool tellGateway = service.communicationType == 0 || individual;
    if (service.circuitMode != 0 || service.slots != 0) {
        // Example: a group record with communicationType 1 and slots 2 ends with cause 8 and
        // disconnectCause -1, so no disconnect is queued.
        EndCall(r, c, 8, freeChannel, tellGateway ? 8 : -1);
        return false;
    }
    if (service.encryption != 0) {
        // The record always gets cause 4. The gateway is sent 4 for an individual service and 8
        // when an individual record meets a group service.
        EndCall(r, c, 4, freeChannel, tellGateway ? (service.communicationType == 0 ? 4 : 8) : -1);
        return false;
    }
    // Only the out parameter changes: individual becomes group under a group service, and group
    // becomes individual simplex under an individual service. ProgressCallType writes the result
    // back.
    if (IsIndividualType(type) && service.communicationType != 0)
        type = CallType::Group;
    else if (IsGroupType(type) && service.communicationType == 0)
        type = CallType::IndividualSimplex;
    return true;
}

void AdjustDuplex(CallType& type, std::uint32_t duplexField)
{
    // A nonzero duplex field makes the call duplex, and a zero field turns duplex into simplex.
    // Marked simplex, group and broadcast stay as they are under a zero field.
    if (duplexField != 0)
        type = CallType::IndividualDuplex;
    else if (type == CallType::IndividualDuplex)
        type = CallType::IndividualSimplex;
}

// The common start of the set-up progress messages (their row has stopped
// the set-up timer): the basic service check and the duplex adjustment give
// the call type. False when the check ended the call.
bool ProgressCallType(
    CCallRecord& r, CCallEventContext& c, const BasicService& service, std::uint32_t duplexField, bool freeChannel)
{
    // Example: an IndividualSimplex record with communicationType 1 and duplex 0 becomes Group,
    // AdjustDuplex leaves it Group, and SetCallType(Group) follows. The record is written only on
    // a change.
    CallType type = r.Type();
    if (!CheckBasicService(r, c, service, type, freeChannel))
        return false;
    AdjustDuplex(type, duplexField);
    if (type != r.Type())
        r.SetCallType(type);
    return true;
}

// Chooses who becomes the talking party when HandleGrant sees grant 3.
enum class TalkerSource { CalledParty, OtherParty, CallingParty };

// Grant handling of a simplex or group call (connect and transmission state).
void HandleGrant(CCallRecord& r, CCallEventContext& c, std::uint32_t grant, TalkerSource talker, bool markedType)
{
    // Grant 0 takes the transmission only if PTT was requested; otherwise a cease is queued and
    // PTT goes idle. Grant 1 holds back a pending request. Grant 3 names the talker. Any other
    // grant only drops the transmission.
    switch (grant) {
    case 0:
        if (r.Ptt() == PttState::Requested) {
            r.SetTransmission(true);
            r.SetPtt(PttState::Transmitting);
        } else {
            r.SetTransmission(false);
            c.Queue(CeaseMessage(r.CallId()));
            r.SetPtt(PttState::Idle);
        }
        break;
    case 1:
        r.SetTransmission(false);
        r.SetPtt(r.Ptt() == PttState::Requested ? PttState::HeldBack : PttState::Idle);
        break;
    case 3:
        r.SetTransmission(false);
        if (talker == TalkerSource::CalledParty)
            r.SetTalkingParty(r.CalledParty());
        else if (talker == TalkerSource::CallingParty)
            r.SetTalkingParty(r.CallingParty());
        else
            r.SetOtherTalking();
        // A marked call holds back a pending request. An unmarked one with a request pending
        // queues a new demand at the record's priority and leaves PTT requested.
        if (markedType)
            r.SetPtt(r.Ptt() == PttState::Requested ? PttState::HeldBack : PttState::Idle);
        else if (r.Ptt() == PttState::Requested)
            c.Queue(DemandMessage(r.CallId(), r.Priority()));
        else
            r.SetPtt(PttState::Idle);
        break;
    default:
        r.SetTransmission(false);
        break;
    }
}

void HandleDuplexGrant(CCallRecord& r, std::uint32_t grant)
{
    // In a duplex call, grants 0 and 3 both mean transmitting and every other grant means not
    // transmitting.
    r.SetTransmission(grant == 0 || grant == 3);
}

// False when a call status of 4 (hang time expired) ended the call.
bool ApplyCallStatus(CCallRecord& r, CCallEventContext& c, bool present, std::uint32_t status, bool freeChannel)
{
    // Status 1 marks the call queued and 0, 2 or 3 clear the mark. Status 4 ends the call with
    // cause 13, and any other value leaves the queued mark unchanged.
    if (!present)
        return true;
    if (status == 1)
        r.SetQueued(true);
    else if (status == 0 || status == 2 || status == 3)
        r.SetQueued(false);
    else if (status == 4) {
        // Only individual calls send the gateway a disconnect for this ending.
        EndCall(r, c, 13, freeChannel, IsIndividualType(r.Type()) ? 13 : -1);
        return false;
    }
    return true;
}

// An outgoing set-up without an id takes the id its first message names.
template <typename Msg> void TakeSetupId(CCallRecord& r, const Msg& m)
{
    // A record that already has an id keeps it, so a later message with another id does not
    // renumber it.
    if (r.CallId() == 0)
        r.SetCallId(m.callId);
}

// ---- Message actions --------------------------------------------------------

CallResult OnProceeding(CCallRecord& r, CCallEventContext& c)
{
    const OutgoingCallProgress& m = c.Message<OutgoingCallProgress>();
    TakeSetupId(r, m);
    // Freeing the channel is off here: an ending during proceeding queues no channel release.
    if (!ProgressCallType(r, c, ServiceOf(m), m.duplex, false))
        return CallResult::Done;
    if (r.HookOption() != 0)
        r.SetHookOption(0);
    // The row stopped the set-up timer before this action, so this request restarts it with the
    // message's timeout. Dispatch starts it only after the frames are sent and only if the call is
    // still live.
    c.StartTimer(CallTimer::Setup, SetupTimeoutSeconds(m.setupTimeout));
    return CallResult::Done;
}

CallResult OnAlerting(CCallRecord& r, CCallEventContext& c)
{
    const OutgoingCallAlert& m = c.Message<OutgoingCallAlert>();
    TakeSetupId(r, m);
    if (!ProgressCallType(r, c, ServiceOf(m), m.duplex, false))
        return CallResult::Done;
    if (!ApplyCallStatus(r, c, m.callStatusPresent != 0, m.callStatus, false))
        return CallResult::Done;
    // Hook option 0 means hook signalling, as OnAccept reads it, so a hook method of 0 gives
    // option 1 and any other value gives 0.
    r.SetHookOption(m.hookMethod == 0 ? 1 : 0);
    c.StartTimer(CallTimer::Setup, SetupTimeoutSeconds(m.setupTimeout));
    return CallResult::Done;
}

// A set-up the application deleted: once its id comes it is ended at the
// gateway, and the record keeps the id until the call's release (or its
// set-up timer), so that no later message of it goes to another set-up.
// Those later set-up messages are dropped.
std::uint16_t IdOfSetupMessage(const CCallEventContext& c)
{
    // The input holds a pointer to one of several message types. Only the three set-up message
    // types yield an id, and any other gives 0.
    const auto& m = c.Input().message;
    if (const auto* progress = std::get_if<const OutgoingCallProgress*>(&m))
        return (*progress)->callId;
    if (const auto* alert = std::get_if<const OutgoingCallAlert*>(&m))
        return (*alert)->callId;
    if (const auto* connect = std::get_if<const CallConnected*>(&m))
        return (*connect)->callId;
    return 0;
}

CallResult OnDeletedSetupMessage(CCallRecord& r, CCallEventContext& c)
{
    // Once the record has an id, later set-up messages of the deleted set-up change nothing.
    if (r.CallId() != 0)
        return CallResult::Done;
    const std::uint16_t id = IdOfSetupMessage(c);
    r.SetCallId(id);
    // An individual set-up is disconnected at the gateway with cause 0. A group set-up only
    // records the id.
    if (IsIndividualType(r.Type()))
        c.Queue(DisconnectMessage(id, 0));
    return CallResult::Done;
}

CallResult OnConnect(CCallRecord& r, CCallEventContext& c)
{
    const CallConnected& m = c.Message<CallConnected>();
    // Only an outgoing set-up takes its id from the connect. Announced, incoming and connected
    // records already carry theirs.
    if (r.State() == CallState::OutgoingSetup)
        TakeSetupId(r, m);
    // Unlike the earlier progress messages, an ending here also frees the call's audio channel.
    if (!ProgressCallType(r, c, ServiceOf(m), m.duplex, true))
        return CallResult::Done;
    const CallType type = r.Type();
    if (m.priorityPresent != 0)
        r.SetPriority(m.priority);
    if (type == CallType::IndividualDuplex) {
        HandleDuplexGrant(r, m.grant);
    } else if (IsIndividualType(type)) {
        HandleGrant(r, c, m.grant, TalkerSource::CalledParty, type == CallType::IndividualSimplexMarked);
    } else {
        // For a group or broadcast connect, a temporary address replaces the called party with an
        // SSI in the own network. MarkReported is set only on this branch.
        if (m.temporaryAddressPresent != 0)
            r.SetCalledParty(OwnNetworkSsi(r, m.temporarySsi));
        HandleGrant(r, c, m.grant, TalkerSource::OtherParty, false);
        r.MarkReported();
    }
    r.SetHookOption(m.hookMethod == 0 ? 1 : 0);
    r.SetVoiceReference(m.voiceReference);
    r.SetCallTimeout(CallTimeoutSeconds(m.callTimeout));
    // Dispatch starts the transmission timer with r.CallTimeout(), which is the value set on the
    // line above.
    c.StartTransmissionTimer();
    r.SetQueued(false);
    return CallResult::Done;
}

CallResult OnTransmissionState(CCallRecord& r, CCallEventContext& c)
{
    const CallTransmissionState& m = c.Message<CallTransmissionState>();
    // A simplex or group grant names the calling party on grant 3. A duplex call only sets its
    // transmission flag.
    if (IsSimplexOrGroup(r))
        HandleGrant(r, c, m.grant, TalkerSource::CallingParty, false);
    else
        HandleDuplexGrant(r, m.grant);
    r.SetCallTimeout(CallTimeoutSeconds(m.callTimeout));
    c.StartTransmissionTimer();
    r.SetQueued(false);
    return CallResult::Done;
}

TetraAddress CallingPartyOf(const CCallRecord& r, const IncomingCallSetup& m)
{
    // Without a calling party in the message, the party is the own network with SSI 0.
    return m.callingPresent != 0 ? PartyFromParts(m.callingTsi, m.callingDigits) : OwnNetworkSsi(r, 0);
}

CallType IndividualTypeOf(const IncomingCallSetup& m)
{
    return m.duplex != 0 ? CallType::IndividualDuplex : CallType::IndividualSimplex;
}

// A set-up of a call the gateway announced with message 91.
CallResult OnSecondTableSetup(CCallRecord& r, CCallEventContext& c)
{
    const IncomingCallSetup& m = c.Message<IncomingCallSetup>();
    const std::uint16_t id = m.callId;
    // The second table takes only individual calls. A group or broadcast set-up is refused there
    // and the record released with cause 8.
    if (m.communicationType != 0) {
        c.Queue(SecondTableRefusalMessage(id));
        r.ReleaseWithCause(8);
        return CallResult::Done;
    }
    if (m.circuitMode != 0 || m.slots != 0 || m.encryption != 0) {
        // Circuit mode or slots give cause 8 and encryption alone gives 4. The cause goes both to
        // the gateway, in an extended disconnect, and to the record.
        const std::uint8_t cause = (m.circuitMode != 0 || m.slots != 0) ? 8 : 4;
        c.Queue(ExtendedDisconnectMessage(id, cause));
        r.ReleaseWithCause(cause);
        return CallResult::Done;
    }
    if (!r.Begin(CallingPartyOf(r, m), IndividualTypeOf(m), m.priority, 0, id))
        return CallResult::Done;
    r.SetVoiceReference(m.voiceReference);
    // Hook method 1 gives option 0 (hook signalling) and 0 gives option 1. Only the lowest bit is
    // read.
    r.SetHookOption(static_cast<std::uint8_t>(1 - (m.hookMethod & 1)));
    // Answered at once; what follows the answer needs it sent.
    r.SetCallTimeout(CallTimeoutSeconds(m.callTimeout));
    // If the connect cannot be sent the call ends. A simplex connect sets PTT to requested only
    // once it has actually gone, by SendQueued.
    FrameRule rule { FrameFailure::EndsCall };
    if (m.duplex == 0) {
        rule.setsPtt = true;
        rule.pttWhenSent = PttState::Requested;
    }
    c.Queue(IncomingConnectMessage(id, m.hookMethod != 0, m.duplex != 0), rule);
    // The 30 s connect timer is allowed by this row's kConnect. Dispatch skips it if the frame
    // failed.
    c.StartTimer(CallTimer::Connect, 30);
    return CallResult::Done;
}

// A new incoming call on a free record of the API table; the refusals that
// need no record were made before it was taken.
CallResult OnNewIncomingCall(CCallRecord& r, CCallEventContext& c)
{
    const IncomingCallSetup& m = c.Message<IncomingCallSetup>();
    const std::uint16_t id = m.callId;
    const TetraAddress calling = CallingPartyOf(r, m);
    const std::uint32_t callTimeout = CallTimeoutSeconds(m.callTimeout);
    if (m.communicationType != 0) {
        // Communication type 3 is taken as broadcast and any other nonzero type as group. The
        // encryption flag goes to Begin as 1 or 0.
        const CallType type = m.communicationType == 3 ? CallType::Broadcast : CallType::Group;
        if (!r.Begin(calling, type, m.priority, m.encryption != 0 ? 1 : 0, id))
            return CallResult::Done;
        r.SetVoiceReference(m.voiceReference);
        const TetraAddress group
            = m.groupIsSsi != 0 ? OwnNetworkSsi(r, m.groupSsi) : PartyFromParts(m.groupTsi, m.groupDigits);
        r.SetCalledParty(group);
        r.SetCallTimeout(callTimeout);
        c.StartTransmissionTimer();
        r.SetTransmission(false);
        r.SetQueued(false);
        r.SetPtt(PttState::Idle);
        // Grant 3 on a group set-up means the caller already talks. Other grants leave no talking
        // party.
        if (m.grant == 3)
            r.SetTalkingParty(calling);
        return CallResult::Done;
    }
    const bool duplex = m.duplex != 0;
    if (!r.Begin(calling, IndividualTypeOf(m), m.priority, 0, id))
        return CallResult::Done;
    r.SetVoiceReference(m.voiceReference);
    r.SetHookOption(static_cast<std::uint8_t>(1 - (m.hookMethod & 1)));
    if (!duplex)
        r.SetPtt(r.HookOption() != 0 ? PttState::Idle : PttState::Requested);
    r.SetCallTimeout(callTimeout);
    // A call with hook signalling is acknowledged at once; a direct one is
    // connected by the gateway.
    if (r.HookOption() == 0)
        c.Queue(AcknowledgeMessage(id, duplex), FrameRule { FrameFailure::EndsCall });
    return CallResult::Done;
}

CallResult OnReleased(CCallRecord& r, CCallEventContext& c)
{
    // The gateway released the call itself, so only the channel is freed and no disconnect is sent
    // back. The cause comes from the message.
    EndCall(r, c, c.Message<CallReleased>().cause, true, -1);
    return CallResult::Done;
}

// Simplex types need an individual, non-duplex service, and group types a group, non-duplex one.
// What remains, individual duplex, needs an individual duplex service. Example: IndividualDuplex
// with duplex 0 gives false.
bool TypeFitsService(CallType type, std::uint32_t commType, bool duplex)
{
    if (type == CallType::IndividualSimplex || type == CallType::IndividualSimplexMarked)
        return commType == 0 && !duplex;
    if (IsGroupType(type))
        return commType != 0 && !duplex;
    return commType == 0 && duplex;
}

// Example: Group with commType 0 and duplex 1 gives IndividualDuplex. IndividualSimplex with
// duplex 1 gives IndividualDuplex. Group with commType 1 stays Group.
CallType InformationTypeRule(CallType type, std::uint32_t commType, bool duplex)
{
    if (commType != 0)
        return IsIndividualType(type) ? CallType::Group : type;
    if (IsGroupType(type))
        return duplex ? CallType::IndividualDuplex : CallType::IndividualSimplex;
    if (type == CallType::IndividualDuplex && !duplex)
        return CallType::IndividualSimplex;
    if ((type == CallType::IndividualSimplex || type == CallType::IndividualSimplexMarked) && duplex)
        return CallType::IndividualDuplex;
    return type;
}

// The basic service check of the information message, with its own type rule.
// A connected call (states 3, 5 and 6) must fit the service as it is; any
// other call takes the call type the service gives.
bool CheckInformationService(CCallRecord& r, CCallEventContext& c, const CallStateInformation& m, bool connectedCall)
{
    if (m.basicServicePresent == 0)
        return true;
    // Same gateway rule as CheckBasicService, except that encryption always sends 4 and the
    // channel is always freed.
    const bool tellGateway = m.communicationType == 0 || IsIndividualType(r.Type());
    if (m.circuitMode != 0 || m.slots != 0) {
        EndCall(r, c, 8, true, tellGateway ? 8 : -1);
        return false;
    }
    if (m.encryption != 0) {
        EndCall(r, c, 4, true, tellGateway ? 4 : -1);
        return false;
    }
    if (connectedCall) {
        if (TypeFitsService(r.Type(), m.communicationType, m.duplex != 0))
            return true;
        // A connected call whose service no longer fits ends with cause 7, and the gateway is told
        // whatever the service type.
        EndCall(r, c, 7, true, 7);
        return false;
    }
    const CallType type = InformationTypeRule(r.Type(), m.communicationType, m.duplex != 0);
    if (type != r.Type())
        r.SetCallType(type);
    return true;
}

CallResult OnInformation(CCallRecord& r, CCallEventContext& c)
{
    const CallStateInformation& m = c.Message<CallStateInformation>();
    // A new id that is not live makes the whole message be ignored, before any other field is
    // read.
    if (m.newCallIdPresent != 0) {
        if (!IsLiveCallId(m.newCallId))
            return CallResult::Done;
        r.SetCallId(m.newCallId);
    }
    if (!ApplyCallStatus(r, c, m.callStatusPresent != 0, m.callStatus, true))
        return CallResult::Done;
    const bool temporaryAddress = m.temporaryAddressPresent != 0;
    const CallState state = r.State();
    if (state == CallState::OutgoingSetup || state == CallState::IncomingSetup) {
        if (m.callTimeoutPresent != 0)
            r.SetCallTimeout(CallTimeoutSeconds(m.callTimeout));
        // In set-up the timeout restarts the set-up timer for outgoing calls and the connect timer
        // for incoming ones. If the check below ends the call, Dispatch skips the start because
        // the call is no longer live.
        if (m.setupTimeoutPresent != 0) {
            const std::uint32_t seconds = SetupTimeoutSeconds(m.setupTimeout);
            c.StartTimer(state == CallState::OutgoingSetup ? CallTimer::Setup : CallTimer::Connect, seconds);
        }
        if (!CheckInformationService(r, c, m, false))
            return CallResult::Done;
        if (IsGroupType(r.Type()) && temporaryAddress)
            r.SetCalledParty(OwnNetworkSsi(r, m.temporarySsi));
        return CallResult::Done;
    }
    // Only these three states must fit the service as it is. Any other connected state adopts the
    // type the service gives.
    const bool connectedCall
        = state == CallState::DuplexGranted || state == CallState::OtherTalking || state == CallState::OwnTransmission;
    if (!CheckInformationService(r, c, m, connectedCall))
        return CallResult::Done;
    // Only the value 1 restarts the transmission timer, which Dispatch runs with the record's
    // current call timeout.
    if (m.resetCallTimeout == 1)
        c.StartTransmissionTimer();
    if (IsGroupType(r.Type()) && temporaryAddress)
        r.SetCalledParty(OwnNetworkSsi(r, m.temporarySsi));
    return CallResult::Done;
}

// The own transmission ended without the application's release (ceased,
// or given to another party): a PTT state left at transmitting would make
// the next CallActivatePtt a no-op, so it asks again from idle.
void ForgetEndedTransmission(CCallRecord& r)
{
    // PTT is cleared only when the record has left own transmission. A record still transmitting
    // keeps its state.
    if (r.State() != CallState::OwnTransmission && r.Ptt() == PttState::Transmitting)
        r.SetPtt(PttState::Idle);
}

CallResult OnTransmissionCeased(CCallRecord& r, CCallEventContext&)
{
    // A cease means nothing to a duplex call, which is left unchanged.
    if (IsSimplexOrGroup(r)) {
        r.SetNobodyTalking();
        ForgetEndedTransmission(r);
    }
    return CallResult::Done;
}

template <typename Msg> void ApplyGrant(CCallRecord& r, CCallEventContext& c, const Msg& m, bool toAnother)
{
    // Only the value 1 mutes reception, and any other value clears it.
    r.SetReceiveMuted(m.receiveMuted == 1 ? 1 : 0);
    const std::uint32_t grant = m.grant;
    const bool transmitterPresent = m.transmitterPresent != 0;
    const TetraAddress transmitter = PartyFromParts(m.transmitterTsi, m.transmitterDigits);
    const TetraAddress requester = MakeTsiAddress(m.requesterSsi, m.requesterMnc, m.requesterMcc);
    const TetraAddress own = r.OwnTsi();
    // Whether the grant answers our own request is decided by comparing the requester TSI with the
    // record's own TSI.
    const bool ownRequest = CompareTetraAddress(&requester, &own);
    const bool simplex = IsSimplexOrGroup(r);

    // A grant to another party: grant 0 sets transmission, and grant 3 names the talker in simplex
    // but keeps transmission on in duplex. Any other grant drops the transmission. A simplex
    // request of our own is then held back.
    if (toAnother) {
        if (grant == 0) {
            r.SetTransmission(true);
        } else if (grant == 3) {
            if (simplex) {
                r.SetTransmission(false);
                if (transmitterPresent)
                    r.SetTalkingParty(transmitter);
                else
                    r.SetOtherTalking();
            } else {
                r.SetTransmission(true);
            }
        } else {
            r.SetTransmission(false);
        }
        if (simplex && ownRequest)
            r.SetPtt(PttState::HeldBack);
        return;
    }

    // For our own request: grant 0 becomes transmitting only if PTT was requested or transmitting,
    // otherwise a cease is queued. Grant 1 holds back a pending request. Any grant other than 0, 1
    // or 3 changes nothing.
    if (ownRequest) {
        if (grant == 0) {
            r.SetTransmission(true);
            if (r.Ptt() == PttState::Requested || r.Ptt() == PttState::Transmitting) {
                r.SetPtt(PttState::Transmitting);
            } else {
                c.Queue(CeaseMessage(r.CallId()));
                r.SetPtt(PttState::Idle);
            }
        } else if (grant == 1) {
            r.SetPtt(r.Ptt() == PttState::Requested ? PttState::HeldBack : PttState::Idle);
        } else if (grant == 3) {
            if (simplex) {
                r.SetTransmission(false);
                if (transmitterPresent)
                    r.SetTalkingParty(transmitter);
                else
                    r.SetTalkingParty(r.IsOwnCall() ? r.CalledParty() : r.CallingParty());
            } else {
                r.SetTransmission(true);
            }
        }
        return;
    }
    // A grant that answers someone else's request either names the talker (grant 3) or drops our
    // transmission.
    if (grant == 3) {
        if (transmitterPresent)
            r.SetTalkingParty(transmitter);
        else
            r.SetOtherTalking();
    } else {
        r.SetTransmission(false);
    }
}

template <typename Msg> CallResult OnGranted(CCallRecord& r, CCallEventContext& c, const Msg& m, bool toAnother)
{
    ApplyGrant(r, c, m, toAnother);
    // After the grant, a simplex or group record that lost its own transmission returns PTT to
    // idle, so a later ActivatePtt asks again.
    if (IsSimplexOrGroup(r))
        ForgetEndedTransmission(r);
    return CallResult::Done;
}

CallResult OnTransmissionGranted(CCallRecord& r, CCallEventContext& c)
{
    return OnGranted(r, c, c.Message<TransmissionGranted>(), false);
}

CallResult OnTransmissionGrantedOther(CCallRecord& r, CCallEventContext& c)
{
    return OnGranted(r, c, c.Message<TransmissionGrantedOther>(), true);
}

CallResult OnOtherCall(CCallRecord& r, CCallEventContext& c)
{
    // The row moves a free or announced record to Announced, holding the other call's id.
    r.BeginSecondary(c.Message<OtherCallInformation>().callId);
    return CallResult::Done;
}

CallResult OnOtherCallReleased(CCallRecord& r, CCallEventContext& c)
{
    const std::uint16_t id = r.CallId();
    // The numeric state is read before the release. The channel is released only for states 3 to
    // 7, and the gateway gets no disconnect.
    const auto state = static_cast<std::uint32_t>(r.State());
    const std::uint16_t channel = r.AudioChannel();
    r.ReleaseWithCause(0);
    if (state >= 3 && state <= 7)
        QueueChannelRelease(r, c, id, channel);
    return CallResult::Done;
}

// ---- Timer actions ------------------------------------------------------------

// The set-up and connect timers end a call that got no answer, and tell the
// gateway when the call has an id.
CallResult OnSetupTimerExpired(CCallRecord& r, CCallEventContext& c)
{
    const std::uint16_t id = r.CallId();
    // Shared by the set-up and connect timers. The cause is always 8, and the disconnect is sent
    // only for a live id.
    r.ReleaseWithCause(8);
    if (IsLiveCallId(id))
        c.Queue(DisconnectMessage(id, 8));
    return CallResult::Done;
}

CallResult OnTransmissionTimerExpired(CCallRecord& r, CCallEventContext& c)
{
    // The fired timer is forgotten first, so the record no longer counts it as running.
    r.ForgetFiredTimer(CallTimer::Transmission);
    r.SetTransmission(false);
    // A duplex call only loses its transmission flag. A simplex or group call with a live id also
    // queues a cease.
    if (r.Type() != CallType::IndividualDuplex && IsLiveCallId(r.CallId())) {
        c.Queue(CeaseMessage(r.CallId()));
        // The cease withdraws a request as well as a transmission.
        if (r.Ptt() == PttState::Requested || r.Ptt() == PttState::Transmitting)
            r.SetPtt(PttState::Idle);
    }
    return CallResult::Done;
}

// ---- Export actions -------------------------------------------------------------

// The set-up of CallSetup2 on a free record: NoFreeRecord when it cannot
// begin, NotSent when the set-up message could not be sent (the record is
// freed again).
CallResult OnSetup(CCallRecord& r, CCallEventContext& c)
{
    const CallEventInput& in = c.Input();
    const auto type = static_cast<CallType>(in.callType);
    // The record begins with id 0. TakeSetupId later sets it from the first set-up message that
    // arrives.
    if (!r.Begin(*in.party, type, in.priority, 0, 0))
        return CallResult::NoFreeRecord;
    std::uint32_t hookMethod = 0;
    // Only individual duplex and simplex pass the caller's hook method to the gateway, and the
    // other types send 0. A direct simplex call (hook 0) starts with PTT requested.
    switch (type) {
    case CallType::IndividualDuplex:
        hookMethod = in.hook;
        break;
    case CallType::IndividualSimplex:
        hookMethod = in.hook;
        r.SetPtt(in.hook == 0 ? PttState::Requested : PttState::Idle);
        break;
    case CallType::IndividualSimplexMarked:
        r.SetPtt(PttState::Idle);
        break;
    case CallType::Group:
    case CallType::Broadcast:
        r.SetPtt(PttState::Requested);
        break;
    }
    // If the set-up cannot be sent, SendQueued releases the record and returns NotSent. The row
    // allows Free as the next phase for this.
    c.Queue(OutgoingSetupMessage(*in.party, GetOwnNetwork(r.OwnTsi()), in.callType, hookMethod, in.priority),
        FrameRule { FrameFailure::FreesRecord, CallResult::NotSent });
    // An in.hook of 1 gives option 0 (hook signalling) and 0 gives 1. Option and timer are set
    // before any frame is sent, but the timer start is skipped if the send fails.
    r.SetHookOption(static_cast<std::uint8_t>(1 - in.hook));
    c.StartTimer(CallTimer::Setup, 60);
    return CallResult::Done;
}

// CallIncomingCallConnect on an incoming set-up.
CallResult OnAccept(CCallRecord& r, CCallEventContext& c)
{
    // Only individual duplex and simplex calls send a connect and start the 30 s connect timer.
    // Marked simplex, group and broadcast only reset transmission and PTT.
    const bool hookSignalling = r.HookOption() == 0;
    switch (r.Type()) {
    case CallType::IndividualDuplex:
        c.Queue(IncomingConnectMessage(r.CallId(), hookSignalling, true));
        c.StartTimer(CallTimer::Connect, 30);
        break;
    case CallType::IndividualSimplex:
        r.SetPtt(hookSignalling ? PttState::Requested : PttState::Idle);
        c.Queue(IncomingConnectMessage(r.CallId(), hookSignalling, false));
        c.StartTimer(CallTimer::Connect, 30);
        break;
    default:
        r.SetTransmission(false);
        r.SetPtt(PttState::Idle);
        break;
    }
    return CallResult::Done;
}

// CallIncomingCallConnect on a set-up that ended meanwhile: released.
CallResult OnAcceptEnded(CCallRecord& r, CCallEventContext&)
{
    // The record is freed and the caller is told the set-up had already ended.
    r.Release();
    return CallResult::SetupEnded;
}

CallResult OnDisconnect(CCallRecord& r, CCallEventContext& c)
{
    // An outgoing set-up without an id yet (0) is not ended: nothing to send.
    if (IsLiveCallId(r.CallId()))
        c.Queue(DisconnectMessage(r.CallId(), c.Input().cause));
    // The phase is unchanged: the record waits for the gateway's Released to end the call.
    return CallResult::Done;
}

CallResult OnDelete(CCallRecord& r, CCallEventContext&)
{
    // The row lets an outgoing set-up stay as DeletedSetup, where later set-up messages are
    // absorbed, or go to Free. Every other phase goes to Free.
    r.Delete();
    return CallResult::Done;
}

// The PTT actions on a connected simplex or group call; a frame that cannot
// be sent ends every live call (NotSent).
constexpr FrameRule PttFrame(PttState sent)
{
    // The fields are, in order: failure rule, failed result, set PTT, and the PTT state set once
    // the frame has gone.
    return { FrameFailure::EndsAllCalls, CallResult::NotSent, true, sent };
}

CallResult OnActivatePtt(CCallRecord& r, CCallEventContext& c)
{
    // A pending or granted request makes a second activation a no-op.
    if (r.Ptt() == PttState::Requested || r.Ptt() == PttState::Transmitting)
        return CallResult::Done;
    // A queued call holds the request back without sending a demand.
    if (r.Queued()) {
        r.SetPtt(PttState::HeldBack);
        return CallResult::Done;
    }
    // The demand uses the priority from the input, not the record's. PTT becomes requested only
    // once the demand is sent.
    c.Queue(DemandMessage(r.CallId(), c.Input().priority), PttFrame(PttState::Requested));
    return CallResult::Done;
}

CallResult OnReleasePtt(CCallRecord& r, CCallEventContext& c)
{
    // A cease is sent only when there is something to withdraw. A held-back or idle request just
    // becomes idle, with nothing sent.
    if (r.Ptt() == PttState::Requested || r.Ptt() == PttState::Transmitting)
        c.Queue(CeaseMessage(r.CallId()), PttFrame(PttState::Idle));
    else
        r.SetPtt(PttState::Idle);
    return CallResult::Done;
}

CallResult OnLinkLost(CCallRecord& r, CCallEventContext&)
{
    // Cause 15, and nothing is sent since the link is gone.
    r.ReleaseWithCause(15);
    return CallResult::Done;
}

CallResult OnSendFailed(CCallRecord& r, CCallEventContext&)
{
    // A failed send ends the call with cause 0 and queues nothing.
    r.ReleaseWithCause(0);
    return CallResult::Done;
}

// ---- The table ----------------------------------------------------------------

using P = CallPhase;
using E = CallEvent;

constexpr CallPhaseSet Phases(std::initializer_list<CallPhase> phases)
{
    // ORs each phase's bit into a set, so a repeated phase adds nothing.
    CallPhaseSet set = 0;
    for (CallPhase p : phases)
        set = static_cast<CallPhaseSet>(set | PhaseBit(p));
    return set;
}

constexpr CallTimerSet kNoTimers = 0;
constexpr CallTimerSet kSetup = TimerBit(CallTimer::Setup);
constexpr CallTimerSet kConnect = TimerBit(CallTimer::Connect);
constexpr CallTimerSet kTransmission = TimerBit(CallTimer::Transmission);
// The starts mask of a row that lets its action start any timer, used by Information.
constexpr CallTimerSet kAllTimers = kSetup | kConnect | kTransmission;

// Phases an ending leads to: ended, or free for a deleted set-up.
constexpr CallPhaseSet kEnding = Phases({ P::Ended, P::Free });
// Announced counts as live in IsLive but not in kLive, so it is never a next phase of the setup
// rows that use kLive.
constexpr CallPhaseSet kToConnected = PhaseBit(P::Connected);
constexpr CallPhaseSet kSetups = Phases({ P::OutgoingSetup, P::DeletedSetup, P::IncomingSetup });
constexpr CallPhaseSet kLive = kSetups | kToConnected;

// Rows of the events that reach a record through the second table and the
// API table by id, in every phase such a record can be in.
// clang-format off
#define KORVALDEN_BY_ID(event, action, stays, stops, starts) \
    { P::Announced, event, action, Phases({ P::Announced }) | kEnding, stops, starts }, \
    { P::OutgoingSetup, event, action, (stays) | kEnding, stops, starts }, \
    { P::DeletedSetup, event, action, (stays) | kEnding, stops, starts }, \
    { P::IncomingSetup, event, action, (stays) | kEnding, stops, starts }, \
    { P::Connected, event, action, Phases({ P::Connected }) | kEnding, stops, starts }
// clang-format on

constexpr CallTransition kTransitions[] = {
    // Set-up progress of an outgoing call; a deleted set-up only takes its id.
    { P::OutgoingSetup, E::Proceeding, OnProceeding, Phases({ P::OutgoingSetup, P::Ended }), kSetup, kSetup },
    { P::DeletedSetup, E::Proceeding, OnDeletedSetupMessage, Phases({ P::DeletedSetup }), kNoTimers, kNoTimers },
    { P::OutgoingSetup, E::Alerting, OnAlerting, Phases({ P::OutgoingSetup, P::Ended }), kSetup, kSetup },
    { P::DeletedSetup, E::Alerting, OnDeletedSetupMessage, Phases({ P::DeletedSetup }), kNoTimers, kNoTimers },
    // The connect: the outgoing call, or a call of the second table.
    { P::OutgoingSetup, E::Connect, OnConnect, Phases({ P::Connected, P::Ended }), kSetup, kTransmission },
    { P::DeletedSetup, E::Connect, OnDeletedSetupMessage, Phases({ P::DeletedSetup }), kNoTimers, kNoTimers },
    { P::Announced, E::Connect, OnConnect, Phases({ P::Announced, P::Ended }), kSetup, kTransmission },
    { P::IncomingSetup, E::Connect, OnConnect, Phases({ P::Connected, P::Ended }), kSetup, kTransmission },
    { P::Connected, E::Connect, OnConnect, Phases({ P::Connected, P::Ended }), kSetup, kTransmission },
    // The answers to the connect and the transmission messages.
    KORVALDEN_BY_ID(E::TransmissionState, OnTransmissionState, kToConnected, kConnect, kTransmission),
    KORVALDEN_BY_ID(E::Information, OnInformation, kLive, kNoTimers, kAllTimers),
    KORVALDEN_BY_ID(E::TransmissionCeased, OnTransmissionCeased, kSetups, kNoTimers, kNoTimers),
    KORVALDEN_BY_ID(E::TransmissionGranted, OnTransmissionGranted, kLive, kNoTimers, kNoTimers),
    KORVALDEN_BY_ID(E::TransmissionGrantedOther, OnTransmissionGrantedOther, kLive, kNoTimers, kNoTimers),
    KORVALDEN_BY_ID(E::Released, OnReleased, 0, kNoTimers, kNoTimers),
    // Incoming set-ups: a new call on a free record, or a call of the
    // second table.
    { P::Free, E::IncomingSetup, OnNewIncomingCall, Phases({ P::IncomingSetup, P::Connected, P::Ended }), kNoTimers,
        kTransmission },
    { P::Announced, E::IncomingSetup, OnSecondTableSetup, Phases({ P::IncomingSetup, P::Ended }), kNoTimers, kConnect },
    { P::IncomingSetup, E::IncomingSetup, OnSecondTableSetup, Phases({ P::IncomingSetup, P::Ended }), kNoTimers,
        kConnect },
    { P::Connected, E::IncomingSetup, OnSecondTableSetup, Phases({ P::Connected, P::Ended }), kNoTimers, kConnect },
    // The second table's own messages.
    { P::Free, E::OtherCall, OnOtherCall, Phases({ P::Announced }), kNoTimers, kNoTimers },
    { P::Announced, E::OtherCall, OnOtherCall, Phases({ P::Announced }), kNoTimers, kNoTimers },
    { P::Announced, E::OtherCallReleased, OnOtherCallReleased, Phases({ P::Ended }), kNoTimers, kNoTimers },
    { P::IncomingSetup, E::OtherCallReleased, OnOtherCallReleased, Phases({ P::Ended }), kNoTimers, kNoTimers },
    { P::Connected, E::OtherCallReleased, OnOtherCallReleased, Phases({ P::Ended }), kNoTimers, kNoTimers },
    // Timers.
    { P::OutgoingSetup, E::SetupTimerExpired, OnSetupTimerExpired, kEnding, kNoTimers, kNoTimers },
    { P::DeletedSetup, E::SetupTimerExpired, OnSetupTimerExpired, kEnding, kNoTimers, kNoTimers },
    { P::IncomingSetup, E::SetupTimerExpired, OnSetupTimerExpired, kEnding, kNoTimers, kNoTimers },
    { P::Connected, E::SetupTimerExpired, OnSetupTimerExpired, kEnding, kNoTimers, kNoTimers },
    { P::OutgoingSetup, E::ConnectTimerExpired, OnSetupTimerExpired, kEnding, kNoTimers, kNoTimers },
    { P::DeletedSetup, E::ConnectTimerExpired, OnSetupTimerExpired, kEnding, kNoTimers, kNoTimers },
    { P::IncomingSetup, E::ConnectTimerExpired, OnSetupTimerExpired, kEnding, kNoTimers, kNoTimers },
    { P::Connected, E::ConnectTimerExpired, OnSetupTimerExpired, kEnding, kNoTimers, kNoTimers },
    { P::OutgoingSetup, E::TransmissionTimerExpired, OnTransmissionTimerExpired, Phases({ P::Connected }), kNoTimers,
        kNoTimers },
    { P::DeletedSetup, E::TransmissionTimerExpired, OnTransmissionTimerExpired, Phases({ P::Connected }), kNoTimers,
        kNoTimers },
    { P::IncomingSetup, E::TransmissionTimerExpired, OnTransmissionTimerExpired, Phases({ P::Connected }), kNoTimers,
        kNoTimers },
    { P::Connected, E::TransmissionTimerExpired, OnTransmissionTimerExpired, Phases({ P::Connected }), kNoTimers,
        kNoTimers },
    // Exports.
    { P::Free, E::Setup, OnSetup, Phases({ P::OutgoingSetup, P::Free }), kNoTimers, kSetup },
    { P::IncomingSetup, E::Accept, OnAccept, Phases({ P::IncomingSetup, P::Connected }), kNoTimers, kConnect },
    { P::Ended, E::Accept, OnAcceptEnded, Phases({ P::Free }), kNoTimers, kNoTimers },
    { P::OutgoingSetup, E::Disconnect, OnDisconnect, Phases({ P::OutgoingSetup }), kNoTimers, kNoTimers },
    { P::DeletedSetup, E::Disconnect, OnDisconnect, Phases({ P::DeletedSetup }), kNoTimers, kNoTimers },
    { P::IncomingSetup, E::Disconnect, OnDisconnect, Phases({ P::IncomingSetup }), kNoTimers, kNoTimers },
    { P::Connected, E::Disconnect, OnDisconnect, Phases({ P::Connected }), kNoTimers, kNoTimers },
    { P::OutgoingSetup, E::Delete, OnDelete, Phases({ P::DeletedSetup, P::Free }), kNoTimers, kNoTimers },
    { P::DeletedSetup, E::Delete, OnDelete, Phases({ P::DeletedSetup, P::Free }), kNoTimers, kNoTimers },
    { P::IncomingSetup, E::Delete, OnDelete, Phases({ P::Free }), kNoTimers, kNoTimers },
    { P::Connected, E::Delete, OnDelete, Phases({ P::Free }), kNoTimers, kNoTimers },
    { P::Ended, E::Delete, OnDelete, Phases({ P::Free }), kNoTimers, kNoTimers },
    { P::Connected, E::ActivatePtt, OnActivatePtt, Phases({ P::Connected, P::Ended }), kNoTimers, kNoTimers },
    { P::Connected, E::ReleasePtt, OnReleasePtt, Phases({ P::Connected, P::Ended }), kNoTimers, kNoTimers },
    // The link.
    { P::Announced, E::LinkLost, OnLinkLost, Phases({ P::Ended }), kNoTimers, kNoTimers },
    { P::OutgoingSetup, E::LinkLost, OnLinkLost, kEnding, kNoTimers, kNoTimers },
    { P::DeletedSetup, E::LinkLost, OnLinkLost, kEnding, kNoTimers, kNoTimers },
    { P::IncomingSetup, E::LinkLost, OnLinkLost, kEnding, kNoTimers, kNoTimers },
    { P::Connected, E::LinkLost, OnLinkLost, kEnding, kNoTimers, kNoTimers },
    { P::OutgoingSetup, E::SendFailed, OnSendFailed, kEnding, kNoTimers, kNoTimers },
    { P::DeletedSetup, E::SendFailed, OnSendFailed, kEnding, kNoTimers, kNoTimers },
    { P::IncomingSetup, E::SendFailed, OnSendFailed, kEnding, kNoTimers, kNoTimers },
    { P::Connected, E::SendFailed, OnSendFailed, kEnding, kNoTimers, kNoTimers },
};

#undef KORVALDEN_BY_ID

// Row-major index: phase times event count plus event.
constexpr std::size_t Index(CallPhase phase, CallEvent event)
{
    return static_cast<std::size_t>(phase) * kCallEventCount + static_cast<std::size_t>(event);
}

constexpr std::array<std::int8_t, kCallPhaseCount * kCallEventCount> BuildIndex()
{
    // Every slot starts at -1, meaning no row. A later row with the same pair would overwrite an
    // earlier one, and OneRowPerPair catches that.
    std::array<std::int8_t, kCallPhaseCount * kCallEventCount> index {};
    for (auto& i : index)
        i = -1;
    for (std::size_t i = 0; i < std::size(kTransitions); ++i)
        index[Index(kTransitions[i].phase, kTransitions[i].event)] = static_cast<std::int8_t>(i);
    return index;
}
constexpr auto kIndex = BuildIndex();
// Row numbers are stored as int8_t, so the table must stay under 128 rows.
static_assert(std::size(kTransitions) < 128);

// The filled slots equal the row count only if no two rows share a (phase, event) pair.
constexpr bool OneRowPerPair()
{
    std::size_t rows = 0;
    for (const std::int8_t i : kIndex)
        rows += i >= 0 ? 1 : 0;
    return rows == std::size(kTransitions);
}
static_assert(OneRowPerPair(), "one row per (phase, event)");

// Both name arrays are indexed by the enum's numeric value, so their order must follow CallPhase
// and CallEvent.
constexpr const char* kPhaseNames[kCallPhaseCount]
    = { "Free", "Announced", "OutgoingSetup", "DeletedSetup", "IncomingSetup", "Connected", "Ended" };
constexpr const char* kEventNames[kCallEventCount] = { "Proceeding", "Alerting", "Connect", "TransmissionState",
    "IncomingSetup", "Released", "Information", "TransmissionCeased", "TransmissionGranted", "TransmissionGrantedOther",
    "OtherCall", "OtherCallReleased", "SetupTimerExpired", "ConnectTimerExpired", "TransmissionTimerExpired", "Setup",
    "Accept", "Disconnect", "Delete", "ActivatePtt", "ReleasePtt", "LinkLost", "SendFailed" };

// Announced counts as live here, so timers may start for it.
bool IsLive(CallPhase phase)
{
    return phase != CallPhase::Free && phase != CallPhase::Ended;
}

} // namespace

// An ended id wins over any state. A free record with an id is announced. Every state beyond
// set-up maps to Connected.
CallPhase PhaseOf(const CCallRecord& r)
{
    if (IsEndedCallId(r.CallId()))
        return CallPhase::Ended;
    switch (r.State()) {
    case CallState::Free:
        return r.CallId() == 0 ? CallPhase::Free : CallPhase::Announced;
    case CallState::OutgoingSetup:
        return r.Deleted() ? CallPhase::DeletedSetup : CallPhase::OutgoingSetup;
    case CallState::IncomingSetup:
        return CallPhase::IncomingSetup;
    default:
        return CallPhase::Connected;
    }
}

std::uint8_t EndCauseOf(const CCallRecord& r)
{
    // The cause is read back as 65535 minus the id: an ended id of 65527 gives 8, and any other id
    // gives 0.
    return IsEndedCallId(r.CallId()) ? static_cast<std::uint8_t>(65535 - r.CallId()) : 0;
}

const char* CallPhaseName(CallPhase phase)
{
    const auto i = static_cast<std::size_t>(phase);
    // An out-of-range value gives "?" rather than reading past the array.
    return i < kCallPhaseCount ? kPhaseNames[i] : "?";
}

const char* CallResultName(CallResult result)
{
    // Indexed by CallResult's numeric value, so the order must follow that enum.
    constexpr const char* kNames[] = { "Done", "BadArgument", "NoPttInCall", "NoCall", "NotSent", "NoFreeRecord",
        "PartyCallingIn", "SetupEnded", "AlreadyEnded", "NoneNew", "Refused" };
    const auto i = static_cast<std::size_t>(result);
    return i < std::size(kNames) ? kNames[i] : "?";
}

const char* CallEventName(CallEvent event)
{
    const auto i = static_cast<std::size_t>(event);
    return i < kCallEventCount ? kEventNames[i] : "?";
}

std::span<const CallTransition> CallTransitions()
{
    return kTransitions;
}

const CallTransition* FindCallTransition(CallPhase phase, CallEvent event)
{
    // An out-of-range phase or event finds no row instead of indexing outside kIndex.
    if (static_cast<std::size_t>(phase) >= kCallPhaseCount || static_cast<std::size_t>(event) >= kCallEventCount)
        return nullptr;
    const std::int8_t i = kIndex[Index(phase, event)];
    return i < 0 ? nullptr : &kTransitions[static_cast<std::size_t>(i)];
}

// The frames of an event, by the lock rule of CallTables.h: in the order
// queued, under the record's lock; the first frame whose send fails applies its rule, and the
// frames queued after it still go (those its rule queued among them).
// Returns the result the failure gives, or the action's own.
CallResult CCallTables::SendQueued(CCallRecord& r, CCallOutbox& outbox, CallResult result, bool& failed, bool& endAll)
{
    // Count() is read on every loop, so frames queued while the loop runs are sent as well. A
    // frame that was sent applies its PTT state.
    for (std::size_t i = 0; i < outbox.Count(); ++i) {
        const CCallOutbox::Frame& f = outbox.At(i);
        if (SendCallFrame(m_sender, f.type, outbox.Bytes(f), f.length)) {
            if (f.rule.setsPtt)
                r.SetPtt(f.rule.pttWhenSent);
            continue;
        }
        // Once one failure has been handled, later failures are skipped. An Ignored frame never
        // sets failed.
        if (failed || f.rule.onFailure == FrameFailure::Ignored)
            continue;
        failed = true;
        switch (f.rule.onFailure) {
        case FrameFailure::Ignored:
            break;
        case FrameFailure::EndsCall:
            // EndsCall keeps the action's result and only ends this call.
            r.ReleaseWithCause(0);
            break;
        case FrameFailure::FreesRecord:
            r.Release();
            result = f.rule.failedResult;
            break;
        case FrameFailure::EndsAllCalls:
            // EndsAllCalls only sets a flag here. Dispatch ends the other calls after the lock is
            // released.
            endAll = true;
            result = f.rule.failedResult;
            break;
        }
    }
    return result;
}

CallResult CCallTables::Dispatch(CallLock lock, CallEvent event, const CallEventInput& input)
{
    // A lock that does not own its record is refused without counting a refusal.
    if (!lock.owns_lock())
        return CallResult::Refused;
    CCallRecord& r = *lock.mutex();
    const CallTransition* t = FindCallTransition(PhaseOf(r), event);
    if (t == nullptr) {
        // An event with no row for the current phase changes nothing and is counted.
        CountRefusal();
        return CallResult::Refused;
    }
    // The row's timers are stopped before the action, so an action that starts one of them
    // restarts it.
    for (const CallTimer slot : { CallTimer::Connect, CallTimer::Setup, CallTimer::Transmission })
        if ((t->stops & TimerBit(slot)) != 0)
            r.StopTimer(slot);

    CCallEventContext context(input, m_sender);
    // While the action and sending run, the record queues its own frames into this context's
    // outbox. The pointer is cleared right after sending.
    r.SetOutbox(&context.Outbox());
    CallResult result = t->action(r, context);
    bool failed = false;
    bool endAll = false;
    result = SendQueued(r, context.Outbox(), result, failed, endAll);
    r.SetOutbox(nullptr);

    // Timers start once the frames are out, and only for a call that is
    // still live: an ending stopped them all.
    if (!failed && IsLive(PhaseOf(r))) {
        for (const CallTimer slot : { CallTimer::Connect, CallTimer::Setup, CallTimer::Transmission }) {
            if ((context.Starts() & TimerBit(slot)) == 0)
                continue;
            // A timer the action asks for but the row does not permit is dropped and counted.
            if ((t->starts & TimerBit(slot)) == 0) {
                CountRefusal();
                continue;
            }
            // The transmission timer runs for the record's call timeout, and the others for the
            // seconds the action gave.
            r.StartTimer(slot, slot == CallTimer::Transmission ? r.CallTimeout() : context.Seconds(slot));
        }
    }
    // A phase outside the row's next set is counted but left as it is.
    if ((t->next & PhaseBit(PhaseOf(r))) == 0)
        CountRefusal();
    lock.unlock();
    // ReleaseAllAfterSendFailure runs only after this record's lock has been released.
    if (endAll)
        ReleaseAllAfterSendFailure();
    return result;
}
