// The simulator refuses what a gateway refuses: traffic before the
// registration has completed (whoever handles the type), malformed
// registration and download requests, acknowledgements that do not answer
// the register data sent, and a PIN answer it cannot check.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/tools/gwsim/ScriptedClient.h"
#include "tools/gwsim/CallNetwork.h"
#include "tools/gwsim/RegisterScript.h"
#include "tools/gwsim/SdsNetwork.h"

using gwsim::Phase;
using gwsimtest::Bytes;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// Builds a zeroed payload of the given size and sets each listed offset to its value; the
// simulator's size checks count every byte.
Bytes Sized(std::size_t size, std::initializer_list<std::pair<std::size_t, std::uint8_t>> bytes = {})
{
    Bytes p(size, 0);
    for (const auto& [at, value] : bytes)
        p[at] = value;
    return p;
}

// One line per violation, for failure messages.
std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// Register data of the given kind. Its first payload byte is the kind, which an acknowledgement
// echoes back, as the test of answers in order relies on.
Bytes RegisterData(std::uint8_t kind)
{
    return gwsim::RegisterDataPayload(static_cast<gwsim::RegisterKind>(kind), { kind, 1, 0, 0, 7, 0, 0, 0 });
}

// A started simulator with both networks, a register feeder and a client. Members are built in
// declaration order, so sim exists before each member that takes it.
class SimulatorChecks : public ::testing::Test {
public:
    void SetUp() override
    {
        // Start must return 0, or the test stops here.
        ASSERT_EQ(sim.Start(), 0);
        // With the feeder attached, the download request 77 reaches it, and Requests counts it.
        feeder.Attach(sim);
        // Naming kOwnType here is what lets the simulator take it at all;
        // FormsAreCheckedWithoutANetwork shows an unnamed test type being refused.
        sim.GetScript().testTypes = { kOwnType };
        // The handler only counts, so tests can tell whether a frame of kOwnType reached it.
        sim.OnFrame(kOwnType, [this](gwsim::CGatewaySimulator&, const gwsim::Frame&) { ++ownHandled; });
    }

    std::vector<std::string> Violations() const { return sim.Violations(); }

    static constexpr std::uint16_t kOwnType = 200;
    gwsim::CGatewaySimulator sim;
    // The networks a test environment attaches; each takes over types.
    gwsim::CCallNetwork calls { sim };
    gwsim::CSdsNetwork sds { sim };
    gwsim::CRegisterFeeder feeder { { RegisterData(1), RegisterData(2) } };
    std::size_t ownHandled = 0;
    gwsimtest::CScriptedClient client { sim };
};

// Every case table below names its cases; a failure prints that name.
template <typename Case>
requires requires(const Case& c)
{
    std::string_view(c.name);
}
// Lets googletest print a parameter by its name; the constraint admits only case types whose name
// reads as a string_view.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

// ---- Phase: no handler sees traffic of a client not yet registered ----------

struct PhaseCase {
    const char* name;
    std::uint16_t type;
    Bytes payload; // well-formed: accepted once registered
    // Reads how often the handler owning this case's type has run, from a network's count, the
    // feeder or the fixture's own counter.
    std::function<std::size_t(SimulatorChecks&)> handled;
};

class PhaseBeforeHandlers : public SimulatorChecks, public ::testing::WithParamInterface<PhaseCase> {
public:
    // How often the case's handler has run.
    std::size_t Handled() { return GetParam().handled(*this); }
};

// Walks the client through every registration phase and delivers the case's frame once in each
// phase before completion. Each delivery must add one violation naming the phase, reach no handler
// and draw no reply. After completion, the same frame is taken once without a violation.
TEST_P(PhaseBeforeHandlers, RefusedInEveryPhaseBeforeRegistrationAndHandledOnceAfter)
{
    const PhaseCase& c = GetParam();
    // With a PIN in the script, the registration is answered by the challenge 6 instead of the 3
    // seen in tests without one.
    sim.GetScript().pin = 1234;
    ASSERT_NO_FATAL_FAILURE(client.Connect());

    std::size_t refused = 0;
    // Counts refusals so that each one must add exactly one violation, the latest naming the phase
    // it came in.
    const auto refusedIn = [&](const char* phase) {
        client.Deliver(c.type, c.payload);
        ++refused;
        EXPECT_EQ(Violations().size(), refused) << phase;
        if (!Violations().empty()) {
            EXPECT_THAT(Violations().back(), HasSubstr(std::string("while ") + phase));
        }
        EXPECT_EQ(Handled(), 0u) << "the handler got a frame sent while " << phase;
        EXPECT_THAT(client.SentTypes(), IsEmpty()) << phase;
    };
    refusedIn("await registration");
    ASSERT_NO_FATAL_FAILURE(client.Deliver(1, gwsimtest::RegistrationPayload()));
    const gwsim::Frame challenge = client.Next();
    ASSERT_EQ(challenge.type, 6);
    refusedIn("await PIN response");
    // The challenge is copied into the 10-byte array from which the PIN response is computed.
    std::array<std::uint8_t, 10> bytes {};
    std::copy(challenge.payload.begin(), challenge.payload.end(), bytes.begin());
    ASSERT_NO_FATAL_FAILURE(client.Deliver(11, gwsimtest::PinResponsePayload(1234, bytes)));
    ASSERT_EQ(client.Next().type, 3);
    refusedIn("await channel count");
    ASSERT_NO_FATAL_FAILURE(client.Deliver(61, gwsimtest::ChannelCountPayload()));
    refusedIn("await registration complete");
    ASSERT_NO_FATAL_FAILURE(client.Deliver(81, { 0 }));
    // Nothing was sent after the channel count 61; its answer 62 shows only together with 82, once
    // 81 completes the registration.
    ASSERT_THAT(client.SentTypes(), ElementsAre(62, 82));

    ASSERT_NO_FATAL_FAILURE(client.Deliver(c.type, c.payload));
    EXPECT_EQ(Violations().size(), refused) << Joined(Violations());
    EXPECT_EQ(Handled(), 1u);
}

