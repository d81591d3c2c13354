// CGatewayLink: the library's one TCP link to a gateway node. The link task
// connects, exchanges the version byte, registers and reads frames, which it
// hands to its ILinkEvents; any thread sends frames.
//
// Lock: m_sendLock guards the socket handle against a close while another
// thread sends; nothing else is taken while it is held, so a sender may hold
// any other lock (a call record's) when it sends.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "core/GatewayStatus.h"
#include "link/GatewayCatalogue.h"
#include "link/GatewayFrame.h"
#include "link/GatewayMessages.h"
#include "link/GatewayPorts.h"
#include "platform/Lock.h"
#include "platform/Socket.h"
#include "textlib/BoundedString.h"

// Time-outs of the states that wait on the gateway; each expiry is a link
// loss with its own status.
constexpr std::uint32_t kLinkRetryIntervalMs = 2000;
constexpr std::uint32_t kConnectTimeoutMs = 5000;
constexpr std::uint32_t kHandshakeTimeoutMs = 5000;
constexpr std::uint32_t kRegistrationTimeoutMs = 15000;
// TCP keep-alive finds a gateway that vanished without a reset.
constexpr int kKeepAliveIdleSeconds = 10;
constexpr int kKeepAliveIntervalSeconds = 2;
constexpr int kKeepAliveProbes = 3;
constexpr int kGatewayLinkTypeOfService = 120;

// Expiries of the handshake and registration waits, beside the statuses
// the status table already names.
namespace GatewayStatus {
// The gateway accepted the TCP connection but sent no version byte in time.
constexpr std::uint32_t HandshakeTimeout = 0x1FFFB;
// The registration was not confirmed (message 62) in time.
constexpr std::uint32_t RegistrationTimeout = 0x1FFFC;
} // namespace GatewayStatus

constexpr std::uint32_t kNoGateway = kNoCurrentGateway;
constexpr std::int16_t kAutomaticGateway = -1;
constexpr std::uint8_t kReleaseCauseLinkLost = 15;

// SendFrame results beside 0 and the socket's error numbers.
constexpr std::int32_t kSendNoSocket = -1;
constexpr std::int32_t kSendTooLong = -2;
constexpr std::int32_t kSendTextTooLong = -3;
// Connect's result when no entry has an address.
constexpr std::int32_t kConnectNoUsableEntry = -1;

enum class LinkState : std::uint8_t { Idle, Connecting, Handshake, Registering, Connected };
const char* LinkStateName(LinkState state);
bool IsAllowedLinkTransition(LinkState from, LinkState to);

class CApiConfig;
class CApiState;
class CLinkWorkingCopy;

class CGatewayLink : public CCriticalSection, public IGatewaySender {
public:
    // The link connects with the working copy's values, writes the status
    // table, reads the current entry's address from the configuration and
    // keeps the gateway's data in the state. Its first attempt waits out the
    // retry interval from now.
    CGatewayLink(
        ILinkEvents& events, CLinkWorkingCopy& copy, CGatewayStatusTable& status, CApiConfig& config, CApiState& state);
    ~CGatewayLink();
    CGatewayLink(const CGatewayLink&) = delete;
    CGatewayLink& operator=(const CGatewayLink&) = delete;

    // 0 when the whole frame went to the socket; kSendNoSocket (also while
    // the connect or the version exchange runs), kSendTooLong,
    // kSendTextTooLong (type 80), or the socket error. A frame that went out
    // in part drops the link: the gateway could no longer find the framing.
    std::int32_t SendFrame(std::uint16_t type, const std::uint8_t* payload, std::uint16_t length) override;

    bool IsConnected() const override;
    std::uint32_t CurrentGateway() const override { return m_currentGateway; }
    std::uint8_t GetCurrentGateway() const;
    std::uint32_t GetCurrentGatewayIndex() const { return m_currentGateway; }
    std::uint32_t GetCurrentGatewayAddress() const;
    std::uint16_t GetCurrentGatewayPort() const;
    void SetForcedGateway(std::int16_t k);
    std::int16_t GetForcedGateway() const { return m_forcedGateway; }
    LinkState State() const { return m_state; }
    // Local date and time at which the connection was last confirmed.
    CBoundedString<32> ConnectTime() const;

