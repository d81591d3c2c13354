// The SDS exports' helpers: the senders of the five outgoing SDS messages and
// the handlers of the five incoming ones (run on the medium-priority thread
// by the link's dispatcher, each with the payload of one complete frame).
#pragma once

#include <cstdint>
#include <span>

#include "api/KorvaldenApi.h"
#include "api/link/GatewayMessages.h"

// The senders go to the gateway sender: 0 when the whole frame was sent,
// non-zero when there is no link or the send failed.
std::int32_t SendStatusSds(const TetraAddress& destination, std::uint16_t status);
std::int32_t SendSdsMessage(
    const TetraAddress& destination, std::uint8_t protocol, std::uint16_t bits, const std::uint8_t* data);
std::int32_t SendSdsTlMessage(const TetraAddress& destination, bool deliveryReport, bool consumedReport,
    std::uint8_t reference, std::uint8_t protocol, std::uint16_t bits, const std::uint8_t* data);
std::int32_t SendSdsTlReport(
    const TetraAddress& destination, std::uint8_t reference, std::uint8_t protocol, std::uint32_t deliveryStatus);
std::int32_t SendSdsReportAck(
    const TetraAddress& destination, std::uint8_t reference, std::uint8_t protocol, std::uint32_t value);

void OnStatusSdsReceived(std::span<const std::uint8_t> payload);
void OnSdsReceived(std::span<const std::uint8_t> payload);
void OnSdsTlReceived(std::span<const std::uint8_t> payload);
void OnSdsReportReceived(std::span<const std::uint8_t> payload);
void OnSdsAckReceived(std::span<const std::uint8_t> payload);
// The SDS contribution to the router: the five handlers above.
std::span<const GatewayRoute> SdsGatewayRoutes();

// The delivery status sent to a sender whose SDS-TL message the inbox could
// not take.
constexpr std::uint32_t kSdsStatusInboxFull = 82;
