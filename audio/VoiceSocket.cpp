#include "audio/VoiceSocket.h"

namespace {

// Expedited forwarding, as speech needs it on the gateway's network.
constexpr int kVoiceTypeOfService = 184;

} // namespace

std::int32_t CVoiceSocket::Bind(std::uint32_t address, std::uint16_t port)
{
    Close();
    std::int32_t error = UdpSocketCreate(m_socket);
    if (error != 0)
        return error;
    SocketSetTypeOfService(m_socket, kVoiceTypeOfService);
    // A refusal leaves the system's default; speech still flows, with less
    // room for a burst.
    SocketSetReceiveBuffer(m_socket, kVoiceReceiveBufferBytes);
    m_peerAddress = 0;
    m_peerPort = 0;
    if (!SocketBindAddress(m_socket, address, port)) {
        SocketClose(m_socket);
        return -1;
    }
    error = SocketGetLocalAddress(m_socket, m_localAddress, m_localPort);
    if (error != 0)
        SocketClose(m_socket);
    return error;
}

void CVoiceSocket::GetLocalAddress(std::uint32_t& address, std::uint16_t& port) const
{
    address = m_localAddress;
    port = m_localPort;
}

void CVoiceSocket::SetPeer(std::uint32_t address, std::uint16_t port)
{
    m_peerAddress = address;
    m_peerPort = port;
    // Connected, the socket takes nothing but the peer's datagrams: the
    // system drops anyone else's before they fill the receive buffer and
    // push real speech out. Datagrams already waiting are still checked on
    // receipt, and a refused connect leaves that check alone.
    if (m_socket != kNoSocket && HasPeer())
        static_cast<void>(UdpConnect(m_socket, address, port));
}

void CVoiceSocket::Close()
{
    if (m_socket != kNoSocket)
        SocketClose(m_socket);
    m_socket = kNoSocket;
}

CVoiceSocket::ReceiveResult CVoiceSocket::Receive(VoicePacket& packet)
{
    if (m_socket == kNoSocket)
        return ReceiveResult::Nothing;
    // One byte more than a voice packet may have, so that the size the
    // system reports shows a longer datagram even when it was cut.
    std::uint8_t buffer[kVoiceDatagramMaxBytes + 1];
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    std::int32_t error = 0;
    const std::int32_t n = UdpReceiveFrom(m_socket, buffer, sizeof(buffer), address, port, error);
    if (n < 0)
        return ReceiveResult::Nothing;
    m_counters.received.fetch_add(1, std::memory_order_relaxed);
    if (!HasPeer() || address != m_peerAddress || port != m_peerPort) {
        m_counters.foreign.fetch_add(1, std::memory_order_relaxed);
        return ReceiveResult::Dropped;
    }
    if (ParseVoicePacket(buffer, static_cast<std::size_t>(n), packet) != VoicePacketError::None) {
        m_counters.malformed.fetch_add(1, std::memory_order_relaxed);
        return ReceiveResult::Dropped;
    }
    return ReceiveResult::Packet;
}

std::int32_t CVoiceSocket::Send(const VoicePacket& packet)
{
    if (m_socket == kNoSocket || !HasPeer())
        return -1;
    std::array<std::uint8_t, kVoicePacketMaxBytes> bytes;
    const std::size_t size = BuildVoicePacket(packet, bytes);
    const std::int32_t error = UdpSendTo(m_socket, bytes.data(), size, m_peerAddress, m_peerPort);
    if (error != 0) {
        m_counters.sendFailures.fetch_add(1, std::memory_order_relaxed);
        return error;
    }
    m_counters.sent.fetch_add(1, std::memory_order_relaxed);
    return 0;
}
