#include "api/calls/CallMessages.h"

#include <algorithm>
#include <cstring>

#include "api/Address.h"
#include "api/ApiState.h"
#include "api/ByteCursor.h"
#include "api/LinkEdge.h"
#include "api/calls/CallEnvironment.h"
#include "api/calls/CallRecord.h"
#include "api/calls/CommandRecord.h"
#include "api/link/GatewayMessages.h"

using namespace GatewayMessage;

namespace {

// Every call message leaves through the gateway sender; false when it could
// not be sent.
template <typename Msg> bool SendCallMessage(const Msg& m)
{
    const auto payload = Encode(m);
    return TheGatewaySender().SendFrame(ToWire(Msg::kType), payload.data(), Msg::kLength) == 0;
}

OwnNetwork OwnNetworkNow()
{
    return GetOwnNetwork(TheApiState().GetOwnTsi());
}

TetraAddress OwnNetworkSsi(std::uint32_t ssi)
{
    TetraAddress address = TheApiState().GetOwnTsi();
    address.kind = TETRA_ADDRESS_TSI;
    std::memset(address.u.tsi.reserved, 0, sizeof(address.u.tsi.reserved));
    address.u.tsi.ssi = ssi;
    return address;
}

std::uint32_t PttPriority(std::uint32_t priority)
{
    return priority > 3 ? 4 : priority;
}

bool IsSimplexOrGroup(const CCallRecord& r)
{
    return r.Type() != CallType::IndividualDuplex;
}

// Ends a call with a cause: the lock is given up before the messages leave.
// freeChannel sends the channel assignment that frees the call's audio
// channel at the gateway; disconnectCause < 32 sends the disconnect.
void EndCall(CallLock& lock, std::uint8_t cause, bool freeChannel, int disconnectCause)
{
    CCallRecord& record = *lock.mutex();
    const std::uint16_t id = record.CallId();
    const std::uint16_t channel = record.AudioChannel();
    record.ReleaseWithCause(cause);
    lock.unlock();
    if (freeChannel && id != 0 && channel < CallEnvironment().GrantedChannelCount())
        SendChannelAssignment(0, id, channel);
    if (disconnectCause >= 0 && IsLiveCallId(id))
        SendDisconnect(id, static_cast<std::uint8_t>(disconnectCause));
}

struct BasicService {
    bool present;
    std::uint32_t circuitMode;
    std::uint32_t encryption;
    std::uint32_t communicationType;
    std::uint8_t slots;
};

// The basic service check of the set-up progress messages; false when it
// ended the call (the lock is then given up).
bool CheckBasicService(CallLock& lock, const BasicService& service, CallType& type, bool freeChannel)
{
    if (!service.present)
        return true;
    const bool individual = IsIndividualType(lock.mutex()->Type());
    const bool tellGateway = service.communicationType == 0 || individual;
    if (service.circuitMode != 0 || service.slots != 0) {
        EndCall(lock, 8, freeChannel, tellGateway ? 8 : -1);
        return false;
    }
    if (service.encryption != 0) {
        EndCall(lock, 4, freeChannel, tellGateway ? (service.communicationType == 0 ? 4 : 8) : -1);
        return false;
    }
    if (IsIndividualType(type) && service.communicationType != 0)
        type = CallType::Group;
    else if (IsGroupType(type) && service.communicationType == 0)
        type = CallType::IndividualSimplex;
    return true;
}

void AdjustDuplex(CallType& type, std::uint32_t duplexField)
{
    if (duplexField != 0)
        type = CallType::IndividualDuplex;
    else if (type == CallType::IndividualDuplex)
        type = CallType::IndividualSimplex;
}

// The common start of the set-up progress messages: the set-up timer stops,
// then the basic service check and the duplex adjustment give the call type.
// False when the check ended the call (the lock is then given up).
bool ProgressCallType(CallLock& lock, const BasicService& service, std::uint32_t duplexField, bool freeChannel)
{
    CCallRecord& r = *lock.mutex();
    r.StopTimer(CallTimer::Setup);
    CallType type = r.Type();
    if (!CheckBasicService(lock, service, type, freeChannel))
        return false;
    AdjustDuplex(type, duplexField);
    if (type != r.Type())
        r.SetCallType(type);
    return true;
}

enum class TalkerSource { CalledParty, OtherParty, CallingParty };

// Grant handling of a simplex or group call (connect and transmission state).
void HandleGrant(CCallRecord& r, std::uint32_t grant, TalkerSource talker, bool connectOfMarkedType)
{
    switch (grant) {
    case 0:
        if (r.Ptt() == PttState::Requested) {
            r.SetTransmission(true);
            r.SetPtt(PttState::Transmitting);
        } else {
            r.SetTransmission(false);
            SendTransmissionCease(r.CallId());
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
        if (connectOfMarkedType)
            r.SetPtt(r.Ptt() == PttState::Requested ? PttState::HeldBack : PttState::Idle);
        else if (r.Ptt() == PttState::Requested)
            SendTransmissionDemand(r.CallId(), PttPriority(r.Priority()));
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
    r.SetTransmission(grant == 0 || grant == 3);
}

// Messages for a live call: ids 0 and 16384 and up never match a record.
CallLock SecondThenApi(std::uint16_t id)
{
    if (!IsLiveCallId(id))
        return CallLock();
    CallLock lock = FindSecondaryCallRecordById(id);
    if (!lock.owns_lock())
        lock = FindCallRecordById(id);
    return lock;
}

void ApplyCallStatus(CallLock& lock, bool present, std::uint32_t status, bool freeChannel)
{
    if (!present || !lock.owns_lock())
        return;
    CCallRecord& r = *lock.mutex();
    if (status == 1)
        r.SetQueued(true);
    else if (status == 0 || status == 2 || status == 3)
        r.SetQueued(false);
    else if (status == 4)
        EndCall(lock, 13, freeChannel, IsIndividualType(r.Type()) ? 13 : -1);
}

template <typename Msg> BasicService ServiceOf(const Msg& m)
{
    return { m.basicServicePresent != 0, m.circuitMode, m.encryption, m.communicationType, m.slots };
}

void OnProceeding(const OutgoingCallProgress& m)
{
    if (!IsLiveCallId(m.callId))
        return;
    CallLock lock = FindOutgoingCallRecord(m.callId);
    if (!lock.owns_lock())
        return;
    CCallRecord& r = *lock.mutex();
    if (!ProgressCallType(lock, ServiceOf(m), m.duplex, false))
        return;
    if (r.HookOption() != 0)
        r.SetHookOption(0);
    r.StartSetupTimer(SetupTimeoutSeconds(m.setupTimeout));
}

void OnAlerting(const OutgoingCallAlert& m)
{
    if (!IsLiveCallId(m.callId))
        return;
    CallLock lock = FindOutgoingCallRecord(m.callId);
    if (!lock.owns_lock())
        return;
    CCallRecord& r = *lock.mutex();
    if (!ProgressCallType(lock, ServiceOf(m), m.duplex, false))
        return;
    ApplyCallStatus(lock, m.callStatusPresent != 0, m.callStatus, false);
    if (!lock.owns_lock())
        return;
    r.SetHookOption(m.hookMethod == 0 ? 1 : 0);
    r.StartSetupTimer(SetupTimeoutSeconds(m.setupTimeout));
}

void OnConnect(const CallConnected& m)
{
    const std::uint16_t id = m.callId;
    if (!IsLiveCallId(id))
        return;
    CallLock lock = FindSecondaryCallRecordById(id);
    if (!lock.owns_lock())
        lock = FindOutgoingCallRecord(id);
    if (!lock.owns_lock())
        return;
    CCallRecord& r = *lock.mutex();
    if (!ProgressCallType(lock, ServiceOf(m), m.duplex, true))
        return;
    const CallType type = r.Type();
    if (m.priorityPresent != 0)
        r.SetPriority(m.priority);
    const std::uint32_t grant = m.grant;
    if (type == CallType::IndividualDuplex) {
        HandleDuplexGrant(r, grant);
    } else if (IsIndividualType(type)) {
        HandleGrant(r, grant, TalkerSource::CalledParty, type == CallType::IndividualSimplexMarked);
    } else {
        if (m.temporaryAddressPresent != 0)
            r.SetCalledParty(OwnNetworkSsi(m.temporarySsi));
        HandleGrant(r, grant, TalkerSource::OtherParty, false);
        r.MarkReported();
    }
    r.SetHookOption(m.hookMethod == 0 ? 1 : 0);
    r.SetVoiceReference(m.voiceReference);
    r.SetCallTimeout(CallTimeoutSeconds(m.callTimeout));
    r.StartTransmissionTimer();
    r.SetQueued(false);
}

void OnTransmissionState(const CallTransmissionState& m)
{
    CallLock lock = SecondThenApi(m.callId);
    if (!lock.owns_lock())
        return;
    CCallRecord& r = *lock.mutex();
    r.StopTimer(CallTimer::Connect);
    const std::uint32_t grant = m.grant;
    if (IsSimplexOrGroup(r))
        HandleGrant(r, grant, TalkerSource::CallingParty, false);
    else
        HandleDuplexGrant(r, grant);
    r.SetCallTimeout(CallTimeoutSeconds(m.callTimeout));
    r.StartTransmissionTimer();
    r.SetQueued(false);
}

bool OutgoingSetupWithoutId()
{
    for (CCallRecord& record : TheCallTables().api) {
        CLockGuard guard(record);
        if (record.State() == CallState::OutgoingSetup && record.CallId() == 0)
            return true;
    }
    return false;
}

bool ApiRecordWithId(std::uint16_t id)
{
    return FindCallRecordById(id).owns_lock();
}

void OnIncomingSetup(const IncomingCallSetup& m)
{
    const std::uint16_t id = m.callId;
    if (m.ignoreMark != 0 || !IsLiveCallId(id))
        return;
    const std::uint32_t hookMethod = m.hookMethod;
    const bool duplex = m.duplex != 0;
    const std::uint32_t circuit = m.circuitMode;
    const std::uint32_t encryption = m.encryption;
    const std::uint32_t commType = m.communicationType;
    const std::uint8_t slots = m.slots;
    const std::uint32_t grant = m.grant;
    const std::uint8_t priority = m.priority;
    const bool refuse = (m.refuseMarks & 1) != 0;
    const std::uint32_t voiceReference = m.voiceReference;
    const TetraAddress calling
        = m.callingPresent != 0 ? PartyFromParts(m.callingTsi, m.callingDigits) : OwnNetworkSsi(0);
    const std::uint32_t callTimeout = CallTimeoutSeconds(m.callTimeout);
    const CallType individualType = duplex ? CallType::IndividualDuplex : CallType::IndividualSimplex;

    if ((m.secondTableMarks & 1) != 0) {
        CallLock lock = FindSecondaryCallRecordById(id);
        if (!lock.owns_lock()) {
            if (commType != 0)
                SendSecondTableRefusal(id);
            else
                SendExtendedDisconnect(id, 2);
            return;
        }
        if (commType != 0) {
            SendSecondTableRefusal(id);
            lock.mutex()->ReleaseWithCause(8);
            return;
        }
        if (circuit != 0 || slots != 0 || encryption != 0) {
            const std::uint8_t cause = (circuit != 0 || slots != 0) ? 8 : 4;
            SendExtendedDisconnect(id, cause);
            lock.mutex()->ReleaseWithCause(cause);
            return;
        }
        CCallRecord& r = *lock.mutex();
        if (!r.Begin(calling, individualType, priority, 0, id))
            return;
        r.SetVoiceReference(voiceReference);
        r.SetHookOption(static_cast<std::uint8_t>(1 - (hookMethod & 1)));
        if (SendIncomingCallConnect(id, hookMethod != 0, duplex)) {
            r.SetCallTimeout(callTimeout);
            r.StartConnectTimer(30);
            if (!duplex)
                r.SetPtt(PttState::Requested);
        } else {
            EndCall(lock, 0, false, -1);
        }
        return;
    }

    if (commType != 0) {
        if (refuse || voiceReference == 0 || OutgoingSetupWithoutId())
            return;
        // A repeated set-up of a live group call is dropped untouched.
        if (ApiRecordWithId(id))
            return;
        CallLock lock = FindFreeCallRecord();
        if (!lock.owns_lock())
            return;
        CCallRecord& r = *lock.mutex();
        const CallType type = commType == 3 ? CallType::Broadcast : CallType::Group;
        if (!r.Begin(calling, type, priority, encryption != 0 ? 1 : 0, id))
            return;
        r.SetVoiceReference(voiceReference);
        const TetraAddress group
            = m.groupIsSsi != 0 ? OwnNetworkSsi(m.groupSsi) : PartyFromParts(m.groupTsi, m.groupDigits);
        r.SetCalledParty(group);
        r.SetCallTimeout(callTimeout);
        r.StartTransmissionTimer();
        r.SetTransmission(false);
        r.SetQueued(false);
        r.SetPtt(PttState::Idle);
        if (grant == 3)
            r.SetTalkingParty(calling);
        return;
    }

    if (refuse) {
        SendDisconnect(id, 0);
        return;
    }
    if (ApiRecordWithId(id))
        return;
    // Refusals are decided before a record is taken, so a refused call
    // leaves no record behind.
    if (circuit != 0 || slots != 0) {
        SendDisconnect(id, 8);
        return;
    }
    if (encryption != 0) {
        SendDisconnect(id, 4);
        return;
    }
    CallLock lock = FindFreeCallRecord();
    if (!lock.owns_lock()) {
        SendDisconnect(id, 2);
        return;
    }
    CCallRecord& r = *lock.mutex();
    if (!r.Begin(calling, individualType, priority, 0, id))
        return;
    r.SetVoiceReference(voiceReference);
    r.SetHookOption(static_cast<std::uint8_t>(1 - (hookMethod & 1)));
    if (!duplex)
        r.SetPtt(r.HookOption() != 0 ? PttState::Idle : PttState::Requested);
    if (r.HookOption() != 0) {
        r.SetCallTimeout(callTimeout);
        return;
    }
    if (SendIncomingCallAcknowledge(id, duplex))
        r.SetCallTimeout(callTimeout);
    else
        EndCall(lock, 0, false, -1);
}

void OnRelease(const CallReleased& m)
{
    CallLock lock = SecondThenApi(m.callId);
    if (lock.owns_lock())
        EndCall(lock, m.cause, true, -1);
}

bool TypeFitsService(CallType type, std::uint32_t commType, bool duplex)
{
    if (type == CallType::IndividualSimplex || type == CallType::IndividualSimplexMarked)
        return commType == 0 && !duplex;
    if (IsGroupType(type))
        return commType != 0 && !duplex;
    return commType == 0 && duplex;
}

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
bool CheckInformationService(CallLock& lock, const CallStateInformation& m, bool connectedCall)
{
    if (m.basicServicePresent == 0)
        return true;
    CCallRecord& r = *lock.mutex();
    const bool tellGateway = m.communicationType == 0 || IsIndividualType(r.Type());
    if (m.circuitMode != 0 || m.slots != 0) {
        EndCall(lock, 8, true, tellGateway ? 8 : -1);
        return false;
    }
    if (m.encryption != 0) {
        EndCall(lock, 4, true, tellGateway ? 4 : -1);
        return false;
    }
    if (connectedCall) {
        if (TypeFitsService(r.Type(), m.communicationType, m.duplex != 0))
            return true;
        EndCall(lock, 7, true, 7);
        return false;
    }
    const CallType type = InformationTypeRule(r.Type(), m.communicationType, m.duplex != 0);
    if (type != r.Type())
        r.SetCallType(type);
    return true;
}

void OnInformation(const CallStateInformation& m)
{
    CallLock lock = SecondThenApi(m.callId);
    if (!lock.owns_lock())
        return;
    CCallRecord& r = *lock.mutex();
    if (m.newCallIdPresent != 0) {
        const std::uint16_t newId = m.newCallId;
        if (!IsLiveCallId(newId))
            return;
        r.SetCallId(newId);
    }
    ApplyCallStatus(lock, m.callStatusPresent != 0, m.callStatus, true);
    if (!lock.owns_lock())
        return;
    const bool temporaryAddress = m.temporaryAddressPresent != 0;
    const CallState state = r.State();
    if (state == CallState::OutgoingSetup || state == CallState::IncomingSetup) {
        if (m.callTimeoutPresent != 0)
            r.SetCallTimeout(CallTimeoutSeconds(m.callTimeout));
        if (m.setupTimeoutPresent != 0) {
            const std::uint32_t seconds = SetupTimeoutSeconds(m.setupTimeout);
            if (state == CallState::OutgoingSetup)
                r.StartSetupTimer(seconds);
            else
                r.StartConnectTimer(seconds);
        }
        if (!CheckInformationService(lock, m, false))
            return;
        if (IsGroupType(r.Type()) && temporaryAddress)
            r.SetCalledParty(OwnNetworkSsi(m.temporarySsi));
        return;
    }
    const bool connectedCall
        = state == CallState::DuplexGranted || state == CallState::OtherTalking || state == CallState::OwnTransmission;
    if (!CheckInformationService(lock, m, connectedCall))
        return;
    if (m.resetCallTimeout == 1)
        r.StartTransmissionTimer();
    if (IsGroupType(r.Type()) && temporaryAddress)
        r.SetCalledParty(OwnNetworkSsi(m.temporarySsi));
}

void OnTransmissionCeased(const TransmissionCeased& m)
{
    CallLock lock = SecondThenApi(m.callId);
    if (lock.owns_lock() && IsSimplexOrGroup(*lock.mutex()))
        lock.mutex()->SetNobodyTalking();
}

template <typename Msg> void OnGranted(const Msg& m, bool toAnother)
{
    CallLock lock = SecondThenApi(m.callId);
    if (!lock.owns_lock())
        return;
    CCallRecord& r = *lock.mutex();
    r.SetReceiveMuted(m.receiveMuted == 1 ? 1 : 0);
    const std::uint32_t grant = m.grant;
    const bool transmitterPresent = m.transmitterPresent != 0;
    const TetraAddress transmitter = PartyFromParts(m.transmitterTsi, m.transmitterDigits);
    const TetraAddress requester = MakeTsiAddress(m.requesterSsi, m.requesterMnc, m.requesterMcc);
    const TetraAddress own = TheApiState().GetOwnTsi();
    const bool ownRequest = CompareTetraAddress(&requester, &own);
    const bool simplex = IsSimplexOrGroup(r);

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

    if (ownRequest) {
        if (grant == 0) {
            r.SetTransmission(true);
            if (r.Ptt() == PttState::Requested || r.Ptt() == PttState::Transmitting) {
                r.SetPtt(PttState::Transmitting);
            } else {
                SendTransmissionCease(r.CallId());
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
    if (grant == 3) {
        if (transmitterPresent)
            r.SetTalkingParty(transmitter);
        else
            r.SetOtherTalking();
    } else {
        r.SetTransmission(false);
    }
}

void OnOtherCall(const OtherCallInformation& m)
{
    const std::uint16_t id = m.callId;
    if (!IsLiveCallId(id))
        return;
    CallLock lock = FindSecondaryCallRecordById(id);
    if (!lock.owns_lock())
        lock = FindFreeSecondaryCallRecord();
    if (lock.owns_lock())
        lock.mutex()->BeginSecondary(id);
}

void OnOtherCallReleased(const OtherCallRelease& m)
{
    const std::uint16_t id = m.callId;
    if (!IsLiveCallId(id))
        return;
    CallLock lock = FindSecondaryCallRecordById(id);
    if (!lock.owns_lock())
        return;
    CCallRecord& r = *lock.mutex();
    const auto state = static_cast<std::uint32_t>(r.State());
    const std::uint16_t channel = r.AudioChannel();
    r.ReleaseWithCause(0);
    lock.unlock();
    if (state >= 3 && state <= 7 && channel < CallEnvironment().GrantedChannelCount())
        SendChannelAssignment(0, id, channel);
}

} // namespace

bool SendIncomingCallAcknowledge(std::uint16_t callId, bool duplex)
{
    IncomingCallAcknowledge m;
    m.callId = callId;
    m.duplex = duplex ? 1 : 0;
    return SendCallMessage(m);
}

bool SendIncomingCallConnect(std::uint16_t callId, bool hookSignalling, bool duplex)
{
    IncomingCallConnect m;
    m.callId = callId;
    m.hookMethod = hookSignalling ? 1 : 0;
    m.duplex = duplex ? 1 : 0;
    return SendCallMessage(m);
}

bool SendOutgoingCallSetup(
    const TetraAddress& party, std::uint8_t callType, std::uint32_t hookMethod, std::uint8_t priority)
{
    OutgoingCallSetup m;
    const auto type = static_cast<CallType>(callType);
    m.hookMethod = hookMethod;
    m.duplex = type == CallType::IndividualDuplex ? 1 : 0;
    m.communicationType = type == CallType::Group ? 1 : (type == CallType::Broadcast ? 3 : 0);
    m.priority = priority;
    m.setupWord = 2;
    PartyIntoParts(party, OwnNetworkNow(), m.calledTsi, m.calledDigits);
    if (type == CallType::IndividualSimplexMarked)
        m.marks = 1;
    return SendCallMessage(m);
}

bool SendDisconnect(std::uint16_t callId, std::uint8_t cause)
{
    CallDisconnectRequest m;
    m.callId = callId;
    m.cause = cause;
    return SendCallMessage(m);
}

bool SendExtendedDisconnect(std::uint16_t callId, std::uint8_t cause)
{
    CallDisconnectRequest m;
    m.callId = callId;
    m.cause = cause;
    m.extendedMarks = 1;
    m.repeatedCallId = callId;
    return SendCallMessage(m);
}

bool SendTransmissionCease(std::uint16_t callId)
{
    TransmissionCeaseRequest m;
    m.callId = callId;
    return SendCallMessage(m);
}

bool SendTransmissionDemand(std::uint16_t callId, std::uint32_t pttPriority)
{
    TransmissionDemand m;
    m.callId = callId;
    m.priority = PttPriority(pttPriority);
    return SendCallMessage(m);
}

bool SendSecondTableRefusal(std::uint16_t callId)
{
    GroupSetupRefusal m;
    m.callId = callId;
    return SendCallMessage(m);
}

bool SendChannelAssignment(std::uint32_t voiceReference, std::uint16_t callId, std::uint16_t channel)
{
    if (channel > 0xFF || channel >= CallEnvironment().GrantedChannelCount())
        return false;
    const auto payload = BuildAudioChannelAssignment(voiceReference, callId, static_cast<std::uint8_t>(channel));
    return TheGatewaySender().SendFrame(ToWire(AudioChannelAssign::kType), payload.data(), AudioChannelAssign::kLength)
        == 0;
}

namespace {

void OnProceedingFrame(const OutgoingCallProgress& m)
{
    OnProceeding(m);
}
void OnTransmissionGranted(const TransmissionGranted& m)
{
    OnGranted(m, false);
}
void OnTransmissionGrantedOther(const TransmissionGrantedOther& m)
{
    OnGranted(m, true);
}
void OnTransmissionPermission(const TransmissionPermission&) { }

} // namespace

std::span<const GatewayRoute> CallGatewayRoutes()
{
    static constexpr GatewayRoute kRoutes[] = {
        RouteTo<OutgoingCallProgress, OnProceedingFrame>(),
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
