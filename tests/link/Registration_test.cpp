// The registration road against the simulated gateway, and the ways it ends
// early.
#include "platform/Clock.h"
#include "tests/link/LinkTestSupport.h"

namespace {

struct RegistrationCase {
    const char* name;
    bool byTsi;
    std::uint32_t pin; // the library's
    bool gatewayAsksPin;
};

class RegistrationPath : public LinkUnitFixture, public ::testing::WithParamInterface<RegistrationCase> { };

TEST_P(RegistrationPath, RegistersAnswersTheChallengeAndAsksForTheRegister)
{
    const RegistrationCase& c = GetParam();
    // By TSI the user number is 0; otherwise the identity is user number 4711.
    config.identityIsTsi = c.byTsi;
    config.userNumber = c.byTsi ? 0 : 4711;
    config.pin = c.pin;
    LoadConfiguration();
    auto& script = Sim().GetScript();
    // The gateway challenges only in the cases that say so; in NoPinButChallenged its PIN is
    // kNoPin as well.
    if (c.gatewayAsksPin)
        script.pin = c.pin;
    // By user number the gateway assigns SSI 2002, which must become the own TSI.
    script.assignedSsi = c.byTsi ? 0 : 2002;
    script.voiceAddress = 0x0A000005;
    script.voicePort = 43000;
    script.grantedChannels = 12;
    // The node record traced below: node 17, BSC index 2, prefix 47 with long number 47110815, 24
    // prefix bits.
    script.node = { 17, 2, "Node North", 47, 47110815, "Dispatcher", 24, 0x0A800000 };

    ASSERT_TRUE(ConnectAndRegister());

    // The frames the library sends, in order; the type 11 answer follows the registration only
    // when challenged, also in the case where the library has no PIN.
    std::vector<std::uint16_t> expected { 1, 61, 81, 77 };
    if (c.gatewayAsksPin)
        expected.insert(expected.begin() + 1, 11);
    EXPECT_EQ(Types(Sim()), expected);
    // The library answers the handshake with version byte 3.
    EXPECT_EQ(Sim().ClientVersionByte(), std::optional<std::uint8_t>(3));
    const auto reg = Sim().ReceivedOfType(1).at(0).payload;
    // By TSI the registration carries MCC 262 at 28, MNC 1 at 30 and SSI 1001 at 32 from the
    // configuration, with 0 at 1068; by user number the SSI is 0 and 4711 sits at 1068.
    if (c.byTsi) {
        EXPECT_EQ(U16At(reg, 28), 262);
        EXPECT_EQ(U16At(reg, 30), 1);
        EXPECT_EQ(U32At(reg, 32), 1001u);
        EXPECT_EQ(U32At(reg, 1068), 0u);
    } else {
        EXPECT_EQ(U32At(reg, 32), 0u);
        EXPECT_EQ(U32At(reg, 1068), 4711u);
    }
    // Byte 6 of type 61 carries kOfferedAudioChannels; its first four bytes are the voice address,
    // checked further down.
    EXPECT_EQ(Sim().ReceivedOfType(61).at(0).payload.at(6), kOfferedAudioChannels);
    // Every received frame goes on to the events after the link's own
    // handling, in the order it came.
    std::vector<std::uint16_t> handedOn { 3, 62, 82 };
    if (c.gatewayAsksPin)
        handedOn.insert(handedOn.begin(), 6);
    EXPECT_EQ(Events().frames, handedOn);

    EXPECT_TRUE(Link().IsConnected());
    EXPECT_EQ(Link().State(), LinkState::Connected);
    const ApiStateValues state = State().Snapshot();
    EXPECT_EQ(state.ownTsi.kind, TETRA_ADDRESS_TSI);
    // The own SSI comes from the configuration by TSI and from the gateway's assigned SSI
    // otherwise.
    EXPECT_EQ(state.ownTsi.u.tsi.ssi, c.byTsi ? 1001u : 2002u);
    EXPECT_EQ(state.grantedAudioChannels, 12);
    EXPECT_EQ(Events().peerAddress, 0x0A000005u) << "the gateway's voice address reaches the voice socket";
    EXPECT_EQ(Events().peerPort, 43000);
    EXPECT_EQ(U32At(Sim().ReceivedOfType(61).at(0).payload, 0), Events().voiceAddress);
    // The voice socket is bound to the local address the link connected from, which is loopback
    // here.
    EXPECT_EQ(Events().connectedFrom, kLoopbackAddress);
    EXPECT_EQ(state.nodeNumber, 17);
    EXPECT_EQ(state.bscIndex, 2);
    EXPECT_STREQ(std::string(state.nodeDescription.Data(), state.nodeDescription.Length()).c_str(), "Node North");
    EXPECT_EQ(DialledText(state.longUserNumber), "47110815");
    // The prefix 47 has two digits, so the short number drops them: "110815".
    EXPECT_EQ(DialledText(state.shortUserNumber), "110815");
    EXPECT_EQ(std::string(state.userDescription.Data(), state.userDescription.Length()), "Dispatcher");
    EXPECT_EQ(state.networkPrefixBits, 24u);
    EXPECT_EQ(state.networkBaseAddress, 0x0A800000u);
    // The register was requested with type 77 but never downloaded, so the flag stays false.
    EXPECT_FALSE(state.registerDownloaded);
}

INSTANTIATE_TEST_SUITE_P(Link, RegistrationPath,
    ::testing::Values(RegistrationCase { "TsiWithPin", true, kTestPin, true },
        RegistrationCase { "UserNumberWithPin", false, 987654321, true },
        RegistrationCase { "TsiNoPin", true, kNoPin, false },
        RegistrationCase { "NoPinButChallenged", true, kNoPin, true }),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusalCase {
    const char* name;
    std::function<void(gwsim::Script&)> script;
    std::uint32_t status;
};

class RegistrationRefused : public LinkUnitFixture, public ::testing::WithParamInterface<RefusalCase> { };

TEST_P(RegistrationRefused, EndsTheLinkWithItsStatusAndTriesAgainLater)
{
    // The PINs match by default, so each case's script change is its only fault.
    config.pin = kTestPin;
    LoadConfiguration();
    Sim().GetScript().pin = kTestPin;
    GetParam().script(Sim().GetScript());
    WaitRetryInterval();
    ASSERT_TRUE(RunUntil([&] { return Status() == GetParam().status; })) << std::hex << Status();
    EXPECT_FALSE(Link().IsConnected());
    // After a refusal the link is idle rather than left part way through the registration.
    EXPECT_EQ(Link().State(), LinkState::Idle);
    // The next attempt waits out the interval after the loss.
    Passes(static_cast<int>(kLinkRetryIntervalMs / kSchedulerPeriodMs) - 2);
    // Two passes short of the interval there is still only the first accept.
    EXPECT_EQ(Sim().Accepted(), 1u);
    ASSERT_TRUE(RunUntil([&] { return Sim().Accepted() == 2; }, 50));
}

INSTANTIATE_TEST_SUITE_P(Link, RegistrationRefused,
    ::testing::Values(RefusalCase { "WrongPin", [](gwsim::Script& s) { s.pin = kTestPin + 1; }, 0x30013 },
        RefusalCase {
            "VersionMismatch", [](gwsim::Script& s) { s.handshakeByte = 4; }, GatewayStatus::VersionMismatch },
        RefusalCase { "Rejected", [](gwsim::Script& s) { s.rejectCause = 5; }, 0x30005 },
        RefusalCase { "ConfirmRefused", [](gwsim::Script& s) { s.confirmResult = 1; }, GatewayStatus::ConnectRefused },
        RefusalCase {
            "NoHandshakeByte", [](gwsim::Script& s) { s.sendHandshakeByte = false; }, GatewayStatus::HandshakeTimeout },
        RefusalCase { "RegistrationUnanswered", [](gwsim::Script& s) { s.answerRegistration = false; },
            GatewayStatus::RegistrationTimeout }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkUnitFixture, VersionMismatchStillAnswersTheVersionByte)
{
    LoadConfiguration();
    // Byte 7 differs from the 3 that the library sends.
    Sim().GetScript().handshakeByte = 7;
    WaitRetryInterval();
    ASSERT_TRUE(RunUntil([&] { return Status() == GatewayStatus::VersionMismatch; }));
    // After the mismatch the connection is closed and no registration (type 1) is ever sent.
    ASSERT_TRUE(RunUntil([&] { return !Sim().HasOpenConnection(); }));
    EXPECT_EQ(Sim().CountOfType(1), 0u);
}

TEST_F(LinkUnitFixture, RefusedConnectionShowsTheWinSockNumber)
{
    // Starting and then stopping a simulator leaves a loopback port with no listener, so the
    // connect is refused.
    gwsim::CGatewaySimulator closed;
    ASSERT_EQ(closed.Start(), 0);
    SetGateway(0, kLoopbackAddress, closed.Port());
    closed.Stop();
    LoadConfiguration();
    WaitRetryInterval();
    // The status is the WinSock error number added to the WinSockError base.
    ASSERT_TRUE(RunUntil([&] { return Status() == GatewayStatus::WinSockError + kWsaConnectionRefused; }))
        << std::hex << Status();
}

TEST_F(LinkUnitFixture, ConnectThatNeverCompletesTimesOut)
{
    // A gateway whose accept queue is full: the SYN goes unanswered.
    gwsim::CGatewaySimulator full;
    ASSERT_EQ(full.Start(0, kLoopbackAddress, 0), 0);
    full.GetScript().acceptConnections = false;
    // The filler connects first and is never accepted, so the library's connection is the one left
    // waiting.
    SocketHandle filler = kNoSocket;
    ASSERT_EQ(TcpSocketOpen(filler), 0);
    TcpConnectStart(filler, kLoopbackAddress, full.Port());
    std::int32_t error = 0;
    // Up to 1000 short waits for the filler's connect to finish.
    for (int i = 0; i < 1000 && TcpConnectPoll(filler, error) == ConnectProgress::Pending; ++i)
        SocketWaitReadable(filler, 1);
    SetGateway(0, kLoopbackAddress, full.Port());
    LoadConfiguration();
    WaitRetryInterval();
    Pass();
    // After the first pass the connect is under way.
    ASSERT_EQ(Status(), GatewayStatus::ConnectInProgress);
    // Two passes short of the connect timeout it is still under way; within 10 more it ends with
    // kWsaTimedOut.
    Passes(static_cast<int>(kConnectTimeoutMs / kSchedulerPeriodMs) - 2);
    EXPECT_EQ(Status(), GatewayStatus::ConnectInProgress);
    ASSERT_TRUE(RunUntil([&] { return Status() == GatewayStatus::WinSockError + kWsaTimedOut; }, 10));
    SocketClose(filler);
}

struct NoAttemptCase {
    const char* name;
    std::function<void(ApiConfigValues&)> change;
    std::uint32_t status;
};

class NoAttempt : public LinkUnitFixture, public ::testing::WithParamInterface<NoAttemptCase> { };

TEST_P(NoAttempt, EveryEntryShowsWhyAndNoConnectIsMade)
{
    // The change is applied to the configuration before loading.
    GetParam().change(config);
    LoadConfiguration();
    WaitRetryInterval();
    // Three passes after the interval give the link time for an attempt.
    Passes(3);
    // Every entry shows the reason, not only the first.
    for (std::uint32_t i = 0; i < kGatewayCount; ++i)
        EXPECT_EQ(Status(i), GetParam().status) << "entry " << i;
    EXPECT_EQ(Sim().Accepted(), 0u);
    EXPECT_EQ(Link().State(), LinkState::Idle);
}

INSTANTIATE_TEST_SUITE_P(Link, NoAttempt,
    ::testing::Values(NoAttemptCase { "NoEntry", [](ApiConfigValues& c) { c.gateways[0] = GatewayEntry {}; },
                          GatewayStatus::InvalidConfiguration },
        NoAttemptCase { "PinMissing", [](ApiConfigValues& c) { c.pin = 0; }, GatewayStatus::PinMissing },
        NoAttemptCase {
            "IdentityMissing", [](ApiConfigValues& c) { c.identityPrompt = true; }, GatewayStatus::IdentityMissing }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkUnitFixture, FirstAttemptWaitsTheIntervalAfterLoading)
{
    LoadConfiguration();
    // LoadConfiguration does not let the interval run out; one pass short of it, nothing is
    // attempted.
    Passes(static_cast<int>(kLinkRetryIntervalMs / kSchedulerPeriodMs) - 1);
    EXPECT_EQ(Sim().Accepted(), 0u);
    EXPECT_EQ(Status(), GatewayStatus::None);
    ASSERT_TRUE(RunUntil([&] { return Sim().Accepted() == 1; }, 20));
}

// The library builds its link as it is loaded; the first interval runs from
// the building.
TEST_F(LinkUnitFixture, ALinkCountsItsFirstIntervalFromItsBuilding)
{
    // The tick is set well past zero, so the construction time cannot be confused with 0.
    clock.SetTickCountMs(10 * kLinkRetryIntervalMs);
    CIgnoredLinkEvents events;
    const CGatewayLink built(events, Copy(), StatusTable(), Config(), State());
    EXPECT_EQ(built.LastAttempt(), 10 * kLinkRetryIntervalMs);
}

// The interval runs on the system tick, which goes on while the library is
// stopped (its own tick does not): a restart after it connects at once.
TEST_F(LinkUnitFixture, RestartAfterTheIntervalConnectsAtOnce)
{
    LoadConfiguration();
    ASSERT_TRUE(ConnectAndRegister());
    Link().Close();
    // The attempt is marked as now, so the interval counts from the close.
    Link().SetLastAttemptToNow();
    clock.AdvanceMs(kLinkRetryIntervalMs + 1); // stopped: only the system tick moves
    // Only 10 passes are allowed, so the connection must come without waiting out another
    // interval.
    ASSERT_TRUE(RunUntil([&] { return Sim().Accepted() == 2; }, 10));
}

// One attempt per interval also in the last 2 s before the tick wraps; a
// tick that wrapped past the last attempt allows the next one.
TEST_F(LinkUnitFixture, RetryIntervalHoldsUpToTheTickWrap)
{
    LoadConfiguration();
    SetGateway(0, 0, 0); // no usable entry: each attempt ends at the search
    ChangeConfiguration();
    // 0xFFFFFF00 leaves 256 ms before the tick wraps.
    clock.SetTickCountMs(0xFFFFFF00u);
    Pass();
    const std::uint32_t first = Link().LastAttempt();
    ASSERT_EQ(first, PlatformTickCountMs());
    // The first attempt lies inside the last interval before the wrap, so the whole remaining
    // stretch falls within it.
    ASSERT_GT(first, 0xFFFFFFFFu - kLinkRetryIntervalMs);
    // Runs until the next pass would wrap the tick; no attempt may happen on the way.
    while (PlatformTickCountMs() <= 0xFFFFFFFFu - kSchedulerPeriodMs) {
        Pass();
        ASSERT_EQ(Link().LastAttempt(), first) << "at tick " << std::hex << PlatformTickCountMs();
    }
    Pass();
    EXPECT_LT(Link().LastAttempt(), first) << "the wrapped tick allows an attempt";
}

TEST_F(LinkUnitFixture, ConnectTimeIsTheLocalTimeOfTheConfirmation)
{
    const PlatformLocalTime local { .year = 2026, .month = 12, .day = 15, .hour = 7, .minute = 5, .second = 9 };
    // The local time is set before connecting, so the confirmation is stamped with it.
    clock.SetLocalTime(local);
    LoadConfiguration();
    ASSERT_TRUE(ConnectAndRegister());
    const CBoundedString<32> text = Link().ConnectTime();
    // The fields are zero-padded, as hour 7 shows as "07".
    EXPECT_EQ(std::string(text.Data(), text.Length()), "2026-12-15 07:05:09");
}

TEST_F(LinkUnitFixture, ShutDownSendsTheDeregistrationWithTheOwnTsi)
{
    LoadConfiguration();
    ASSERT_TRUE(ConnectAndRegister());
    // A deregistration sent before Close still reaches the gateway.
    Link().SendOwnDeregistration();
    Link().Close();
    ASSERT_TRUE(RunUntil([&] { return Sim().CountOfType(2) == 1; }));
    const auto p = Sim().ReceivedOfType(2).at(0).payload;
    // MCC, MNC and SSI are those of the configuration.
    EXPECT_EQ(U16At(p, 0), 262);
    EXPECT_EQ(U16At(p, 2), 1);
    EXPECT_EQ(U32At(p, 4), 1001u);
    EXPECT_FALSE(Link().IsConnected());
}

} // namespace
