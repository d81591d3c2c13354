/*
 * Simulates the gateway end of a framed TCP link, plus a UDP voice socket, and records every
 * client frame and protocol violation so a test can inspect them afterwards. Poll accepts
 * connections, reads and reassembles frames with CFrameParser, and sends each frame through Admit,
 * then through a registered handler or the scripted Answer. Each Connection walks its Phase from
 * the version byte through registration, an optional PIN challenge, the channel count and
 * registration complete to Registered. TrackSent replays every outgoing byte so that later
 * acknowledgements and reports can be matched to what the gateway sent. The send and query helpers
 * act on the newest open connection.
 */
#include "tools/gwsim/GatewaySimulator.h"

#include "tools/gwsim/Bytes.h"

#include <algorithm>
#include <cstring>

#include "platform/Md5.h"

namespace gwsim {

namespace {

// One row of the name table used in logs and violation texts; a type missing from it is still
// handled, only named by its number instead.
struct MessageNameRow {
    std::uint16_t type;
    const char* name;
};
constexpr MessageNameRow kNames[] = {
    { 1, "Registration" },
    { 2, "Deregistration" },
    { 3, "RegistrationAccepted" },
    { 4, "RegistrationRejected" },
    { 6, "PinChallenge" },
    { 11, "PinResponse" },
    { 61, "AudioChannelCount" },
    { 62, "ConnectConfirm" },
    { 63, "AudioChannelAssign" },
    { 77, "RegisterDownloadRequest" },
    { 78, "RegisterData" },
    { 79, "RegisterDataAck" },
    { 80, "OmCommand" },
    { 81, "RegistrationComplete" },
    { 82, "OwnUserInformation" },
};

// Linear scan of kNames; returns nullptr for any unlisted type, so callers choose their own
// fallback text.
const char* KnownName(std::uint16_t type)
{
    for (const auto& n : kNames)
        if (n.type == type)
            return n.name;
    return nullptr;
}

// For violation texts: an unlisted type reads as its number, e.g. 45 gives "type 45", because
// kNames holds no row for it.
std::string Label(std::uint16_t type)
{
    const char* name = KnownName(type);
    return name != nullptr ? name : "type " + std::to_string(type);
}

// Exact payload sizes of every message a client sends; 0 for the OM command,
// whose size follows its text. A gateway reads each form at fixed offsets,
// so it refuses any other size, and any type that no client sends.
struct ClientMessage {
    std::uint16_t type;
    std::size_t length;
};
constexpr ClientMessage kClientMessages[] = {
    { 1, 1072 },
    { 2, 12 },
    { 11, 16 },
    { 21, 40 },
    { 22, 60 },
    { 23, 116 },
    { 25, 68 },
    { 31, 24 },
    { 32, 36 },
    { 33, 40 },
    { 41, 296 },
    { 43, 344 },
    { 45, 344 },
    { 49, 44 },
    { 61, 8 },
    { 63, 8 },
    { 65, 44 },
    { 73, 996 },
    { 77, 1 },
    { 79, 4 },
    { 80, 0 },
    { 81, 1 },
    { 89, 1520 },
};

// Returns nullptr both for unknown types and for test-only types; Admit tells these apart through
// the script's testTypes.
const ClientMessage* FindClientMessage(std::uint16_t type)
{
    for (const auto& m : kClientMessages)
        if (m.type == type)
            return &m;
    return nullptr;
}

// The phase a client must be in to send a type; none for the types a gateway
// takes in any phase: a deregistration may come at any time, command lines
// at any time after the registration (checked apart), and an acknowledgement
// is matched to its register data instead.
std::optional<Phase> RequiredPhase(std::uint16_t type)
{
    switch (type) {
    case 1:
        return Phase::AwaitRegistration;
    case 11:
        return Phase::AwaitPinResponse;
    case 61:
        return Phase::AwaitChannelCount;
    case 81:
        return Phase::AwaitRegistrationComplete;
    case 2:
    case 79:
    case 80:
        return std::nullopt;
    // Every other type, including any test type the script admits, is taken only once the session
    // is Registered.
    default:
        return Phase::Registered;
    }
}

} // namespace

// Unlike Label, the fallback carries no number, because the log lines that use it already print
// the type beside the name.
const char* MessageName(std::uint16_t type)
{
    const char* name = KnownName(type);
    return name != nullptr ? name : "message";
}

// Falls through to "?" only for a value outside the listed enumerators.
const char* PhaseName(Phase phase)
{
    switch (phase) {
    case Phase::AwaitVersion:
        return "await version";
    case Phase::AwaitRegistration:
        return "await registration";
    case Phase::AwaitPinResponse:
        return "await PIN response";
    case Phase::AwaitChannelCount:
        return "await channel count";
    case Phase::AwaitRegistrationComplete:
        return "await registration complete";
    case Phase::Registered:
        return "registered";
    case Phase::Closed:
        return "closed";
    }
    return "?";
}

// A frame is a 5-byte header, marker byte 3 then a 16-bit type at 1 and a 16-bit length at 3,
// followed by length payload bytes. Example: 7 buffered bytes with length 4 need 9, so NeedMore
// leaves the buffer untouched until more is fed.
CFrameParser::Result CFrameParser::Next(Frame& frame, std::string& error)
{
    if (m_buffer.size() < 5)
        return Result::NeedMore;
    // A bad marker or length leaves the buffer as it is; ParseFrames drops the connection on
    // Error, so parsing never resumes on this stream.
    if (m_buffer[0] != 3) {
        error = "bad frame marker " + std::to_string(m_buffer[0]);
        return Result::Error;
    }
    const std::uint16_t type = GetU16(m_buffer, 1);
    const std::uint16_t length = GetU16(m_buffer, 3);
    if (length > kMaxPayload) {
        error = "frame length " + std::to_string(length) + " over 10000";
        return Result::Error;
    }
    if (m_buffer.size() < 5u + length)
        return Result::NeedMore;
    frame.type = type;
    frame.payload.assign(m_buffer.begin() + 5, m_buffer.begin() + 5 + length);
    // Only the consumed frame is erased, so bytes of a following frame stay buffered for the next
    // call.
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + 5 + length);
    return Result::Frame;
}

