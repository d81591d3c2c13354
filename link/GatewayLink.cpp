#include "link/GatewayLink.h"

#include <cstring>

#include "core/ApiConfig.h"
#include "core/ApiState.h"
#include "core/LinkWorkingCopy.h"
#include "core/Scheduler.h"
#include "platform/Clock.h"
#include "textlib/DateTime.h"

using namespace GatewayMessage;

namespace {

struct LinkStateName {
    LinkState state;
    const char* name;
};
constexpr LinkStateName kStateNames[] = {
    { LinkState::Idle, "idle" },
    { LinkState::Connecting, "connecting" },
    { LinkState::Handshake, "handshake" },
    { LinkState::Registering, "registering" },
    { LinkState::Connected, "connected" },
};

struct LinkTransition {
    LinkState from;
    LinkState to;
};
// Every failure leads back to idle; forward moves only one way.
constexpr LinkTransition kTransitions[] = {
    { LinkState::Idle, LinkState::Connecting },
    { LinkState::Idle, LinkState::Handshake }, // connect completed at once
    { LinkState::Connecting, LinkState::Handshake },
    { LinkState::Handshake, LinkState::Registering },
    { LinkState::Registering, LinkState::Connected },
    { LinkState::Connecting, LinkState::Idle },
    { LinkState::Handshake, LinkState::Idle },
    { LinkState::Registering, LinkState::Idle },
    { LinkState::Connected, LinkState::Idle },
};

// The waiting states' time-outs and the status each expiry leaves.
struct LinkStateTimer {
    LinkState state;
    std::uint32_t timeoutMs;
    std::uint32_t status;
};
constexpr LinkStateTimer kStateTimers[] = {
    { LinkState::Connecting, kConnectTimeoutMs, GatewayStatus::WinSockError + kWsaTimedOut },
    { LinkState::Handshake, kHandshakeTimeoutMs, GatewayStatus::HandshakeTimeout },
    { LinkState::Registering, kRegistrationTimeoutMs, GatewayStatus::RegistrationTimeout },
};

const LinkStateTimer* TimerOf(LinkState state)
{
    for (const LinkStateTimer& t : kStateTimers)
        if (t.state == state)
            return &t;
    return nullptr;
}

std::uint32_t WinSockStatus(std::int32_t error)
{
    return GatewayStatus::WinSockError + (static_cast<std::uint32_t>(error) & 0xFFFF);
}

} // namespace

const char* LinkStateName(LinkState state)
{
    for (const auto& n : kStateNames)
        if (n.state == state)
            return n.name;
    return "?";
}

bool IsAllowedLinkTransition(LinkState from, LinkState to)
{
    if (from == to)
        return from == LinkState::Idle;
    for (const LinkTransition& t : kTransitions)
        if (t.from == from && t.to == to)
            return true;
    return false;
}

// The attempt time is on the system tick, not the library's: that one stops
// with the scheduler, so a restart would wait out an interval begun in the
// session before.
CGatewayLink::CGatewayLink(
    ILinkEvents& events, CLinkWorkingCopy& copy, CGatewayStatusTable& status, CApiConfig& config, CApiState& state)
    : m_events(events)
    , m_copy(copy)
    , m_status(status)
    , m_config(config)
    , m_apiState(state)
    , m_lastAttempt(PlatformTickCountMs())
{
}

CGatewayLink::~CGatewayLink()
{
    CLockGuard lock(m_sendLock);
    SocketClose(m_socket);
}

void CGatewayLink::Enter(LinkState next)
{
    if (!IsAllowedLinkTransition(m_state, next))
        ++m_badTransitions;
    m_state = next;
    m_stateEntered = GetMsTick();
}

void CGatewayLink::SetCurrentStatus(std::uint32_t value)
{
    if (m_currentGateway < kGatewayCount)
        m_status.Set(m_currentGateway, value);
}

