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

// OtherTalking gives 1, OwnTransmission and DuplexNotGranted give 2, DuplexGranted gives 3, and
// every other state 0.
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
    // Relies on the numeric order of CallState: values 3 and up are the connected states.
    return static_cast<std::uint32_t>(s) >= 3;
}

} // namespace

CCallRecord* CCallTables::RecordOf(std::int32_t handle)
{
    // Handles are 1-based: handle 1 is api[0] and handle kCallRecords the last record; 0,
    // negatives and larger values give nullptr.
    if (handle < 1 || handle > static_cast<std::int32_t>(kCallRecords))
        return nullptr;
    return &api[static_cast<std::size_t>(handle - 1)];
}

// Works on a copy, so the record's stored address keeps its own-network part.
TetraAddress CCallTables::Outward(TetraAddress address)
{
    StripOwnNetwork(address, m_state.GetOwnTsi());
    return address;
}

void CCallTables::FillCallInfo(const CCallRecord& r, CallInfo& info, bool newIncoming)
{
    // Zeroed first, so every field a branch leaves unset reads 0.
    std::memset(&info, 0, sizeof(info));
    const CallState state = r.State();
    // An ended id carries the cause: id 65530 reports phase 2 and cause 5.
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
    // Below state 3, talkState and pttState stay 0; a duplex call always reports PTT state 3,
    // whatever Ptt holds.
    if (IsConnectedState(state) && !(newIncoming && state == CallState::IncomingSetup)) {
        info.talkState = TalkState(state);
        info.pttState = r.Type() == CallType::IndividualDuplex ? 3 : static_cast<std::uint8_t>(r.Ptt());
    }
    info.priority = r.Priority();
    // Bit 1 is queued, bit 2 receive muted and bit 4 hook option 0: a queued call with hook option
    // 0 gives 5.
    info.flags
        = static_cast<std::uint8_t>((r.Queued() ? 1 : 0) | (r.ReceiveMuted() ? 2 : 0) | (r.HookOption() == 0 ? 4 : 0));
    info.calledParty = Outward(r.CalledParty());
    info.callingParty = Outward(r.CallingParty());
    // The talking party is filled only while one side holds the transmission; duplex (3) leaves it
    // zeroed.
    if (info.talkState == 1 || info.talkState == 2)
        info.talkingParty = Outward(r.TalkingParty());
}

bool CCallTables::IncomingIndividualFrom(const TetraAddress& party)
{
    // Matches only a still-live incoming individual set-up whose calling party compares equal to
    // the given one.
    for (CCallRecord& record : api) {
        CLockGuard lock(record);
        if (record.State() == CallState::IncomingSetup && IsLiveCallId(record.CallId())
            && IsIndividualType(record.Type()) && CompareTetraAddress(&record.CallingParty(), &party))
            return true;
    }
    return false;
}

// The frame of the PTT operations: the link must be up (otherwise every live
// call ends with cause 0), and the call a connected simplex or group call.
// A message that could not be sent ends every live call too.
CallResult CCallTables::PttExport(CCallRecord& r, bool refuseMarkedType, CallEvent event, std::uint8_t priority)
{
    // Checked before the record's lock is taken, so ReleaseAllAfterSendFailure runs with no record
    // lock held by this call.
    if (!m_sender.IsConnected()) {
        ReleaseAllAfterSendFailure();
        return CallResult::NotSent;
    }
    CallLock lock(r);
    const CallState state = r.State();
    // Duplex states refuse PTT before the connected check; the marked simplex type is refused only
    // where the caller asks, which ActivatePtt does.
    if ((refuseMarkedType && r.Type() == CallType::IndividualSimplexMarked) || state == CallState::DuplexGranted
        || state == CallState::DuplexNotGranted)
        return CallResult::NoPttInCall;
    if (!IsConnectedState(state) || !IsLiveCallId(r.CallId()))
        return CallResult::NoCall;
    CallEventInput input;
    input.priority = priority;
    return Dispatch(std::move(lock), event, input);
}

