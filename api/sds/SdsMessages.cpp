/*
 * Lays out the fixed-size SDS payloads the gateway link sends and decodes the ones it receives,
 * field by field at fixed offsets. Each builder zero-fills its message length and writes the
 * destination address at offset 0 through Begin, then writes the fields for its kind. It returns
 * that length, or 0 if any step fails, which the senders treat as nothing to send. Each parser
 * resets its output, refuses a payload shorter than the kind's fixed part, reads the fields and
 * reports whether the reader stayed within bounds.
 */
#include "api/sds/SdsMessages.h"

#include <algorithm>
#include <cstring>

#include "api/Address.h"
#include "api/ByteCursor.h"

namespace {

constexpr std::size_t kMaxUserData = 255;

std::size_t UserDataBytes(std::uint16_t bits)
{
    // Rounds up to whole bytes: 9 bits need 2 bytes, 16 need 2, and 0 needs none.
    return (static_cast<std::size_t>(bits) + 7) / 8;
}

// Clears the message and writes the destination at offset 0.
bool Begin(std::span<std::uint8_t> out, std::size_t size, const OwnNetwork& own, const TetraAddress& destination,
    CByteCursor& cursor)
{
    // The span must hold at least the message length; zeroing only that prefix leaves every field
    // the builder skips as zero bytes.
    if (out.size() < size)
        return false;
    std::fill(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(size), 0);
    cursor = CByteCursor(out.data(), size);
    return PutAddressIntoMessage(destination, own, cursor);
}

bool PutUserData(CByteCursor& c, std::size_t offset, std::uint16_t bits, const std::uint8_t* data)
{
    // A nonzero length with no data pointer is refused, while a zero length may come with none.
    if (bits > kMaxSdsBits || (bits != 0 && data == nullptr))
        return false;
    return c.Seek(offset) && c.PutBytes(data, UserDataBytes(bits));
}

TetraAddress TsiAt(CByteReader& in, std::size_t offset)
{
    in.Seek(offset);
    // The TSI lies as MCC, MNC, SSI: two, two and four bytes.
    const std::uint16_t mcc = in.GetU16();
    const std::uint16_t mnc = in.GetU16();
    const std::uint32_t ssi = in.GetU32();
    return MakeTsiAddress(ssi, mnc, mcc);
}

TetraAddress AddressAt(CByteReader& in, std::size_t offset)
{
    in.Seek(offset);
    return GetAddressFromMessage(in);
}

// Copies the user data the bit length names, refusing a length over the
// field or beyond the payload.
bool GetUserData(CByteReader& in, std::size_t offset, std::uint16_t bits, SdsItem& item)
{
    if (bits > kMaxSdsBits || !in.Seek(offset))
        return false;
    item.bitLength = bits;
    return in.GetBytes(item.userData, UserDataBytes(bits));
}

} // namespace

std::size_t BuildStatusSdsPayload(
    std::span<std::uint8_t> out, const OwnNetwork& own, const TetraAddress& destination, std::uint16_t status)
{
    CByteCursor c;
    // The status value goes at 36, after the destination.
    if (!Begin(out, kStatusSdsSendSize, own, destination, c) || !c.Seek(36) || !c.PutU16(status))
        return 0;
    return kStatusSdsSendSize;
}

std::size_t BuildSdsPayload(std::span<std::uint8_t> out, const OwnNetwork& own, const TetraAddress& destination,
    std::uint8_t protocol, std::uint16_t bits, const std::uint8_t* data)
{
    CByteCursor c;
    if (!Begin(out, kSdsSendSize, own, destination, c) || !c.Seek(36) || !c.PutU8(protocol) || !c.Seek(38)
        || !c.PutU16(bits) || !PutUserData(c, 40, bits, data))
        return 0;
    return kSdsSendSize;
}

std::size_t BuildSdsTlPayload(std::span<std::uint8_t> out, const OwnNetwork& own, const TetraAddress& destination,
    bool deliveryReport, bool consumedReport, std::uint8_t reference, std::uint8_t protocol, std::uint16_t bits,
    const std::uint8_t* data)
{
    CByteCursor c;
    // Layout: protocol at 36, report request at 40 followed by a constant 1 at 44, reference at
    // 84, bit length at 86 and user data from 88.
    if (!Begin(out, kSdsTlSendSize, own, destination, c) || !c.Seek(36) || !c.PutU8(protocol) || !c.Seek(40)
        || !c.PutU32(SdsReportRequest(deliveryReport, consumedReport)) || !c.PutU32(1) || !c.Seek(84)
        || !c.PutU8(reference) || !c.Seek(86) || !c.PutU16(bits) || !PutUserData(c, 88, bits, data))
        return 0;
    return kSdsTlSendSize;
}

std::size_t BuildSdsTlReportPayload(std::span<std::uint8_t> out, const OwnNetwork& own, const TetraAddress& destination,
    std::uint8_t reference, std::uint8_t protocol, std::uint32_t deliveryStatus)
{
    CByteCursor c;
    if (!Begin(out, kSdsTlReportSize, own, destination, c) || !c.Seek(36) || !c.PutU8(protocol) || !c.Seek(72)
        || !c.PutU8(reference) || !c.Seek(80) || !c.PutU32(deliveryStatus))
        return 0;
    return kSdsTlReportSize;
}