// Each payload has the size and set bytes that make it well formed for its type, so only the phase
// can draw the refusal. The last lambda names each instance after its case.
INSTANTIATE_TEST_SUITE_P(Simulator, PhaseBeforeHandlers,
    ::testing::Values(
        PhaseCase { "CallSetup", 23, Sized(116, { { 36, 2 } }), [](SimulatorChecks& t) { return t.calls.Count(23); } },
        PhaseCase { "Dgna", 73, Sized(996, { { 24, 1 } }), [](SimulatorChecks& t) { return t.calls.Count(73); } },
        PhaseCase { "EnableDisable", 65, Sized(44, { { 24, 1 }, { 26, 1 } }),
            [](SimulatorChecks& t) { return t.calls.Count(65); } },
        PhaseCase { "SdsStatus", 33, Sized(40), [](SimulatorChecks& t) { return t.sds.Count(33); } },
        PhaseCase { "Sds", 41, Sized(296), [](SimulatorChecks& t) { return t.sds.Count(41); } },
        PhaseCase { "RegisterDownloadRequest", 77, { 0 }, [](SimulatorChecks& t) { return t.feeder.Requests(); } },
        PhaseCase {
            "OwnHandler", SimulatorChecks::kOwnType, { 1, 2 }, [](SimulatorChecks& t) { return t.ownHandled; } }),
    [](const auto& info) { return std::string(info.param.name); });

// Deregistration, type 2, is taken right after connecting, before any registration.
TEST_F(SimulatorChecks, DeregistrationIsTakenBeforeRegistration)
{
    ASSERT_NO_FATAL_FAILURE(client.Connect());
    ASSERT_NO_FATAL_FAILURE(client.Deliver(2, Sized(12)));
    EXPECT_THAT(Violations(), IsEmpty()) << Joined(Violations());
}

// A command line needs the registration, though not its completion.
TEST_F(SimulatorChecks, CommandLinesFollowTheRegistration)
{
    ASSERT_NO_FATAL_FAILURE(client.Connect());
    // Before the registration, this command draws one violation naming OmCommand; the same command
    // after the registration draws none.
    ASSERT_NO_FATAL_FAILURE(client.Deliver(80, { 2, 0, 0, 0, '0', '1' }));
    EXPECT_THAT(Violations(), ElementsAre(HasSubstr("OmCommand before the registration")));
    ASSERT_NO_FATAL_FAILURE(client.Deliver(1, gwsimtest::RegistrationPayload()));
    // Without a PIN in the script, the registration is answered directly with 3.
    ASSERT_EQ(client.Next().type, 3);
    ASSERT_NO_FATAL_FAILURE(client.Deliver(80, { 2, 0, 0, 0, '0', '1' }));
    EXPECT_EQ(Violations().size(), 1u) << Joined(Violations());
}

// ---- The value byte of 77 and 81 ---------------------------------------------

struct ValueCase {
    const char* name;
    std::uint16_t type;
    Bytes payload;
    const char* violation;
};

class ValueByte : public SimulatorChecks, public ::testing::WithParamInterface<ValueCase> { };

// A bad 81 is tried in the phase that awaits completion, and a bad 77 only once registration has
// completed. Either must add one violation, send nothing, keep the phase and make no download
// request.
TEST_P(ValueByte, AnythingButOneZeroByteIsRefused)
{
    const ValueCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(client.Connect());
    ASSERT_NO_FATAL_FAILURE(client.Deliver(1, gwsimtest::RegistrationPayload()));
    ASSERT_EQ(client.Next().type, 3);
    ASSERT_NO_FATAL_FAILURE(client.Deliver(61, gwsimtest::ChannelCountPayload()));
    if (c.type == 77) {
        ASSERT_NO_FATAL_FAILURE(client.Deliver(81, { 0 }));
        ASSERT_THAT(client.SentTypes(), ElementsAre(62, 82));
    }
    const Phase phase = sim.CurrentPhase();

    ASSERT_NO_FATAL_FAILURE(client.Deliver(c.type, c.payload));
    ASSERT_EQ(Violations().size(), 1u);
    EXPECT_THAT(Violations()[0], HasSubstr(c.violation));
    EXPECT_THAT(client.SentTypes(), IsEmpty());
    EXPECT_EQ(sim.CurrentPhase(), phase);
    EXPECT_EQ(feeder.Requests(), 0u);

    // The well-formed message still gets its answer.
    ASSERT_NO_FATAL_FAILURE(client.Deliver(c.type, { 0 }));
    EXPECT_EQ(Violations().size(), 1u);
    // The good 77 reaches the feeder once. The good 81 draws 62 and 82, and the 62 appears only
    // now although the channel count came earlier.
    if (c.type == 77)
        EXPECT_EQ(feeder.Requests(), 1u);
    else
        EXPECT_THAT(client.SentTypes(), ElementsAre(62, 82));
}

