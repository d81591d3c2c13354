// A client of the gateway simulator that sends exactly the bytes a test gives
// it, so that the simulator's checks are tested without the library. The
// test steps the simulator through this client; nothing runs on its own.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Socket.h"
#include "tools/gwsim/Bytes.h"
#include "tools/gwsim/GatewaySimulator.h"

namespace gwsimtest {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kClientWord = 0x4B56;
constexpr std::uint16_t kOwnMcc = 262;
constexpr std::uint16_t kOwnMnc = 1;
constexpr std::uint32_t kOwnSsi = 1001;
// A type the library ignores, sent by the simulator after the answers a test
// looks at: everything the client reads before it came before it.
constexpr std::uint16_t kMarkerType = 85;
constexpr std::chrono::milliseconds kWait { 5000 };

inline Bytes RegistrationPayload()
{
    Bytes p(1072, 0);
    gwsim::PutU32(p, 4, 3);
    gwsim::PutU32(p, 16, kClientWord);
    gwsim::PutU16(p, 28, kOwnMcc);
    gwsim::PutU16(p, 30, kOwnMnc);
    gwsim::PutU32(p, 32, kOwnSsi);
    return p;
}

inline Bytes ChannelCountPayload(std::uint16_t voicePort = 40000)
{
    Bytes p(8, 0);
    gwsim::PutU32(p, 0, kLoopbackAddress);
    gwsim::PutU16(p, 4, voicePort);
    p[6] = 32;
    return p;
}

inline Bytes PinResponsePayload(std::uint32_t pin, const std::array<std::uint8_t, 10>& challenge)
{
    Bytes p(16, 0);
    gwsim::PutU32(p, 0, gwsim::ExpectedPinAnswer(pin, challenge));
    return p;
}

class CScriptedClient {
public:
    explicit CScriptedClient(gwsim::CGatewaySimulator& sim)
        : m_sim(sim)
    {
    }
    ~CScriptedClient() { SocketClose(m_socket); }
    CScriptedClient(const CScriptedClient&) = delete;
    CScriptedClient& operator=(const CScriptedClient&) = delete;

    // Connects and exchanges the version byte; the simulator then awaits the
    // registration.
    void Connect()
    {
        ASSERT_EQ(TcpSocketOpen(m_socket), 0);
        SocketSetNoDelay(m_socket);
        const std::int32_t started = TcpConnectStart(m_socket, kLoopbackAddress, m_sim.Port());
        ASSERT_TRUE(started == 0 || started == kWsaWouldBlock) << started;
        ASSERT_TRUE(PollUntil([&] {
            std::int32_t error = 0;
            return m_sim.Accepted() == 1 && TcpConnectPoll(m_socket, error) == ConnectProgress::Connected;
        }));
        std::uint8_t version = 0;
        ASSERT_TRUE(SocketWaitReadable(m_socket, Ms()));
        std::int32_t error = 0;
        ASSERT_EQ(SocketReceive(m_socket, &version, 1, error), 1);
        ASSERT_EQ(version, 3);
        SendBytes({ 3 });
        ASSERT_TRUE(PollUntil([&] { return m_sim.ClientVersionByte().has_value(); }));
        ASSERT_EQ(m_sim.CurrentPhase(), gwsim::Phase::AwaitRegistration);
    }

    void SendBytes(const Bytes& bytes)
    {
        std::size_t sent = 0;
        ASSERT_EQ(SocketSendAll(m_socket, bytes.data(), bytes.size(), Ms(), sent), 0);
    }

    // Sends one frame and lets the simulator take it in and answer it.
    void Deliver(std::uint16_t type, const Bytes& payload)
    {
        const std::size_t before = m_sim.Received().size();
        SendBytes(gwsim::EncodeFrame(type, payload));
        ASSERT_TRUE(PollUntil([&] { return m_sim.Received().size() > before; }))
            << "the simulator did not receive type " << type;
    }

    // The next frame from the simulator.
    gwsim::Frame Next()
    {
        gwsim::Frame f;
        std::string error;
        for (;;) {
            const auto r = m_parser.Next(f, error);
            if (r == gwsim::CFrameParser::Result::Frame)
                return f;
            EXPECT_EQ(r, gwsim::CFrameParser::Result::NeedMore) << error;
            if (r != gwsim::CFrameParser::Result::NeedMore || !SocketWaitReadable(m_socket, Ms())) {
                ADD_FAILURE() << "no frame from the simulator";
                return {};
            }
            std::uint8_t buffer[4096];
            std::int32_t receiveError = 0;
            const std::int32_t n = SocketReceive(m_socket, buffer, sizeof(buffer), receiveError);
            if (n <= 0) {
                ADD_FAILURE() << "the simulator closed the connection or failed: " << receiveError;
                return {};
            }
            m_parser.Feed(buffer, static_cast<std::size_t>(n));
        }
    }

    // The types of everything the simulator has sent since the last look.
    std::vector<std::uint16_t> SentTypes()
    {
        std::vector<std::uint16_t> types;
        for (const gwsim::Frame& f : SentFrames())
            types.push_back(f.type);
        return types;
    }
    std::vector<gwsim::Frame> SentFrames()
    {
        EXPECT_TRUE(m_sim.Send(kMarkerType, {}));
        std::vector<gwsim::Frame> frames;
        for (gwsim::Frame f = Next(); f.type != kMarkerType && f.type != 0; f = Next())
            frames.push_back(f);
        return frames;
    }

    // Registers as a client does, answering the PIN challenge when one comes;
    // the simulator then holds the client registered.
    void Register(std::uint32_t pin = 0, std::uint16_t voicePort = 40000)
    {
        Deliver(1, RegistrationPayload());
        gwsim::Frame answer = Next();
        if (answer.type == 6) {
            std::array<std::uint8_t, 10> challenge {};
            std::copy(answer.payload.begin(), answer.payload.begin() + 10, challenge.begin());
            Deliver(11, PinResponsePayload(pin, challenge));
            answer = Next();
        }
        ASSERT_EQ(answer.type, 3);
        Deliver(61, ChannelCountPayload(voicePort));
        Deliver(81, { 0 });
        ASSERT_EQ(Next().type, 62);
        ASSERT_EQ(Next().type, 82);
        ASSERT_EQ(m_sim.CurrentPhase(), gwsim::Phase::Registered);
    }

    // Closes the connection and lets the simulator see the close.
    void Close()
    {
        SocketClose(m_socket);
        m_socket = kNoSocket;
        ASSERT_TRUE(PollUntil([&] { return !m_sim.HasOpenConnection(); }));
    }

private:
    // Polls the simulator until the condition holds, waiting on its sockets
    // in between; false only when nothing came for the whole wait.
    template <typename Condition> bool PollUntil(Condition condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + kWait;
        for (;;) {
            m_sim.Poll();
            if (condition())
                return true;
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            const auto sockets = m_sim.Sockets();
            SocketWaitAnyReadable(sockets.data(), sockets.size(), 10);
        }
    }
    static std::uint32_t Ms() { return static_cast<std::uint32_t>(kWait.count()); }

    gwsim::CGatewaySimulator& m_sim;
    SocketHandle m_socket = kNoSocket;
    gwsim::CFrameParser m_parser;
};

} // namespace gwsimtest