// The PIN's four bytes, most significant first, fill block[0..3] and the other six stay zero. The
// whole 10-byte block is XORed with the challenge and hashed with MD5, and the first four digest
// bytes form the answer, d[0] as its top byte.
std::uint32_t ExpectedPinAnswer(std::uint32_t pin, const std::array<std::uint8_t, 10>& challenge)
{
    std::array<std::uint8_t, 10> block {};
    for (int i = 0; i < 4; ++i)
        block[i] = static_cast<std::uint8_t>(pin >> (24 - 8 * i));
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] ^= challenge[i];
    const Md5Digest d = PlatformMd5(block.data(), block.size());
    return (std::uint32_t { d[0] } << 24) | (std::uint32_t { d[1] } << 16) | (std::uint32_t { d[2] } << 8) | d[3];
}

// Builds the same 5-byte header that CFrameParser::Next reads, with the payload copied in after
// it.
std::vector<std::uint8_t> EncodeFrame(std::uint16_t type, const std::vector<std::uint8_t>& payload)
{
    std::vector<std::uint8_t> bytes(5 + payload.size());
    bytes[0] = 3;
    PutU16(bytes, 1, type);
    PutU16(bytes, 3, static_cast<std::uint16_t>(payload.size()));
    std::copy(payload.begin(), payload.end(), bytes.begin() + 5);
    return bytes;
}

// Fixed 88-byte layout with every unset byte zero. The descriptions are cut at 32 and 23 bytes, so
// a full-length one has no zero after it inside its field. Only the low 24 bits of
// shortNumberPrefix are kept.
std::vector<std::uint8_t> NodeInformationPayload(const NodeInformation& node)
{
    std::vector<std::uint8_t> p(88);
    PutU16(p, 0, node.nodeNumber);
    p[2] = node.bscIndex;
    std::memcpy(&p[3], node.nodeDescription.data(), std::min<std::size_t>(node.nodeDescription.size(), 32));
    PutU32(p, 36, node.shortNumberPrefix & 0xFFFFFF);
    PutU32(p, 52, node.longUserNumber);
    std::memcpy(&p[56], node.userDescription.data(), std::min<std::size_t>(node.userDescription.size(), 23));
    PutU32(p, 80, node.networkPrefixBits);
    PutU32(p, 84, node.networkBaseAddress);
    return p;
}

CGatewaySimulator::~CGatewaySimulator()
{
    Stop();
}

// Stop first, so a restart closes the previous listener, voice socket and connections. The
// listener's real port is read back into m_port, so port 0 works. The voice socket opens on the
// same address with port 0, and its address and port are read back too. The first nonzero error is
// returned.
std::int32_t CGatewaySimulator::Start(std::uint16_t port, std::uint32_t address, int backlog)
{
    Stop();
    std::int32_t error = TcpListenerOpen(address, port, backlog, m_listener);
    if (error != 0)
        return error;
    std::uint32_t bound = 0;
    error = SocketGetLocalAddress(m_listener, bound, m_port);
    if (error == 0)
        error = UdpSocketOpen(address, 0, m_voice);
    if (error == 0)
        error = SocketGetLocalAddress(m_voice, m_voiceAddress, m_voicePort);
    return error;
}

// Closes every socket the simulator owns and forgets all connections. Received frames, violations
// and the client word are kept.
void CGatewaySimulator::Stop()
{
    for (auto& c : m_connections)
        SocketClose(c->socket);
    m_connections.clear();
    SocketClose(m_listener);
    SocketClose(m_voice);
}

