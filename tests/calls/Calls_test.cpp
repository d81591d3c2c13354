#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

#include "CallFixture.h"
#include "api/KorvaldenApi.h"
#include "api/calls/CallExports.h"

namespace {

CMessage Connect(std::uint16_t id, std::uint32_t grant, bool duplex = false, std::uint32_t timeoutCode = 0)
{
    CMessage m(80);
    m.U16(0, id).U32(4, timeoutCode).U32(8, 1).U32(12, duplex ? 1 : 0).U32(16, grant).U32(72, 0x55);
    return m;
}

CMessage IncomingSetup(std::uint16_t id, const TetraAddress& caller, std::uint32_t hookMethod, bool duplex,
                       std::uint32_t commType = 0)
{
    CMessage m(192);
    m.U16(0, id).U32(8, hookMethod).U32(12, duplex ? 1 : 0).U32(24, commType).U8(48, 1).Tsi(52, caller);
    m.U32(156, 0x77);
    return m;
}

CMessage Release(std::uint16_t id, std::uint8_t cause)
{
    CMessage m(8);
    m.U16(0, id).U8(4, cause);
    return m;
}

CallInfo Info(std::int32_t handle)
{
    CallInfo info{};
    EXPECT_EQ(CallGetCallParameter(handle, &info), 0);
    return info;
}

TEST_F(CallTest, OutgoingSimplexCallWithGrantAndCeasing)
{
    TetraAddress party = Tsi(2002, 0, 0);
    const std::int32_t h = CallSetup2(&party, 3, 1, 0);
    ASSERT_EQ(h, 1);
    EXPECT_EQ(Value(party.u.tsi.mcc), 262) << "own network written back into the caller's address";
    auto sent = env.Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, kMsgOutgoingCallSetup);
    ASSERT_EQ(sent[0].payload.size(), 116u);
    EXPECT_EQ(sent[0].U32(4), 0u) << "hook method";
    EXPECT_EQ(sent[0].U32(8), 0u) << "simplex";
    EXPECT_EQ(sent[0].U32(20), 0u) << "point-to-point";
    EXPECT_EQ(sent[0].U32(32), 3u);
    EXPECT_EQ(sent[0].U32(36), 2u);
    EXPECT_EQ(sent[0].U16(40), 262);
    EXPECT_EQ(sent[0].U16(42), 1);
    EXPECT_EQ(sent[0].U32(44), 2002u);
    EXPECT_EQ(Info(h).phase, 1);
    EXPECT_NE(TheCallTables().api[0].TimerId(CallTimer::Setup), 0u);
    EXPECT_EQ(CallDisconnect(h, 0), 0) << "a set-up without an id yet is not ended";
    EXPECT_TRUE(env.Take().empty());

    Connect(100, 0).Deliver(kMsgCallConnect);
    CallInfo info = Info(h);
    EXPECT_EQ(info.phase, 0);
    EXPECT_EQ(info.ownCall, 1);
    EXPECT_EQ(info.talkState, 2);
    EXPECT_EQ(info.pttState, 3);
    EXPECT_EQ(Value(info.calledParty.u.tsi.mcc), 0) << "own network stripped when handed out";
    EXPECT_EQ(Value(info.talkingParty.u.tsi.ssi), 1001u);
    EXPECT_EQ(TheCallTables().api[0].TimerId(CallTimer::Setup), 0u);

    EXPECT_EQ(CallReleasePtt(h), 0);
    sent = env.Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, kMsgTransmissionCease);
    EXPECT_EQ(sent[0].U16(0), 100);
    CMessage ceased(8);
    ceased.U16(0, 100);
    ceased.Deliver(kMsgTransmissionCeased);
    EXPECT_EQ(Info(h).talkState, 0);

    EXPECT_EQ(CallActivatePtt(h, 9), -1);
    EXPECT_EQ(CallActivatePtt(h, 2), 0);
    sent = env.Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, kMsgTransmissionDemand);
    EXPECT_EQ(sent[0].U32(4), 2u);
    EXPECT_EQ(Info(h).pttState, 1);

    Release(100, 1).Deliver(kMsgCallRelease);
    info = Info(h);
    EXPECT_EQ(info.phase, 2);
    EXPECT_EQ(info.disconnectCause, 1);
    EXPECT_EQ(CallDisconnect(h, 0), 1) << "an ended call sends nothing";
    EXPECT_TRUE(env.Take().empty());
    EXPECT_EQ(CallDeleteItem(h), 0);
    EXPECT_EQ(CallGetCallParameter(h, &info), -2);
}

