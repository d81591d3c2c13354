// The layer-3 messages of the gateway link: the message type table, and the
// senders and handlers of the link's own messages. Which handler a received
// type reaches is the router's (api/GatewayRouter.h), above the link.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "api/link/GatewayCatalogue.h"
#include "platform/Md5.h"
#include "textlib/BoundedString.h"

// A received type and its handler, as a subsystem contributes it to the
// router above the link.
struct GatewayRoute {
    GatewayMessageType type;
    void (*handler)(GatewayPayload payload);
};
// A route that decodes the payload by the catalogue and hands the handler the
// message; the variant for messages with a variable part passes the payload
// too. The router has checked the least length already.
template <typename Msg, void (*Handle)(const Msg&)> void DecodeAndHandle(GatewayPayload payload)
{
    if (const std::optional<Msg> m = Decode<Msg>(payload))
        Handle(*m);
}
template <typename Msg, void (*Handle)(const Msg&, GatewayPayload)> void DecodeAndHandleWhole(GatewayPayload payload)
{
    if (const std::optional<Msg> m = Decode<Msg>(payload))
        Handle(*m, payload);
}
template <typename Msg, void (*Handle)(const Msg&)> constexpr GatewayRoute RouteTo()
{
    return { Msg::kType, &DecodeAndHandle<Msg, Handle> };
}
template <typename Msg, void (*Handle)(const Msg&, GatewayPayload)> constexpr GatewayRoute RouteWithPayloadTo()
{
    return { Msg::kType, &DecodeAndHandleWhole<Msg, Handle> };
}

// The link's own contribution: the PIN challenge and the node information.
std::span<const GatewayRoute> LinkGatewayRoutes();

constexpr std::uint8_t kOfferedAudioChannels = 32;
// Identifies this kind of client to the gateway in every registration.
constexpr std::uint32_t kClientIdentificationWord = 0x4B415049;

enum class RegisterDataKind : std::uint8_t { DownloadRecord = 1, DownloadComplete = 2, UpdateRecord = 3 };

// Senders: each builds its payload and returns CGatewayLink::SendFrame's result.
std::int32_t SendRegistration(std::uint32_t ssi, std::uint16_t mnc, std::uint16_t mcc, std::uint32_t userNumber);
std::int32_t SendDeregistration(std::uint32_t ssi, std::uint16_t mnc, std::uint16_t mcc);
std::int32_t SendPinAnswer(std::uint32_t answer, std::uint8_t flag, const std::uint8_t* value10);
std::int32_t SendAudioChannelCount(std::uint32_t address, std::uint16_t port, std::uint8_t count);
// -99 for a channel that the gateway did not grant.
std::int32_t SendAudioChannelAssignment(std::uint32_t voiceReference, std::uint16_t callId, std::uint8_t channel);
std::int32_t SendRegisterDownloadRequest();
std::int32_t SendRegistrationAck();
std::int32_t SendRegisterDataAck(std::uint8_t kind);
std::int32_t SendOmCommand(CBoundedString<128> line);

// The payload of the audio channel assignment (voice reference 0 frees the
// channel).
std::array<std::uint8_t, GatewayMessage::AudioChannelAssign::kLength> BuildAudioChannelAssignment(
    std::uint32_t voiceReference, std::uint16_t callId, std::uint8_t channel);

Md5Digest ComputeMd5(const std::uint8_t* bytes, std::size_t length);
std::uint32_t ComputePinAnswer(std::uint32_t pin, const std::uint8_t* challenge10);

// Handlers of the link's own received messages.
void OnPinChallenge(const GatewayMessage::PinChallenge& m);
void OnUserInformation(const GatewayMessage::OwnUserInformation& m);
