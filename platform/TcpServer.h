// The terminal's side of TCP: a non-blocking IPv4 listener and the sockets it
// accepts. Every call returns at once; would-block is a result, not an
// error. Errors are the WinSock numbers that the terminal's log lines show.
// The terminal reaches these through ITcpServerTransport so that tests can
// feed it bytes without a network.
#pragma once

#include <cstddef>
#include <cstdint>

using TcpServerSocket = int;
constexpr TcpServerSocket kNoTcpServerSocket = -1;

constexpr std::uint32_t kTcpServerWouldBlock = 10035;

enum class TcpIoStatus : std::uint8_t { Done, WouldBlock, Failed };

struct TcpIoResult {
    TcpIoStatus status = TcpIoStatus::Failed;
    std::size_t count = 0;   // bytes moved when Done (0 on receive: the peer closed)
    std::uint32_t error = 0; // WinSock number when Failed
};

// The step of opening a listener that failed; None when it is listening.
enum class TcpListenStep : std::uint8_t { None, Create, Bind, NonBlocking, TypeOfService, Listen };

struct TcpListenResult {
    TcpServerSocket socket = kNoTcpServerSocket;
    TcpListenStep failedStep = TcpListenStep::None;
    std::uint32_t error = 0;
};

struct TcpAcceptedPeer {
    TcpServerSocket socket = kNoTcpServerSocket;
    std::uint32_t address = 0; // host order, first octet most significant
    std::uint16_t port = 0;
};

class ITcpServerTransport {
public:
    virtual ~ITcpServerTransport() = default;
    // Any local address, SO_REUSEADDR, the given IP type-of-service byte,
    // the largest backlog. The socket is closed again on every failure.
    virtual TcpListenResult Listen(std::uint16_t port, std::uint8_t typeOfService) = 0;
    // One waiting connection as a non-blocking socket; false when none waits.
    virtual bool Accept(TcpServerSocket listener, TcpAcceptedPeer& peer) = 0;
    // One send call; never raises SIGPIPE.
    virtual TcpIoResult Send(TcpServerSocket socket, const char* data, std::size_t size) = 0;
    // One receive call of at most size bytes.
    virtual TcpIoResult Receive(TcpServerSocket socket, char* buffer, std::size_t size) = 0;
    // Shuts both directions down and closes.
    virtual void Close(TcpServerSocket socket) = 0;
    // The port a listener is bound to (for a listener on port 0).
    virtual std::uint16_t LocalPort(TcpServerSocket socket) = 0;
};

// The POSIX sockets.
ITcpServerTransport& PlatformTcpServerTransport();