// A wrong value byte, an empty payload and a two-byte payload are each refused for both types.
INSTANTIATE_TEST_SUITE_P(Simulator, ValueByte,
    ::testing::Values(ValueCase { "DownloadRequestValueOne", 77, { 1 }, "RegisterDownloadRequest value 1" },
        ValueCase { "DownloadRequestValue255", 77, { 255 }, "RegisterDownloadRequest value 255" },
        ValueCase { "DownloadRequestEmpty", 77, {}, "RegisterDownloadRequest of 0 bytes, expected 1" },
        ValueCase { "DownloadRequestTwoBytes", 77, { 0, 0 }, "RegisterDownloadRequest of 2 bytes, expected 1" },
        ValueCase { "CompleteValueOne", 81, { 1 }, "RegistrationComplete value 1" },
        ValueCase { "CompleteEmpty", 81, {}, "RegistrationComplete of 0 bytes, expected 1" },
        ValueCase { "CompleteTwoBytes", 81, { 0, 0 }, "RegistrationComplete of 2 bytes, expected 1" }),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Forms a real gateway refuses, once registered --------------------------

// The cases are of the value-byte table's kind: a type, a payload and the
// violation it draws.
class RefusedForm : public SimulatorChecks, public ::testing::WithParamInterface<ValueCase> { };

// A full registration comes first, so only the form of the case's frame can draw the violation;
// only the first violation is matched against the case's text.
TEST_P(RefusedForm, IsReported)
{
    const ValueCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(client.Connect());
    ASSERT_NO_FATAL_FAILURE(client.Register());
    ASSERT_THAT(Violations(), IsEmpty()) << Joined(Violations());
    ASSERT_NO_FATAL_FAILURE(client.Deliver(c.type, c.payload));
    ASSERT_THAT(Violations(), Not(IsEmpty()));
    EXPECT_THAT(Violations().front(), HasSubstr(c.violation));
}

// Worked: a set-up of 116 bytes with byte 36 set to 2 is well formed, and setting byte 70 to 1 as
// well draws "byte 70". Size errors name the received and the expected lengths.
INSTANTIATE_TEST_SUITE_P(Simulator, RefusedForm,
    ::testing::Values(
        ValueCase { "ChannelAboveTheGrant", 63, { 40, 0, 1, 0, 0, 0, 0, 0 }, "channel assignment of channel 40" },
        ValueCase { "ChannelOfAnUnknownCall", 63, { 0, 0, 1, 0, 0, 0, 0, 0 }, "never gave a voice reference" },
        ValueCase { "DeregistrationOfAnotherTsi", 2, Sized(12, { { 4, 9 } }), "deregistration of 9/" },
        ValueCase { "DgnaParameterZero", 73, Sized(996, { { 24, 1 }, { 25, 2 } }), "DGNA parameter 0 for command 2" },
        ValueCase { "EnableDisableUnusedByte", 65, Sized(44, { { 24, 1 }, { 26, 1 }, { 30, 5 } }),
            "enable/disable request: byte 30" },
        ValueCase { "SdsProtocolOfSdsTl", 41, Sized(296, { { 36, 200 } }), "protocol identifier 200 above 127" },
        ValueCase { "SetupUnusedByte", 23, Sized(116, { { 36, 2 }, { 70, 1 } }), "outgoing set-up: byte 70" },
        ValueCase { "SetupDigitsOfATsi", 23, Sized(116, { { 36, 2 }, { 48, 3 } }), "digit part of a TSI not empty" },
        ValueCase { "TypeOnlyAGatewaySends", 3, Sized(16), "type 3 is not a message a client sends" },
        ValueCase { "UnlistedType", 47, Sized(4), "type 47 is not a message a client sends" },
        ValueCase { "CallMessageOfAnotherSize", 21, Sized(39), "type 21 of 39 bytes, expected 40" },
        ValueCase { "SdsStatusOfAnotherSize", 33, Sized(41), "type 33 of 41 bytes, expected 40" },
        ValueCase { "ChannelAssignmentOfAnotherSize", 63, Sized(9), "AudioChannelAssign of 9 bytes, expected 8" },
        ValueCase { "OmCommandEmpty", 80, { 0, 0, 0, 0 }, "OM command text empty or with a zero byte" },
        ValueCase {
            "OmCommandWithAZeroByte", 80, { 3, 0, 0, 0, '2', 0, '1' }, "OM command text empty or with a zero byte" }),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Forms a gateway refuses after what went before -------------------------

// After the registration, the network events of prepare, then the frames in
// order: all but the last are taken, the last draws the violation (none: it
// is taken too).
struct SequenceCase {
    const char* name;
    std::function<void(SimulatorChecks&)> prepare;
    std::vector<std::pair<std::uint16_t, Bytes>> frames;
    const char* violation;
};

class RefusedSequence : public SimulatorChecks, public ::testing::WithParamInterface<SequenceCase> { };

// Registers, runs prepare, then delivers the frames one by one, allowing no violation before each.
// After the last frame there is either no violation or exactly one matching violation.
TEST_P(RefusedSequence, OnlyTheLastFrameIsRefused)
{
    const SequenceCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(client.Connect());
    ASSERT_NO_FATAL_FAILURE(client.Register());
    if (c.prepare)
        c.prepare(*this);
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
        ASSERT_THAT(Violations(), IsEmpty()) << "before frame " << i << ":\n" << Joined(Violations());
        ASSERT_NO_FATAL_FAILURE(client.Deliver(c.frames[i].first, c.frames[i].second));
    }
    if (c.violation == nullptr) {
        EXPECT_THAT(Violations(), IsEmpty()) << Joined(Violations());
    } else {
        EXPECT_THAT(Violations(), ElementsAre(HasSubstr(c.violation)));
    }
}

// A 12-byte deregistration naming the client's own party, with mcc at 0, mnc at 2 and ssi at 4,
// the same layout PutParty writes.
Bytes OwnDeregistration()
{
    Bytes p(12, 0);
    gwsim::PutU16(p, 0, gwsimtest::kOwnMcc);
    gwsim::PutU16(p, 2, gwsimtest::kOwnMnc);
    gwsim::PutU32(p, 4, gwsimtest::kOwnSsi);
    return p;
}

// Call messages of the terminal: the acknowledge (21), the connect (22) and
// the audio channel assignment (63).
Bytes Acknowledge(std::uint16_t id)
{
    // A 40-byte call message with the call id in its first two bytes, the size the check on type
    // 21 expects.
    Bytes p(40, 0);
    gwsim::PutU16(p, 0, id);
    return p;
}

Bytes Connect(std::uint16_t id, std::uint8_t hook)
{
    // A 60-byte connect with the hook value at byte 4; the simulator compares it with the hook
    // method of the offer.
    Bytes p(60, 0);
    gwsim::PutU16(p, 0, id);
    p[4] = hook;
    return p;
}

Bytes Channel(std::uint8_t channel, std::uint16_t id, std::uint32_t ref)
{
    // Channel number at 0, call id at 2 and voice reference at 4. A reference of 0 frees the
    // channel, as the freeing cases below use it.
    Bytes p(8, 0);
    p[0] = channel;
    gwsim::PutU16(p, 2, id);
    gwsim::PutU32(p, 4, ref);
    return p;
}

// Built from the client's own ssi, mnc and mcc, in the order the Tsi braces take them.
const gwsim::Tsi kOwnCallParty { gwsimtest::kOwnSsi, gwsimtest::kOwnMnc, gwsimtest::kOwnMcc };

// Simplex offers; the network gives an individual call the voice reference
// 0x2000 + id.
void OfferWithHook(SimulatorChecks& t)
{
    // The third argument chooses hook signalling: true here, false in the direct offers below.
    t.calls.OfferIndividualCall(301, { 4004, 1, 262 }, true, false);
}
void OfferDirect(SimulatorChecks& t)
{
    t.calls.OfferIndividualCall(301, { 4004, 1, 262 }, false, false);
}
void OfferTwo(SimulatorChecks& t)
{
    t.calls.OfferIndividualCall(301, { 4004, 1, 262 }, false, false);
    t.calls.OfferIndividualCall(302, { 4005, 1, 262 }, false, false);
}
void OfferGroup(SimulatorChecks& t)
{
    t.calls.OfferGroupCall(600, { 4004, 1, 262 }, 9001, 3);
}
// The voice references given to calls 301 and 302: 0x2000 + 301 is 8493, and 0x2000 + 302 is 8494.
constexpr std::uint32_t kRef301 = 0x2000 + 301, kRef302 = 0x2000 + 302;

// An outgoing simplex set-up; the network gives it the id 100 and connects it
// with the script's grant.
const std::pair<std::uint16_t, Bytes> kSimplexSetup { 23, Sized(116, { { 36, 2 } }) };

// A call message of the given size with the call id at 0.
Bytes CallMessage(std::size_t size, std::uint16_t id)
{
    Bytes p(size, 0);
    gwsim::PutU16(p, 0, id);
    return p;
}

// Worked: ChannelBoundFreedAndBoundAgain binds channel 0 to call 301 with its reference, frees it
// with reference 0, then binds it to 302, and all three frames are taken. Leaving out the free
// gives the violation of ChannelBoundToASecondCall.
INSTANTIATE_TEST_SUITE_P(Calls, RefusedSequence,
    ::testing::Values(
        SequenceCase { "HookCallAcknowledgedThenConnected", OfferWithHook, { { 21, Acknowledge(301) }, { 22, Connect(301, 1) } },
            nullptr },
        SequenceCase { "DirectCallConnected", OfferDirect, { { 22, Connect(301, 0) } }, nullptr },
        SequenceCase { "DirectCallAcknowledged", OfferDirect, { { 21, Acknowledge(301) } },
            "acknowledge 21 for call 301 offered without hook signalling" },
        SequenceCase { "SecondAcknowledge", OfferWithHook, { { 21, Acknowledge(301) }, { 21, Acknowledge(301) } },
            "second acknowledge 21 for call 301" },
        SequenceCase { "ConnectBeforeTheAcknowledge", OfferWithHook, { { 22, Connect(301, 1) } },
            "connect 22 before the acknowledge 21 of call 301" },
        SequenceCase { "ConnectWithoutTheOffersHook", OfferWithHook, { { 21, Acknowledge(301) }, { 22, Connect(301, 0) } },
            "connect 22 hook 0 for call 301 offered with hook method 1" },
        SequenceCase { "DirectCallConnectedWithHook", OfferDirect, { { 22, Connect(301, 1) } },
            "connect 22 hook 1 for call 301 offered with hook method 0" },
        SequenceCase { "GroupCallAcknowledged", OfferGroup, { { 21, Acknowledge(600) } }, "acknowledge 21 for group call 600" },
        SequenceCase { "GroupCallConnected", OfferGroup, { { 22, Connect(600, 0) } }, "connect 22 for group call 600" },
        SequenceCase { "ChannelBoundFreedAndBoundAgain", OfferTwo,
            { { 63, Channel(0, 301, kRef301) }, { 63, Channel(0, 301, 0) }, { 63, Channel(0, 302, kRef302) } }, nullptr },
        SequenceCase { "ChannelBoundToASecondCall", OfferTwo,
            { { 63, Channel(0, 301, kRef301) }, { 63, Channel(0, 302, kRef302) } },
            "channel 0 bound to call 302 while bound to call 301" },
        SequenceCase { "ChannelFreedForAnotherCall", OfferTwo, { { 63, Channel(0, 301, kRef301) }, { 63, Channel(0, 302, 0) } },
            "channel 0 freed for call 302, bound to call 301" },
        SequenceCase { "UnboundChannelFreed", OfferDirect, { { 63, Channel(3, 301, 0) } },
            "channel 3 freed for call 301, bound to no call" },
        SequenceCase { "ChannelBoundToAReleasedCall",
            [](SimulatorChecks& t) {
                OfferDirect(t);
                // Releasing call 301 before any channel is bound makes the later binding one to a
                // released call.
                t.calls.Release(301, 0);
            },
            { { 63, Channel(0, 301, kRef301) } }, "channel 0 bound to released call 301" },
        SequenceCase { "DemandWhileHoldingTheTransmission", {}, { kSimplexSetup, { 32, CallMessage(36, 100) } },
            "transmission demand for call 100 while the terminal holds the transmission" },
        SequenceCase { "DemandAfterTheCease", {}, { kSimplexSetup, { 31, CallMessage(24, 100) }, { 32, CallMessage(36, 100) } },
            nullptr },
        SequenceCase { "DemandWithoutTheGrant", [](SimulatorChecks& t) { t.calls.behaviour.connectGrant = 1; },
            { kSimplexSetup, { 32, CallMessage(36, 100) } }, nullptr },
        SequenceCase { "DemandAfterAGrantToAnother",
            [](SimulatorChecks& t) {
                // The terminal is granted the transmission, then another party is; after that
                // later grant, the terminal's demand is taken.
                t.calls.terminal = kOwnCallParty;
                t.calls.OfferGroupCall(600, { 4004, 1, 262 }, 9001, 3);
                t.calls.TransmissionGranted(600, 0, kOwnCallParty);
                t.calls.TransmissionGranted(600, 0, { 4004, 1, 262 });
            },
            { { 32, CallMessage(36, 600) } }, nullptr },
        SequenceCase { "DemandAfterAGrantToTheTerminal",
            [](SimulatorChecks& t) {
                // Only the grant to the terminal, so its own demand is refused.
                t.calls.terminal = kOwnCallParty;
                t.calls.OfferGroupCall(600, { 4004, 1, 262 }, 9001, 3);
                t.calls.TransmissionGranted(600, 0, kOwnCallParty);
            },
            { { 32, CallMessage(36, 600) } }, "transmission demand for call 600 while the terminal holds the transmission" }),
    [](const auto& info) { return std::string(info.param.name); });

// SDS-TL reports (45) and report acknowledgements (49) of the terminal, and
// the network's SDS-TL messages (44) and reports (46) they answer.
const gwsim::Tsi kSender { 4004, 1, 262 }, kOther { 4005, 1, 262 };
const gwsim::Tsi kOwn { gwsimtest::kOwnSsi, gwsimtest::kOwnMnc, gwsimtest::kOwnMcc };

void PutParty(Bytes& p, std::size_t at, const gwsim::Tsi& t)
{
    // Each party takes 8 bytes: mcc at the offset, mnc 2 bytes on, ssi 4 bytes on.
    gwsim::PutU16(p, at, t.mcc);
    gwsim::PutU16(p, at + 2, t.mnc);
    gwsim::PutU32(p, at + 4, t.ssi);
}

Bytes Report(const gwsim::Tsi& to, std::uint8_t protocol, std::uint8_t reference, std::uint8_t status)
{
    // A 344-byte report: recipient at 0, protocol at 36, reference at 72 and the report status at
    // 80.
    Bytes p(344, 0);
    PutParty(p, 0, to);
    p[36] = protocol;
    p[72] = reference;
    p[80] = status;
    return p;
}

Bytes ReportAck(const gwsim::Tsi& to, std::uint8_t protocol, std::uint8_t reference)
{
    // A 44-byte acknowledgement: recipient at 0, protocol at 36 and reference at 37.
    Bytes p(44, 0);
    PutParty(p, 0, to);
    p[36] = protocol;
    p[37] = reference;
    return p;
}

// The network's SDS-TL of protocol 130, reference 7, to the own terminal or another one.
std::function<void(SimulatorChecks&)> SdsTlAsking(std::uint32_t request, const gwsim::Tsi& to = kOwn)
{
    // Worked from the table below: request 0 refuses a status 0 report, request 1 refuses status
    // 2, request 2 still takes status 0, and request 3 takes both.
    return [request, to](SimulatorChecks& t) {
        t.sds.terminal = to;
        t.sds.SdsTl(kSender, 130, 7, request, { 1, 2 });
    };
}

// The network's report of reference 9 with protocol 130; alternative: the
// reporting party is kOther, given as the alternative one.
std::function<void(SimulatorChecks&)> ReportAsking(std::uint32_t acknowledge, bool alternative = false)
{
    return [acknowledge, alternative](SimulatorChecks& t) {
        // A hand-built 69-byte type 46: sender at 0, protocol at 24, the alternative flag at 28,
        // the alternative party at 36, reference 9 at 60 and the acknowledge request at 64.
        Bytes p(69, 0);
        PutParty(p, 0, kSender);
        p[24] = 130;
        gwsim::PutU32(p, 28, alternative ? 1 : 0);
        if (alternative)
            PutParty(p, 36, kOther);
        p[60] = 9;
        gwsim::PutU32(p, 64, acknowledge);
        // Sent from the simulator's side, so the client has this report delivered before it
        // answers with type 49.
        ASSERT_TRUE(t.sim.Send(46, p));
    };
}

INSTANTIATE_TEST_SUITE_P(Sds, RefusedSequence,
    ::testing::Values(SequenceCase { "ReportsTheSdsTlAskedFor", SdsTlAsking(3),
                          { { 45, Report(kSender, 130, 7, 0) }, { 45, Report(kSender, 130, 7, 2) } }, nullptr },
        SequenceCase {
            "DeliveryReportForAConsumedRequest", SdsTlAsking(2), { { 45, Report(kSender, 130, 7, 0) } }, nullptr },
        SequenceCase { "ReportOfAnSdsTlNeverDelivered", {}, { { 45, Report(kSender, 130, 7, 0) } },
            "SDS-TL report for reference 7, which names no SDS-TL delivered" },
        SequenceCase { "ReportToAnotherParty", SdsTlAsking(1), { { 45, Report(kOther, 130, 7, 0) } },
            "SDS-TL report for reference 7 not sent to its sender" },
        SequenceCase { "ReportWithAnotherProtocol", SdsTlAsking(1), { { 45, Report(kSender, 131, 7, 0) } },
            "SDS-TL report protocol 131, delivered with 130" },
        SequenceCase { "DeliveryReportNotAskedFor", SdsTlAsking(0), { { 45, Report(kSender, 130, 7, 0) } },
            "delivery report for reference 7, which asked for no report" },
        SequenceCase { "ConsumedReportNotAskedFor", SdsTlAsking(1), { { 45, Report(kSender, 130, 7, 2) } },
            "consumed report for reference 7, which asked for no consumed report" },
        SequenceCase { "OtherReportOfTheOwnSdsTl", SdsTlAsking(0), { { 45, Report(kSender, 130, 7, 5) } }, nullptr },
        SequenceCase { "OtherReportOfAnotherTerminalsSdsTl", SdsTlAsking(3, kOther),
            { { 45, Report(kSender, 130, 7, 5) } }, "report 5 for reference 7, not addressed to the terminal" },
        SequenceCase { "ReportToTheAlternativeSource",
            [](SimulatorChecks& t) {
                // An 86-byte SDS-TL naming kOther as the alternative party at 44, with reference 7
                // at 68 and the own terminal at 72, so a report to kOther is taken.
                Bytes p(86, 0);
                PutParty(p, 0, kSender);
                p[24] = 130;
                gwsim::PutU32(p, 28, 1);
                gwsim::PutU32(p, 36, 1);
                PutParty(p, 44, kOther);
                p[68] = 7;
                PutParty(p, 72, kOwn);
                ASSERT_TRUE(t.sim.Send(44, p));
            },
            { { 45, Report(kOther, 130, 7, 0) } }, nullptr },
        SequenceCase { "AcknowledgementAskedFor", ReportAsking(1), { { 49, ReportAck(kSender, 130, 9) } }, nullptr },
        SequenceCase { "AcknowledgementToTheAlternativeParty", ReportAsking(1, true),
            { { 49, ReportAck(kOther, 130, 9) } }, nullptr },
        SequenceCase { "AcknowledgementOfAReportNeverDelivered", {}, { { 49, ReportAck(kSender, 130, 9) } },
            "report acknowledgement for reference 9, which names no report delivered" },
        SequenceCase { "AcknowledgementNotAskedFor", ReportAsking(0), { { 49, ReportAck(kSender, 130, 9) } },
            "report acknowledgement for reference 9, whose report asked for none" },
        SequenceCase { "AcknowledgementToAnotherParty", ReportAsking(1, true), { { 49, ReportAck(kSender, 130, 9) } },
            "report acknowledgement for reference 9 not sent to the reporting party" },
        SequenceCase { "AcknowledgementWithAnotherProtocol", ReportAsking(1), { { 49, ReportAck(kSender, 131, 9) } },
            "report acknowledgement protocol 131, reported with 130" }),
    [](const auto& info) { return std::string(info.param.name); });

// After the own deregistration, every further frame is refused with a violation naming its type,
// including a second deregistration.
INSTANTIATE_TEST_SUITE_P(Simulator, RefusedSequence,
    ::testing::Values(SequenceCase { "Deregistration", {}, { { 2, OwnDeregistration() } }, nullptr },
        SequenceCase { "StatusAfterTheDeregistration", {}, { { 2, OwnDeregistration() }, { 33, Sized(40) } },
            "type 33 after the deregistration" },
        SequenceCase { "CommandAfterTheDeregistration", {}, { { 2, OwnDeregistration() }, { 80, { 1, 0, 0, 0, 'x' } } },
            "OmCommand after the deregistration" },
        SequenceCase { "SecondDeregistration", {}, { { 2, OwnDeregistration() }, { 2, OwnDeregistration() } },
            "Deregistration after the deregistration" }),
    [](const auto& info) { return std::string(info.param.name); });

// Sizes and types are the gateway's own checks: they hold on a connection
// without any network attached, and a test's own type passes only when the
// script names it.
TEST_F(SimulatorChecks, FormsAreCheckedWithoutANetwork)
{
    // A separate simulator and client with no network attached, so any violation here comes from
    // the gateway's own checks.
    gwsim::CGatewaySimulator plain;
    ASSERT_EQ(plain.Start(), 0);
    gwsimtest::CScriptedClient c(plain);
    ASSERT_NO_FATAL_FAILURE(c.Connect());
    ASSERT_NO_FATAL_FAILURE(c.Register());
    // 295 bytes is one short of the 296 that type 41 expects.
    ASSERT_NO_FATAL_FAILURE(c.Deliver(41, Sized(295)));
    ASSERT_NO_FATAL_FAILURE(c.Deliver(89, Sized(1520)));
    // Refused while unnamed; once testTypes names it, the same frame draws no violation, though no
    // handler was set for it.
    ASSERT_NO_FATAL_FAILURE(c.Deliver(200, { 1 }));
    plain.GetScript().testTypes = { 200 };
    ASSERT_NO_FATAL_FAILURE(c.Deliver(200, { 1 }));
    EXPECT_THAT(plain.Violations(),
        ElementsAre(
            HasSubstr("type 41 of 295 bytes, expected 296"), HasSubstr("type 200 is not a message a client sends")));
}

TEST_F(SimulatorChecks, BuiltInDownloadIsSentOnlyForAWellFormedRequest)
{
    gwsim::CGatewaySimulator plain;
    ASSERT_EQ(plain.Start(), 0);
    // The script's own register download, sent without the feeder.
    plain.GetScript().registerDownload = { RegisterData(1), RegisterData(2) };
    gwsimtest::CScriptedClient c(plain);
    ASSERT_NO_FATAL_FAILURE(c.Connect());
    ASSERT_NO_FATAL_FAILURE(c.Register());
    ASSERT_NO_FATAL_FAILURE(c.Deliver(77, { 1 }));
    EXPECT_THAT(c.SentTypes(), IsEmpty());
    ASSERT_EQ(plain.Violations().size(), 1u);
    ASSERT_NO_FATAL_FAILURE(c.Deliver(77, { 0 }));
    // The refused {1} sends nothing; the well-formed {0} sends the two scripted register data as
    // type 78.
    EXPECT_THAT(c.SentTypes(), ElementsAre(78, 78));
    EXPECT_EQ(plain.Violations().size(), 1u);
}

// ---- Acknowledgements answer the register data, one for one, in order ---------

TEST_F(SimulatorChecks, EveryRegisterDataAnsweredInOrderWithItsKind)
{
    gwsim::CGatewaySimulator plain;
    ASSERT_EQ(plain.Start(), 0);
    // The kinds 1, 1, 3, 2 include a repeat, so the answers must match by order as well as by
    // kind.
    plain.GetScript().registerDownload = { RegisterData(1), RegisterData(1), RegisterData(3), RegisterData(2) };
    gwsimtest::CScriptedClient c(plain);
    ASSERT_NO_FATAL_FAILURE(c.Connect());
    ASSERT_NO_FATAL_FAILURE(c.Register());
    ASSERT_NO_FATAL_FAILURE(c.Deliver(77, { 0 }));
    const auto frames = c.SentFrames();
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(plain.UnansweredRegisterData(), 4u);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // Each acknowledgement echoes the kind in its first payload byte, with zero in the next
        // three, and the count of unanswered data falls by one.
        ASSERT_NO_FATAL_FAILURE(c.Deliver(79, { frames[i].payload.at(0), 0, 0, 0 }));
        EXPECT_EQ(plain.UnansweredRegisterData(), frames.size() - 1 - i);
    }
    EXPECT_THAT(plain.Violations(), IsEmpty()) << Joined(plain.Violations());
}

