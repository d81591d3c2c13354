// Call-control messages: the builders of what the library sends. The
// handlers of what the gateway reports are CCallTables' (CallTables.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "core/Address.h"
#include "korvalden/KorvaldenApi.h"
#include "link/GatewayMessages.h"

GatewayMessage::IncomingCallAcknowledge AcknowledgeMessage(std::uint16_t callId, bool duplex);
GatewayMessage::IncomingCallConnect IncomingConnectMessage(std::uint16_t callId, bool hookSignalling, bool duplex);
// Outgoing set-up of call type 0 to 4 with hook method 0 or 1.
GatewayMessage::OutgoingCallSetup OutgoingSetupMessage(const TetraAddress& party, const OwnNetwork& own,
    std::uint8_t callType, std::uint32_t hookMethod, std::uint8_t priority);
GatewayMessage::CallDisconnectRequest DisconnectMessage(std::uint16_t callId, std::uint8_t cause);
// The extended disconnect that refuses a call of the second table.
GatewayMessage::CallDisconnectRequest ExtendedDisconnectMessage(std::uint16_t callId, std::uint8_t cause);
GatewayMessage::TransmissionCeaseRequest CeaseMessage(std::uint16_t callId);
// The PTT priority goes out as 0 to 3, 4 for any larger one.
GatewayMessage::TransmissionDemand DemandMessage(std::uint16_t callId, std::uint32_t pttPriority);
GatewayMessage::GroupSetupRefusal SecondTableRefusalMessage(std::uint16_t callId);
// The audio channel assignment (voice reference 0 frees the channel); none
// for a channel at or above the granted count.
std::optional<GatewayMessage::AudioChannelAssign> ChannelAssignmentMessage(
    std::uint32_t voiceReference, std::uint16_t callId, std::uint16_t channel, std::uint16_t grantedChannels);
