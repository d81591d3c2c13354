// What the connection, PIN and identity exports need to know of the gateway
// link. The link answers through LinkIsConnected and LinkGetCurrentGateway;
// tests put a fake link in its place.
#pragma once

#include <cstdint>

constexpr std::uint32_t kNoCurrentGateway = 0xFFFFFFFF;

class ILinkStatus {
public:
    virtual ~ILinkStatus() = default;
    // A socket is open and the link handshake is done.
    virtual bool IsConnected() = 0;
    // The entry 0..9 in use or last tried, or kNoCurrentGateway.
    virtual std::uint32_t CurrentGateway() = 0;
};

ILinkStatus& TheLinkStatus();
// Replaces the link's answers (nullptr restores them).
void SetLinkStatus(ILinkStatus* status);
