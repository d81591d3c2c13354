// Link losses, gateway selection, framing and configuration mirroring.
#include "tests/link/LinkTestSupport.h"

using namespace GatewayMessage;

namespace {

constexpr int kPassesPerInterval = static_cast<int>(kLinkRetryIntervalMs / kSchedulerPeriodMs);

struct LossCase {
    const char* name;
    std::function<void(gwsim::CGatewaySimulator&)> fault;
    std::uint32_t status;
};

class LinkLoss : public LinkFixture, public ::testing::WithParamInterface<LossCase> {
protected:
    void SetUp() override
    {
        LinkFixture::SetUp();
        SetGateway(1, kLoopbackAddress, Sim(1).Port());
    }
};

TEST_P(LinkLoss, AutomaticModeMovesToTheNextEntryAfterTheInterval)
{
    LoadConfiguration();
    ASSERT_TRUE(ConnectAndRegister(0));
    GetParam().fault(Sim(0));
    ASSERT_TRUE(RunUntil([&] { return Status(0) == GetParam().status; })) << std::hex << Status(0);
    EXPECT_FALSE(TheGatewayLink().IsConnected());
    const ApiStateValues state = TheApiState().Snapshot();
    EXPECT_EQ(state.ownTsi.kind, TETRA_ADDRESS_UNKNOWN);
    EXPECT_EQ(state.nodeNumber, 0);
    Passes(kPassesPerInterval - 2);
    EXPECT_EQ(Sim(1).Accepted(), 0u);
    ASSERT_TRUE(RunUntil([&] { return Status(1) == GatewayStatus::Connected; }));
    EXPECT_EQ(Status(0), GetParam().status);
    EXPECT_EQ(TheGatewayLink().GetCurrentGateway(), 1);
}

TEST_P(LinkLoss, ForcedModeRetriesTheSameEntry)
{
    LoadConfiguration();
    TheGatewayLink().SetForcedGateway(0);
    ASSERT_TRUE(ConnectAndRegister(0));
    GetParam().fault(Sim(0));
    ASSERT_TRUE(RunUntil([&] { return Status(0) == GetParam().status; })) << std::hex << Status(0);
    Sim(0).SetStalled(false);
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
                s.SendRaw({ 7, 1, 0, 0, 0 });
            },
            GatewayStatus::LinkLost },
        LossCase { "OversizedLength",
            [](gwsim::CGatewaySimulator& s) {
                s.SendRaw({ 3, 78, 0, 0x11, 0x27 });
            },
            GatewayStatus::LinkLost },
        LossCase { "Rejected",
            [](gwsim::CGatewaySimulator& s) {
                s.Send(4, { 0, 0, 0, 0, 0, 0, 0, 0, 1, 0 });
            },
            0x30001 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkFixture, ForcedEntryWithoutAddressIsRetriedAloneAndShowsInvalidConfiguration)
{
    SetGateway(1, kLoopbackAddress, Sim(1).Port());
    LoadConfiguration();
    TheGatewayLink().SetForcedGateway(3);
    for (int attempt = 0; attempt < 2; ++attempt) {
        WaitRetryInterval();
        Pass();
        EXPECT_EQ(Status(3), GatewayStatus::InvalidConfiguration);
        EXPECT_EQ(Status(0), GatewayStatus::None);
    }
    EXPECT_EQ(Sim(0).Accepted() + Sim(1).Accepted(), 0u);
    TheGatewayLink().SetForcedGateway(-1);
    ASSERT_TRUE(ConnectAndRegister(0));
}

