// Non-blocking IPv4 sockets for the gateway link, the voice socket and the
// terminal's listener. Addresses and ports are host numbers (the first octet
// of the dotted form in the most significant byte). Errors are the WinSock
// numbers that status words and pages show, mapped from errno in one table.
#pragma once

#include <cstddef>
#include <cstdint>

using SocketHandle = int;
constexpr SocketHandle kNoSocket = -1;

// The WinSock numbers the rest of the library speaks.
constexpr std::int32_t kWsaInterrupted = 10004;
constexpr std::int32_t kWsaBadHandle = 10009;
constexpr std::int32_t kWsaAccessDenied = 10013;
constexpr std::int32_t kWsaFault = 10014;
constexpr std::int32_t kWsaInvalidArgument = 10022;
constexpr std::int32_t kWsaTooManySockets = 10024;
constexpr std::int32_t kWsaWouldBlock = 10035;
constexpr std::int32_t kWsaInProgress = 10036;
constexpr std::int32_t kWsaAlready = 10037;
constexpr std::int32_t kWsaNotSocket = 10038;
constexpr std::int32_t kWsaMessageSize = 10040;
constexpr std::int32_t kWsaAddressInUse = 10048;
constexpr std::int32_t kWsaAddressNotAvailable = 10049;
constexpr std::int32_t kWsaNetworkDown = 10050;
constexpr std::int32_t kWsaNetworkUnreachable = 10051;
constexpr std::int32_t kWsaConnectionAborted = 10053;
constexpr std::int32_t kWsaConnectionReset = 10054;
constexpr std::int32_t kWsaNoBuffers = 10055;
constexpr std::int32_t kWsaIsConnected = 10056;
constexpr std::int32_t kWsaNotConnected = 10057;
constexpr std::int32_t kWsaShutdown = 10058;
constexpr std::int32_t kWsaTimedOut = 10060;
constexpr std::int32_t kWsaConnectionRefused = 10061;
constexpr std::int32_t kWsaHostDown = 10064;
constexpr std::int32_t kWsaHostUnreachable = 10065;

// The WinSock number for an errno value; errno values without a counterpart
// map to 10000 + errno so that they stay distinguishable.
std::int32_t WinSockErrorFromErrno(int error);
// The WinSock number of the calling thread's last socket error.
std::int32_t LastSocketError();

// A TCP socket in non-blocking mode. 0 or the error.
std::int32_t TcpSocketOpen(SocketHandle& socket);
// Sets IP_TOS; false when refused.
bool SocketSetTypeOfService(SocketHandle socket, int tos);
// TCP keep-alive: first probe after idleSeconds, then every intervalSeconds,
// the connection fails after count unanswered probes.
bool SocketSetKeepAlive(SocketHandle socket, int idleSeconds, int intervalSeconds, int count);
// Sends each write at once instead of holding small ones back (Nagle).
bool SocketSetNoDelay(SocketHandle socket);
// Starts a connect: 0 when connected at once, kWsaWouldBlock while under way,
// otherwise the error.
std::int32_t TcpConnectStart(SocketHandle socket, std::uint32_t address, std::uint16_t port);

enum class ConnectProgress { Pending, Connected, Failed };
// Polls a pending connect with a zero time-out. Writability alone is not
// success on this platform: the socket's pending error decides. error gets
// the failure's number (kConnectErrorUnknown when it cannot be read).
constexpr std::int32_t kConnectErrorUnknown = 0xABCD;
ConnectProgress TcpConnectPoll(SocketHandle socket, std::int32_t& error);

// Receives up to size bytes: the count (> 0), 0 when the peer closed, or -1
// with error set (kWsaWouldBlock when nothing is waiting).
std::int32_t SocketReceive(SocketHandle socket, void* buffer, std::size_t size, std::int32_t& error);

// Sends all bytes, waiting for writability at most timeoutMs in all. Returns
// 0 when every byte went out; otherwise the error (kWsaTimedOut when the
// time ran out, kWsaWouldBlock when the socket was full and no wait was
// asked for) with sent holding what the socket did take. Never raises
// SIGPIPE.
std::int32_t SocketSendAll(
    SocketHandle socket, const void* data, std::size_t size, std::uint32_t timeoutMs, std::size_t& sent);

// Waits at most timeoutMs until the socket has data (or an error) to read.
bool SocketWaitReadable(SocketHandle socket, std::uint32_t timeoutMs);
// Waits at most timeoutMs until any of the sockets is readable.
bool SocketWaitAnyReadable(const SocketHandle* sockets, std::size_t count, std::uint32_t timeoutMs);

// The local end of a bound or connected socket. 0 or the error.
std::int32_t SocketGetLocalAddress(SocketHandle socket, std::uint32_t& address, std::uint16_t& port);
std::int32_t SocketGetPeerAddress(SocketHandle socket, std::uint32_t& address, std::uint16_t& port);

// Ends both directions without releasing the handle, so another thread that
// still holds it cannot reach a reused descriptor number.
void SocketShutdown(SocketHandle socket);
void SocketClose(SocketHandle& socket);

// A non-blocking TCP listener with SO_REUSEADDR on address:port (port 0: the
// system chooses; read it back with SocketGetLocalAddress). 0 or the error.
std::int32_t TcpListenerOpen(std::uint32_t address, std::uint16_t port, int backlog, SocketHandle& listener);
// Accepts one waiting client as a non-blocking socket: 0, kWsaWouldBlock when
// none waits, or the error.
std::int32_t TcpAccept(
    SocketHandle listener, SocketHandle& client, std::uint32_t& peerAddress, std::uint16_t& peerPort);

// A non-blocking UDP socket bound to address:port. 0 or the error.
std::int32_t UdpSocketOpen(std::uint32_t address, std::uint16_t port, SocketHandle& socket);
// A non-blocking UDP socket not bound yet. 0 or the error.
std::int32_t UdpSocketCreate(SocketHandle& socket);
// Binds a socket to address:port; false when refused.
bool SocketBindAddress(SocketHandle socket, std::uint32_t address, std::uint16_t port);
// Ties a UDP socket to one peer: the system then drops datagrams from any
// other address or port before they take buffer space. 0 or the error.
std::int32_t UdpConnect(SocketHandle socket, std::uint32_t address, std::uint16_t port);
// Asks for a receive buffer of at least bytes; false when refused.
bool SocketSetReceiveBuffer(SocketHandle socket, std::uint32_t bytes);
// The receive buffer the system grants (its own bookkeeping included), 0
// when it cannot be read.
std::uint32_t SocketReceiveBuffer(SocketHandle socket);
std::int32_t UdpSendTo(
    SocketHandle socket, const void* data, std::size_t size, std::uint32_t address, std::uint16_t port);
// The datagram's whole size, or -1 with error set (kWsaWouldBlock when none
// waits). The system cuts a datagram longer than size to size without a
// word, so a result above size tells the caller that it got only a part.
std::int32_t UdpReceiveFrom(SocketHandle socket, void* buffer, std::size_t size, std::uint32_t& address,
    std::uint16_t& port, std::int32_t& error);
// When the system took in the datagram read last (wall clock, ns); false
// while it keeps no such time (the first datagram of a socket asks it to).
bool UdpLastArrivalNs(SocketHandle socket, std::uint64_t& ns);

constexpr std::uint32_t kLoopbackAddress = 0x7F000001;
