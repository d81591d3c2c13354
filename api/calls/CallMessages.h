// Call-control messages: payload builders for what the library sends and the
// handlers of what the gateway reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "api/KorvaldenApi.h"
#include "api/link/GatewayMessages.h"

bool SendIncomingCallAcknowledge(std::uint16_t callId, bool duplex);
bool SendIncomingCallConnect(std::uint16_t callId, bool hookSignalling, bool duplex);
// Outgoing set-up of call type 0 to 4 with hook method 0 or 1.
bool SendOutgoingCallSetup(
    const TetraAddress& party, std::uint8_t callType, std::uint32_t hookMethod, std::uint8_t priority);
bool SendDisconnect(std::uint16_t callId, std::uint8_t cause);
// The extended disconnect that refuses a call of the second table.
bool SendExtendedDisconnect(std::uint16_t callId, std::uint8_t cause);
bool SendTransmissionCease(std::uint16_t callId);
bool SendTransmissionDemand(std::uint16_t callId, std::uint32_t pttPriority);
bool SendSecondTableRefusal(std::uint16_t callId);
// The audio channel assignment (voice reference 0 frees the channel); false
// for a channel the gateway did not grant or a send that failed.
bool SendChannelAssignment(std::uint32_t voiceReference, std::uint16_t callId, std::uint16_t channel);

// The calls' and commands' contribution to the router: every call-control
// type, the DGNA and the enable/disable results. Their handlers run on the
// medium-priority thread.
std::span<const GatewayRoute> CallGatewayRoutes();
