/*
 * Drives the call tables end to end through the fixture. API calls such as Setup, ActivatePtt and
 * DeleteItem go in directly, gateway messages built with CIncoming or raw CMessage bytes go in
 * through the router, and env.Take shows what was sent. Each test follows one call's life through
 * set-up, connection, grant and cease, release and deletion, with timers advanced by hand. Later
 * tests cover link loss, argument checks, damaged or repeated messages, and threads racing timers,
 * messages and deletions. Handles are 1-based indexes into calls.api.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

#include "CallFixture.h"
#include "korvalden/KorvaldenApi.h"

namespace {

using Connected = CIncoming<CallConnected>;
using SetupMessage = CIncoming<IncomingCallSetup>;

// An 80-byte connect with hook 1 and voice reference 0x55. In these tests grant 0 gives the own
// call the transmission and grant 1 holds it back.
Connected Connect(std::uint16_t id, std::uint32_t grant, bool duplex = false, std::uint32_t timeoutCode = 0)
{
    Connected m(80);
    m.Set(CallConnected::CallId, id).Set(CallConnected::CallTimeout, timeoutCode).Set(CallConnected::HookMethod, 1);
    m.Set(CallConnected::Duplex, duplex ? 1 : 0).Set(CallConnected::Grant, grant);
    m.Set(CallConnected::VoiceReference, 0x55);
    return m;
}

// A 192-byte set-up with a present calling TSI. Communication type 1 makes it a group call in the
// tests below.
SetupMessage IncomingSetup(
    std::uint16_t id, const TetraAddress& caller, std::uint32_t hookMethod, bool duplex, std::uint32_t commType = 0)
{
    SetupMessage m(192);
    m.Set(IncomingCallSetup::CallId, id).Set(IncomingCallSetup::HookMethod, hookMethod);
    m.Set(IncomingCallSetup::Duplex, duplex ? 1 : 0).Set(IncomingCallSetup::CommunicationType, commType);
    m.Set(IncomingCallSetup::CallingPresent, 1).SetTsi(IncomingCallSetup::CallingTsi, caller);
    m.Set(IncomingCallSetup::VoiceReference, 0x77);
    return m;
}

// An 8-byte release naming the call and its cause.
CIncoming<CallReleased> Release(std::uint16_t id, std::uint8_t cause)
{
    CIncoming<CallReleased> m(8);
    m.Set(CallReleased::CallId, id).Set(CallReleased::Cause, cause);
    return m;
}

// A 36-byte progress message that gives an outgoing set-up its id. It may also carry a set-up
// time-out code, where 0 keeps the default 60 s.
CIncoming<OutgoingCallProgress> Proceeding(std::uint16_t id, std::uint32_t setupTimeoutCode = 0)
{
    CIncoming<OutgoingCallProgress> m(36);
    m.Set(OutgoingCallProgress::CallId, id).Set(OutgoingCallProgress::SetupTimeout, setupTimeoutCode);
    return m;
}

TEST_F(CallTest, OutgoingSimplexCallWithGrantAndCeasing)
{
    TetraAddress party = Tsi(2002, 0, 0);
    // Arguments are party, priority 3, type 1 and hook 0. Type 1 goes out as simplex
    // point-to-point with set-up word 2.
    const std::int32_t h = calls.Setup(party, 3, 1, 0).handle;
    ASSERT_EQ(h, 1);
    EXPECT_EQ(Value(party.u.tsi.mcc), 262) << "own network written back into the caller's address";
    auto sent = env.Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, ToWire(OutgoingCallSetup::kType));
    ASSERT_EQ(sent[0].payload.size(), 116u);
    EXPECT_EQ(Field(sent[0], OutgoingCallSetup::HookMethod), 0u);
    EXPECT_EQ(Field(sent[0], OutgoingCallSetup::Duplex), 0u) << "simplex";
    EXPECT_EQ(Field(sent[0], OutgoingCallSetup::CommunicationType), 0u) << "point-to-point";
    EXPECT_EQ(Field(sent[0], OutgoingCallSetup::Priority), 3u);
    EXPECT_EQ(Field(sent[0], OutgoingCallSetup::SetupWord), 2u);
    const TetraAddress called = FieldTsi(sent[0], OutgoingCallSetup::CalledTsi);
    EXPECT_EQ(Value(called.u.tsi.mcc), 262);
    EXPECT_EQ(Value(called.u.tsi.mnc), 1);
    EXPECT_EQ(Value(called.u.tsi.ssi), 2002u);
    EXPECT_EQ(Info(h).phase, 1);
    EXPECT_NE(calls.api[0].TimerId(CallTimer::Setup), 0u);
    // With no id yet, Disconnect answers Done but sends nothing, because no message can name the
    // call.
    EXPECT_EQ(calls.Disconnect(h, 0), CallResult::Done) << "a set-up without an id yet is not ended";
    EXPECT_TRUE(env.Take().empty());

    // Grant 0 connects the own call: phase 0, talkState 2 and pttState 3, with the TSI's network
    // part cleared when handed out. The connect also stops the set-up timer.
    Connect(100, 0).Deliver(router);
    CallInfo info = Info(h);
    EXPECT_EQ(info.phase, 0);
    EXPECT_EQ(info.ownCall, 1);
    EXPECT_EQ(info.talkState, 2);
    EXPECT_EQ(info.pttState, 3);
    EXPECT_EQ(Value(info.calledParty.u.tsi.mcc), 0) << "own network stripped when handed out";
    EXPECT_EQ(Value(info.talkingParty.u.tsi.ssi), 1001u);
    EXPECT_EQ(calls.api[0].TimerId(CallTimer::Setup), 0u);

    // ReleasePtt sends a cease request naming id 100. talkState drops to 0 only when the gateway's
    // TransmissionCeased arrives.
    EXPECT_EQ(calls.ReleasePtt(h), CallResult::Done);
    sent = env.Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Field(sent[0], TransmissionCeaseRequest::CallId), 100u);
    CIncoming<TransmissionCeased> ceased;
    ceased.Set(TransmissionCeased::CallId, 100).Deliver(router);
    EXPECT_EQ(Info(h).talkState, 0);

    // Priority 9 is refused. Priority 2 is sent in the demand, and pttState becomes 1 while
    // waiting.
    EXPECT_EQ(calls.ActivatePtt(h, 9), CallResult::BadArgument);
    EXPECT_EQ(calls.ActivatePtt(h, 2), CallResult::Done);
    sent = env.Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Field(sent[0], TransmissionDemand::Priority), 2u);
    EXPECT_EQ(Info(h).pttState, 1);

    Release(100, 1).Deliver(router);
    info = Info(h);
    EXPECT_EQ(info.phase, 2);
    EXPECT_EQ(info.disconnectCause, 1);
    // Once released, the call answers AlreadyEnded and sends nothing. Its record stays until
    // DeleteItem, after which the handle names no call.
    EXPECT_EQ(calls.Disconnect(h, 0), CallResult::AlreadyEnded) << "an ended call sends nothing";
    EXPECT_TRUE(env.Take().empty());
    EXPECT_EQ(calls.DeleteItem(h), CallResult::Done);
    EXPECT_EQ(calls.GetCallParameter(h, info), CallResult::NoCall);
}

TEST_F(CallTest, OutgoingDuplexCall)
{
    TetraAddress party = Tsi(2002);
    // Type 0 with the hook argument left out gives an individual duplex call, sent with hook 1.
    const std::int32_t h = calls.Setup(party, 0, 0).handle;
    auto sent = env.Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Field(sent[0], OutgoingCallSetup::HookMethod), 1u)
        << "CallSetup uses hook signalling for individual calls";
    EXPECT_EQ(Field(sent[0], OutgoingCallSetup::Duplex), 1u);
    Connect(7, 0, true).Deliver(router);
    const CallInfo info = Info(h);
    EXPECT_EQ(info.callType, 0);
    EXPECT_EQ(info.talkState, 3);
    EXPECT_EQ(info.pttState, 3);
    // After the duplex connect, talkState is 3 and ActivatePtt is refused with NoPttInCall.
    EXPECT_EQ(calls.ActivatePtt(h, 0), CallResult::NoPttInCall) << "no PTT in a duplex call";
}

TEST_F(CallTest, IncomingCallWithHookSignallingIsAcknowledgedAtOnceAndConnectedLater)
{
    // Hook method 1 is acknowledged at once, simplex like the set-up.
    IncomingSetup(300, Tsi(4004), 1, false).Deliver(router);
    auto sent = env.Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Field(sent[0], IncomingCallAcknowledge::CallId), 300u);
    EXPECT_EQ(Field(sent[0], IncomingCallAcknowledge::Duplex), 0u) << "simplex";

    CallInfo info {};
    const std::int32_t h = calls.GetNewIncomingCall(info).handle;
    ASSERT_EQ(h, 1);
    EXPECT_EQ(info.phase, 1);
    EXPECT_EQ(info.ownCall, 0);
    EXPECT_EQ(Value(info.callingParty.u.tsi.ssi), 4004u);
    EXPECT_EQ(info.flags & 4, 4) << "hook signalling";
    // GetNewIncomingCall hands out each call once; the next query answers NoneNew.
    EXPECT_EQ(calls.GetNewIncomingCall(info).result, CallResult::NoneNew) << "reported once";

    // Accepting sends the connect with hook 1 and starts the connect timer. The gateway's
    // transmission state with grant 0 connects the call and stops that timer.
    EXPECT_EQ(calls.IncomingCallConnect(h), CallResult::Done);
    sent = env.Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Field(sent[0], IncomingCallConnect::HookMethod), 1u);
    EXPECT_NE(calls.api[0].TimerId(CallTimer::Connect), 0u);

    CIncoming<CallTransmissionState> state;
    state.Set(CallTransmissionState::CallId, 300).Set(CallTransmissionState::Grant, 0).Deliver(router);
    info = Info(h);
    EXPECT_EQ(info.phase, 0);
    EXPECT_EQ(info.talkState, 2) << "granted after the library's request";
    EXPECT_EQ(calls.api[0].TimerId(CallTimer::Connect), 0u);
}

TEST_F(CallTest, DirectIncomingCallIsNotAcknowledged)
{
    // Hook method 0 is not acknowledged. The record then reports HookOption 1.
    IncomingSetup(301, Tsi(4004), 0, false).Deliver(router);
    EXPECT_TRUE(env.Take().empty());
    EXPECT_EQ(calls.api[0].HookOption(), 1);
}

TEST_F(CallTest, IncomingGroupCallIsReportedOnceAndEncryptedOnesAreMuted)
{
    SetupMessage setup = IncomingSetup(500, Tsi(4004), 0, false, 1);
    // Encryption 1 with grant 3 gives a group call connected at once. It has talkState 1 with
    // caller 4004 talking, the group SSI 9000 as called party and flag bit 2, receive muted.
    setup.Set(IncomingCallSetup::Encryption, 1).Set(IncomingCallSetup::Grant, 3);
    setup.Set(IncomingCallSetup::GroupIsSsi, 1).Set(IncomingCallSetup::GroupSsi, 9000);
    setup.Deliver(router);
    CallInfo info {};
    const std::int32_t h = calls.GetNewIncomingCall(info).handle;
    ASSERT_EQ(h, 1);
    EXPECT_EQ(info.phase, 0);
    EXPECT_EQ(info.callType, 2);
    EXPECT_EQ(info.talkState, 1);
    EXPECT_EQ(Value(info.talkingParty.u.tsi.ssi), 4004u);
    EXPECT_EQ(Value(info.calledParty.u.tsi.ssi), 9000u);
    EXPECT_EQ(info.flags & 2, 2) << "encrypted: receive muted";
    EXPECT_EQ(calls.GetNewIncomingCall(info).result, CallResult::NoneNew);
    // A second set-up with id 500 finds the call already known and leaves api[1] free.
    setup.Deliver(router);
    EXPECT_EQ(calls.api[1].State(), CallState::Free) << "a repeated set-up takes no second record";
}

// A new call takes nothing from the record's last one: a group call after a
// direct individual call on the same record reports what it would on a
// fresh record.
TEST_F(CallTest, IncomingGroupCallFlagsDoNotDependOnTheRecordsLastCall)
{
    SetupMessage group = IncomingSetup(600, Tsi(4004), 0, false, 1);
    group.Set(IncomingCallSetup::GroupIsSsi, 1).Set(IncomingCallSetup::GroupSsi, 9000);
    group.Deliver(router);
    CallInfo fresh {};
    ASSERT_EQ(calls.GetNewIncomingCall(fresh).handle, 1);
    // The result is ignored. The deletion frees api[0], so each following set-up lands on the same
    // record.
    static_cast<void>(calls.DeleteItem(1));
    IncomingSetup(601, Tsi(4005), 0, false).Deliver(router);
    ASSERT_EQ(calls.api[0].HookOption(), 1);
    static_cast<void>(calls.DeleteItem(1));
    // The same group message gets a new id and voice reference, so it is not a repeat. Reading
    // 0x78 back shows the record took the new call's values.
    group.Set(IncomingCallSetup::CallId, 602).Set(IncomingCallSetup::VoiceReference, 0x78);
    group.Deliver(router);
    CallInfo after {};
    ASSERT_EQ(calls.GetNewIncomingCall(after).handle, 1);
    // The flags must equal those of the group call on the fresh record, even though the record
    // last carried a direct call with hook option 1.
    EXPECT_EQ(after.flags, fresh.flags);
    EXPECT_EQ(calls.api[0].VoiceReference(), 0x78u);
}

// A "present" field is one byte: a clear flag with a set byte after it is
// absent, and the field it announces is not applied.
TEST_F(CallTest, PresentFlagsAreSingleBytes)
{
    struct Case {
        const char* what;
        std::uint16_t type;
        std::size_t flagAt, length, valueAt;
        std::uint32_t value;
    };
    const Case cases[] = {
        { "16 basic service (circuit mode)", ToWire(OutgoingCallProgress::kType),
            OffsetOf(OutgoingCallProgress::BasicServicePresent), 40, OffsetOf(OutgoingCallProgress::CircuitMode), 1 },
        { "17 call status (4)", ToWire(OutgoingCallAlert::kType), OffsetOf(OutgoingCallAlert::CallStatusPresent), 44,
            OffsetOf(OutgoingCallAlert::CallStatus), 4 },
        { "26 call status (4)", ToWire(CallStateInformation::kType), OffsetOf(CallStateInformation::CallStatusPresent),
            80, OffsetOf(CallStateInformation::CallStatus), 4 },
        { "26 basic service (circuit mode)", ToWire(CallStateInformation::kType),
            OffsetOf(CallStateInformation::BasicServicePresent), 80, OffsetOf(CallStateInformation::CircuitMode), 1 },
    };
    // Each case starts an outgoing call and gives it id 100 with Proceeding. Then the message is
    // delivered twice, first with only the byte after the flag set and then with the flag byte set
    // too.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calls.Reset();
        TetraAddress party = Tsi(2002);
        const std::int32_t h = calls.Setup(party, 0, 1, 0).handle;
        ASSERT_GT(h, 0);
        Proceeding(100).Deliver(router);
        env.Take();
        // Every message of the table starts with the call id.
        CMessage m(c.length);
        m.U16(OffsetOf(CallStateInformation::CallId), 100).U8(c.flagAt + 1, 1).U32(c.valueAt, c.value);
        m.Deliver(router, c.type);
        // The value alone, with its flag clear, must neither end the call nor send anything.
        EXPECT_NE(Info(h).phase, 2) << "ended with cause " << int(Info(h).disconnectCause);
        EXPECT_TRUE(env.Take().empty());
        m.U8(c.flagAt, 1).Deliver(router, c.type);
        // With the flag set, each case's value ends the call, so phase 2 shows that the field was
        // applied.
        EXPECT_EQ(Info(h).phase, 2) << "the flag set: the field applies";
        static_cast<void>(calls.DeleteItem(h));
    }
}

// The information message's time-out flags are single bytes too: a clear
// flag with a set byte after it leaves the call time-out and the set-up
// timer as they are.
TEST_F(CallTest, InformationTimeoutFlagsAreSingleBytes)
{
    TetraAddress party = Tsi(2002);
    const std::int32_t h = calls.Setup(party, 0, 1, 0).handle;
    ASSERT_GT(h, 0);
    Proceeding(100).Deliver(router);
    const CCallRecord& r = calls.api[0];
    // The current time-out and timer id are kept to show that the first delivery changes neither.
    const std::uint32_t timeout = r.CallTimeout();
    const std::uint32_t setupTimer = r.TimerId(CallTimer::Setup);
    ASSERT_NE(setupTimer, 0u);
    CMessage info(80);
    // Each flag's following byte and each value are set, but the flags themselves are left clear.
    info.U16(OffsetOf(CallStateInformation::CallId), 100).U8(OffsetOf(CallStateInformation::CallTimeoutPresent) + 1, 1);
    info.U32(OffsetOf(CallStateInformation::CallTimeout), 14);
    info.U8(OffsetOf(CallStateInformation::SetupTimeoutPresent) + 1, 1);
    info.U32(OffsetOf(CallStateInformation::SetupTimeout), 4);
    info.Deliver(router, ToWire(CallStateInformation::kType));
    EXPECT_EQ(r.CallTimeout(), timeout);
    EXPECT_EQ(r.TimerId(CallTimer::Setup), setupTimer);
    // Setting both flags applies both fields. Call time-out code 14 becomes
    // CallTimeoutSeconds(14), 1800 s, and set-up code 4 restarts the set-up timer with a new id.
    info.U8(OffsetOf(CallStateInformation::CallTimeoutPresent), 1);
    info.U8(OffsetOf(CallStateInformation::SetupTimeoutPresent), 1)
        .Deliver(router, ToWire(CallStateInformation::kType));
    EXPECT_EQ(r.CallTimeout(), CallTimeoutSeconds(14));
    EXPECT_NE(r.TimerId(CallTimer::Setup), setupTimer) << "restarted";
    static_cast<void>(calls.DeleteItem(h));
}

TEST_F(CallTest, OwnGroupCallSetUpIsReportedAsRunning)
{
    TetraAddress group = Tsi(9000);
    const std::int32_t h = calls.Setup(group, 0, 2, 0).handle;
    Proceeding(77).Deliver(router);
    ASSERT_EQ(calls.api[0].State(), CallState::OutgoingSetup);
    CallInfo info {};
    // GetNewIncomingCall also reports an own group call once it has its id, but as running (phase
    // 0, talkState 0, ownCall 0) while GetCallParameter still shows the set-up.
    ASSERT_EQ(calls.GetNewIncomingCall(info).handle, h);
    EXPECT_EQ(info.phase, 0) << "only an incoming set-up is reported as one";
    EXPECT_EQ(info.talkState, 0);
    EXPECT_EQ(info.ownCall, 0);
    EXPECT_EQ(Info(h).phase, 1) << "its own parameters still show the set-up";
}

TEST_F(CallTest, QueuedAndDeniedTransmission)
{
    TetraAddress party = Tsi(2002);
    const std::int32_t h = calls.Setup(party, 0, 2, 0).handle;
    CIncoming<OutgoingCallAlert> alerting;
    // Call status 1 in the alerting message sets flag bit 1 on the call.
    alerting.Set(OutgoingCallAlert::CallId, 40).Set(OutgoingCallAlert::CallStatusPresent, 1);
    alerting.Set(OutgoingCallAlert::CallStatus, 1).Deliver(router);
    EXPECT_EQ(Info(h).flags & 1, 1);
    // The connect with grant 1 leaves pttState 2, held back.
    Connect(40, 1).Deliver(router);
    env.Take();
    EXPECT_EQ(Info(h).pttState, 2) << "not granted: held back";
    EXPECT_EQ(calls.ActivatePtt(h, 1), CallResult::Done);
    EXPECT_EQ(env.Take().size(), 1u) << "connected clears the queued mark, so the demand goes out";
    CIncoming<TransmissionGranted> granted;
    // A grant message naming the own TSI with grant 1 counts as a denial, so pttState stays 2.
    granted.Set(TransmissionGranted::CallId, 40).Set(TransmissionGranted::Grant, 1);
    granted.Set(TransmissionGranted::RequesterMcc, env.own.u.tsi.mcc)
        .Set(TransmissionGranted::RequesterMnc, env.own.u.tsi.mnc);
    granted.Set(TransmissionGranted::RequesterSsi, env.own.u.tsi.ssi).Deliver(router);
    EXPECT_EQ(Info(h).pttState, 2) << "denied";

    // With the queued mark set by hand, ActivatePtt answers Done but sends no demand.
    calls.api[0].SetQueued(true);
    EXPECT_EQ(calls.ActivatePtt(h, 1), CallResult::Done);
    EXPECT_TRUE(env.Take().empty()) << "a queued call sends nothing";
    EXPECT_EQ(Info(h).pttState, 2);
}

TEST_F(CallTest, HangTimeExpiryEndsTheCall)
{
    // In the information message the ending frees the call's channel at the
    // gateway; in the alerting message the call has none yet.
    struct Case {
        std::uint16_t type, size;
        std::size_t statusAt;
        bool connected, channelFreed;
    };
    // One case per message that carries call status 4. Only the connected call has its channel
    // freed at the gateway.
    for (const Case c :
        { Case { ToWire(OutgoingCallAlert::kType), 44, OffsetOf(OutgoingCallAlert::CallStatusPresent), false, false },
            Case { ToWire(CallStateInformation::kType), 80, OffsetOf(CallStateInformation::CallStatusPresent), true,
                true } }) {
        SCOPED_TRACE(c.type);
        TetraAddress party = Tsi(2002);
        // The call is set up with hook 1, and only the second case connects it as id 41. The
        // alerting message then names id 41 for the case that has no connect.
        const std::int32_t h = calls.Setup(party, 0, 1, 1).handle;
        if (c.connected)
            Connect(41, 0).Deliver(router);
        // Channel 1 is given by hand, so a freeing assignment can show up.
        calls.api[0].SetAudioChannel(1);
        env.Take();
        env.assignments.clear();
        // In both the status follows its present flag in the next word.
        static_assert(OffsetOf(OutgoingCallAlert::CallStatus) == OffsetOf(OutgoingCallAlert::CallStatusPresent) + 4);
        static_assert(
            OffsetOf(CallStateInformation::CallStatus) == OffsetOf(CallStateInformation::CallStatusPresent) + 4);
        CMessage status(c.size);
        // The present flag is written as a whole word of 1, followed by status 4.
        status.U16(OffsetOf(CallStateInformation::CallId), 41).U32(c.statusAt, 1).U32(c.statusAt + 4, 4);
        status.Deliver(router, c.type);
        const CallInfo info = Info(h);
        EXPECT_EQ(info.phase, 2);
        // Status 4 ends the call with cause 13 and sends one disconnect request with cause 13.
        EXPECT_EQ(info.disconnectCause, 13);
        const auto sent = env.Take();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(Field(sent[0], CallDisconnectRequest::Cause), 13u);
        ASSERT_EQ(env.assignments.size(), c.channelFreed ? 1u : 0u);
        if (c.channelFreed) {
            EXPECT_EQ(env.assignments[0].reference, 0u);
            EXPECT_EQ(env.assignments[0].callId, 41);
            EXPECT_EQ(env.assignments[0].channel, 1);
        }
        // Clears the channel index set by hand before the record is deleted.
        calls.api[0].SetAudioChannel(65535);
        EXPECT_EQ(calls.DeleteItem(h), CallResult::Done);
    }
}

TEST_F(CallTest, TimersEndCallsAndNeverSendForAMissingId)
{
    TetraAddress party = Tsi(2002);
    // With no progress message the call has no id. Its default set-up time-out of 60 s ends it
    // with cause 8, and nothing is sent.
    const std::int32_t a = calls.Setup(party, 0, 1, 1).handle;
    env.Take();
    timers.Advance(60000);
    EXPECT_EQ(Info(a).disconnectCause, 8);
    EXPECT_TRUE(env.Take().empty()) << "no disconnect for call id 0";
    static_cast<void>(calls.DeleteItem(a));

    const std::int32_t b = calls.Setup(party, 0, 1, 1).handle;
    // At 4999 ms the call is still in set-up. The 5000th ms ends it with a disconnect naming id 77
    // and cause 8.
    Proceeding(77, 3).Deliver(router); // set-up time-out code 3: 5 s
    env.Take();
    timers.Advance(4999);
    EXPECT_EQ(Info(b).phase, 1);
    timers.Advance(1);
    EXPECT_EQ(Info(b).disconnectCause, 8);
    auto sent = env.Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Field(sent[0], CallDisconnectRequest::CallId), 77u);
    EXPECT_EQ(Field(sent[0], CallDisconnectRequest::Cause), 8u);
    static_cast<void>(calls.DeleteItem(b));

    const std::int32_t c = calls.Setup(party, 0, 1, 0).handle;
    Connect(78, 0, false, 1).Deliver(router); // call time-out code 1: 30 s
    env.Take();
    // The call time-out of 30 s ends only the own transmission: a cease request goes out and
    // talkState drops to 0.
    timers.Advance(30000);
    EXPECT_EQ(Info(c).talkState, 0);
    sent = env.Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, ToWire(TransmissionCeaseRequest::kType));
}

// A set-up deleted before its id came stays in the table, deleted, so that
// its id can never go to the next set-up; what ends it frees it.
TEST_F(CallTest, DeletedSetupWithoutIdIsFreedWhenItEnds)
{
    TetraAddress party = Tsi(2002);
    // Round 0 ends the deleted set-up by its set-up timer after 60000 ms. Round 1 ends it by link
    // loss.
    for (int ending = 0; ending < 2; ++ending) {
        const std::int32_t h = calls.Setup(party, 0, 1, 1).handle;
        ASSERT_EQ(h, 1);
        env.Take();
        EXPECT_EQ(calls.DeleteItem(h), CallResult::Done);
        EXPECT_FALSE(calls.api[0].IsFree());
        // While the deleted set-up without an id holds api[0], another set-up is refused with
        // NoFreeRecord.
        EXPECT_EQ(calls.Setup(party, 0, 1, 1).result, CallResult::NoFreeRecord) << "one set-up without an id at a time";
        if (ending == 0)
            timers.Advance(60000);
        else
            calls.ReleaseAllOnLinkLoss();
        EXPECT_TRUE(calls.api[0].IsFree()) << ending;
        EXPECT_TRUE(env.Take().empty()) << "nothing names a call without an id";
    }
    // Its id comes: the call is ended at the gateway, and the record keeps
    // the id, taking the call's later messages, until the call's release.
    const std::int32_t h = calls.Setup(party, 0, 1, 1).handle;
    env.Take();
    EXPECT_EQ(calls.DeleteItem(h), CallResult::Done);
    // The id arrives after the deletion, so the call is disconnected with cause 0 at once.
    Proceeding(77, 3).Deliver(router);
    auto sent = env.Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Field(sent[0], CallDisconnectRequest::CallId), 77u);
    EXPECT_EQ(Field(sent[0], CallDisconnectRequest::Cause), 0u);
    const std::int32_t next = calls.Setup(party, 0, 1, 1).handle;
    EXPECT_EQ(next, 2) << "the deleted call has its id: a new set-up may start";
    Connect(77, 0).Deliver(router);
    // Connect 77 goes to the deleted record in api[0], so the new set-up in api[1] keeps id 0. The
    // release then frees api[0], and the next connect, 78, reaches api[1].
    EXPECT_EQ(calls.api[1].CallId(), 0) << "the deleted call's messages stay with it";
    Release(77, 1).Deliver(router);
    EXPECT_TRUE(calls.api[0].IsFree());
    Connect(78, 0).Deliver(router);
    EXPECT_EQ(calls.api[1].CallId(), 78);
}

// Calls that end before the application is told of them have no handle
// anyone knows; when the table is full they make room for new calls.
TEST_F(CallTest, CallsEndedBeforeTheyWereReportedDoNotFillTheTable)
{
    // Fills all kCallRecords records with calls released before being fetched. Even rounds are
    // hook-signalled individual calls, which are acknowledged, and odd rounds are group calls.
    // None is reported afterwards.
    for (std::uint16_t i = 0; i < kCallRecords; ++i) {
        const std::uint16_t id = static_cast<std::uint16_t>(1000 + i);
        if (i % 2 == 0) {
            IncomingSetup(id, Tsi(4004), 1, false).Deliver(router);
        } else {
            SetupMessage group = IncomingSetup(id, Tsi(4004), 0, false, 1);
            group.Set(IncomingCallSetup::GroupIsSsi, 1).Set(IncomingCallSetup::GroupSsi, 9000);
            group.Deliver(router);
        }
        Release(id, 1).Deliver(router);
    }
    env.Take();
    CallInfo info {};
    EXPECT_EQ(calls.GetNewIncomingCall(info).result, CallResult::NoneNew);

    // With the table full of unreported ended calls, a new incoming call is acknowledged and
    // reported, and an outgoing set-up still finds a record.
    IncomingSetup(3000, Tsi(5005), 1, false).Deliver(router);
    auto sent = env.Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, ToWire(IncomingCallAcknowledge::kType)) << "taken, not refused as busy";
    const std::int32_t incoming = calls.GetNewIncomingCall(info).handle;
    EXPECT_GT(incoming, 0);
    EXPECT_EQ(Value(info.callingParty.u.tsi.ssi), 5005u);
    TetraAddress party = Tsi(2002);
    EXPECT_GT(calls.Setup(party, 0, 1, 1).handle, 0);
    // A reported call that ended is the application's to delete: it stays.
    Release(3000, 1).Deliver(router);
    EXPECT_EQ(Info(incoming).disconnectCause, 1);
}

TEST_F(CallTest, TimeoutCodes)
{
    // Call time-out code 0 and code 15 both give 0 s and code 14 gives 1800 s. Set-up code 0 gives
    // 60 s and code 4 gives 10 s.
    EXPECT_EQ(CallTimeoutSeconds(0), 0u);
    EXPECT_EQ(CallTimeoutSeconds(14), 1800u);
    EXPECT_EQ(CallTimeoutSeconds(15), 0u);
    EXPECT_EQ(SetupTimeoutSeconds(0), 60u);
    EXPECT_EQ(SetupTimeoutSeconds(4), 10u);
}

TEST_F(CallTest, LinkLossEndsCallsOfBothTablesAndPttNeedsTheLink)
{
    TetraAddress party = Tsi(2002);
    const std::int32_t h = calls.Setup(party, 0, 1, 0).handle;
    Connect(90, 0).Deliver(router);
    CIncoming<OtherCallInformation> other(80);
    // The other-call message announces id 91, and the set-up with the second-table mark puts it
    // into second[0] in IncomingSetup.
    other.Set(OtherCallInformation::CallId, 91).Deliver(router);
    SetupMessage setup = IncomingSetup(91, Tsi(4004), 0, true);
    setup.Set(IncomingCallSetup::SecondTableMarks, 1);
    setup.Deliver(router);
    EXPECT_EQ(calls.second[0].State(), CallState::IncomingSetup);
    env.Take();

    calls.ReleaseAllOnLinkLoss();
    EXPECT_EQ(Info(h).disconnectCause, 15);
    // The second-table call's id becomes 65535 - 15 = 65520, which the ids test below shows to lie
    // outside the live range.
    EXPECT_EQ(calls.second[0].CallId(), 65535 - 15);
    EXPECT_TRUE(env.Take().empty()) << "the link is gone: nothing is sent";

    static_cast<void>(calls.DeleteItem(h));
    const std::int32_t g = calls.Setup(party, 0, 1, 0).handle;
    Connect(92, 0).Deliver(router);
    env.Take();
    // With the link down, ActivatePtt answers NotSent and the call ends with cause 0.
    env.connected = false;
    EXPECT_EQ(calls.ActivatePtt(g, 0), CallResult::NotSent);
    EXPECT_EQ(Info(g).disconnectCause, 0) << "every live call ends with cause 0";
}

TEST_F(CallTest, SetupArgumentChecks)
{
    TetraAddress party = Tsi(2002);
    struct Case {
        const char* name;
        std::uint8_t priority, type;
        std::uint32_t hook;
    };
    // Refused cases: a group call (type 2) with hook 1, priority 17, type 5 and hook 2.
    const Case cases[] = {
        { "hook 1 with a group call", 0, 2, 1 },
        { "priority 17", 17, 0, 1 },
        { "type 5", 0, 5, 0 },
        { "hook 2", 0, 0, 2 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(calls.Setup(party, c.priority, c.type, c.hook).result, CallResult::BadArgument) << c.name;
    // SSI 0x1000000 needs 25 bits, and this SSI is refused.
    TetraAddress bad = Tsi(0x1000000);
    EXPECT_EQ(calls.Setup(bad, 0, 0, 0).result, CallResult::BadArgument);
    EXPECT_EQ(calls.Setup(party, 0, 5).result, CallResult::BadArgument);

    // A group set-up without a hook argument is sent with hook 0.
    EXPECT_EQ(calls.Setup(party, 0, 2).handle, 1);
    EXPECT_EQ(Field(env.Take()[0], OutgoingCallSetup::HookMethod), 0u) << "CallSetup uses hook 0 for a group call";
    EXPECT_EQ(calls.Setup(party, 0, 2).result, CallResult::NoFreeRecord) << "a set-up without an id is pending";

    IncomingSetup(600, Tsi(3003), 1, false).Deliver(router);
    // The connect with id 601 gives the pending set-up its id, so the next set-up is checked
    // against the party calling in.
    Connect(601, 0).Deliver(router); // the pending set-up gets its id
    TetraAddress caller = Tsi(3003);
    EXPECT_EQ(calls.Setup(caller, 0, 1, 1).result, CallResult::PartyCallingIn) << "the same party is calling in";

    env.sendSucceeds = false;
    // A failed send answers NotSent and frees the record it took, api[2].
    EXPECT_EQ(calls.Setup(party, 0, 1, 1).result, CallResult::NotSent);
    EXPECT_EQ(calls.api[2].State(), CallState::Free) << "the failed set-up freed its record";

    CallInfo unused {};
    EXPECT_EQ(calls.GetCallParameter(0, unused), CallResult::BadArgument);
    EXPECT_EQ(calls.GetCallParameter(256, unused), CallResult::BadArgument);
    // Cause 32 is refused. DeleteItem on the free record of handle 200 answers Done.
    EXPECT_EQ(calls.Disconnect(1, 32), CallResult::BadArgument);
    EXPECT_EQ(calls.DeleteItem(0), CallResult::BadArgument);
    EXPECT_EQ(calls.DeleteItem(200), CallResult::Done) << "a free record";
}

TEST_F(CallTest, NetworkCallIdsOutsideTheLiveRangeAreIgnored)
{
    // Ids 0, 16384 and 65520 lie outside the live range. Their set-ups and releases take no record
    // and send nothing.
    for (std::uint16_t id : { std::uint16_t { 0 }, std::uint16_t { 16384 }, std::uint16_t { 65520 } }) {
        IncomingSetup(id, Tsi(4004), 1, false).Deliver(router);
        Release(id, 1).Deliver(router);
    }
    for (const CCallRecord& r : calls.api)
        EXPECT_TRUE(r.IsFree());
    EXPECT_TRUE(env.Take().empty());

    IncomingSetup(700, Tsi(4004), 1, false).Deliver(router);
    env.Take();
    // A second set-up with id 700 from another caller is dropped: nothing is sent, the first
    // caller is kept and api[1] stays free.
    IncomingSetup(700, Tsi(5005), 1, false).Deliver(router);
    EXPECT_TRUE(env.Take().empty()) << "a repeated set-up is dropped without an answer";
    EXPECT_EQ(Value(calls.api[0].CallingParty().u.tsi.ssi), 4004u);
    EXPECT_TRUE(calls.api[1].IsFree());
}

TEST_F(CallTest, SecondTableRecordsAreReclaimed)
{
    // 600 announce-and-release rounds, each of which must still find its second-table record, so
    // released records have to return for reuse.
    for (std::uint16_t i = 0; i < 600; ++i) {
        const std::uint16_t id = static_cast<std::uint16_t>(1000 + i);
        CIncoming<OtherCallInformation> other(80);
        other.Set(OtherCallInformation::CallId, id).Deliver(router);
        ASSERT_TRUE(calls.FindSecondaryCallRecordById(id).owns_lock()) << "call " << i;
        CIncoming<OtherCallRelease> released;
        released.Set(OtherCallRelease::CallId, id).Deliver(router);
    }
}

TEST_F(CallTest, ReleaseClosesAChannelAboveTheGrantedCount)
{
    TetraAddress party = Tsi(2002);
    const std::int32_t h = calls.Setup(party, 0, 1, 1).handle;
    Connect(50, 0).Deliver(router);
    // Channel 3 lies above the granted count of 2 set afterwards.
    calls.api[0].SetAudioChannel(3);
    state.SetGrantedAudioChannels(2);
    EXPECT_EQ(calls.DeleteItem(h), CallResult::Done);
    // The deletion closes channel 3 locally through CloseChannel and sends no assignment for it.
    EXPECT_TRUE(env.assignments.empty()) << "the gateway only knows channels below the granted count";
    ASSERT_EQ(env.closed.size(), 1u);
    EXPECT_EQ(env.closed[0], 3);
}

TEST_F(CallTest, ShortAndRandomMessagesAreDropped)
{
    // A fixed seed makes the 20000 rounds the same on every run.
    std::mt19937 random(12345);
    const std::uint16_t types[] = { 16, 17, 18, 19, 20, 24, 26, 27, 28, 29, 30, 91, 92 };
    for (int round = 0; round < 20000; ++round) {
        const std::uint16_t type = types[random() % std::size(types)];
        // Random lengths from 0 to 259 bytes cover payloads both shorter and longer than each
        // message's least length.
        std::vector<std::uint8_t> bytes(random() % 260);
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(random());
        if (!bytes.empty() && random() % 2)
            bytes[0] = bytes[1 % bytes.size()] = 0; // small ids hit real records more often
        router.Dispatch(type, bytes);
        if (round % 500 == 0) {
            TetraAddress party = Tsi(2002);
            // Every 500 rounds a set-up with a random type from 0 to 4 gives the random messages
            // live records to hit. The 1 s timer step per round lets set-up and call timers fire
            // meanwhile.
            static_cast<void>(calls.Setup(party, 0, static_cast<std::uint8_t>(random() % 5), 0));
        }
        timers.Advance(1000);
    }
    // Whatever reached the records, every disconnect, cease or demand sent must name a live id.
    for (const SentMessage& m : env.Take()) {
        if (m.type == ToWire(CallDisconnectRequest::kType) || m.type == ToWire(TransmissionCeaseRequest::kType)
            || m.type == ToWire(TransmissionDemand::kType)) {
            // Each of them starts with the call id.
            EXPECT_TRUE(IsLiveCallId(static_cast<std::uint16_t>(FieldValue(m.payload, CallDisconnectRequest::CallId))))
                << "message " << m.type << " for a dead call";
        }
    }
    for (const std::uint16_t type : types) {
        const std::size_t least = FindGatewayMessage(type)->length;
        // The buffer is 4 bytes longer than the least length but the payload given is 1 byte short
        // of it. Only the length check, not the buffer's end, keeps the ids written at 1 from
        // being read.
        CMessage shortOne(least + 4);
        shortOne.U16(OffsetOf(CallDisconnectRequest::CallId), 1).U16(OffsetOf(OtherCallInformation::CallId), 1);
        router.Dispatch(type, GatewayPayload(shortOne.bytes.data(), least - 1));
    }
}

TEST_F(CallTest, TimersRacingReleasesLeakNothing)
{
    std::atomic<bool> stop { false };
    // The clock thread advances 20 s at a time while the workers run. Timers therefore expire
    // during set-ups, progress messages and deletions.
    std::thread clock([&] {
        while (!stop)
            timers.Advance(20000);
    });
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w) {
        workers.emplace_back([this, w] {
            std::mt19937 random(100 + w);
            for (int i = 0; i < 3000; ++i) {
                TetraAddress party = Tsi(2000 + w);
                const std::int32_t h = calls.Setup(party, 0, 1, 1).handle;
                if (h <= 0)
                    continue;
                // Ids are 1 + (w * 3000 + i) % 16000. The largest index, 3 * 3000 + 2999 = 11999,
                // gives id 12000, so ids never repeat across workers.
                const std::uint16_t id = static_cast<std::uint16_t>(1 + (w * 3000 + i) % 16000);
                Proceeding(id, 1 + random() % 2).Deliver(router);
                if (random() % 2)
                    std::this_thread::yield();
                // The deletion may race the progress message or the set-up timer, yet every record
                // must end up free.
                static_cast<void>(calls.DeleteItem(h));
            }
        });
    }
    for (auto& t : workers)
        t.join();
    stop = true;
    clock.join();
    // After all threads have joined, every API record must be free with no set-up timer left.
    for (const CCallRecord& r : calls.api) {
        EXPECT_TRUE(r.IsFree());
        EXPECT_EQ(r.TimerId(CallTimer::Setup), 0u);
    }
    for (const SentMessage& m : env.Take()) {
        if (m.type == ToWire(CallDisconnectRequest::kType)) {
            EXPECT_TRUE(IsLiveCallId(static_cast<std::uint16_t>(Field(m, CallDisconnectRequest::CallId))));
        }
    }
}

} // namespace
