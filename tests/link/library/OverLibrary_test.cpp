// The link inside the library: what it hands on reaches the register, the
// calls and the exports, and the library's router takes every received type.
#include <random>
#include <set>

#include "korvalden/KorvaldenApi.h"
#include "tests/link/LinkTestSupport.h"

using namespace GatewayMessage;

namespace {

TEST_F(LinkFixture, PinEnteredAtRunTimeConnectsAndANewOneReconnects)
{
    config.pin = kPinEnteredAtRunTime;
    LoadConfiguration();
    WaitRetryInterval();
    Pass();
    ASSERT_EQ(Status(), GatewayStatus::PinMissing);
    Sim().GetScript().pin = 1234;
    ASSERT_EQ(KorvaldenApiEnterPinCode(1234), 0);
    EXPECT_EQ(Status(), GatewayStatus::None);
    ASSERT_TRUE(ConnectAndRegister());

    Sim().GetScript().pin = 4321;
    ASSERT_EQ(KorvaldenApiEnterPinCode(4321), 0);
    Pass();
    EXPECT_EQ(Status(), GatewayStatus::ForcedDisconnect);
    ASSERT_TRUE(ConnectAndRegister());
    EXPECT_EQ(Sim().Accepted(), 2u);
    EXPECT_EQ(Sim().CountOfType(11), 2u);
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
    EXPECT_TRUE(State().Snapshot().registerDownloaded);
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
    EXPECT_TRUE(Link().IsConnected());
}

// Each subsystem contributes its rows; together they route every received
// type that has a handler, once, and nothing the link handles itself.
TEST(GatewayRouter, TheLibraryRoutesEachReceivedTypeOnce)
{
    const std::set<std::uint16_t> routed { 6, 16, 17, 18, 19, 20, 24, 26, 27, 28, 29, 30, 34, 42, 44, 46, 48, 66, 74,
        78, 82, 91, 92 };
    const CGatewayRouter& router = g_library.router;
    EXPECT_EQ(router.RefusedRows(), 0u);
    for (const auto& d : GatewayMessageTable())
        EXPECT_EQ(router.Routes(ToWire(d.type)), routed.count(ToWire(d.type)) == 1) << d.name;
    EXPECT_FALSE(router.Routes(5));
}

class LibraryHandlers : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset()
    {
        g_library.config.SetValues(ApiConfigValues {});
        g_library.state.ForgetGatewayData();
        g_library.state.SetRegisterDownloaded(false);
        g_library.state.SetGrantedAudioChannels(0);
    }
};

// The end of the download holds no record: its kind alone marks the register
// downloaded, whatever follows it. (Records claiming more than their frame
// are dropped; the register's tests show that.)
TEST_F(LibraryHandlers, DownloadCompleteNeedsOnlyItsKind)
{
    const std::vector<std::vector<std::uint8_t>> cases { { 2 }, { 2, 0, 0, 0 }, { 2, 0, 10, 0, 0, 1, 2, 3 } };
    for (const auto& p : cases) {
        g_library.state.SetRegisterDownloaded(false);
        g_library.router.Dispatch(78, p);
        EXPECT_TRUE(g_library.state.Snapshot().registerDownloaded) << p.size() << " bytes";
    }
}

// Every received type with every length up to past its fields, and random
// payloads: nothing reads outside the payload (the sanitizer build checks).
TEST_F(LibraryHandlers, TruncatedAndRandomPayloadsAreSurvived)
{
    std::mt19937 random(20090219);
    std::vector<std::uint8_t> bytes(600);
    for (const auto& d : GatewayMessageTable()) {
        if (d.direction != GatewayDirection::In)
            continue;
        for (std::size_t length = 0; length <= d.length + 400u && length <= bytes.size(); ++length) {
            for (auto& b : bytes)
                b = static_cast<std::uint8_t>(random());
            const std::vector<std::uint8_t> exact(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
            g_library.router.Dispatch(ToWire(d.type), exact);
        }
    }
    for (int i = 0; i < 2000; ++i) {
        std::vector<std::uint8_t> p(random() % 200);
        for (auto& b : p)
            b = static_cast<std::uint8_t>(random());
        g_library.router.Dispatch(static_cast<std::uint16_t>(random() % 130), p);
    }
}

} // namespace
