// Call-control messages: the builders of what the library sends, and the
// handlers of what the gateway reports, which find the call's record and hand
// it the decoded message as an event (CallLifeCycle.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "api/KorvaldenApi.h"
#include "api/link/GatewayMessages.h"

GatewayMessage::IncomingCallAcknowledge AcknowledgeMessage(std::uint16_t callId, bool duplex);
GatewayMessage::IncomingCallConnect IncomingConnectMessage(std::uint16_t callId, bool hookSignalling, bool duplex);
// Outgoing set-up of call type 0 to 4 with hook method 0 or 1.
GatewayMessage::OutgoingCallSetup OutgoingSetupMessage(
    const TetraAddress& party, std::uint8_t callType, std::uint32_t hookMethod, std::uint8_t priority);
GatewayMessage::CallDisconnectRequest DisconnectMessage(std::uint16_t callId, std::uint8_t cause);
// The extended disconnect that refuses a call of the second table.
GatewayMessage::CallDisconnectRequest ExtendedDisconnectMessage(std::uint16_t callId, std::uint8_t cause);
GatewayMessage::TransmissionCeaseRequest CeaseMessage(std::uint16_t callId);
// The PTT priority goes out as 0 to 3, 4 for any larger one.
GatewayMessage::TransmissionDemand DemandMessage(std::uint16_t callId, std::uint32_t pttPriority);
GatewayMessage::GroupSetupRefusal SecondTableRefusalMessage(std::uint16_t callId);
// The audio channel assignment (voice reference 0 frees the channel); none
// for a channel the gateway did not grant.
std::optional<GatewayMessage::AudioChannelAssign> ChannelAssignmentMessage(
    std::uint32_t voiceReference, std::uint16_t callId, std::uint16_t channel);
// Sends it at once: false for a channel not granted or a send that failed.
bool SendChannelAssignment(std::uint32_t voiceReference, std::uint16_t callId, std::uint16_t channel);

// The calls' and commands' contribution to the router: every call-control
// type, the DGNA and the enable/disable results. Their handlers run on the
// medium-priority thread.
std::span<const GatewayRoute> CallGatewayRoutes();
