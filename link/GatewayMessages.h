// The layer-3 messages of the gateway link: the rows a subsystem gives the
// router (root/router/GatewayRouter.h, above the link), which decides which handler
// a received type reaches. The senders and handlers of the link's own
// messages are CGatewayLink's.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <type_traits>

#include "link/GatewayCatalogue.h"
#include "link/GatewayPorts.h"
#include "platform/Md5.h"
#include "textlib/BoundedString.h"

// A received type and its handler bound to the object that handles it, as a
// subsystem contributes it to the router above the link.
struct GatewayRoute {
    GatewayMessageType type;
    void (*handler)(void* object, GatewayPayload payload);
    void* object = nullptr;
};

namespace route_detail {

// Calls Handle as a member of Object (or a free function taking Object&
// first), with the decoded message and, when it asks for it, the payload
// for a variable part. The router has checked the least length already.
template <typename Msg, auto Handle, typename Object> void DecodeAndHandle(void* object, GatewayPayload payload)
{
    const std::optional<Msg> m = Decode<Msg>(payload);
    if (!m)
        return;
    Object& target = *static_cast<Object*>(object);
    if constexpr (std::is_invocable_v<decltype(Handle), Object&, const Msg&, GatewayPayload>)
        std::invoke(Handle, target, *m, payload);
    else
        std::invoke(Handle, target, *m);
}

template <auto Handle, typename Object> void HandlePayload(void* object, GatewayPayload payload)
{
    std::invoke(Handle, *static_cast<Object*>(object), payload);
}

} // namespace route_detail

// A route that decodes the payload by the catalogue and hands the message to
// object's Handle.
template <typename Msg, auto Handle, typename Object> constexpr GatewayRoute RouteTo(Object& object)
{
    return { Msg::kType, &route_detail::DecodeAndHandle<Msg, Handle, Object>, &object };
}
// A route that hands the raw payload to object's Handle.
template <auto Handle, typename Object> constexpr GatewayRoute RoutePayloadTo(GatewayMessageType type, Object& object)
{
    return { type, &route_detail::HandlePayload<Handle, Object>, &object };
}

constexpr std::uint8_t kOfferedAudioChannels = 32;
// Identifies this kind of client to the gateway in every registration.
constexpr std::uint32_t kClientIdentificationWord = 0x4B415049;

enum class RegisterDataKind : std::uint8_t { DownloadRecord = 1, DownloadComplete = 2, UpdateRecord = 3 };

// The register's acknowledgement of a register data message, through the
// sender the register is given.
std::int32_t SendRegisterDataAck(IGatewaySender& sender, std::uint8_t kind);

// The payload of the audio channel assignment (voice reference 0 frees the
// channel).
std::array<std::uint8_t, GatewayMessage::AudioChannelAssign::kLength> BuildAudioChannelAssignment(
    std::uint32_t voiceReference, std::uint16_t callId, std::uint8_t channel);

Md5Digest ComputeMd5(const std::uint8_t* bytes, std::size_t length);
std::uint32_t ComputePinAnswer(std::uint32_t pin, const std::uint8_t* challenge10);
