// A link status that the test sets by hand.
#pragma once

#include <cstdint>

#include "api/LinkStatus.h"

class CFakeLinkStatus final : public ILinkStatus {
public:
    bool IsConnected() override { return connected; }
    std::uint32_t CurrentGateway() override { return current; }

    bool connected = false;
    std::uint32_t current = kNoCurrentGateway;
};