struct AckCase {
    const char* name;
    std::vector<std::uint8_t> sentKinds;
    std::vector<Bytes> answers;
    std::vector<const char*> violations; // one per faulty answer (and for the close), in order
    bool closeAfter = false;             // the client closes after its answers
};

class AckMatching : public SimulatorChecks, public ::testing::WithParamInterface<AckCase> { };

TEST_P(AckMatching, AFaultyAnswerOrACloseWithDataUnansweredIsAViolation)
{
    const AckCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(client.Connect());
    ASSERT_NO_FATAL_FAILURE(client.Register());
    // The simulator sends the register data itself as type 78; the client answers each as type 79.
    for (std::uint8_t kind : c.sentKinds)
        ASSERT_TRUE(sim.Send(78, RegisterData(kind)));
    for (const Bytes& answer : c.answers)
        ASSERT_NO_FATAL_FAILURE(client.Deliver(79, answer));
    if (c.closeAfter) {
        ASSERT_NO_FATAL_FAILURE(client.Close());
    }
    ASSERT_EQ(Violations().size(), c.violations.size()) << Joined(Violations());
    for (std::size_t i = 0; i < c.violations.size(); ++i)
        EXPECT_THAT(Violations()[i], HasSubstr(c.violations[i]));
}

// Each answer is charged to the oldest unanswered data, whether it matches or not. In OutOfOrder,
// the answer 3 is charged to kind 1 and the answer 1 to kind 3, giving two violations.
INSTANTIATE_TEST_SUITE_P(Simulator, AckMatching,
    ::testing::Values(AckCase { "AnswersNothing", {}, { { 1, 0, 0, 0 } }, { "kind 1 answers no register data" } },
        AckCase {
            "OneAnswerTooMany", { 2 }, { { 2, 0, 0, 0 }, { 2, 0, 0, 0 } }, { "kind 2 answers no register data" } },
        AckCase { "AnotherKind", { 1 }, { { 3, 0, 0, 0 } }, { "kind 3 answers register data of kind 1" } },
        AckCase { "OutOfOrder", { 1, 3 }, { { 3, 0, 0, 0 }, { 1, 0, 0, 0 } },
            { "kind 3 answers register data of kind 1", "kind 1 answers register data of kind 3" } },
        AckCase {
            "UnknownKindAnsweredWithZero", { 9 }, { { 0, 0, 0, 0 } }, { "kind 0 answers register data of kind 9" } },
        AckCase { "PaddingByte1", { 2 }, { { 2, 1, 0, 0 } }, { "bytes 1-3 not zero" } },
        AckCase { "PaddingByte2", { 2 }, { { 2, 0, 0x80, 0 } }, { "bytes 1-3 not zero" } },
        AckCase { "PaddingByte3", { 2 }, { { 2, 0, 0, 1 } }, { "bytes 1-3 not zero" } },
        AckCase { "ThreeBytes", { 2 }, { { 2, 0, 0 } }, { "of 3 bytes, expected 4" } },
        AckCase { "FiveBytes", { 2 }, { { 2, 0, 0, 0, 0 } }, { "of 5 bytes, expected 4" } },
        AckCase { "Empty", { 2 }, { {} }, { "of 0 bytes, expected 4" } },
        AckCase { "CloseWithNothingSent", {}, {}, {}, true },
        AckCase { "CloseWithAllAnswered", { 1, 2 }, { { 1, 0, 0, 0 }, { 2, 0, 0, 0 } }, {}, true },
        AckCase { "CloseWithOneUnanswered", { 1, 2 }, { { 1, 0, 0, 0 } },
            { "closed by the client with 1 register data unacknowledged" }, true },
        AckCase { "CloseWithNoneAnswered", { 1, 1, 3 }, {},
            { "closed by the client with 3 register data unacknowledged" }, true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SimulatorChecks, RegisterDataIsAwaitedHoweverItIsWritten)
{
    ASSERT_NO_FATAL_FAILURE(client.Connect());
    ASSERT_NO_FATAL_FAILURE(client.Register());
    // A frame counts once it is whole on the wire, so the two joined frames count as two.
    const auto first = gwsim::EncodeFrame(78, RegisterData(1));
    const auto second = gwsim::EncodeFrame(78, RegisterData(3));
    const auto split = gwsim::EncodeFrame(78, RegisterData(2));
    Bytes together = first;
    together.insert(together.end(), second.begin(), second.end());
    ASSERT_TRUE(sim.SendRaw(together));
    EXPECT_EQ(sim.UnansweredRegisterData(), 2u);
    // The third frame goes out in three writes, cut after 3 bytes and before the last byte, and
    // counts only when that last byte arrives.
    ASSERT_TRUE(sim.SendRaw({ split.begin(), split.begin() + 3 }));
    ASSERT_TRUE(sim.SendRaw({ split.begin() + 3, split.end() - 1 }));
    EXPECT_EQ(sim.UnansweredRegisterData(), 2u) << "a frame not yet whole on the wire awaits nothing";
    ASSERT_TRUE(sim.SendRaw({ split.end() - 1, split.end() }));
    EXPECT_EQ(sim.UnansweredRegisterData(), 3u);
    // Other types and empty register data await no answer; register data
    // shorter than its header awaits one with its kind.
    ASSERT_TRUE(sim.Send(82, gwsim::NodeInformationPayload({})));
    ASSERT_TRUE(sim.Send(78, {}));
    ASSERT_TRUE(sim.Send(78, { 3, 0, 0, 0 }));
    ASSERT_TRUE(sim.Send(78, RegisterData(1)));
    // Worked: the 3 frames so far, plus the 4-byte {3, 0, 0, 0} and RegisterData(1), make 5; the
    // type 82 and the empty 78 add none.
    EXPECT_EQ(sim.UnansweredRegisterData(), 5u);

    // The answers follow the order sent: 1, 3, 2, then the short kind 3 and the last kind 1.
    for (std::uint8_t kind : { 1, 3, 2, 3, 1 })
        ASSERT_NO_FATAL_FAILURE(client.Deliver(79, { kind, 0, 0, 0 }));
    EXPECT_THAT(Violations(), IsEmpty()) << Joined(Violations());
    EXPECT_EQ(sim.UnansweredRegisterData(), 0u);
}

TEST_F(SimulatorChecks, PacedDownloadIsAwaitedFrameByFrame)
{
    ASSERT_NO_FATAL_FAILURE(client.Connect());
    ASSERT_NO_FATAL_FAILURE(client.Register());
    // The download request alone sends nothing, as the feeder paces the frames.
    ASSERT_NO_FATAL_FAILURE(client.Deliver(77, { 0 }));
    EXPECT_EQ(sim.UnansweredRegisterData(), 0u);
    // Each Pump here sends one frame; it returns true while frames remain and false after the last
    // of the two.
    EXPECT_TRUE(feeder.Pump(sim, 1));
    EXPECT_EQ(sim.UnansweredRegisterData(), 1u);
    EXPECT_FALSE(feeder.Pump(sim, 1));
    EXPECT_EQ(sim.UnansweredRegisterData(), 2u);
    ASSERT_NO_FATAL_FAILURE(client.Deliver(79, { 1, 0, 0, 0 }));
    ASSERT_NO_FATAL_FAILURE(client.Deliver(79, { 2, 0, 0, 0 }));
    EXPECT_THAT(Violations(), IsEmpty()) << Joined(Violations());
}

// ---- The PIN answer --------------------------------------------------------------

struct PinCase {
    const char* name;
    std::optional<std::uint32_t> pinWhenAnswered; // the script's PIN when the answer arrives
    std::uint32_t clientPin;
    std::vector<std::uint16_t> answer;
    std::size_t violations;
};

class PinAnswer : public SimulatorChecks, public ::testing::WithParamInterface<PinCase> { };

TEST_P(PinAnswer, CheckedAgainstTheScriptedPin)
{
    const PinCase& c = GetParam();
    sim.GetScript().pin = 1234;
    ASSERT_NO_FATAL_FAILURE(client.Connect());
    ASSERT_NO_FATAL_FAILURE(client.Deliver(1, gwsimtest::RegistrationPayload()));
    ASSERT_EQ(client.Next().type, 6);
    // The script's PIN changes between the challenge and the answer, so the answer is checked
    // against the PIN held at that point.
    sim.GetScript().pin = c.pinWhenAnswered;
    // The answer is computed from the script's challenge with the client's PIN.
    ASSERT_NO_FATAL_FAILURE(client.Deliver(11, gwsimtest::PinResponsePayload(c.clientPin, sim.GetScript().challenge)));
    EXPECT_EQ(client.SentTypes(), c.answer);
    ASSERT_EQ(Violations().size(), c.violations);
    if (c.violations != 0) {
        EXPECT_THAT(Violations()[0], HasSubstr("no PIN"));
    }
}

// A right PIN draws 3 and a wrong one draws 4. A script with no PIN sends nothing and reports one
// violation naming "no PIN".
INSTANTIATE_TEST_SUITE_P(Simulator, PinAnswer,
    ::testing::Values(PinCase { "Right", 1234, 1234, { 3 }, 0 }, PinCase { "Wrong", 1234, 1235, { 4 }, 0 },
        PinCase { "ScriptHoldsNoPin", std::nullopt, 1234, {}, 1 }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
