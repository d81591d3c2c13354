// The call tables: 255 records addressed by handle (the API table) and 255
// for calls the gateway announces on its own (the second table), with the
// peers they are handed when the library is built: the gateway sender, the
// API state (own identity, granted audio channels), the timer source of the
// call timers and the audio channels. The exports, the gateway's call
// messages and the link's loss reach the calls through this object.
//
// Lock rule (one for every path that sends): a frame for a call goes out with
// that call's record lock held, and a record's lock is never held while
// another record's lock is taken. The frames of an event are queued by
// its action and sent by the dispatcher once the action is done, still under
// the lock (CallOutbox.h); a record operation outside an event sends at once
// under the lock. A refusal that needs no record (an incoming set-up that no
// record takes) is sent with no record's lock held, and work on every record
// (all calls ending after a failed send) runs once the lock of the record
// that found the failure is given up, one record at a time. Under a record's
// lock only these are taken: the gateway link's send lock (for the write
// alone) and the API state's lock, both leaves, and the audio channel table's
// then a channel's (never the reverse). The set-up claim lock is taken before
// any record's.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <utility>

#include "calls/CallLifeCycle.h"
#include "calls/CallPorts.h"
#include "calls/CallRecord.h"
#include "korvalden/KorvaldenApi.h"
#include "link/GatewayMessages.h"
#include "link/GatewayPorts.h"

class CApiState;
class ITimerSource;

class CCallTables {
public:
    // Only sets defaults: the peers are not used until a call is made.
    CCallTables(IGatewaySender& sender, CApiState& state, ITimerSource& timers, ICallAudio& audio);
    CCallTables(const CCallTables&) = delete;
    CCallTables& operator=(const CCallTables&) = delete;

    std::array<CCallRecord, kCallRecords> api;
    std::array<CCallRecord, kCallRecords> second;

    IGatewaySender& Sender() const { return m_sender; }
    CApiState& State() const { return m_state; }
    ITimerSource& Timers() const { return m_timers; }
    ICallAudio& Audio() const { return m_audio; }

    // The calls' rows of the router: every call-control type. Their handlers
    // run on the medium-priority thread.
    std::array<GatewayRoute, 13> Routes();

    // The Call* exports' work. Each takes the record's lock for its work. A
    // set-up completes the party with the own network.
    CallHandleResult Setup(TetraAddress& party, std::uint8_t priority, std::uint8_t callType, std::uint32_t hook);
    // The hook method by the call type: 1 for individual calls.
    CallHandleResult Setup(TetraAddress& party, std::uint8_t priority, std::uint8_t callType);
    // The oldest call not yet reported: an incoming set-up or a group call.
    CallHandleResult GetNewIncomingCall(CallInfo& info);
    CallResult GetCallParameter(std::int32_t handle, CallInfo& info);
    CallResult ActivatePtt(std::int32_t handle, std::uint8_t priority);
    CallResult ReleasePtt(std::int32_t handle);
    CallResult IncomingCallConnect(std::int32_t handle);
    CallResult Disconnect(std::int32_t handle, std::uint8_t cause);
    CallResult DeleteItem(std::int32_t handle);
    // The API record of a handle 1 to 255, else null.
    CCallRecord* RecordOf(std::int32_t handle);

    // Sends the audio channel assignment at once (voice reference 0 frees
    // the channel): false for a channel not granted or a send that failed.
    bool SendChannelAssignment(std::uint32_t voiceReference, std::uint16_t callId, std::uint16_t channel);

    // Finders: each returns the record with its lock taken (or an empty
    // lock), holding only the lock of the record it returns.
    CallLock FindFreeCallRecord();
    CallLock FindCallRecordById(std::uint16_t id);
    // The outgoing set-up with that id, else (for a live id) the one still
    // without an id, deleted or not: its phase decides what the message does.
    CallLock FindOutgoingCallRecord(std::uint16_t id);
    CallLock FindFreeSecondaryCallRecord();
    CallLock FindSecondaryCallRecordById(std::uint16_t id);

    // Every API record in use is released with cause 15; records of the
    // second table are ended too, without any message. The link's close at
    // shut-down does the same: the next session's ids name other calls.
    void ReleaseAllOnLinkLoss();
    // Every API record with a state other than 0 is ended with cause 0.
    void ReleaseAllAfterSendFailure();
    // Frees every record of both tables and forgets the refusals (the
    // end-to-end tests, between two tests on the library's tables).
    void Reset();

    // Runs one event on the record whose lock the caller took (a finder's or
    // an export's); the lock is given up when the event is done. Returns the
    // action's result (the export's), or Refused.
    CallResult Dispatch(CallLock lock, CallEvent event, const CallEventInput& input = {});
    // The same for an event whose result no one reads: the gateway's
    // messages, the timers, the link's loss.
    void Deliver(CallLock lock, CallEvent event, const CallEventInput& input = {})
    {
        static_cast<void>(Dispatch(std::move(lock), event, input));
    }
    // Refused events and unnamed phases since the tables were built or reset.
    std::uint32_t RefusedTransitions() const { return m_refused.load(std::memory_order_relaxed); }

private:
    // The gateway's call messages: each finds the record a message is for
    // and hands it the message as an event; one for which no record is found
    // is ignored.
    void OnProceeding(const GatewayMessage::OutgoingCallProgress& m);
    void OnAlerting(const GatewayMessage::OutgoingCallAlert& m);
    void OnConnect(const GatewayMessage::CallConnected& m);
    void OnTransmissionState(const GatewayMessage::CallTransmissionState& m);
    void OnIncomingSetup(const GatewayMessage::IncomingCallSetup& m);
    void OnRelease(const GatewayMessage::CallReleased& m);
    void OnInformation(const GatewayMessage::CallStateInformation& m);
    void OnTransmissionCeased(const GatewayMessage::TransmissionCeased& m);
    void OnTransmissionGranted(const GatewayMessage::TransmissionGranted& m);
    void OnTransmissionGrantedOther(const GatewayMessage::TransmissionGrantedOther& m);
    // The permission is received but has no effect.
    void OnTransmissionPermission(const GatewayMessage::TransmissionPermission&) { }
    void OnOtherCall(const GatewayMessage::OtherCallInformation& m);
    void OnOtherCallReleased(const GatewayMessage::OtherCallRelease& m);

    template <typename Msg> void ToCallById(CallEvent event, const Msg& m);
    template <typename Msg> void ToOutgoingCall(CallEvent event, const Msg& m);
    CallLock SecondThenApi(std::uint16_t id);
    bool OutgoingSetupWithoutId();
    bool IncomingIndividualFrom(const TetraAddress& party);
    CallResult PttExport(CCallRecord& r, bool refuseMarkedType, CallEvent event, std::uint8_t priority);
    TetraAddress Outward(TetraAddress address);
    void FillCallInfo(const CCallRecord& r, CallInfo& info, bool newIncoming);
    CallResult SendQueued(CCallRecord& r, CCallOutbox& outbox, CallResult result, bool& failed, bool& endAll);
    void CountRefusal() { m_refused.fetch_add(1, std::memory_order_relaxed); }

    IGatewaySender& m_sender;
    CApiState& m_state;
    ITimerSource& m_timers;
    ICallAudio& m_audio;
    // Two application threads could both pass the duplicate checks of a
    // set-up before either claims a record; the checks and the claim run
    // under this lock.
    std::mutex m_setupClaim;
    std::atomic<std::uint32_t> m_refused { 0 };
};
