// The payloads of the SDS messages between the library and the gateway:
// builders of the five that the library sends and parsers of the five that
// it receives. All are pure functions over byte buffers; the senders and
// handlers that use them are in SdsService.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/Address.h"
#include "korvalden/KorvaldenApi.h"
#include "link/GatewayMessages.h"

// The user data field holds 255 bytes.
constexpr std::uint16_t kMaxSdsBits = 2040;

// Report request of message 43: bit 0 delivery, bit 1 consumed.
constexpr std::uint32_t SdsReportRequest(bool delivery, bool consumed)
{
    return (delivery ? 1u : 0u) | (consumed ? 2u : 0u);
}

// Builders: each fills the whole buffer (of at least the message's size),
// zero where no field is, and returns the message's size, or 0 when the
// buffer is too small or the bit length exceeds the user data field.
std::size_t BuildStatusSdsPayload(
    std::span<std::uint8_t> out, const OwnNetwork& own, const TetraAddress& destination, std::uint16_t status);
std::size_t BuildSdsPayload(std::span<std::uint8_t> out, const OwnNetwork& own, const TetraAddress& destination,
    std::uint8_t protocol, std::uint16_t bits, const std::uint8_t* data);
std::size_t BuildSdsTlPayload(std::span<std::uint8_t> out, const OwnNetwork& own, const TetraAddress& destination,
    bool deliveryReport, bool consumedReport, std::uint8_t reference, std::uint8_t protocol, std::uint16_t bits,
    const std::uint8_t* data);
std::size_t BuildSdsTlReportPayload(std::span<std::uint8_t> out, const OwnNetwork& own, const TetraAddress& destination,
    std::uint8_t reference, std::uint8_t protocol, std::uint32_t deliveryStatus);
std::size_t BuildSdsReportAckPayload(std::span<std::uint8_t> out, const OwnNetwork& own,
    const TetraAddress& destination, std::uint8_t reference, std::uint8_t protocol, std::uint32_t value);

// An incoming status, SDS or SDS-TL message as an item for the inbox (every
// field the message does not set is zero), with what the store needs beside.
struct IncomingSds {
    SdsItem item;
    std::uint8_t reference;    // SDS-TL: the sender's message reference
    bool consumedReportWanted; // SDS-TL
};

// Parsers: false for a payload shorter than its fixed fields, a bit length
// over 2040, or user data that the payload does not hold.
bool ParseStatusSdsPayload(std::span<const std::uint8_t> payload, IncomingSds& out);
bool ParseSdsPayload(std::span<const std::uint8_t> payload, IncomingSds& out);
bool ParseSdsTlPayload(std::span<const std::uint8_t> payload, IncomingSds& out);

struct IncomingSdsReport {
    TetraAddress party;
    std::uint8_t protocol;
    std::uint8_t reference;
    bool acknowledge;
    std::uint8_t deliveryStatus;
};
bool ParseSdsTlReportPayload(std::span<const std::uint8_t> payload, IncomingSdsReport& out);

struct IncomingNetworkAck {
    std::uint32_t type;
    std::uint8_t reference;
};
bool ParseNetworkAckPayload(std::span<const std::uint8_t> payload, IncomingNetworkAck& out);

// The outbox status that an acknowledgement type stands for: 80, 82, 0
// (delivered), 2 (consumed); false for other types.
bool NetworkAckStatus(std::uint32_t type, std::uint8_t& status);