std::int32_t CGatewayLink::SendFrame(std::uint16_t type, const std::uint8_t* payload, std::uint16_t length)
{
    if (length > kGatewayMaxPayload)
        return kSendTooLong;
    if (type == ToWire(OmCommand::kType)) {
        // Only the used part of the 132-byte command buffer travels.
        if (length < 4)
            return kSendTooLong;
        const auto text
            = static_cast<std::uint16_t>(FieldValue(GatewayPayload(payload, length), OmCommand::TextLength));
        if (text > kOmCommandMaxText)
            return kSendTextTooLong;
        if (length >= OmCommand::kLength)
            length = static_cast<std::uint16_t>(length - kOmCommandMaxText + text);
        else if (length > 4 + text)
            length = static_cast<std::uint16_t>(4 + text);
    }
    std::uint8_t frame[kGatewayMaxFrame];
    const std::size_t size = WriteGatewayFrame(frame, type, payload, length);

    // One sender at a time, and never on a handle that is being closed. Not
    // before the version bytes are exchanged either: the gateway would take
    // the frame's first byte for the client's version and lose the framing.
    CLockGuard lock(m_sendLock);
    if (m_socket == kNoSocket || m_sendFailure != 0 || !IsConnected())
        return kSendNoSocket;
    // No wait for room: senders include the link task and the call timers,
    // which run on the thread of the scheduler's tick. A frame the socket
    // cannot take at once fails with would-block and the link stays up.
    std::size_t sent = 0;
    const std::int32_t error = SocketSendAll(m_socket, frame, size, 0, sent);
    if (error == 0)
        return 0;
    if (sent != 0) {
        // Part of a frame is on the wire: the stream is lost. The link task
        // closes the handle and reports the loss.
        m_sendFailure = error;
        SocketShutdown(m_socket);
    }
    return error;
}

bool CGatewayLink::IsConnected() const
{
    const LinkState s = m_state;
    return s == LinkState::Registering || s == LinkState::Connected;
}

std::uint8_t CGatewayLink::GetCurrentGateway() const
{
    const std::uint32_t g = m_currentGateway;
    return g < kGatewayCount ? static_cast<std::uint8_t>(g) : 0;
}

std::uint32_t CGatewayLink::GetCurrentGatewayAddress() const
{
    const std::uint32_t g = m_currentGateway;
    return g < kGatewayCount ? m_config.GetGateway(g).ipv4 : 0;
}

std::uint16_t CGatewayLink::GetCurrentGatewayPort() const
{
    const std::uint32_t g = m_currentGateway;
    return g < kGatewayCount ? static_cast<std::uint16_t>(m_config.GetGateway(g).port) : 0;
}

void CGatewayLink::SetForcedGateway(std::int16_t k)
{
    if (k < kAutomaticGateway || k >= static_cast<std::int16_t>(kGatewayCount))
        return;
    m_forcedGateway = k;
    if (k != kAutomaticGateway && static_cast<std::uint32_t>(k) != m_currentGateway)
        m_copy.RaiseReconnectRequest();
}

CBoundedString<32> CGatewayLink::ConnectTime() const
{
    CLockGuard lock(m_sendLock);
    return m_connectTime;
}

void CGatewayLink::Close()
{
    {
        CLockGuard lock(m_sendLock);
        SocketClose(m_socket);
        m_sendFailure = 0;
    }
    if (m_state != LinkState::Idle)
        Enter(LinkState::Idle);
    m_assembler.Reset();
    if (m_currentGateway < kGatewayCount && m_status.Get(m_currentGateway) == GatewayStatus::Connected)
        SetCurrentStatus(GatewayStatus::LinkLost);
}

void CGatewayLink::SetLastAttemptToNow()
{
    m_lastAttempt = PlatformTickCountMs();
}

void CGatewayLink::ResetToLoaded()
{
    Close();
    m_currentGateway = kNoGateway;
    m_forcedGateway = kAutomaticGateway;
    m_badTransitions = 0;
    SetLastAttemptToNow();
}

void CGatewayLink::Reconnect()
{
    Close();
    const std::uint32_t now = PlatformTickCountMs();
    // The end of the interval is taken without wrapping, so that the limit
    // holds in the last 2 s before the tick wraps too; a tick that wrapped
    // past the last attempt allows one.
    const std::uint64_t until = static_cast<std::uint64_t>(m_lastAttempt) + kLinkRetryIntervalMs;
    if (m_lastAttempt <= now && now <= until)
        return;
    m_lastAttempt = now;
    if (m_copy.IsIdentityMissing()) {
        m_status.SetAll(GatewayStatus::IdentityMissing);
        return;
    }
    if (m_copy.Values().pin == kPinEnteredAtRunTime) {
        m_status.SetAll(GatewayStatus::PinMissing);
        return;
    }
    const std::int32_t result = Connect();
    if (result == 0 || result == kConnectNoUsableEntry)
        return;
    if (result == kWsaWouldBlock)
        SetCurrentStatus(GatewayStatus::ConnectInProgress);
    else
        SetCurrentStatus(WinSockStatus(result));
}

