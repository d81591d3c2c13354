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

namespace {

// Little-endian reads that give 0 beyond the payload.
class CPayloadView {
public:
    CPayloadView(const std::uint8_t* data, std::size_t length)
        : m_data(data)
        , m_length(length)
    {
    }
    std::uint8_t U8(std::size_t at) const { return at < m_length ? m_data[at] : 0; }
    std::uint16_t U16(std::size_t at) const { return static_cast<std::uint16_t>(U8(at) | (U8(at + 1) << 8)); }
    std::uint32_t U32(std::size_t at) const
    {
        return static_cast<std::uint32_t>(U16(at)) | (static_cast<std::uint32_t>(U16(at + 2)) << 16);
    }
    // A party given as the TSI part (MCC, MNC, SSI) and the digit part.
    TetraAddress Party(std::size_t tsiAt, std::size_t digitsAt) const;

private:
    const std::uint8_t* m_data;
    std::size_t m_length;
};

class CPayloadBuilder {
public:
    explicit CPayloadBuilder(std::uint16_t length)
        : m_length(length)
    {
        std::memset(m_data, 0, sizeof(m_data));
    }
    void U8(std::size_t at, std::uint8_t v) { m_data[at] = v; }
    void U16(std::size_t at, std::uint16_t v)
    {
        m_data[at] = static_cast<std::uint8_t>(v);
        m_data[at + 1] = static_cast<std::uint8_t>(v >> 8);
    }
    void U32(std::size_t at, std::uint32_t v)
    {
        U16(at, static_cast<std::uint16_t>(v));
        U16(at + 2, static_cast<std::uint16_t>(v >> 16));
    }
    void Party(std::size_t tsiAt, std::size_t digitsAt, const TetraAddress& party);
    bool Send(std::uint16_t type) { return TheGatewaySender().SendFrame(type, m_data, m_length) == 0; }

private:
    std::uint8_t m_data[kLenSecondTableRefusal];
    std::uint16_t m_length;
};

TetraAddress CPayloadView::Party(std::size_t tsiAt, std::size_t digitsAt) const
{
    auto part = [this](std::size_t at, std::size_t size) {
        return at < m_length ? CByteReader(m_data + at, std::min(size, m_length - at)) : CByteReader();
    };
    CByteReader tsi = part(tsiAt, kMessageAddressTsiPartSize);
    CByteReader digits = part(digitsAt, kMessageAddressDigitsPartSize);
    return GetAddressFromMessage(tsi, digits);
}

void CPayloadBuilder::Party(std::size_t tsiAt, std::size_t digitsAt, const TetraAddress& party)
{
    CByteCursor tsi(m_data + tsiAt, kMessageAddressTsiPartSize);
    CByteCursor digits(m_data + digitsAt, kMessageAddressDigitsPartSize);
    PutAddressIntoMessage(party, GetOwnNetwork(TheApiState().GetOwnTsi()), tsi, digits);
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

void OnProgress(const CPayloadView& m, bool alerting)
{
    const std::uint16_t id = m.U16(0);
    if (!IsLiveCallId(id))
        return;
    CallLock lock = FindOutgoingCallRecord(id);
    if (!lock.owns_lock())
        return;
    CCallRecord& r = *lock.mutex();
    const BasicService service { m.U8(16) != 0, m.U32(20), m.U32(24), m.U32(28), m.U8(32) };
    if (!ProgressCallType(lock, service, m.U32(alerting ? 12 : 8), false))
        return;
    if (alerting) {
        ApplyCallStatus(lock, m.U8(36) != 0, m.U32(40), false);
        if (!lock.owns_lock())
            return;
        r.SetHookOption(m.U32(8) == 0 ? 1 : 0);
    } else if (r.HookOption() != 0) {
        r.SetHookOption(0);
    }
    r.StartSetupTimer(SetupTimeoutSeconds(m.U32(4)));
}

void OnConnect(const CPayloadView& m)
{
    const std::uint16_t id = m.U16(0);
    if (!IsLiveCallId(id))
        return;
    CallLock lock = FindSecondaryCallRecordById(id);
    if (!lock.owns_lock())
        lock = FindOutgoingCallRecord(id);
    if (!lock.owns_lock())
        return;
    CCallRecord& r = *lock.mutex();
    const BasicService service { m.U8(30) != 0, m.U32(32), m.U32(36), m.U32(40), m.U8(44) };
    if (!ProgressCallType(lock, service, m.U32(12), true))
        return;
    const CallType type = r.Type();
    if (m.U8(28) != 0)
        r.SetPriority(m.U8(29));
    const std::uint32_t grant = m.U32(16);
    if (type == CallType::IndividualDuplex) {
        HandleDuplexGrant(r, grant);
    } else if (IsIndividualType(type)) {
        HandleGrant(r, grant, TalkerSource::CalledParty, type == CallType::IndividualSimplexMarked);
    } else {
        if (m.U8(48) != 0)
            r.SetCalledParty(OwnNetworkSsi(m.U32(52)));
        HandleGrant(r, grant, TalkerSource::OtherParty, false);
        r.MarkReported();
    }
    r.SetHookOption(m.U32(8) == 0 ? 1 : 0);
    r.SetVoiceReference(m.U32(72));
    r.SetCallTimeout(CallTimeoutSeconds(m.U32(4)));
    r.StartTransmissionTimer();
    r.SetQueued(false);
}

void OnTransmissionState(const CPayloadView& m)
{
    CallLock lock = SecondThenApi(m.U16(0));
    if (!lock.owns_lock())
        return;
    CCallRecord& r = *lock.mutex();
    r.StopTimer(CallTimer::Connect);
    const std::uint32_t grant = m.U32(8);
    if (IsSimplexOrGroup(r))
        HandleGrant(r, grant, TalkerSource::CallingParty, false);
    else
        HandleDuplexGrant(r, grant);
    r.SetCallTimeout(CallTimeoutSeconds(m.U32(4)));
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

void OnIncomingSetup(const CPayloadView& m)
{
    const std::uint16_t id = m.U16(0);
    if (m.U8(41) != 0 || !IsLiveCallId(id))
        return;
    const std::uint32_t hookMethod = m.U32(8);
    const bool duplex = m.U32(12) != 0;
    const std::uint32_t circuit = m.U32(16);
    const std::uint32_t encryption = m.U32(20);
    const std::uint32_t commType = m.U32(24);
    const std::uint8_t slots = m.U8(28);
    const std::uint32_t grant = m.U32(32);
    const std::uint8_t priority = m.U8(40);
    const bool refuse = (m.U32(76) & 1) != 0;
    const std::uint32_t voiceReference = m.U32(156);
    const TetraAddress calling = m.U8(48) != 0 ? m.Party(52, 60) : OwnNetworkSsi(0);
    const std::uint32_t callTimeout = CallTimeoutSeconds(m.U32(4));
    const CallType individualType = duplex ? CallType::IndividualDuplex : CallType::IndividualSimplex;

    if ((m.U32(80) & 1) != 0) {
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
        const TetraAddress group = m.U8(43) != 0 ? OwnNetworkSsi(m.U32(44)) : m.Party(176, 160);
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

void OnRelease(const CPayloadView& m)
{
    CallLock lock = SecondThenApi(m.U16(0));
    if (lock.owns_lock())
        EndCall(lock, m.U8(4), true, -1);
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
bool CheckInformationService(CallLock& lock, const CPayloadView& m, bool connectedCall)
{
    if (m.U8(40) == 0)
        return true;
    CCallRecord& r = *lock.mutex();
    const bool tellGateway = m.U32(56) == 0 || IsIndividualType(r.Type());
    if (m.U32(48) != 0 || m.U8(60) != 0) {
        EndCall(lock, 8, true, tellGateway ? 8 : -1);
        return false;
    }
    if (m.U32(52) != 0) {
        EndCall(lock, 4, true, tellGateway ? 4 : -1);
        return false;
    }
    if (connectedCall) {
        if (TypeFitsService(r.Type(), m.U32(56), m.U32(44) != 0))
            return true;
        EndCall(lock, 7, true, 7);
        return false;
    }
    const CallType type = InformationTypeRule(r.Type(), m.U32(56), m.U32(44) != 0);
    if (type != r.Type())
        r.SetCallType(type);
    return true;
}

void OnInformation(const CPayloadView& m)
{
    CallLock lock = SecondThenApi(m.U16(0));
    if (!lock.owns_lock())
        return;
    CCallRecord& r = *lock.mutex();
    if (m.U8(12) != 0) {
        const std::uint16_t newId = m.U16(14);
        if (!IsLiveCallId(newId))
            return;
        r.SetCallId(newId);
    }
    ApplyCallStatus(lock, m.U8(64) != 0, m.U32(68), true);
    if (!lock.owns_lock())
        return;
    const bool temporaryAddress = m.U8(72) != 0;
    const CallState state = r.State();
    if (state == CallState::OutgoingSetup || state == CallState::IncomingSetup) {
        if (m.U8(16) != 0)
            r.SetCallTimeout(CallTimeoutSeconds(m.U32(20)));
        if (m.U8(24) != 0) {
            const std::uint32_t seconds = SetupTimeoutSeconds(m.U32(28));
            if (state == CallState::OutgoingSetup)
                r.StartSetupTimer(seconds);
            else
                r.StartConnectTimer(seconds);
        }
        if (!CheckInformationService(lock, m, false))
            return;
        if (IsGroupType(r.Type()) && temporaryAddress)
            r.SetCalledParty(OwnNetworkSsi(m.U32(76)));
        return;
    }
    const bool connectedCall
        = state == CallState::DuplexGranted || state == CallState::OtherTalking || state == CallState::OwnTransmission;
    if (!CheckInformationService(lock, m, connectedCall))
        return;
    if (m.U32(4) == 1)
        r.StartTransmissionTimer();
    if (IsGroupType(r.Type()) && temporaryAddress)
        r.SetCalledParty(OwnNetworkSsi(m.U32(76)));
}

void OnTransmissionCeased(const CPayloadView& m)
{
    CallLock lock = SecondThenApi(m.U16(0));
    if (lock.owns_lock() && IsSimplexOrGroup(*lock.mutex()))
        lock.mutex()->SetNobodyTalking();
}

void OnGranted(const CPayloadView& m, bool toAnother)
{
    CallLock lock = SecondThenApi(m.U16(0));
    if (!lock.owns_lock())
        return;
    CCallRecord& r = *lock.mutex();
    r.SetReceiveMuted(m.U32(12) == 1 ? 1 : 0);
    const std::uint32_t grant = m.U32(4);
    const bool transmitterPresent = m.U8(16) != 0;
    const TetraAddress transmitter = m.Party(20, 28);
    TetraAddress requester {};
    requester.kind = TETRA_ADDRESS_TSI;
    requester.u.tsi.mcc = m.U16(44);
    requester.u.tsi.mnc = m.U16(46);
    requester.u.tsi.ssi = m.U32(48);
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

void OnOtherCall(const CPayloadView& m)
{
    const std::uint16_t id = m.U16(2);
    if (!IsLiveCallId(id))
        return;
    CallLock lock = FindSecondaryCallRecordById(id);
    if (!lock.owns_lock())
        lock = FindFreeSecondaryCallRecord();
    if (lock.owns_lock())
        lock.mutex()->BeginSecondary(id);
}

void OnOtherCallReleased(const CPayloadView& m)
{
    const std::uint16_t id = m.U16(78);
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

struct CallMessageDescriptor {
    std::uint16_t type;
    std::size_t minimumLength;
    void (*handler)(const CPayloadView&);
};

const CallMessageDescriptor kCallMessages[] = {
    { kMsgCallProceeding, 33, [](const CPayloadView& m) { OnProgress(m, false); } },
    { kMsgCallAlerting, 44, [](const CPayloadView& m) { OnProgress(m, true); } },
    { kMsgCallConnect, 76, &OnConnect },
    { kMsgCallTransmissionState, 16, &OnTransmissionState },
    { kMsgCallSetup, 184, &OnIncomingSetup },
    { kMsgCallRelease, 5, &OnRelease },
    { kMsgCallInformation, 80, &OnInformation },
    { kMsgTransmissionCeased, 8, &OnTransmissionCeased },
    { kMsgTransmissionGranted, 52, [](const CPayloadView& m) { OnGranted(m, false); } },
    { kMsgTransmissionGrantedToAnother, 52, [](const CPayloadView& m) { OnGranted(m, true); } },
    { kMsgTransmissionPermission, 2, [](const CPayloadView&) {} },
    { kMsgOtherCall, 73, &OnOtherCall },
    { kMsgOtherCallReleased, 80, &OnOtherCallReleased },
};

const CallMessageDescriptor* FindDescriptor(std::uint16_t type)
{
    for (const CallMessageDescriptor& d : kCallMessages)
        if (d.type == type)
            return &d;
    return nullptr;
}

} // namespace

bool SendIncomingCallAcknowledge(std::uint16_t callId, bool duplex)
{
    CPayloadBuilder p(kLenIncomingCallAcknowledge);
    p.U16(0, callId);
    p.U8(4, duplex ? 1 : 0);
    return p.Send(kMsgIncomingCallAcknowledge);
}

bool SendIncomingCallConnect(std::uint16_t callId, bool hookSignalling, bool duplex)
{
    CPayloadBuilder p(kLenIncomingCallConnect);
    p.U16(0, callId);
    p.U8(4, hookSignalling ? 1 : 0);
    p.U8(8, duplex ? 1 : 0);
    return p.Send(kMsgIncomingCallConnect);
}

bool SendOutgoingCallSetup(
    const TetraAddress& party, std::uint8_t callType, std::uint32_t hookMethod, std::uint8_t priority)
{
    CPayloadBuilder p(kLenOutgoingCallSetup);
    const auto type = static_cast<CallType>(callType);
    p.U32(4, hookMethod);
    p.U32(8, type == CallType::IndividualDuplex ? 1 : 0);
    p.U32(20, type == CallType::Group ? 1 : (type == CallType::Broadcast ? 3 : 0));
    p.U32(32, priority);
    p.U32(36, 2);
    p.Party(40, 48, party);
    if (type == CallType::IndividualSimplexMarked)
        p.U32(84, 1);
    return p.Send(kMsgOutgoingCallSetup);
}

bool SendDisconnect(std::uint16_t callId, std::uint8_t cause)
{
    CPayloadBuilder p(kLenDisconnect);
    p.U16(0, callId);
    p.U8(4, cause);
    return p.Send(kMsgDisconnect);
}

bool SendExtendedDisconnect(std::uint16_t callId, std::uint8_t cause)
{
    CPayloadBuilder p(kLenDisconnect);
    p.U16(0, callId);
    p.U8(4, cause);
    p.U32(48, 1);
    p.U16(60, callId);
    return p.Send(kMsgDisconnect);
}

bool SendTransmissionCease(std::uint16_t callId)
{
    CPayloadBuilder p(kLenTransmissionCease);
    p.U16(0, callId);
    return p.Send(kMsgTransmissionCease);
}

bool SendTransmissionDemand(std::uint16_t callId, std::uint32_t pttPriority)
{
    CPayloadBuilder p(kLenTransmissionDemand);
    p.U16(0, callId);
    p.U32(4, PttPriority(pttPriority));
    return p.Send(kMsgTransmissionDemand);
}

bool SendSecondTableRefusal(std::uint16_t callId)
{
    CPayloadBuilder p(kLenSecondTableRefusal);
    p.U16(164, callId);
    return p.Send(kMsgSecondTableRefusal);
}

std::size_t CallMessageMinimumLength(std::uint16_t type)
{
    const CallMessageDescriptor* d = FindDescriptor(type);
    return d != nullptr ? d->minimumLength : 0;
}

void OnCallMessage(std::uint16_t type, const std::uint8_t* payload, std::size_t length)
{
    const CallMessageDescriptor* d = FindDescriptor(type);
    if (d == nullptr || payload == nullptr || length < d->minimumLength)
        return;
    d->handler(CPayloadView(payload, length));
}

bool SendChannelAssignment(std::uint32_t voiceReference, std::uint16_t callId, std::uint16_t channel)
{
    if (channel > 0xFF || channel >= CallEnvironment().GrantedChannelCount())
        return false;
    const auto payload = BuildAudioChannelAssignment(voiceReference, callId, static_cast<std::uint8_t>(channel));
    return TheGatewaySender().SendFrame(ToWire(GatewayMessageType::AudioChannelAssign), payload.data(),
               static_cast<std::uint16_t>(payload.size()))
        == 0;
}

namespace {

template <GatewayMessageType T> void OnCall(GatewayPayload p)
{
    OnCallMessage(ToWire(T), p.data(), p.size());
}
void OnDgnaResultFrame(GatewayPayload p)
{
    OnDgnaResult(p.data(), p.size());
}
void OnEnableDisableResultFrame(GatewayPayload p)
{
    OnEnableDisableResult(p.data(), p.size());
}

} // namespace

std::span<const GatewayRoute> CallGatewayRoutes()
{
    using T = GatewayMessageType;
    static constexpr GatewayRoute kRoutes[] = {
        { T::OutgoingCallProgress, OnCall<T::OutgoingCallProgress> },
        { T::OutgoingCallAlert, OnCall<T::OutgoingCallAlert> },
        { T::CallConnected, OnCall<T::CallConnected> },
        { T::CallTransmissionState, OnCall<T::CallTransmissionState> },
        { T::IncomingCallSetup, OnCall<T::IncomingCallSetup> },
        { T::CallReleased, OnCall<T::CallReleased> },
        { T::CallStateInformation, OnCall<T::CallStateInformation> },
        { T::TransmissionCeased, OnCall<T::TransmissionCeased> },
        { T::TransmissionGranted, OnCall<T::TransmissionGranted> },
        { T::TransmissionGrantedOther, OnCall<T::TransmissionGrantedOther> },
        { T::TransmissionPermission, OnCall<T::TransmissionPermission> },
        { T::EnableDisableResult, OnEnableDisableResultFrame },
        { T::DgnaResult, OnDgnaResultFrame },
        { T::OtherCallInformation, OnCall<T::OtherCallInformation> },
        { T::OtherCallRelease, OnCall<T::OtherCallRelease> },
    };
    return kRoutes;
}
