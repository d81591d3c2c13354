/*
 * Implements the call record operations and the lookups of the two record tables. Each operation
 * takes the record's own lock, and nested calls take it again: Begin calls StopAllTimers, which
 * calls StopTimer. A call id of 0 means none yet, 1 to 16383 is a live call, and 65504 to 65535 is
 * an ended call whose id carries its cause. Frames leave through Emit. Timer callbacks check the
 * fired id against the slot, then hand the held lock to the tables' Deliver with the matching
 * event.
 */
#include "calls/CallRecord.h"

#include <cstring>

#include "calls/CallLifeCycle.h"
#include "calls/CallMessages.h"
#include "calls/CallTables.h"
#include "core/Address.h"
#include "core/ApiState.h"
#include "platform/Timer.h"

namespace {

// Indexed by the call time-out code. Entries 0 and 15 give 0, which StartTimer takes as no timer.
constexpr std::uint32_t kCallTimeoutSeconds[16]
    = { 0, 30, 45, 60, 120, 180, 240, 300, 360, 480, 600, 720, 900, 1200, 1800, 0 };
// Indexed by the set-up time-out code, and code 0 gives 60 like code 7.
constexpr std::uint32_t kSetupTimeoutSeconds[8] = { 60, 1, 2, 5, 10, 20, 30, 60 };

constexpr TetraAddress kNoAddress {};

} // namespace

std::uint32_t CallTimeoutSeconds(std::uint32_t code)
{
    // Codes of 16 and above have no entry and give 0, so no timer is started.
    return code < 16 ? kCallTimeoutSeconds[code] : 0;
}

std::uint32_t SetupTimeoutSeconds(std::uint32_t code)
{
    // Codes of 8 and above fall back to 60 s, the same as code 0.
    return code < 8 ? kSetupTimeoutSeconds[code] : 60;
}

// A callId of 0 starts an outgoing set-up that waits for its id from the gateway; a non-zero id
// starts an incoming set-up. It fails on a record that is not Free, and on an id outside 1 to
// 16383: an ended id such as 65530 cannot begin a call.
bool CCallRecord::Begin(
    const TetraAddress& party, CallType type, std::uint8_t priority, std::uint8_t receiveMuted, std::uint16_t callId)
{
    CLockGuard lock(*this);
    if (m_state != CallState::Free)
        return false;
    // A new call's id comes from the network: only live ids start a call.
    if (callId != 0 && !IsLiveCallId(callId))
        return false;
    // Timers go first, so a callback already waiting for this lock finds no matching id for the
    // new call.
    StopAllTimers();
    m_callId = 0;
    m_called = m_calling = m_talking = kNoAddress;
    m_callTimeout = 0;
    m_queued = 0;
    m_reported = 0;
    // Nothing of the record's last call carries over: its callers set the
    // hook option and the voice reference where the new call has them.
    m_hookOption = 0;
    m_voiceReference = 0;
    // With m_reported, this lets IsMissedCall find incoming calls that ended before they were
    // reported.
    m_incoming = callId != 0 ? 1 : 0;
    m_deleted = 0;
    m_type = type;
    m_priority = priority;
    m_receiveMuted = receiveMuted;
    const TetraAddress own = OwnTsi();
    if (callId == 0) {
        m_state = CallState::OutgoingSetup;
        m_called = party;
        m_calling = own;
    } else {
        m_state = CallState::IncomingSetup;
        m_callId = callId;
        m_calling = party;
        // Group and broadcast calls leave the called party empty; only individual calls name the
        // own identity.
        if (type == CallType::IndividualDuplex || type == CallType::IndividualSimplex)
            m_called = own;
    }
    return true;
}