std::int32_t CGatewayLink::Connect()
{
    m_assembler.Reset();
    SocketHandle s = kNoSocket;
    const std::int32_t opened = TcpSocketOpen(s);
    if (opened != 0)
        return opened;
    SocketSetTypeOfService(s, kGatewayLinkTypeOfService);
    SocketSetKeepAlive(s, kKeepAliveIdleSeconds, kKeepAliveIntervalSeconds, kKeepAliveProbes);
    // Frames are whole messages; holding one back for the next delays call
    // control for nothing.
    SocketSetNoDelay(s);

    const LinkConfigValues work = m_copy.Values();
    const std::int16_t forced = m_forcedGateway;
    std::uint32_t tries = kGatewayCount;
    if (forced != kAutomaticGateway) {
        m_status.SetAll(GatewayStatus::None);
        tries = 1;
    }
    bool found = false;
    for (std::uint32_t i = 0; i < tries && !found; ++i) {
        std::uint32_t entry = 0;
        if (forced != kAutomaticGateway)
            entry = static_cast<std::uint32_t>(forced);
        else if (m_currentGateway < kGatewayCount)
            entry = (m_currentGateway + 1) % kGatewayCount;
        m_currentGateway = entry;
        if (work.gateways[entry].ipv4 == 0)
            SetCurrentStatus(GatewayStatus::InvalidConfiguration);
        else
            found = true;
    }
    if (!found) {
        SocketClose(s);
        return kConnectNoUsableEntry;
    }
    {
        CLockGuard lock(m_sendLock);
        m_socket = s;
        m_sendFailure = 0;
    }
    const LinkGatewayAddress& g = work.gateways[m_currentGateway];
    const std::int32_t result = TcpConnectStart(s, g.ipv4, static_cast<std::uint16_t>(g.port));
    if (result == 0)
        return OnConnected();
    if (result == kWsaWouldBlock) {
        Enter(LinkState::Connecting);
        return kWsaWouldBlock;
    }
    Close();
    return result;
}

std::int32_t CGatewayLink::OnConnected()
{
    std::int32_t error = SocketGetLocalAddress(m_socket, m_localAddress, m_localPort);
    if (error == 0) {
        Enter(LinkState::Handshake);
        error = m_events.BindVoiceSocket(m_localAddress);
    }
    if (error != 0)
        Close();
    return error;
}

bool CGatewayLink::TimedOut() const
{
    const LinkStateTimer* t = TimerOf(m_state);
    return t != nullptr && GetMsElapsed(m_stateEntered) >= t->timeoutMs;
}

void CGatewayLink::LinkLoss()
{
    RunLinkLossActions();
    Reconnect();
}

std::int32_t CGatewayLink::Receive(void* buffer, std::size_t size)
{
    std::int32_t error = 0;
    const std::int32_t n = SocketReceive(m_socket, buffer, size, error);
    if (n > 0)
        return n;
    if (n < 0 && error == kWsaWouldBlock)
        return 0;
    SetCurrentStatus(n == 0 ? GatewayStatus::LinkLost : WinSockStatus(error));
    LinkLoss();
    return -1;
}

void CGatewayLink::Step()
{
    if (const std::int32_t broken = m_sendFailure; broken != 0) {
        SetCurrentStatus(WinSockStatus(broken));
        LinkLoss();
        return;
    }
    if (m_state == LinkState::Idle) {
        // The attempt takes the working copy and the forced gateway as they
        // are now, so a request raised meanwhile is already served; left
        // standing it would drop the new connection at once.
        m_copy.ClearReconnectRequest();
        Reconnect();
        return;
    }
    if (m_copy.TakeReconnectRequest()) {
        RunLinkLossActions();
        SetCurrentStatus(GatewayStatus::ForcedDisconnect);
        Reconnect();
        return;
    }
    if (TimedOut()) {
        SetCurrentStatus(TimerOf(m_state)->status);
        LinkLoss();
        return;
    }
    if (m_state == LinkState::Connecting) {
        std::int32_t error = 0;
        switch (TcpConnectPoll(m_socket, error)) {
        case ConnectProgress::Pending:
            return;
        case ConnectProgress::Connected:
            error = OnConnected();
            if (error == 0)
                return;
            break;
        case ConnectProgress::Failed:
            break;
        }
        SetCurrentStatus(WinSockStatus(error));
        LinkLoss();
        return;
    }
    if (m_state == LinkState::Handshake) {
        StepHandshake();
        if (m_state != LinkState::Registering)
            return;
    }
    CBoundedString<128> line;
    if (m_events.TakeCommandLine(line))
        SendOmCommand(line);
    if (ReceiveFrameBytes())
        HandleFrame();
}

