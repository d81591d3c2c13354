// A transport without a network: the test queues connections and received
// segments and reads back what the terminal sent and closed.
#pragma once

#include <deque>
#include <map>
#include <string>

#include "platform/TcpServer.h"

// Sockets are kept in a std::map keyed by number, and any lookup by an unknown number creates a
// default Socket. Connect queues a socket, Accept hands them out in the same order, and Send and
// Receive work on the per-socket state.
class CFakeTransport final : public ITcpServerTransport {
public:
    // segments are received in order, each possibly split over several Receive calls; the flags
    // force errors, would-block results or a peer close.
    struct Socket {
        std::uint32_t address = 0x7F000001;
        std::uint16_t port = 40000;
        std::deque<std::string> segments;
        bool peerClosed = false;
        bool receiveFails = false;
        bool sendFails = false;
        bool sendWouldBlock = false;
        std::string sent;
        bool closed = false;
    };

    // Client sockets start at 10, so they never share a number with this listener.
    static constexpr TcpServerSocket kListener = 3;

    // The port and backlog are ignored; when listenFailsAt is set, the result reports that step
    // with listenError instead of a socket.
    TcpListenResult Listen(std::uint16_t, std::uint8_t) override
    {
        TcpListenResult result;
        if (listenFailsAt != TcpListenStep::None) {
            result.failedStep = listenFailsAt;
            result.error = listenError;
            return result;
        }
        result.socket = kListener;
        return result;
    }

    TcpListenStep listenFailsAt = TcpListenStep::None;
    std::uint32_t listenError = 0;

    // A connection that waits to be accepted; returns its socket.
    TcpServerSocket Connect(std::uint32_t address = 0x7F000001)
    {
        // Sockets are numbered 10, 11, ... and socket 10 gets port 40010.
        const TcpServerSocket socket = m_next++;
        m_sockets[socket].address = address;
        m_sockets[socket].port = static_cast<std::uint16_t>(40000 + socket);
        m_pending.push_back(socket);
        return socket;
    }

    Socket& operator[](TcpServerSocket socket) { return m_sockets[socket]; }

    void Feed(TcpServerSocket socket, const std::string& bytes) { m_sockets[socket].segments.push_back(bytes); }

    // The swap hands over what was sent and leaves the buffer empty for the next check.
    std::string TakeSent(TcpServerSocket socket)
    {
        std::string sent;
        sent.swap(m_sockets[socket].sent);
        return sent;
    }

    bool Accept(TcpServerSocket listener, TcpAcceptedPeer& peer) override
    {
        if (listener != kListener || m_pending.empty())
            return false;
        peer.socket = m_pending.front();
        m_pending.pop_front();
        peer.address = m_sockets[peer.socket].address;
        peer.port = m_sockets[peer.socket].port;
        return true;
    }

    TcpIoResult Send(TcpServerSocket socket, const char* data, std::size_t size) override
    {
        Socket& s = m_sockets[socket];
        TcpIoResult result;
        // A closed socket fails like sendFails; when it would block, nothing is stored. Otherwise
        // every byte is taken at once, never part of them.
        if (s.sendFails || s.closed) {
            result.error = 10054;
            return result;
        }
        if (s.sendWouldBlock) {
            result.status = TcpIoStatus::WouldBlock;
            return result;
        }
        s.sent.append(data, size);
        result.status = TcpIoStatus::Done;
        result.count = size;
        return result;
    }

    TcpIoResult Receive(TcpServerSocket socket, char* buffer, std::size_t size) override
    {
        Socket& s = m_sockets[socket];
        TcpIoResult result;
        // receives counts every call, including those that fail or would block.
        ++receives;
        if (s.receiveFails) {
            result.error = 10054;
            return result;
        }
        result.status = TcpIoStatus::Done;
        // With no segments queued the result is WouldBlock, or Done with nothing copied once
        // peerClosed is set.
        if (s.segments.empty()) {
            if (!s.peerClosed)
                result.status = TcpIoStatus::WouldBlock;
            return result;
        }
        std::string& front = s.segments.front();
        // Only the front segment is read, so two queued segments never arrive together: a 10-byte
        // segment read with size 4 arrives as 4, 4 and 2 bytes.
        result.count = std::min(size, front.size());
        front.copy(buffer, result.count);
        front.erase(0, result.count);
        if (front.empty())
            s.segments.pop_front();
        return result;
    }

    void Close(TcpServerSocket socket) override
    {
        // Closing the listener changes nothing; a client socket is marked closed, so later Sends
        // fail.
        if (socket != kListener)
            m_sockets[socket].closed = true;
    }

    std::uint16_t LocalPort(TcpServerSocket) override { return 42382; }

    int receives = 0;

private:
    TcpServerSocket m_next = 10;
    std::map<TcpServerSocket, Socket> m_sockets;
    std::deque<TcpServerSocket> m_pending;
};
