// Call records: one per call the library knows of, in the two fixed tables of
// CCallTables (CallTables.h, which also holds the lock rule). Each record's
// lock is held for a whole operation by the exports, the message handlers and
// the timer callbacks.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>

#include "calls/CallOutbox.h"
#include "korvalden/KorvaldenApi.h"
#include "platform/Lock.h"

class CApiState;
class CCallTables;
class ICallAudio;

enum class CallState : std::uint32_t {
    Free = 0,
    OutgoingSetup = 1,
    IncomingSetup = 2,
    DuplexGranted = 3,
    DuplexNotGranted = 4,
    OtherTalking = 5,
    OwnTransmission = 6,
    NobodyTalking = 7,
};

enum class CallType : std::uint8_t {
    IndividualDuplex = 0,
    IndividualSimplex = 1,
    Group = 2,
    Broadcast = 3,
    IndividualSimplexMarked = 4,
};

enum class PttState : std::uint8_t {
    Idle = 0,
    Requested = 1,
    HeldBack = 2,
    Transmitting = 3,
};

constexpr std::size_t kCallRecords = 255;
constexpr std::uint16_t kNoAudioChannel = 65535;
constexpr std::uint16_t kMaxLiveCallId = 16383;

constexpr bool IsLiveCallId(std::uint16_t id)
{
    return id >= 1 && id <= kMaxLiveCallId;
}
constexpr bool IsEndedCallId(std::uint16_t id)
{
    return id >= 65535 - 31;
}
constexpr bool IsIndividualType(CallType t)
{
    return t == CallType::IndividualDuplex || t == CallType::IndividualSimplex
        || t == CallType::IndividualSimplexMarked;
}
constexpr bool IsGroupType(CallType t)
{
    return t == CallType::Group || t == CallType::Broadcast;
}

// Seconds of the call time-out and set-up time-out codes of the air
// interface; the predefined set-up code 0 counts as 60 s, the reserved call
// time-out code 15 as none.
std::uint32_t CallTimeoutSeconds(std::uint32_t code);
std::uint32_t SetupTimeoutSeconds(std::uint32_t code);

enum class CallTimer : std::uint8_t { Connect = 0, Setup = 1, Transmission = 2 };

class CCallRecord : public CCriticalSection {
public:
    CCallRecord() = default;
    CCallRecord(const CCallRecord&) = delete;
    CCallRecord& operator=(const CCallRecord&) = delete;

    // The tables the record belongs to, set once when they are built.
    void SetTables(CCallTables& tables) { m_tables = &tables; }
    CCallTables& Tables() const { return *m_tables; }

    bool Begin(const TetraAddress& party, CallType type, std::uint8_t priority, std::uint8_t receiveMuted,
        std::uint16_t callId);
    bool BeginSecondary(std::uint16_t callId);

    bool SetCallId(std::uint16_t id);
    bool SetCallType(CallType type);
    bool SetHookOption(std::uint8_t option);
    bool SetPriority(std::uint8_t priority);
    void SetAudioChannel(std::uint16_t channel) { m_audioChannel = channel; }
    bool SetReceiveMuted(std::uint8_t muted);
    bool IsOwnCall() const;
    bool SetCalledParty(const TetraAddress& party);
    bool MarkReported();

    bool SetTransmission(bool granted);
    bool SetTalkingParty(const TetraAddress& party);
    // Another party transmits without being named: the talking party stays
    // empty rather than showing the own identity.
    bool SetOtherTalking();
    bool SetNobodyTalking();
    void UpdateAudio();

    // A slot's running timer is stopped first; 0 seconds starts none.
    bool StartTimer(CallTimer slot, std::uint32_t seconds);
    void StopTimer(CallTimer slot);
    void StopAllTimers();
    // The slot's timer fired: its id is dropped without a stop.
    void ForgetFiredTimer(CallTimer slot) { m_timers[static_cast<std::size_t>(slot)] = 0; }
    // The timer callbacks' check: the id that fired is the slot's.
    bool IsRunningTimer(CallTimer slot, std::uint32_t id) const
    {
        return id != 0 && m_timers[static_cast<std::size_t>(slot)] == id;
    }

