// Frames from several threads, and a gateway that stops taking them.
#include <atomic>
#include <thread>

#include "tests/link/LinkTestSupport.h"

namespace {

TEST_F(LinkUnitFixture, FramesFromSeveralThreadsArriveWhole)
{
    LoadConfiguration();
    ASSERT_TRUE(ConnectAndRegister());
    Sim().ClearReceived();
    constexpr int kThreads = 4;
    // Types 200 to 203 are no messages of the library's: the test's own.
    Sim().GetScript().testTypes = { 200, 201, 202, 203 };
    constexpr int kFramesEach = 200;
    std::atomic<int> failures { 0 };
    std::atomic<int> running { kThreads };
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t)
        senders.emplace_back([this, t, &failures, &running] {
            std::vector<std::uint8_t> payload(40 + 37 * t, static_cast<std::uint8_t>(t));
            for (int i = 0; i < kFramesEach; ++i)
                if (Link().SendFrame(
                        static_cast<std::uint16_t>(200 + t), payload.data(), static_cast<std::uint16_t>(payload.size()))
                    != 0)
                    ++failures;
            --running;
        });
    // The link task keeps reading meanwhile, as it does in the library.
    while (running > 0)
        Pass();
    for (auto& s : senders)
        s.join();
    EXPECT_EQ(failures, 0);
    ASSERT_TRUE(RunUntil([&] { return Sim().Received().size() == kThreads * kFramesEach; }));
    for (const auto& f : Sim().Received()) {
        const int t = f.type - 200;
        ASSERT_EQ(f.payload.size(), 40u + 37u * t);
        ASSERT_EQ(f.payload.front(), t);
        ASSERT_EQ(f.payload.back(), t);
    }
}

TEST_F(LinkUnitFixture, NoFrameGoesOutBeforeTheVersionBytes)
{
    LoadConfiguration();
    Sim().GetScript().sendHandshakeByte = false;
    ASSERT_TRUE(RunUntil([&] { return Link().State() == LinkState::Handshake; }));
    const std::uint8_t payload[4] = { 1, 2, 3, 4 };
    EXPECT_EQ(Link().SendFrame(200, payload, sizeof(payload)), kSendNoSocket);
    // The gateway's version byte comes late; the handshake and the
    // registration still find a clean stream.
    ASSERT_TRUE(Sim().SendHandshakeByte());
    ASSERT_TRUE(RunUntil([&] { return Sim().CountOfType(1) == 1; }));
    EXPECT_EQ(Sim().CountOfType(200), 0u);
    EXPECT_TRUE(Sim().Violations().empty()) << Sim().Violations().front();
}

// Queued command lines go out one per pass, each with only its text.
TEST_F(LinkUnitFixture, CommandLinesGoOutOnePerPass)
{
    LoadConfiguration();
    ASSERT_TRUE(ConnectAndRegister());
    Events().commandLines = { "21/ONE", "19/TWO" };
    Pass();
    EXPECT_EQ(Events().commandLines.size(), 1u);
    ASSERT_TRUE(RunUntil([&] { return Sim().CountOfType(80) == 2; }));
    std::vector<std::string> texts;
    for (const auto& f : Sim().ReceivedOfType(80))
        texts.emplace_back(f.payload.begin() + 4, f.payload.end());
    EXPECT_EQ(texts, (std::vector<std::string> { "21/ONE", "19/TWO" }));
}

// A gateway that stops reading: once its socket is full, a send fails at
// once with would-block, without waiting for room. When nothing of the frame
// went out, the link stays up; when a part did, the framing is lost and the
// link task drops the link. Which of the two comes first is the kernel's
// (with frames this large, a part fits).
TEST_F(LinkUnitFixture, FullSocketRefusesAFrameAtOnce)
{
    LoadConfiguration();
    ASSERT_TRUE(ConnectAndRegister());
    Sim().GetScript().testTypes = { 200 }; // the test's own type
    Sim().SetStalled(true);
    std::vector<std::uint8_t> payload(kGatewayMaxPayload, 0x55);
    std::int32_t result = 0;
    int whole = 0;
    for (; whole < 100000 && (result = Link().SendFrame(200, payload.data(), kGatewayMaxPayload)) == 0;)
        ++whole;
    ASSERT_EQ(result, kWsaWouldBlock) << "after " << whole << " frames";
    const bool cut = Link().SendFrame(200, payload.data(), 1) == kSendNoSocket;
    Pass();
    EXPECT_EQ(Status(), cut ? GatewayStatus::WinSock(kWsaWouldBlock) : GatewayStatus::Connected);
    // The gateway gets every whole frame, then the close or the next frame.
    Sim().SetStalled(false);
    if (cut) {
        ASSERT_TRUE(RunUntil([&] { return !Sim().HasOpenConnection(); }));
        EXPECT_EQ(Sim().CountOfType(200), static_cast<std::size_t>(whole));
        ASSERT_TRUE(ConnectAndRegister());
    } else {
        ASSERT_TRUE(RunUntil([&] { return Sim().CountOfType(200) == static_cast<std::size_t>(whole); }));
        EXPECT_EQ(Link().SendFrame(200, payload.data(), 1), 0);
        ASSERT_TRUE(RunUntil([&] { return Sim().CountOfType(200) == static_cast<std::size_t>(whole) + 1; }));
    }
    EXPECT_TRUE(Sim().Violations().empty()) << Sim().Violations().front();
}

} // namespace
