// The two ports at the gateway link's edge. The link is the lowest protocol
// layer: everything above it sends through IGatewaySender, which the link
// implements, and hears from it through ILinkEvents, which it is given. The
// link knows nothing of calls, SDS or the register.
#pragma once

#include <cstdint>
#include <span>

#include "korvalden/KorvaldenApi.h"
#include "textlib/BoundedString.h"

constexpr std::uint32_t kNoCurrentGateway = 0xFFFFFFFF;

class IGatewaySender {
public:
    // One whole message of a type: 0 when the whole frame went out; non-zero
    // when there is no link (also while the link handshake runs), the frame
    // is too long, or the socket failed.
    virtual std::int32_t SendFrame(std::uint16_t type, const std::uint8_t* payload, std::uint16_t length) = 0;
    // A socket is open and the link handshake is done.
    virtual bool IsConnected() const = 0;
    // The entry 0..9 in use or last tried, or kNoCurrentGateway.
    virtual std::uint32_t CurrentGateway() const = 0;

protected:
    ~IGatewaySender() = default;
};

// Called on the link task.
class ILinkEvents {
public:
    // A complete received frame, at least as long as its type's row asks,
    // while the link is up (after the link's own handling of types 3, 4, 62).
    virtual void OnFrame(std::uint16_t type, std::span<const std::uint8_t> payload) = 0;
    // The gateway accepted the registration and confirmed the own TSI.
    virtual void OnRegistered(const TetraAddress& ownTsi) = 0;
    // The link was lost or dropped on request: everything that lived on it
    // goes (calls, the gateway's data, the register).
    virtual void OnLinkLost() = 0;
    // The next command line for the gateway, taken at most once per pass and
    // only after the handshake; false when none waits.
    virtual bool TakeCommandLine(CBoundedString<128>& line) = 0;
    // The voice socket: bound after each TCP connect to the link's local
    // address (0, or the socket layer's error, which drops the link), its
    // address sent in the audio channel offer, its peer the one the gateway
    // confirms.
    virtual std::int32_t BindVoiceSocket(std::uint32_t localAddress) = 0;
    virtual void GetVoiceSocketAddress(std::uint32_t& address, std::uint16_t& port) = 0;
    virtual void SetVoiceSocketPeer(std::uint32_t address, std::uint16_t port) = 0;

protected:
    ~ILinkEvents() = default;
};
