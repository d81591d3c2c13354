/*
 * Routes each received gateway frame to its handler through a table built at compile time. kRoutes
 * pairs each message type with a handler. A constexpr check fails the build if any type is 128 or
 * more or appears twice. BuildHandlers then spreads the pairs into a 128-slot array indexed by
 * wire type, so dispatch is a single index. DispatchGatewayMessage looks up the type's descriptor
 * and drops the frame if it is outgoing, out of range, has no handler or is shorter than the
 * type's least length. Otherwise it hands the payload to the handler.
 */
#include "api/GatewayRouter.h"

#include <array>

#include "api/Subsystems.h"
#include "api/calls/CallMessages.h"
#include "api/calls/CommandRecord.h"
#include "api/sds/SdsService.h"

namespace {

using GatewayMessageHandler = void (*)(GatewayPayload payload);

// Each instantiation passes its own wire number, so the one shared call handler can tell which
// message it received.
template <GatewayMessageType T> void OnCall(GatewayPayload p)
{
    OnCallMessage(ToWire(T), p.data(), p.size());
}
void OnDgnaResultFrame(GatewayPayload p)
{
    OnDgnaResult(p.data(), p.size());
}
void OnEnableDisableResultFrame(GatewayPayload p)
{
    OnEnableDisableResult(p.data(), p.size());
}
// Every register data message is acknowledged with the kind it carried.
void OnRegisterData(GatewayPayload p)
{
    const std::int32_t kind = RegisterOnGatewayMessage(
        ToWire(GatewayMessageType::RegisterData), p.data(), static_cast<std::uint16_t>(p.size()));
    // A negative kind means the message was not taken, and no acknowledgement is sent.
    if (kind >= 0)
        SendRegisterDataAck(static_cast<std::uint8_t>(kind));
}

struct Route {
    GatewayMessageType type;
    GatewayMessageHandler handler;
};

using T = GatewayMessageType;

// The order of entries has no effect on dispatch, because BuildHandlers places each handler by its
// type's wire number.
constexpr auto kRoutes = std::to_array<Route>({
    { T::PinChallenge, OnPinChallenge },
    { T::OutgoingCallProgress, OnCall<T::OutgoingCallProgress> },
    { T::OutgoingCallAlert, OnCall<T::OutgoingCallAlert> },
    { T::CallConnected, OnCall<T::CallConnected> },
    { T::CallTransmissionState, OnCall<T::CallTransmissionState> },
    { T::IncomingCallSetup, OnCall<T::IncomingCallSetup> },
    { T::CallReleased, OnCall<T::CallReleased> },
    { T::CallStateInformation, OnCall<T::CallStateInformation> },
    { T::TransmissionCeased, OnCall<T::TransmissionCeased> },
    { T::TransmissionGranted, OnCall<T::TransmissionGranted> },
    { T::TransmissionGrantedOther, OnCall<T::TransmissionGrantedOther> },
    { T::TransmissionPermission, OnCall<T::TransmissionPermission> },
    { T::SdsStatusReceived, &OnStatusSdsReceived },
    { T::SdsType4Received, &OnSdsReceived },
    { T::SdsTlReceived, &OnSdsTlReceived },
    { T::SdsTlReportReceived, &OnSdsReportReceived },
    { T::SdsNetworkAck, &OnSdsAckReceived },
    { T::EnableDisableResult, OnEnableDisableResultFrame },
    { T::DgnaResult, OnDgnaResultFrame },
    { T::RegisterData, OnRegisterData },
    { T::OwnUserInformation, OnUserInformation },
    { T::OtherCallInformation, OnCall<T::OtherCallInformation> },
    { T::OtherCallRelease, OnCall<T::OtherCallRelease> },
});

// Sets the size of the handler array; every routed wire number must be below it.
constexpr std::uint16_t kTypeBound = 128;

constexpr bool RoutesDistinctAndInRange()
{
    for (std::size_t i = 0; i < kRoutes.size(); ++i) {
        if (ToWire(kRoutes[i].type) >= kTypeBound)
            return false;
        for (std::size_t j = 0; j < i; ++j)
            if (kRoutes[j].type == kRoutes[i].type)
                return false;
    }
    return true;
}
// A duplicate entry would otherwise overwrite an earlier slot in BuildHandlers without notice, and
// an out-of-range one would index past the array.
static_assert(RoutesDistinctAndInRange(), "one handler per received type");

constexpr std::array<GatewayMessageHandler, kTypeBound> BuildHandlers()
{
    // Value-initialised, so every slot with no route stays nullptr, which dispatch reads as no
    // handler.
    std::array<GatewayMessageHandler, kTypeBound> handlers {};
    for (const Route& r : kRoutes)
        handlers[ToWire(r.type)] = r.handler;
    return handlers;
}
constexpr auto kHandlers = BuildHandlers();

} // namespace

void DispatchGatewayMessage(std::uint16_t type, GatewayPayload payload)
{
    const GatewayMessageDescriptor* d = FindGatewayMessage(type);
    // The conditions are tested left to right, so the bound check comes before kHandlers is
    // indexed.
    if (d == nullptr || d->direction != GatewayDirection::In || type >= kTypeBound || kHandlers[type] == nullptr)
        return;
    // For example, with a least length of 6 a 4-byte frame is dropped, so a handler only sees
    // frames of at least that length.
    if (payload.size() < d->leastLength)
        return;
    kHandlers[type](payload);
}