TEST_F(CallTest, OutgoingDuplexCall)
{
    TetraAddress party = Tsi(2002);
    const std::int32_t h = CallSetup(&party, 0, 0);
    auto sent = env.Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].U32(4), 1u) << "CallSetup uses hook signalling for individual calls";
    EXPECT_EQ(sent[0].U32(8), 1u);
    Connect(7, 0, true).Deliver(kMsgCallConnect);
    const CallInfo info = Info(h);
    EXPECT_EQ(info.callType, 0);
    EXPECT_EQ(info.talkState, 3);
    EXPECT_EQ(info.pttState, 3);
    EXPECT_EQ(CallActivatePtt(h, 0), -1) << "no PTT in a duplex call";
}

TEST_F(CallTest, IncomingCallWithHookSignallingIsAcknowledgedAtOnceAndConnectedLater)
{
    IncomingSetup(300, Tsi(4004), 1, false).Deliver(kMsgCallSetup);
    auto sent = env.Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, kMsgIncomingCallAcknowledge);
    EXPECT_EQ(sent[0].U16(0), 300);
    EXPECT_EQ(sent[0].payload[4], 0) << "simplex";

    CallInfo info{};
    const std::int32_t h = CallGetNewIncomingCall(&info);
    ASSERT_EQ(h, 1);
    EXPECT_EQ(info.phase, 1);
    EXPECT_EQ(info.ownCall, 0);
    EXPECT_EQ(Value(info.callingParty.u.tsi.ssi), 4004u);
    EXPECT_EQ(info.flags & 4, 4) << "hook signalling";
    EXPECT_EQ(CallGetNewIncomingCall(&info), 0) << "reported once";

    EXPECT_EQ(CallIncomingCallConnect(h), 0);
    sent = env.Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, kMsgIncomingCallConnect);
    EXPECT_EQ(sent[0].payload[4], 1) << "hook method";
    EXPECT_NE(TheCallTables().api[0].TimerId(CallTimer::Connect), 0u);

    CMessage state(16);
    state.U16(0, 300).U32(8, 0);
    state.Deliver(kMsgCallTransmissionState);
    info = Info(h);
    EXPECT_EQ(info.phase, 0);
    EXPECT_EQ(info.talkState, 2) << "granted after the library's request";
    EXPECT_EQ(TheCallTables().api[0].TimerId(CallTimer::Connect), 0u);
}

TEST_F(CallTest, DirectIncomingCallIsNotAcknowledged)
{
    IncomingSetup(301, Tsi(4004), 0, false).Deliver(kMsgCallSetup);
    EXPECT_TRUE(env.Take().empty());
    EXPECT_EQ(TheCallTables().api[0].HookOption(), 1);
}

TEST_F(CallTest, IncomingGroupCallIsReportedOnceAndEncryptedOnesAreMuted)
{
    CMessage setup = IncomingSetup(500, Tsi(4004), 0, false, 1);
    setup.U32(20, 1).U32(32, 3).U8(43, 1).U32(44, 9000);
    setup.Deliver(kMsgCallSetup);
    CallInfo info{};
    const std::int32_t h = CallGetNewIncomingCall(&info);
    ASSERT_EQ(h, 1);
    EXPECT_EQ(info.phase, 0);
    EXPECT_EQ(info.callType, 2);
    EXPECT_EQ(info.talkState, 1);
    EXPECT_EQ(Value(info.talkingParty.u.tsi.ssi), 4004u);
    EXPECT_EQ(Value(info.calledParty.u.tsi.ssi), 9000u);
    EXPECT_EQ(info.flags & 2, 2) << "encrypted: receive muted";
    EXPECT_EQ(CallGetNewIncomingCall(&info), 0);
    setup.Deliver(kMsgCallSetup);
    EXPECT_EQ(TheCallTables().api[1].State(), CallState::Free) << "a repeated set-up takes no second record";
}