    // The frames a record operation sends go to the outbox of the event
    // being dispatched, or out at once when none is.
    void SetOutbox(CCallOutbox* outbox) { m_outbox = outbox; }
    template <typename Msg> void Emit(const Msg& m)
    {
        if (m_outbox != nullptr)
            m_outbox->Queue(m);
        else
            SendCallMessage(Sender(), m);
    }

    void ReleaseWithCause(std::uint8_t cause);
    void Release();
    // The application's delete: Release, except for an outgoing set-up whose
    // id has not come yet. The gateway cannot be told of that one, so it is
    // kept, deleted: its id, when it comes, ends it at the gateway, and the
    // record is freed when the call ends.
    void Delete();
    bool Deleted() const { return m_deleted != 0; }
    // An incoming call that ended before the application was told of it: no
    // handle of it is known, so nobody can delete it.
    bool IsMissedCall() const { return m_incoming && !m_reported && IsEndedCallId(m_callId); }
    // Makes an ended record free again (state 0, no id, no timers).
    void Reclaim();

    // In use: a state other than 0, or a call id still kept.
    bool InUse() const { return m_state != CallState::Free || m_callId != 0; }
    bool IsFree() const { return m_state == CallState::Free && m_callId == 0; }

    std::uint16_t CallId() const { return m_callId; }
    CallState State() const { return m_state; }
    CallType Type() const { return m_type; }
    PttState Ptt() const { return m_ptt; }
    void SetPtt(PttState ptt) { m_ptt = ptt; }
    std::uint8_t Priority() const { return m_priority; }
    std::uint8_t ReceiveMuted() const { return m_receiveMuted; }
    std::uint8_t Queued() const { return m_queued; }
    void SetQueued(bool queued) { m_queued = queued ? 1 : 0; }
    std::uint8_t HookOption() const { return m_hookOption; }
    std::uint8_t Reported() const { return m_reported; }
    std::uint16_t AudioChannel() const { return m_audioChannel; }
    std::uint32_t VoiceReference() const { return m_voiceReference; }
    void SetVoiceReference(std::uint32_t reference) { m_voiceReference = reference; }
    std::uint32_t CallTimeout() const { return m_callTimeout; }
    void SetCallTimeout(std::uint32_t seconds) { m_callTimeout = seconds; }
    std::uint32_t TimerId(CallTimer slot) const { return m_timers[static_cast<std::size_t>(slot)]; }
    const TetraAddress& CalledParty() const { return m_called; }
    const TetraAddress& CallingParty() const { return m_calling; }
    const TetraAddress& TalkingParty() const { return m_talking; }

    // The peers of the tables, as the record's operations and the life
    // cycle's actions use them.
    IGatewaySender& Sender() const;
    TetraAddress OwnTsi() const;
    std::uint16_t GrantedChannelCount() const;

private:
    void SetState(CallState state);
    ICallAudio& Audio() const;
    static void OnCallSetupTimer(void* context, std::uint32_t id);
    static void OnTransmissionTimer(void* context, std::uint32_t id);

    std::uint16_t m_callId = 0;
    TetraAddress m_called {};
    TetraAddress m_calling {};
    TetraAddress m_talking {};
    CallType m_type = CallType::IndividualDuplex;
    std::uint8_t m_priority = 0;
    std::uint8_t m_receiveMuted = 0;
    std::array<std::uint32_t, 3> m_timers {};
    std::uint32_t m_callTimeout = 0;
    PttState m_ptt = PttState::Idle;
    std::uint8_t m_queued = 0;
    CallState m_state = CallState::Free;
    std::uint8_t m_reported = 0;
    std::uint16_t m_audioChannel = kNoAudioChannel;
    std::uint32_t m_voiceReference = 0;
    std::uint8_t m_hookOption = 0;
    std::uint8_t m_incoming = 0;
    std::uint8_t m_deleted = 0;
    CCallOutbox* m_outbox = nullptr;
    CCallTables* m_tables = nullptr;
};

using CallLock = std::unique_lock<CCallRecord>;
