// Link losses, gateway selection, framing and configuration mirroring.
#include "tests/link/LinkTestSupport.h"

using namespace GatewayMessage;

namespace {

// The retry interval counted in scheduler passes, since each Pass moves both ticks on by one
// scheduler period; the tests below wait in these units.
constexpr int kPassesPerInterval = static_cast<int>(kLinkRetryIntervalMs / kSchedulerPeriodMs);

// One way the connected gateway can end the link: the fault is applied to simulator 0, and status
// is the value entry 0 must show afterwards.
struct LossCase {
    const char* name;
    std::function<void(gwsim::CGatewaySimulator&)> fault;
    std::uint32_t status;
};

class LinkLoss : public LinkUnitFixture, public ::testing::WithParamInterface<LossCase> {
protected:
    void SetUp() override
    {
        LinkUnitFixture::SetUp();
        // Entry 1 points at the second simulator, so automatic mode has a next entry to move to;
        // entry 0 is already set by the base fixture.
        SetGateway(1, kLoopbackAddress, Sim(1).Port());
    }
};

TEST_P(LinkLoss, AutomaticModeMovesToTheNextEntryAfterTheInterval)
{
    LoadConfiguration();
    ASSERT_TRUE(ConnectAndRegister(0));
    // The fault is applied only once registration is complete, so it hits an established link.
    GetParam().fault(Sim(0));
    ASSERT_TRUE(RunUntil([&] { return Status(0) == GetParam().status; })) << std::hex << Status(0);
    EXPECT_FALSE(Link().IsConnected());
    // The fake's OnLinkLost counts calls, so a second report of the same loss would show here.
    EXPECT_EQ(Events().losses, 1) << "one loss, told once";
    // The fake's OnLinkLost forgets the gateway data, so the own TSI and node number read as unset
    // once the loss is told.
    const ApiStateValues state = State().Snapshot();
    EXPECT_EQ(state.ownTsi.kind, TETRA_ADDRESS_UNKNOWN);
    EXPECT_EQ(state.nodeNumber, 0);
    // Two passes short of an interval: the next entry must not be tried before the interval since
    // the loss has run out; the RunUntil below then lets the attempt happen.
    Passes(kPassesPerInterval - 2);
    EXPECT_EQ(Sim(1).Accepted(), 0u);
    ASSERT_TRUE(RunUntil([&] { return Status(1) == GatewayStatus::Connected; }));
    // The lost entry keeps the status that ended it after the link has moved on.
    EXPECT_EQ(Status(0), GetParam().status);
    EXPECT_EQ(Link().GetCurrentGateway(), 1);
}

TEST_P(LinkLoss, ForcedModeRetriesTheSameEntry)
{
    LoadConfiguration();
    // Forcing before connecting keeps the loss from starting a search of other entries.
    Link().SetForcedGateway(0);
    ASSERT_TRUE(ConnectAndRegister(0));
    GetParam().fault(Sim(0));
    ASSERT_TRUE(RunUntil([&] { return Status(0) == GetParam().status; })) << std::hex << Status(0);
    // Clears any stall the fault left, so the reconnect to the same simulator can complete.
    Sim(0).SetStalled(false);
    // A second accept on simulator 0 shows the retry went back to the forced entry.
    ASSERT_TRUE(RunUntil([&] { return Sim(0).Accepted() == 2; }));
    ASSERT_TRUE(RunUntil([&] { return Status(0) == GatewayStatus::Connected; }));
    EXPECT_EQ(Sim(1).Accepted(), 0u);
    EXPECT_EQ(Status(1), GatewayStatus::None);
}

INSTANTIATE_TEST_SUITE_P(Link, LinkLoss,
    ::testing::Values(
        LossCase { "GatewayCloses", [](gwsim::CGatewaySimulator& s) { s.CloseConnection(); }, GatewayStatus::LinkLost },
        LossCase { "BadMarker",
            [](gwsim::CGatewaySimulator& s) {
                // The first byte is 7 rather than the marker 3 that the frame assembler expects,
                // so the stream is refused and the link lost.
                s.SendRaw({ 7, 1, 0, 0, 0 });
            },
            GatewayStatus::LinkLost },
        LossCase { "OversizedLength",
            [](gwsim::CGatewaySimulator& s) {
                // The length bytes 0x11, 0x27 read little-endian as 10001, one over the 10000 that
                // the assembler's maximum case accepts.
                s.SendRaw({ 3, 78, 0, 0x11, 0x27 });
            },
            GatewayStatus::LinkLost },
        LossCase { "Rejected",
            [](gwsim::CGatewaySimulator& s) {
                // A type 4 frame ends the link with the numbered status 0x30001 rather than
                // LinkLost, in the same form as the registration refusals, where cause 5 gives
                // 0x30005.
                s.Send(4, { 0, 0, 0, 0, 0, 0, 0, 0, 1, 0 });
            },
            0x30001 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkUnitFixture, ForcedEntryWithoutAddressIsRetriedAloneAndShowsInvalidConfiguration)
{
    SetGateway(1, kLoopbackAddress, Sim(1).Port());
    LoadConfiguration();
    // Entry 3 is never given an address in this test.
    Link().SetForcedGateway(3);
    // Over two intervals each attempt goes only to entry 3 and marks it InvalidConfiguration; the
    // usable entry 0 is not tried while forcing holds.
    for (int attempt = 0; attempt < 2; ++attempt) {
        WaitRetryInterval();
        Pass();
        EXPECT_EQ(Status(3), GatewayStatus::InvalidConfiguration);
        EXPECT_EQ(Status(0), GatewayStatus::None);
    }
    // Neither simulator saw any connection.
    EXPECT_EQ(Sim(0).Accepted() + Sim(1).Accepted(), 0u);
    // Once forcing is lifted with -1 the search reaches entry 0 and connects.
    Link().SetForcedGateway(-1);
    ASSERT_TRUE(ConnectAndRegister(0));
}

TEST_F(LinkUnitFixture, AutomaticSearchSkipsEntriesWithoutAddress)
{
    // With entry 0 emptied, entries 0 to 3 have no address, and entry 4, served by simulator 1, is
    // the first usable one.
    config.gateways[0] = GatewayEntry {};
    SetGateway(4, kLoopbackAddress, Sim(1).Port());
    LoadConfiguration();
    ASSERT_TRUE(ConnectAndRegister(4, 1));
    // The search marks every entry it skipped on the way.
    for (std::uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(Status(i), GatewayStatus::InvalidConfiguration) << i;
    // The search stops at the entry that connected, so entry 5 never gets a status.
    EXPECT_EQ(Status(5), GatewayStatus::None);
}

TEST_F(LinkUnitFixture, FrameSplitOverManySegmentsIsDispatchedOnce)
{
    LoadConfiguration();
    ASSERT_TRUE(ConnectAndRegister());
    gwsim::NodeInformation node;
    node.nodeNumber = 99;
    // A node information frame (type 82) that changes the node number to 99.
    const auto frame = gwsim::EncodeFrame(82, gwsim::NodeInformationPayload(node));
    // The frame goes out in 7-byte pieces with a pass between each, so the link must carry a
    // partial header and payload across reads.
    for (std::size_t i = 0; i < frame.size(); i += 7) {
        const std::size_t end = std::min(frame.size(), i + 7);
        ASSERT_TRUE(Sim().SendRaw(
            { frame.begin() + static_cast<std::ptrdiff_t>(i), frame.begin() + static_cast<std::ptrdiff_t>(end) }));
        // Until the last piece arrives, the node number stays at the 1 left by registration.
        EXPECT_EQ(State().Snapshot().nodeNumber, 1) << "dispatched early at byte " << i;
        Pass();
    }
    EXPECT_EQ(State().Snapshot().nodeNumber, 99);
    // The second type 82 is followed by a second type 77 request, just as the first one was during
    // registration.
    EXPECT_EQ(Sim().CountOfType(77), 2u);
    EXPECT_TRUE(Link().IsConnected());
}

TEST_F(LinkUnitFixture, SendFrameResults)
{
    std::vector<std::uint8_t> big(kGatewayMaxPayload + 1);
    // Before any configuration the link has no socket, and this is reported before the length is
    // looked at.
    EXPECT_EQ(Link().SendFrame(200, big.data(), 10), kSendNoSocket);
    LoadConfiguration();
    // Type 200 is no message of the library's: the test's own, on purpose.
    Sim().GetScript().testTypes = { 200 };
    ASSERT_TRUE(ConnectAndRegister());
    // One byte over the maximum is refused; exactly the maximum goes out.
    EXPECT_EQ(Link().SendFrame(200, big.data(), kGatewayMaxPayload + 1), kSendTooLong);
    EXPECT_EQ(Link().SendFrame(200, big.data(), kGatewayMaxPayload), 0);
    std::array<std::uint8_t, OmCommand::kLength> om { 129, 0 };
    // A type 80 payload whose first byte is 129 is refused as text too long; SendOmCommand below
    // builds an accepted one.
    EXPECT_EQ(Link().SendFrame(80, om.data(), OmCommand::kLength), kSendTextTooLong);
    EXPECT_EQ(Link().SendOmCommand("21/HELLO"), 0);
    ASSERT_TRUE(RunUntil([&] { return Sim().CountOfType(80) == 1; }));
    const auto command = Sim().ReceivedOfType(80).at(0).payload;
    // Four bytes come ahead of the 8 characters of "21/HELLO".
    EXPECT_EQ(command.size(), 4u + 8u);
    EXPECT_EQ(std::string(command.begin() + 4, command.end()), "21/HELLO");
    // The maximal frame from the earlier SendFrame reached the simulator whole.
    EXPECT_EQ(Sim().ReceivedOfType(200).at(0).payload.size(), kGatewayMaxPayload);
}

TEST_F(LinkUnitFixture, AudioChannelAssignmentNeedsAGrantedChannel)
{
    LoadConfiguration();
    Sim().GetScript().grantedChannels = 2;
    ASSERT_TRUE(ConnectAndRegister());
    // With 2 channels granted, channel 2 is refused with -99 and channel 1 is accepted.
    EXPECT_EQ(Link().SendAudioChannelAssignment(0x01020304, 7, 2), -99);
    EXPECT_EQ(Link().SendAudioChannelAssignment(0x01020304, 7, 1), 0);
    ASSERT_TRUE(RunUntil([&] { return Sim().CountOfType(63) == 1; }));
    // Traced: channel 1 as two little-endian bytes, then 7 likewise, then 0x01020304 low byte
    // first as 4, 3, 2, 1.
    EXPECT_EQ(Sim().ReceivedOfType(63).at(0).payload, (std::vector<std::uint8_t> { 1, 0, 7, 0, 4, 3, 2, 1 }));
}

TEST_F(LinkUnitFixture, ConfigurationChangeReconnectsOnce)
{
    SetGateway(1, kLoopbackAddress, Sim(1).Port());
    LoadConfiguration();
    Link().SetForcedGateway(0);
    ASSERT_TRUE(ConnectAndRegister());
    // An entry not in use, and the PIN, in the same tick.
    SetGateway(5, 0x0A000001, 42380);
    config.pin = 4321;
    // ChangeConfiguration only sets the configuration; the next pass mirrors it into the working
    // copy and drops the forced link.
    ChangeConfiguration();
    Pass();
    EXPECT_EQ(Status(0), GatewayStatus::ForcedDisconnect);
    // After that pass the working copy holds both changed values.
    EXPECT_EQ(Copy().Values().gateways[5].ipv4, 0x0A000001u);
    EXPECT_EQ(Copy().Values().pin, 4321u);
    ASSERT_TRUE(ConnectAndRegister());
    // Two further intervals still show only two accepts, so the two changes caused a single
    // reconnect.
    Passes(2 * kPassesPerInterval);
    EXPECT_EQ(Sim(0).Accepted(), 2u);
    EXPECT_EQ(Status(0), GatewayStatus::Connected);
}

TEST_F(LinkUnitFixture, ForcingTheEntryInUseDoesNotReconnect)
{
    LoadConfiguration();
    ASSERT_TRUE(ConnectAndRegister());
    // Forcing the entry already in use requests no reconnect.
    Link().SetForcedGateway(0);
    // -2 is not taken, so the forced entry stays 0.
    Link().SetForcedGateway(-2);
    EXPECT_EQ(Link().GetForcedGateway(), 0);
    EXPECT_FALSE(Copy().IsReconnectRequested());
    Link().SetForcedGateway(1);
    EXPECT_TRUE(Copy().IsReconnectRequested());
}

TEST_F(LinkUnitFixture, CurrentGatewayAddressComesFromTheConfiguration)
{
    // Before configuration and connection the address reads 0.
    EXPECT_EQ(Link().GetCurrentGatewayAddress(), 0u);
    LoadConfiguration();
    ASSERT_TRUE(ConnectAndRegister());
    EXPECT_EQ(Link().GetCurrentGatewayAddress(), kLoopbackAddress);
    EXPECT_EQ(Link().GetCurrentGatewayPort(), Sim().Port());
}

TEST_F(LinkUnitFixture, DescriptionChangeNeverReconnects)
{
    LoadConfiguration();
    ASSERT_TRUE(ConnectAndRegister());
    // Only descriptions change, on the entry in use and on another one; two intervals later there
    // is still one accept.
    config.gateways[0].description = "renamed";
    config.gateways[3].description = "other";
    ChangeConfiguration();
    Passes(2 * kPassesPerInterval);
    EXPECT_EQ(Sim().Accepted(), 1u);
    EXPECT_EQ(Status(), GatewayStatus::Connected);
}

} // namespace
