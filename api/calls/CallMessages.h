// Call-control messages: payload builders for what the library sends and the
// handlers of what the gateway reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "api/KorvaldenApi.h"
#include "api/link/GatewayMessages.h"

enum CallMessageType : std::uint16_t {
    kMsgCallProceeding = 16,
    kMsgCallAlerting = 17,
    kMsgCallConnect = 18,
    kMsgCallTransmissionState = 19,
    kMsgCallSetup = 20,
    kMsgIncomingCallAcknowledge = 21,
    kMsgIncomingCallConnect = 22,
    kMsgOutgoingCallSetup = 23,
    kMsgCallRelease = 24,
    kMsgDisconnect = 25,
    kMsgCallInformation = 26,
    kMsgTransmissionCeased = 27,
    kMsgTransmissionGranted = 28,
    kMsgTransmissionGrantedToAnother = 29,
    kMsgTransmissionPermission = 30,
    kMsgTransmissionCease = 31,
    kMsgTransmissionDemand = 32,
    kMsgSecondTableRefusal = 89,
    kMsgOtherCall = 91,
    kMsgOtherCallReleased = 92,
};

// Payload sizes of the messages the library sends.
constexpr std::uint16_t kLenIncomingCallAcknowledge = 40;
constexpr std::uint16_t kLenIncomingCallConnect = 60;
constexpr std::uint16_t kLenOutgoingCallSetup = 116;
constexpr std::uint16_t kLenDisconnect = 68;
constexpr std::uint16_t kLenTransmissionCease = 24;
constexpr std::uint16_t kLenTransmissionDemand = 36;
constexpr std::uint16_t kLenSecondTableRefusal = 1520;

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

// Handles one received call-control message; short or unknown messages are
// dropped. Runs on the medium-priority thread.
void OnCallMessage(std::uint16_t type, const std::uint8_t* payload, std::size_t length);
// The calls' and commands' contribution to the router: every call-control
// type, the DGNA and the enable/disable results.
std::span<const GatewayRoute> CallGatewayRoutes();
// The least payload length each received call message needs, 0 for a type
// that is not a call message.
std::size_t CallMessageMinimumLength(std::uint16_t type);