std::size_t BuildSdsReportAckPayload(std::span<std::uint8_t> out, const OwnNetwork& own,
    const TetraAddress& destination, std::uint8_t reference, std::uint8_t protocol, std::uint32_t value)
{
    CByteCursor c;
    // The reference is put straight after the protocol with no seek, so it lands at 37.
    if (!Begin(out, kSdsReportAckSize, own, destination, c) || !c.Seek(36) || !c.PutU8(protocol) || !c.PutU8(reference)
        || !c.Seek(40) || !c.PutU32(value))
        return 0;
    return kSdsReportAckSize;
}

bool ParseStatusSdsPayload(std::span<const std::uint8_t> payload, IncomingSds& out)
{
    out = IncomingSds {};
    if (payload.size() < kStatusSdsReceivedFixed)
        return false;
    CByteReader in(payload.data(), payload.size());
    out.item.source = AddressAt(in, 0);
    // The later seeks and gets are not checked one by one; the final Failed() test covers the
    // whole run.
    in.Seek(24);
    out.item.protocolOrStatus = in.GetU16();
    out.item.destination = TsiAt(in, 28);
    out.item.kind = SDS_KIND_STATUS;
    return !in.Failed();
}

bool ParseSdsPayload(std::span<const std::uint8_t> payload, IncomingSds& out)
{
    out = IncomingSds {};
    if (payload.size() < kSdsReceivedFixed)
        return false;
    CByteReader in(payload.data(), payload.size());
    out.item.source = AddressAt(in, 0);
    in.Seek(24);
    out.item.protocolOrStatus = in.GetU8();
    out.item.destination = TsiAt(in, 28);
    in.Seek(36);
    const std::uint16_t bits = in.GetU16();
    out.item.kind = SDS_KIND_SDS;
    return GetUserData(in, 38, bits, out.item) && !in.Failed();
}

bool ParseSdsTlPayload(std::span<const std::uint8_t> payload, IncomingSds& out)
{
    out = IncomingSds {};
    if (payload.size() < kSdsTlReceivedFixed)
        return false;
    CByteReader in(payload.data(), payload.size());
    in.Seek(36);
    // A nonzero word at 36 moves the source address read from offset 0 to 44.
    const bool alternative = in.GetU32() != 0;
    out.item.source = AddressAt(in, alternative ? 44 : 0);
    in.Seek(24);
    out.item.protocolOrStatus = in.GetU8();
    in.Seek(28);
    const std::uint32_t request = in.GetU32();
    // Request 1 asks for a delivery report, 2 for a consumed report and 3 for both; any other
    // value asks for none.
    if (request == 1 || request == 3)
        out.item.deliveryReport = 1;
    if (request == 2 || request == 3)
        out.item.consumedReport = 1;
    out.consumedReportWanted = out.item.consumedReport != 0;
    in.Seek(68);
    out.reference = in.GetU8();
    out.item.destination = TsiAt(in, 72);
    in.Seek(80);
    const std::uint16_t bits = in.GetU16();
    out.item.kind = SDS_KIND_SDS_TL;
    return GetUserData(in, 82, bits, out.item) && !in.Failed();
}

bool ParseSdsTlReportPayload(std::span<const std::uint8_t> payload, IncomingSdsReport& out)
{
    out = IncomingSdsReport {};
    if (payload.size() < kSdsTlReportReceivedFixed)
        return false;
    CByteReader in(payload.data(), payload.size());
    in.Seek(28);
    // A nonzero word at 28 takes the reporting party from offset 36 instead of 0.
    const bool alternative = in.GetU32() != 0;
    out.party = AddressAt(in, alternative ? 36 : 0);
    in.Seek(24);
    out.protocol = in.GetU8();
    in.Seek(60);
    out.reference = in.GetU8();
    in.Seek(64);
    out.acknowledge = in.GetU32() != 0;
    // The delivery status is the byte right after the acknowledge word, at 68.
    out.deliveryStatus = in.GetU8();
    return !in.Failed();
}

bool ParseNetworkAckPayload(std::span<const std::uint8_t> payload, IncomingNetworkAck& out)
{
    out = IncomingNetworkAck {};
    if (payload.size() < kNetworkAckReceivedFixed)
        return false;
    CByteReader in(payload.data(), payload.size());
    in.Seek(24);
    // The type is a word at 24, and the reference is the byte after it, at 28.
    out.type = in.GetU32();
    out.reference = in.GetU8();
    return !in.Failed();
}

bool NetworkAckStatus(std::uint32_t type, std::uint8_t& status)
{
    // Types 0 to 3 index this table directly; a larger type yields false and leaves status as it
    // was.
    static constexpr std::uint8_t kStatus[4] = { 80, 82, 0, 2 };
    if (type > 3)
        return false;
    status = kStatus[type];
    return true;
}
