// The call life cycle's table: every (phase, event) pair, refused or run.
#include <gtest/gtest.h>

#include "CallFixture.h"
#include "calls/CallLifeCycle.h"

namespace {

// Builds a record in any phase on demand, so every pair of the table can be tried against a real
// record.
class CallLifeCycleTest : public CallTest {
protected:
    // A record of the phase asked for: an API record, or one of the second
    // table for a call announced by message 91.
    CCallRecord& RecordIn(CallPhase phase)
    {
        // The tables are reset first, so the returned record is the only busy one and the refusal
        // counter starts again at zero.
        calls.Reset();
        CCallRecord& r = calls.api[0];
        // The Free case leaves api[0] untouched. Announced returns second[0] early, so the PhaseOf
        // check at the end runs only for API records.
        switch (phase) {
        case CallPhase::Free:
            break;
        case CallPhase::Announced:
            EXPECT_TRUE(calls.second[0].BeginSecondary(500));
            return calls.second[0];
        // Begin with a last argument of 0 starts an outgoing set-up. Its id 500 is set afterwards,
        // so messages naming call 500 reach it.
        case CallPhase::OutgoingSetup:
            EXPECT_TRUE(r.Begin(Tsi(2002), CallType::IndividualSimplex, 0, 0, 0));
            r.SetCallId(500);
            break;
        case CallPhase::DeletedSetup:
            // Deleted before any id came, which gives the DeletedSetup phase.
            EXPECT_TRUE(r.Begin(Tsi(2002), CallType::IndividualSimplex, 0, 0, 0));
            r.Delete();
            break;
        case CallPhase::IncomingSetup:
            // Begin with id 500 as its last argument starts an incoming set-up. Connected and
            // Ended are built on top of this.
            EXPECT_TRUE(r.Begin(Tsi(4004), CallType::IndividualSimplex, 0, 0, 500));
            break;
        case CallPhase::Connected:
            EXPECT_TRUE(r.Begin(Tsi(4004), CallType::IndividualSimplex, 0, 0, 500));
            r.SetTransmission(false);
            break;
        case CallPhase::Ended:
            EXPECT_TRUE(r.Begin(Tsi(4004), CallType::IndividualSimplex, 0, 0, 500));
            r.ReleaseWithCause(3);
            break;
        }
        EXPECT_EQ(PhaseOf(r), phase) << CallPhaseName(phase);
        return r;
    }
};

// Messages of each kind, naming call 500 and otherwise empty.
struct Messages {
    // Every message names call 500, the id given to the records above, so message events reach the
    // record under test.
    Messages()
    {
        proceeding.callId = alert.callId = connect.callId = state.callId = setup.callId = released.callId = 500;
        information.callId = ceased.callId = granted.callId = grantedOther.callId = other.callId = 500;
        otherReleased.callId = 500;
    }
    OutgoingCallProgress proceeding;
    OutgoingCallAlert alert;
    CallConnected connect;
    CallTransmissionState state;
    IncomingCallSetup setup;
    CallReleased released;
    CallStateInformation information;
    TransmissionCeased ceased;
    TransmissionGranted granted;
    TransmissionGrantedOther grantedOther;
    OtherCallInformation other;
    OtherCallRelease otherReleased;
};

// Each message event gets its own message. Every other event, from the API or a timer, gets a bare
// input with party and call type 1.
CallEventInput InputFor(CallEvent event, const Messages& m, const TetraAddress& party)
{
    switch (event) {
    case CallEvent::Proceeding:
        return MessageInput(m.proceeding);
    case CallEvent::Alerting:
        return MessageInput(m.alert);
    case CallEvent::Connect:
        return MessageInput(m.connect);
    case CallEvent::TransmissionState:
        return MessageInput(m.state);
    case CallEvent::IncomingSetup:
        return MessageInput(m.setup);
    case CallEvent::Released:
        return MessageInput(m.released);
    case CallEvent::Information:
        return MessageInput(m.information);
    case CallEvent::TransmissionCeased:
        return MessageInput(m.ceased);
    case CallEvent::TransmissionGranted:
        return MessageInput(m.granted);
    case CallEvent::TransmissionGrantedOther:
        return MessageInput(m.grantedOther);
    case CallEvent::OtherCall:
        return MessageInput(m.other);
    case CallEvent::OtherCallReleased:
        return MessageInput(m.otherReleased);
    default: {
        CallEventInput input;
        input.party = &party;
        input.callType = 1;
        return input;
    }
    }
}

// The record's visible state before and after a dispatch. The defaulted == compares all seven
// fields in declaration order.
struct Snapshot {
    explicit Snapshot(const CCallRecord& r)
        : state(r.State())
        , id(r.CallId())
        , ptt(r.Ptt())
        , type(r.Type())
        , deleted(r.Deleted())
        , setupTimer(r.TimerId(CallTimer::Setup))
        , ssi(r.CallingParty().u.tsi.ssi)
    {
    }
    bool operator==(const Snapshot&) const = default;
    CallState state;
    std::uint16_t id;
    PttState ptt;
    CallType type;
    bool deleted;
    std::uint32_t setupTimer;
    std::uint32_t ssi;
};

// Every pair without a row is refused: counted, the record as it was and
// nothing sent; every pair with a row runs.
TEST_F(CallLifeCycleTest, EveryPairIsRunOrRefusedWithoutEffect)
{
    const Messages messages;
    const TetraAddress party = Tsi(2002);
    std::size_t refusedPairs = 0;
    // Tries every phase and event pair. RecordIn resets the tables each time, and the expectation
    // of exactly one refusal per refused pair relies on that reset.
    for (std::size_t p = 0; p < kCallPhaseCount; ++p) {
        for (std::size_t e = 0; e < kCallEventCount; ++e) {
            const auto phase = static_cast<CallPhase>(p);
            const auto event = static_cast<CallEvent>(e);
            SCOPED_TRACE(std::string(CallPhaseName(phase)) + " x " + CallEventName(event));
            CCallRecord& r = RecordIn(phase);
            // Drops anything sent while the record was built, so only the dispatch's sending is
            // checked.
            env.Take();
            const Snapshot before(r);
            const CallResult result = calls.Dispatch(CallLock(r), event, InputFor(event, messages, party));
            // A pair without a row must be counted, leave the snapshot unchanged and send nothing.
            if (FindCallTransition(phase, event) == nullptr) {
                ++refusedPairs;
                EXPECT_EQ(result, CallResult::Refused);
                EXPECT_EQ(calls.RefusedTransitions(), 1u);
                EXPECT_TRUE(Snapshot(r) == before);
                EXPECT_TRUE(env.Take().empty());
            } else {
                EXPECT_NE(result, CallResult::Refused);
            }
        }
    }
    // The refused pairs must equal all pairs minus the rows. This holds only if every row is a
    // distinct pair that the loop reached, so a duplicate row fails the test.
    EXPECT_EQ(refusedPairs, kCallPhaseCount * kCallEventCount - CallTransitions().size());
    // Clears the refusals counted here. TearDown expects the refusal counter to be 0.
    calls.Reset();
}

// The refusals that matter: nothing reaches a free or ended record but a new
// call and its deletion, an export never reaches the second table, a deleted
// set-up takes no progress of its call.
TEST_F(CallLifeCycleTest, TableRefusesWhatNoRecordCanTake)
{
    struct Case {
        CallPhase phase;
        CallEvent event;
        bool runs;
    };
    // Each case states whether the table has a row for the pair.
    const Case cases[] = {
        { CallPhase::Free, CallEvent::Connect, false },
        { CallPhase::Free, CallEvent::IncomingSetup, true },
        { CallPhase::Free, CallEvent::Setup, true },
        { CallPhase::Free, CallEvent::Delete, false },
        { CallPhase::Ended, CallEvent::Released, false },
        { CallPhase::Ended, CallEvent::SetupTimerExpired, false },
        { CallPhase::Ended, CallEvent::Delete, true },
        { CallPhase::Ended, CallEvent::Accept, true },
        { CallPhase::Announced, CallEvent::ActivatePtt, false },
        { CallPhase::Announced, CallEvent::Connect, true },
        { CallPhase::Connected, CallEvent::Setup, false },
        { CallPhase::Connected, CallEvent::OtherCall, false },
        { CallPhase::IncomingSetup, CallEvent::ActivatePtt, false },
        { CallPhase::DeletedSetup, CallEvent::Connect, true },
        { CallPhase::OutgoingSetup, CallEvent::Accept, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindCallTransition(c.phase, c.event) != nullptr, c.runs)
            << CallPhaseName(c.phase) << " x " << CallEventName(c.event);
    // A row whose next is 0 would lead nowhere, so every row must name a next phase.
    for (const CallTransition& t : CallTransitions())
        EXPECT_NE(t.next, 0) << CallPhaseName(t.phase) << " x " << CallEventName(t.event) << " leads nowhere";
}

// Ended(cause) keeps the state the call had and reports the cause.
TEST_F(CallLifeCycleTest, EndedKeepsItsStateAndCause)
{
    // The connected record was built as an incoming simplex call that was not granted.
    CCallRecord& r = RecordIn(CallPhase::Connected);
    // LinkLost ends it with cause 15, and State() keeps the state the call had, NobodyTalking.
    ASSERT_EQ(calls.Dispatch(CallLock(r), CallEvent::LinkLost), CallResult::Done);
    EXPECT_EQ(PhaseOf(r), CallPhase::Ended);
    EXPECT_EQ(EndCauseOf(r), 15);
    EXPECT_EQ(r.State(), CallState::NobodyTalking);
    EXPECT_EQ(calls.RefusedTransitions(), 0u);
}

} // namespace
