/*
 * Packs the five outgoing SDS messages into caller buffers and unpacks the five incoming ones. A
 * builder fills a message struct, with the destination split against the own network and, for SDS
 * and SDS-TL, the user data checked and copied, then Emit encodes it through a byte cursor. A
 * parser zeroes its output, decodes the fixed fields, turns the source and destination parts into
 * addresses and, where the message carries user data, copies the bytes that follow the fixed
 * fields.
 */
#include "sds/SdsMessages.h"

#include <algorithm>
#include <cstring>

#include "core/Address.h"
#include "platform/ByteCursor.h"

using namespace GatewayMessage;

namespace {

// Rounds bits up to whole bytes: 13 bits give (13 + 7) / 8 = 2 bytes, and 2040 bits give 255.
std::size_t UserDataBytes(std::uint16_t bits)
{
    return (static_cast<std::size_t>(bits) + 7) / 8;
}

// The message into the first bytes of out; 0 when out is too small.
template <typename Msg> std::size_t Emit(std::span<std::uint8_t> out, const Msg& m)
{
    // The size returned is the message type's fixed kLength whenever Encode succeeds, whatever the
    // bit length of its user data.
    return Encode(CByteCursor(out.data(), out.size()), m) ? Msg::kLength : 0;
}

template <typename Msg> Msg Addressed(const OwnNetwork& own, const TetraAddress& destination, std::uint8_t protocol)
{
    Msg m;
    PartyIntoParts(destination, own, m.destinationTsi, m.destinationDigits);
    m.protocol = protocol;
    return m;
}

template <typename Msg> bool PutUserData(Msg& m, std::uint16_t bits, const std::uint8_t* data)
{
    // Zero bits may come with a null pointer and leave the user data field untouched; otherwise
    // data must hold UserDataBytes(bits) bytes, e.g. 9 bytes for 65 bits.
    if (bits > kMaxSdsBits || (bits != 0 && data == nullptr))
        return false;
    m.bitLength = bits;
    if (bits != 0)
        std::memcpy(m.userData.data(), data, UserDataBytes(bits));
    return true;
}

// Copies the user data the bit length names, refusing a length over the
// field or beyond the payload.
bool GetUserData(std::span<const std::uint8_t> payload, std::size_t offset, std::uint16_t bits, SdsItem& item)
{
    // The offset is checked before payload.size() - offset is taken below, so the subtraction
    // cannot wrap; GetBytes fails when fewer than UserDataBytes(bits) bytes follow.
    if (bits > kMaxSdsBits || offset > payload.size())
        return false;
    item.bitLength = bits;
    CByteReader in(payload.data() + offset, payload.size() - offset);
    return in.GetBytes(item.userData, UserDataBytes(bits));
}

} // namespace

std::size_t BuildStatusSdsPayload(
    std::span<std::uint8_t> out, const OwnNetwork& own, const TetraAddress& destination, std::uint16_t status)
{
    SdsStatusSend m;
    PartyIntoParts(destination, own, m.destinationTsi, m.destinationDigits);
    m.status = status;
    return Emit(out, m);
}

std::size_t BuildSdsPayload(std::span<std::uint8_t> out, const OwnNetwork& own, const TetraAddress& destination,
    std::uint8_t protocol, std::uint16_t bits, const std::uint8_t* data)
{
    SdsType4Send m = Addressed<SdsType4Send>(own, destination, protocol);
    if (!PutUserData(m, bits, data))
        return 0;
    return Emit(out, m);
}

std::size_t BuildSdsTlPayload(std::span<std::uint8_t> out, const OwnNetwork& own, const TetraAddress& destination,
    bool deliveryReport, bool consumedReport, std::uint8_t reference, std::uint8_t protocol, std::uint16_t bits,
    const std::uint8_t* data)
{
    SdsTlSend m = Addressed<SdsTlSend>(own, destination, protocol);
    m.reportRequest = SdsReportRequest(deliveryReport, consumedReport);
    m.tlMark = 1;
    m.reference = reference;
    if (!PutUserData(m, bits, data))
        return 0;
    return Emit(out, m);
}

std::size_t BuildSdsTlReportPayload(std::span<std::uint8_t> out, const OwnNetwork& own, const TetraAddress& destination,
    std::uint8_t reference, std::uint8_t protocol, std::uint32_t deliveryStatus)
{
    SdsTlReport m = Addressed<SdsTlReport>(own, destination, protocol);
    m.reference = reference;
    m.deliveryStatus = deliveryStatus;
    return Emit(out, m);
}

