// The router above the subsystems: which handler each received gateway
// message type reaches. The link hands it every complete frame through its
// events; the link's message table gives the least lengths.
#pragma once

#include <cstdint>

#include "api/link/GatewayMessages.h"

// Routes a complete received frame to its handler; a frame shorter than its
// type's row, of a type that is not received, or of a type without a handler
// is dropped.
void DispatchGatewayMessage(std::uint16_t type, GatewayPayload payload);
