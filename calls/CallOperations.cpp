// The work of the Call* exports. Each takes the record's lock for its work.
#include <cstring>
#include <mutex>

#include "calls/CallLifeCycle.h"
#include "calls/CallMessages.h"
#include "calls/CallTables.h"
#include "core/Address.h"
#include "core/ApiState.h"
#include "korvalden/KorvaldenApi.h"

namespace {

std::uint8_t TalkState(CallState state)
{
    switch (state) {
    case CallState::OtherTalking:
        return 1;
    case CallState::OwnTransmission:
    case CallState::DuplexNotGranted:
        return 2;
    case CallState::DuplexGranted:
        return 3;
    default:
        return 0;
    }
}

bool IsConnectedState(CallState s)
{
    return static_cast<std::uint32_t>(s) >= 3;
}

} // namespace

CCallRecord* CCallTables::RecordOf(std::int32_t handle)
{
    if (handle < 1 || handle > static_cast<std::int32_t>(kCallRecords))
        return nullptr;
    return &api[static_cast<std::size_t>(handle - 1)];
}

TetraAddress CCallTables::Outward(TetraAddress address)
{
    StripOwnNetwork(address, m_state.GetOwnTsi());
    return address;
}

void CCallTables::FillCallInfo(const CCallRecord& r, CallInfo& info, bool newIncoming)
{
    std::memset(&info, 0, sizeof(info));
    const CallState state = r.State();
    if (IsEndedCallId(r.CallId())) {
        info.phase = 2;
        info.disconnectCause = static_cast<std::uint8_t>(65535 - r.CallId());
    } else if (state == CallState::IncomingSetup || (state == CallState::OutgoingSetup && !newIncoming)) {
        // A new incoming call is a set-up only in state 2; a group call found
        // in any other state is reported as running.
        info.phase = 1;
    } else if (state == CallState::Free) {
        info.phase = 255;
    } else {
        info.phase = 0;
    }
    info.ownCall = (!newIncoming && r.IsOwnCall()) ? 1 : 0;
    info.callType = static_cast<std::uint8_t>(r.Type());
    if (IsConnectedState(state) && !(newIncoming && state == CallState::IncomingSetup)) {
        info.talkState = TalkState(state);
        info.pttState = r.Type() == CallType::IndividualDuplex ? 3 : static_cast<std::uint8_t>(r.Ptt());
    }
    info.priority = r.Priority();
    info.flags
        = static_cast<std::uint8_t>((r.Queued() ? 1 : 0) | (r.ReceiveMuted() ? 2 : 0) | (r.HookOption() == 0 ? 4 : 0));
    info.calledParty = Outward(r.CalledParty());
    info.callingParty = Outward(r.CallingParty());
    if (info.talkState == 1 || info.talkState == 2)
        info.talkingParty = Outward(r.TalkingParty());
}

bool CCallTables::IncomingIndividualFrom(const TetraAddress& party)
{
    for (CCallRecord& record : api) {
        CLockGuard lock(record);
        if (record.State() == CallState::IncomingSetup && IsLiveCallId(record.CallId())
            && IsIndividualType(record.Type()) && CompareTetraAddress(&record.CallingParty(), &party))
            return true;
    }
    return false;
}

namespace {

// What an export returns for an event the life cycle refused (none is): the
// result of the export's own "nothing to do".
std::int32_t Result(std::int32_t result, std::int32_t whenRefused)
{
    return result == kCallEventRefused ? whenRefused : result;
}

} // namespace

// The frame of the PTT exports: the link must be up (otherwise every live
// call ends with cause 0), and the call a connected simplex or group call.
// A message that could not be sent ends every live call too (-3).
std::int32_t CCallTables::PttExport(CCallRecord& r, bool refuseMarkedType, CallEvent event, std::uint8_t priority)
{
    if (!m_sender.IsConnected()) {
        ReleaseAllAfterSendFailure();
        return -3;
    }
    CallLock lock(r);
    const CallState state = r.State();
    if ((refuseMarkedType && r.Type() == CallType::IndividualSimplexMarked) || state == CallState::DuplexGranted
        || state == CallState::DuplexNotGranted)
        return -1;
    if (!IsConnectedState(state) || !IsLiveCallId(r.CallId()))
        return -2;
    CallEventInput input;
    input.priority = priority;
    return Result(Dispatch(std::move(lock), event, input), -2);
}