std::size_t BuildSdsReportAckPayload(std::span<std::uint8_t> out, const OwnNetwork& own,
    const TetraAddress& destination, std::uint8_t reference, std::uint8_t protocol, std::uint32_t value)
{
    SdsTlReportAck m = Addressed<SdsTlReportAck>(own, destination, protocol);
    m.reference = reference;
    m.value = value;
    return Emit(out, m);
}

bool ParseStatusSdsPayload(std::span<const std::uint8_t> payload, IncomingSds& out)
{
    // Zeroed first, so every field the message does not set stays zero and a payload that fails to
    // decode leaves out all zero.
    out = IncomingSds {};
    const std::optional<SdsStatusReceived> m = Decode<SdsStatusReceived>(payload);
    if (!m)
        return false;
    out.item.source = PartyFromParts(m->sourceTsi, m->sourceDigits);
    out.item.protocolOrStatus = m->status;
    out.item.destination = MakeTsiAddress(m->destinationSsi, m->destinationMnc, m->destinationMcc);
    out.item.kind = SDS_KIND_STATUS;
    return true;
}

bool ParseSdsPayload(std::span<const std::uint8_t> payload, IncomingSds& out)
{
    out = IncomingSds {};
    const std::optional<SdsType4Received> m = Decode<SdsType4Received>(payload);
    if (!m)
        return false;
    out.item.source = PartyFromParts(m->sourceTsi, m->sourceDigits);
    out.item.protocolOrStatus = m->protocol;
    out.item.destination = MakeTsiAddress(m->destinationSsi, m->destinationMnc, m->destinationMcc);
    out.item.kind = SDS_KIND_SDS;
    // User data begins right after the fixed fields; when it is refused, false returns with the
    // address fields already filled.
    return GetUserData(payload, SdsType4Received::kLength, m->bitLength, out.item);
}

bool ParseSdsTlPayload(std::span<const std::uint8_t> payload, IncomingSds& out)
{
    out = IncomingSds {};
    const std::optional<SdsTlReceived> m = Decode<SdsTlReceived>(payload);
    if (!m)
        return false;
    // A non-zero alternative-source flag makes the alternative TSI and digits the party instead of
    // the source.
    out.item.source = m->alternativeSource != 0 ? PartyFromParts(m->alternativeTsi, m->alternativeDigits)
                                                : PartyFromParts(m->sourceTsi, m->sourceDigits);
    out.item.protocolOrStatus = m->protocol;
    const std::uint32_t request = m->reportRequest;
    // Bit 0 asks for a delivery report and bit 1 for a consumed one: 3 sets both flags, and 0 or
    // any value above 3 sets neither.
    if (request == 1 || request == 3)
        out.item.deliveryReport = 1;
    if (request == 2 || request == 3)
        out.item.consumedReport = 1;
    out.consumedReportWanted = out.item.consumedReport != 0;
    out.reference = m->reference;
    out.item.destination = MakeTsiAddress(m->destinationSsi, m->destinationMnc, m->destinationMcc);
    out.item.kind = SDS_KIND_SDS_TL;
    return GetUserData(payload, SdsTlReceived::kLength, m->bitLength, out.item);
}

bool ParseSdsTlReportPayload(std::span<const std::uint8_t> payload, IncomingSdsReport& out)
{
    out = IncomingSdsReport {};
    const std::optional<SdsTlReportReceived> m = Decode<SdsTlReportReceived>(payload);
    if (!m)
        return false;
    // The same alternative-source choice as in ParseSdsTlPayload.
    out.party = m->alternativeSource != 0 ? PartyFromParts(m->alternativeTsi, m->alternativeDigits)
                                          : PartyFromParts(m->sourceTsi, m->sourceDigits);
    out.protocol = m->protocol;
    out.reference = m->reference;
    // Any non-zero acknowledge byte counts as set.
    out.acknowledge = m->acknowledge != 0;
    out.deliveryStatus = m->deliveryStatus;
    return true;
}

bool ParseNetworkAckPayload(std::span<const std::uint8_t> payload, IncomingNetworkAck& out)
{
    out = IncomingNetworkAck {};
    const std::optional<SdsNetworkAck> m = Decode<SdsNetworkAck>(payload);
    if (!m)
        return false;
    out.type = m->ackType;
    out.reference = m->reference;
    return true;
}

bool NetworkAckStatus(std::uint32_t type, std::uint8_t& status)
{
    static constexpr std::uint8_t kStatus[4] = { 80, 82, 0, 2 };
    // Types 0 to 3 index the table directly, so type 2 yields 0 and type 3 yields 2; the bound
    // check keeps larger types out.
    if (type > 3)
        return false;
    status = kStatus[type];
    return true;
}