// The state stays Free, so the setters that refuse a Free record refuse this one. InUse still
// holds through its non-zero id, and FindSecondaryCallRecordById matches on the id alone.
bool CCallRecord::BeginSecondary(std::uint16_t callId)
{
    CLockGuard lock(*this);
    if (m_state != CallState::Free)
        return false;
    StopAllTimers();
    m_callId = callId;
    m_called = m_calling = m_talking = kNoAddress;
    m_type = CallType::IndividualDuplex;
    m_priority = 0;
    m_receiveMuted = 0;
    return true;
}

bool CCallRecord::SetCallId(std::uint16_t id)
{
    CLockGuard lock(*this);
    if (m_state == CallState::Free)
        return false;
    m_callId = id;
    return true;
}

bool CCallRecord::SetCallType(CallType type)
{
    CLockGuard lock(*this);
    if (m_state == CallState::Free)
        return false;
    m_type = type;
    return true;
}

bool CCallRecord::SetHookOption(std::uint8_t option)
{
    CLockGuard lock(*this);
    if (m_state == CallState::Free)
        return false;
    m_hookOption = option;
    return true;
}

bool CCallRecord::SetPriority(std::uint8_t priority)
{
    CLockGuard lock(*this);
    if (m_state == CallState::Free)
        return false;
    m_priority = priority;
    return true;
}

bool CCallRecord::SetReceiveMuted(std::uint8_t muted)
{
    CLockGuard lock(*this);
    if (m_state == CallState::Free)
        return false;
    m_receiveMuted = muted;
    // Without a bound channel the muting is only stored; UpdateAudio passes it on once a channel
    // is bound.
    if (m_audioChannel != kNoAudioChannel)
        Audio().SetChannelMuted(m_audioChannel, muted != 0);
    return true;
}

// Takes no lock of its own; SetCalledParty calls it under the record's lock. An own call is one
// whose calling party is the own identity, so its called party is never replaced.
bool CCallRecord::IsOwnCall() const
{
    const TetraAddress own = OwnTsi();
    return m_state != CallState::Free && CompareTetraAddress(&m_calling, &own);
}

bool CCallRecord::SetCalledParty(const TetraAddress& party)
{
    CLockGuard lock(*this);
    if (m_state == CallState::Free || IsOwnCall())
        return false;
    m_called = party;
    return true;
}

bool CCallRecord::MarkReported()
{
    CLockGuard lock(*this);
    // Returns the earlier flag: the first caller gets false and every later caller gets true.
    const bool was = m_reported != 0;
    m_reported = 1;
    return was;
}

// Callers hold the lock. Every state change re-derives the channel's speech directions.
void CCallRecord::SetState(CallState state)
{
    m_state = state;
    UpdateAudio();
}

bool CCallRecord::SetTransmission(bool granted)
{
    CLockGuard lock(*this);
    if (m_state == CallState::Free)
        return false;
    // In a duplex call the grant only switches between the two duplex states. In the other types a
    // grant makes the own identity the talking party.
    if (m_type == CallType::IndividualDuplex) {
        SetState(granted ? CallState::DuplexGranted : CallState::DuplexNotGranted);
    } else if (granted) {
        m_talking = OwnTsi();
        SetState(CallState::OwnTransmission);
    } else {
        m_talking = kNoAddress;
        SetState(CallState::NobodyTalking);
    }
    return true;
}

static bool IsSimplexConnected(CallState s)
{
    return s == CallState::OtherTalking || s == CallState::OwnTransmission || s == CallState::NobodyTalking;
}

bool CCallRecord::SetTalkingParty(const TetraAddress& party)
{
    CLockGuard lock(*this);
    if (!IsSimplexConnected(m_state))
        return false;
    const TetraAddress own = OwnTsi();
    // Naming the own identity counts as the grant of own transmission. Any other party means
    // OtherTalking.
    if (CompareTetraAddress(&party, &own)) {
        m_talking = own;
        SetState(CallState::OwnTransmission);
    } else {
        m_talking = party;
        SetState(CallState::OtherTalking);
    }
    return true;
}