    // Used by the link task alone.
    void Close();
    std::int32_t Connect();
    void Reconnect();
    std::int32_t OnConnected();
    void Step();
    // The link-loss actions, then Reconnect.
    void LinkLoss();
    // The link-loss actions: the next attempt 2,000 ms away, then the
    // events' OnLinkLost.
    void RunLinkLossActions();

    // Senders of the link's own messages: each builds its payload and
    // returns SendFrame's result.
    std::int32_t SendRegistration(std::uint32_t ssi, std::uint16_t mnc, std::uint16_t mcc, std::uint32_t userNumber);
    std::int32_t SendDeregistration(std::uint32_t ssi, std::uint16_t mnc, std::uint16_t mcc);
    // The deregistration of the own TSI, as the shut-down sends it.
    std::int32_t SendOwnDeregistration();
    std::int32_t SendPinAnswer(std::uint32_t answer, std::uint8_t flag, const std::uint8_t* value10);
    std::int32_t SendAudioChannelCount(std::uint32_t address, std::uint16_t port, std::uint8_t count);
    // -99 for a channel that the gateway did not grant.
    std::int32_t SendAudioChannelAssignment(std::uint32_t voiceReference, std::uint16_t callId, std::uint8_t channel);
    std::int32_t SendRegisterDownloadRequest();
    std::int32_t SendRegistrationAck();
    std::int32_t SendOmCommand(CBoundedString<128> line);

    // Handlers of the link's own messages that the router hands on.
    void OnPinChallenge(const GatewayMessage::PinChallenge& m);
    void OnUserInformation(const GatewayMessage::OwnUserInformation& m);
    // The link's rows for the router: the PIN challenge and the node
    // information, bound to this link.
    std::array<GatewayRoute, 2> Routes();

    // Forgets every attempt and choice: as after loading, with the last
    // attempt at now.
    void ResetToLoaded();
    std::uint32_t LastAttempt() const { return m_lastAttempt; }
    void SetLastAttemptToNow();
    // Counts transitions that the table does not allow; a test keeps it 0.
    std::uint32_t BadTransitions() const { return m_badTransitions; }

private:
    void Enter(LinkState next);
    void SetCurrentStatus(std::uint32_t value);
    bool TimedOut() const;
    void StepHandshake();
    // Reads what the current frame misses; true when a frame is complete.
    bool ReceiveFrameBytes();
    void HandleFrame();
    // The messages the link handles itself before the router sees them; false
    // when the message ended the link (the router then never sees it).
    bool OnRegistrationAccepted(const GatewayMessage::RegistrationAccepted& m);
    bool OnRegistrationRejected(const GatewayMessage::RegistrationRejected& m);
    bool OnConnectConfirm(const GatewayMessage::ConnectConfirm& m);
    template <typename Msg, bool (CGatewayLink::*Handle)(const Msg&)> bool HandleOwn(GatewayPayload payload)
    {
        const std::optional<Msg> m = Decode<Msg>(payload);
        return !m || (this->*Handle)(*m);
    }
    struct OwnRoute {
        GatewayMessageType type;
        bool (CGatewayLink::*handle)(GatewayPayload);
    };
    static const OwnRoute kOwnRoutes[];
    // Receive outcome of the link task: n > 0 bytes, or a link loss already run.
    std::int32_t Receive(void* buffer, std::size_t size);

    template <typename Msg> std::int32_t Send(const Msg& m);

    ILinkEvents& m_events;
    CLinkWorkingCopy& m_copy;
    CGatewayStatusTable& m_status;
    CApiConfig& m_config;
    CApiState& m_apiState;
    mutable CCriticalSection m_sendLock;
    SocketHandle m_socket = kNoSocket;
    std::atomic<LinkState> m_state { LinkState::Idle };
    std::atomic<std::uint32_t> m_currentGateway { kNoGateway };
    std::atomic<std::int16_t> m_forcedGateway { kAutomaticGateway };
    std::uint32_t m_lastAttempt = 0;  // system tick
    std::uint32_t m_stateEntered = 0; // library tick
    // Error of a send that broke the framing; the link task drops the link.
    std::atomic<std::int32_t> m_sendFailure { 0 };
    std::uint32_t m_badTransitions = 0;
    std::uint32_t m_localAddress = 0;
    std::uint16_t m_localPort = 0;
    CBoundedString<32> m_connectTime;
    CGatewayFrameAssembler m_assembler;
};
