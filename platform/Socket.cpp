/*
 * Wraps IPv4 TCP and UDP sockets in calls that take addresses and ports in host byte order and
 * report failures as WinSock-style error numbers mapped from errno. Every socket it creates is
 * close-on-exec and non-blocking, so connects go through TcpConnectStart then repeated
 * TcpConnectPoll, and SocketSendAll waits with poll up to a timeout. A failed open closes the
 * descriptor and leaves the handle at kNoSocket.
 */
#include "platform/Socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// One row of the errno to WinSock table; several errno values may share one code.
struct ErrnoMapping {
    int error;
    std::int32_t winsock;
};

constexpr ErrnoMapping kErrnoTable[] = {
    { EINTR, kWsaInterrupted },
    { EBADF, kWsaBadHandle },
    { EACCES, kWsaAccessDenied },
    { EPERM, kWsaAccessDenied },
    { EFAULT, kWsaFault },
    { EINVAL, kWsaInvalidArgument },
    { EMFILE, kWsaTooManySockets },
    { ENFILE, kWsaTooManySockets },
    { EAGAIN, kWsaWouldBlock },
    { EINPROGRESS, kWsaWouldBlock }, // a non-blocking connect under way, as WinSock reports it
    { EALREADY, kWsaAlready },
    { ENOTSOCK, kWsaNotSocket },
    { EMSGSIZE, kWsaMessageSize },
    { EOPNOTSUPP, 10045 },
    { EAFNOSUPPORT, 10047 },
    { EADDRINUSE, kWsaAddressInUse },
    { EADDRNOTAVAIL, kWsaAddressNotAvailable },
    { ENETDOWN, kWsaNetworkDown },
    { ENETUNREACH, kWsaNetworkUnreachable },
    { ECONNABORTED, kWsaConnectionAborted },
    { ECONNRESET, kWsaConnectionReset },
    { EPIPE, kWsaConnectionReset },
    { ENOBUFS, kWsaNoBuffers },
    { ENOMEM, kWsaNoBuffers },
    { EISCONN, kWsaIsConnected },
    { ENOTCONN, kWsaNotConnected },
    { ESHUTDOWN, kWsaShutdown },
    { ETIMEDOUT, kWsaTimedOut },
    { ECONNREFUSED, kWsaConnectionRefused },
    { EHOSTDOWN, kWsaHostDown },
    { EHOSTUNREACH, kWsaHostUnreachable },
};

sockaddr_in MakeAddress(std::uint32_t address, std::uint16_t port)
{
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(address);
    a.sin_port = htons(port);
    return a;
}

bool SetNonBlocking(int fd)
{
    // Reads the current status flags and adds O_NONBLOCK, so flags already set stay.
    const int flags = fcntl(fd, F_GETFL, 0);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

std::int32_t FailAndClose(SocketHandle& socket)
{
    // The error is taken before the close, which may itself change errno.
    const std::int32_t error = LastSocketError();
    SocketClose(socket);
    return error;
}

} // namespace

std::int32_t WinSockErrorFromErrno(int error)
{
    // Tested before the table so that EWOULDBLOCK maps to would-block even on a system where it
    // differs from EAGAIN.
    if (error == EWOULDBLOCK)
        return kWsaWouldBlock;
    for (const ErrnoMapping& m : kErrnoTable)
        if (m.error == error)
            return m.winsock;
    // An errno with no row comes back offset by 10000: errno 5 gives 10005.
    return 10000 + error;
}

std::int32_t LastSocketError()
{
    return WinSockErrorFromErrno(errno);
}

std::int32_t TcpSocketOpen(SocketHandle& socket)
{
    socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) {
        socket = kNoSocket;
        return LastSocketError();
    }
    // On failure the new descriptor is closed and the handle reset, so the caller never holds a
    // half-set socket.
    if (!SetNonBlocking(socket))
        return FailAndClose(socket);
    return 0;
}

bool SocketSetTypeOfService(SocketHandle socket, int tos)
{
    return setsockopt(socket, IPPROTO_IP, IP_TOS, &tos, sizeof(tos)) == 0;
}

bool SocketSetKeepAlive(SocketHandle socket, int idleSeconds, int intervalSeconds, int count)
{
    const int on = 1;
    return setsockopt(socket, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof(on)) == 0
        && setsockopt(socket, IPPROTO_TCP, TCP_KEEPIDLE, &idleSeconds, sizeof(idleSeconds)) == 0
        && setsockopt(socket, IPPROTO_TCP, TCP_KEEPINTVL, &intervalSeconds, sizeof(intervalSeconds)) == 0
        && setsockopt(socket, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof(count)) == 0;
}

bool SocketSetNoDelay(SocketHandle socket)
{
    const int on = 1;
    return setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on)) == 0;
}

std::int32_t TcpConnectStart(SocketHandle socket, std::uint32_t address, std::uint16_t port)
{
    const sockaddr_in a = MakeAddress(address, port);
    // On a non-blocking socket connect normally fails at once with EINPROGRESS, which maps to
    // kWsaWouldBlock; the caller then calls TcpConnectPoll until the connection settles.
    if (connect(socket, reinterpret_cast<const sockaddr*>(&a), sizeof(a)) == 0)
        return 0;
    return LastSocketError();
}