// The listener is offered only while the script accepts connections. While stalled, the connection
// sockets are left out, so readiness waits on them stop just as Poll stops reading them.
std::vector<SocketHandle> CGatewaySimulator::Sockets() const
{
    std::vector<SocketHandle> sockets;
    if (m_script.acceptConnections)
        sockets.push_back(m_listener);
    if (m_voice != kNoSocket)
        sockets.push_back(m_voice);
    if (!m_stalled)
        for (const auto& c : m_connections)
            if (c->socket != kNoSocket)
                sockets.push_back(c->socket);
    return sockets;
}

void CGatewaySimulator::Log(const std::string& text)
{
    if (m_logger)
        m_logger(text);
}

// Tags the text with the connection's id and its phase at the time of the call, so a violation
// found during a transition shows the phase before the change.
void CGatewaySimulator::Violation(Connection& c, const std::string& text)
{
    m_violations.push_back("connection " + std::to_string(c.id) + " (" + PhaseName(c.phase) + "): " + text);
    Log("violation: " + m_violations.back());
}

// An empty problem string means the check passed, so nothing is recorded.
void CGatewaySimulator::ReportProblem(const std::string& what, const std::string& problem)
{
    if (!problem.empty())
        ReportViolation(what + ": " + problem);
}

void CGatewaySimulator::ReportViolation(const std::string& text)
{
    m_violations.push_back(text);
    Log("violation: " + text);
}

// Returns false at once when not started. Activity means a new connection or bytes or a close on
// some connection; voice datagrams and hooks never count. Connections dropped during the reads are
// erased only afterwards, so the loop's references stay valid.
bool CGatewaySimulator::Poll()
{
    if (m_listener == kNoSocket)
        return false;
    bool activity = false;
    if (m_script.acceptConnections) {
        const std::uint32_t before = m_accepted;
        Accept();
        activity = m_accepted != before;
    }
    if (!m_stalled)
        for (auto& c : m_connections)
            if (c->socket != kNoSocket && Read(*c))
                activity = true;
    // Closed connections are removed here; until then Newest skips them because their socket is
    // kNoSocket.
    std::erase_if(m_connections, [](const auto& c) { return c->socket == kNoSocket; });
    ReadVoice();
    for (const auto& hook : m_pollHooks)
        hook();
    return activity;
}

// Drains the voice socket until a receive fails, normally because nothing is pending. Each
// datagram is checked against the newest open connection's voice socket, announced in its channel
// count, and then handed to the observer and the handler.
void CGatewaySimulator::ReadVoice()
{
    if (m_voice == kNoSocket)
        return;
    for (;;) {
        // More than any voice packet may have, so that an oversized one shows.
        std::vector<std::uint8_t> bytes(2048);
        std::uint32_t address = 0;
        std::uint16_t port = 0;
        std::int32_t error = 0;
        const std::int32_t n = UdpReceiveFrom(m_voice, bytes.data(), bytes.size(), address, port, error);
        if (n < 0)
            return;
        // n can exceed the buffer when the datagram was larger, so the copy is clamped; the n >
        // size check below then reports the real size.
        bytes.resize(std::min<std::size_t>(static_cast<std::size_t>(n), bytes.size()));
        const Connection* c = Newest();
        // A datagram that arrives before any channel count, while voicePort is still 0, is also
        // reported.
        if (c == nullptr || c->voicePort == 0 || address != c->voiceAddress || port != c->voicePort) {
            ReportViolation("voice datagram from " + std::to_string(address) + ":" + std::to_string(port)
                + ", not the library's voice socket");
            continue;
        }
        if (static_cast<std::size_t>(n) > bytes.size()) {
            ReportViolation("voice datagram of " + std::to_string(n) + " bytes");
            continue;
        }
        if (m_arrivalObserver) {
            std::uint64_t arrivalNs = 0;
            // An arrival time that cannot be read reaches the observer as 0.
            if (!UdpLastArrivalNs(m_voice, arrivalNs))
                arrivalNs = 0;
            m_arrivalObserver(bytes, arrivalNs);
        }
        if (m_datagramHandler)
            m_datagramHandler(*this, bytes);
        else
            ReportViolation("voice datagram with no call network to take it");
    }
}

// Fails unless a connection has announced a voice port; the datagram always goes to the newest
// open connection's voice socket.
bool CGatewaySimulator::SendDatagram(const std::vector<std::uint8_t>& bytes)
{
    const Connection* c = Newest();
    if (m_voice == kNoSocket || c == nullptr || c->voicePort == 0)
        return false;
    return UdpSendTo(m_voice, bytes.data(), bytes.size(), c->voiceAddress, c->voicePort) == 0;
}

// Accepts every pending connection in one call; ids count up from 1 across the simulator's whole
// life.
void CGatewaySimulator::Accept()
{
    for (;;) {
        SocketHandle s = kNoSocket;
        std::uint32_t peer = 0;
        std::uint16_t peerPort = 0;
        if (TcpAccept(m_listener, s, peer, peerPort) != 0)
            return;
        auto c = std::make_unique<Connection>();
        c->id = ++m_accepted;
        c->socket = s;
        c->peerAddress = peer;
        SocketSetNoDelay(s);
        Log("connection " + std::to_string(c->id) + " accepted");
        if (m_script.sendHandshakeByte) {
            // Sent untracked so TrackSent never tries to parse this lone byte as the start of a
            // frame header.
            SendBytes(*c, { m_script.handshakeByte }, false);
            c->handshakeSent = true;
        }
        m_connections.push_back(std::move(c));
    }
}

