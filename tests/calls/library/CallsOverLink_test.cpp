// Calls and commands against the gateway simulator over loopback, the link
// task stepped by the test and the call timers on a manual source.
#include <gtest/gtest.h>

#include <functional>

#include "calls/CallRecord.h"
#include "core/Address.h"
#include "korvalden/KorvaldenApi.h"
#include "root/Library.h"
#include "root/Startup.h"
#include "tests/calls/CallFixture.h"
#include "tests/link/LinkTestSupport.h"
#include "tools/gwsim/CallNetwork.h"

namespace {

class CallsOverLink : public LinkFixture {
protected:
    // The order matters: the manual timers are started and installed before the configuration is
    // loaded and the link registers, so every timer the library arms from then on runs on this
    // source and only moves when a test advances it.
    void SetUp() override
    {
        LinkFixture::SetUp();
        timers.Start();
        SetPlatformTimers(&timers);
        // Empties the call table left by an earlier test; the first test relies on its first
        // set-up then getting handle 1.
        g_library.calls.Reset();
        network = std::make_unique<gwsim::CCallNetwork>(Sim());
        network->terminal = gwsim::Tsi { 1001, 1, 262 };
        LoadConfiguration();
        // A fatal failure here makes gtest skip the test body, so no test runs without a
        // registered link.
        ASSERT_TRUE(ConnectAndRegister());
    }
    void TearDown() override
    {
        // Every test thus also checks that the call life cycle refused no event while it ran.
        EXPECT_EQ(g_library.calls.RefusedTransitions(), 0u) << "the life cycle refused an event";
        g_library.calls.Reset();
        // The library is pointed away from the timer source before the fixture tears down, so it
        // never keeps a pointer to the member after it is destroyed.
        SetPlatformTimers(nullptr);
        LinkFixture::TearDown();
    }

    // For a handle the library does not know, the record stays zero-initialised, so phase and
    // talkState read 0; the EXPECT records that failure without stopping the test.
    CallInfo Info(std::int32_t handle)
    {
        CallInfo info {};
        EXPECT_EQ(CallGetCallParameter(handle, &info), 0);
        return info;
    }
    // Shorthand for the fixture's RunUntil, which gives back whether the condition came true so
    // that callers can assert on it.
    bool Until(const std::function<bool()>& condition) { return RunUntil(condition); }

