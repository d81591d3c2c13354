// The gateway simulator: one gateway node on a loopback TCP port, speaking
// the link protocol from the gateway's side and checking what it receives as
// strictly as a gateway does. A test (or the gwsim program) steps it with
// Poll(); it never blocks.
//
// Growing it: a behaviour for a further message type is a handler set with
// OnFrame(type, ...) (or a built-in one added to Answer); a scripted network
// event is a frame sent with Send(). The gateway's checks of phase and form
// (Admit) run before any handler, so a handler never sees a refused frame.
// Every received frame is kept in Received(), every protocol violation in
// Violations().
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/Socket.h"

namespace gwsim {

constexpr std::uint16_t kMaxPayload = 10000;

struct Frame {
    std::uint16_t type = 0;
    std::vector<std::uint8_t> payload;
    std::uint32_t connection = 0; // 1 for the first accepted connection, and so on
};

struct NodeInformation {
    std::uint16_t nodeNumber = 1;
    std::uint8_t bscIndex = 0;
    std::string nodeDescription = "Simulated node";
    std::uint32_t shortNumberPrefix = 0;
    std::uint32_t longUserNumber = 0;
    std::string userDescription = "Simulated user";
    std::uint32_t networkPrefixBits = 0;
    std::uint32_t networkBaseAddress = 0;
};

// What the gateway does; a test changes it before or between steps.
struct Script {
    bool acceptConnections = true;
    bool sendHandshakeByte = true;
    std::uint8_t handshakeByte = 3;
    // Set: the registration is answered with a PIN challenge for this PIN.
    std::optional<std::uint32_t> pin;
    std::array<std::uint8_t, 10> challenge { 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA };
    bool answerRegistration = true;
    // Non-zero: the registration is rejected with this cause.
    std::uint16_t rejectCause = 0;
    // The TSI given in the registration accepted message; SSI 0 echoes the
    // registration's TSI.
    std::uint16_t assignedMcc = 262;
    std::uint16_t assignedMnc = 1;
    std::uint32_t assignedSsi = 0;
    std::uint8_t confirmResult = 0;
    // The voice endpoint announced in the connect confirmation; 0 is the
    // simulator's own voice socket's address or port.
    std::uint32_t voiceAddress = 0;
    std::uint16_t voicePort = 0;
    std::uint8_t grantedChannels = 32;
    bool sendNodeInformation = true;
    NodeInformation node;
    // Payloads of message 78 sent, in order, for each register download request.
    std::vector<std::vector<std::uint8_t>> registerDownload;
    // Types that no client sends but that the gateway takes as they come: a
    // test's own frames, sent on purpose.
    std::set<std::uint16_t> testTypes;
};

// Where a connection stands in the gateway's view of the registration.
enum class Phase {
    AwaitVersion,
    AwaitRegistration,
    AwaitPinResponse,
    AwaitChannelCount,
    AwaitRegistrationComplete,
    Registered,
    Closed,
};
const char* PhaseName(Phase phase);

// Parses a gateway's received byte stream into frames; independent of the
// library's own framing code so the two check each other.
class CFrameParser {
public:
    enum class Result { Frame, NeedMore, Error };
    void Feed(const std::uint8_t* data, std::size_t size) { m_buffer.insert(m_buffer.end(), data, data + size); }
    Result Next(Frame& frame, std::string& error);
    std::size_t Buffered() const { return m_buffer.size(); }

private:
    std::vector<std::uint8_t> m_buffer;
};

// The gateway's own computation of the PIN answer.
std::uint32_t ExpectedPinAnswer(std::uint32_t pin, const std::array<std::uint8_t, 10>& challenge);

std::vector<std::uint8_t> EncodeFrame(std::uint16_t type, const std::vector<std::uint8_t>& payload);
std::vector<std::uint8_t> NodeInformationPayload(const NodeInformation& node);
const char* MessageName(std::uint16_t type);

class CGatewaySimulator {
public:
    using FrameHandler = std::function<void(CGatewaySimulator&, const Frame&)>;
    using Logger = std::function<void(const std::string&)>;
    using DatagramHandler = std::function<void(CGatewaySimulator&, const std::vector<std::uint8_t>&)>;