// Drains the socket until it would block and feeds everything to the parser before parsing, so a
// frame split over several receives is handled whole. Any other result, a zero-byte receive or an
// error, is treated as the client closing.
bool CGatewaySimulator::Read(Connection& c)
{
    bool activity = false;
    std::uint8_t buffer[4096];
    for (;;) {
        std::int32_t error = 0;
        const std::int32_t n = SocketReceive(c.socket, buffer, sizeof(buffer), error);
        if (n < 0 && error == kWsaWouldBlock)
            break;
        activity = true;
        if (n <= 0) {
            // What arrived before the close still counts.
            ParseFrames(c);
            // ParseFrames may already have dropped the connection for a framing violation; it is
            // then not reported closed a second time.
            if (c.socket != kNoSocket) {
                // Every register data awaits its acknowledgement; a client
                // that leaves before it leaves the download half done.
                if (!c.awaitedAcks.empty())
                    Violation(c,
                        "closed by the client with " + std::to_string(c.awaitedAcks.size())
                            + " register data unacknowledged");
                Log("connection " + std::to_string(c.id) + " closed by the client");
                Drop(c);
            }
            return true;
        }
        std::size_t offset = 0;
        // Only the very first byte the connection ever receives is the version byte; clientVersion
        // being set prevents a second read.
        if (c.phase == Phase::AwaitVersion && !c.clientVersion) {
            c.clientVersion = buffer[0];
            offset = 1;
            if (buffer[0] != 3)
                Violation(c, "version byte " + std::to_string(buffer[0]));
            if (!c.handshakeSent)
                Violation(c, "version byte sent before the gateway's");
            // With any other handshake byte the phase stays AwaitVersion, so every later frame
            // fails its phase check.
            if (m_script.handshakeByte == 3)
                c.phase = Phase::AwaitRegistration;
        }
        c.parser.Feed(buffer + offset, static_cast<std::size_t>(n) - offset);
    }
    ParseFrames(c);
    return activity;
}

// Each complete frame is recorded in m_received before it is admitted, so refused frames are still
// visible to tests.
void CGatewaySimulator::ParseFrames(Connection& c)
{
    for (;;) {
        Frame f;
        std::string error;
        const CFrameParser::Result r = c.parser.Next(f, error);
        if (r == CFrameParser::Result::NeedMore)
            break;
        if (r == CFrameParser::Result::Error) {
            Violation(c, error);
            Drop(c);
            break;
        }
        f.connection = c.id;
        m_received.push_back(f);
        Log("received " + std::to_string(f.type) + " " + MessageName(f.type) + " (" + std::to_string(f.payload.size())
            + " bytes)");
        HandleFrame(c, f);
        // Stops once a handler or check has dropped the connection, leaving any later frames
        // unparsed.
        if (c.socket == kNoSocket)
            break;
    }
}

// A registered handler replaces Answer entirely, including its phase changes, but never Admit's
// checks; a refused frame reaches neither.
void CGatewaySimulator::HandleFrame(Connection& c, const Frame& f)
{
    if (!Admit(c, f))
        return;
    if (auto h = m_handlers.find(f.type); h != m_handlers.end()) {
        h->second(*this, f);
        return;
    }
    Answer(c, f);
}