ConnectProgress TcpConnectPoll(SocketHandle socket, std::int32_t& error)
{
    pollfd p { socket, POLLOUT, 0 };
    // Zero timeout: the poll only looks, so Pending means not yet writable and the caller asks
    // again later.
    const int n = poll(&p, 1, 0);
    if (n < 0) {
        error = LastSocketError();
        return ConnectProgress::Failed;
    }
    if (n == 0)
        return ConnectProgress::Pending;
    int pending = 0;
    socklen_t length = sizeof(pending);
    // SO_ERROR holds the outcome of the pending connect as an errno value, which is mapped like
    // any other.
    if (getsockopt(socket, SOL_SOCKET, SO_ERROR, &pending, &length) != 0) {
        error = kConnectErrorUnknown;
        return ConnectProgress::Failed;
    }
    if (pending != 0) {
        error = WinSockErrorFromErrno(pending);
        return ConnectProgress::Failed;
    }
    // Writable with no stored error yet an error or hang-up flag set still counts as a failure,
    // with no more precise code to give.
    if ((p.revents & (POLLERR | POLLHUP)) != 0) {
        error = kConnectErrorUnknown;
        return ConnectProgress::Failed;
    }
    return ConnectProgress::Connected;
}

std::int32_t SocketReceive(SocketHandle socket, void* buffer, std::size_t size, std::int32_t& error)
{
    const ssize_t n = recv(socket, buffer, size, 0);
    if (n < 0) {
        error = LastSocketError();
        return -1;
    }
    return static_cast<std::int32_t>(n);
}

std::int32_t SocketSendAll(
    SocketHandle socket, const void* data, std::size_t size, std::uint32_t timeoutMs, std::size_t& sent)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    sent = 0;
    while (sent < size) {
        // MSG_NOSIGNAL turns a write to a closed peer into EPIPE, mapped to kWsaConnectionReset,
        // instead of raising SIGPIPE.
        const ssize_t n = send(socket, bytes + sent, size - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return LastSocketError();
        // A zero timeout means no waiting: the call returns would-block with sent holding the
        // bytes already queued.
        if (timeoutMs == 0)
            return kWsaWouldBlock;
        // The deadline is fixed once at entry, so all the waits of one call together last at most
        // timeoutMs; for example 100 ms with 60 ms spent leaves a 40 ms poll.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return kWsaTimedOut;
        pollfd p { socket, POLLOUT, 0 };
        // Poll results other than an error are not inspected: the loop tries send again, which
        // reports any socket error itself.
        if (poll(&p, 1, static_cast<int>(left)) < 0 && errno != EINTR)
            return LastSocketError();
    }
    return 0;
}

bool SocketWaitReadable(SocketHandle socket, std::uint32_t timeoutMs)
{
    return SocketWaitAnyReadable(&socket, 1, timeoutMs);
}

bool SocketWaitAnyReadable(const SocketHandle* sockets, std::size_t count, std::uint32_t timeoutMs)
{
    constexpr std::size_t kMax = 64;
    pollfd p[kMax];
    std::size_t n = 0;
    // At most 64 sockets are watched, the first 64 valid ones; kNoSocket entries are skipped, and
    // a list with none returns false at once without waiting.
    for (std::size_t i = 0; i < count && n < kMax; ++i)
        if (sockets[i] != kNoSocket)
            p[n++] = pollfd { sockets[i], POLLIN, 0 };
    if (n == 0)
        return false;
    // True when poll reports any event on any watched socket, which includes errors and hang-ups
    // as well as data; a poll failure or timeout gives false.
    return poll(p, n, static_cast<int>(timeoutMs)) > 0;
}

std::int32_t SocketGetLocalAddress(SocketHandle socket, std::uint32_t& address, std::uint16_t& port)
{
    sockaddr_in a {};
    socklen_t length = sizeof(a);
    if (getsockname(socket, reinterpret_cast<sockaddr*>(&a), &length) != 0)
        return LastSocketError();
    address = ntohl(a.sin_addr.s_addr);
    port = ntohs(a.sin_port);
    return 0;
}

std::int32_t SocketGetPeerAddress(SocketHandle socket, std::uint32_t& address, std::uint16_t& port)
{
    sockaddr_in a {};
    socklen_t length = sizeof(a);
    if (getpeername(socket, reinterpret_cast<sockaddr*>(&a), &length) != 0)
        return LastSocketError();
    address = ntohl(a.sin_addr.s_addr);
    port = ntohs(a.sin_port);
    return 0;
}

void SocketShutdown(SocketHandle socket)
{
    // Both directions are shut down while the descriptor stays open, so the handle remains for
    // SocketClose.
    if (socket != kNoSocket)
        shutdown(socket, SHUT_RDWR);
}

void SocketClose(SocketHandle& socket)
{
    if (socket != kNoSocket)
        close(socket);
    // Reset after closing so that a second SocketClose on the same handle does nothing.
    socket = kNoSocket;
}