void CGatewayLink::StepHandshake()
{
    std::uint8_t version = 0;
    if (Receive(&version, 1) <= 0)
        return;
    const std::uint8_t own = kGatewayFrameMarker;
    {
        CLockGuard lock(m_sendLock);
        std::size_t sent = 0;
        SocketSendAll(m_socket, &own, 1, 0, sent);
    }
    if (version != kGatewayFrameMarker) {
        SetCurrentStatus(GatewayStatus::VersionMismatch);
        LinkLoss();
        return;
    }
    Enter(LinkState::Registering);
    const LinkConfigValues work = m_copy.Values();
    if (work.identityIsTsi)
        SendRegistration(work.ssi, static_cast<std::uint16_t>(work.mnc), static_cast<std::uint16_t>(work.mcc), 0);
    else
        SendRegistration(0, 0, 0, work.userNumber);
}

bool CGatewayLink::ReceiveFrameBytes()
{
    // The header first; the payload in the same pass once the header is in.
    for (int part = 0; part < 2; ++part) {
        if (m_assembler.HeaderComplete() && m_assembler.Missing() == 0)
            return true;
        const std::int32_t n = Receive(m_assembler.NextBuffer(), m_assembler.Missing());
        if (n <= 0)
            return false;
        switch (m_assembler.Commit(static_cast<std::size_t>(n))) {
        case CGatewayFrameAssembler::Result::Complete:
            return true;
        case CGatewayFrameAssembler::Result::Incomplete:
            if (!m_assembler.HeaderComplete())
                return false;
            break;
        case CGatewayFrameAssembler::Result::BadMarker:
        case CGatewayFrameAssembler::Result::Oversized:
            // The stream's framing is gone; whatever follows would be read
            // as headers. Treat it like any other loss of the link.
            SetCurrentStatus(GatewayStatus::LinkLost);
            LinkLoss();
            return false;
        }
    }
    return m_assembler.Missing() == 0;
}

const CGatewayLink::OwnRoute CGatewayLink::kOwnRoutes[] = {
    { RegistrationAccepted::kType,
        &CGatewayLink::HandleOwn<RegistrationAccepted, &CGatewayLink::OnRegistrationAccepted> },
    { RegistrationRejected::kType,
        &CGatewayLink::HandleOwn<RegistrationRejected, &CGatewayLink::OnRegistrationRejected> },
    { ConnectConfirm::kType, &CGatewayLink::HandleOwn<ConnectConfirm, &CGatewayLink::OnConnectConfirm> },
};

void CGatewayLink::HandleFrame()
{
    const std::uint16_t type = m_assembler.Type();
    const GatewayPayload payload(m_assembler.Payload(), m_assembler.Length());
    m_assembler.Reset();
    if (!GatewayPayloadLongEnough(type, payload.size()))
        return;
    for (const OwnRoute& route : kOwnRoutes)
        if (ToWire(route.type) == type && !(this->*route.handle)(payload))
            return;
    if (m_state != LinkState::Idle)
        m_events.OnFrame(type, payload);
}

bool CGatewayLink::OnRegistrationAccepted(const RegistrationAccepted& m)
{
    std::uint32_t voiceAddress = 0;
    std::uint16_t voicePort = 0;
    m_events.GetVoiceSocketAddress(voiceAddress, voicePort);
    SendAudioChannelCount(voiceAddress, voicePort, kOfferedAudioChannels);
    TetraAddress own {};
    own.kind = TETRA_ADDRESS_TSI;
    own.u.tsi.ssi = m.ssi;
    own.u.tsi.mnc = m.mnc;
    own.u.tsi.mcc = m.mcc;
    m_events.OnRegistered(own);
    SendRegistrationAck();
    return true;
}

bool CGatewayLink::OnRegistrationRejected(const RegistrationRejected& m)
{
    SetCurrentStatus(GatewayStatus::RegistrationRejected + m.cause);
    LinkLoss();
    return false;
}

bool CGatewayLink::OnConnectConfirm(const ConnectConfirm& m)
{
    m_apiState.SetGrantedAudioChannels(0);
    if (m.result != 0) {
        SetCurrentStatus(GatewayStatus::ConnectRefused);
        LinkLoss();
        return false;
    }
    m_events.SetVoiceSocketPeer(m.address, m.port);
    m_apiState.SetGrantedAudioChannels(m.channels);
    SetCurrentStatus(GatewayStatus::Connected);
    {
        CLockGuard lock(m_sendLock);
        m_connectTime = FormatLocalNow();
    }
    if (m_state == LinkState::Registering)
        Enter(LinkState::Connected);
    return true;
}

void CGatewayLink::RunLinkLossActions()
{
    // The interval starts at the loss, not after a full register is cleared.
    SetLastAttemptToNow();
    m_events.OnLinkLost();
}