// The gateway's checks of a received frame, whoever answers it: false when
// the gateway refuses the frame.
bool CGatewaySimulator::Admit(Connection& c, const Frame& f)
{
    // The result is whether any violation was added during this call, so violations found by the
    // Check helpers refuse the frame as well.
    const std::size_t before = m_violations.size();
    const auto& p = f.payload;
    // The deregistration ends the session: nothing that follows it on the
    // connection belongs to a registered user.
    if (c.deregistered) {
        Violation(c, Label(f.type) + " after the deregistration");
        return false;
    }
    const ClientMessage* form = FindClientMessage(f.type);
    // Test types pass without any size check, and below they need the Registered phase.
    if (form == nullptr && m_script.testTypes.count(f.type) == 0) {
        Violation(c, "type " + std::to_string(f.type) + " is not a message a client sends");
        return false;
    }
    // Length 0 in the table means the size varies; only the OM command uses it, and case 80 checks
    // its size.
    if (form != nullptr && form->length != 0 && p.size() != form->length) {
        Violation(
            c, Label(f.type) + " of " + std::to_string(p.size()) + " bytes, expected " + std::to_string(form->length));
        return false;
    }
    // Example: a ChannelCount (61) while still awaiting the PIN response is refused here before
    // its fields are read.
    if (const auto phase = RequiredPhase(f.type); phase && c.phase != *phase) {
        Violation(c, Label(f.type) + " while " + PhaseName(c.phase));
        return false;
    }
    // A command line runs with the rights of the user that registered, so the
    // gateway takes none before the registration names that user.
    if (f.type == 80 && !c.registrationSeen) {
        Violation(c, "OmCommand before the registration");
        return false;
    }
    switch (f.type) {
    case 1:
        // Set before the fields are checked, so even a refused registration lets later command
        // lines through.
        c.registrationSeen = true;
        CheckRegistration(c, f);
        break;
    case 2:
        // Set first, so every later frame is refused, even when this deregistration itself has a
        // violation.
        c.deregistered = true;
        if (GetU32(p, 8) != 0)
            Violation(c, "deregistration word at 8 not zero");
        else if (c.tsiAssigned
            && (GetU16(p, 0) != c.assignedMcc || GetU16(p, 2) != c.assignedMnc || GetU32(p, 4) != c.assignedSsi))
            Violation(c,
                "deregistration of " + std::to_string(GetU32(p, 4)) + "/" + std::to_string(GetU16(p, 2)) + "/"
                    + std::to_string(GetU16(p, 0)) + ", not the assigned TSI " + std::to_string(c.assignedSsi));
        break;
    case 63:
        if (p[1] != 0)
            Violation(c, "channel assignment byte 1 not zero");
        // granted is 0 unless a successful confirm was sent, so before that any channel number is
        // refused.
        if (p[0] >= c.granted)
            Violation(
                c, "channel assignment of channel " + std::to_string(p[0]) + ", granted " + std::to_string(c.granted));
        if (GetU16(p, 2) == 0)
            Violation(c, "channel assignment for call id 0");
        break;
    case 11:
        if (p[4] != 0 || !ZeroBetween(p, 5, 16))
            Violation(c, "PIN response flag or value not zero");
        break;
    case 61:
        if (p[6] != 32 || p[7] != 0)
            Violation(c, "audio channel count " + std::to_string(p[6]));
        // The voice socket is on the address the link connected from.
        if (GetU32(p, 0) != c.peerAddress || GetU16(p, 4) == 0)
            Violation(c,
                "voice socket " + std::to_string(GetU32(p, 0)) + ":" + std::to_string(GetU16(p, 4))
                    + ", the link comes from " + std::to_string(c.peerAddress));
        // Stored even when the check above fails; ReadVoice and SendDatagram then use this address
        // and port.
        c.voiceAddress = GetU32(p, 0);
        c.voicePort = GetU16(p, 4);
        break;
    case 77:
    case 81:
        if (p[0] != 0)
            Violation(c, Label(f.type) + " value " + std::to_string(p[0]));
        break;
    case 79:
        CheckRegisterDataAck(c, f);
        break;
    case 45:
        CheckSdsTlReport(c, f);
        break;
    case 49:
        CheckReportAck(c, f);
        break;
    case 80:
        // Word at 0 is the text length, at most 128, and the payload must be exactly 4 plus that.
        // Example: length 5 needs a 9-byte payload with a zero word at 2.
        if (p.size() < 4 || GetU16(p, 0) > 128 || p.size() != 4u + GetU16(p, 0) || GetU16(p, 2) != 0)
            Violation(c, "malformed OM command");
        // The gateway runs the text as one command line: an empty one is no
        // command, and a zero byte would end it early.
        else if (GetU16(p, 0) == 0 || std::find(p.begin() + 4, p.end(), 0) != p.end())
            Violation(c, "OM command text empty or with a zero byte");
        break;
    default:
        break;
    }
    return m_violations.size() == before;
}

// The identification word at 16 must be nonzero and equal on every registration for the
// simulator's life, across connections and restarts. m_clientWord is overwritten each time, so the
// next comparison uses the latest word.
void CGatewaySimulator::CheckRegistration(Connection& c, const Frame& f)
{
    const auto& p = f.payload;
    if (GetU32(p, 0) != 0 || GetU32(p, 4) != 3 || !ZeroBetween(p, 8, 16) || !ZeroBetween(p, 20, 28)
        || !ZeroBetween(p, 36, 1068))
        Violation(c, "registration fixed fields wrong");
    const std::uint32_t word = GetU32(p, 16);
    if (word == 0 || (m_clientWord && *m_clientWord != word))
        Violation(c, "client identification word changed or zero");
    m_clientWord = word;
    c.registeredMcc = GetU16(p, 28);
    c.registeredMnc = GetU16(p, 30);
    c.registeredSsi = GetU32(p, 32);
    const std::uint32_t userNumber = GetU32(p, 1068);
    // A TSI counts as given if any of its three fields is nonzero. Example: SSI 0, MCC 0, MNC 0
    // and user number 7 passes; SSI 5 with user number 7 fails.
    const bool tsi = c.registeredSsi != 0 || c.registeredMcc != 0 || c.registeredMnc != 0;
    if (tsi == (userNumber != 0))
        Violation(c, "registration needs exactly one of a TSI and a user number");
}