CallHandleResult CCallTables::Setup(
    TetraAddress& party, std::uint8_t priority, std::uint8_t callType, std::uint32_t hook)
{
    // Priority 0 to 16, call type 0 to 4, hook 0 or 1, and hook 1 only for types 0 and 1: type 2
    // with hook 1 is BadArgument.
    if (ValidateTetraAddress(&party) != AddressCheck::Valid || priority > 16 || callType > 4 || hook > 1
        || (hook == 1 && callType > 1))
        return { CallResult::BadArgument };
    // The caller's address is completed in place and keeps the own-network part afterwards.
    CompleteWithOwnNetwork(party, m_state.GetOwnTsi());
    const auto type = static_cast<CallType>(callType);

    // Held to the end, so two Setup calls cannot interleave between the checks below and the claim
    // of a free record.
    std::lock_guard<std::mutex> claim(m_setupClaim);
    if (IsIndividualType(type) && IncomingIndividualFrom(party))
        return { CallResult::PartyCallingIn };
    // A record found for id 0 refuses the set-up with the same result as a full table.
    if (FindCallRecordById(0).owns_lock())
        return { CallResult::NoFreeRecord };
    CallLock lock = FindFreeCallRecord();
    if (!lock.owns_lock())
        return { CallResult::NoFreeRecord };
    // Taken before the lock moves into Dispatch; its index later gives the handle, so api[2]
    // returns handle 3.
    const CCallRecord& r = *lock.mutex();
    CallEventInput input;
    input.party = &party;
    input.callType = callType;
    input.priority = priority;
    input.hook = hook;
    const CallResult result = Dispatch(std::move(lock), CallEvent::Setup, input);
    if (result != CallResult::Done)
        return { result };
    return { CallResult::Done, static_cast<std::int32_t>(&r - api.data()) + 1 };
}

CallHandleResult CCallTables::Setup(TetraAddress& party, std::uint8_t priority, std::uint8_t callType)
{
    if (callType > 4)
        return { CallResult::BadArgument };
    // Types 0 and 1 default to hook 1, types 2 to 4 to hook 0; the type is checked first so the
    // hook derives from a valid type.
    return Setup(party, priority, callType, callType <= 1 ? 1 : 0);
}

CallHandleResult CCallTables::GetNewIncomingCall(CallInfo& info)
{
    std::memset(&info, 0, sizeof(info));
    // With nothing new the caller gets phase 255 and NoneNew.
    info.phase = 255;
    std::int32_t handle = 0;
    for (CCallRecord& r : api) {
        ++handle;
        CLockGuard lock(r);
        // MarkReported below makes each record reported here at most once.
        if (r.Reported() || !IsLiveCallId(r.CallId()))
            continue;
        // An incoming set-up, or a group call in any state but Free.
        if (r.State() == CallState::IncomingSetup || (r.State() != CallState::Free && IsGroupType(r.Type()))) {
            r.MarkReported();
            FillCallInfo(r, info, true);
            return { CallResult::Done, handle };
        }
    }
    return { CallResult::NoneNew };
}

CallResult CCallTables::GetCallParameter(std::int32_t handle, CallInfo& info)
{
    CCallRecord* r = RecordOf(handle);
    if (r == nullptr)
        return CallResult::BadArgument;
    CLockGuard lock(*r);
    // Any state but Free is reported, an ended call included.
    if (r->IsFree())
        return CallResult::NoCall;
    FillCallInfo(*r, info, false);
    return CallResult::Done;
}

CallResult CCallTables::ActivatePtt(std::int32_t handle, std::uint8_t priority)
{
    CCallRecord* r = RecordOf(handle);
    if (r == nullptr || priority > 4)
        return CallResult::BadArgument;
    return PttExport(*r, true, CallEvent::ActivatePtt, priority);
}

CallResult CCallTables::ReleasePtt(std::int32_t handle)
{
    CCallRecord* r = RecordOf(handle);
    if (r == nullptr)
        return CallResult::BadArgument;
    return PttExport(*r, false, CallEvent::ReleasePtt, 0);
}

CallResult CCallTables::IncomingCallConnect(std::int32_t handle)
{
    CCallRecord* r = RecordOf(handle);
    if (r == nullptr)
        return CallResult::BadArgument;
    CallLock lock(*r);
    // Only a record still in the incoming set-up state can be accepted.
    if (r->State() != CallState::IncomingSetup)
        return CallResult::NoCall;
    // A set-up that ended meanwhile is released (SetupEnded).
    return Dispatch(std::move(lock), CallEvent::Accept);
}

CallResult CCallTables::Disconnect(std::int32_t handle, std::uint8_t cause)
{
    CCallRecord* r = RecordOf(handle);
    if (r == nullptr || cause > 31)
        return CallResult::BadArgument;
    CallLock lock(*r);
    if (r->IsFree())
        return CallResult::NoCall;
    // An ended id lies above the live range, so disconnecting it again gives AlreadyEnded.
    if (r->CallId() > kMaxLiveCallId)
        return CallResult::AlreadyEnded;
    CallEventInput input;
    input.cause = cause;
    return Dispatch(std::move(lock), CallEvent::Disconnect, input);
}

CallResult CCallTables::DeleteItem(std::int32_t handle)
{
    CCallRecord* r = RecordOf(handle);
    if (r == nullptr)
        return CallResult::BadArgument;
    CallLock lock(*r);
    // Deleting a free record succeeds without dispatching, so a repeated delete is harmless.
    if (r->IsFree())
        return CallResult::Done;
    return Dispatch(std::move(lock), CallEvent::Delete);
}
