// The library's one UDP socket for speech with the gateway node. It lives on
// the medium-priority task thread (the audio task receives and sends, the link
// task binds it and sets its peer), so it takes no lock; Close comes from the
// application's thread once the task threads have stopped. The counters are
// atomic so that another thread may read them.
#pragma once

#include <atomic>
#include <cstdint>

#include "audio/VoicePacket.h"
#include "platform/Socket.h"

// The receive buffer asked for: 200 ms of speech on 32 channels (four 60 ms
// packets each) at 2 KiB apiece, which covers what the system counts for a
// datagram beside its bytes.
constexpr std::uint32_t kVoiceReceiveBurstPackets = 32 * 4;
constexpr std::uint32_t kVoiceReceiveBufferBytes = kVoiceReceiveBurstPackets * 2048;

struct VoiceSocketCounters {
    std::atomic<std::uint32_t> received { 0 };
    // Datagrams dropped for a sender other than the peer (or before there is one).
    std::atomic<std::uint32_t> foreign { 0 };
    std::atomic<std::uint32_t> malformed { 0 };
    std::atomic<std::uint32_t> sent { 0 };
    std::atomic<std::uint32_t> sendFailures { 0 };
};

class CVoiceSocket {
public:
    CVoiceSocket() = default;
    ~CVoiceSocket() { Close(); }
    CVoiceSocket(const CVoiceSocket&) = delete;
    CVoiceSocket& operator=(const CVoiceSocket&) = delete;

    // Re-creates the socket on address:port (host order; port 0: the system
    // chooses) and forgets the peer. 0; the socket layer's error when the
    // socket cannot be made or its address read back; -1 when the bind
    // fails. No socket stays open after a failure.
    std::int32_t Bind(std::uint32_t address, std::uint16_t port);
    void GetLocalAddress(std::uint32_t& address, std::uint16_t& port) const;
    // Also connects the socket to the peer, so that only the peer is heard.
    void SetPeer(std::uint32_t address, std::uint16_t port);
    void Close();
    bool IsOpen() const { return m_socket != kNoSocket; }
    SocketHandle Handle() const { return m_socket; }

    enum class ReceiveResult { Nothing, Packet, Dropped };
    // Reads the next waiting datagram without waiting. Packet: one from the
    // peer that parsed. Only the peer speaks on this socket: a datagram from
    // any other address or port, or one before the peer is known, is
    // dropped, as is one that is short, oversized or has reserved flags.
    ReceiveResult Receive(VoicePacket& packet);
    // Sends one packet to the peer: 0 when all of it went; -1 without
    // sending when no socket is open or no peer is set; else the error.
    std::int32_t Send(const VoicePacket& packet);

    const VoiceSocketCounters& Counters() const { return m_counters; }

private:
    bool HasPeer() const { return m_peerAddress != 0 && m_peerPort != 0; }

    SocketHandle m_socket = kNoSocket;
    std::uint32_t m_localAddress = 0;
    std::uint16_t m_localPort = 0;
    std::uint32_t m_peerAddress = 0;
    std::uint16_t m_peerPort = 0;
    VoiceSocketCounters m_counters;
};