// Acknowledgements answer the register data frames one for one, in the order
// they were sent.
void CGatewaySimulator::CheckRegisterDataAck(Connection& c, const Frame& f)
{
    const auto& p = f.payload;
    if (!ZeroBetween(p, 1, 4))
        Violation(c, "register data acknowledgement bytes 1-3 not zero");
    if (c.awaitedAcks.empty()) {
        Violation(c, "register data acknowledgement of kind " + std::to_string(p[0]) + " answers no register data");
        return;
    }
    // FIFO matching: the front entry is consumed even on a kind mismatch. Example: with kinds 4
    // then 7 awaited, an acknowledgement of 7 is reported against 4, and a following 4 is then
    // reported against 7.
    const std::uint8_t awaited = c.awaitedAcks.front();
    c.awaitedAcks.pop_front();
    if (p[0] != awaited)
        Violation(c,
            "register data acknowledgement of kind " + std::to_string(p[0]) + " answers register data of kind "
                + std::to_string(awaited));
}

// The newest delivered message with the answer's reference and party. None
// is a violation: no such reference was delivered, or the answer goes to
// another party than the message's.
const CGatewaySimulator::Delivered* CGatewaySimulator::FindAnswered(Connection& c,
    const std::vector<Delivered>& delivered, std::uint8_t reference, const Frame& f, const AnswerNames& names)
{
    // Searches newest first across every connection's deliveries, so a repeated reference matches
    // its latest delivery whose party fits.
    bool referenced = false;
    for (auto it = delivered.rbegin(); it != delivered.rend(); ++it) {
        if (it->reference != reference)
            continue;
        referenced = true;
        // The party is the 24 bytes starting at the answer payload's offset 0.
        if (std::equal(it->party.begin(), it->party.end(), f.payload.begin()))
            return &*it;
    }
    const std::string head = std::string(names.answer) + " for reference " + std::to_string(reference);
    Violation(c,
        referenced ? head + " not sent to " + names.party : head + ", which names no " + names.answered + " delivered");
    return nullptr;
}

// A report answers an SDS-TL the network delivered: it goes back to that
// message's sender with its protocol, and only a report that the message asked
// for (a delivery report for either request, a consumed report for its own),
// or any other kind when the message was the terminal's own.
void CGatewaySimulator::CheckSdsTlReport(Connection& c, const Frame& f)
{
    const auto& p = f.payload;
    const std::string reference = std::to_string(p[72]);
    const Delivered* d = FindAnswered(c, m_sdsTl, p[72], f, { "SDS-TL report", "SDS-TL", "its sender" });
    if (d == nullptr)
        return;
    if (p[36] != d->protocol)
        Violation(
            c, "SDS-TL report protocol " + std::to_string(p[36]) + ", delivered with " + std::to_string(d->protocol));
    const std::uint32_t status = GetU32(p, 80);
    // Request 1 asks for delivery only, 2 for consumed only, 3 for both, 0 for neither.
    const bool delivery = d->request == 1 || d->request == 3, consumed = d->request == 2 || d->request == 3;
    // Example: request 2 with status 0 passes, because only request 0 refuses a delivery report;
    // status 2 needs request 2 or 3; any other status is accepted only for a message addressed to
    // the terminal's own TSI.
    if (status == 0 && !delivery && !consumed)
        Violation(c, "delivery report for reference " + reference + ", which asked for no report");
    else if (status == 2 && !consumed)
        Violation(c, "consumed report for reference " + reference + ", which asked for no consumed report");
    else if (status != 0 && status != 2 && !d->toOwn)
        Violation(
            c, "report " + std::to_string(status) + " for reference " + reference + ", not addressed to the terminal");
}

// An acknowledgement answers a report the network delivered and asked to be
// acknowledged: it goes to the reporting party with the report's protocol.
void CGatewaySimulator::CheckReportAck(Connection& c, const Frame& f)
{
    const auto& p = f.payload;
    const std::string reference = std::to_string(p[37]);
    const Delivered* d
        = FindAnswered(c, m_reports, p[37], f, { "report acknowledgement", "report", "the reporting party" });
    if (d == nullptr)
        return;
    if (d->request == 0)
        Violation(c, "report acknowledgement for reference " + reference + ", whose report asked for none");
    if (p[36] != d->protocol)
        Violation(c,
            "report acknowledgement protocol " + std::to_string(p[36]) + ", reported with "
                + std::to_string(d->protocol));
}

