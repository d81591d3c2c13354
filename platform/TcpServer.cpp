/*
 * Implements the terminal's TCP transport on POSIX sockets. Listen builds a listener step by step
 * and reports which step failed. Accept polls before accepting. Send and Receive each make one
 * non-blocking call, and Io sorts the outcome into done, would-block or failed. Errors are errno
 * values turned into WinSock numbers by WinSockErrorFromErrno, and PlatformTcpServerTransport
 * hands out one shared instance.
 */
#include "platform/TcpServer.h"

#include "platform/Socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fcntl.h>

namespace {

std::uint32_t WinSockNumber(int error)
{
    return static_cast<std::uint32_t>(WinSockErrorFromErrno(error));
}

// An interrupted call is reported as would-block rather than as a failure, so the caller just
// tries again.
bool IsWouldBlock(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

class CPosixTcpServerTransport final : public ITcpServerTransport {
public:
    TcpListenResult Listen(std::uint16_t port, std::uint8_t typeOfService) override
    {
        TcpListenResult result;
        // SOCK_CLOEXEC keeps the listener out of programs started through exec.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
        if (fd < 0)
            return Fail(result, -1, TcpListenStep::Create);
        const int yes = 1;
        // Lets a restarted library bind while old connections linger.
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        sockaddr_in local {};
        local.sin_family = AF_INET;
        // INADDR_ANY takes connections on every local interface.
        local.sin_addr.s_addr = htonl(INADDR_ANY);
        local.sin_port = htons(port);
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) != 0)
            return Fail(result, fd, TcpListenStep::Bind);
        // O_NONBLOCK on the listener keeps accept4 from ever waiting.
        const int flags = ::fcntl(fd, F_GETFL, 0);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0)
            return Fail(result, fd, TcpListenStep::NonBlocking);
        // IP_TOS takes an int, so the byte is widened first.
        const int tos = typeOfService;
        if (::setsockopt(fd, IPPROTO_IP, IP_TOS, &tos, sizeof(tos)) != 0)
            return Fail(result, fd, TcpListenStep::TypeOfService);
        // SOMAXCONN asks for the largest backlog the system allows.
        if (::listen(fd, SOMAXCONN) != 0)
            return Fail(result, fd, TcpListenStep::Listen);
        result.socket = fd;
        return result;
    }

    bool Accept(TcpServerSocket listener, TcpAcceptedPeer& peer) override
    {
        if (listener == kNoTcpServerSocket)
            return false;
        // An accept with nothing waiting still makes and frees a socket in
        // the kernel; the terminal asks a hundred times a second.
        pollfd waiting { listener, POLLIN, 0 };
        // A zero time-out returns at once; both 0 (nothing waiting) and -1 (error) mean no
        // connection now.
        if (::poll(&waiting, 1, 0) <= 0 || (waiting.revents & POLLIN) == 0)
            return false;
        sockaddr_in remote {};
        socklen_t length = sizeof(remote);
        // accept4 makes the client non-blocking and close-on-exec in the same call; any failure
        // returns false without an error number.
        const int fd = ::accept4(listener, reinterpret_cast<sockaddr*>(&remote), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return false;
        peer.socket = fd;
        peer.address = ntohl(remote.sin_addr.s_addr);
        peer.port = ntohs(remote.sin_port);
        return true;
    }

    TcpIoResult Send(TcpServerSocket socket, const char* data, std::size_t size) override
    {
        // MSG_NOSIGNAL turns a send to a closed peer into EPIPE instead of SIGPIPE. MSG_DONTWAIT
        // keeps this call non-blocking on any socket. Fewer than size bytes may go out; count says
        // how many.
        const ssize_t n = ::send(socket, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        return Io(n);
    }

    TcpIoResult Receive(TcpServerSocket socket, char* buffer, std::size_t size) override
    {
        // A result of 0 is the peer's close and comes back as Done with count 0.
        const ssize_t n = ::recv(socket, buffer, size, MSG_DONTWAIT);
        return Io(n);
    }

    void Close(TcpServerSocket socket) override
    {
        if (socket == kNoTcpServerSocket)
            return;
        ::shutdown(socket, SHUT_RDWR);
        ::close(socket);
    }

    std::uint16_t LocalPort(TcpServerSocket socket) override
    {
        sockaddr_in local {};
        socklen_t length = sizeof(local);
        // Failure gives 0, the same as a port not bound yet.
        if (::getsockname(socket, reinterpret_cast<sockaddr*>(&local), &length) != 0)
            return 0;
        return ntohs(local.sin_port);
    }

private:
    static TcpListenResult Fail(TcpListenResult& result, int fd, TcpListenStep step)
    {
        // errno is read before close can overwrite it.
        result.error = WinSockNumber(errno);
        result.failedStep = step;
        // A half-opened listener would keep its port bound.
        if (fd >= 0)
            ::close(fd);
        return result;
    }

    static TcpIoResult Io(ssize_t n)
    {
        TcpIoResult result;
        if (n >= 0) {
            result.status = TcpIoStatus::Done;
            result.count = static_cast<std::size_t>(n);
        } else if (IsWouldBlock(errno)) {
            result.status = TcpIoStatus::WouldBlock;
            result.error = kTcpServerWouldBlock;
        } else {
            result.status = TcpIoStatus::Failed;
            result.error = WinSockNumber(errno);
        }
        return result;
    }
};

} // namespace

ITcpServerTransport& PlatformTcpServerTransport()
{
    // A function-local static is built on the first call, once per process.
    static CPosixTcpServerTransport transport;
    return transport;
}