// A new call takes nothing from the record's last one: a group call after a
// direct individual call on the same record reports what it would on a
// fresh record.
TEST_F(CallTest, IncomingGroupCallFlagsDoNotDependOnTheRecordsLastCall)
{
    CMessage group = IncomingSetup(600, Tsi(4004), 0, false, 1);
    group.U8(43, 1).U32(44, 9000);
    group.Deliver(kMsgCallSetup);
    CallInfo fresh{};
    ASSERT_EQ(CallGetNewIncomingCall(&fresh), 1);
    CallDeleteItem(1);
    IncomingSetup(601, Tsi(4005), 0, false).Deliver(kMsgCallSetup);
    ASSERT_EQ(TheCallTables().api[0].HookOption(), 1);
    CallDeleteItem(1);
    group.U16(0, 602).U32(156, 0x78);
    group.Deliver(kMsgCallSetup);
    CallInfo after{};
    ASSERT_EQ(CallGetNewIncomingCall(&after), 1);
    EXPECT_EQ(after.flags, fresh.flags);
    EXPECT_EQ(TheCallTables().api[0].VoiceReference(), 0x78u);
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
        { "16 basic service (circuit mode)", kMsgCallProceeding, 16, 40, 20, 1 },
        { "17 call status (4)", kMsgCallAlerting, 36, 44, 40, 4 },
        { "26 call status (4)", kMsgCallInformation, 64, 80, 68, 4 },
        { "26 basic service (circuit mode)", kMsgCallInformation, 40, 80, 48, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetCallTables();
        TetraAddress party = Tsi(2002);
        const std::int32_t h = CallSetup2(&party, 0, 1, 0);
        ASSERT_GT(h, 0);
        CMessage proceeding(40);
        proceeding.U16(0, 100).Deliver(kMsgCallProceeding);
        env.Take();
        CMessage m(c.length);
        m.U16(0, 100).U8(c.flagAt + 1, 1).U32(c.valueAt, c.value);
        m.Deliver(c.type);
        EXPECT_NE(Info(h).phase, 2) << "ended with cause " << int(Info(h).disconnectCause);
        EXPECT_TRUE(env.Take().empty());
        m.U8(c.flagAt, 1).Deliver(c.type);
        EXPECT_EQ(Info(h).phase, 2) << "the flag set: the field applies";
        CallDeleteItem(h);
    }
}

// The information message's time-out flags are single bytes too: a clear
// flag with a set byte after it leaves the call time-out and the set-up
// timer as they are.
TEST_F(CallTest, InformationTimeoutFlagsAreSingleBytes)
{
    TetraAddress party = Tsi(2002);
    const std::int32_t h = CallSetup2(&party, 0, 1, 0);
    ASSERT_GT(h, 0);
    CMessage proceeding(40);
    proceeding.U16(0, 100).Deliver(kMsgCallProceeding);
    const CCallRecord& r = TheCallTables().api[0];
    const std::uint32_t timeout = r.CallTimeout();
    const std::uint32_t setupTimer = r.TimerId(CallTimer::Setup);
    ASSERT_NE(setupTimer, 0u);
    CMessage info(80);
    info.U16(0, 100).U8(17, 1).U32(20, 14).U8(25, 1).U32(28, 4);
    info.Deliver(kMsgCallInformation);
    EXPECT_EQ(r.CallTimeout(), timeout);
    EXPECT_EQ(r.TimerId(CallTimer::Setup), setupTimer);
    info.U8(16, 1).U8(24, 1).Deliver(kMsgCallInformation);
    EXPECT_EQ(r.CallTimeout(), CallTimeoutSeconds(14));
    EXPECT_NE(r.TimerId(CallTimer::Setup), setupTimer) << "restarted";
    CallDeleteItem(h);
}

TEST_F(CallTest, OwnGroupCallSetUpIsReportedAsRunning)
{
    TetraAddress group = Tsi(9000);
    const std::int32_t h = CallSetup2(&group, 0, 2, 0);
    CMessage proceeding(40);
    proceeding.U16(0, 77);
    proceeding.Deliver(kMsgCallProceeding);
    ASSERT_EQ(TheCallTables().api[0].State(), CallState::OutgoingSetup);
    CallInfo info{};
    ASSERT_EQ(CallGetNewIncomingCall(&info), h);
    EXPECT_EQ(info.phase, 0) << "only an incoming set-up is reported as one";
    EXPECT_EQ(info.talkState, 0);
    EXPECT_EQ(info.ownCall, 0);
    EXPECT_EQ(Info(h).phase, 1) << "its own parameters still show the set-up";
}