std::int32_t TcpListenerOpen(std::uint32_t address, std::uint16_t port, int backlog, SocketHandle& listener)
{
    listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) {
        listener = kNoSocket;
        return LastSocketError();
    }
    const int on = 1;
    // SO_REUSEADDR lets the port be bound again while connections of an earlier listener linger in
    // TIME_WAIT.
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    const sockaddr_in a = MakeAddress(address, port);
    if (!SetNonBlocking(listener) || bind(listener, reinterpret_cast<const sockaddr*>(&a), sizeof(a)) != 0
        || listen(listener, backlog) != 0)
        return FailAndClose(listener);
    return 0;
}

std::int32_t TcpAccept(SocketHandle listener, SocketHandle& client, std::uint32_t& peerAddress, std::uint16_t& peerPort)
{
    sockaddr_in a {};
    socklen_t length = sizeof(a);
    // accept4 makes the client non-blocking and close-on-exec in the same call, matching the
    // sockets opened here; the peer address is filled only on success.
    client = accept4(listener, reinterpret_cast<sockaddr*>(&a), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (client < 0) {
        client = kNoSocket;
        return LastSocketError();
    }
    peerAddress = ntohl(a.sin_addr.s_addr);
    peerPort = ntohs(a.sin_port);
    return 0;
}

std::int32_t UdpSocketOpen(std::uint32_t address, std::uint16_t port, SocketHandle& socket)
{
    socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socket < 0) {
        socket = kNoSocket;
        return LastSocketError();
    }
    const sockaddr_in a = MakeAddress(address, port);
    if (!SetNonBlocking(socket) || bind(socket, reinterpret_cast<const sockaddr*>(&a), sizeof(a)) != 0)
        return FailAndClose(socket);
    return 0;
}

std::int32_t UdpSocketCreate(SocketHandle& socket)
{
    // Unlike UdpSocketOpen, this leaves the socket unbound, for SocketBindAddress or UdpConnect to
    // set up.
    socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socket < 0) {
        socket = kNoSocket;
        return LastSocketError();
    }
    if (!SetNonBlocking(socket))
        return FailAndClose(socket);
    return 0;
}

bool SocketBindAddress(SocketHandle socket, std::uint32_t address, std::uint16_t port)
{
    const sockaddr_in a = MakeAddress(address, port);
    return bind(socket, reinterpret_cast<const sockaddr*>(&a), sizeof(a)) == 0;
}

std::int32_t UdpConnect(SocketHandle socket, std::uint32_t address, std::uint16_t port)
{
    const sockaddr_in a = MakeAddress(address, port);
    // On a UDP socket connect only records the default peer and filters incoming datagrams to it;
    // no packet is sent.
    if (connect(socket, reinterpret_cast<const sockaddr*>(&a), sizeof(a)) != 0)
        return LastSocketError();
    return 0;
}

bool SocketSetReceiveBuffer(SocketHandle socket, std::uint32_t bytes)
{
    const int value = static_cast<int>(bytes);
    return setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &value, sizeof(value)) == 0;
}

std::uint32_t SocketReceiveBuffer(SocketHandle socket)
{
    int value = 0;
    socklen_t length = sizeof(value);
    // A failed query and a negative value both give 0.
    if (getsockopt(socket, SOL_SOCKET, SO_RCVBUF, &value, &length) != 0 || value < 0)
        return 0;
    return static_cast<std::uint32_t>(value);
}

std::int32_t UdpSendTo(
    SocketHandle socket, const void* data, std::size_t size, std::uint32_t address, std::uint16_t port)
{
    const sockaddr_in a = MakeAddress(address, port);
    if (sendto(socket, data, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&a), sizeof(a)) < 0)
        return LastSocketError();
    return 0;
}

std::int32_t UdpReceiveFrom(SocketHandle socket, void* buffer, std::size_t size, std::uint32_t& address,
    std::uint16_t& port, std::int32_t& error)
{
    sockaddr_in a {};
    socklen_t length = sizeof(a);
    // With MSG_TRUNC a datagram socket returns the full length of the datagram even when it was
    // longer than the buffer, so a result above size shows the datagram was cut.
    const ssize_t n = recvfrom(socket, buffer, size, MSG_TRUNC, reinterpret_cast<sockaddr*>(&a), &length);
    if (n < 0) {
        error = LastSocketError();
        return -1;
    }
    address = ntohl(a.sin_addr.s_addr);
    port = ntohs(a.sin_port);
    return static_cast<std::int32_t>(n);
}

bool UdpLastArrivalNs(SocketHandle socket, std::uint64_t& ns)
{
    timespec stamp {};
    // SIOCGSTAMPNS gives the kernel's receive time of the last packet read from the socket; 2 s
    // and 5 ns give 2000000005 ns.
    if (ioctl(socket, SIOCGSTAMPNS, &stamp) != 0)
        return false;
    ns = static_cast<std::uint64_t>(stamp.tv_sec) * 1000000000 + static_cast<std::uint64_t>(stamp.tv_nsec);
    return true;
}
