// A gateway sender whose link status the test sets by hand; it sends
// nothing, as a link that is not there.
#pragma once

#include <cstdint>

#include "root/LinkEdge.h"

class CFakeLinkStatus final : public IGatewaySender {
public:
    std::int32_t SendFrame(std::uint16_t, const std::uint8_t*, std::uint16_t) override { return -1; }
    bool IsConnected() const override { return connected; }
    std::uint32_t CurrentGateway() const override { return current; }

    bool connected = false;
    std::uint32_t current = kNoCurrentGateway;
};