TEST_F(CallTest, QueuedAndDeniedTransmission)
{
    TetraAddress party = Tsi(2002);
    const std::int32_t h = CallSetup2(&party, 0, 2, 0);
    CMessage alerting(44);
    alerting.U16(0, 40).U32(36, 1).U32(40, 1);
    alerting.Deliver(kMsgCallAlerting);
    EXPECT_EQ(Info(h).flags & 1, 1);
    Connect(40, 1).Deliver(kMsgCallConnect);
    env.Take();
    EXPECT_EQ(Info(h).pttState, 2) << "not granted: held back";
    EXPECT_EQ(CallActivatePtt(h, 1), 0);
    EXPECT_EQ(env.Take().size(), 1u) << "connected clears the queued mark, so the demand goes out";
    CMessage granted(52);
    granted.U16(0, 40).U32(4, 1).Tsi(44, env.own);
    granted.Deliver(kMsgTransmissionGranted);
    EXPECT_EQ(Info(h).pttState, 2) << "denied";

    TheCallTables().api[0].SetQueued(true);
    EXPECT_EQ(CallActivatePtt(h, 1), 0);
    EXPECT_TRUE(env.Take().empty()) << "a queued call sends nothing";
    EXPECT_EQ(Info(h).pttState, 2);
}

TEST_F(CallTest, HangTimeExpiryEndsTheCall)
{
    // In the information message the ending frees the call's channel at the
    // gateway; in the alerting message the call has none yet.
    struct Case {
        std::uint16_t type, size, statusAt;
        bool connected, channelFreed;
    };
    for (const Case c :
        { Case { kMsgCallAlerting, 44, 36, false, false }, Case { kMsgCallInformation, 80, 64, true, true } }) {
        SCOPED_TRACE(c.type);
        TetraAddress party = Tsi(2002);
        const std::int32_t h = CallSetup2(&party, 0, 1, 1);
        if (c.connected)
            Connect(41, 0).Deliver(kMsgCallConnect);
        TheCallTables().api[0].SetAudioChannel(1);
        env.Take();
        env.assignments.clear();
        CMessage status(c.size);
        status.U16(0, 41).U32(c.statusAt, 1).U32(c.statusAt + 4, 4);
        status.Deliver(c.type);
        const CallInfo info = Info(h);
        EXPECT_EQ(info.phase, 2);
        EXPECT_EQ(info.disconnectCause, 13);
        const auto sent = env.Take();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].type, kMsgDisconnect);
        EXPECT_EQ(sent[0].payload[4], 13);
        ASSERT_EQ(env.assignments.size(), c.channelFreed ? 1u : 0u);
        if (c.channelFreed) {
            EXPECT_EQ(env.assignments[0].reference, 0u);
            EXPECT_EQ(env.assignments[0].callId, 41);
            EXPECT_EQ(env.assignments[0].channel, 1);
        }
        TheCallTables().api[0].SetAudioChannel(65535);
        EXPECT_EQ(CallDeleteItem(h), 0);
    }
}

TEST_F(CallTest, TimersEndCallsAndNeverSendForAMissingId)
{
    TetraAddress party = Tsi(2002);
    const std::int32_t a = CallSetup2(&party, 0, 1, 1);
    env.Take();
    timers.Advance(60000);
    EXPECT_EQ(Info(a).disconnectCause, 8);
    EXPECT_TRUE(env.Take().empty()) << "no disconnect for call id 0";
    CallDeleteItem(a);

    const std::int32_t b = CallSetup2(&party, 0, 1, 1);
    CMessage proceeding(36);
    proceeding.U16(0, 77).U32(4, 3);  // set-up time-out code 3: 5 s
    proceeding.Deliver(kMsgCallProceeding);
    env.Take();
    timers.Advance(4999);
    EXPECT_EQ(Info(b).phase, 1);
    timers.Advance(1);
    EXPECT_EQ(Info(b).disconnectCause, 8);
    auto sent = env.Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].U16(0), 77);
    EXPECT_EQ(sent[0].payload[4], 8);
    CallDeleteItem(b);

    const std::int32_t c = CallSetup2(&party, 0, 1, 0);
    Connect(78, 0, false, 1).Deliver(kMsgCallConnect);  // call time-out code 1: 30 s
    env.Take();
    timers.Advance(30000);
    EXPECT_EQ(Info(c).talkState, 0);
    sent = env.Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, kMsgTransmissionCease);
}