// Payloads shorter than the fields read hold zeros there.
void CGatewaySimulator::NoteDelivered(Connection& c, std::uint16_t type, std::vector<std::uint8_t> q)
{
    // Padding to 82 bytes makes every read below, the farthest ending at byte 80, fall inside q.
    q.resize(std::max<std::size_t>(q.size(), 82));
    const auto party = [&q](std::size_t at) {
        const auto from = q.begin() + static_cast<std::ptrdiff_t>(at);
        return std::vector<std::uint8_t>(from, from + 24);
    };
    Delivered d;
    d.protocol = q[24];
    if (type == 44) {
        d.reference = q[68];
        // When the word at 36 is zero, the 24 bytes at offset 0 serve as the party instead of
        // those at 44.
        d.party = party(GetU32(q, 36) != 0 ? 44 : 0);
        d.request = GetU32(q, 28);
        d.toOwn = c.tsiAssigned && GetU16(q, 72) == c.assignedMcc && GetU16(q, 74) == c.assignedMnc
            && GetU32(q, 76) == c.assignedSsi;
        m_sdsTl.push_back(std::move(d));
    } else {
        d.reference = q[60];
        d.party = party(GetU32(q, 28) != 0 ? 36 : 0);
        d.request = GetU32(q, 64);
        m_reports.push_back(std::move(d));
    }
}

// The scripted default replies. Terminal rejections set the phase to Closed without closing the
// socket, so any later frame on the connection fails the phase check.
void CGatewaySimulator::Answer(Connection& c, const Frame& f)
{
    switch (f.type) {
    case 1:
        if (!m_script.answerRegistration)
            break;
        // With a PIN in the script the challenge goes out first, and registration is answered only
        // after a matching PIN response.
        if (m_script.pin) {
            SendOn(c, 6, std::vector<std::uint8_t>(m_script.challenge.begin(), m_script.challenge.end()));
            c.phase = Phase::AwaitPinResponse;
            break;
        }
        AnswerRegistration(c);
        break;
    case 11:
        if (!m_script.pin) {
            Violation(c, "PIN response, but the script holds no PIN to check it against");
            break;
        }
        if (GetU32(f.payload, 0) == ExpectedPinAnswer(*m_script.pin, m_script.challenge)) {
            AnswerRegistration(c);
        } else {
            Log("wrong PIN answer");
            std::vector<std::uint8_t> reject(10);
            PutU16(reject, 8, 19); // authentication failure
            SendOn(c, 4, reject);
            c.phase = Phase::Closed;
        }
        break;
    case 61:
        c.phase = Phase::AwaitRegistrationComplete;
        break;
    case 81: {
        std::vector<std::uint8_t> confirm(12);
        confirm[0] = m_script.confirmResult;
        PutU32(confirm, 4, m_script.voiceAddress != 0 ? m_script.voiceAddress : m_voiceAddress);
        PutU16(confirm, 8, m_script.voicePort != 0 ? m_script.voicePort : m_voicePort);
        confirm[10] = m_script.grantedChannels;
        // Channels count as granted only on a successful confirm, which case 63 in Admit relies
        // on.
        c.granted = m_script.confirmResult == 0 ? m_script.grantedChannels : 0;
        SendOn(c, 62, confirm);
        if (m_script.confirmResult != 0) {
            c.phase = Phase::Closed;
            break;
        }
        c.phase = Phase::Registered;
        if (m_script.sendNodeInformation)
            SendOn(c, 82, NodeInformationPayload(m_script.node));
        break;
    }
    case 77:
        for (const auto& record : m_script.registerDownload)
            SendOn(c, 78, record);
        break;
    default:
        break;
    }
}

// A nonzero rejectCause sends a 10-byte rejection with the cause at 8 and ends the session.
// Otherwise the accepted TSI goes at 8, 10 and 12, and is remembered for checking the
// deregistration and the SDS-TL addressing.
void CGatewaySimulator::AnswerRegistration(Connection& c)
{
    if (m_script.rejectCause != 0) {
        std::vector<std::uint8_t> reject(10);
        PutU16(reject, 8, m_script.rejectCause);
        SendOn(c, 4, reject);
        c.phase = Phase::Closed;
        return;
    }
    std::vector<std::uint8_t> accepted(16);
    // Example: script SSI 0 and a client registering SSI 1234 echoes the client's TSI; script SSI
    // 99 always assigns the script's TSI.
    const bool echo = m_script.assignedSsi == 0 && c.registeredSsi != 0;
    PutU16(accepted, 8, echo ? c.registeredMcc : m_script.assignedMcc);
    PutU16(accepted, 10, echo ? c.registeredMnc : m_script.assignedMnc);
    PutU32(accepted, 12, echo ? c.registeredSsi : m_script.assignedSsi);
    c.tsiAssigned = true;
    c.assignedMcc = GetU16(accepted, 8);
    c.assignedMnc = GetU16(accepted, 10);
    c.assignedSsi = GetU32(accepted, 12);
    SendOn(c, 3, accepted);
    c.phase = Phase::AwaitChannelCount;
}

// Framed sends go through SendBytes' tracked path, so register data and deliveries are noted for
// later matching.
bool CGatewaySimulator::SendOn(Connection& c, std::uint16_t type, const std::vector<std::uint8_t>& payload)
{
    Log("sent " + std::to_string(type) + " " + MessageName(type) + " (" + std::to_string(payload.size()) + " bytes)");
    return SendBytes(c, EncodeFrame(type, payload));
}