bool CCallRecord::SetOtherTalking()
{
    CLockGuard lock(*this);
    if (!IsSimplexConnected(m_state))
        return false;
    m_talking = kNoAddress;
    SetState(CallState::OtherTalking);
    return true;
}

bool CCallRecord::SetNobodyTalking()
{
    CLockGuard lock(*this);
    if (!IsSimplexConnected(m_state))
        return false;
    m_talking = kNoAddress;
    SetState(CallState::NobodyTalking);
    return true;
}

void CCallRecord::UpdateAudio()
{
    CallSpeech speech;
    // Ids above 16383 are ended calls, and every direction stays off for them. For example,
    // OtherTalking with id 42 receives with copied muting, while after ReleaseWithCause(3) the id
    // is 65532 and only the muted flag is sent.
    if (m_callId <= kMaxLiveCallId) {
        switch (m_state) {
        case CallState::DuplexGranted:
        case CallState::DuplexNotGranted:
            speech.sending = speech.receiving = speech.copyMuted = true;
            break;
        case CallState::OtherTalking:
            speech.receiving = speech.copyMuted = true;
            break;
        case CallState::OwnTransmission:
            speech.sending = true;
            break;
        default:
            break;
        }
    }
    speech.muted = m_receiveMuted != 0;
    Audio().UpdateChannel(m_audioChannel, speech);
}

bool CCallRecord::StartTimer(CallTimer slot, std::uint32_t seconds)
{
    CLockGuard lock(*this);
    if (m_state == CallState::Free)
        return false;
    StopTimer(slot);
    if (seconds == 0)
        return true;
    // Connect and Setup share one callback, which tells them apart by the stored id. Only
    // Transmission has its own.
    const TimerCallback callback = slot == CallTimer::Transmission ? &OnTransmissionTimer : &OnCallSetupTimer;
    const std::uint32_t id = Tables().Timers().SetOneShot(seconds * 1000, callback, this);
    m_timers[static_cast<std::size_t>(slot)] = id;
    // A timer source id of 0 is taken as a failed start and is stored as no timer.
    return id != 0;
}

void CCallRecord::StopTimer(CallTimer slot)
{
    CLockGuard lock(*this);
    std::uint32_t& id = m_timers[static_cast<std::size_t>(slot)];
    if (id != 0)
        Tables().Timers().Kill(id);
    // Cleared whether or not the cancel caught the timer: a callback that
    // is already waiting for this lock then finds no matching id.
    id = 0;
}

void CCallRecord::StopAllTimers()
{
    StopTimer(CallTimer::Connect);
    StopTimer(CallTimer::Setup);
    StopTimer(CallTimer::Transmission);
}

void CCallRecord::ReleaseWithCause(std::uint8_t cause)
{
    CLockGuard lock(*this);
    StopAllTimers();
    // Only the low 5 bits of the cause are kept: cause 3 gives id 65532 and cause 0 gives 65535,
    // both at or above 65504 and so ended for IsEndedCallId. The state stays, so the record
    // remains visible until it is deleted.
    m_callId = static_cast<std::uint16_t>(65535 - (cause & 31));
    UpdateAudio();
    // An application delete that was waiting for this end frees the record now.
    if (m_deleted)
        Release();
}

void CCallRecord::Release()
{
    CLockGuard lock(*this);
    StopAllTimers();
    // Kept before the id is cleared, for the frames and the channel decision below.
    const std::uint16_t id = m_callId;
    if (IsLiveCallId(id)) {
        // Only a live call is told: individual calls get a disconnect with cause 0, and other
        // types get a cease only while transmitting themselves.
        if (IsIndividualType(m_type))
            Emit(DisconnectMessage(id, 0));
        else if (m_state == CallState::OwnTransmission)
            Emit(CeaseMessage(id));
    }
    m_callId = 0;
    m_state = CallState::Free;
    m_deleted = 0;
    if (m_audioChannel != kNoAudioChannel) {
        // An assignment with 0 is sent only for a live call whose channel lies inside the current
        // grant.
        if (IsLiveCallId(id)) {
            const std::uint16_t granted = GrantedChannelCount();
            if (m_audioChannel < granted)
                if (const auto assignment = ChannelAssignmentMessage(0, id, m_audioChannel, granted))
                    Emit(*assignment);
        }
        // Closed whatever the granted count is now, so a channel bound under
        // a larger count is never left open.
        Audio().CloseChannel(m_audioChannel);
        m_audioChannel = kNoAudioChannel;
    }
}