// A set-up deleted before its id came stays in the table, deleted, so that
// its id can never go to the next set-up; what ends it frees it.
TEST_F(CallTest, DeletedSetupWithoutIdIsFreedWhenItEnds)
{
    TetraAddress party = Tsi(2002);
    for (int ending = 0; ending < 2; ++ending) {
        const std::int32_t h = CallSetup2(&party, 0, 1, 1);
        ASSERT_EQ(h, 1);
        env.Take();
        EXPECT_EQ(CallDeleteItem(h), 0);
        EXPECT_FALSE(TheCallTables().api[0].IsFree());
        EXPECT_EQ(CallSetup2(&party, 0, 1, 1), -5) << "one set-up without an id at a time";
        if (ending == 0)
            timers.Advance(60000);
        else
            ReleaseAllCallsOnLinkLoss();
        EXPECT_TRUE(TheCallTables().api[0].IsFree()) << ending;
        EXPECT_TRUE(env.Take().empty()) << "nothing names a call without an id";
    }
    // Its id comes: the call is ended at the gateway, and the record keeps
    // the id, taking the call's later messages, until the call's release.
    const std::int32_t h = CallSetup2(&party, 0, 1, 1);
    env.Take();
    EXPECT_EQ(CallDeleteItem(h), 0);
    CMessage proceeding(36);
    proceeding.U16(0, 77).U32(4, 3);
    proceeding.Deliver(kMsgCallProceeding);
    auto sent = env.Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, kMsgDisconnect);
    EXPECT_EQ(sent[0].U16(0), 77);
    EXPECT_EQ(sent[0].payload[4], 0);
    const std::int32_t next = CallSetup2(&party, 0, 1, 1);
    EXPECT_EQ(next, 2) << "the deleted call has its id: a new set-up may start";
    Connect(77, 0).Deliver(kMsgCallConnect);
    EXPECT_EQ(TheCallTables().api[1].CallId(), 0) << "the deleted call's messages stay with it";
    Release(77, 1).Deliver(kMsgCallRelease);
    EXPECT_TRUE(TheCallTables().api[0].IsFree());
    Connect(78, 0).Deliver(kMsgCallConnect);
    EXPECT_EQ(TheCallTables().api[1].CallId(), 78);
}

// Calls that end before the application is told of them have no handle
// anyone knows; when the table is full they make room for new calls.
TEST_F(CallTest, CallsEndedBeforeTheyWereReportedDoNotFillTheTable)
{
    for (std::uint16_t i = 0; i < kCallRecords; ++i) {
        const std::uint16_t id = static_cast<std::uint16_t>(1000 + i);
        if (i % 2 == 0) {
            IncomingSetup(id, Tsi(4004), 1, false).Deliver(kMsgCallSetup);
        } else {
            CMessage group = IncomingSetup(id, Tsi(4004), 0, false, 1);
            group.U8(43, 1).U32(44, 9000);
            group.Deliver(kMsgCallSetup);
        }
        Release(id, 1).Deliver(kMsgCallRelease);
    }
    env.Take();
    CallInfo info{};
    EXPECT_EQ(CallGetNewIncomingCall(&info), 0);

    IncomingSetup(3000, Tsi(5005), 1, false).Deliver(kMsgCallSetup);
    auto sent = env.Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].type, kMsgIncomingCallAcknowledge) << "taken, not refused as busy";
    const std::int32_t incoming = CallGetNewIncomingCall(&info);
    EXPECT_GT(incoming, 0);
    EXPECT_EQ(Value(info.callingParty.u.tsi.ssi), 5005u);
    TetraAddress party = Tsi(2002);
    EXPECT_GT(CallSetup2(&party, 0, 1, 1), 0);
    // A reported call that ended is the application's to delete: it stays.
    Release(3000, 1).Deliver(kMsgCallRelease);
    EXPECT_EQ(Info(incoming).disconnectCause, 1);
}

TEST_F(CallTest, TimeoutCodes)
{
    EXPECT_EQ(CallTimeoutSeconds(0), 0u);
    EXPECT_EQ(CallTimeoutSeconds(14), 1800u);
    EXPECT_EQ(CallTimeoutSeconds(15), 0u);
    EXPECT_EQ(SetupTimeoutSeconds(0), 60u);
    EXPECT_EQ(SetupTimeoutSeconds(4), 10u);
}