TEST_F(LinkFixture, AutomaticSearchSkipsEntriesWithoutAddress)
{
    config.gateways[0] = GatewayEntry {};
    SetGateway(4, kLoopbackAddress, Sim(1).Port());
    LoadConfiguration();
    ASSERT_TRUE(ConnectAndRegister(4, 1));
    for (std::uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(Status(i), GatewayStatus::InvalidConfiguration) << i;
    EXPECT_EQ(Status(5), GatewayStatus::None);
}

TEST_F(LinkFixture, FramesArrivingTogetherAreDispatchedOnePerPassInOrder)
{
    LoadConfiguration();
    ASSERT_TRUE(ConnectAndRegister());
    Sim().ClearReceived();
    std::vector<std::uint8_t> segment;
    for (std::uint8_t kind : { 1, 3, 2, 9 }) {
        const auto frame = gwsim::EncodeFrame(78, { kind, 0, 0, 0, 0 });
        segment.insert(segment.end(), frame.begin(), frame.end());
    }
    ASSERT_TRUE(Sim().SendRaw(segment));
    for (std::size_t pass = 1; pass <= 4; ++pass) {
        Pass();
        EXPECT_EQ(Sim().CountOfType(79), pass);
    }
    std::vector<std::uint8_t> kinds;
    for (const auto& f : Sim().ReceivedOfType(79))
        kinds.push_back(f.payload.at(0));
    EXPECT_EQ(kinds, (std::vector<std::uint8_t> { 1, 3, 2, 9 }));
    EXPECT_TRUE(TheApiState().Snapshot().registerDownloaded);
}

TEST_F(LinkFixture, FrameSplitOverManySegmentsIsDispatchedOnce)
{
    LoadConfiguration();
    ASSERT_TRUE(ConnectAndRegister());
    gwsim::NodeInformation node;
    node.nodeNumber = 99;
    const auto frame = gwsim::EncodeFrame(82, gwsim::NodeInformationPayload(node));
    for (std::size_t i = 0; i < frame.size(); i += 7) {
        const std::size_t end = std::min(frame.size(), i + 7);
        ASSERT_TRUE(Sim().SendRaw(
            { frame.begin() + static_cast<std::ptrdiff_t>(i), frame.begin() + static_cast<std::ptrdiff_t>(end) }));
        EXPECT_EQ(TheApiState().Snapshot().nodeNumber, 1) << "dispatched early at byte " << i;
        Pass();
    }
    EXPECT_EQ(TheApiState().Snapshot().nodeNumber, 99);
    EXPECT_EQ(Sim().CountOfType(77), 2u);
    EXPECT_TRUE(TheGatewayLink().IsConnected());
}

TEST_F(LinkFixture, ZeroLengthFrameDoesNotWaitForPayload)
{
    LoadConfiguration();
    ASSERT_TRUE(ConnectAndRegister());
    auto bytes = gwsim::EncodeFrame(83, {});
    const auto next = gwsim::EncodeFrame(78, { 2, 0, 0, 0, 0 });
    bytes.insert(bytes.end(), next.begin(), next.end());
    ASSERT_TRUE(Sim().SendRaw(bytes));
    Passes(2);
    EXPECT_EQ(Sim().CountOfType(79), 1u);
    EXPECT_TRUE(TheGatewayLink().IsConnected());
}

TEST_F(LinkFixture, SendFrameResults)
{
    std::vector<std::uint8_t> big(kGatewayMaxPayload + 1);
    EXPECT_EQ(TheGatewayLink().SendFrame(200, big.data(), 10), kSendNoSocket);
    LoadConfiguration();
    // Type 200 is no message of the library's: the test's own, on purpose.
    Sim().GetScript().testTypes = { 200 };
    ASSERT_TRUE(ConnectAndRegister());
    EXPECT_EQ(TheGatewayLink().SendFrame(200, big.data(), kGatewayMaxPayload + 1), kSendTooLong);
    EXPECT_EQ(TheGatewayLink().SendFrame(200, big.data(), kGatewayMaxPayload), 0);
    std::array<std::uint8_t, OmCommand::kLength> om { 129, 0 };
    EXPECT_EQ(TheGatewayLink().SendFrame(80, om.data(), OmCommand::kLength), kSendTextTooLong);
    EXPECT_EQ(SendOmCommand("21/HELLO"), 0);
    ASSERT_TRUE(RunUntil([&] { return Sim().CountOfType(80) == 1; }));
    const auto command = Sim().ReceivedOfType(80).at(0).payload;
    EXPECT_EQ(command.size(), 4u + 8u);
    EXPECT_EQ(std::string(command.begin() + 4, command.end()), "21/HELLO");
    EXPECT_EQ(Sim().ReceivedOfType(200).at(0).payload.size(), kGatewayMaxPayload);
}

TEST_F(LinkFixture, AudioChannelAssignmentNeedsAGrantedChannel)
{
    LoadConfiguration();
    Sim().GetScript().grantedChannels = 2;
    ASSERT_TRUE(ConnectAndRegister());
    EXPECT_EQ(SendAudioChannelAssignment(0x01020304, 7, 2), -99);
    EXPECT_EQ(SendAudioChannelAssignment(0x01020304, 7, 1), 0);
    ASSERT_TRUE(RunUntil([&] { return Sim().CountOfType(63) == 1; }));
    EXPECT_EQ(Sim().ReceivedOfType(63).at(0).payload, (std::vector<std::uint8_t> { 1, 0, 7, 0, 4, 3, 2, 1 }));
}

TEST_F(LinkFixture, ConfigurationChangeReconnectsOnce)
{
    SetGateway(1, kLoopbackAddress, Sim(1).Port());
    LoadConfiguration();
    TheGatewayLink().SetForcedGateway(0);
    ASSERT_TRUE(ConnectAndRegister());
    // An entry not in use, and the PIN, in the same tick.
    SetGateway(5, 0x0A000001, 42380);
    config.pin = 4321;
    ChangeConfiguration();
    Pass();
    EXPECT_EQ(Status(0), GatewayStatus::ForcedDisconnect);
    EXPECT_EQ(TheLinkWorkingCopy().Values().gateways[5].ipv4, 0x0A000001u);
    EXPECT_EQ(TheLinkWorkingCopy().Values().pin, 4321u);
    ASSERT_TRUE(ConnectAndRegister());
    Passes(2 * kPassesPerInterval);
    EXPECT_EQ(Sim(0).Accepted(), 2u);
    EXPECT_EQ(Status(0), GatewayStatus::Connected);
}

TEST_F(LinkFixture, ForcingTheEntryInUseDoesNotReconnect)
{
    LoadConfiguration();
    ASSERT_TRUE(ConnectAndRegister());
    TheGatewayLink().SetForcedGateway(0);
    TheGatewayLink().SetForcedGateway(-2);
    EXPECT_EQ(TheGatewayLink().GetForcedGateway(), 0);
    EXPECT_FALSE(TheLinkWorkingCopy().IsReconnectRequested());
    TheGatewayLink().SetForcedGateway(1);
    EXPECT_TRUE(TheLinkWorkingCopy().IsReconnectRequested());
}

TEST_F(LinkFixture, CurrentGatewayAddressComesFromTheConfiguration)
{
    EXPECT_EQ(TheGatewayLink().GetCurrentGatewayAddress(), 0u);
    LoadConfiguration();
    ASSERT_TRUE(ConnectAndRegister());
    EXPECT_EQ(TheGatewayLink().GetCurrentGatewayAddress(), kLoopbackAddress);
    EXPECT_EQ(TheGatewayLink().GetCurrentGatewayPort(), Sim().Port());
}

TEST_F(LinkFixture, DescriptionChangeNeverReconnects)
{
    LoadConfiguration();
    ASSERT_TRUE(ConnectAndRegister());
    config.gateways[0].description = "renamed";
    config.gateways[3].description = "other";
    ChangeConfiguration();
    Passes(2 * kPassesPerInterval);
    EXPECT_EQ(Sim().Accepted(), 1u);
    EXPECT_EQ(Status(), GatewayStatus::Connected);
}

} // namespace