    // Call timers fire only when a test calls Advance, so a 30 000 ms timer runs out in one step
    // and no test waits in real time.
    CManualTimerSource timers;
    std::unique_ptr<gwsim::CCallNetwork> network;
};

// A party in the same MNC 1 and MCC 262 as the simulated terminal 1001.
TetraAddress Party(std::uint32_t ssi)
{
    return MakeTsiAddress(ssi, 1, 262);
}

TEST_F(CallsOverLink, OutgoingSimplexCallWithGrantCeasingAndReleaseByTheApplication)
{
    TetraAddress party = Party(2002);
    // The priority 5 given here is what the network must see in its set-up below; with the table
    // just reset, the call gets handle 1.
    const std::int32_t h = CallSetup2(&party, 5, 1, 0);
    ASSERT_EQ(h, 1);
    // Waits for phase 0, the phase the later tests also reach once the network has connected a
    // call.
    ASSERT_TRUE(Until([&] { return Info(h).phase == 0; }));
    ASSERT_EQ(network->Setups().size(), 1u);
    const auto& setup = network->Setups()[0];
    EXPECT_EQ(setup.called.ssi, 2002u);
    EXPECT_EQ(setup.hookMethod, 0u);
    EXPECT_EQ(setup.priority, 5u);
    EXPECT_EQ(Info(h).talkState, 2) << "direct set-up: the caller holds the transmission";

    // Releasing and then activating the PTT must cost exactly one message 32 over the whole test,
    // because the direct set-up granted the transmission without one.
    EXPECT_EQ(CallReleasePtt(h), 0);
    ASSERT_TRUE(Until([&] { return Info(h).talkState == 0; })) << "transmission ceased";
    EXPECT_EQ(CallActivatePtt(h, 1), 0);
    ASSERT_TRUE(Until([&] { return Info(h).talkState == 2; })) << "granted again";
    EXPECT_EQ(network->Count(32), 1u);

    // The handle is not dropped at once: the test waits for the network to see message 25, then
    // runs three more passes before the handle stops answering with -1.
    EXPECT_EQ(CallDeleteItem(h), 0);
    ASSERT_TRUE(RunUntil([&] { return network->Count(25) == 1; }));
    Passes(3);
    EXPECT_EQ(CallGetCallParameter(h, nullptr), -1);
}

// The own transmission may end without CallReleasePtt: the transmission
// timer ceases it (31), the network ceases it (27) or gives it to another
// party (29, or 28 for another's request). Each time the PTT state goes back
// to idle, so that the next CallActivatePtt demands the transmission again
// (the simulator refuses a demand while it counts the terminal as holding).
TEST_F(CallsOverLink, PttAsksAgainAfterTheOwnTransmissionEndedWithoutARelease)
{
    const gwsim::Tsi other { 3003, 1, 262 };
    // ceases is how many more 31 messages the library must send in the case; only the timer case
    // makes the library cease the transmission itself.
    struct Case {
        const char* name;
        std::function<void(std::uint16_t id)> end;
        std::size_t ceases; // 31 from the library
    };
    const Case cases[] = {
        { "transmission timer", [&](std::uint16_t) { timers.Advance(30000); }, 1 },
        { "ceased by the network", [&](std::uint16_t id) { network->TransmissionCeased(id); }, 0 },
        { "granted to another", [&](std::uint16_t id) { network->TransmissionGrantedToAnother(id, 3, other, other); },
            0 },
        { "another's request granted", [&](std::uint16_t id) { network->TransmissionGranted(id, 3, other, other); },
            0 },
    };
    // The code 1 gives the 30 s timer that the first case runs out with Advance(30000).
    network->behaviour.callTimeoutCode = 1; // 30 s
    // The network's message counts grow across the cases, so each case takes its own baseline for
    // 31 and 32 before it starts.
    for (const Case& c : cases) {
        const std::size_t demands = network->Count(32);
        const std::size_t ceases = network->Count(31);
        TetraAddress party = Party(2002);
        const std::int32_t h = CallSetup2(&party, 0, 1, 0);
        ASSERT_GT(h, 0) << c.name;
        ASSERT_TRUE(Until([&] { return Info(h).phase == 0; })) << c.name;
        ASSERT_EQ(Info(h).talkState, 2) << c.name << ": direct set-up, the caller transmits";
        ASSERT_EQ(Info(h).pttState, 3) << c.name;

        c.end(network->LastCallId());
        // Waits for the transmission to leave state 2, then gives three passes so the PTT state
        // can settle before it is checked.
        ASSERT_TRUE(Until([&] { return Info(h).talkState != 2; })) << c.name;
        Passes(3);
        EXPECT_EQ(Info(h).pttState, 0) << c.name;
        EXPECT_EQ(network->Count(31), ceases + c.ceases) << c.name;

        EXPECT_EQ(CallActivatePtt(h, 1), 0) << c.name;
        // A plain EXPECT, not an ASSERT, so that a case whose demand never comes still reaches the
        // deletion below and leaves no live call for the next case.
        const bool demanded = Until([&] { return network->Count(32) == demands + 1; });
        EXPECT_TRUE(demanded) << c.name << ": demanded again";
        if (demanded) {
            ASSERT_TRUE(Until([&] { return Info(h).talkState == 2; })) << c.name << ": granted again";
            EXPECT_EQ(Info(h).pttState, 3) << c.name;
        }
        ASSERT_EQ(CallDeleteItem(h), 0) << c.name;
        // The next case starts only once the network has dropped this call.
        ASSERT_TRUE(Until([&] { return !network->IsLiveCall(network->LastCallId()); })) << c.name;
    }
}

TEST_F(CallsOverLink, IncomingIndividualCallWithHookSignalling)
{
    // Offers gateway call 300 from 4004; the library must answer with message 21 before the
    // application has looked at the call.
    network->OfferIndividualCall(300, { 4004, 1, 262 }, true, false);
    ASSERT_TRUE(Until([&] { return network->Count(21) == 1; })) << "acknowledged at once";
    CallInfo info {};
    const std::int32_t h = CallGetNewIncomingCall(&info);
    ASSERT_GT(h, 0);
    EXPECT_EQ(info.phase, 1);
    EXPECT_EQ(Value(info.callingParty.u.tsi.ssi), 4004u);
    EXPECT_EQ(CallIncomingCallConnect(h), 0);
    ASSERT_TRUE(Until([&] { return network->Count(22) == 1; }));
    // State 3 for call 300 connects the call with the calling party talking, which the test reads
    // back as talkState 1.
    network->TransmissionState(300, 3);
    ASSERT_TRUE(Until([&] { return Info(h).phase == 0; }));
    EXPECT_EQ(Info(h).talkState, 1) << "the caller talks";
    // The release cause 1 comes back to the application unchanged as disconnectCause 1.
    network->Release(300, 1);
    ASSERT_TRUE(Until([&] { return Info(h).phase == 2; }));
    EXPECT_EQ(Info(h).disconnectCause, 1);
}

TEST_F(CallsOverLink, IncomingGroupCallReportedOnce)
{
    network->OfferGroupCall(500, { 4004, 1, 262 }, 9000, 3);
    CallInfo info {};
    std::int32_t h = 0;
    // The assignment in the condition keeps the handle from the pass in which the call is first
    // reported.
    ASSERT_TRUE(Until([&] { return (h = CallGetNewIncomingCall(&info)) > 0; }));
    EXPECT_EQ(info.callType, 2);
    EXPECT_EQ(Value(info.calledParty.u.tsi.ssi), 9000u);
    // Five more passes must not report the same group call again; 0 means no new incoming call.
    Passes(5);
    EXPECT_EQ(CallGetNewIncomingCall(&info), 0);
}

TEST_F(CallsOverLink, QueuedAndDeniedTransmissionAndHangTime)
{
    // With connectOutgoing off, the network holds the set-up, and the test drives each answer by
    // hand with the id from the recorded set-up.
    network->behaviour.connectOutgoing = false;
    TetraAddress party = Party(9000);
    const std::int32_t h = CallSetup2(&party, 0, 2, 0);
    ASSERT_TRUE(Until([&] { return network->Setups().size() == 1; }));
    const std::uint16_t id = network->Setups()[0].id;
    network->Alerting(id, 1);
    // Bit 0 of flags shows the call as queued after the alerting.
    ASSERT_TRUE(Until([&] { return (Info(h).flags & 1) != 0; })) << "queued";
    network->Connect(id, 1, false);
    ASSERT_TRUE(Until([&] { return Info(h).phase == 0; }));
    EXPECT_EQ(Info(h).pttState, 2) << "not granted: held back";
    // With demandGrant 1 the network answers the demand with a refusal, so the PTT state stays at
    // 2.
    network->behaviour.demandGrant = 1;
    EXPECT_EQ(CallActivatePtt(h, 0), 0);
    ASSERT_TRUE(Until([&] { return network->Count(32) == 1; }));
    ASSERT_TRUE(Until([&] { return Info(h).pttState == 2; })) << "denied";
    // The test's own message names hang-time expiry as what ends the call here with cause 13.
    network->Information(id, 4);
    ASSERT_TRUE(Until([&] { return Info(h).phase == 2; }));
    EXPECT_EQ(Info(h).disconnectCause, 13) << "hang time expired";
}

TEST_F(CallsOverLink, SetupTimerEndsACallTheNetworkNeverAnswers)
{
    network->behaviour.connectOutgoing = false;
    TetraAddress party = Party(2002);
    const std::int32_t h = CallSetup2(&party, 0, 1, 1);
    ASSERT_TRUE(Until([&] { return network->Setups().size() == 1; }));
    // The code 3 gives the 5 s timer that Advance(5000) runs out below.
    network->Proceeding(network->Setups()[0].id, 3); // 5 s
    ASSERT_TRUE(Until([&] { return g_library.calls.api[0].CallId() != 0; }));
    // The timer fires inside Advance: the cause is read with no pass in between, while message 25
    // to the network goes out only on the passes that follow.
    timers.Advance(5000);
    EXPECT_EQ(Info(h).disconnectCause, 8);
    ASSERT_TRUE(Until([&] { return network->Count(25) == 1; }));
}

TEST_F(CallsOverLink, LinkLossEndsEveryCallWithCause15)
{
    TetraAddress party = Party(2002);
    const std::int32_t h = CallSetup2(&party, 0, 1, 0);
    ASSERT_TRUE(Until([&] { return Info(h).phase == 0; }));
    network->OtherCall(700);
    // OtherCall(700) must show up as a secondary call record before the link is closed.
    ASSERT_TRUE(Until([&] { return g_library.calls.FindSecondaryCallRecordById(700).owns_lock(); }));
    // Closing the simulator's side makes the library lose the link.
    Sim().CloseConnection();
    ASSERT_TRUE(Until([&] { return Info(h).phase == 2; }));
    // The secondary record is expected to hold the id 65535 − 15 = 65520 afterwards, and the PTT
    // command fails with -3 while the link is down.
    EXPECT_EQ(Info(h).disconnectCause, 15);
    EXPECT_EQ(g_library.calls.second[0].CallId(), 65535 - 15);
    EXPECT_EQ(CallActivatePtt(h, 0), -3) << "the link is down";
}

TEST_F(CallsOverLink, DgnaAndEnableDisableRoundTrips)
{
    // The DGNA and enable/disable commands each get handle 1, and each result is polled until its
    // Get function returns 1.
    network->behaviour.dgnaResult = 7;
    TetraAddress group = Party(9000);
    ASSERT_EQ(DgnaSendCommand(Party(2002), 1, &group, 1, 0), 1);
    TetraAddress target {};
    std::uint8_t command = 0, parameter = 0;
    std::uint32_t count = 0;
    DgnaGroupResult* groups = nullptr;
    ASSERT_TRUE(Until([&] { return DgnaGetResult(1, &target, &command, &parameter, &count, &groups) == 1; }));
    // The result 7 set on the network comes back in the first group entry.
    EXPECT_EQ(Value(groups[0].result), 7u);
    EXPECT_EQ(DgnaDeleteItem(1), 0);

    network->behaviour.enableDisableResult = 2;
    ASSERT_EQ(EnableDisableSendCommand(Party(2002), 2, 1), 1);
    std::uint8_t mode = 0, v1 = 0, v2 = 0;
    std::uint32_t result = 0;
    ASSERT_TRUE(Until([&] { return EnableDisableGetResult(1, &target, &command, &mode, &result, &v1, &v2) == 1; }));
    EXPECT_EQ(result, 2u);
    EXPECT_EQ(EnableDisableDeleteItem(1), 0);
}

// A shut-down ends the session's calls as a link loss does: after the next
// start their ids name other calls.
TEST_F(CallsOverLink, AShutDownEndsTheSessionsCalls)
{
    TetraAddress party = MakeTsiAddress(2002, 1, 262);
    const std::int32_t h = CallSetup2(&party, 0, 1, 0);
    ASSERT_TRUE(Until([&] { return Info(h).phase == 0; }));
    const std::uint16_t id = network->Setups()[0].id;

    // The shut-down ends the call synchronously: phase 2 and cause 15 are read with no pass in
    // between. The test then restarts the timer source and repeats the fixture's start.
    ApiShutdownSequence();
    EXPECT_EQ(Info(h).phase, 2);
    EXPECT_EQ(Info(h).disconnectCause, 15);
    timers.Start();
    LoadConfiguration();
    ASSERT_TRUE(ConnectAndRegister());

    const std::size_t acknowledged = network->Count(21);
    // Offers an incoming call under the same gateway id as the ended call; it must get a new
    // handle and leave the old record's cause at 15.
    network->OfferIndividualCall(id, { 4004, 1, 262 }, true, false);
    ASSERT_TRUE(Until([&] { return network->Count(21) == acknowledged + 1; }));
    CallInfo info {};
    const std::int32_t incoming = CallGetNewIncomingCall(&info);
    ASSERT_GT(incoming, 0);
    EXPECT_NE(incoming, h);
    network->Release(id, 1);
    ASSERT_TRUE(Until([&] { return Info(incoming).phase == 2; }));
    EXPECT_EQ(Info(h).disconnectCause, 15) << "the old call is not ended again";
}

// A set-up deleted before the gateway gave its id is ended at the gateway
// once the id comes, and the next set-up follows its own call.
TEST_F(CallsOverLink, DeletedSetupIsEndedWhenItsIdComes)
{
    TetraAddress first = MakeTsiAddress(2002, 1, 262), second = MakeTsiAddress(2003, 1, 262);
    // The first set-up is deleted before the gateway has given its id, and while it still holds
    // the slot, a second set-up is refused with -5.
    ASSERT_EQ(CallSetup2(&first, 0, 1, 1), 1);
    EXPECT_EQ(CallDeleteItem(1), 0);
    EXPECT_EQ(CallSetup2(&second, 0, 1, 1), -5);
    // Waits until the network has ended the first call with one message 25 and slot 0 is free
    // again.
    ASSERT_TRUE(Until([&] { return network->Count(25) == 1 && g_library.calls.api[0].IsFree(); }));

    const std::int32_t h = CallSetup2(&second, 0, 1, 1);
    ASSERT_EQ(h, 1);
    ASSERT_TRUE(Until([&] { return network->Setups().size() == 2 && Info(h).phase == 0; }));
    // The new set-up is tied to the second id the network recorded, and no further 25 was sent, so
    // ending the deleted set-up did not end its successor.
    EXPECT_EQ(g_library.calls.api[0].CallId(), network->Setups()[1].id);
    EXPECT_EQ(Value(Info(h).calledParty.u.tsi.ssi), 2003u);
    EXPECT_EQ(network->Count(25), 1u);
}

} // namespace