TEST_F(CallTest, LinkLossEndsCallsOfBothTablesAndPttNeedsTheLink)
{
    TetraAddress party = Tsi(2002);
    const std::int32_t h = CallSetup2(&party, 0, 1, 0);
    Connect(90, 0).Deliver(kMsgCallConnect);
    CMessage other(80);
    other.U16(2, 91);
    other.Deliver(kMsgOtherCall);
    CMessage setup = IncomingSetup(91, Tsi(4004), 0, true);
    setup.U32(80, 1);
    setup.Deliver(kMsgCallSetup);
    EXPECT_EQ(TheCallTables().second[0].State(), CallState::IncomingSetup);
    env.Take();

    ReleaseAllCallsOnLinkLoss();
    EXPECT_EQ(Info(h).disconnectCause, 15);
    EXPECT_EQ(TheCallTables().second[0].CallId(), 65535 - 15);
    EXPECT_TRUE(env.Take().empty()) << "the link is gone: nothing is sent";

    CallDeleteItem(h);
    const std::int32_t g = CallSetup2(&party, 0, 1, 0);
    Connect(92, 0).Deliver(kMsgCallConnect);
    env.Take();
    env.connected = false;
    EXPECT_EQ(CallActivatePtt(g, 0), -3);
    EXPECT_EQ(Info(g).disconnectCause, 0) << "every live call ends with cause 0";
}

