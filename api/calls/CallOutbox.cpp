/*
 * Sends a call-control frame through the gateway sender, reporting true only when SendFrame
 * returns 0.
 */
#include "api/calls/CallOutbox.h"

#include "api/LinkEdge.h"

bool SendCallFrame(std::uint16_t type, const std::uint8_t* payload, std::uint16_t length)
{
    return TheGatewaySender().SendFrame(type, payload, length) == 0;
}