    CGatewaySimulator() = default;
    ~CGatewaySimulator();
    CGatewaySimulator(const CGatewaySimulator&) = delete;
    CGatewaySimulator& operator=(const CGatewaySimulator&) = delete;

    // Listens on address:port (port 0: the system chooses). 0 or the error.
    std::int32_t Start(std::uint16_t port = 0, std::uint32_t address = kLoopbackAddress, int backlog = 8);
    void Stop();
    std::uint16_t Port() const { return m_port; }

    Script& GetScript() { return m_script; }
    void SetLogger(Logger logger) { m_logger = std::move(logger); }
    // Replaces the built-in answer to a received type; frames that the
    // phase and form checks refuse do not reach it.
    void OnFrame(std::uint16_t type, FrameHandler handler) { m_handlers[type] = std::move(handler); }

    // Accepts, reads and answers whatever is waiting; true when anything happened.
    bool Poll();
    // The sockets Poll() reads, for a caller that waits on them.
    std::vector<SocketHandle> Sockets() const;

    // Voice: the UDP socket on the listener's address. Datagrams from the
    // voice address that the newest connection reported (message 61) go to
    // the handler; any other sender is a violation.
    std::uint16_t VoicePort() const { return m_voicePort; }
    void OnDatagram(DatagramHandler handler) { m_datagramHandler = std::move(handler); }
    // Sees each datagram from the library's voice socket before the handler,
    // with the time the system took it in (wall clock, ns; 0 unknown): when
    // it reached the network, whenever the simulator got to read it.
    using ArrivalObserver = std::function<void(const std::vector<std::uint8_t>&, std::uint64_t arrivalNs)>;
    void OnDatagramArrival(ArrivalObserver observer) { m_arrivalObserver = std::move(observer); }
    // Runs at the end of every Poll(), for parts that send on their own.
    void OnPoll(std::function<void()> hook) { m_pollHooks.push_back(std::move(hook)); }
    // To the newest connection's voice socket; false when it has none.
    bool SendDatagram(const std::vector<std::uint8_t>& bytes);

    // Scripted network events on the newest open connection.
    bool Send(std::uint16_t type, const std::vector<std::uint8_t>& payload);
    bool SendRaw(const std::vector<std::uint8_t>& bytes);
    // The version byte on the newest connection, for a script that held it
    // back at the connect.
    bool SendHandshakeByte();
    void CloseConnection();
    // A stalled gateway keeps the connection but neither reads nor writes.
    void SetStalled(bool stalled) { m_stalled = stalled; }

    const std::vector<Frame>& Received() const { return m_received; }
    std::vector<Frame> ReceivedOfType(std::uint16_t type) const;
    std::size_t CountOfType(std::uint16_t type) const;
    void ClearReceived() { m_received.clear(); }
    const std::vector<std::string>& Violations() const { return m_violations; }
    // For behaviours added from outside (calls, SDS, ...): a frame the gateway refuses.
    void ReportViolation(const std::string& text);
    // Reports "what: problem" when problem (an address or unused-bytes check) is not empty.
    void ReportProblem(const std::string& what, const std::string& problem);
    std::uint32_t Accepted() const { return m_accepted; }
    bool HasOpenConnection() const;
    Phase CurrentPhase() const;
    // The handshake byte that the newest connection sent, if any.
    std::optional<std::uint8_t> ClientVersionByte() const;
    // Register data (78) sent on the newest connection and not yet acknowledged.
    std::size_t UnansweredRegisterData() const;

private:
    struct Connection {
        std::uint32_t id = 0;
        SocketHandle socket = kNoSocket;
        std::uint32_t peerAddress = 0;
        // The library's voice socket, from its audio channel count (61).
        std::uint32_t voiceAddress = 0;
        std::uint16_t voicePort = 0;
        Phase phase = Phase::AwaitVersion;
        std::optional<std::uint8_t> clientVersion;
        CFrameParser parser;
        std::uint32_t registeredSsi = 0;
        std::uint16_t registeredMnc = 0;
        std::uint16_t registeredMcc = 0;
        // The sent stream as the client reassembles it, and the kinds of the
        // register data frames in it that await their acknowledgement.
        std::vector<std::uint8_t> sentStream;
        std::deque<std::uint8_t> awaitedAcks;
        bool handshakeSent = false;
        bool tsiAssigned = false;
        std::uint16_t assignedMcc = 0, assignedMnc = 0;
        std::uint32_t assignedSsi = 0;
        std::uint8_t granted = 0;
        bool registrationSeen = false;
        bool deregistered = false;
    };