TEST_F(CallTest, SetupArgumentChecks)
{
    TetraAddress party = Tsi(2002);
    struct Case {
        const char* name;
        std::uint8_t priority, type;
        std::uint32_t hook;
        std::int32_t result;
    };
    const Case cases[] = {
        {"hook 1 with a group call", 0, 2, 1, -1}, {"priority 17", 17, 0, 1, -1}, {"type 5", 0, 5, 0, -1},
        {"hook 2", 0, 0, 2, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CallSetup2(&party, c.priority, c.type, c.hook), c.result) << c.name;
    EXPECT_EQ(CallSetup2(nullptr, 0, 0, 0), -1);
    TetraAddress bad = Tsi(0x1000000);
    EXPECT_EQ(CallSetup2(&bad, 0, 0, 0), -1);
    EXPECT_EQ(CallSetup(&party, 0, 5), -1);

    EXPECT_EQ(CallSetup(&party, 0, 2), 1);
    EXPECT_EQ(env.Take()[0].U32(4), 0u) << "CallSetup uses hook 0 for a group call";
    EXPECT_EQ(CallSetup(&party, 0, 2), -5) << "a set-up without an id is pending";

    IncomingSetup(600, Tsi(3003), 1, false).Deliver(kMsgCallSetup);
    Connect(601, 0).Deliver(kMsgCallConnect);  // the pending set-up gets its id
    TetraAddress caller = Tsi(3003);
    EXPECT_EQ(CallSetup2(&caller, 0, 1, 1), -6) << "the same party is calling in";

    env.sendSucceeds = false;
    EXPECT_EQ(CallSetup2(&party, 0, 1, 1), -3);
    EXPECT_EQ(TheCallTables().api[2].State(), CallState::Free) << "the failed set-up freed its record";

    EXPECT_EQ(CallGetCallParameter(0, nullptr), -1);
    EXPECT_EQ(CallGetCallParameter(256, nullptr), -1);
    EXPECT_EQ(CallGetNewIncomingCall(nullptr), -1);
    EXPECT_EQ(CallDisconnect(1, 32), -1);
    EXPECT_EQ(CallDeleteItem(0), -1);
    EXPECT_EQ(CallDeleteItem(200), 0) << "a free record";
}

TEST_F(CallTest, NetworkCallIdsOutsideTheLiveRangeAreIgnored)
{
    for (std::uint16_t id : {std::uint16_t{0}, std::uint16_t{16384}, std::uint16_t{65520}}) {
        IncomingSetup(id, Tsi(4004), 1, false).Deliver(kMsgCallSetup);
        Release(id, 1).Deliver(kMsgCallRelease);
    }
    for (const CCallRecord& r : TheCallTables().api)
        EXPECT_TRUE(r.IsFree());
    EXPECT_TRUE(env.Take().empty());

    IncomingSetup(700, Tsi(4004), 1, false).Deliver(kMsgCallSetup);
    env.Take();
    IncomingSetup(700, Tsi(5005), 1, false).Deliver(kMsgCallSetup);
    EXPECT_TRUE(env.Take().empty()) << "a repeated set-up is dropped without an answer";
    EXPECT_EQ(Value(TheCallTables().api[0].CallingParty().u.tsi.ssi), 4004u);
    EXPECT_TRUE(TheCallTables().api[1].IsFree());
}

TEST_F(CallTest, SecondTableRecordsAreReclaimed)
{
    for (std::uint16_t i = 0; i < 600; ++i) {
        const std::uint16_t id = static_cast<std::uint16_t>(1000 + i);
        CMessage other(80);
        other.U16(2, id);
        other.Deliver(kMsgOtherCall);
        ASSERT_TRUE(FindSecondaryCallRecordById(id).owns_lock()) << "call " << i;
        CMessage released(80);
        released.U16(78, id);
        released.Deliver(kMsgOtherCallReleased);
    }
}

TEST_F(CallTest, ReleaseClosesAChannelAboveTheGrantedCount)
{
    TetraAddress party = Tsi(2002);
    const std::int32_t h = CallSetup2(&party, 0, 1, 1);
    Connect(50, 0).Deliver(kMsgCallConnect);
    TheCallTables().api[0].SetAudioChannel(3);
    env.granted = 2;
    EXPECT_EQ(CallDeleteItem(h), 0);
    EXPECT_TRUE(env.assignments.empty()) << "the gateway only knows channels below the granted count";
    ASSERT_EQ(env.closed.size(), 1u);
    EXPECT_EQ(env.closed[0], 3);
}

TEST_F(CallTest, ShortAndRandomMessagesAreDropped)
{
    std::mt19937 random(12345);
    const std::uint16_t types[] = {16, 17, 18, 19, 20, 24, 26, 27, 28, 29, 30, 91, 92};
    for (int round = 0; round < 20000; ++round) {
        const std::uint16_t type = types[random() % std::size(types)];
        std::vector<std::uint8_t> bytes(random() % 260);
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(random());
        if (!bytes.empty() && random() % 2)
            bytes[0] = bytes[1 % bytes.size()] = 0;  // small ids hit real records more often
        OnCallMessage(type, bytes.data(), bytes.size());
        if (round % 500 == 0) {
            TetraAddress party = Tsi(2002);
            CallSetup2(&party, 0, static_cast<std::uint8_t>(random() % 5), 0);
        }
        timers.Advance(1000);
    }
    for (const SentMessage& m : env.Take()) {
        if (m.type == kMsgDisconnect || m.type == kMsgTransmissionCease || m.type == kMsgTransmissionDemand) {
            EXPECT_TRUE(IsLiveCallId(m.U16(0))) << "message " << m.type << " for a dead call";
        }
    }
    for (const std::uint16_t type : types) {
        CMessage shortOne(CallMessageMinimumLength(type) + 4);
        shortOne.U16(0, 1).U16(2, 1);
        OnCallMessage(type, shortOne.bytes.data(), CallMessageMinimumLength(type) - 1);
    }
}

TEST_F(CallTest, TimersRacingReleasesLeakNothing)
{
    std::atomic<bool> stop{false};
    std::thread clock([&] {
        while (!stop)
            timers.Advance(20000);
    });
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w) {
        workers.emplace_back([w] {
            std::mt19937 random(100 + w);
            for (int i = 0; i < 3000; ++i) {
                TetraAddress party = Tsi(2000 + w);
                const std::int32_t h = CallSetup2(&party, 0, 1, 1);
                if (h <= 0)
                    continue;
                const std::uint16_t id = static_cast<std::uint16_t>(1 + (w * 3000 + i) % 16000);
                CMessage proceeding(36);
                proceeding.U16(0, id).U32(4, 1 + random() % 2);
                proceeding.Deliver(kMsgCallProceeding);
                if (random() % 2)
                    std::this_thread::yield();
                CallDeleteItem(h);
            }
        });
    }
    for (auto& t : workers)
        t.join();
    stop = true;
    clock.join();
    for (const CCallRecord& r : TheCallTables().api) {
        EXPECT_TRUE(r.IsFree());
        EXPECT_EQ(r.TimerId(CallTimer::Setup), 0u);
    }
    for (const SentMessage& m : env.Take()) {
        if (m.type == kMsgDisconnect) {
            EXPECT_TRUE(IsLiveCallId(m.U16(0)));
        }
    }
}

}  // namespace