void CCallRecord::Delete()
{
    CLockGuard lock(*this);
    // An outgoing set-up that already has its id is released like any other call.
    if (m_state == CallState::OutgoingSetup && m_callId == 0) {
        // Freed now, the record would hand this call's id, when it comes, to
        // the next set-up. It stays, deleted, with its set-up timer armed.
        m_deleted = 1;
        return;
    }
    Release();
}

void CCallRecord::Reclaim()
{
    CLockGuard lock(*this);
    // Type, priority and the audio channel are left as they were; Reset clears the channel
    // afterwards.
    StopAllTimers();
    m_callId = 0;
    m_state = CallState::Free;
    m_called = m_calling = m_talking = kNoAddress;
    m_ptt = PttState::Idle;
    m_queued = 0;
    m_reported = 0;
    m_deleted = 0;
}

// A callback whose id is no longer the slot's (the timer was restarted or
// stopped meanwhile, or the record reused) is no event.
void CCallRecord::OnCallSetupTimer(void* context, std::uint32_t id)
{
    auto* record = static_cast<CCallRecord*>(context);
    CallLock lock(*record);
    if (!record->InUse())
        return;
    // Connect is checked before Setup. Moving the lock into Deliver keeps the record locked while
    // the event is dispatched.
    if (record->IsRunningTimer(CallTimer::Connect, id))
        record->Tables().Deliver(std::move(lock), CallEvent::ConnectTimerExpired);
    else if (record->IsRunningTimer(CallTimer::Setup, id))
        record->Tables().Deliver(std::move(lock), CallEvent::SetupTimerExpired);
}

void CCallRecord::OnTransmissionTimer(void* context, std::uint32_t id)
{
    auto* record = static_cast<CCallRecord*>(context);
    CallLock lock(*record);
    // A stale id or a freed record drops the event, and the lock is released on return.
    if (record->InUse() && record->IsRunningTimer(CallTimer::Transmission, id))
        record->Tables().Deliver(std::move(lock), CallEvent::TransmissionTimerExpired);
}

IGatewaySender& CCallRecord::Sender() const
{
    // These peers come from the tables bound by SetTables in the CCallTables constructor.
    return m_tables->Sender();
}

TetraAddress CCallRecord::OwnTsi() const
{
    return m_tables->State().GetOwnTsi();
}

std::uint16_t CCallRecord::GrantedChannelCount() const
{
    return m_tables->State().GetGrantedAudioChannels();
}

ICallAudio& CCallRecord::Audio() const
{
    return m_tables->Audio();
}

CCallTables::CCallTables(IGatewaySender& sender, CApiState& state, ITimerSource& timers, ICallAudio& audio)
    : m_sender(sender)
    , m_state(state)
    , m_timers(timers)
    , m_audio(audio)
{
    // Binds every record of both tables to these tables before any lookup runs.
    for (auto* table : { &api, &second })
        for (CCallRecord& record : *table)
            record.SetTables(*this);
}

namespace {

template <typename Predicate> CallLock FindIn(std::array<CCallRecord, kCallRecords>& table, Predicate matches)
{
    // Each record is locked in turn and tested under its lock. The first match returns with its
    // lock still held, and a non-match is unlocked as its lock leaves scope.
    for (CCallRecord& record : table) {
        CallLock lock(record);
        if (matches(record))
            return lock;
    }
    // No match gives an empty lock, so callers test owns_lock().
    return CallLock();
}

} // namespace