    void Accept();
    void ReadVoice();
    bool Read(Connection& c);
    void ParseFrames(Connection& c);
    void HandleFrame(Connection& c, const Frame& f);
    bool Admit(Connection& c, const Frame& f);
    void CheckRegistration(Connection& c, const Frame& f);
    void CheckRegisterDataAck(Connection& c, const Frame& f);
    void CheckSdsTlReport(Connection& c, const Frame& f);
    void CheckReportAck(Connection& c, const Frame& f);
    void NoteDelivered(Connection& c, std::uint16_t type, std::vector<std::uint8_t> payload);
    void Answer(Connection& c, const Frame& f);
    void AnswerRegistration(Connection& c);
    void Violation(Connection& c, const std::string& text);
    void Log(const std::string& text);
    bool SendOn(Connection& c, std::uint16_t type, const std::vector<std::uint8_t>& payload);
    bool SendBytes(Connection& c, const std::vector<std::uint8_t>& bytes, bool frames = true);
    void TrackSent(Connection& c, const std::uint8_t* data, std::size_t size);
    void Drop(Connection& c);
    Connection* Newest();
    const Connection* Newest() const;

    SocketHandle m_listener = kNoSocket;
    std::uint16_t m_port = 0;
    SocketHandle m_voice = kNoSocket;
    std::uint32_t m_voiceAddress = 0;
    std::uint16_t m_voicePort = 0;
    DatagramHandler m_datagramHandler;
    ArrivalObserver m_arrivalObserver;
    std::vector<std::function<void()>> m_pollHooks;
    Script m_script;
    std::vector<std::unique_ptr<Connection>> m_connections;
    std::map<std::uint16_t, FrameHandler> m_handlers;
    std::vector<Frame> m_received;
    std::vector<std::string> m_violations;
    // The SDS-TL messages (44) and reports (46) that the network delivered,
    // in order, on any connection: what a terminal's report (45) or report
    // acknowledgement (49) may answer. The party is the one the answer goes to.
    struct Delivered {
        std::uint8_t reference = 0;
        std::vector<std::uint8_t> party; // 24 bytes, as the payload held it
        std::uint8_t protocol = 0;
        std::uint32_t request = 0; // 44: the report request; 46: the acknowledgement mark
        bool toOwn = false;        // 44: addressed to the connection's own TSI
    };
    std::vector<Delivered> m_sdsTl;
    std::vector<Delivered> m_reports;
    // How a violation names the answer, the message it answers and its party.
    struct AnswerNames {
        const char* answer;
        const char* answered;
        const char* party;
    };
    const Delivered* FindAnswered(Connection& c, const std::vector<Delivered>& delivered, std::uint8_t reference,
        const Frame& f, const AnswerNames& names);
    std::uint32_t m_accepted = 0;
    bool m_stalled = false;
    // The one identification word that this kind of client always sends.
    std::optional<std::uint32_t> m_clientWord;
    Logger m_logger;
};

} // namespace gwsim

#include <mutex>
#include <thread>

namespace gwsim {

// A simulator that polls itself on a thread of its own, for callers that do
// not step it: the library's own task threads, the demo. Everything that
// touches the simulator goes through With(), under its lock.
class CSimulatorThread {
public:
    CSimulatorThread() = default;
    ~CSimulatorThread() { Stop(); }
    CSimulatorThread(const CSimulatorThread&) = delete;
    CSimulatorThread& operator=(const CSimulatorThread&) = delete;

    std::int32_t Start(std::uint16_t port = 0, std::uint32_t address = kLoopbackAddress);
    void Stop();

    template <typename F> auto With(F&& f)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return f(m_sim);
    }
    // Waits up to timeoutMs for the condition, checked under the lock.
    bool WaitFor(const std::function<bool(CGatewaySimulator&)>& condition, std::uint32_t timeoutMs);

private:
    void Loop();

    std::mutex m_mutex;
    CGatewaySimulator m_sim;
    std::thread m_thread;
    std::atomic<bool> m_stop { false };
};

} // namespace gwsim