// Returns false on a closed connection or an incomplete send. Only the bytes actually sent are
// tracked, which keeps sentStream in step with what the client can see.
bool CGatewaySimulator::SendBytes(Connection& c, const std::vector<std::uint8_t>& bytes, bool frames)
{
    if (c.socket == kNoSocket)
        return false;
    std::size_t sent = 0;
    const bool all = SocketSendAll(c.socket, bytes.data(), bytes.size(), 1000, sent) == 0;
    if (frames)
        TrackSent(c, bytes.data(), sent);
    return all;
}

// Follows the sent stream the way the client reassembles it, so that a
// register data frame awaits its acknowledgement however it went out: framed,
// in pieces or several in one write. A header the client must discard is
// dropped here too; register data without even its kind byte carries
// nothing to acknowledge.
void CGatewaySimulator::TrackSent(Connection& c, const std::uint8_t* data, std::size_t size)
{
    auto& s = c.sentStream;
    s.insert(s.end(), data, data + size);
    // Frames are consumed in order; a frame still incomplete waits for the next send.
    while (s.size() >= 5) {
        const std::uint16_t type = GetU16(s, 1);
        const std::uint16_t length = GetU16(s, 3);
        // An invalid header is skipped as a whole 5 bytes, and parsing retries at the byte after
        // it.
        if (s[0] != 3 || length > kMaxPayload) {
            s.erase(s.begin(), s.begin() + 5);
            continue;
        }
        if (s.size() < 5u + length)
            break;
        if (type == 78 && length >= 1)
            c.awaitedAcks.push_back(s[5]);
        // The length bounds ensure that the reference byte NoteDelivered reads, at 68 or 60, is
        // really in the payload.
        if ((type == 44 && length > 68) || (type == 46 && length > 60))
            NoteDelivered(c, type, std::vector<std::uint8_t>(s.begin() + 5, s.begin() + 5 + length));
        s.erase(s.begin(), s.begin() + 5 + length);
    }
}

// The Connection object stays in m_connections until Poll erases it.
void CGatewaySimulator::Drop(Connection& c)
{
    SocketClose(c.socket);
    c.phase = Phase::Closed;
}

// The last accepted connection that is still open; older open ones are ignored by every helper
// that uses this.
CGatewaySimulator::Connection* CGatewaySimulator::Newest()
{
    for (auto it = m_connections.rbegin(); it != m_connections.rend(); ++it)
        if ((*it)->socket != kNoSocket)
            return it->get();
    return nullptr;
}

const CGatewaySimulator::Connection* CGatewaySimulator::Newest() const
{
    // Shares the search with the non-const overload; nothing is modified.
    return const_cast<CGatewaySimulator*>(this)->Newest();
}

bool CGatewaySimulator::Send(std::uint16_t type, const std::vector<std::uint8_t>& payload)
{
    Connection* c = Newest();
    return c != nullptr && SendOn(*c, type, payload);
}

// Raw bytes take the same tracked path as SendOn, so a split or malformed frame sent here is
// followed as the client would reassemble it.
bool CGatewaySimulator::SendRaw(const std::vector<std::uint8_t>& bytes)
{
    Connection* c = Newest();
    return c != nullptr && SendBytes(*c, bytes);
}

// Marks the handshake as sent only when the byte went out in full, which Read checks when the
// version byte arrives.
bool CGatewaySimulator::SendHandshakeByte()
{
    Connection* c = Newest();
    if (c == nullptr || !SendBytes(*c, { m_script.handshakeByte }, false))
        return false;
    c->handshakeSent = true;
    return true;
}

void CGatewaySimulator::CloseConnection()
{
    if (Connection* c = Newest())
        Drop(*c);
}

// Returns copies across every connection, in arrival order, including refused frames.
std::vector<Frame> CGatewaySimulator::ReceivedOfType(std::uint16_t type) const
{
    std::vector<Frame> frames;
    for (const Frame& f : m_received)
        if (f.type == type)
            frames.push_back(f);
    return frames;
}

std::size_t CGatewaySimulator::CountOfType(std::uint16_t type) const
{
    return static_cast<std::size_t>(
        std::count_if(m_received.begin(), m_received.end(), [type](const Frame& f) { return f.type == type; }));
}

bool CGatewaySimulator::HasOpenConnection() const
{
    return Newest() != nullptr;
}

// Closed is reported both when no connection is open and when the newest one ended its session.
Phase CGatewaySimulator::CurrentPhase() const
{
    const Connection* c = Newest();
    return c != nullptr ? c->phase : Phase::Closed;
}

std::optional<std::uint8_t> CGatewaySimulator::ClientVersionByte() const
{
    const Connection* c = Newest();
    return c != nullptr ? c->clientVersion : std::nullopt;
}

// Counts register data the newest open connection has not yet acknowledged.
std::size_t CGatewaySimulator::UnansweredRegisterData() const
{
    const Connection* c = Newest();
    return c != nullptr ? c->awaitedAcks.size() : 0;
}

} // namespace gwsim