CallLock CCallTables::FindFreeCallRecord()
{
    // A free record is preferred. Only when the table has none is a missed call without a channel
    // reclaimed and handed out.
    CallLock lock = FindIn(api, [](const CCallRecord& r) { return r.IsFree(); });
    if (lock.owns_lock())
        return lock;
    // Calls that ended unreported would otherwise fill the table for good.
    lock = FindIn(api, [](const CCallRecord& r) { return r.IsMissedCall() && r.AudioChannel() == kNoAudioChannel; });
    if (lock.owns_lock())
        lock.mutex()->Reclaim();
    return lock;
}

CallLock CCallTables::FindCallRecordById(std::uint16_t id)
{
    // Id 0 finds an outgoing set-up still waiting for its id; free records, which also have id 0,
    // are never matched.
    if (id == 0)
        return FindIn(
            api, [](const CCallRecord& r) { return r.State() == CallState::OutgoingSetup && r.CallId() == 0; });
    return FindIn(api, [id](const CCallRecord& r) { return r.State() != CallState::Free && r.CallId() == id; });
}

CallLock CCallTables::FindOutgoingCallRecord(std::uint16_t id)
{
    CallLock lock
        = FindIn(api, [id](const CCallRecord& r) { return r.State() == CallState::OutgoingSetup && r.CallId() == id; });
    // For a live id with no set-up of its own, the id is taken as the one the pending set-up was
    // waiting for. For example, id 42 finds the OutgoingSetup record whose id is still 0.
    if (lock.owns_lock() || !IsLiveCallId(id))
        return lock;
    return FindIn(api, [](const CCallRecord& r) { return r.State() == CallState::OutgoingSetup && r.CallId() == 0; });
}

CallLock CCallTables::FindFreeSecondaryCallRecord()
{
    // A record whose call ended and holds no audio channel is free again, so
    // the second table never runs out after 255 such calls.
    CallLock lock = FindIn(second, [](const CCallRecord& r) {
        // Free records come first only by table order; the first record that is free or ended
        // without a channel is reclaimed and returned.
        return r.IsFree() || (IsEndedCallId(r.CallId()) && r.AudioChannel() == kNoAudioChannel);
    });
    if (lock.owns_lock())
        lock.mutex()->Reclaim();
    return lock;
}

CallLock CCallTables::FindSecondaryCallRecordById(std::uint16_t id)
{
    // Id 0 would match every free secondary record, so it finds none.
    if (id == 0)
        return CallLock();
    return FindIn(second, [id](const CCallRecord& r) { return r.CallId() == id; });
}

void CCallTables::ReleaseAllOnLinkLoss()
{
    for (auto* table : { &api, &second }) {
        for (CCallRecord& record : *table) {
            CallLock lock(record);
            // Records already ended are skipped, so a link loss does not end a call twice.
            if (record.InUse() && !IsEndedCallId(record.CallId()))
                Deliver(std::move(lock), CallEvent::LinkLost);
        }
    }
}

void CCallTables::ReleaseAllAfterSendFailure()
{
    // Only the API table is walked; secondary records keep their state Free and would never match.
    for (CCallRecord& record : api) {
        CallLock lock(record);
        if (record.State() != CallState::Free && !IsEndedCallId(record.CallId()))
            Deliver(std::move(lock), CallEvent::SendFailed);
    }
}

void CCallTables::Reset()
{
    for (auto* table : { &api, &second }) {
        for (CCallRecord& record : *table) {
            CLockGuard lock(record);
            record.Reclaim();
            record.SetAudioChannel(kNoAudioChannel);
        }
    }
    // The refusal count restarts with the tables.
    m_refused.store(0, std::memory_order_relaxed);
}