std::int32_t CCallTables::GetActiveCallId(std::int32_t handle, std::uint16_t* callId)
{
    CCallRecord* record = RecordOf(handle);
    if (record == nullptr)
        return -2;
    CLockGuard lock(*record);
    if (record->State() == CallState::Free || callId == nullptr)
        return -1;
    const std::uint16_t id = record->CallId();
    if (id != 0 && !IsLiveCallId(id))
        return -1;
    *callId = id;
    return id == 0 ? 1 : 0;
}

std::int32_t CCallTables::Setup(TetraAddress* party, std::uint8_t priority, std::uint8_t callType, std::uint32_t hook)
{
    if (party == nullptr || ValidateTetraAddress(party) != AddressCheck::Valid || priority > 16 || callType > 4
        || hook > 1 || (hook == 1 && callType > 1))
        return -1;
    CompleteWithOwnNetwork(*party, m_state.GetOwnTsi());
    const auto type = static_cast<CallType>(callType);

    std::lock_guard<std::mutex> claim(m_setupClaim);
    if (IsIndividualType(type) && IncomingIndividualFrom(*party))
        return -6;
    if (FindCallRecordById(0).owns_lock())
        return -5;
    CallLock lock = FindFreeCallRecord();
    if (!lock.owns_lock())
        return -5;
    const CCallRecord& r = *lock.mutex();
    CallEventInput input;
    input.party = party;
    input.callType = callType;
    input.priority = priority;
    input.hook = hook;
    const std::int32_t result = Result(Dispatch(std::move(lock), CallEvent::Setup, input), -5);
    if (result != 0)
        return result;
    return static_cast<std::int32_t>(&r - api.data()) + 1;
}

std::int32_t CCallTables::Setup(TetraAddress* party, std::uint8_t priority, std::uint8_t callType)
{
    if (callType > 4)
        return -1;
    return Setup(party, priority, callType, callType <= 1 ? 1 : 0);
}

std::int32_t CCallTables::GetNewIncomingCall(CallInfo* info)
{
    if (info == nullptr)
        return -1;
    std::memset(info, 0, sizeof(*info));
    info->phase = 255;
    std::int32_t handle = 0;
    for (CCallRecord& r : api) {
        ++handle;
        CLockGuard lock(r);
        if (r.Reported() || !IsLiveCallId(r.CallId()))
            continue;
        if (r.State() == CallState::IncomingSetup || (r.State() != CallState::Free && IsGroupType(r.Type()))) {
            r.MarkReported();
            FillCallInfo(r, *info, true);
            return handle;
        }
    }
    return 0;
}

std::int32_t CCallTables::GetCallParameter(std::int32_t handle, CallInfo* info)
{
    CCallRecord* r = RecordOf(handle);
    if (r == nullptr || info == nullptr)
        return -1;
    CLockGuard lock(*r);
    if (r->IsFree())
        return -2;
    FillCallInfo(*r, *info, false);
    return 0;
}

std::int32_t CCallTables::ActivatePtt(std::int32_t handle, std::uint8_t priority)
{
    CCallRecord* r = RecordOf(handle);
    if (r == nullptr || priority > 4)
        return -1;
    return PttExport(*r, true, CallEvent::ActivatePtt, priority);
}

std::int32_t CCallTables::ReleasePtt(std::int32_t handle)
{
    CCallRecord* r = RecordOf(handle);
    if (r == nullptr)
        return -1;
    return PttExport(*r, false, CallEvent::ReleasePtt, 0);
}

std::int32_t CCallTables::IncomingCallConnect(std::int32_t handle)
{
    CCallRecord* r = RecordOf(handle);
    if (r == nullptr)
        return -1;
    CallLock lock(*r);
    if (r->State() != CallState::IncomingSetup)
        return -2;
    // A set-up that ended meanwhile is released (-6).
    return Result(Dispatch(std::move(lock), CallEvent::Accept), -2);
}

std::int32_t CCallTables::Disconnect(std::int32_t handle, std::uint8_t cause)
{
    CCallRecord* r = RecordOf(handle);
    if (r == nullptr || cause > 31)
        return -1;
    CallLock lock(*r);
    if (r->IsFree())
        return -2;
    // An ended call sends nothing.
    if (r->CallId() > kMaxLiveCallId)
        return 1;
    CallEventInput input;
    input.cause = cause;
    return Result(Dispatch(std::move(lock), CallEvent::Disconnect, input), 0);
}

std::int32_t CCallTables::DeleteItem(std::int32_t handle)
{
    CCallRecord* r = RecordOf(handle);
    if (r == nullptr)
        return -1;
    CallLock lock(*r);
    if (r->IsFree())
        return 0;
    return Result(Dispatch(std::move(lock), CallEvent::Delete), 0);
}
